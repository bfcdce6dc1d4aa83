#include "BatchWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "WorkerPool.h"

namespace {

constexpr std::uint64_t HELD_BYTES = 512ull << 20;
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(20);

// Workers: one per core, at most four, and no more than the files held at once; files held at
// once: a few more than the workers, fewer when the files are large.
std::size_t workerCount() {
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
}

std::size_t filesAhead(std::size_t workers, std::uint64_t bytesPerFile) {
    const std::size_t byMemory = bytesPerFile == 0 ? workers + 2 : static_cast<std::size_t>(HELD_BYTES / bytesPerFile);
    return std::clamp<std::size_t>(byMemory, 1, workers + 2);
}

// The files made (and written under temporary names) that the writing thread has not taken yet,
// shared by the workers and the writing thread.
class MadeFiles {
public:
    MadeFiles(const BatchJob& job, std::size_t ahead) : m_job(job), m_ahead(ahead) {}
    // Files made ahead of a cancel or a stop are not kept.
    ~MadeFiles() {
        for (const auto& [index, file] : m_done) {
            if (!file.failed())
                ::unlink(file.staged.temporary.c_str());
        }
    }
    MadeFiles(const MadeFiles&) = delete;
    MadeFiles& operator=(const MadeFiles&) = delete;

    // Worker: takes the next file to make, or false when there is none or the batch ends.
    bool take(std::size_t& index) {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [&] { return m_stop || m_next >= m_job.fileCount || m_next < m_written + m_ahead; });
        if (m_stop || m_next >= m_job.fileCount)
            return false;
        index = m_next++;
        return true;
    }

    void put(std::size_t index, BatchCommit::Pending file) {
        {
            const std::lock_guard lock(m_mutex);
            m_done.emplace(index, std::move(file));
        }
        m_ready.notify_all();
    }

    // Writing thread: file `index` once it is made, waiting at most `wait`.
    bool get(std::size_t index, BatchCommit::Pending& file, std::chrono::milliseconds wait) {
        std::unique_lock lock(m_mutex);
        if (!m_ready.wait_for(lock, wait, [&] { return m_done.count(index) != 0; }))
            return false;
        auto found = m_done.find(index);
        file = std::move(found->second);
        m_done.erase(found);
        return true;
    }

    // The writing thread is done with file `index`: room for one more.
    void finished(std::size_t index) {
        {
            const std::lock_guard lock(m_mutex);
            m_written = index + 1;
        }
        m_room.notify_all();
    }

    void stop() {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_room.notify_all();
    }

private:
    const BatchJob& m_job;
    const std::size_t m_ahead;
    std::mutex m_mutex;
    std::condition_variable m_room;  // a worker may take another file
    std::condition_variable m_ready; // a file is made
    std::size_t m_next = 0;          // the next file to make
    std::size_t m_written = 0;       // files the writing thread is done with
    bool m_stop = false;
    std::map<std::size_t, BatchCommit::Pending> m_done;
};

struct StopOnExit {
    MadeFiles& made;
    ~StopOnExit() { made.stop(); }
};

MadeFile makeSafely(const BatchJob& job, std::size_t index) {
    try {
        return job.makeFile(index);
    } catch (const std::bad_alloc&) {
        MadeFile file;
        file.error = "not enough memory";
        return file;
    }
}

// Writes one made file under a temporary name beside path. Returns 0 or an errno (or
// NOT_A_REGULAR_FILE). A symbolic link at path is replaced whatever it names.
int stageMadeFile(const std::string& path, const MadeFile& file, StagedFile& staged) {
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode))
        return S_ISDIR(existing.st_mode) ? EISDIR : NOT_A_REGULAR_FILE;
    return stageFile(path, file.bytes, false, staged, LinkRule::ReplaceLink);
}

// Makes file `index` and writes it under a temporary name beside its own: on a worker, so that the
// files' bytes go to the disk from every core at once.
BatchCommit::Pending makeAndStage(const BatchJob& job, std::size_t index, BatchObserver& observer) {
    BatchCommit::Pending made;
    made.index = index;
    made.observer = &observer;
    made.file = makeSafely(job, index);
    made.path = job.fileName(index);
    if (made.file.error.empty()) {
        made.error = stageMadeFile(made.path, made.file, made.staged);
        made.bytes = made.file.bytes.size();
    }
    std::string().swap(made.file.bytes); // held no longer than needed
    return made;
}

// fsync of the file or folder at path: 0 or an errno.
int syncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return errno;
    int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

void add(BatchOutcome& total, const BatchOutcome& part) {
    total.written += part.written;
    total.failed += part.failed;
    if (part.end == BatchOutcome::End::Stopped && total.end != BatchOutcome::End::Stopped) {
        total.end = BatchOutcome::End::Stopped;
        total.error = part.error;
    }
}

} // namespace

BatchCommit::BatchCommit() : flush([](int folder) { return ::syncfs(folder) == 0 ? 0 : errno; }) {}

BatchCommit::~BatchCommit() {
    for (const Pending& file : m_pending) {
        if (!file.failed())
            ::unlink(file.staged.temporary.c_str());
    }
}

// One flush per file system of the pending files' folders: 0 or the first errno.
int BatchCommit::flushAll() {
    std::set<dev_t> flushed;
    std::set<std::string> folders;
    for (const Pending& file : m_pending) {
        if (file.failed() || !folders.insert(file.staged.folder).second)
            continue;
        const int fd = ::open(file.staged.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return errno;
        struct stat status {};
        int error = ::fstat(fd, &status) == 0 ? 0 : errno;
        if (error == 0 && flushed.insert(status.st_dev).second)
            error = flush(fd);
        ::close(fd);
        if (error == ENOSYS) {
            // No syncfs: each file of this file system on its own.
            error = 0;
            for (const Pending& other : m_pending) {
                if (!other.failed() && error == 0)
                    error = syncPath(other.staged.temporary, 0);
            }
        }
        if (error != 0)
            return error;
    }
    return 0;
}

BatchOutcome BatchCommit::commit() {
    BatchOutcome outcome;
    if (m_pending.empty())
        return outcome;
    std::vector<Pending> pending;
    const int flushError = flushAll();
    pending.swap(m_pending); // an observer may write more; this commit is done with these
    m_pendingBytes = 0;

    std::set<std::string> folders;
    for (Pending& file : pending) {
        if (!file.failed()) {
            if (flushError != 0) {
                file.error = flushError;
            } else if (::rename(file.staged.temporary.c_str(), file.staged.target.c_str()) != 0) {
                file.error = errno;
            } else {
                folders.insert(file.staged.folder);
                continue;
            }
            ::unlink(file.staged.temporary.c_str());
        }
    }
    // The renames last once their folders are on the disk. A failure here is not told: the files
    // stand whole under their names, and the next flush of the folder keeps the names too.
    for (const std::string& folder : folders)
        syncPath(folder, O_DIRECTORY);

    for (const Pending& file : pending) {
        if (file.failed()) {
            ++outcome.failed;
            file.observer->failed(file.index, file.path, file.error, file.file);
            if (file.error > 0 && endsWriting(file.error) && outcome.end != BatchOutcome::End::Stopped) {
                outcome.end = BatchOutcome::End::Stopped;
                outcome.error = file.error;
            }
        } else {
            ++outcome.written;
            file.observer->written(file.index, file.path, file.file);
        }
    }
    return outcome;
}

BatchOutcome writeBatch(const BatchJob& job, BatchObserver& observer) {
    BatchCommit commit;
    BatchOutcome outcome = writeBatch(job, observer, commit);
    add(outcome, commit.commit());
    return outcome;
}

BatchOutcome writeBatch(const BatchJob& job, BatchObserver& observer, BatchCommit& commit) {
    BatchOutcome outcome;
    const std::size_t cores = std::min(workerCount(), std::max<std::size_t>(job.fileCount, 1));
    const std::size_t ahead = filesAhead(cores, job.bytesPerFile);
    // A worker may keep what it made its last file with (a page's picture): no more workers than
    // files that may be held at once.
    const std::size_t workers = std::min(cores, ahead);
    MadeFiles made(job, ahead);

    WorkerPool pool(workers);
    if (pool.threads() > 0) {
        pool.start([&](std::size_t) {
            std::size_t index = 0;
            while (made.take(index))
                made.put(index, makeAndStage(job, index, observer));
        });
    }
    // However the loop is left, the workers stop taking files before the pool waits for them.
    const StopOnExit stopTheWorkers{made};

    for (std::size_t index = 0; index < job.fileCount && outcome.end == BatchOutcome::End::Done; ++index) {
        BatchCommit::Pending file;
        bool cancelled = false;
        if (pool.threads() == 0) {
            cancelled = !observer.keepGoing();
            if (!cancelled)
                file = makeAndStage(job, index, observer);
        } else {
            while (!made.get(index, file, POLL_INTERVAL)) {
                if (!observer.keepGoing()) {
                    cancelled = true;
                    break;
                }
            }
        }
        if (cancelled) {
            outcome.end = BatchOutcome::End::Cancelled;
            break;
        }
        made.finished(index);
        observer.made(index, file.path, file.file);
        const bool ends = file.error > 0 && endsWriting(file.error);
        if (!file.failed())
            commit.m_pendingBytes += file.bytes;
        commit.m_pending.push_back(std::move(file));
        if (ends) {
            // Nothing more can be written: the files before this one are whole, and go to their names.
            add(outcome, commit.commit()); // tells of this file too, and stops
            break;
        }
        if (commit.m_pending.size() >= commit.maxFiles || commit.m_pendingBytes >= commit.maxBytes)
            add(outcome, commit.commit());
        if (outcome.end == BatchOutcome::End::Done && index + 1 < job.fileCount && !observer.keepGoing())
            outcome.end = BatchOutcome::End::Cancelled;
    }
    made.stop();
    pool.wait();
    if (outcome.end != BatchOutcome::End::Done)
        add(outcome, commit.commit()); // what is whole stays
    return outcome;
}
