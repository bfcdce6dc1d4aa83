// The folder a batch writes into, held by that batch alone while it runs: a lock (flock(2)) on the
// folder's own descriptor, so that no lock file is left behind, and which a killed batch drops with
// its descriptors. The batch that gets the lock removes the hidden temporary files that an earlier
// batch, killed before it could rename or remove them, left there. Plain C++, no Qt.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The names a batch makes in its folder, and so those of the temporary files it may have left.
struct BatchNames {
    enum class Kind {
        Pages,   // "1.bmp", "2.bmp" ...: a number from 1 and the extension
        PerCode, // a name of one file per code (PerCodeNames.h) ending in the extension
        OneFile, // the one name of a PDF
    };
    Kind kind = Kind::Pages;
    std::string extension; // ".bmp", ".png" ...; with OneFile, the file's name
};

// The folder that holds the file at path as AtomicFile writes it (a symbolic link followed), and
// its name as a batch's one file.
struct FileFolder {
    std::string folder;
    BatchNames names;
};
FileFolder folderOfFile(const std::string& path);

// Whether name (without folder) is one that batches of this kind make.
bool isBatchName(const BatchNames& names, std::string_view name);
// Whether name is a temporary file of such a name, as AtomicFile makes it: ".NAME.XXXXXX", where
// XXXXXX are six ASCII letters or digits.
bool isBatchTemporary(const BatchNames& names, std::string_view name);

class BatchFolder {
public:
    BatchFolder() = default;
    ~BatchFolder(); // lets the next batch have the folder
    BatchFolder(const BatchFolder&) = delete;
    BatchFolder& operator=(const BatchFolder&) = delete;

    // Takes the folder for this batch. While another batch holds it, waiting() is told once and
    // keepGoing() asked every 50 ms; false gives up. Returns true once the folder is this batch's,
    // or when it can't be locked at all (it can't be opened, or its file system has no locks):
    // the batch then goes on as before, without removing anything. False when given up.
    bool lock(const std::string& folder, const std::function<void()>& waiting, const std::function<bool()>& keepGoing);
    // Whether lock() got the lock.
    bool locked() const { return m_fd >= 0; }
    // Removes the temporary files of names (isBatchTemporary) from the locked folder: regular files
    // only, a symbolic link or anything else of such a name stays. Returns how many were removed
    // (none without the lock).
    std::size_t removeTemporaries(const BatchNames& names) const;

private:
    int m_fd = -1;
};
