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

AtomicFile::~AtomicFile() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_file.temporary.empty())
        ::unlink(m_file.temporary.c_str());
}

int AtomicFile::fail(int error) {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_file.temporary.empty())
        ::unlink(m_file.temporary.c_str());
    m_file = {};
    m_error = error;
    return error;
}

int AtomicFile::open(const std::string& path, LinkRule links) {
    std::filesystem::path target(path);
    if (links == LinkRule::FollowLink) {
        std::error_code ignored;
        if (std::filesystem::path resolved = std::filesystem::canonical(target, ignored); !resolved.empty())
            target = std::move(resolved);
    }
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    // Hidden, next to the target, so that the rename stays within one file system.
    std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    m_fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (m_fd < 0)
        return fail(errno);
    m_file = {std::move(temporary), target.string(), folder.string()};
    return 0;
}

int AtomicFile::write(std::string_view data) {
    if (m_error != 0)
        return m_error;
    if (const int error = writeFully(m_fd, data); error != 0)
        return fail(error);
    return 0;
}

int AtomicFile::stage(bool durable, StagedFile& staged) {
    if (m_error != 0)
        return m_error;
    int error = ::fchmod(m_fd, static_cast<mode_t>(fileModeFor(m_file.target))) == 0 ? 0 : errno;
    if (error == 0 && durable && ::fsync(m_fd) != 0)
        error = errno;
    const int closed = ::close(m_fd) == 0 ? 0 : errno;
    m_fd = -1;
    if (error == 0)
        error = closed;
    if (error != 0)
        return fail(error);
    staged = std::move(m_file);
    m_file = {};
    return 0;
}

int AtomicFile::commit() {
    StagedFile staged;
    if (const int error = stage(true, staged); error != 0)
        return error;
    if (::rename(staged.temporary.c_str(), staged.target.c_str()) != 0) {
        const int error = errno;
        ::unlink(staged.temporary.c_str());
        return error;
    }
    return 0;
}

namespace {

int openAndWrite(AtomicFile& file, const std::string& path, std::string_view data, LinkRule links) {
    const int error = file.open(path, links);
    return error != 0 ? error : file.write(data);
}

} // namespace

int stageFile(const std::string& path, std::string_view data, bool durable, StagedFile& staged) {
    AtomicFile file;
    const int error = openAndWrite(file, path, data, LinkRule::FollowLink);
    return error != 0 ? error : file.stage(durable, staged);
}

int replaceFile(const std::string& path, std::string_view data, LinkRule links) {
    AtomicFile file;
    const int error = openAndWrite(file, path, data, links);
    return error != 0 ? error : file.commit();
}

bool endsWriting(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS || error == EACCES || error == EPERM;
}
