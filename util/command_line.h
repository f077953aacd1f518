// Command lines of the Linux programs (credits, fonttool, makefont): long
// options read by getopt_long from one table, which also gives the option
// part of --help, and faults reported in getopt's usual words.
#ifndef UTIL_COMMAND_LINE_H
#define UTIL_COMMAND_LINE_H

#include <string>
#include <utility>
#include <vector>

namespace cli {

struct option_spec {
    const char* name;   // long name without "--"
    char short_name;    // 0: none
    const char* value;  // the value's placeholder in --help; nullptr: a flag
    std::string help;   // may hold "\n": later lines are indented under the first
};

struct given_option {
    const option_spec* spec;
    std::string value;  // empty for a flag
};

struct parsed_line {
    std::vector<given_option> options;  // in command-line order
    std::vector<std::string> operands;  // the words that are no options, in order
    std::string error;                  // the first fault, without the program name
};

// Reads argv[1..argc-1]. Options may come before, between or after the
// operands; "--" ends the options. A long name may be shortened to any
// unique prefix. A value is "--name=VALUE" or the next word; a next word
// that starts with "--" is taken for a missing value, since no value here
// starts so (write --name=--x for one that does).
parsed_line parse(int argc, const char* const* argv, const std::vector<option_spec>& specs);

// Lines of --help: "  HEAD    TEXT", the texts in one column; a "\n" in a
// text continues it on the next line, in the same column.
std::string help_columns(const std::vector<std::pair<std::string, std::string>>& rows);

// The options' lines of --help: "  -h, --help      text".
std::string options_help(const std::vector<option_spec>& specs);

// The line that follows an option fault: "Try 'PROGRAM --help' for more information."
std::string try_help(const std::string& program);

// The first line of --version: "PROGRAM VERSION".
std::string version_line(const std::string& program);

}  // namespace cli

#endif
