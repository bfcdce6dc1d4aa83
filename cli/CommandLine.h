// The tessara command line: the commands, the program's help and version, and the choice between
// the light program, which answers at once without loading any picture or window library, and the
// full one, which has the windows, the pictures and the workbook readers.
#pragma once

#include <span>
#include <string>
#include <string_view>

// A command: its name, what runs it (nullptr where this program does not have it), one line of help.
struct Command {
    std::string_view name;
    int (*run)(std::span<const char* const> args); // the arguments after the command name
    std::string_view summary;
};

// The commands of both programs, in the order the help lists them.
inline constexpr std::string_view COMMAND_NAMES[] = {"encode", "import", "batch"};

// The help of `tessara --help`.
std::string mainHelp();

// Runs the command line argv: --help, --version, a command, or without arguments runWindow.
// A command that this program does not have, a command that returns ExitCode::NeedsPictures, and
// the window when runWindow is nullptr are handed on to `handOver(argv)`, which does not return
// when it succeeds. Returns the exit status.
int runCommandLine(int argc, char** argv, std::span<const Command> commands, int (*runWindow)(int, char**),
                   int (*handOver)(char** argv));

// Replaces this process by the full program (beside this executable, or in
// ../libexec/tessara/ when installed) with the same arguments. Returns only on failure, with the
// exit status after saying why.
int runFullProgram(char** argv);
