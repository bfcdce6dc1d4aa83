// `tessara batch` writes the pages of a long column while it reads it, a few hundred pages at a
// time: the pages, the names listed and the messages are those of the same column read whole
// (here from a named pipe, which is read once and whole).
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "BatchTestSupport.h"
#include "ProcessRunner.h"

namespace {

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(StreamedBatch, WritesThePagesOfTheColumnReadWhole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    // More rows than the reader holds at once, more pages than one round; an empty row, and a text
    // too long for level H in the second round.
    std::vector<std::string> texts;
    for (int k = 1; k <= 9000; ++k)
        texts.push_back(k == 4321 ? std::string() : k == 8765 ? std::string(3000, 'a') : "T" + std::to_string(k));
    writeCsv(root + "/in.csv", texts);
    const std::string csv = fileBytes(root + "/in.csv");

    const std::vector<std::string> layout = {"--rows",     "5", "--cols", "5", "--depth",  "1",
                                             "--start-at", "3", "-l",     "H", "--caption"};
    std::vector<std::string> streamedArgs = {"batch", root + "/in.csv", "-o", root + "/streamed"};
    streamedArgs.insert(streamedArgs.end(), layout.begin(), layout.end());
    const std::string pipe = root + "/pipe.csv";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Waits for the reader at most ten seconds, so that a run that never opens the pipe fails the test.
    std::thread writer([&] {
        int fd = -1;
        for (int tries = 0; fd < 0 && tries < 1000; ++tries) {
            fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (fd < 0)
            return;
        ::fcntl(fd, F_SETFL, 0); // blocking writes from here on
        for (std::size_t done = 0; done < csv.size();) {
            const ssize_t wrote = ::write(fd, csv.data() + done, csv.size() - done);
            if (wrote <= 0)
                break;
            done += static_cast<std::size_t>(wrote);
        }
        ::close(fd);
    });
    std::vector<std::string> wholeArgs = {"batch", pipe, "-o", root + "/whole"};
    wholeArgs.insert(wholeArgs.end(), layout.begin(), layout.end());
    const ProcessResult streamed = runTessara(streamedArgs);
    const ProcessResult whole = runTessara(wholeArgs);
    writer.join();

    EXPECT_EQ(streamed.exitCode, 1) << streamed.err; // the long text
    EXPECT_EQ(whole.exitCode, 1) << whole.err;
    EXPECT_EQ(replaced(streamed.err, root + "/in.csv", "FILE"), replaced(whole.err, pipe, "FILE"));
    EXPECT_NE(streamed.err.find("row 8765 of '"), std::string::npos) << streamed.err;
    EXPECT_EQ(replaced(streamed.out, "/streamed/", "/X/"), replaced(whole.out, "/whole/", "/X/"));
    // ceil((9000 + 2) / 25) pages, each the same bytes.
    for (int page = 1; page <= 361; ++page) {
        const std::string name = "/" + std::to_string(page) + ".bmp";
        const std::string bytes = fileBytes(root + "/streamed" + name);
        ASSERT_FALSE(bytes.empty()) << name;
        ASSERT_TRUE(bytes == fileBytes(root + "/whole" + name)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(root + "/streamed/362.bmp"));
}

} // namespace
