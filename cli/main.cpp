// tessara: the command dispatcher. Each command lives in a file of its own (EncodeCommand.cpp ...).
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "BatGenerateDlg.h"
#include "BatchCommands.h"
#include "CommandSupport.h"
#include "EncodeCommand.h"
#include "ExitCodes.h"
#include "TessaraApp.h"

#ifndef TESSARA_VERSION
#error "TESSARA_VERSION must be defined by the build"
#endif

namespace {

struct Command {
    std::string_view name;
    int (*run)(std::span<const char* const> args);
    std::string_view summary;
};

constexpr Command COMMANDS[] = {
    {"encode", runEncodeCommand, "encode a text into one QR Code symbol: text, JSON, BMP, PNG or SVG"},
    {"import", runImportCommand, "print the texts of a workbook's first column, as lines or JSON"},
    {"batch", runBatchCommand, "write the texts of a workbook as numbered pages of symbols (BMP)"},
};

std::string mainHelp() {
    std::string help = "Usage: tessara [COMMAND [OPTIONS]]\n"
                       "       tessara --help | --version\n"
                       "Encodes texts into QR Code symbols (ISO/IEC 18004, Model 2).\n"
                       "\n"
                       "Commands:\n";
    for (const Command& command : COMMANDS) {
        std::string line = "  " + std::string(command.name);
        line.resize(14, ' ');
        help += line + std::string(command.summary) + "\n";
    }
    help += "\n"
            "Without a command, tessara opens its main window.\n"
            "\n"
            "Options:\n"
            "  -h, --help     show this help and exit\n"
            "  -V, --version  show the version and exit\n"
            "\n"
            "Run 'tessara COMMAND --help' for the options of a command.\n"
            "Exit status: 0 done, 1 the text cannot be encoded, 2 usage error, 3 input/output error.\n";
    return help;
}

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The main window, until the user closes it. Without any display to show it on, Qt would abort;
// say so instead and point to the commands that work without a window.
int runMainWindow(int argc, char** argv) {
    if (!isSet("QT_QPA_PLATFORM") && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
        std::fputs("tessara: no display to open the main window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n"
                   "Try 'tessara --help' for the commands that work without a window.\n",
                   stderr);
        return ExitCode::InputOutput;
    }
    CTessaraApp app(argc, argv);
    CBatGenerateDlg::install();
    return app.InitInstance();
}

int printAndExit(const std::string& text) {
    return printHelp(text);
}

} // namespace

int main(int argc, char** argv) {
    const std::span<const char* const> args(argv, static_cast<std::size_t>(argc));
    if (args.size() < 2)
        return runMainWindow(argc, argv);

    const std::string_view first = args[1];
    if (first == "-h" || first == "--help")
        return printAndExit(mainHelp());
    if (first == "-V" || first == "--version")
        return printAndExit("tessara " TESSARA_VERSION "\n");
    for (const Command& command : COMMANDS) {
        if (command.name == first)
            return command.run(args.subspan(2));
    }

    const std::string what = first.starts_with("-") ? "unknown option '" : "unknown command '";
    std::fputs(("tessara: " + what + std::string(first) + "'\nTry 'tessara --help'.\n").c_str(), stderr);
    return ExitCode::Usage;
}
