// Files that appear whole or not at all. Plain C++, no Qt.
#pragma once

#include <string>
#include <string_view>

// Writes all of data to the descriptor fd, going on after short writes and interruptions. Returns 0,
// or the errno of the failing write.
int writeFully(int fd, std::string_view data);

// The permissions a file written at path gets: those of the regular file there, or 0666 less the
// umask for a new one.
unsigned fileModeFor(const std::string& path);

// A file written whole under a hidden temporary name beside the file it is to replace.
struct StagedFile {
    std::string temporary; // .NAME.XXXXXX in the target's folder
    std::string target;    // the file it replaces: path, or the file a symbolic link at path names
    std::string folder;    // the folder of both
};

// Writes data to a new temporary file beside path (beside the file it names, when path is a
// symbolic link), with the permissions fileModeFor gives, and fills staged. With durable, the data
// is flushed to the disk (fsync) before the file is closed. Returns 0, or the errno of the failure,
// having removed the temporary file.
int stageFile(const std::string& path, std::string_view data, bool durable, StagedFile& staged);

// Replaces the regular file path (or creates it) with a file holding data, or leaves it untouched:
// data goes to a temporary file in the same folder, which is made durable (fsync) and renamed onto
// path only when all of it is on disk, and removed on any failure. An existing file keeps its
// permissions; a new one gets 0666 less the umask; a symbolic link is followed and the file it
// names replaced. Returns 0, or the errno of the failure.
int replaceFile(const std::string& path, std::string_view data);

// Whether a failure with this errno leaves no hope for the next file in the same folder either:
// the disk, the quota or the file size limit is full, or the folder can't be written to.
bool endsWriting(int error);
