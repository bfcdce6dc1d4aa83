// Files that appear whole or not at all: written under a hidden temporary name beside the file
// they replace, and renamed onto it once all of it is written. Plain C++, no Qt.
#pragma once

#include <string>
#include <string_view>

// Writes all of data to the descriptor fd, going on after short writes and interruptions. Returns 0,
// or the errno of the failing write.
int writeFully(int fd, std::string_view data);

// The permissions a file written at path gets: those of the regular file there (a symbolic link
// followed), or 0666 less the umask for a new one (where the folder has a default ACL, that ACL
// decides instead). Reads the umask without changing it: safe on any thread.
unsigned fileModeFor(const std::string& path);

// What a symbolic link at the name written becomes.
enum class LinkRule {
    FollowLink,  // the file it names is replaced, the link stays (a name the user gave)
    ReplaceLink, // the link itself is replaced by the new file; the file it named stays as it was
};

// A file written whole under its temporary name and closed, not yet renamed onto its target.
struct StagedFile {
    std::string temporary; // .NAME.XXXXXX in the target's folder
    std::string target;    // the file it replaces (see LinkRule)
    std::string folder;    // the folder of both
};

// One file on its way: open() makes the temporary file, write() appends to it (all at once, or as
// the file is made), and commit() renames it onto the target, or stage() leaves that to the
// caller. The file gets the permissions fileModeFor gives for its target: a new one is created with
// 0666 for the kernel to apply the umask and the folder's default ACL. Every failure leaves the
// target as it was: the temporary file is removed, as it is when the object goes uncommitted.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile(); // closes and removes the temporary file, unless committed or staged
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Makes the temporary file for path beside its target. Returns 0 or the errno.
    int open(const std::string& path, LinkRule links = LinkRule::FollowLink);
    // Appends data. Returns 0 or the errno; after a failure, stage() and commit() fail with it too.
    int write(std::string_view data);
    // Gives the file its permissions, with durable flushes it to the disk (fsync), and closes it;
    // staged then names it, and the caller renames it or removes it. Returns 0 or the errno, having
    // removed the temporary file.
    int stage(bool durable, StagedFile& staged);
    // stage() made durable, and the rename onto the target. Returns 0 or the errno, having removed
    // the temporary file. The folder is not flushed: the rename lasts with its next flush.
    int commit();

private:
    int fail(int error);

    StagedFile m_file;
    int m_fd = -1;
    int m_error = 0;
};

// Writes data to a new temporary file beside path (beside the file it names, when path is a
// symbolic link followed), with the permissions fileModeFor gives, and fills staged. With durable,
// the data is flushed to the disk (fsync) before the file is closed. Returns 0, or the errno of the
// failure, having removed the temporary file.
int stageFile(const std::string& path, std::string_view data, bool durable, StagedFile& staged,
              LinkRule links = LinkRule::FollowLink);

// Replaces the regular file path (or creates it) with a file holding data, or leaves it untouched:
// data goes to a temporary file in the same folder, which is made durable (fsync) and renamed onto
// path only when all of it is on disk, and removed on any failure. An existing file keeps its
// permissions; a new one gets 0666 less the umask; a symbolic link is treated as links says.
// Returns 0, or the errno of the failure.
int replaceFile(const std::string& path, std::string_view data, LinkRule links = LinkRule::FollowLink);

// Whether a failure with this errno leaves no hope for the next file in the same folder either:
// the disk, the quota or the file size limit is full, or the folder can't be written to.
bool endsWriting(int error);
