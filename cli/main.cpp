// tessara: the light program. It answers --help, --version and `tessara encode` in text and JSON
// with the encoder alone, so that these start at once; everything else (the windows, pictures,
// workbooks) is handed to the full program, which replaces this process with the same arguments.
#include "CommandLine.h"
#include "EncodeCommand.h"

namespace {

int runEncode(std::span<const char* const> args) {
    return runEncodeCommand(args, nullptr);
}

constexpr Command COMMANDS[] = {
    {"encode", runEncode, {}},
};

} // namespace

int main(int argc, char** argv) {
    return runCommandLine(argc, argv, COMMANDS, nullptr, runFullProgram);
}
