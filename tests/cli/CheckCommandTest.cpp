// `tessara encode --check` and `tessara batch --check` as a user runs them: the report on standard
// error, the "check" object of the JSON, exit status 4 with the output written all the same, and
// the batch's verdict on preview-size pages and on pages at print resolution.
#include <QImage>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

#include "BatchTestSupport.h"
#include "ProcessRunner.h"

namespace {

// Runs the tessara commands through runTessara and judges them from outside, by exit status,
// standard error, standard output and the files left behind. A test builds its arguments, with
// files placed through path() in a temporary folder of its own, and then looks for fixed pieces of
// the report. The encode tests come first and cover formats, JSON, verdicts and readers; the batch
// tests then check the totals over many symbols. Verdicts are steered by logo size, correction
// level and page resolution, so the expected texts depend on those numbers staying as they are.
class CheckCommandTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
    // folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // Only joins the name to the folder; nothing is created, so a later exists() check proves that
    // the command wrote the file.
    std::string path(const std::string& name) const {
        return m_dir.filePath(QString::fromStdString(name)).toStdString();
    }
    // A logo of one mid-grey: whatever it covers reads neither dark nor light for sure.
    std::string logo() const {
        // RGB32 has no transparency, so the grey hides the modules beneath it completely.
        QImage picture(32, 32, QImage::Format_RGB32);
        picture.fill(QColor(120, 120, 120));
        picture.save(QString::fromStdString(path("logo.png")));
        return path("logo.png");
    }
    // GoogleTest builds a new fixture for each test, so the folder and its files go away with the
    // test and names can repeat between tests.
    QTemporaryDir m_dir;
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// These are 26 bytes, and the lower-case letters need byte mode. At level L version 1 holds 17
// bytes and version 2 holds 32, which is why the tests expect version 2-L. A longer or shorter URL
// can change the version and the block figures.
constexpr const char* URL = "https://example.com/p/4711";

TEST_F(CheckCommandTest, EncodeReportsEveryPartForEachFormat) {
    struct Case {
        std::string file;
        std::vector<std::string> options;
        std::string moduleSize;
    };
    // No -f is given, so the file's suffix has to select the format. For the PDF, version 2 has 25
    // modules a side; with 4 quiet modules at each edge that makes 33, and 33 times 0.909 mm is
    // about 30 mm.
    for (const Case& c : {Case{"a.png", {}, "module 8 pixels"}, Case{"b.bmp", {"--size", "20"}, "mm, "},
                          Case{"c.pdf", {}, "module 0.909 mm"}, Case{"d.svg", {"--dpi", "600"}, "pixels"},
                          Case{"e.png", {"--border", "2"}, "quiet zone 2 modules"}}) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> args{"encode", "--check", "-o", path(c.file)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(URL);
        const ProcessResult run = runTessara(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(std::filesystem::exists(path(c.file)));
        // The literals are wrapped in std::string because a braced list in a range-for needs
        // elements of one type, and c.moduleSize already is a std::string. The contrast text stops
        // after "100 %" so that whatever follows is not pinned.
        for (const std::string& part :
             {"check of '" + path(c.file) + "': Scans (grade A)", std::string("symbol contrast A (100 %"),
              std::string("fixed patterns: finders A, timing A, alignment A, format A, version A"),
              std::string("unused error correction per block (version 2-L): 100 %"), c.moduleSize})
            EXPECT_TRUE(contains(run.err, part)) << part << "\n" << run.err;
    }
}

TEST_F(CheckCommandTest, JsonGetsTheCheckObject) {
    // Without -o the JSON goes to standard output, while warnings stay on standard error. Pure red
    // reflects red light much as white paper does, so that contrast drops to 0.0, yet the grade
    // stays A and the status 0.
    const ProcessResult run = runTessara({"encode", "--check", "-f", "json", "--fg", "#ff0000", URL});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Must be fatal: back() on an empty string is undefined, and size() - 4 below would wrap
    // around.
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out.back(), '\n');
    // The second piece begins with the bracket that closes "modules", so it also pins "check" as
    // the member right after it. One block of 34 data and 10 correction codewords is the whole of
    // version 2-L, 44 codewords.
    for (const char* part : {"\"modules\":[", "],\"check\":{\"decodes\":true,", "\"grade\":\"A\"",
                             "\"blocks\":[{\"data\":34,\"ecc\":10,\"p\":2,\"wrong\":0,\"unused\":1.0000",
                             "\"redLightContrast\":0.0", "\"code\":\"dark-foreground\""})
        EXPECT_TRUE(contains(run.out, part)) << part << "\n" << run.out;
    // The brackets close an array, then "check", then the outer object, so "check" has to be the
    // last member.
    EXPECT_EQ(run.out.substr(run.out.size() - 4), "]}}\n");
    EXPECT_TRUE(contains(run.err, "warning: the foreground is light under red light"));
}

TEST_F(CheckCommandTest, SymbolThatDoesNotDecodeExitsFourAndIsWritten) {
    // A logo of 40 % of the side covers about 16 % of the area, while level L can restore only
    // about 7 % of the codewords. The output name differs from logo.png, so the run does not write
    // over its own input.
    const ProcessResult run = runTessara(
        {"encode", "--check", "-l", "L", "--logo", logo(), "--logo-size", "40", "-o", path("logo.png.png"), URL});
    EXPECT_EQ(run.exitCode, 4) << run.err;
    EXPECT_TRUE(std::filesystem::exists(path("logo.png.png")));
    for (const char* part : {"Will not scan: ", "(grade F)", "failure: the symbol does not decode", "beyond correction",
                             "advice: make the logo smaller", "advice: choose level H"})
        EXPECT_TRUE(contains(run.err, part)) << part << "\n" << run.err;

    // The same logo at a tenth of the side, at level H, leaves most of the correction.
    const ProcessResult smaller = runTessara(
        {"encode", "--check", "-l", "H", "--logo", logo(), "--logo-size", "10", "-o", path("small.png"), URL});
    // A tenth of the side is about 1 % of the area, against roughly 30 % that level H can restore.
    EXPECT_EQ(smaller.exitCode, 0) << smaller.err;
    EXPECT_TRUE(contains(smaller.err, ": Scans")) << smaller.err;
}

// The exit status follows the verdict: 4 only for "will not scan", and with --check=strict for
// "little margin" too; the value only after '=', any other refused.
TEST_F(CheckCommandTest, ExitStatusFollowsTheVerdictAndStrict) {
    // 30 % of the side is about 9 % of the area. Level H still corrects that, but too little is
    // left over for a plain "Scans".
    const std::vector<std::string> margin{"-l", "H", "--logo", TESSARA_TEST_LOGO, "--logo-size", "30"};
    const std::vector<std::string> fails{"-l", "L", "--logo", logo(), "--logo-size", "40"};
    struct Case {
        std::string check;
        std::vector<std::string> options;
        int exitCode;
        std::string verdict;
    };
    // Each set of options runs in both modes, and only the margin set changes its status, from 0
    // to 4. Refused values end with 2, and for them the verdict field holds the error message.
    for (const Case& c :
         {Case{"--check", {}, 0, ": Scans (grade A)"}, Case{"--check=strict", {}, 0, ": Scans (grade A)"},
          Case{"--check", margin, 0, ": Scans, with little margin: "},
          Case{"--check=strict", margin, 4, ": Scans, with little margin: "},
          Case{"--check", fails, 4, ": Will not scan: "}, Case{"--check=strict", fails, 4, ": Will not scan: "},
          Case{"--check=loose", {}, 2, "invalid check mode 'loose' for --check"},
          Case{"--check=", {}, 2, "'--check' needs a value after '='"}}) {
        std::vector<std::string> args{"encode", c.check, "-o", path("s.png")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(URL);
        SCOPED_TRACE(c.check + " " + std::to_string(c.options.size()));
        const ProcessResult run = runTessara(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_TRUE(contains(run.err, c.verdict)) << run.err;
    }
    // "--check strict": the check, then the text "strict".
    const ProcessResult operand = runTessara({"encode", "--check", "strict"});
    // The URL is not added here, so "strict" is the only text there is. With no -o the report has
    // no path to name and says "the symbol".
    EXPECT_EQ(operand.exitCode, 0) << operand.err;
    EXPECT_TRUE(contains(operand.err, "check of the symbol: Scans")) << operand.err;
}

// Both readers must show the characters meant: GBK bytes without ECI are read, but shown as other
// characters by each (zxing-cpp guesses ISO-8859-1, zbar Big5), and the report says what they show.
TEST_F(CheckCommandTest, TextThatReadersShowOtherwiseWillNotScan) {
    const ProcessResult gbk = runTessara({"encode", "--check", "--charset", "gbk", "-o", path("gbk.png"), "货号：123"});
    EXPECT_EQ(gbk.exitCode, 4) << gbk.err;
    EXPECT_TRUE(std::filesystem::exists(path("gbk.png")));
    // The pieces end at the opening quote, so the wrong characters that a reader happens to show
    // are not pinned.
    for (const char* part :
         {"Will not scan: a reader shows other characters than the text: zxing-cpp shows \"", "zbar shows \"",
          "failure: a reader shows other characters", "advice: write the text as UTF-8 with its ECI"})
        EXPECT_TRUE(contains(gbk.err, part)) << part << "\n" << gbk.err;
    // The report quotes what the readers show, so the characters meant must not turn up in it.
    EXPECT_FALSE(contains(gbk.err, "货号")) << gbk.err;

    // The same text as UTF-8 under ECI 26 is shown as meant by both.
    const ProcessResult utf8 = runTessara({"encode", "--check", "--eci", "-o", path("utf8.png"), "货号：123"});
    EXPECT_EQ(utf8.exitCode, 0) << utf8.err;
    EXPECT_TRUE(contains(utf8.err, ": Scans (grade A)\n  readers: zxing-cpp reads it, zbar reads it")) << utf8.err;
}

TEST_F(CheckCommandTest, BatchFailsOnPreviewPagesAndPassesAtPrintResolution) {
    std::vector<std::string> texts;
    // Starting at 10001 keeps each text at 30 bytes, so all symbols are version 2-L and of equal
    // size.
    for (int i = 1; i <= 120; ++i)
        texts.push_back("https://example.com/item/" + std::to_string(10000 + i));
    writeCsv(path("texts.csv"), texts);
    // 100 cells a page put 100 of the 120 symbols on page 1 and 20 on page 2. A cell is 21 mm
    // wide, about 248 pixels at 300 dpi.
    const std::vector<std::string> grid{"--rows", "10", "--cols", "10", "--paper", "210x297", "--check"};
    // Takes its arguments by value because it changes them: the command and the CSV go in front,
    // the shared grid with --check behind.
    const auto batch = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"batch", path("texts.csv")});
        args.insert(args.end(), grid.begin(), grid.end());
        return runTessara(args);
    };

    const ProcessResult preview = batch({"-o", path("preview")});
    EXPECT_EQ(preview.exitCode, 4) << preview.err;
    // The second page exists although the check failed, so a failed verdict does not stop the
    // writing of pages.
    EXPECT_TRUE(std::filesystem::exists(path("preview/2.bmp")));
    EXPECT_TRUE(contains(preview.err, "checked 120 symbols: ")) << preview.err;
    EXPECT_TRUE(contains(preview.err, " will not scan")) << preview.err;
    EXPECT_TRUE(contains(preview.err, "\n  row 1: ")) << preview.err;
    EXPECT_TRUE(contains(preview.err, "advice: fewer symbols per page or a larger paper")) << preview.err;

    // The PDFs pass even without --dpi, while pages of images need the 300 dpi to pass.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-o", path("print"), "--dpi", "300"},
                                                 std::vector<std::string>{"-o", path("print.pdf")},
                                                 std::vector<std::string>{"-o", path("fine.pdf"), "--dpi", "600"}}) {
        // Index 1 is the output path, so each list has to begin with -o and its path.
        SCOPED_TRACE(args[1]);
        const ProcessResult print = batch(args);
        EXPECT_EQ(print.exitCode, 0) << print.err;
        EXPECT_TRUE(contains(print.err, "checked 120 symbols: 120 scan, 0 with little margin, 0 will not scan"))
            << print.err;
    }
}

// Symbols with little margin are counted as such; they fail the batch only with --check=strict,
// on pages, in a PDF and in files of their own alike.
TEST_F(CheckCommandTest, BatchWithLittleMarginFailsOnlyWhenStrict) {
    writeCsv(path("texts.csv"), {"https://example.com/p/4711", "https://example.com/p/4712"});
    for (const std::vector<std::string>& output :
         {std::vector<std::string>{"-o", path("pages"), "--dpi", "300"}, std::vector<std::string>{"-o", path("a.pdf")},
          std::vector<std::string>{"-o", path("files"), "--per-code", "--overwrite"}}) {
        // Both modes write to the same output, plain first, then strict; the per-code files are
        // the ones that pass --overwrite.
        for (const std::string check : {"--check", "--check=strict"}) {
            SCOPED_TRACE(output[1] + " " + check);
            std::vector<std::string> args{"batch",           path("texts.csv"), "-l", "H",  "--logo",
                                          TESSARA_TEST_LOGO, "--logo-size",     "30", check};
            args.insert(args.end(), output.begin(), output.end());
            const ProcessResult run = runTessara(args);
            EXPECT_EQ(run.exitCode, check == "--check" ? 0 : 4) << run.err;
            // The row line must follow the totals directly, so row 1 is listed although it scans
            // and, in plain mode, does not fail the batch.
            EXPECT_TRUE(contains(run.err, "checked 2 symbols: 0 scan, 2 with little margin, 0 will not scan:\n"
                                          "  row 1: Scans, with little margin: "))
                << run.err;
        }
    }
    const ProcessResult refused = runTessara({"batch", path("texts.csv"), "-o", path("x"), "--check=all"});
    EXPECT_EQ(refused.exitCode, 2) << refused.err;
    EXPECT_TRUE(contains(refused.err, "invalid check mode 'all' for --check")) << refused.err;
}

TEST_F(CheckCommandTest, BatchExitStatusPutsAnEncodingFailureBeforeAFailedCheck) {
    // A text too long for level H leaves its cell empty (1); the preview-size symbols fail (4).
    writeCsv(path("texts.csv"), {"https://example.com/a", std::string(5000, '7'), "https://example.com/b"});
    const ProcessResult run = runTessara({"batch", path("texts.csv"), "-o", path("pages"), "-l", "H", "--rows", "10",
                                          "--cols", "10", "--paper", "210x297", "--check"});
    // Both failures occur in this run, and status 1 wins over 4.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(contains(run.err, "row 2 of")) << run.err;
    // Two, not three: the row that could not be encoded has no symbol to check.
    EXPECT_TRUE(contains(run.err, "checked 2 symbols: ")) << run.err;
}

} // namespace
