// The names of the files of a batch that writes one file per code: from the row of the sheet, or
// from the text itself made safe as a file name. Plain C++, no Qt; the same for the window and the
// command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Fewest digits of a row name: rows are zero-padded to this, or to the digits of the last row.
inline constexpr int MIN_ROW_NAME_DIGITS = 4;
// Longest name made from a text, in bytes, before any " (N)" and the extension: with them the name
// stays well within the 255 bytes that a file name may have.
inline constexpr std::size_t MAX_TEXT_NAME_BYTES = 200;

enum class PerCodeNaming {
    Row,  // "0001", "0002" ...: the sheet row of the text
    Text, // the text, made safe (textFileStem)
};

// The row number zero-padded to the digits of lastRow, at least MIN_ROW_NAME_DIGITS: row 7 of
// 25 rows is "0007", row 7 of 12345 rows "00007". row and lastRow are 1 or more.
std::string rowFileStem(std::int64_t row, std::int64_t lastRow);

// text (UTF-8) made safe as a file name in a folder: '/' and '\' and control characters (C0, DEL
// and C1) become '_', so does a leading '-' or '.' (no option-like, hidden, "." or ".." names), and
// the result is cut to MAX_TEXT_NAME_BYTES on a character boundary. Bytes that are not UTF-8 stay as
// they are. Empty when text is empty.
std::string textFileStem(std::string_view text);

// The file name (without folder) of each text: stem + extension (".png" ...), or empty for an empty
// text, which gets no file. texts[k] is the text of sheet row firstRow + k. With Text naming a text
// that leaves nothing of itself takes its row name, and a name already given to an earlier row
// (compared exactly, as the folder does on Linux) gets " (2)", " (3)" ... before the extension, the
// first number that makes it new.
std::vector<std::string> perCodeFileNames(const std::vector<std::string>& texts, std::int64_t firstRow,
                                          PerCodeNaming naming, std::string_view extension);
