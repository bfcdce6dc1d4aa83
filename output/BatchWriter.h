// The one writer of every file that a batch writes (pages, and one file per code): files are
// made on a fixed pool of worker threads, a few ahead of the one being written, and each worker
// writes its file under a temporary name beside its target. The names are the batch's own, in its
// folder: a symbolic link there is replaced by the file (LinkRule::ReplaceLink), never written
// through. Many files are then made durable
// together, with one flush of the file system, and renamed onto their names in order (a
// BatchCommit). A file counts as
// written once it stands whole under its final name; a crash leaves for each file the old one or
// the whole new one, and at most hidden temporary files. Plain C++, no Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "AtomicFile.h"

// One file as a worker made it.
struct MadeFile {
    std::string bytes;                  // the whole file, when error is empty
    std::string error;                  // why it could not be made (e.g. "not enough memory for the page")
    std::vector<std::size_t> itemNotes; // items the caller wants to tell of (texts that could not be encoded)
};

struct BatchJob {
    std::size_t fileCount = 0;
    // The path of file `index`; called on the worker threads, in any order, at the same time.
    std::function<std::string(std::size_t index)> fileName;
    // The bytes of file `index`; called on the worker threads, in any order, at the same time.
    std::function<MadeFile(std::size_t index)> makeFile;
    // About how many bytes one file holds while it is made and written, to bound the files held at
    // once (at least one, and no more than about 512 MiB together).
    std::uint64_t bytesPerFile = 0;
};

// What the writer tells while it works; everything is called on the thread that runs writeBatch.
class BatchObserver {
public:
    virtual ~BatchObserver() = default;
    // Asked about every 20 ms while the writer waits for a file, and after each file: false stops
    // the batch (Cancel, Ctrl+C). Files already written stay.
    virtual bool keepGoing() { return true; }
    // File `index` has been taken by the writer, in order: it stands whole under a temporary name,
    // or it could not be made or written (failed() tells of it with the commit). Counts the files
    // made while the commit that renames them is still ahead.
    virtual void made(std::size_t /*index*/, const std::string& /*path*/, const MadeFile& /*file*/) {}
    // File `index` stands whole under `path`; file.bytes is empty by then.
    virtual void written(std::size_t /*index*/, const std::string& /*path*/, const MadeFile& /*file*/) {}
    // File `index` could not be made or written: error is an errno, or 0 with file.error set. The
    // batch goes on unless endsWriting(error) holds.
    virtual void failed(std::size_t /*index*/, const std::string& /*path*/, int /*error*/, const MadeFile& /*file*/) {}
};

// Codes that failed() may report besides errno values.
inline constexpr int NOT_A_REGULAR_FILE = -1; // the name belongs to a device, pipe or socket: never replaced

struct BatchOutcome {
    enum class End {
        Done,      // every file was tried (failed() told of those that could not be written)
        Cancelled, // keepGoing() said no
        Stopped,   // a failure after which no further file can be written (a full disk ...)
    };
    End end = End::Done;
    std::size_t written = 0; // files that stand whole under their final names
    std::size_t failed = 0;  // files that could not be made or written
    int error = 0;           // with Stopped: the errno that stopped it
};

// The files of one or more batches that stand whole under temporary names, not yet made durable nor
// renamed onto their names. commit() flushes the file systems once (syncfs; fsync of each file
// where the system has no syncfs), renames the files onto their names in order, and flushes their
// folders once so that the renames last; only then are the observers told written(). A failed
// flush removes every pending temporary file and tells each file failed with the flush's errno,
// leaving the old files. Its observers must outlive it up to the last commit.
class BatchCommit {
public:
    BatchCommit();
    ~BatchCommit(); // removes the temporary files of what was never committed, telling nobody
    BatchCommit(const BatchCommit&) = delete;
    BatchCommit& operator=(const BatchCommit&) = delete;

    // writeBatch commits before it goes on once this many files or bytes are pending, so that a
    // long batch never holds unbounded temporary files.
    std::size_t maxFiles = 4096;
    std::uint64_t maxBytes = std::uint64_t{1} << 30;
    // Flushes the file system that holds the open folder: 0 or an errno. ::syncfs by default.
    std::function<int(int folder)> flush;

    // Commits every pending file, in order, and tells their observers. The outcome counts the files
    // of this commit; Stopped with an error after which nothing more can be written (a full disk).
    BatchOutcome commit();
    std::size_t pendingFiles() const { return m_pending.size(); }

    // A file on its way: made, and written under its temporary name or failed.
    struct Pending {
        std::size_t index = 0;
        std::string path;
        BatchObserver* observer = nullptr;
        MadeFile file;           // without its bytes
        int error = 0;           // a file that failed before the commit: its errno (or 0 with file.error)
        StagedFile staged;       // the temporary file, when error and file.error are empty
        std::uint64_t bytes = 0; // its size
        bool failed() const { return error != 0 || !file.error.empty(); }
    };

private:
    friend BatchOutcome writeBatch(const BatchJob& job, BatchObserver& observer, BatchCommit& commit);

    int flushAll();

    std::vector<Pending> m_pending;
    std::uint64_t m_pendingBytes = 0;
};

// Makes the files of job and writes them under temporary names, in order of their index, into
// commit, which the caller commits once the last batch is written: files of several calls are made
// durable together. Commits on the way when commit's bounds are passed, and at a cancel or stop.
// Blocks until it ends; the observer is asked whether to go on while it waits. The outcome counts
// the files committed during the call, of this job or of earlier ones.
BatchOutcome writeBatch(const BatchJob& job, BatchObserver& observer, BatchCommit& commit);
// The same with a commit of its own, committed before it returns.
BatchOutcome writeBatch(const BatchJob& job, BatchObserver& observer);
