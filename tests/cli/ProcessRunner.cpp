/*
 * Starts the executable with posix_spawn, its three standard streams tied to pipes or, for
 * standard output, a pseudo-terminal. A single poll loop then feeds the input, collects both
 * outputs and sends at most one SIGINT when a line count or folder count is reached. The loop ends
 * when both outputs are closed, and only then is the child waited for and its status turned into
 * an exit code. Descriptors are set to -1 once closed, and the loop relies on that to know what is
 * still open.
 */
#include "ProcessRunner.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "FileSizeLimit.h"

// POSIX leaves this declaration to the program; the child gets the test's environment unchanged.
extern char** environ;

namespace {

struct Pipe {
    int read = -1;
    int write = -1;
};

// Close-on-exec keeps the parent's ends out of the child, which would otherwise hold the write end
// of its own input and never see its end. The copies made by dup2 for the child do not inherit the
// flag.
Pipe makePipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe2 failed");
    return {fds[0], fds[1]};
}

void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A pseudo-terminal: the child writes to the slave, the parent reads the master.
Pipe makeTerminal() {
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    const char* name = ::ptsname(master);
    const int slave = name != nullptr ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    if (slave < 0)
        throw std::runtime_error("cannot open the pseudo-terminal's slave");
    return {master, slave};
}

} // namespace

ProcessResult runTessara(const std::vector<std::string>& args, std::string_view standardInput,
                         const RunOptions& options) {
    // A child that exits without reading all of its input must not take the test down with it.
    std::signal(SIGPIPE, SIG_IGN);

    Pipe in = makePipe();
    Pipe out = options.terminal ? makeTerminal() : makePipe();
    Pipe err = makePipe();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);

    std::vector<char*> argv;
    std::string program = TESSARA_EXECUTABLE;
    argv.push_back(program.data());
    // posix_spawn wants pointers to modifiable strings, so argv points into these copies, which
    // must stay alive and unmoved until the spawn.
    std::vector<std::string> copies = args;
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    // Resource limits and ignored signals pass to the child: set them around the spawn only.
    std::optional<FileSizeLimit> limit;
    if (options.fileSizeLimit >= 0)
        limit.emplace(static_cast<std::uint64_t>(options.fileSizeLimit));
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    // Lifted at once, or the limit would also hold for files the test itself writes.
    limit.reset();
    posix_spawn_file_actions_destroy(&actions);
    // While the parent keeps a write end open, reading the outputs never reports their end and the
    // loop below would not finish.
    closeFd(in.read);
    closeFd(out.write);
    closeFd(err.write);
    // posix_spawn returns an error number and does not set errno.
    if (spawned != 0) {
        closeFd(in.write);
        closeFd(out.read);
        closeFd(err.read);
        throw std::runtime_error("cannot start " + program);
    }

    ProcessResult result;
    std::size_t written = 0;
    bool interrupted = false;
    if (standardInput.empty())
        closeFd(in.write);
    const bool watchFolder = !options.interruptInFolder.empty();
    // Both outputs are drained in the same loop: reading one to its end first could leave the
    // child blocked on a full pipe of the other.
    while (out.read >= 0 || err.read >= 0) {
        if (watchFolder && !interrupted) {
            std::error_code error;
            // The folder may not exist yet; the error code then makes this round count as not
            // reached instead of throwing.
            const auto entries = std::distance(std::filesystem::directory_iterator(options.interruptInFolder, error),
                                               std::filesystem::directory_iterator());
            if (!error && entries >= options.interruptAfterEntries) {
                ::kill(pid, SIGINT);
                interrupted = true;
            }
        }
        // poll skips negative descriptors and reports no events for them, so closed streams can
        // keep their places: 0 output, 1 errors, 2 input.
        std::array<pollfd, 3> fds{{{out.read, POLLIN, 0}, {err.read, POLLIN, 0}, {in.write, POLLOUT, 0}}};
        // New folder entries do not wake poll, so it returns every 2 ms until the signal is sent,
        // and afterwards waits without limit.
        if (::poll(fds.data(), fds.size(), watchFolder && !interrupted ? 2 : -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (in.write >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = ::write(in.write, standardInput.data() + written, standardInput.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            if (n < 0 || written == standardInput.size())
                closeFd(in.write);
        }
        for (int k = 0; k < 2; ++k) {
            int& fd = k == 0 ? out.read : err.read;
            if (fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            std::array<char, 65536> buffer;
            // A pipe ends with 0, whereas a Linux pseudo-terminal ends with the error EIO once its
            // slave is closed; both close the descriptor, and EINTR alone is tried again.
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n > 0) {
                (k == 0 ? result.out : result.err).append(buffer.data(), static_cast<std::size_t>(n));
                if (k == 0 && !interrupted && options.interruptAfterLines >= 0 &&
                    std::count(result.out.begin(), result.out.end(), '\n') >= options.interruptAfterLines) {
                    ::kill(pid, SIGINT);
                    interrupted = true;
                }
            } else if (n == 0 || errno != EINTR)
                closeFd(fd);
        }
    }
    // Still open when the child closed its outputs without taking the whole input.
    closeFd(in.write);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by SIGKILL gives -9, which cannot be confused with an exit status of 0 to
    // 255.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return result;
}
