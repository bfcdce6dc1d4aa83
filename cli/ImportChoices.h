// The options that choose what is imported, the same for `tessara import` and `tessara batch`:
// --sheet, --column, --skip, --numbers and --locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ImportFailure.h"
#include "ImportOptions.h"
#include "Options.h"

// Ids of the shared options, above those of SymbolOptions.h.
enum ImportOptionId {
    IMPORT_OPTION_IDS = 2000,
    OPT_SHEET = IMPORT_OPTION_IDS,
    OPT_COLUMN,
    OPT_SKIP,
    OPT_NUMBERS,
    OPT_LOCALE,
};

inline constexpr OptionSpec SHEET_OPTION{
    OPT_SHEET, '\0',     "sheet", "NAME", "the sheet to read, by its name as the workbook shows it (not for .csv)",
    {},        "Sheet1", "sheet", {}};
inline constexpr OptionSpec COLUMN_OPTION{
    OPT_COLUMN, '\0', "column", "LETTER", "the column of the texts; of a .csv file, B is the second field",
    "A to XFD", "A",  "column", {}};
inline constexpr OptionSpec SKIP_OPTION{OPT_SKIP,
                                        '\0',
                                        "skip",
                                        "N",
                                        "header rows left out: the texts start at row N+1",
                                        "0 to 1048576",
                                        "0",
                                        "number of rows to skip",
                                        {}};
inline constexpr OptionSpec NUMBERS_OPTION{
    OPT_NUMBERS,
    '\0',
    "numbers",
    "fixed|plain|shown",
    "how number cells become text: fixed \"%.2f\" (12.00, 3.50), plain the number as it is (12, 3.5), or shown "
    "as the spreadsheet shows the cell through its number format (00012, 12.50%, 2024-03-05)",
    "fixed, plain or shown",
    "fixed",
    "number style",
    "                         fixed and plain write booleans as -1 and 0 and leave error cells (#N/A ...)\n"
    "                         empty; shown writes TRUE and FALSE and the error's text. Error cells are\n"
    "                         named on standard error in every style\n"};
inline constexpr OptionSpec LOCALE_OPTION{
    OPT_LOCALE,
    '\0',
    "locale",
    "en-US|zh-CN",
    "the conventions of number formats that depend on the locale: the short date, month and day names, AM/PM",
    "en-US or zh-CN",
    "zh-CN when the first set of LC_ALL, LC_TIME and LANG is a Chinese locale, else en-US",
    "locale",
    {}};

// When option is one of the options above, puts its value into options and returns true; error is
// then set when the value is not one the option takes. Returns false for any other option.
bool takeImportOption(const ParsedOption& option, ImportOptions& options, std::string& error);

// The import that the options of a command line choose; error names the first value not taken.
ImportOptions importOptionsOf(const ParsedArguments& parsed, std::string& error);
