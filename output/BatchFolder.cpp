/*
 * Locks a batch's output folder and clears it of temporary files whose names fit that batch. The
 * lock belongs to the descriptor the object holds, so it lasts until destruction; removing
 * temporaries needs that descriptor and does nothing without it. A temporary name is recognised by
 * taking off its leading dot and random suffix and testing the rest as a finished file's name.
 */
#include "BatchFolder.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr auto WAIT_INTERVAL = std::chrono::milliseconds(50);
// ".", the name, "." and six letters or digits.
constexpr std::size_t SUFFIX_LENGTH = 7;

bool isLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// A page's number: 1, 2 ... without leading zeros.
bool isPageNumber(std::string_view digits) {
    if (digits.empty() || digits.front() == '0')
        return false;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// What the names of one file per code can be: no '/', no control character, not hidden nor
// option-like (textFileStem, rowFileStem).
bool isPerCodeStem(std::string_view stem) {
    if (stem.empty() || stem.front() == '.' || stem.front() == '-')
        return false;
    for (const char c : stem) {
        // Unsigned, because UTF-8 bytes from 0x80 up would be negative in a signed char and pass
        // for control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

} // namespace

FileFolder folderOfFile(const std::string& path) {
    std::filesystem::path target(path);
    std::error_code ignored;
    // Resolves links as AtomicFile::open does by default, so this is the folder its temporaries
    // land in. A file that doesn't exist yet resolves to an empty path and keeps the path given.
    if (std::filesystem::path resolved = std::filesystem::canonical(target, ignored); !resolved.empty())
        target = std::move(resolved);
    std::string folder = target.parent_path().string();
    return {folder.empty() ? "." : folder, {BatchNames::Kind::OneFile, target.filename().string()}};
}

bool isBatchName(const BatchNames& names, std::string_view name) {
    // For OneFile, extension holds the whole file name, as folderOfFile fills it.
    if (names.kind == BatchNames::Kind::OneFile)
        return !names.extension.empty() && name == names.extension;
    if (names.extension.empty() || !name.ends_with(names.extension))
        return false;
    const std::string_view stem = name.substr(0, name.size() - names.extension.size());
    return names.kind == BatchNames::Kind::Pages ? isPageNumber(stem) : isPerCodeStem(stem);
}

bool isBatchTemporary(const BatchNames& names, std::string_view name) {
    if (name.size() < 1 + SUFFIX_LENGTH + 1 || name.front() != '.')
        return false;
    const std::string_view suffix = name.substr(name.size() - SUFFIX_LENGTH);
    if (suffix.front() != '.')
        return false;
    for (const char c : suffix.substr(1)) {
        if (!isLetterOrDigit(c))
            return false;
    }
    // ".1.png.Ab3dE9" has 13 characters: 5 remain after the dot and before the suffix, "1.png", a
    // page when the extension is ".png".
    return isBatchName(names, name.substr(1, name.size() - 1 - SUFFIX_LENGTH));
}

BatchFolder::~BatchFolder() {
    if (m_fd >= 0)
        ::close(m_fd); // drops the lock
}

bool BatchFolder::lock(const std::string& folder, const std::function<void()>& waiting,
                       const std::function<bool()>& keepGoing) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // True means go on, not that the lock is held: here m_fd stays -1 and removeTemporaries will
    // remove nothing.
    if (fd < 0)
        return true;
    bool told = false;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        // EWOULDBLOCK means another holder has the lock; other errors won't pass by waiting, so
        // the batch goes on unlocked.
        if (errno != EWOULDBLOCK) {
            ::close(fd);
            return true;
        }
        if (!told) {
            waiting();
            told = true;
        }
        if (!keepGoing()) {
            ::close(fd);
            return false;
        }
        std::this_thread::sleep_for(WAIT_INTERVAL);
    }
    m_fd = fd;
    return true;
}

std::size_t BatchFolder::removeTemporaries(const BatchNames& names) const {
    if (m_fd < 0)
        return 0;
    // A second open, since closedir closes the descriptor given to fdopendir; m_fd and its lock
    // must outlive the listing.
    const int listed = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (entries == nullptr) {
        if (listed >= 0)
            ::close(listed);
        return 0;
    }
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(entries)) {
        // Links aren't followed, so a symbolic link or directory with a matching name stays.
        struct stat status {};
        if (isBatchTemporary(names, entry->d_name) &&
            ::fstatat(m_fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
            ::unlinkat(m_fd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(entries);
    return removed;
}
