// A small command-line option parser in the GNU manner: short options ("-l M", "-lM"),
// long options ("--level M", "--level=M"), options and operands in any order, and "--"
// ending the options. A lone "-" is an operand.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct OptionSpec {
    int id;                    // returned in ParsedOption::id
    char shortName;            // '\0' when the option has no short form
    std::string_view longName; // without the leading "--"; empty when there is none
    bool takesValue;
};

struct ParsedOption {
    int id;
    std::string name;  // as the user wrote it ("-l" or "--level"), for messages
    std::string value; // empty for options without a value
};

struct ParsedArguments {
    std::vector<ParsedOption> options; // in command-line order
    std::vector<std::string> operands;
    std::string error; // empty on success; otherwise a message without the program name
};

// Parses args (the arguments after the command name). Stops at the first error: an unknown
// option, a missing value, or a value given to an option that takes none.
ParsedArguments parseArguments(std::span<const char* const> args, std::span<const OptionSpec> specs);
