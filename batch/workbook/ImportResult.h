// What an import gives back.
#pragma once

#include <string>
#include <vector>

// The one sheet that is imported, found by its name in the workbook's own sheet list.
inline constexpr char IMPORT_SHEET_NAME[] = "Sheet1";

struct ImportResult {
    // Column A of the sheet, from row 1 to the last used row: texts[k] is cell A(k+1), UTF-8,
    // empty for an empty cell. Empty whenever error is set.
    std::vector<std::string> texts;
    // Empty on success; otherwise a message of the form "cannot import 'FILE': reason".
    std::string error;

    bool ok() const { return error.empty(); }
};
