#include "util/credits_com.h"

namespace frontend {

bool credits_com(std::string_view program, std::string_view stored, std::string& com, std::string& error) {
    if (program.empty() || program.back() != '\0') {
        error = "not a program that ends in its empty text";
        return false;
    }
    if (stored.empty() || stored.back() != '\0') {
        error = "not a stored text, which ends in a NUL";
        return false;
    }
    com.assign(program.data(), program.size() - 1);
    com.append(stored.data(), stored.size());
    return true;
}

}  // namespace frontend
