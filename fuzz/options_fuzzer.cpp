// libFuzzer harness: the input as the Linux program's command line, its
// words separated by NUL bytes, read by the public parser. A refusal is one
// short line without control characters.
#include <string>
#include <vector>

#include "fuzz/message_check.h"
#include "host/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words(1, "credits");
    words.emplace_back();
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            words.emplace_back();
        else
            words.back() += char(data[i]);
    }
    if (size == 0) words.pop_back();
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    const host::parse_result parsed = host::parse_options(int(argv.size()), argv.data(), 30000);
    if (!parsed.error.empty()) check_message("options", parsed.error);
    return 0;
}
