/*
 * Keeps the front end's name in a function-local static, created on first use as "credits" and
 * replaced by set_program_name.
 */
#include "host/program_name.h"

namespace host {
namespace {

std::string& name() {
    static std::string current = "credits";
    return current;
}

}  // namespace

const std::string& program_name() { return name(); }

void set_program_name(const std::string& new_name) { name() = new_name; }

}  // namespace host
