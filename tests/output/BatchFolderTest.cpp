// The folder a batch holds while it runs: the names of the temporary files a killed batch leaves,
// their removal by the next batch (only those, only regular files), and the wait for a batch that
// holds the folder.
#include <filesystem>
#include <set>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "BatchFolder.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

const BatchNames PAGES{BatchNames::Kind::Pages, ".bmp"};
const BatchNames PER_CODE{BatchNames::Kind::PerCode, ".png"};
const BatchNames PDF{BatchNames::Kind::OneFile, "out.pdf"};

TEST(BatchFolder, TheTemporaryNamesOfEachKindOfBatch) {
    struct Case {
        const BatchNames& names;
        const char* name;
        bool temporary;
    };
    const Case cases[] = {
        {PAGES, ".1.bmp.a1B2c3", true},
        {PAGES, ".4096.bmp.ZZZZZZ", true},
        {PAGES, "1.bmp", false},          // the page itself
        {PAGES, ".01.bmp.abcdef", false}, // no page is numbered so
        {PAGES, ".0.bmp.abcdef", false},
        {PAGES, ".x.bmp.abcdef", false},
        {PAGES, ".1.png.abcdef", false},  // another kind's
        {PAGES, ".1.bmp.abcde", false},   // five letters
        {PAGES, ".1.bmp.abcdefg", false}, // seven
        {PAGES, ".1.bmp.abc-ef", false},
        {PAGES, "..bmp.abcdef", false},
        {PER_CODE, ".0001.png.abcdef", true},
        {PER_CODE, ".a text (2).png.abcdef", true},
        {PER_CODE, ".png.abcdef", false},         // no name before the extension
        {PER_CODE, "..hidden.png.abcdef", false}, // a per-code name is never hidden
        {PER_CODE, ".-x.png.abcdef", false},
        {PER_CODE, ".0001.svg.abcdef", false},
        {PER_CODE, ".notes.txt.abcdef", false},
        {PDF, ".out.pdf.Q9w8E7", true},
        {PDF, ".other.pdf.Q9w8E7", false},
        {PDF, ".out.pdf.Q9w8E", false},
    };
    for (const Case& test : cases)
        EXPECT_EQ(isBatchTemporary(test.names, test.name), test.temporary) << test.name;
}

// Only regular files of the pattern go; a link of that name goes neither itself nor through to the
// file it names, and neither does a folder.
TEST(BatchFolder, RemovesTheStaleTemporariesOfItsNamesAndNothingElse) {
    TempFolder folder;
    TempFolder outside;
    for (const char* name :
         {".1.bmp.abcdef", ".27.bmp.X0x0X0", "1.bmp", ".notes.bmp.abcdef", ".1.bmp.abcde", ".1.png.abcdef", ".hidden"})
        writeFile(folder / name, "x");
    writeFile(outside / "target", "kept");
    fs::create_symlink(outside / "target", folder / ".2.bmp.abcdef");
    fs::create_directory(folder / ".3.bmp.abcdef");

    BatchFolder taken;
    ASSERT_TRUE(taken.lock(
        folder.path(), [] { ADD_FAILURE() << "nobody holds the folder"; }, [] { return true; }));
    ASSERT_TRUE(taken.locked());
    EXPECT_EQ(taken.removeTemporaries(PAGES), 2u);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"1.bmp", ".notes.bmp.abcdef", ".1.bmp.abcde", ".1.png.abcdef", ".hidden",
                                            ".2.bmp.abcdef", ".3.bmp.abcdef"}));
    EXPECT_EQ(readFile(outside / "target"), "kept");
}

// While another holds the folder, lock() says so once and waits for as long as keepGoing allows;
// once the holder lets go, the folder is had at once.
TEST(BatchFolder, ASecondBatchWaitsForTheFirst) {
    TempFolder folder;
    const int held = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    {
        BatchFolder second;
        int told = 0;
        int asked = 0;
        EXPECT_FALSE(second.lock(
            folder.path(), [&] { ++told; }, [&] { return ++asked < 3; }));
        EXPECT_EQ(told, 1);
        EXPECT_EQ(asked, 3);
        EXPECT_FALSE(second.locked());
        EXPECT_EQ(second.removeTemporaries(PAGES), 0u);
    }
    ::close(held);
    BatchFolder third;
    EXPECT_TRUE(third.lock(
        folder.path(), [] { ADD_FAILURE() << "the holder let go"; }, [] { return false; }));
    EXPECT_TRUE(third.locked());
    // ... and holds it against the next one.
    BatchFolder fourth;
    EXPECT_FALSE(fourth.lock(
        folder.path(), [] {}, [] { return false; }));
    // A folder that can't be opened is written without the lock.
    BatchFolder missing;
    EXPECT_TRUE(missing.lock(
        folder / "missing", [] {}, [] { return false; }));
    EXPECT_FALSE(missing.locked());
}

TEST(BatchFolder, APdfsFolderIsTheOneOfTheFileItsLinkNames) {
    TempFolder folder;
    fs::create_directory(folder / "real");
    writeFile(folder / "real/out.pdf", "old");
    fs::create_symlink(folder / "real/out.pdf", folder / "link.pdf");
    const FileFolder linked = folderOfFile(folder / "link.pdf");
    EXPECT_EQ(fs::path(linked.folder), fs::canonical(folder / "real"));
    EXPECT_TRUE(isBatchTemporary(linked.names, ".out.pdf.abcdef"));
    const FileFolder plain = folderOfFile("new.pdf");
    EXPECT_EQ(plain.folder, ".");
    EXPECT_TRUE(isBatchTemporary(plain.names, ".new.pdf.abcdef"));
}

} // namespace
