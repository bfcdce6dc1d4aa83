#include "AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view NAME_LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int CREATE_TRIES = 100;

// The process's umask, read without changing it (umask(2) sets it for every thread at once, so
// that files other threads create meanwhile would get the wrong mode). Linux tells it in
// /proc/self/status; without /proc it is read once, by the first caller.
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("Umask:"))
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    static std::once_flag once;
    static mode_t mask = 0;
    std::call_once(once, [] {
        mask = ::umask(0);
        ::umask(mask);
    });
    return mask;
}

// Creates a new file folder/.name.XXXXXX (six letters and digits at random) for writing, with the
// mode 0666 that the kernel reduces by the umask and the folder's default ACL, as for any new
// file. Returns its descriptor and fills temporary, or -1 with errno set.
int createTemporary(const std::filesystem::path& folder, const std::string& name, std::string& temporary) {
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> letter(0, NAME_LETTERS.size() - 1);
    for (int attempt = 0; attempt < CREATE_TRIES; ++attempt) {
        std::string suffix(6, ' ');
        for (char& c : suffix)
            c = NAME_LETTERS[letter(random)];
        temporary = (folder / ("." + name + "." + suffix)).string();
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1; // errno is EEXIST
}

} // namespace

unsigned fileModeFor(const std::string& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        return existing.st_mode & 07777;
    return 0666 & ~currentUmask();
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
    std::string temporary;
    m_fd = createTemporary(folder, target.filename().string(), temporary);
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
    // A new file has its mode from open(); one that replaces a regular file takes that file's.
    int error = 0;
    struct stat existing {};
    if (::stat(m_file.target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        ::fchmod(m_fd, existing.st_mode & 07777) != 0)
        error = errno;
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

int stageFile(const std::string& path, std::string_view data, bool durable, StagedFile& staged, LinkRule links) {
    AtomicFile file;
    const int error = openAndWrite(file, path, data, links);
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
