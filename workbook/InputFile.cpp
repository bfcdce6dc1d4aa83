/*
 * Opens a path once and gathers what a format check needs: the file's kind, its size and its
 * leading bytes. The constructor opens, then calls fstat, then reads the head, because the kind
 * decides between pread and read. Readers go on with the same descriptor or take a stdio stream
 * from openStream. System errors leave as ImportFailure.
 */
#include "InputFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ColumnCollector.h"

namespace {

ImportFailure cannotRead(int error) {
    return ImportFailure{.reason = ImportReason::CannotRead, .systemError = error};
}

// pread: a regular file keeps its offset at 0 for the readers that take it over.
std::size_t readAt(int fd, char* buffer, std::size_t size, std::size_t offset) {
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, size, static_cast<off_t>(offset));
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            throw cannotRead(errno);
    }
}

} // namespace

std::size_t readSome(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            throw cannotRead(errno);
    }
}

InputFile::InputFile(const std::string& path) : m_path(path) {
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (m_fd < 0) {
        if (errno == EISDIR)
            throw ImportFailure{.reason = ImportReason::IsFolder};
        throw ImportFailure{.reason = ImportReason::CannotOpen, .systemError = errno};
    }
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        ::close(m_fd);
        throw cannotRead(error);
    }
    // Opening a folder read-only succeeds on Linux, so it is caught here. A throwing constructor
    // runs no destructor, so each failing path closes m_fd itself.
    if (S_ISDIR(info.st_mode)) {
        ::close(m_fd);
        throw ImportFailure{.reason = ImportReason::IsFolder};
    }
    m_regular = S_ISREG(info.st_mode);
    m_size = m_regular ? static_cast<std::uint64_t>(info.st_size) : 0;
    try {
        // A pipe may deliver 50 bytes and then 78, so reading goes on until the 128 are full or
        // the input ends.
        while (m_headSize < sizeof m_head) {
            char* const to = m_head + m_headSize;
            const std::size_t wanted = sizeof m_head - m_headSize;
            const std::size_t got = m_regular ? readAt(m_fd, to, wanted, m_headSize) : readSome(m_fd, to, wanted);
            if (got == 0)
                break;
            m_headSize += got;
        }
    } catch (...) {
        ::close(m_fd);
        throw;
    }
}

InputFile::~InputFile() {
    ::close(m_fd);
}

std::FILE* InputFile::openStream() const {
    // Closing the stream closes only this copy, and m_fd stays open. Both share one file offset,
    // which reading the head with pread left at 0.
    const int copy = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        throw cannotRead(errno);
    std::FILE* stream = ::fdopen(copy, "rb");
    if (!stream) {
        const int error = errno;
        ::close(copy);
        throw cannotRead(error);
    }
    return stream;
}
