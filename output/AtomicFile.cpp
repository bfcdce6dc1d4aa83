#include "AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

unsigned fileModeFor(const std::string& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

int writeFully(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n >= 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

int stageFile(const std::string& path, std::string_view data, bool durable, StagedFile& staged) {
    std::filesystem::path target(path);
    // Through a symbolic link: replace the file it points to, not the link.
    std::error_code ignored;
    if (std::filesystem::path resolved = std::filesystem::canonical(target, ignored); !resolved.empty())
        target = std::move(resolved);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    // Hidden, next to the target, so that the rename stays within one file system.
    std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();

    const mode_t mode = static_cast<mode_t>(fileModeFor(target.string()));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = writeFully(fd, data);
    if (error == 0 && ::fchmod(fd, mode) != 0)
        error = errno;
    if (error == 0 && durable && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    staged = {std::move(temporary), target.string(), folder.string()};
    return 0;
}

int replaceFile(const std::string& path, std::string_view data) {
    StagedFile staged;
    if (const int error = stageFile(path, data, true, staged); error != 0)
        return error;
    if (::rename(staged.temporary.c_str(), staged.target.c_str()) != 0) {
        const int error = errno;
        ::unlink(staged.temporary.c_str());
        return error;
    }
    return 0;
}

bool endsWriting(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS || error == EACCES || error == EPERM;
}
