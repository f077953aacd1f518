// The emulated PC's run of the credits, picture by picture, for the tests
// that compare another PC's pictures with it.
#ifndef TESTS_CREDITS_EMULATED_RUN_H
#define TESTS_CREDITS_EMULATED_RUN_H

#include <string>
#include <vector>

#include "hw/pc/machine_types.h"

namespace test {

// The whole run with the font of `directory`: entry 0 the set-up, entry f
// the picture after frame f (each frame shows its page from a new start
// address). With `text`, the credits show that text file, as credits
// --text shows it; one that cannot be used is reported on stderr and gives
// no pictures.
std::vector<pc::picture> emulated_run(const std::string& directory, const std::string& text = std::string());

}  // namespace test

#endif
