// The batch writer's files in flight bounded by memory: each worker may keep a page of its own
// between files (the picture it draws into), so the workers started and the files made at once
// together stay within what bytesPerFile allows, however large the files.
#include <algorithm>
#include <filesystem>
#include <mutex>

#include <gtest/gtest.h>

#include "BatchWriter.h"
#include "TempFolder.h"

namespace {

constexpr std::uint64_t MIB = 1 << 20;

// The threads of this process.
std::size_t threadsNow() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

TEST(BatchWriterMemory, WorkersAndFilesInFlightStayWithinTheBytesOfTheFiles) {
    struct Case {
        std::uint64_t bytesPerFile;
        std::size_t most; // files, and workers each keeping one, that fit about 512 MiB
    };
    for (const Case& test : {Case{300 * MIB, 1}, Case{200 * MIB, 2}, Case{150 * MIB, 3}}) {
        SCOPED_TRACE(test.bytesPerFile / MIB);
        const TempFolder folder;
        const std::size_t before = threadsNow();
        std::mutex mutex;
        std::size_t making = 0;
        std::size_t mostMaking = 0;
        std::size_t mostWorkers = 0;
        BatchJob job;
        job.fileCount = 12;
        job.bytesPerFile = test.bytesPerFile;
        job.fileName = [&](std::size_t index) { return folder / (std::to_string(index) + ".bin"); };
        job.makeFile = [&](std::size_t) {
            {
                const std::lock_guard lock(mutex);
                mostMaking = std::max(mostMaking, ++making);
                mostWorkers = std::max(mostWorkers, threadsNow() - before);
            }
            MadeFile file;
            file.bytes = "page";
            const std::lock_guard lock(mutex);
            --making;
            return file;
        };
        BatchObserver observer;
        const BatchOutcome outcome = writeBatch(job, observer);
        EXPECT_EQ(outcome.written, 12u);
        EXPECT_LE(mostMaking, test.most);
        EXPECT_LE(mostWorkers, test.most);
    }
}

} // namespace
