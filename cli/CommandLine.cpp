#include "CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "CommandSupport.h"
#include "ExitCodes.h"

#ifndef TESSARA_VERSION
#error "TESSARA_VERSION must be defined by the build"
#endif
#ifndef TESSARA_FULL_PROGRAM
#error "TESSARA_FULL_PROGRAM (the full program's path relative to the light one's folder) must be defined"
#endif

namespace {

constexpr std::string_view SUMMARIES[] = {
    "encode a text into one QR Code symbol: text, JSON, BMP, PNG, SVG or PDF",
    "print the texts of a workbook's first column, as lines or JSON",
    "write the texts of a workbook as pages of symbols: BMP or PNG pages, or one PDF",
};
static_assert(std::size(SUMMARIES) == std::size(COMMAND_NAMES));

// The folder of this executable, with a trailing slash; empty when it can't be known.
std::string ownFolder() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    const std::string self(path, static_cast<std::size_t>(length));
    return self.substr(0, self.rfind('/') + 1);
}

} // namespace

std::string mainHelp() {
    std::string help = "Usage: tessara [COMMAND [OPTIONS]]\n"
                       "       tessara --help | --version\n"
                       "Encodes texts into QR Code symbols (ISO/IEC 18004, Model 2).\n"
                       "\n"
                       "Commands:\n";
    for (std::size_t k = 0; k < std::size(COMMAND_NAMES); ++k) {
        std::string line = "  " + std::string(COMMAND_NAMES[k]);
        line.resize(14, ' ');
        help += line + std::string(SUMMARIES[k]) + "\n";
    }
    help += "\n"
            "Without a command, tessara opens its main window.\n"
            "\n"
            "Options:\n"
            "  -h, --help     show this help and exit\n"
            "  -V, --version  show the version and exit\n"
            "\n"
            "Run 'tessara COMMAND --help' for the options of a command.\n"
            "Exit status: 0 done, 1 the text cannot be encoded, 2 usage error, 3 input/output error,\n"
            "4 written, but --check found a symbol that does not scan.\n";
    return help;
}

int runCommandLine(int argc, char** argv, std::span<const Command> commands, int (*runWindow)(int, char**),
                   int (*handOver)(char** argv)) {
    const std::span<const char* const> args(argv, static_cast<std::size_t>(argc));
    if (args.size() < 2)
        return runWindow != nullptr ? runWindow(argc, argv) : handOver(argv);

    const std::string_view first = args[1];
    if (first == "-h" || first == "--help")
        return printHelp(mainHelp());
    if (first == "-V" || first == "--version")
        return printHelp("tessara " TESSARA_VERSION "\n");
    for (const std::string_view name : COMMAND_NAMES) {
        if (name != first)
            continue;
        for (const Command& command : commands) {
            if (command.name == name && command.run != nullptr) {
                const int status = command.run(args.subspan(2));
                return status == ExitCode::NeedsPictures ? handOver(argv) : status;
            }
        }
        return handOver(argv);
    }
    const std::string what = first.starts_with("-") ? "unknown option '" : "unknown command '";
    printError(what + std::string(first) + "'");
    std::fputs("Try 'tessara --help'.\n", stderr);
    return ExitCode::Usage;
}

int runFullProgram(char** argv) {
    const std::string folder = ownFolder();
    std::string tried;
    for (const std::string& candidate : {folder + "tessara-full", folder + TESSARA_FULL_PROGRAM}) {
        if (::access(candidate.c_str(), X_OK) != 0)
            continue;
        ::execv(candidate.c_str(), argv);
        printError("cannot start '" + candidate + "': " + std::strerror(errno));
        return ExitCode::InputOutput;
    }
    printError("cannot find the program for windows, pictures and workbooks (" + folder + "tessara-full or " + folder +
               TESSARA_FULL_PROGRAM + "): reinstall tessara");
    return ExitCode::InputOutput;
}
