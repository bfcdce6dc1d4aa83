/*
 * Checks the value of each shared option and stores it in SymbolChoices; a command can offer a
 * parsed option here first and handle it itself when it is turned away.
 */
#include "SymbolOptions.h"

#include "CommandSupport.h"

bool takeSymbolOption(const ParsedOption& option, SymbolChoices& choices, std::string& error) {
    bool valid = true;
    switch (option.id) {
    case OPT_SYMBOL_VERSION:
        if (const std::optional<int> version = parseNumber(option.value, 0, LARGEST_VERSION))
            choices.requestedVersion = *version;
        else
            valid = false;
        break;
    case OPT_LEVEL:
        if (const std::optional<int> level = parseLevel(option.value))
            choices.level = *level;
        else
            valid = false;
        break;
    case OPT_FOREGROUND:
        if (const std::optional<Rgb> colour = parseColour(option.value))
            choices.foreground = *colour;
        else
            valid = false;
        break;
    case OPT_DEPTH:
        if (const std::optional<int> bits = parseBitDepth(option.value))
            choices.bitsPerPixel = *bits;
        else
            valid = false;
        break;
    case OPT_LOGO:
        // True although the value is refused: the option is a shared one, and error tells the
        // caller that it failed.
        if (option.value.empty()) {
            error = "the " + option.name + " file name is empty";
            return true;
        }
        choices.logoFile = option.value;
        break;
    case OPT_LOGO_SIZE:
        if (const std::optional<int> percent = parseNumber(option.value, 0, MAX_LOGO_PERCENT))
            choices.logoPercent = *percent;
        else
            valid = false;
        break;
    // OPT_HELP ends here too, along with a command's own ids.
    default:
        return false;
    }
    // A refused value has left choices as it was.
    if (!valid)
        error = invalidValue(option);
    return true;
}
