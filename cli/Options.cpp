/*
 * Turns an argument list into options and operands by looking each option up in a command's table,
 * and lays out the help text from the same kind of table. Parsing is one forward pass that carries
 * two pieces of state, the argument index and whether "--" has been seen; an option that needs a
 * value may move the index on by one. Each parsed option keeps a pointer to its table entry, which
 * invalidValue reads to word its message, so the table must outlive the parsed result.
 */
#include "Options.h"

namespace {

// An entry without a long name never matches, so "--=x", whose name part is empty, ends as an
// unknown option.
const OptionSpec* findLong(std::span<const OptionSpec> specs, std::string_view name) {
    for (const OptionSpec& spec : specs) {
        if (!spec.longName.empty() && spec.longName == name)
            return &spec;
    }
    return nullptr;
}

const OptionSpec* findShort(std::span<const OptionSpec> specs, char name) {
    for (const OptionSpec& spec : specs) {
        if (spec.shortName != '\0' && spec.shortName == name)
            return &spec;
    }
    return nullptr;
}

} // namespace

ParsedArguments parseArguments(std::span<const char* const> args, std::span<const OptionSpec> specs) {
    ParsedArguments result;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // The size is tested before arg[0] is read, so an empty argument becomes an operand; the
        // test also guarantees that arg[1] exists further down.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            result.operands.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }

        if (arg[1] == '-') {
            const std::string_view body = arg.substr(2);
            const std::size_t equals = body.find('=');
            // Without '=', equals is npos and substr takes the whole body. Only the first '='
            // splits: "--fg=a=b" has the name "fg" and the value "a=b".
            const std::string_view name = body.substr(0, equals);
            const std::string spelling = "--" + std::string(name);
            const OptionSpec* spec = findLong(specs, name);
            if (spec == nullptr) {
                result.error = "unknown option '" + spelling + "'";
                return result;
            }
            ParsedOption option{spec->id, spelling, {}, spec};
            if (equals != std::string_view::npos) {
                if (!spec->takesValue()) {
                    result.error = "option '" + spelling + "' takes no value";
                    return result;
                }
                option.value = body.substr(equals + 1);
                if (spec->valueOptional && option.value.empty()) {
                    result.error = "option '" + spelling + "' needs a value after '='";
                    return result;
                }
            } else if (spec->takesValue() && !spec->valueOptional) {
                if (i + 1 >= args.size()) {
                    result.error = "option '" + spelling + "' needs a value";
                    return result;
                }
                // The next argument is taken whatever it looks like, even "--" or "-x"; the
                // increment keeps the loop from parsing it again.
                option.value = args[++i];
            }
            result.options.push_back(std::move(option));
            continue;
        }

        // A cluster of short options: "-h", "-lM", "-l" followed by its value.
        for (std::size_t k = 1; k < arg.size(); ++k) {
            const std::string spelling = std::string("-") + arg[k];
            const OptionSpec* spec = findShort(specs, arg[k]);
            if (spec == nullptr) {
                result.error = "unknown option '" + spelling + "'";
                return result;
            }
            ParsedOption option{spec->id, spelling, {}, spec};
            if (spec->takesValue() && !spec->valueOptional) {
                if (k + 1 < arg.size()) {
                    // No '=' is removed here: for an option l that needs a value, "-lM" gives "M"
                    // but "-l=M" gives "=M".
                    option.value = arg.substr(k + 1);
                } else if (i + 1 < args.size()) {
                    option.value = args[++i];
                } else {
                    result.error = "option '" + spelling + "' needs a value";
                    return result;
                }
                result.options.push_back(std::move(option));
                // The value has used up the rest of the cluster, so its letters must not be looked
                // up as options.
                break;
            }
            result.options.push_back(std::move(option));
        }
    }
    return result;
}

std::string invalidValue(const ParsedOption& option) {
    // With a null spec the message says "value" and lists no allowed values.
    const std::string_view what = option.spec != nullptr && !option.spec->what.empty() ? option.spec->what : "value";
    std::string message = "invalid " + std::string(what) + " '" + option.value + "' for " + option.name;
    if (option.spec != nullptr && !option.spec->allowed.empty())
        message += " (" + std::string(option.spec->allowed) + ")";
    return message;
}

namespace {

// Options are described from this column on; a longer name gets its description on the next line.
constexpr std::size_t HELP_COLUMN = 25;
// Lines of help are wrapped at this width.
constexpr std::size_t HELP_WIDTH = 100;

// Appends words to entry, whose last line is already HELP_COLUMN wide, breaking lines at spaces so
// that none passes HELP_WIDTH; continuation lines are indented to HELP_COLUMN.
void appendWrapped(std::string& entry, std::string_view words) {
    // Counts bytes on the current line, starting from the columns the caller has filled. While
    // first is true the line has no word yet: no space is written, and a word longer than the
    // remaining 75 columns is placed there unsplit.
    std::size_t column = HELP_COLUMN;
    bool first = true;
    while (!words.empty()) {
        const std::size_t space = words.find(' ');
        const std::string_view word = words.substr(0, space);
        words = space == std::string_view::npos ? std::string_view() : words.substr(space + 1);
        if (!first && column + 1 + word.size() > HELP_WIDTH) {
            entry += "\n" + std::string(HELP_COLUMN, ' ');
            column = HELP_COLUMN;
            first = true;
        }
        if (!first) {
            entry += ' ';
            ++column;
        }
        entry += word;
        column += word.size();
        first = false;
    }
}

} // namespace

std::string formatHelp(const CommandHelp& help, std::span<const OptionSpec> specs) {
    // Nothing is added between usage and description, so the usage must bring its own line breaks.
    std::string text(help.usage);
    text += help.description;
    text += '\n';
    if (!help.operands.empty())
        text += help.operands;
    for (const OptionSpec& spec : specs) {
        std::string entry = spec.shortName != '\0' ? std::string("  -") + spec.shortName + ", " : std::string(6, ' ');
        entry += "--" + std::string(spec.longName);
        if (spec.takesValue())
            entry += (spec.valueOptional ? "[=" : " ") + std::string(spec.argument) + (spec.valueOptional ? "]" : "");
        // At least two spaces part name and description, so 23 characters is the longest name that
        // shares the line: "  -v, --symversion N" has 20 and is padded to 25.
        if (entry.size() + 2 > HELP_COLUMN)
            entry += "\n" + std::string(HELP_COLUMN, ' ');
        else
            entry.resize(HELP_COLUMN, ' ');
        std::string words(spec.help);
        std::string notes(spec.allowed);
        // Allowed "0 to 40" with fallback "0" ends up as "(0 to 40; default 0)".
        if (!spec.fallback.empty())
            notes += (notes.empty() ? "default " : "; default ") + std::string(spec.fallback);
        if (!notes.empty())
            words += " (" + notes + ")";
        appendWrapped(entry, words);
        text += entry + "\n";
        // Appended as it stands, without wrapping, so details must end with its own line break.
        text += spec.details;
    }
    if (!help.epilogue.empty())
        text += "\n" + std::string(help.epilogue);
    return text;
}
