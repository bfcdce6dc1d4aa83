// `tessara batch --per-code` among the user's own files and pictures: names that exist are left
// unless --overwrite, options it cannot honour are refused, and a logo is read once (a FIFO too),
// refused once before anything is made when it cannot be read.
#include <QImage>
#include <QTemporaryDir>
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "BatchTestSupport.h"
#include "ProcessRunner.h"
#include "QtSymbolReader.h"

namespace {

namespace fs = std::filesystem;

// Checks what `batch --per-code` leaves untouched and what it refuses, with real files, links and
// pipes in a temporary folder. The tests first lay out what the user already has, run the tool,
// then compare exit code, messages and the bytes on disk. jpegBomb and redLogo make the pictures,
// and FifoPicture serves one from a thread of its own. As the pipe gives the picture to its first
// reader only, a run that opened the logo a second time would find it empty. `encode` is run as
// well, because it must report an unreadable picture in the same words.
class PerCodeSafetyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    std::string path(const std::string& name) const {
        return m_dir.filePath(QString::fromStdString(name)).toStdString();
    }
    std::string csv(const std::vector<std::string>& texts) const {
        writeCsv(path("texts.csv"), texts);
        return path("texts.csv");
    }
    static ProcessResult batch(std::vector<std::string> args) {
        args.insert(args.begin(), "batch");
        return runTessara(args);
    }

    QTemporaryDir m_dir;
};

// A file that cannot be opened gives an empty string, the same as an empty file, so the callers
// compare with contents that are not empty.
std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, closed at the end of the statement, so the bytes are on disk before
// the next line runs. A file of that name is replaced, which jpegBomb relies on.
void writeFile(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

TEST_F(PerCodeSafetyTest, NamesThatExistAreLeftUnlessOverwriteIsGiven) {
    // With --name text these become file names: one taken by a file, one free and one taken by a
    // symbolic link.
    const std::string input = csv({"existing", "fresh", "link"});
    const std::string folder = path("codes");
    fs::create_directory(folder);
    writeFile(folder + "/existing.png", "the user's own picture");
    writeFile(path("target.txt"), "the link's target");
    fs::create_symlink(path("target.txt"), folder + "/link.png");

    const ProcessResult kept = batch({input, "-o", folder, "--per-code", "--name", "text"});
    // Files left alone make the exit code 3, even though the free name is still written.
    EXPECT_EQ(kept.exitCode, 3) << kept.err;
    EXPECT_NE(kept.err.find("tessara: left 2 files that exist: '" + folder + "/existing.png', '" + folder +
                            "/link.png' (give --overwrite to replace them)\n"),
              std::string::npos)
        << kept.err;
    EXPECT_EQ(kept.out, folder + "/fresh.png\n");
    EXPECT_EQ(contents(folder + "/existing.png"), "the user's own picture");
    // Both halves matter: the link must still be a link, and its target must keep its bytes, since
    // writing through the link would change a file outside the folder.
    EXPECT_TRUE(fs::is_symlink(folder + "/link.png"));
    EXPECT_EQ(contents(path("target.txt")), "the link's target");
    EXPECT_EQ(testkit::readSymbol(QImage(QString::fromStdString(folder + "/fresh.png"))).text, "fresh");

    // What becomes of a link replaced is the batch writer's concern.
    fs::remove(folder + "/link.png");
    // existing.png and the fresh.png of the first run are both replaced now, while link.png is
    // made anew because the link was removed.
    const ProcessResult replaced = batch({input, "-o", folder, "--per-code", "--name", "text", "--overwrite"});
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_EQ(replaced.err, "");
    // Decoding existing.png proves the replacement, as its old bytes were no picture at all.
    for (const std::string text : {"existing", "fresh", "link"})
        EXPECT_EQ(testkit::readSymbol(QImage(QString::fromStdString(folder + "/" + text + ".png"))).text, text);
}

TEST_F(PerCodeSafetyTest, ManyFilesLeftAreNamedTenAtMost) {
    std::vector<std::string> texts;
    for (int k = 1; k <= 13; ++k)
        texts.push_back("text " + std::to_string(k));
    const std::string input = csv(texts);
    const std::string folder = path("codes");
    fs::create_directory(folder);
    for (int k = 1; k <= 12; ++k) {
        // Builds the four-digit row names by hand: 9 gives /0009.png and 10 gives /0010.png. They
        // must match the tool's own names, or nothing would collide.
        const std::string name = folder + (k < 10 ? "/000" : "/00") + std::to_string(k) + ".png";
        writeFile(name, "old " + std::to_string(k));
    }
    const ProcessResult run = batch({input, "-o", folder, "--per-code"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find("tessara: left 12 files that exist: '" + folder + "/0001.png', '" + folder + "/0002.png'"),
              std::string::npos)
        << run.err;
    // Twelve files are left and ten are named, so the message ends with "2 more".
    EXPECT_NE(run.err.find("'" + folder + "/0010.png' and 2 more (give --overwrite to replace them)\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("0011.png"), std::string::npos);
    EXPECT_EQ(run.out, folder + "/0013.png\n");
    // Row 12 is counted but not named in the message, and it must be left alone all the same.
    EXPECT_EQ(contents(folder + "/0012.png"), "old 12");
}

TEST_F(PerCodeSafetyTest, OptionsThatPerCodeCannotHonourAreRefused) {
    const std::string input = csv({"one"});
    const struct {
        std::vector<std::string> options;
        std::string message;
    } cases[] = {
        {{"--overwrite"}, "--overwrite applies to the files of --per-code"},
        {{"--per-code", "--caption"}, "--caption applies to pages: per-code files have no captions yet"},
        {{"--per-code", "--caption-column", "B"},
         "--caption-column applies to pages: per-code files have no captions yet"},
    };
    // The first case lacks --per-code and the others have it: --overwrite needs it, captions
    // exclude it. The output folder must not appear in either case.
    for (const auto& [options, message] : cases) {
        SCOPED_TRACE(message);
        std::vector<std::string> args{input, "-o", path("out")};
        args.insert(args.end(), options.begin(), options.end());
        const ProcessResult run = batch(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(path("out")));
    }
}

// A JPEG that declares 60000 x 60000 pixels in a few bytes.
std::string jpegBomb(const std::string& file) {
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::red);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so cannot be
    // used in a function that returns a string.
    EXPECT_TRUE(small.save(QString::fromStdString(file), "JPEG"));
    std::string bytes = contents(file);
    // Walks the JPEG segments, starting after the two-byte start marker. The bound keeps every
    // access below inside the file: the furthest is the last byte of the width, at + 8.
    for (std::size_t at = 2; at + 9 < bytes.size();) {
        const auto marker = static_cast<unsigned char>(bytes[at + 1]);
        // C0 and C2 open the frame header of a baseline and a progressive JPEG. After the marker
        // come two bytes of length and one of precision, then the height at + 5 and the width at +
        // 7, two bytes each.
        if (marker == 0xC0 || marker == 0xC2) {
            for (const std::size_t field : {at + 5, at + 7}) {
                // Sizes are stored high byte first: 60000 is 0xEA60, written as EA and then 60.
                // Only the declared size changes; the image data stays that of 16 x 16 pixels.
                bytes[field] = static_cast<char>(60000 >> 8);
                bytes[field + 1] = static_cast<char>(60000 & 0xFF);
            }
            break;
        }
        // The length counts its own two bytes but not the marker, hence the 2 added: a first
        // segment of length 16 moves from 2 to 20. The casts keep bytes above 127 from turning
        // negative where char is signed.
        at += 2 + ((static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]));
    }
    writeFile(file, bytes);
    return file;
}

TEST_F(PerCodeSafetyTest, APictureThatCannotBeReadIsRefusedOnceBeforeAnythingIsMade) {
    const std::string input = csv({"one", "two", "three"});
    fs::create_directory(path("a folder"));
    writeFile(path("not-a-picture.png"), "text, not a picture");
    const std::string bomb = jpegBomb(path("bomb.jpg"));
    // An empty reason leaves the end of the message open, so only the part up to the file's name
    // is compared.
    const struct {
        std::string file;
        std::string reason;
    } cases[] = {
        {path("a folder"), "it is a folder"},
        {path("nosuch.png"), ""},
        {path("not-a-picture.png"), ""},
        {bomb, "the picture is 60000 x 60000 pixels, larger than Tessara reads"},
    };
    for (const auto& [file, reason] : cases) {
        SCOPED_TRACE(file);
        const std::string message = "tessara: cannot read the logo picture '" + file + "': " + reason;
        const ProcessResult perCode = batch({input, "-o", path("out"), "--per-code", "--logo", file});
        EXPECT_EQ(perCode.exitCode, 3);
        EXPECT_EQ(perCode.err.rfind(message, 0), 0u) << perCode.err;
        // One line for three texts: the logo is refused once, not again for each code.
        EXPECT_EQ(std::count(perCode.err.begin(), perCode.err.end(), '\n'), 1) << perCode.err;
        EXPECT_FALSE(fs::exists(path("out")));

        const ProcessResult encode = runTessara({"encode", "--logo", file, "-o", path("one.png"), "one"});
        EXPECT_EQ(encode.exitCode, 3);
        EXPECT_EQ(encode.err.rfind(message, 0), 0u) << encode.err;
    }
    const ProcessResult background =
        runTessara({"encode", "--background", path("a folder"), "-o", path("one.png"), "one"});
    // The whole of standard error is compared here: the background picture gets the same sentence
    // as the logo, with only the kind of picture changed.
    EXPECT_EQ(background.err,
              "tessara: cannot read the background picture '" + path("a folder") + "': it is a folder\n");
}

// Serves picture through a FIFO at fifo while it lives: the picture to the first reader, then end
// of file to any other.
class FifoPicture {
public:
    FifoPicture(const std::string& fifo, std::string picture) : m_fifo(fifo), m_picture(std::move(picture)) {
        // The pipe must exist before the thread starts, since serve opens it by name.
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        m_writer = std::thread([this] { serve(); });
    }
    ~FifoPicture() {
        // Set before the writer is released, so that its loop ends as soon as it gets there.
        m_done = true;
        // A writer still waiting for its first reader is let go by one.
        if (const int unblock = ::open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK); unblock >= 0) {
            // The read end stays open until the thread has finished. Closed earlier, it could
            // leave the writer without a reader, and writing to such a pipe raises SIGPIPE, which
            // by default ends the process.
            m_writer.join();
            ::close(unblock);
        } else {
            m_writer.join();
        }
    }

private:
    void serve() {
        // Opening a FIFO for writing waits until somebody opens it for reading, so the thread
        // rests here until the tool wants the logo.
        const int out = ::open(m_fifo.c_str(), O_WRONLY);
        if (out >= 0) {
            EXPECT_EQ(::write(out, m_picture.data(), m_picture.size()), static_cast<ssize_t>(m_picture.size()));
            ::close(out);
        }
        // A later reader would otherwise wait in its own open for a writer. The open without
        // blocking fails while nobody reads; when it succeeds, closing at once gives that reader
        // end of file. A second read therefore shows up as a bad picture, not as a test that
        // hangs.
        while (!m_done) {
            if (const int again = ::open(m_fifo.c_str(), O_WRONLY | O_NONBLOCK); again >= 0)
                ::close(again);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    const std::string m_fifo;
    const std::string m_picture;
    // The only member that changes while both threads run, hence atomic; the two strings are const
    // and can be read without a lock.
    std::atomic<bool> m_done = false;
    // Must be joined before it is destroyed, as a std::thread still joinable at that point ends
    // the program. The destructor does so on both of its branches.
    std::thread m_writer;
};

std::string redLogo(const std::string& path) {
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::red);
    EXPECT_TRUE(logo.save(QString::fromStdString(path)));
    return contents(path);
}

TEST_F(PerCodeSafetyTest, ALogoFromAStreamReachesEveryCode) {
    const std::vector<std::string> texts{"one", "two", "three", "four", "five", "six", "seven", "eight"};
    const std::string folder = path("codes");
    // Declared outside the block so that the result outlives the pipe, whose thread has been
    // joined by the time the checks begin.
    ProcessResult run;
    {
        const FifoPicture fifo(path("logo-fifo.png"), redLogo(path("logo.png")));
        run = batch(
            {csv(texts), "-o", folder, "--per-code", "--logo", path("logo-fifo.png"), "--logo-size", "20", "-l", "H"});
    }
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        SCOPED_TRACE(texts[k]);
        // A single digit after three zeros fits at most nine texts; a longer list would need real
        // padding.
        const QImage code(QString::fromStdString(folder + "/000" + std::to_string(k + 1) + ".png"));
        ASSERT_FALSE(code.isNull());
        // Red in the middle of each code shows that the one reading of the logo served all eight.
        EXPECT_EQ(code.pixel(code.width() / 2, code.height() / 2), qRgb(255, 0, 0));
        EXPECT_EQ(testkit::readSymbol(code).text, texts[k]);
    }
}

// encode --check makes the symbol and checks it: the logo is read once for both, so a stream works.
TEST_F(PerCodeSafetyTest, EncodeWithTheCheckReadsALogoStreamOnce) {
    ProcessResult run;
    {
        const FifoPicture fifo(path("logo-fifo.png"), redLogo(path("logo.png")));
        run = runTessara({"encode", "--logo", path("logo-fifo.png"), "--logo-size", "20", "-l", "H", "--check", "-o",
                          path("one.png"), "one"});
    }
    // Success here means that the check passed too, although the pipe had no picture left to give
    // after the first reading.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const QImage code(QString::fromStdString(path("one.png")));
    ASSERT_FALSE(code.isNull());
    EXPECT_EQ(code.pixel(code.width() / 2, code.height() / 2), qRgb(255, 0, 0));
}

} // namespace
