/*
 * Checks reading and writing of single settings in an INI file, mostly by comparing the whole file
 * byte for byte after a write. A test puts exact bytes in place, calls the functions under test
 * with or without a path, then reads the file back through plain streams, so that a fault in the
 * reader can't hide one in the writer. Reads answer with the caller's default when nothing is
 * found, and the odd default 42 tells that case from a value that was read as 0. Failed writes
 * must leave the folder's contents as they were.
 */
#include "ProfileFile.h"
#include "FileSizeLimit.h"
#include "WorkingFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps "\r\n" and stray bytes as they are. A file that can't be opened gives an empty
// string, so a comparison with expected text still fails when the file is missing.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    // Truncating lets a test set the file several times without remains of longer contents. The
    // stream closes when the function returns, so the bytes are written out before the code under
    // test reads them.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Each test runs in a fresh empty folder that is also the working directory, so the default
// path "./SetInfo.ini" lands there.
class ProfileFileTest : public ::testing::Test {
protected:
    fs::path iniPath() const { return m_dir / "SetInfo.ini"; }
    void setFile(const std::string& bytes) const { writeBytes(iniPath(), bytes); }
    std::string file() const { return readBytes(iniPath()); }

    // Only the settings file may remain: no temporary file is ever left behind.
    void expectOnlyFiles(std::initializer_list<std::string> names) const {
        // A set, because a directory is listed in no particular order. Every entry counts, folders
        // included, so any leftover name makes the comparison fail.
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(m_dir))
            found.insert(entry.path().filename().string());
        EXPECT_EQ(found, std::set<std::string>(names));
    }

    // Must stay declared before m_dir: members are initialised in the order of their declaration,
    // and m_dir takes its path from this one.
    const testkit::WorkingFolder m_folder;
    const fs::path m_dir = m_folder.path();
};

TEST_F(ProfileFileTest, MissingFileSectionOrKeyGiveTheDefault) {
    EXPECT_EQ(GetPrivateProfileInt("MainInfo", "Version", 0), 0);
    EXPECT_EQ(GetPrivateProfileInt("MainInfo", "Version", 42), 42);
    EXPECT_FALSE(fs::exists(iniPath())) << "reading never creates the file";

    // Each line is a near miss for Version or Size in MainInfo: a comment, a key ahead of all
    // sections, the same key in another section, and a name without a value.
    setFile("; Version=5 is only a comment\n"
            "Version=6\n" // before any section: belongs to none
            "[Other]\n"
            "Version=7\n"
            "[MainInfo]\n"
            "Level=2\n"
            "Size\n");
    EXPECT_EQ(GetPrivateProfileInt("MainInfo", "Version", 42), 42);
    EXPECT_EQ(GetPrivateProfileInt("MainInfo", "Size", 42), 42) << "a line without '=' is no setting";
    EXPECT_EQ(GetPrivateProfileInt("BatInfo", "Level", 42), 42);
    EXPECT_EQ(GetPrivateProfileInt("MainInfo", "Level", 42), 2);
    EXPECT_EQ(GetPrivateProfileInt("Other", "Version", 42), 7);
}

struct IntCase {
    const char* line;
    int expected;
};

TEST_F(ProfileFileTest, IntegersAreReadLeniently) {
    // A key that exists but holds no number gives 0, not the default. Reading stops at the first
    // character that doesn't fit, so "0x10" gives 0 and "1.9" gives 1. Only a matching pair of
    // quotes is taken off. For -2147483649 the digits wrap to 0x80000001, and negating that gives
    // 0x7FFFFFFF, which is INT_MAX.
    const IntCase cases[] = {
        {"Key=12", 12},
        {"Key=12abc", 12},
        {"Key= -3", -3},
        {"Key=\t+7", 7},
        {"Key=abc", 0},
        {"Key=", 0},
        {"Key=   ", 0},
        {"Key=-", 0},
        {"Key=- 5", 0},
        {"Key=007", 7},
        {"Key=1.9", 1},
        {"Key=0x10", 0},
        {"Key=\"9\"", 9},
        {"Key='-4'", -4},
        {"Key=\"9", 0},
        {"  Key  =  45  ", 45},
        {"Key=2147483647", INT_MAX},
        // Digits accumulate modulo 2^32 into a signed 32-bit value.
        {"Key=2147483648", INT_MIN},
        {"Key=-2147483648", INT_MIN},
        {"Key=-2147483649", INT_MAX},
        {"Key=4294967297", 1},
    };
    for (const IntCase& c : cases) {
        setFile(std::string("[S]\n") + c.line + "\n");
        EXPECT_EQ(GetPrivateProfileInt("S", "Key", 42), c.expected) << c.line;
    }
    // 10^38 - 1 modulo 2^32, computed independently.
    std::uint32_t wrapped = 0;
    // Each round appends one nine: 9, 99, 999 and so on. The sum is unsigned because its overflow
    // wraps by definition, while overflow of a signed int is undefined.
    for (int i = 0; i < 38; ++i)
        wrapped = wrapped * 10u + 9u;
    setFile("[S]\nKey=99999999999999999999999999999999999999\n");
    EXPECT_EQ(GetPrivateProfileInt("S", "Key", 42), static_cast<int>(wrapped));
}

TEST_F(ProfileFileTest, SectionsAndKeysMatchWithoutRegardToAsciiCase) {
    // Blanks inside the brackets and around the key are no part of the names. The bytes C3 84 are
    // a capital A umlaut in UTF-8; its small form, C3 A4, must not match below.
    setFile("[ mainINFO ]\r\n  vErSiOn = 12\r\n[\xC3\x84pfel]\nKey=3\n");
    EXPECT_EQ(GetPrivateProfileInt("MainInfo", "Version", 0), 12);
    EXPECT_EQ(GetPrivateProfileInt("MAININFO", "VERSION", 0), 12);
    // Only ASCII letters fold; other bytes compare as they are.
    EXPECT_EQ(GetPrivateProfileInt("\xC3\x84pfel", "key", 0), 3);
    EXPECT_EQ(GetPrivateProfileInt("\xC3\xA4pfel", "key", 0), 0);

    ASSERT_TRUE(WritePrivateProfileInt("MAININFO", "version", 7));
    EXPECT_EQ(file(), "[ mainINFO ]\r\n  vErSiOn = 7\r\n[\xC3\x84pfel]\nKey=3\n")
        << "the names keep their spelling in the file";
}

TEST_F(ProfileFileTest, ByteOrderMarkDoesNotHideTheFirstSection) {
    // The mark's three bytes stand before the bracket, so without skipping them the first line
    // would not look like a section header. A write has to put them back.
    setFile("\xEF\xBB\xBF[MainInfo]\nVersion=4\n");
    EXPECT_EQ(GetPrivateProfileInt("MainInfo", "Version", 0), 4);
    ASSERT_TRUE(WritePrivateProfileInt("MainInfo", "Version", 5));
    EXPECT_EQ(file(), "\xEF\xBB\xBF[MainInfo]\nVersion=5\n");
}

TEST_F(ProfileFileTest, WriteChangesOnlyTheOneValue) {
    // Level stands in two sections, with blanks around one of its values, and the bytes in the
    // first comment are not valid UTF-8. A writer that rebuilt the file from parsed settings, or
    // converted its text, would alter some of this.
    const std::string before = "; Tessara settings \xB2\xE2\xCA\xD4\n" // GBK bytes in a comment
                               "\n"
                               "[MainInfo]\n"
                               "Version=0\n"
                               "Level = 1   \n"
                               "; a comment inside the section\n"
                               "Size=3\n"
                               "\n"
                               "[BatInfo]\n"
                               "Row=2\n"
                               "Level=9\n"
                               "\n"
                               "\n"
                               "[Zzz]\n"
                               "junk line without equals\n"
                               "Hight=  8";
    setFile(before);
    ASSERT_TRUE(WritePrivateProfileInt(SettingsKeys::MainInfo, SettingsKeys::Level, 3));
    std::string expected = before;
    // Nine characters are exchanged for nine, so the three blanks after the value are still
    // expected. The search can't hit the "Level=9" of BatInfo, which has no blanks.
    expected.replace(expected.find("Level = 1"), 9, "Level = 3");
    EXPECT_EQ(file(), expected);

    ASSERT_TRUE(WritePrivateProfileInt("Zzz", SettingsKeys::Hight, 110));
    expected.replace(expected.find("Hight=  8"), 9, "Hight=  110");
    EXPECT_EQ(file(), expected) << "the last line keeps lacking its terminator";

    // Writing the value that is already there leaves the file alone.
    const auto stamp = fs::last_write_time(iniPath());
    // The time stamp is taken after the two real writes. Equal contents alone would not show that
    // the file was left alone, since a rewrite with the same bytes would pass too.
    ASSERT_TRUE(WritePrivateProfileInt("BatInfo", "Row", 2));
    EXPECT_EQ(file(), expected);
    EXPECT_EQ(fs::last_write_time(iniPath()), stamp);
    expectOnlyFiles({"SetInfo.ini"});
}

TEST_F(ProfileFileTest, MissingKeyGoesAfterTheLastKeyOfItsSection) {
    // The new key belongs straight after the last key, not at the section's end: there it would
    // come after the comment and the blank line that lead over to the next section.
    setFile("[MainInfo]\n"
            "Version=1\n"
            "; about the next section\n"
            "\n"
            "[BatInfo]\n"
            "Row=2\n"
            "\n"
            "\n");
    ASSERT_TRUE(WritePrivateProfileInt("MainInfo", "LogoSize", 4));
    ASSERT_TRUE(WritePrivateProfileInt("BatInfo", "Col", 5));
    EXPECT_EQ(file(), "[MainInfo]\n"
                      "Version=1\n"
                      "LogoSize=4\n"
                      "; about the next section\n"
                      "\n"
                      "[BatInfo]\n"
                      "Row=2\n"
                      "Col=5\n"
                      "\n"
                      "\n");

    // A section without keys gets the key right after its header, also on the file's last line.
    setFile("[Empty]\n\n[Last]");
    // The names differ from the headers in case, so this also shows that a match prevents a second
    // section. "[Last]" has no line break, and one must be added first or the key would run into
    // the header.
    ASSERT_TRUE(WritePrivateProfileInt("empty", "A", 1));
    ASSERT_TRUE(WritePrivateProfileInt("last", "B", 2));
    EXPECT_EQ(file(), "[Empty]\nA=1\n\n[Last]\nB=2\n");
}

TEST_F(ProfileFileTest, MissingSectionGoesAtTheEndAndTheFileIsCreated) {
    ASSERT_TRUE(WritePrivateProfileInt(SettingsKeys::MainInfo, SettingsKeys::Version, 12));
    EXPECT_EQ(file(), "[MainInfo]\nVersion=12\n");
    ASSERT_TRUE(WritePrivateProfileInt(SettingsKeys::BatInfo, SettingsKeys::Width, 110));
    EXPECT_EQ(file(), "[MainInfo]\nVersion=12\n[BatInfo]\nWidth=110\n");
    EXPECT_EQ(GetPrivateProfileInt("MainInfo", "Version", 0), 12);
    EXPECT_EQ(GetPrivateProfileInt("BatInfo", "Width", 0), 110);

    // The last line has no end, so a line break has to come before the new section; otherwise
    // "[S]" would become part of the comment.
    setFile("; only a comment, no final line break");
    ASSERT_TRUE(WritePrivateProfileString("S", "K", "v"));
    EXPECT_EQ(file(), "; only a comment, no final line break\n[S]\nK=v\n");
    expectOnlyFiles({"SetInfo.ini"});
}

TEST_F(ProfileFileTest, CrLfFilesStayCrLf) {
    // The last line lacks its terminator, so adding Y has to end "X=1" with "\r\n" too. The new
    // section's lines need the same ending, or the file would mix both kinds.
    setFile("[MainInfo]\r\nVersion=1\r\n\r\n[Other]\r\nX=1");
    ASSERT_TRUE(WritePrivateProfileInt("MainInfo", "Version", 40));
    ASSERT_TRUE(WritePrivateProfileInt("MainInfo", "Level", 3));
    ASSERT_TRUE(WritePrivateProfileInt("Other", "Y", 2));
    ASSERT_TRUE(WritePrivateProfileInt("BatInfo", "Row", 98));
    EXPECT_EQ(file(), "[MainInfo]\r\nVersion=40\r\nLevel=3\r\n\r\n[Other]\r\nX=1\r\nY=2\r\n[BatInfo]\r\nRow=98\r\n");
    EXPECT_EQ(GetPrivateProfileInt("MainInfo", "Version", 0), 40);
}

TEST_F(ProfileFileTest, DuplicatesTheFirstOneCounts) {
    // "[a]" repeats "[A]", as case doesn't count. Its New=4 is not seen, so writing New adds a
    // line to the first section, after K=2, its last key, although that key is itself a duplicate.
    const std::string before = "[A]\nK=1\nK=2\n[B]\nK=5\n[a]\nK=3\nNew=4\n";
    setFile(before);
    EXPECT_EQ(GetPrivateProfileInt("A", "K", 0), 1);
    EXPECT_EQ(GetPrivateProfileInt("A", "New", 0), 0) << "keys of a repeated section are not seen";
    ASSERT_TRUE(WritePrivateProfileInt("A", "K", 9));
    ASSERT_TRUE(WritePrivateProfileInt("A", "New", 8));
    EXPECT_EQ(file(), "[A]\nK=9\nK=2\nNew=8\n[B]\nK=5\n[a]\nK=3\nNew=4\n");
}

TEST_F(ProfileFileTest, DefaultPathFollowsTheWorkingDirectory) {
    ASSERT_TRUE(WritePrivateProfileInt("MainInfo", "Version", 1));
    const fs::path other = m_dir / "elsewhere";
    fs::create_directory(other);
    // From here on the default path names another file, while file() still reads the first one
    // through m_dir. The read that follows gives 42 only if the path is resolved anew at each
    // call.
    fs::current_path(other);
    EXPECT_EQ(GetPrivateProfileInt("MainInfo", "Version", 42), 42);
    ASSERT_TRUE(WritePrivateProfileInt("MainInfo", "Version", 2));
    EXPECT_EQ(readBytes(other / "SetInfo.ini"), "[MainInfo]\nVersion=2\n");
    EXPECT_EQ(file(), "[MainInfo]\nVersion=1\n");
}

// A symbolic link in the file's place is read through, and replaced by the written file: the file
// it named stays as it was.
TEST_F(ProfileFileTest, WriteReplacesALinkInTheFilesPlace) {
    writeBytes(m_dir / "shared.ini", "[MainInfo]\nVersion=3\n");
    // The link's target is relative and is resolved from the folder the link lies in, not from the
    // working directory.
    fs::create_symlink("shared.ini", iniPath());
    EXPECT_EQ(GetPrivateProfileInt("MainInfo", "Version", 0), 3);
    ASSERT_TRUE(WritePrivateProfileInt("MainInfo", "Version", 4));
    EXPECT_FALSE(fs::is_symlink(iniPath()));
    EXPECT_EQ(file(), "[MainInfo]\nVersion=4\n");
    EXPECT_EQ(readBytes(m_dir / "shared.ini"), "[MainInfo]\nVersion=3\n");
    expectOnlyFiles({"SetInfo.ini", "shared.ini"});
}

TEST_F(ProfileFileTest, UnreadableOrUnwritablePlacesChangeNothing) {
    // A folder in the file's place: reads give the default, writes fail and leave it as it was.
    fs::create_directory(iniPath());
    EXPECT_EQ(GetPrivateProfileInt("MainInfo", "Version", 42), 42);
    // The folder is empty, the hardest case: a writer that first removed whatever stood in the
    // file's place could delete it without an error.
    EXPECT_FALSE(WritePrivateProfileInt("MainInfo", "Version", 1));
    EXPECT_TRUE(fs::is_directory(iniPath()));
    EXPECT_TRUE(fs::is_empty(iniPath()));
    expectOnlyFiles({"SetInfo.ini"});

    // A folder that doesn't exist.
    const std::string missing = (m_dir / "no-such-folder" / "SetInfo.ini").string();
    EXPECT_EQ(GetPrivateProfileInt("MainInfo", "Version", 42, missing), 42);
    EXPECT_FALSE(WritePrivateProfileInt("MainInfo", "Version", 1, missing));
    // The writer must not create missing parent folders on the way to its failure.
    EXPECT_FALSE(fs::exists(m_dir / "no-such-folder"));
}

// A write that fails half-way (the file size limit stands in for a full disk, and holds for root
// too) reports failure and leaves the old file byte for byte, with no temporary file beside it.
TEST_F(ProfileFileTest, FullDiskKeepsTheOldFile) {
    // The old file has 3024 bytes and fits under the limit of 4096. The new line adds 5 + 2000 + 1
    // bytes, which makes 5030, so the write starts normally and runs into the limit part of the
    // way.
    const std::string before = "[MainInfo]\nVersion=3\n; " + std::string(3000, 'c') + "\n";
    setFile(before);
    // Starts as true so that only a reported failure can pass. It is declared outside the block
    // because the limit object lives only inside it and the checks come after.
    bool written = true;
    {
        const FileSizeLimit fullDisk(4096);
        if (!fullDisk.active())
            GTEST_SKIP() << "file size limit already below the test's";
        written = WritePrivateProfileString("MainInfo", "Logo", std::string(2000, '7'));
    }

    EXPECT_FALSE(written);
    EXPECT_EQ(file(), before);
    expectOnlyFiles({"SetInfo.ini"});
}

// A folder that can't be written: the old file stays and no temporary file appears. Permissions
// don't stop root, so there the test uses /proc, where nobody creates files.
TEST_F(ProfileFileTest, UnwritableFolderKeepsTheOldFile) {
    if (::geteuid() == 0) {
        if (!fs::is_directory("/proc/self"))
            GTEST_SKIP() << "running as root without /proc";
        EXPECT_FALSE(WritePrivateProfileInt("MainInfo", "Version", 1, "/proc/self/SetInfo.ini"));
        return;
    }
    setFile("[MainInfo]\nVersion=3\n");
    // Without write permission on the folder no entry can be created or renamed, though the file
    // itself could still be overwritten. The refusal expected below therefore also shows that the
    // writer doesn't fall back to changing the file in place.
    fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
    const bool written = WritePrivateProfileInt("MainInfo", "Version", 1);
    // Restored before the checks, so the folder can be emptied again whatever they find.
    fs::permissions(m_dir, fs::perms::owner_all);
    EXPECT_FALSE(written);
    EXPECT_EQ(file(), "[MainInfo]\nVersion=3\n");
    expectOnlyFiles({"SetInfo.ini"});
}

// A device in the file's place is neither read nor replaced, not even by root.
TEST_F(ProfileFileTest, DeviceIsNotASettingsFile) {
    // Reading /dev/full yields zero bytes without end, so a reader that took it for a file would
    // not finish. Type and device number are compared afterwards, as a file renamed over it would
    // change them.
    struct stat before {};
    if (::stat("/dev/full", &before) != 0 || !S_ISCHR(before.st_mode))
        GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(GetPrivateProfileInt("MainInfo", "Version", 42, "/dev/full"), 42);
    EXPECT_FALSE(WritePrivateProfileInt("MainInfo", "Version", 1, "/dev/full"));
    struct stat after {};
    ASSERT_EQ(::stat("/dev/full", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_rdev, before.st_rdev);
}

TEST_F(ProfileFileTest, NamesAndValuesThatWouldBreakTheFileAreRefused) {
    const std::string before = "[S]\nK=1\n";
    setFile(before);
    // Written as it stands, this value would end its line and start a section of its own. Line
    // breaks in a section name, '=' in a key and empty names are refused for the same reason: they
    // could not be read back as the names given.
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "1\n[Injected]\nX=2"));
    EXPECT_FALSE(WritePrivateProfileString("S", "A=B", "1"));
    EXPECT_FALSE(WritePrivateProfileString("S\r\n", "K", "1"));
    EXPECT_FALSE(WritePrivateProfileString("S", "", "1"));
    EXPECT_FALSE(WritePrivateProfileString("", "K", "1"));
    EXPECT_EQ(file(), before);
}

TEST_F(ProfileFileTest, BinaryGarbageAndLongLinesAreSurvived) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated. They may
    // include line breaks, brackets and zero bytes, which the reader has to get past to reach
    // BatInfo.
    std::mt19937 random(1234);
    std::string garbage(200000, '\0');
    for (char& c : garbage)
        c = static_cast<char>(random());
    const std::string longLine(3'000'000, 'x');
    const std::string before = garbage + "\n" + longLine + "=" + longLine + "\n[BatInfo]\nDis=" + longLine + "\n";
    setFile(before);

    // The key is found, but its three million letters hold no digit, hence 0; the missing Row
    // gives 42.
    EXPECT_EQ(GetPrivateProfileInt("BatInfo", "Dis", 42), 0);
    EXPECT_EQ(GetPrivateProfileInt("BatInfo", "Row", 42), 42);
    ASSERT_TRUE(WritePrivateProfileInt("BatInfo", "Dis", 9));
    EXPECT_EQ(GetPrivateProfileInt("BatInfo", "Dis", 42), 9);
    const std::string after = file();
    // Stops the test if the file has shrunk below the garbage, before the comparison that needs
    // that many bytes.
    ASSERT_GT(after.size(), garbage.size());
    EXPECT_EQ(after.compare(0, garbage.size(), garbage), 0) << "the garbage is kept byte for byte";
    EXPECT_TRUE(after.ends_with("\n[BatInfo]\nDis=9\n"));
}

TEST_F(ProfileFileTest, StringsAreReadTrimmedAndUnquotedAndBackAsWritten) {
    EXPECT_EQ(GetPrivateProfileString("Tessara", "PrintSize", "30"), "30") << "no file";
    setFile("[tessara]\nPrintSize =  32.5 \t\nQuoted=\" a b \"\nHalf='x\nEmpty=\n[Other]\nMissing=1\n");
    EXPECT_EQ(GetPrivateProfileString("Tessara", "printsize", "30"), "32.5");
    EXPECT_EQ(GetPrivateProfileString("Tessara", "Quoted", ""), " a b ") << "quotes keep the blanks inside";
    EXPECT_EQ(GetPrivateProfileString("Tessara", "Half", ""), "'x");
    // An empty value counts as found and gives "", not the default. Missing is a key of another
    // section only, so there the default applies.
    EXPECT_EQ(GetPrivateProfileString("Tessara", "Empty", "d"), "") << "a key without a value is empty";
    EXPECT_EQ(GetPrivateProfileString("Tessara", "Missing", "d"), "d");

    ASSERT_TRUE(WritePrivateProfileString("Tessara", "PrintSize", "1000"));
    EXPECT_EQ(GetPrivateProfileString("Tessara", "PrintSize", "30"), "1000");
}

TEST_F(ProfileFileTest, IntegersAreWrittenAsPlainDecimal) {
    // INT_MIN has no positive counterpart in an int, so a writer can't simply negate it and print
    // the digits. Reading it back relies on the wrap: 2147483648 negated modulo 2^32 is itself.
    ASSERT_TRUE(WritePrivateProfileInt("S", "Min", INT_MIN));
    ASSERT_TRUE(WritePrivateProfileInt("S", "Zero", 0));
    EXPECT_EQ(file(), "[S]\nMin=-2147483648\nZero=0\n");
    EXPECT_EQ(GetPrivateProfileInt("S", "Min", 42), INT_MIN);
}

} // namespace
