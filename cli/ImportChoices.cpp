/*
 * Turns the shared import options of a parsed command line into one ImportOptions. importOptionsOf
 * starts from the locale of the environment and offers each parsed option to takeImportOption,
 * which stores the value or writes a message into error. Options of other groups pass through
 * untouched, so a command can mix them with its own. error has to be empty on entry, since nothing
 * here clears it.
 */
#include "ImportChoices.h"

#include "CommandSupport.h"
#include "ImportLimits.h"

bool takeImportOption(const ParsedOption& option, ImportOptions& options, std::string& error) {
    // True means only that the id belongs here: a refused value also returns true, with error set,
    // so callers must look at both.
    switch (option.id) {
    case OPT_SHEET:
        if (option.value.empty())
            error = "the sheet name for " + option.name + " is empty";
        options.sheet = option.value;
        return true;
    case OPT_COLUMN:
        if (const std::optional<int> column = columnOfLetters(option.value))
            options.column = *column;
        else
            error = invalidValue(option);
        return true;
    case OPT_SKIP:
        if (const std::optional<int> rows = parseNumber(option.value, 0, static_cast<int>(ImportLimit::MAX_ROWS)))
            options.skipRows = *rows;
        else
            error = invalidValue(option);
        return true;
    case OPT_NUMBERS:
        if (option.value == "fixed")
            options.numbers = NumberStyle::Fixed;
        else if (option.value == "plain")
            options.numbers = NumberStyle::Plain;
        else if (option.value == "shown")
            options.numbers = NumberStyle::Shown;
        else
            error = invalidValue(option);
        return true;
    case OPT_LOCALE:
        if (option.value == "en-US")
            options.locale = ShownLocale::EnUs;
        else if (option.value == "zh-CN")
            options.locale = ShownLocale::ZhCn;
        else
            error = invalidValue(option);
        return true;
    default:
        return false;
    }
}

ImportOptions importOptionsOf(const ParsedArguments& parsed, std::string& error) {
    ImportOptions options;
    // Set before the loop, so that --locale overrides it.
    options.locale = localeFromEnvironment();
    for (const ParsedOption& option : parsed.options) {
        if (takeImportOption(option, options, error) && !error.empty())
            break;
    }
    return options;
}
