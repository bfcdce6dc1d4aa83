// `tessara import`: the batch window's import without a window. Messages go to standard error as
// "tessara: ...", the texts to standard output; the exit codes are those of ExitCodes.h.
#pragma once

#include <span>
#include <string>
#include <vector>

// tessara import FILE [--json]: prints the texts of column A of "Sheet1" (or the first field of
// each line of a .csv file), one per line with backslash, CR and LF escaped as \\ \r \n and
// every other control character as \xHH, or as a JSON array of strings. args are the arguments
// after the command name.
int runImportCommand(std::span<const char* const> args);

// The output formats of `tessara import`, as pure functions.
std::string formatTextLines(const std::vector<std::string>& texts);
std::string formatJsonArray(const std::vector<std::string>& texts);
