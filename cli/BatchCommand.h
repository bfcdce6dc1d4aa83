// `tessara batch`: the batch window's pages without a window. Messages go to standard error as
// "tessara: ...", the names of the files written to standard output; the exit codes are those of
// ExitCodes.h.
#pragma once

#include <span>

// tessara batch FILE -o DIR [...]: writes the pages of the texts of FILE as DIR/1.bmp, DIR/2.bmp ...
// as the batch window writes them, and prints the name of every file written. args are the
// arguments after the command name.
int runBatchCommand(std::span<const char* const> args);
