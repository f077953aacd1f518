#include "util/command_line.h"

#include <getopt.h>

#include <cstring>
#include "util/printable.h"

namespace cli {

namespace {

std::string long_name(const option_spec& spec) { return std::string("--") + spec.name; }

// The specs whose long name starts with `typed` (the word without "--" and "=VALUE").
std::vector<const option_spec*> matches(const std::string& typed, const std::vector<option_spec>& specs) {
    std::vector<const option_spec*> found;
    for (const option_spec& spec : specs) {
        if (typed == spec.name) return {&spec};
        if (std::strncmp(spec.name, typed.c_str(), typed.size()) == 0) found.push_back(&spec);
    }
    return found;
}

// The fault of a "--name" word that getopt did not accept.
std::string unknown_long_option(const std::string& word, const std::vector<option_spec>& specs) {
    std::string typed = word.substr(2, word.find('=') == std::string::npos ? std::string::npos : word.find('=') - 2);
    std::vector<const option_spec*> found = matches(typed, specs);
    const std::string shown = frontend::printable(word);
    if (found.size() < 2) return "unrecognized option '" + shown + "'";
    std::string text = "option '" + shown + "' is ambiguous; possibilities:";
    for (const option_spec* spec : found) text += " '" + long_name(*spec) + "'";
    return text;
}

std::string missing_value(const option_spec& spec, bool typed_short) {
    if (typed_short) return std::string("option requires an argument -- '") + spec.short_name + "'";
    return "option '" + long_name(spec) + "' requires an argument";
}

}  // namespace

parsed_line parse(int argc, const char* const* argv, const std::vector<option_spec>& specs) {
    parsed_line line;
    // getopt_long reorders its argv: it gets a copy. A leading ':' makes it
    // return ':' for a missing value; opterr = 0 keeps it quiet, since the
    // faults are reported here, once, in the same words.
    std::vector<std::string> words(argv, argv + argc);
    std::vector<char*> word_pointers;
    for (std::string& word : words) word_pointers.push_back(&word[0]);
    word_pointers.push_back(nullptr);

    std::string short_options = ":";
    std::vector<option> long_options;
    for (const option_spec& spec : specs) {
        int id = spec.short_name ? spec.short_name : 256 + static_cast<int>(&spec - specs.data());
        long_options.push_back({spec.name, spec.value ? required_argument : no_argument, nullptr, id});
        if (spec.short_name) short_options += std::string(1, spec.short_name) + (spec.value ? ":" : "");
    }
    long_options.push_back({nullptr, 0, nullptr, 0});

    auto spec_of = [&](int id) -> const option_spec* {
        for (const option_spec& spec : specs) {
            if (spec.short_name ? spec.short_name == id : 256 + (&spec - specs.data()) == id) return &spec;
        }
        return nullptr;
    };

    optind = 0;  // glibc: start afresh, as for a new argv
    opterr = 0;
    int argc_copy = static_cast<int>(words.size());
    char** args = word_pointers.data();
    for (;;) {
        int id = getopt_long(argc_copy, args, short_options.c_str(), long_options.data(), nullptr);
        if (id == -1) break;
        const char* word = args[optind - 1];
        bool typed_short = word[0] == '-' && word[1] != '-';
        if (id == '?') {
            // optopt: 0 for a long name that is unknown or ambiguous, a
            // known option's id when it was given a value it does not take,
            // otherwise the unknown short option's letter.
            const option_spec* spec = optopt ? spec_of(optopt) : nullptr;
            if (spec) {
                line.error = "option '" + long_name(*spec) + "' doesn't allow an argument";
            } else if (optopt) {
                line.error = "invalid option -- '" + frontend::printable(std::string(1, char(optopt))) + "'";
            } else {
                line.error = unknown_long_option(word, specs);
            }
            return line;
        }
        if (id == ':') {
            line.error = missing_value(*spec_of(optopt), typed_short);
            return line;
        }
        const option_spec* spec = spec_of(id);
        std::string value = optarg ? optarg : "";
        // The value is the next word: one that looks like an option means
        // the value was left out.
        if (optarg && optarg == word && value.compare(0, 2, "--") == 0 && value.size() > 2) {
            line.error = missing_value(*spec, args[optind - 2][1] != '-');
            return line;
        }
        line.options.push_back({spec, value});
    }
    for (int i = optind; i < argc_copy; ++i) line.operands.push_back(args[i]);
    return line;
}

std::string help_columns(const std::vector<std::pair<std::string, std::string>>& rows) {
    const std::size_t column = 26;
    std::string text;
    for (const auto& row : rows) {
        const std::string head = "  " + row.first;
        text += head;
        if (head.size() + 1 > column) {
            text += "\n" + std::string(column, ' ');
        } else {
            text += std::string(column - head.size(), ' ');
        }
        for (char c : row.second) {
            text += c;
            if (c == '\n') text += std::string(column, ' ');
        }
        text += '\n';
    }
    return text;
}

std::string options_help(const std::vector<option_spec>& specs) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const option_spec& spec : specs) {
        std::string head = spec.short_name ? std::string("-") + spec.short_name + ", " : "    ";
        head += long_name(spec);
        if (spec.value) head += std::string(" ") + spec.value;
        rows.emplace_back(head, spec.help);
    }
    return help_columns(rows);
}

std::string try_help(const std::string& program) { return "Try '" + program + " --help' for more information."; }

std::string version_line(const std::string& program) { return program + " " + CREDITS_VERSION; }

}  // namespace cli
