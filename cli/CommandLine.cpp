/*
 * Decides what a call of the program does: set the working folder, show help or version, run a
 * command, open the window, or pass the call to another program. The folder options are taken off
 * first, and what remains is matched against the built-in options and then the command names. A
 * command without a runner here goes to the handOver callback. runFullProgram has the shape of
 * such a callback: it replaces the process by execv and comes back only when that failed.
 */
#include "CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
// This compares the counts only. mainHelp pairs the two arrays by index, so a command added or
// moved in COMMAND_NAMES needs its line here at the same position.
static_assert(std::size(SUMMARIES) == std::size(COMMAND_NAMES));

// The folder of this executable, with a trailing slash; empty when it can't be known.
std::string ownFolder() {
    char path[PATH_MAX];
    // The link names the real executable even when the program was started through a symbolic link
    // or found by PATH. readlink adds no terminating null, so the string below is built from the
    // returned length.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    const std::string self(path, static_cast<std::size_t>(length));
    // "/usr/bin/tessara" gives "/usr/bin/"; the slash stays, so callers append a file name
    // directly.
    return self.substr(0, self.rfind('/') + 1);
}

// The per-user folder of --user-data: $XDG_DATA_HOME/tessara, or ~/.local/share/tessara when
// XDG_DATA_HOME is unset or not absolute (as the XDG base directory specification says). Empty
// when neither that nor HOME is known.
std::string userDataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/')
        return std::string(data) + "/tessara";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return std::string(home) + "/.local/share/tessara";
    return {};
}

// Makes folder and its missing parents (mode 0700 for the ones made, as the XDG specification
// asks of the data folders). Returns errno, or 0.
int makeFolders(const std::string& folder) {
    // The search starts at 1 so that the leading slash of an absolute path does not yield an empty
    // first part. For "/a/b" the passes make "/a" and then "/a/b": in the last one slash is npos,
    // and substr takes the whole string.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        // An existing name counts as made, which lets repeated starts pass and leaves the mode of
        // existing folders alone. If that name is not a folder, the next mkdir or the caller's
        // chdir reports it.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (slash == std::string::npos)
            return 0;
    }
}

// Takes the options that choose the working folder (--workdir DIR, --workdir=DIR, --user-data)
// from the front of the command line and changes to that folder before anything else runs, so that
// the settings file, the pictures the windows look for and every relative name start there.
// Returns -1 when the program goes on, else the exit status.
int takeWorkingFolder(std::vector<char*>& args) {
    // Options are applied one after another, so a relative folder starts from the one before:
    // "--workdir a --workdir b" ends in a/b. args[0], the program name, is never removed.
    while (args.size() > 1) {
        const std::string_view option = args[1];
        std::string folder;
        std::size_t taken = 1;
        if (option == "--user-data") {
            folder = userDataFolder();
            if (folder.empty()) {
                printError("--user-data: neither XDG_DATA_HOME nor HOME is set");
                return ExitCode::Usage;
            }
            if (const int error = makeFolders(folder); error != 0) {
                printError("cannot make the folder '" + folder + "': " + std::strerror(error));
                return ExitCode::InputOutput;
            }
        } else if (option == "--workdir" || option.starts_with("--workdir=")) {
            if (option == "--workdir") {
                // The form with a separate value needs three entries: program, option and folder.
                if (args.size() < 3) {
                    printError("option '--workdir' needs a value: --workdir DIR");
                    return ExitCode::Usage;
                }
                folder = args[2];
                taken = 2;
            } else {
                folder = std::string(option.substr(std::string_view("--workdir=").size()));
            }
            if (folder.empty()) {
                printError("option '--workdir' needs a folder");
                return ExitCode::Usage;
            }
        } else {
            // The first other argument ends the scan, so a --workdir after the command name is
            // left for the command to judge.
            return -1;
        }
        if (::chdir(folder.c_str()) != 0) {
            printError("cannot use '" + folder + "' as the working folder: " + std::strerror(errno));
            return ExitCode::InputOutput;
        }
        // Removes the option and its value, so that the next argument moves to args[1] for the
        // next pass: {tessara, --workdir, d, batch} becomes {tessara, batch} with taken at 2.
        args.erase(args.begin() + 1, args.begin() + 1 + static_cast<std::ptrdiff_t>(taken));
    }
    return -1;
}

} // namespace

std::string mainHelp() {
    std::string help = "Usage: tessara [--workdir DIR | --user-data] [COMMAND [OPTIONS]]\n"
                       "       tessara --help | --version\n"
                       "Encodes texts into QR Code symbols (ISO/IEC 18004, Model 2).\n"
                       "\n"
                       "Commands:\n";
    for (std::size_t k = 0; k < std::size(COMMAND_NAMES); ++k) {
        std::string line = "  " + std::string(COMMAND_NAMES[k]);
        // Pads the name to a fixed column: two spaces and "encode" make 8 characters, and 6 more
        // spaces follow. A name longer than 12 letters would be cut here.
        line.resize(14, ' ');
        help += line + std::string(SUMMARIES[k]) + "\n";
    }
    help += "\n"
            "Without a command, tessara opens its main window.\n"
            "\n"
            "Options:\n"
            "  -h, --help     show this help and exit\n"
            "  -V, --version  show the version and exit\n"
            "  --workdir DIR  work in the folder DIR: the settings file SetInfo.ini, the\n"
            "                 windows' pictures (Image/) and relative file names are there\n"
            "  --user-data    work in the per-user folder $XDG_DATA_HOME/tessara\n"
            "                 (~/.local/share/tessara), made when missing, as the desktop\n"
            "                 menu starts tessara\n"
            "\n"
            "Run 'tessara COMMAND --help' for the options of a command.\n"
            "Exit status: 0 done, 1 the text cannot be encoded, 2 usage error, 3 input/output error,\n"
            "4 written, but --check found a symbol that does not scan.\n";
    return help;
}

int runCommandLine(int argc, char** argv, std::span<const Command> commands, int (*runWindow)(int, char**),
                   int (*handOver)(char** argv)) {
    // The command line without the working folder's options, ended by a null pointer as execv needs.
    std::vector<char*> rest(argv, argv + argc);
    // Comes before everything else, so even --help fails when the folder cannot be used.
    if (const int status = takeWorkingFolder(rest); status >= 0)
        return status;
    // Counted before the null pointer is added, so argc leaves it out. From here argv points into
    // rest, which must not grow again, since that could move its storage.
    argc = static_cast<int>(rest.size());
    rest.push_back(nullptr);
    argv = rest.data();
    const std::span<const char* const> args(argv, static_cast<std::size_t>(argc));
    if (args.size() < 2)
        return runWindow != nullptr ? runWindow(argc, argv) : handOver(argv);

    const std::string_view first = args[1];
    if (first == "-h" || first == "--help")
        return printHelp(mainHelp());
    if (first == "-V" || first == "--version")
        return printHelp("tessara " TESSARA_VERSION "\n");
    // Looking through all the names first tells a command this program merely lacks, which is
    // handed over, from a misspelt one, which is a usage error.
    for (const std::string_view name : COMMAND_NAMES) {
        if (name != first)
            continue;
        for (const Command& command : commands) {
            if (command.name == name && command.run != nullptr) {
                const int status = command.run(args.subspan(2));
                // The command starts anew in the other program, with the same arguments. The
                // folder options are already gone from argv, and rightly so: the changed working
                // folder survives execv, and a relative "--workdir d" applied twice would look for
                // d/d.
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
    // The program beside this one is preferred to the installed one; a candidate that is missing
    // or not executable is passed over.
    for (const std::string& candidate : {folder + "tessara-full", folder + TESSARA_FULL_PROGRAM}) {
        if (::access(candidate.c_str(), X_OK) != 0)
            continue;
        ::execv(candidate.c_str(), argv);
        // Reached only when execv failed, as it does not return otherwise. The search ends here,
        // so the message names the program that would not start and the second candidate is not
        // tried.
        printError("cannot start '" + candidate + "': " + std::strerror(errno));
        return ExitCode::InputOutput;
    }
    printError("cannot find the program for windows, pictures and workbooks (" + folder + "tessara-full or " + folder +
               TESSARA_FULL_PROGRAM + "): reinstall tessara");
    return ExitCode::InputOutput;
}
