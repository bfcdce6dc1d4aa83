// Runs the built tessara executable as a child process with the given standard input and
// captures its standard output, standard error and exit code; optionally on a terminal or with a
// limit on the size of the files it writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ProcessResult {
    int exitCode = -1; // the exit status, or -(signal number) when the child was killed
    std::string out;
    std::string err;
};

struct RunOptions {
    bool terminal = false;        // standard output is a pseudo-terminal (isatty() holds) instead of a pipe
    long long fileSizeLimit = -1; // RLIMIT_FSIZE of the child in bytes, -1 none; larger writes fail with EFBIG
    int interruptAfterLines = -1; // SIGINT (Ctrl+C) to the child once its standard output has this many lines
    // SIGINT to the child once this folder holds interruptAfterEntries entries (hidden ones too):
    // a batch lists its files only when they go to their names, its temporary files come first.
    std::string interruptInFolder = {};
    int interruptAfterEntries = 0;
};

// Entries of its folder after which a batch has taken at least two files in order: its workers
// write at most six files ahead of the one it takes.
inline constexpr int FILES_BEFORE_CTRL_C = 8;

// args are the arguments after the program name.
ProcessResult runTessara(const std::vector<std::string>& args, std::string_view standardInput = {},
                         const RunOptions& options = {});
