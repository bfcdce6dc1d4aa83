// The options that choose what is imported, the same for `tessara import` and `tessara batch`:
// --sheet, --column, --skip and --numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ImportOptions.h"
#include "Options.h"

// Ids of the shared options, above those of SymbolOptions.h.
enum ImportOptionId {
    IMPORT_OPTION_IDS = 2000,
    OPT_SHEET = IMPORT_OPTION_IDS,
    OPT_COLUMN,
    OPT_SKIP,
    OPT_NUMBERS,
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
    "fixed|plain",
    "how number cells become text: fixed with two decimals (12.00), or plain as the number is (12, 3.5)",
    "fixed or plain",
    "fixed",
    "number style",
    {}};

// The column of letters "A" ... "XFD" in any case, as 0 ... 16383; nothing for anything else.
std::optional<int> columnOfLetters(std::string_view letters);

// When option is one of the options above, puts its value into options and returns true; error is
// then set when the value is not one the option takes. Returns false for any other option.
bool takeImportOption(const ParsedOption& option, ImportOptions& options, std::string& error);

// The import that the options of a command line choose; error names the first value not taken.
ImportOptions importOptionsOf(const ParsedArguments& parsed, std::string& error);
