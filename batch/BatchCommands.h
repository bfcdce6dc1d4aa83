// The commands `tessara import` and `tessara batch`: the batch window's import and page files
// without a window. Messages go to standard error as "tessara: ...", results to standard output;
// the exit codes are those of ExitCodes.h.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// tessara import FILE [--json]: prints the texts of column A of "Sheet1" (or the first field of
// each line of a .csv file), one per line with backslash, CR and LF escaped as \\ \r \n, or as a
// JSON array of strings. args are the arguments after the command name.
int runImportCommand(std::span<const char* const> args);

// tessara batch FILE -o DIR [...]: writes the pages of the texts of FILE as DIR/1.bmp, DIR/2.bmp ...
// as the batch window writes them, and prints the name of every file written.
int runBatchCommand(std::span<const char* const> args);

// The output formats of `tessara import`, as pure functions.
std::string formatTextLines(const std::vector<std::string>& texts);
std::string formatJsonArray(const std::vector<std::string>& texts);
