// Command-line options in the GNU manner, from one table per command: the same entries parse the
// arguments and print the command's --help, so that the help never drifts from the parser.
// Short options ("-l M", "-lM"), long options ("--level M", "--level=M"), options and operands in
// any order, "--" ending the options; a lone "-" is an operand.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// One option of a command.
struct OptionSpec {
    int id;                     // returned in ParsedOption::id
    char shortName;             // '\0' when the option has no short form
    std::string_view longName;  // without the leading "--"
    std::string_view argument;  // the value's placeholder in the help ("N", "FILE"); empty: no value
    std::string_view help;      // one line: what the option does
    std::string_view allowed;   // the values it takes ("0 to 40", "L, M, Q or H"), for help and messages
    std::string_view fallback;  // the value when the option is not given, for the help; may be empty
    std::string_view what;      // the value's name in messages ("symbol version"); empty: the help's
    std::string_view details;   // further lines of help, each starting with its own indentation
    bool valueOptional = false; // the value only after '=' ("--check=strict"); without '=' (and in the
                                // short form) the option takes none, and the next argument is not its value

    bool takesValue() const { return !argument.empty(); }
};

struct ParsedOption {
    int id;
    std::string name;  // as the user wrote it ("-l" or "--level"), for messages
    std::string value; // empty for options without a value
    const OptionSpec* spec = nullptr;
};

struct ParsedArguments {
    std::vector<ParsedOption> options; // in command-line order
    std::vector<std::string> operands;
    std::string error; // empty on success; otherwise a message without the program name
};

// Parses args (the arguments after the command name). Stops at the first error: an unknown
// option, a missing value (or an empty one after '=' of an optional value), or a value given to an
// option that takes none.
ParsedArguments parseArguments(std::span<const char* const> args, std::span<const OptionSpec> specs);

// The message for a value that the option does not take:
// "invalid symbol version '41' for -v (0 to 40)".
std::string invalidValue(const ParsedOption& option);

// What a command's help says besides its options.
struct CommandHelp {
    std::string_view usage;       // the "Usage: ..." line(s)
    std::string_view description; // paragraphs after the usage, ended by '\n'
    std::string_view operands;    // lines describing the operands, before the options; may be empty
    std::string_view epilogue;    // paragraphs after the options, ended by '\n'
};

// The help: usage, description, operands, one entry per option ("  -v, --symversion N  help
// (allowed; default X)" and its details), then the epilogue.
std::string formatHelp(const CommandHelp& help, std::span<const OptionSpec> specs);
