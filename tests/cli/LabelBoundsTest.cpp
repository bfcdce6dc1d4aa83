// `tessara batch` at the bounds of a page: a printer offset that moves labels off the paper is
// warned of before anything is written, and the symbols the paper's edge cuts fail the check in
// every format; a first place past the last of a page is refused.
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "ProcessRunner.h"

namespace {

const char* const SHEET = "a4-3x7-63.5x38.1";
// With --offset 50x50 the right column (7 labels) and the bottom row (3) of SHEET reach past the
// paper, one label in both.
const char* const OFF_PAPER_WARNING =
    "tessara: warning: with --offset 50x50, 9 of the 21 labels lie partly outside the paper\n";

class LabelBoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        std::vector<std::string> rows;
        for (int i = 1; i <= 21; ++i)
            rows.push_back("label " + std::to_string(i));
        writeCsv(path("texts.csv"), rows);
    }

    std::string path(const std::string& name) const {
        return m_dir.filePath(QString::fromStdString(name)).toStdString();
    }
    static ProcessResult batch(std::vector<std::string> args) {
        args.insert(args.begin(), "batch");
        return runTessara(args);
    }

    QTemporaryDir m_dir;
};

TEST_F(LabelBoundsTest, SymbolsCutByThePapersEdgeFailTheCheckInEveryFormat) {
    const std::vector<std::vector<std::string>> outputs = {
        {"-o", path("sheet.pdf")},
        {"-o", path("bmp"), "--dpi", "150"},
        {"-o", path("png"), "-f", "png", "--dpi", "150"},
    };
    for (std::vector<std::string> args : outputs) {
        SCOPED_TRACE(args[1]);
        args.insert(args.begin(), path("texts.csv"));
        for (const char* more : {"--labels", SHEET, "--offset", "50x50", "--check"})
            args.push_back(more);
        const ProcessResult run = batch(args);
        EXPECT_EQ(run.exitCode, 4) << run.err; // written, but symbols fail the check
        EXPECT_EQ(run.err.rfind(OFF_PAPER_WARNING, 0), 0u) << "the warning comes first:\n" << run.err;
        const std::string all = run.out + run.err;
        EXPECT_NE(all.find("checked 21 symbols: 12 scan, 0 with little margin, 9 will not scan:"), std::string::npos)
            << all;
        EXPECT_NE(all.find("the symbol is cut by the paper's edge: move it with --offset"), std::string::npos) << all;
    }

    // Within the paper nothing is cut and nothing is warned of.
    const ProcessResult inside =
        batch({path("texts.csv"), "-o", path("inside.pdf"), "--labels", SHEET, "--offset", "5x10", "--check"});
    EXPECT_EQ(inside.exitCode, 0) << inside.err;
    EXPECT_EQ(inside.err.find("warning"), std::string::npos) << inside.err;
    EXPECT_NE((inside.out + inside.err).find("checked 21 symbols: 21 scan, 0 with little margin, 0 will not scan"),
              std::string::npos);

    // One label off the paper is warned of in the singular, the test page included.
    const ProcessResult one = batch({"--test-page", "-o", path("test.pdf"), "--labels", SHEET, "--offset", "0x-16"});
    EXPECT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(one.err, "tessara: warning: with --offset 0x-16, 3 of the 21 labels lie partly outside the paper\n");
}

TEST_F(LabelBoundsTest, AFirstPlacePastThePageIsRefused) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"-o", path("a.pdf"), "--labels", SHEET, "--start-at", "22"},
         "--start-at 22 is past the last of the 21 labels of a page"},
        {{"-o", path("b.pdf"), "--labels", SHEET, "--start-at", "1000000"},
         "--start-at 1000000 is past the last of the 21 labels of a page"},
        {{"-o", path("c"), "--rows", "1", "--cols", "1", "--start-at", "2"},
         "--start-at 2 is past the only cell of a page"},
        {{"-o", path("d"), "--rows", "3", "--cols", "4", "--start-at", "13"},
         "--start-at 13 is past the last of the 12 cells of a page"},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.error);
        c.args.insert(c.args.begin(), path("texts.csv"));
        const ProcessResult run = batch(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.rfind(std::string("tessara: ") + c.error + "\n", 0), 0u) << run.err;
        EXPECT_FALSE(std::filesystem::exists(c.args[2])) << "nothing is written";
    }
    // The last place of a page is a first place like any other.
    const ProcessResult last =
        batch({path("texts.csv"), "-o", path("last.pdf"), "--labels", SHEET, "--start-at", "21"});
    EXPECT_EQ(last.exitCode, 0) << last.err;
}

} // namespace
