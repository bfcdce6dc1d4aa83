// What `tessara batch` leaves in its folder: every file with the mode `tessara encode -o` gives,
// symbolic links at the batch's names replaced and never written through (encode -o and a PDF
// follow theirs), the temporary files of a killed batch removed by the next one, and one batch at a
// time in a folder.
#include <QImage>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BatchTestSupport.h"
#include "ProcessRunner.h"
#include "TempFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

ProcessResult batch(std::vector<std::string> args) {
    args.insert(args.begin(), "batch");
    return runTessara(args);
}

std::vector<std::string> numbers(int count) {
    std::vector<std::string> texts;
    for (int k = 1; k <= count; ++k)
        texts.push_back(std::to_string(k));
    return texts;
}

unsigned modeOf(const fs::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// How many files of folder have each mode, "MODE:COUNT" in order of the modes.
std::map<unsigned, int> modesIn(const std::string& folder) {
    std::map<unsigned, int> modes;
    for (const auto& entry : fs::directory_iterator(folder))
        ++modes[modeOf(entry.path())];
    return modes;
}

bool isLink(const std::string& path) {
    return fs::is_symlink(fs::symlink_status(path));
}

// Pages and per-code files are made on several threads at once; each of them, and the PDF, gets
// the mode of the one file of encode -o: 0666 less the umask.
TEST(SafeOutput, EveryFileOfABatchGetsTheModeThatEncodeGives) {
    for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
        TempFolder folder;
        writeCsv(folder / "k.csv", numbers(400));
        const mode_t saved = ::umask(mask); // the children's umask
        const ProcessResult encoded = runTessara({"encode", "-f", "png", "-o", folder / "one.png", "one"});
        const ProcessResult pages = batch({folder / "k.csv", "-o", folder / "P", "-f", "png", "--dpi", "30"});
        const ProcessResult bmp = batch({folder / "k.csv", "-o", folder / "B", "--dpi", "10"});
        const ProcessResult perCode = batch({folder / "k.csv", "-o", folder / "Q", "--per-code"});
        const ProcessResult pdf = batch({folder / "k.csv", "-o", folder / "all.pdf"});
        ::umask(saved);
        for (const ProcessResult* run : {&encoded, &pages, &bmp, &perCode, &pdf})
            ASSERT_EQ(run->exitCode, 0) << run->err;
        const unsigned mode = 0666 & ~mask;
        EXPECT_EQ(modeOf(folder / "one.png"), mode);
        EXPECT_EQ(modeOf(folder / "all.pdf"), mode);
        for (const char* files : {"P", "B", "Q"})
            EXPECT_EQ(modesIn(folder / files), (std::map<unsigned, int>{{mode, 400}})) << files << " umask " << mask;
    }
}

// Page and per-code names in the folder are the batch's: a link there gives way to the file, and
// the file outside that it named stays. A name the user gives (encode -o, a PDF) is followed: the
// file it names is replaced, and the link stays.
TEST(SafeOutput, ABatchReplacesLinksAtItsNamesAndAGivenNameFollowsOne) {
    TempFolder folder;
    TempFolder outside;
    for (const char* name : {"page.bmp", "code.png", "encoded.png", "all.pdf"})
        writeFile(outside / name, "outside");
    fs::create_directory(folder / "D");
    fs::create_symlink(outside / "page.bmp", folder / "D/1.bmp");
    fs::create_symlink(outside / "code.png", folder / "D/link.png");
    fs::create_symlink(outside / "encoded.png", folder / "encoded.png");
    fs::create_symlink(outside / "all.pdf", folder / "all.pdf");
    writeCsv(folder / "l.csv", {"link"});

    ASSERT_EQ(batch({folder / "l.csv", "-o", folder / "D", "--dpi", "10"}).exitCode, 0);
    // A per-code file over a name that exists needs --overwrite (without it, the link is left as it is).
    ASSERT_EQ(batch({folder / "l.csv", "-o", folder / "D", "--per-code", "--name", "text"}).exitCode, 3);
    EXPECT_TRUE(isLink(folder / "D/link.png"));
    ASSERT_EQ(batch({folder / "l.csv", "-o", folder / "D", "--per-code", "--name", "text", "--overwrite"}).exitCode, 0);
    EXPECT_FALSE(isLink(folder / "D/1.bmp"));
    EXPECT_FALSE(isLink(folder / "D/link.png"));
    EXPECT_FALSE(readPicture(folder / "D/1.bmp").isNull());
    EXPECT_FALSE(QImage(QString::fromStdString(folder / "D/link.png")).isNull());
    EXPECT_EQ(readFile(outside / "page.bmp"), "outside");
    EXPECT_EQ(readFile(outside / "code.png"), "outside");

    ASSERT_EQ(runTessara({"encode", "-f", "png", "-o", folder / "encoded.png", "link"}).exitCode, 0);
    ASSERT_EQ(batch({folder / "l.csv", "-o", folder / "all.pdf"}).exitCode, 0);
    EXPECT_TRUE(isLink(folder / "encoded.png"));
    EXPECT_TRUE(isLink(folder / "all.pdf"));
    EXPECT_FALSE(QImage(QString::fromStdString(outside / "encoded.png")).isNull());
    EXPECT_TRUE(readFile(outside / "all.pdf").starts_with("%PDF-"));
}

// A batch killed before it renamed its files leaves hidden temporaries; the next batch of the same
// kind removes those of its own names, regular files only, and says how many.
TEST(SafeOutput, AStaleTemporaryIsRemovedAndCountedAndOtherHiddenFilesKept) {
    TempFolder folder;
    writeCsv(folder / "k.csv", numbers(2));
    fs::create_directory(folder / "P");
    fs::create_directory(folder / "Q");
    struct Entry {
        const char* name;
        bool removed;
    };
    const Entry entries[] = {
        {"P/.1.bmp.abcDE1", true},      {"P/.4096.bmp.zzzzzz", true},
        {"P/.notes.txt.abcdef", false}, {"P/.1.bmp.abc", false},
        {"P/.1.png.abcdef", false},     {"P/.hidden", false},
        {"Q/.0001.png.abcdef", true},   {"Q/.a text.png.QWERTY", true},
        {"Q/.0001.svg.abcdef", false},  {"Q/.settings.png.abcdef~", false},
        {".all.pdf.abcdef", true},      {".other.pdf.abcdef", false},
    };
    for (const Entry& entry : entries)
        writeFile(folder / entry.name, "partial");
    TempFolder outside;
    writeFile(outside / "target", "outside");
    fs::create_symlink(outside / "target", folder / "P/.2.bmp.abcdef");

    const ProcessResult pages = batch({folder / "k.csv", "-o", folder / "P", "--dpi", "10"});
    const ProcessResult perCode = batch({folder / "k.csv", "-o", folder / "Q", "--per-code"});
    const ProcessResult pdf = batch({folder / "k.csv", "-o", folder / "all.pdf"});
    const ProcessResult again = batch({folder / "k.csv", "-o", folder / "P", "--dpi", "10"});
    for (const ProcessResult* run : {&pages, &perCode, &pdf, &again})
        ASSERT_EQ(run->exitCode, 0) << run->err;
    EXPECT_NE(pages.err.find("tessara: removed 2 temporary files left by an earlier batch in '" + folder / "P" + "'"),
              std::string::npos)
        << pages.err;
    EXPECT_NE(perCode.err.find("removed 2 temporary files"), std::string::npos) << perCode.err;
    EXPECT_NE(pdf.err.find("removed 1 temporary file left"), std::string::npos) << pdf.err;
    EXPECT_EQ(again.err.find("removed"), std::string::npos) << again.err;
    for (const Entry& entry : entries)
        EXPECT_EQ(fs::exists(folder / entry.name), !entry.removed) << entry.name;
    EXPECT_TRUE(isLink(folder / "P/.2.bmp.abcdef"));
    EXPECT_EQ(readFile(outside / "target"), "outside");
}

// A batch started while another holds the folder says so, writes nothing until that one lets go,
// then writes all of its files.
TEST(SafeOutput, ASecondBatchWaitsForTheOneWritingIntoItsFolder) {
    TempFolder folder;
    writeCsv(folder / "k.csv", numbers(3));
    const std::string pages = folder / "P";
    fs::create_directory(pages);
    const int held = ::open(pages.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    int errors[2];
    ASSERT_EQ(::pipe2(errors, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    const std::string csv = folder / "k.csv";
    std::vector<std::string> args{TESSARA_EXECUTABLE, "batch", csv, "-o", pages, "--dpi", "10"};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, TESSARA_EXECUTABLE, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(errors[1]);

    // Its standard error up to the line that says it waits (a minute at most, should it never come).
    const std::string waiting = "tessara: waiting for another batch writing into '" + pages + "'\n";
    std::string err;
    pollfd readable{errors[0], POLLIN, 0};
    while (err.find(waiting) == std::string::npos && ::poll(&readable, 1, 60000) > 0) {
        char buffer[4096];
        const ssize_t n = ::read(errors[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        err.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_NE(err.find(waiting), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(pages + "/1.bmp"));
    ::close(held); // lets it go on

    char buffer[4096];
    for (ssize_t n; (n = ::read(errors[0], buffer, sizeof buffer)) > 0;)
        err.append(buffer, static_cast<std::size_t>(n));
    ::close(errors[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
    for (const char* name : {"1.bmp", "2.bmp", "3.bmp"})
        EXPECT_FALSE(readPicture(pages + "/" + name).isNull()) << name;
}

// Two batches started together into one folder: one after the other, each ends with whole files,
// and no temporary file is left.
TEST(SafeOutput, TwoBatchesAtOnceIntoOneFolderEachEndWithWholeFiles) {
    TempFolder folder;
    writeCsv(folder / "a.csv", numbers(60));
    writeCsv(folder / "b.csv", numbers(40));
    ProcessResult first;
    ProcessResult second;
    std::thread other([&] { first = batch({folder / "a.csv", "-o", folder / "P", "-f", "png", "--dpi", "20"}); });
    second = batch({folder / "b.csv", "-o", folder / "P", "-f", "png", "--dpi", "20"});
    other.join();
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder / "P")) {
        ++files;
        EXPECT_FALSE(QImage(QString::fromStdString(entry.path().string())).isNull()) << entry.path();
    }
    EXPECT_EQ(files, 60u);
}

} // namespace
