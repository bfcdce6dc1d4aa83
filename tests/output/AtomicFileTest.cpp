// The one atomic writer: what becomes of a symbolic link at the name, the permissions a file gets
// (from many threads at once too), and a streamed file that fails or is given up midway.
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "AtomicFile.h"
#include "BatchFolder.h"
#include "FileSizeLimit.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> namesIn(const TempFolder& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        names.insert(entry.path().filename().string());
    return names;
}

unsigned modeOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// A link "name" to "real" (0640): followed, the file it names is replaced and the link stays;
// replaced, the link gives way to a regular file and "real" stays as it was. Either way the new
// file has the permissions of the file the link named.
TEST(AtomicFile, TheLinkRuleDecidesWhatALinkBecomes) {
    struct Case {
        LinkRule links;
        bool linkStays;
        const char* realAfter;
    };
    for (const Case& test : {Case{LinkRule::FollowLink, true, "new"}, Case{LinkRule::ReplaceLink, false, "old"}}) {
        TempFolder folder;
        writeFile(folder / "real", "old");
        fs::permissions(folder / "real", fs::perms(0640));
        fs::create_symlink("real", folder / "name");
        ASSERT_EQ(replaceFile(folder / "name", "new", test.links), 0);
        EXPECT_EQ(fs::is_symlink(folder / "name"), test.linkStays);
        EXPECT_EQ(readFile(folder / "name"), "new");
        EXPECT_EQ(readFile(folder / "real"), test.realAfter);
        EXPECT_EQ(modeOf(folder / "name"), 0640u);
        EXPECT_EQ(namesIn(folder), (std::set<std::string>{"name", "real"})); // no temporary file left
    }
}

// An existing file keeps its permissions; a new one gets 0666 less the umask, whether it is written
// whole or streamed.
TEST(AtomicFile, PermissionsOfNewAndExistingFiles) {
    TempFolder folder;
    writeFile(folder / "kept", "old");
    fs::permissions(folder / "kept", fs::perms(0604));
    const mode_t saved = ::umask(027);
    EXPECT_EQ(replaceFile(folder / "kept", "new"), 0);
    EXPECT_EQ(replaceFile(folder / "whole", "new"), 0);
    AtomicFile streamed;
    EXPECT_EQ(streamed.open(folder / "streamed"), 0);
    EXPECT_EQ(streamed.write("ne"), 0);
    EXPECT_EQ(streamed.write("w"), 0);
    EXPECT_EQ(streamed.commit(), 0);
    ::umask(saved);
    EXPECT_EQ(modeOf(folder / "kept"), 0604u);
    EXPECT_EQ(modeOf(folder / "whole"), 0640u);
    EXPECT_EQ(modeOf(folder / "streamed"), 0640u);
    EXPECT_EQ(readFile(folder / "streamed"), "new");
}

// A batch writes its files from several threads at once: every new file gets 0666 less the umask,
// and the umask of the process stays what it was. The files' temporary names are of the pattern
// that a later batch removes when a killed one left them.
TEST(AtomicFile, NewFilesFromManyThreadsAtOnceGetTheUmasksMode) {
    TempFolder folder;
    const mode_t saved = ::umask(022);
    constexpr int THREADS = 8;
    constexpr int FILES = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&folder, t] {
            for (int k = 0; k < FILES; ++k) {
                const std::string name = std::to_string(t * FILES + k + 1) + ".bmp";
                StagedFile staged;
                if (stageFile(folder / name, "page", false, staged) != 0)
                    continue;
                const bool named =
                    isBatchTemporary({BatchNames::Kind::Pages, ".bmp"}, fs::path(staged.temporary).filename().string());
                if (!named || fileModeFor(folder / "absent") != 0644 ||
                    ::rename(staged.temporary.c_str(), (folder / name).c_str()) != 0)
                    ::unlink(staged.temporary.c_str()); // the file is then missing below
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(::umask(saved), 022u);
    std::size_t files = 0;
    std::size_t wrongMode = 0;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        ++files;
        wrongMode += modeOf(entry.path()) != 0644u ? 1 : 0;
    }
    EXPECT_EQ(files, std::size_t{THREADS * FILES});
    EXPECT_EQ(wrongMode, 0u);
}

// A streamed file that fails midway (the file size limit stands in for a full disk), or that is
// given up before its commit, leaves the old file byte for byte and no temporary file.
TEST(AtomicFile, AStreamedFileThatFailsOrIsGivenUpLeavesTheOldFile) {
    for (const bool fails : {true, false}) {
        TempFolder folder;
        writeFile(folder / "out", "old");
        {
            const FileSizeLimit fullDisk(8192);
            if (!fullDisk.active())
                GTEST_SKIP() << "file size limit already below the test's";
            AtomicFile file;
            ASSERT_EQ(file.open(folder / "out"), 0);
            EXPECT_EQ(file.write(std::string(4096, 'a')), 0);
            if (fails) {
                EXPECT_EQ(file.write(std::string(8192, 'b')), EFBIG);
                EXPECT_EQ(file.write("c"), EFBIG); // later writes are dropped
                EXPECT_EQ(file.commit(), EFBIG);
                EXPECT_EQ(namesIn(folder), (std::set<std::string>{"out"})); // removed at the failure
            }
        }
        EXPECT_EQ(readFile(folder / "out"), "old");
        EXPECT_EQ(namesIn(folder), (std::set<std::string>{"out"}));
    }
}

} // namespace
