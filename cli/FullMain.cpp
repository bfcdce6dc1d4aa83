// tessara-full: the whole program, with the windows, the pictures and the workbook readers. The
// light program `tessara` hands its command line here for everything it does not do itself; run
// directly, it does the same as `tessara`.
#include <cstdio>
#include <cstdlib>

#include "BatGenerateDlg.h"
#include "BatchCommand.h"
#include "CommandLine.h"
#include "CommandSupport.h"
#include "EncodeCommand.h"
#include "ExitCodes.h"
#include "ImportCommand.h"
#include "SymbolPicture.h"
#include "TessaraApp.h"

namespace {

int runEncode(std::span<const char* const> args) {
    return runEncodeCommand(args, makeSymbolPicture, checkSymbolOutput, readStylePictures);
}

constexpr Command COMMANDS[] = {
    {"encode", runEncode, {}},
    {"import", runImportCommand, {}},
    {"batch", runBatchCommand, {}},
};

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

// Nothing is left to hand over to.
int cannotHandOver(char**) {
    printError("this command needs a part of the program that is missing");
    return ExitCode::InputOutput;
}

} // namespace

int main(int argc, char** argv) {
    return runCommandLine(argc, argv, COMMANDS, runMainWindow, cannotHandOver);
}
