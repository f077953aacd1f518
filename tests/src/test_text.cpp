// The test build's text, put in place by each test; see test_text.h.
#include "test_text.h"

#include <cstring>
#include <stdexcept>

#include "credits/credits.h"

// The program reads it as its constant text; only the test writes it.
char szTest_Text[4096];
extern const char lpszText[sizeof szTest_Text] __attribute__((alias("szTest_Text")));

void use_text(const std::string& text) {
    if (text.size() >= sizeof szTest_Text) throw std::length_error("a test text of 4096 characters or more");
    std::memcpy(szTest_Text, text.c_str(), text.size() + 1);
}
