// The one writer of every file that a batch writes (pages, and later one file per code): files are
// made on a fixed pool of worker threads, a few ahead of the one being written, and each is written
// to a temporary name beside its target, made durable and renamed onto its name, in order. A file
// counts as written once it stands whole under its final name. Plain C++, no Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One file as a worker made it.
struct MadeFile {
    std::string bytes;                  // the whole file, when error is empty
    std::string error;                  // why it could not be made (e.g. "not enough memory for the page")
    std::vector<std::size_t> itemNotes; // items the caller wants to tell of (texts that could not be encoded)
};

struct BatchJob {
    std::size_t fileCount = 0;
    // The path of file `index`; called on the writing thread.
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
    // File `index` stands whole under `path`.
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

// Makes and writes the files of job, in order of their index. Blocks until it ends; the observer is
// asked whether to go on while it waits.
BatchOutcome writeBatch(const BatchJob& job, BatchObserver& observer);
