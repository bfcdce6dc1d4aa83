// Runs the built tessara executable as a child process with the given standard input and
// captures its standard output, standard error and exit code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ProcessResult {
    int exitCode = -1; // the exit status, or -(signal number) when the child was killed
    std::string out;
    std::string err;
};

// args are the arguments after the program name.
ProcessResult runTessara(const std::vector<std::string>& args, std::string_view standardInput = {});
