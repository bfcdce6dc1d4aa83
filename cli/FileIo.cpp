/*
 * Moves whole inputs and outputs between file descriptors and strings. Reading gathers a stream in
 * chunks up to a byte limit. Writing looks at the target first: "-" goes to standard output, an
 * existing device or pipe is written in place, and other paths go through replaceFile. The inner
 * steps report 0 or an errno, which the outer functions turn into a message; an empty message
 * means success.
 */
#include "FileIo.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string systemError(int error) {
    return std::strerror(error);
}

// Reads fd to its end, or until bytes holds more than maxBytes; returns 0 or the errno of the
// failing read.
int readAll(int fd, std::string& bytes, std::size_t maxBytes) {
    std::array<char, 65536> buffer;
    while (bytes.size() <= maxBytes) {
        // Asks for at most one byte past the limit: with maxBytes 10 and 4 bytes held, 7. The loop
        // condition keeps this above 0, as a read of 0 bytes would look like the end of the input.
        // A maxBytes of SIZE_MAX would wrap here, hence the default of SIZE_MAX - 1.
        const std::size_t wanted = std::min(buffer.size(), maxBytes + 1 - bytes.size());
        const ssize_t n = ::read(fd, buffer.data(), wanted);
        if (n > 0) {
            bytes.append(buffer.data(), static_cast<std::size_t>(n));
        } else if (n == 0) {
            // End of input; an empty file arrives here at once and is no error.
            return 0;
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

} // namespace

ReadResult readInput(const std::string& path, std::size_t maxBytes) {
    ReadResult result;
    if (path == "-") {
        if (const int error = readAll(STDIN_FILENO, result.bytes, maxBytes)) {
            // Drops what came before the failure, so that a caller never sees half a file beside
            // an error.
            result.bytes.clear();
            result.error = "cannot read standard input: " + systemError(error);
        }
        return result;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = "cannot read '" + path + "': " + systemError(errno);
        return result;
    }
    if (const int error = readAll(fd, result.bytes, maxBytes)) {
        result.bytes.clear();
        result.error = "cannot read '" + path + "': " + systemError(error);
    }
    ::close(fd);
    return result;
}

std::string writeStandardOutput(std::string_view data) {
    if (const int error = writeFully(STDOUT_FILENO, data))
        return "cannot write to standard output: " + systemError(error);
    return {};
}

std::string writeOutputFile(const std::string& path, std::string_view data) {
    if (path == "-")
        return writeStandardOutput(data);

    const auto failure = [&](int error) { return "cannot write '" + path + "': " + systemError(error); };
    std::filesystem::path target(path);
    struct stat existing {};
    // stat follows symbolic links, so a link to a device counts as the device. When stat fails, as
    // for a new file, replaceFile below reports what is wrong, if anything.
    if (::stat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            return failure(EISDIR);
        // A device, pipe or socket (/dev/stdout, a named pipe) is written in place: it cannot be
        // replaced, and must not be.
        if (!S_ISREG(existing.st_mode)) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0)
                return failure(errno);
            int error = writeFully(fd, data);
            // close comes first in the condition so that it runs even after a failed write; its
            // own error counts only when the write had none.
            if (::close(fd) != 0 && error == 0)
                error = errno;
            return error != 0 ? failure(error) : std::string();
        }
    }
    if (const int error = replaceFile(path, data))
        return failure(error);
    return {};
}
