// The batch writer: files appear whole under their names, in order, whatever order the workers
// finish in; a cancel, a failure of one file and a full disk leave whole files and nothing else.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "BatchWriter.h"
#include "FileSizeLimit.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string content(std::size_t index) {
    return "file " + std::to_string(index) + " " + std::string(1000 + 37 * index, static_cast<char>('a' + index % 26));
}

// Records what the writer tells, and cancels after `stopAfter` files are made.
class Recorder : public BatchObserver {
public:
    std::size_t stopAfter = SIZE_MAX;
    std::size_t madeCount = 0;
    std::string (*expected)(std::size_t index) = content; // the bytes of file `index`
    std::vector<std::size_t> writtenOrder;
    std::vector<std::pair<std::size_t, int>> failures;

    bool keepGoing() override { return madeCount < stopAfter; }
    void made(std::size_t, const std::string&, const MadeFile&) override { ++madeCount; }
    void written(std::size_t index, const std::string& path, const MadeFile&) override {
        writtenOrder.push_back(index);
        EXPECT_EQ(readFile(path), expected(index)); // whole under its name when told
    }
    void failed(std::size_t index, const std::string&, int error, const MadeFile&) override {
        failures.emplace_back(index, error);
    }
};

// Files made in reverse speed: later files are ready first, so order comes from the writer alone.
BatchJob job(const TempFolder& folder, std::size_t count) {
    BatchJob job;
    job.fileCount = count;
    job.fileName = [&folder](std::size_t index) { return folder / (std::to_string(index + 1) + ".bin"); };
    job.makeFile = [count](std::size_t index) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * static_cast<int>((count - index) % 5)));
        MadeFile file;
        file.bytes = content(index);
        return file;
    };
    return job;
}

std::vector<std::string> namesIn(const TempFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(BatchWriter, WritesEveryFileWholeAndInOrder) {
    TempFolder folder;
    Recorder recorder;
    const BatchOutcome outcome = writeBatch(job(folder, 40), recorder);
    EXPECT_EQ(outcome.end, BatchOutcome::End::Done);
    EXPECT_EQ(outcome.written, 40u);
    ASSERT_EQ(recorder.writtenOrder.size(), 40u);
    for (std::size_t k = 0; k < 40; ++k) {
        EXPECT_EQ(recorder.writtenOrder[k], k);
        EXPECT_EQ(readFile(folder / (std::to_string(k + 1) + ".bin")), content(k));
    }
    EXPECT_EQ(namesIn(folder).size(), 40u); // no temporary file left beside them
}

// A batch's names are its own: a symbolic link at one, to a file, a folder or a device outside, is
// replaced by the file, and what it named stays as it was.
TEST(BatchWriter, ALinkAtAFilesNameIsReplacedNotWrittenThrough) {
    TempFolder folder;
    TempFolder outside;
    writeFile(outside / "target", "outside");
    fs::create_symlink(outside / "target", folder / "1.bin");
    fs::create_symlink(outside.path(), folder / "2.bin");
    fs::create_symlink("/dev/null", folder / "3.bin");
    Recorder recorder;
    const BatchOutcome outcome = writeBatch(job(folder, 3), recorder);
    EXPECT_EQ(outcome.written, 3u);
    EXPECT_TRUE(recorder.failures.empty());
    for (std::size_t k = 0; k < 3; ++k) {
        const std::string name = folder / (std::to_string(k + 1) + ".bin");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name))) << name;
        EXPECT_EQ(readFile(name), content(k));
    }
    EXPECT_EQ(readFile(outside / "target"), "outside");
    EXPECT_EQ(namesIn(outside), (std::vector<std::string>{"target"}));
}

// A cancel commits the files made before it.
TEST(BatchWriter, CancelKeepsTheFilesWrittenAndNothingElse) {
    TempFolder folder;
    writeFile(folder / "9.bin", "earlier run");
    Recorder recorder;
    recorder.stopAfter = 3;
    const BatchOutcome outcome = writeBatch(job(folder, 20), recorder);
    EXPECT_EQ(outcome.end, BatchOutcome::End::Cancelled);
    EXPECT_EQ(outcome.written, 3u);
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"1.bin", "2.bin", "3.bin", "9.bin"}));
    EXPECT_EQ(readFile(folder / "9.bin"), "earlier run");
}

TEST(BatchWriter, AFileThatFailsIsToldAndTheOthersWritten) {
    TempFolder folder;
    fs::create_directory(folder / "2.bin"); // a folder where file 2 should go
    BatchJob failing = job(folder, 5);
    const auto make = failing.makeFile;
    failing.makeFile = [make](std::size_t index) {
        MadeFile file = index == 3 ? MadeFile{} : make(index);
        if (index == 3)
            file.error = "not enough memory";
        return file;
    };
    Recorder recorder;
    const BatchOutcome outcome = writeBatch(failing, recorder);
    EXPECT_EQ(outcome.end, BatchOutcome::End::Done);
    EXPECT_EQ(outcome.written, 3u);
    EXPECT_EQ(outcome.failed, 2u);
    EXPECT_EQ(recorder.failures, (std::vector<std::pair<std::size_t, int>>{{1, EISDIR}, {3, 0}}));
    EXPECT_EQ(recorder.writtenOrder, (std::vector<std::size_t>{0, 2, 4}));
}

// A full disk (the file size limit stands in for it): the batch stops at the first file that does
// not fit; the files before it stand whole, no temporary file is left.
TEST(BatchWriter, AFullDiskStopsTheBatch) {
    TempFolder folder;
    BatchJob growing = job(folder, 10);
    growing.makeFile = [](std::size_t index) {
        MadeFile file;
        file.bytes = std::string(index < 3 ? 1000 : 100000, 'x');
        return file;
    };
    Recorder recorder;
    recorder.expected = [](std::size_t) { return std::string(1000, 'x'); };
    BatchOutcome outcome;
    {
        const FileSizeLimit fullDisk(10000);
        if (!fullDisk.active())
            GTEST_SKIP() << "file size limit already below the test's";
        outcome = writeBatch(growing, recorder);
    }
    EXPECT_EQ(outcome.end, BatchOutcome::End::Stopped);
    EXPECT_EQ(outcome.error, EFBIG);
    EXPECT_EQ(outcome.written, 3u);
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"1.bin", "2.bin", "3.bin"}));
}

// Files of several jobs go into one commit; a commit object passes its bounds in groups. Either way
// every file stands whole, told once, in order, with no temporary file left.
TEST(BatchWriter, OneCommitCarriesFilesAcrossJobsAndGroups) {
    for (const std::size_t maxFiles : {std::size_t{4096}, std::size_t{3}}) {
        TempFolder folder;
        Recorder recorder;
        std::size_t flushes = 0;
        BatchOutcome total;
        {
            BatchCommit commit;
            commit.maxFiles = maxFiles;
            commit.flush = [&flushes](int) {
                ++flushes;
                return 0;
            };
            for (std::size_t round = 0; round < 3; ++round) {
                BatchJob part = job(folder, 7);
                part.fileName = [&folder, round](std::size_t index) {
                    return folder / (std::to_string(7 * round + index + 1) + ".bin");
                };
                const BatchOutcome outcome = writeBatch(part, recorder, commit);
                EXPECT_EQ(outcome.end, BatchOutcome::End::Done);
                total.written += outcome.written;
            }
            if (maxFiles > 21) {
                EXPECT_EQ(commit.pendingFiles(), 21u);
                EXPECT_TRUE(recorder.writtenOrder.empty()); // nothing renamed before the commit
                EXPECT_EQ(namesIn(folder).size(), 21u);     // the temporary files
            }
            total.written += commit.commit().written;
        }
        EXPECT_EQ(total.written, 21u);
        EXPECT_EQ(flushes, maxFiles > 21 ? 1u : 7u);
        EXPECT_EQ(recorder.writtenOrder.size(), 21u);
        for (std::size_t k = 0; k < 21; ++k)
            EXPECT_EQ(recorder.writtenOrder[k], k % 7);
        EXPECT_EQ(namesIn(folder).size(), 21u);
        for (std::size_t k = 0; k < 21; ++k)
            EXPECT_EQ(readFile(folder / (std::to_string(k + 1) + ".bin")), content(k % 7));
    }
}

// A flush that fails leaves the old files and no temporary file, and every pending file failed with
// its errno; a full disk stops the batch. Without syncfs each file is flushed on its own.
TEST(BatchWriter, AFailedFlushLeavesTheOldFiles) {
    for (const int flushError : {EIO, ENOSPC, ENOSYS}) {
        TempFolder folder;
        writeFile(folder / "2.bin", "earlier run");
        Recorder recorder;
        BatchOutcome outcome;
        {
            BatchCommit commit;
            commit.flush = [flushError](int) { return flushError; };
            outcome = writeBatch(job(folder, 4), recorder, commit);
            const BatchOutcome committed = commit.commit();
            outcome.written += committed.written;
            outcome.failed += committed.failed;
            outcome.end = committed.end;
            outcome.error = committed.error;
        }
        if (flushError == ENOSYS) {
            EXPECT_EQ(outcome.written, 4u);
            EXPECT_EQ(namesIn(folder).size(), 4u);
            continue;
        }
        EXPECT_EQ(outcome.written, 0u);
        EXPECT_EQ(outcome.failed, 4u);
        EXPECT_EQ(recorder.failures, (std::vector<std::pair<std::size_t, int>>{
                                         {0, flushError}, {1, flushError}, {2, flushError}, {3, flushError}}));
        EXPECT_EQ(outcome.end, flushError == ENOSPC ? BatchOutcome::End::Stopped : BatchOutcome::End::Done);
        EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"2.bin"}));
        EXPECT_EQ(readFile(folder / "2.bin"), "earlier run");
    }
}

} // namespace
