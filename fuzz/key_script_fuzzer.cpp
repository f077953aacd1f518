// libFuzzer harness: the input as the value of --keys. What it reads comes
// in time order, two bytes at most per item; a refusal is one short line
// without control characters.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/message_check.h"
#include "session/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    std::vector<frontend::key_event> events;
    std::string error;
    if (!frontend::parse_key_script(script, events, error)) {
        check_message("key_script", error);
        return 0;
    }
    std::size_t items = 1;
    for (char c : script) items += c == ',';
    bool sound = !events.empty() && events.size() <= 2 * items;
    for (std::size_t i = 1; i < events.size(); ++i) sound = sound && events[i - 1].time_ns <= events[i].time_ns;
    if (!sound) {
        std::fprintf(stderr, "key_script: %zu events for %zu items, or not in time order\n", events.size(), items);
        std::abort();
    }
    return 0;
}
