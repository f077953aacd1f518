// The text of the credits' test build, which is the program without its
// built-in text: each test puts its own lines in place before it starts the
// program. The text lies in the host's memory, outside the program's image,
// so that a start leaves it as the test put it.
#ifndef TESTS_TEST_TEXT_H
#define TESTS_TEST_TEXT_H

#include <string>

// Lines ending in CR LF; at most 4095 characters.
void use_text(const std::string& text);

#endif
