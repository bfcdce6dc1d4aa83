#include "BatchWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <thread>

#include <sys/stat.h>

#include "AtomicFile.h"

namespace {

constexpr std::uint64_t HELD_BYTES = 512ull << 20;
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(20);

// Workers: one per core, at most four; files held at once: a few more than the workers, fewer
// when the files are large.
std::size_t workerCount() {
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
}

std::size_t filesAhead(std::size_t workers, std::uint64_t bytesPerFile) {
    const std::size_t byMemory = bytesPerFile == 0 ? workers + 2 : static_cast<std::size_t>(HELD_BYTES / bytesPerFile);
    return std::clamp<std::size_t>(byMemory, 1, workers + 2);
}

// The files made and not yet written, shared by the workers and the writing thread.
class MadeFiles {
public:
    MadeFiles(const BatchJob& job, std::size_t ahead) : m_job(job), m_ahead(ahead) {}

    // Worker: takes the next file to make, or false when there is none or the batch ends.
    bool take(std::size_t& index) {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [&] { return m_stop || m_next >= m_job.fileCount || m_next < m_written + m_ahead; });
        if (m_stop || m_next >= m_job.fileCount)
            return false;
        index = m_next++;
        return true;
    }

    void put(std::size_t index, MadeFile file) {
        {
            const std::lock_guard lock(m_mutex);
            m_done.emplace(index, std::move(file));
        }
        m_ready.notify_all();
    }

    // Writing thread: file `index` once it is made, waiting at most `wait`.
    bool get(std::size_t index, MadeFile& file, std::chrono::milliseconds wait) {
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
    std::map<std::size_t, MadeFile> m_done;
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

// Writes one made file under path. Returns 0 or an errno (or NOT_A_REGULAR_FILE).
int writeFile(const std::string& path, const MadeFile& file) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return S_ISDIR(existing.st_mode) ? EISDIR : NOT_A_REGULAR_FILE;
    return replaceFile(path, file.bytes);
}

} // namespace

BatchOutcome writeBatch(const BatchJob& job, BatchObserver& observer) {
    BatchOutcome outcome;
    const std::size_t workers = std::min(workerCount(), std::max<std::size_t>(job.fileCount, 1));
    MadeFiles made(job, filesAhead(workers, job.bytesPerFile));

    std::vector<std::thread> pool;
    const auto work = [&] {
        std::size_t index = 0;
        while (made.take(index))
            made.put(index, makeSafely(job, index));
    };
    try {
        for (std::size_t k = 0; k < workers; ++k)
            pool.emplace_back(work);
    } catch (const std::system_error&) {
        // No (more) threads to be had: those that started do the work; with none, this thread does.
    }

    for (std::size_t index = 0; index < job.fileCount; ++index) {
        MadeFile file;
        bool cancelled = false;
        if (pool.empty()) {
            cancelled = !observer.keepGoing();
            if (!cancelled)
                file = makeSafely(job, index);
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
        const std::string path = job.fileName(index);
        const int error = file.error.empty() ? writeFile(path, file) : 0;
        made.finished(index);
        if (!file.error.empty() || error != 0) {
            ++outcome.failed;
            observer.failed(index, path, error, file);
            if (error > 0 && endsWriting(error)) {
                outcome.end = BatchOutcome::End::Stopped;
                outcome.error = error;
                break;
            }
        } else {
            ++outcome.written;
            observer.written(index, path, file);
        }
        if (index + 1 < job.fileCount && !observer.keepGoing()) {
            outcome.end = BatchOutcome::End::Cancelled;
            break;
        }
    }
    made.stop();
    for (std::thread& thread : pool)
        thread.join();
    return outcome;
}
