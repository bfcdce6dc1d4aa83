// `tessara batch --per-code`: one file per text in each format, named by row or text, each read
// back by zxing-cpp; texts that cannot be encoded, the check, Ctrl+C and the options it refuses.
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

#include "BatchTestSupport.h"
#include "ProcessRunner.h"
#include "QtSymbolReader.h"
#include "TempFolder.h"

namespace {

// Runs `batch --per-code` on small CSV files in a temporary folder and judges it by exit code,
// standard output, standard error and the files left behind. The fixture writes the input and puts
// the subcommand before the arguments; folderEntries then lists what was produced and readBack
// decodes it, so a file counts only when its symbol gives the text of its row. Standard output is
// expected to name the written files one per line in row order, and the tests compare it with the
// folder. Output folders are not created beforehand, which lets the refusal test take a missing
// folder as proof that nothing was written.
class PerCodeBatchTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    std::string path(const std::string& name) const {
        return m_dir.filePath(QString::fromStdString(name)).toStdString();
    }
    // Returns the path so that the call can stand in an argument list. The default name is the
    // same for each call, so a test with two inputs gives one of them its own name, as many.csv
    // below.
    std::string csv(const std::vector<std::string>& texts, const std::string& name = "texts.csv") const {
        writeCsv(path(name), texts);
        return path(name);
    }
    // The arguments are taken by value, so putting the subcommand in front leaves the caller's
    // list as it was.
    static ProcessResult batch(std::vector<std::string> args, const RunOptions& options = {}) {
        args.insert(args.begin(), "batch");
        return runTessara(args, {}, options);
    }

    QTemporaryDir m_dir;
};

std::vector<std::string> folderEntries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // A directory iterator promises no order. Sorting lets the result be compared with a fixed
    // list and, since row names are padded with zeros, puts them in row order.
    std::sort(names.begin(), names.end());
    return names;
}

// The symbol of a per-code file, read back: pictures as they are, SVG drawn at 4 pixels per unit
// (per module, or per 1/4 mm with --size), PDF rendered by poppler at 300 dpi.
std::string readBack(const std::string& file, const std::string& format) {
    QImage image;
    if (format == "svg") {
        QSvgRenderer renderer(QString::fromStdString(file));
        if (!renderer.isValid())
            return "(not an SVG)";
        image = QImage(renderer.defaultSize() * 4, QImage::Format_RGB32);
        QPainter painter(&image);
        // The painter ends with this branch, so the drawing is finished before the image is
        // decoded below.
        renderer.render(&painter);
    } else if (format == "pdf") {
        const std::vector<QImage> pages = renderPdfPages(file, 300);
        // A wrong page count comes back as a text in parentheses, which none of the expected texts
        // equals: the caller's comparison fails and shows the reason.
        if (pages.size() != 1)
            return "(" + std::to_string(pages.size()) + " pages)";
        image = pages.front();
    } else {
        image = QImage(QString::fromStdString(file));
    }
    return testkit::readSymbol(image).text;
}

TEST_F(PerCodeBatchTest, EachFormatWritesOneFileOfEachTextThatReadsBack) {
    struct Case {
        std::string format;
        std::vector<std::string> options;
    };
    // One pure colour saved as PNG, which loses nothing, so the middle pixel can later be compared
    // exactly.
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(QString::fromStdString(path("logo.png"))));
    const Case cases[] = {
        {"png", {"--per-code"}}, // png is the default
        {"png", {"--per-code", "--logo", path("logo.png"), "--logo-size", "20", "-l", "H"}},
        {"png", {"--per-code", "-f", "png", "--size", "20", "--dpi", "600", "-l", "H"}},
        {"bmp", {"--per-code", "-f", "bmp", "--depth", "1", "--margin", "2"}},
        {"svg", {"--per-code", "-f", "svg"}},
        {"svg", {"--per-code", "-f", "svg", "--size", "25.5"}},
        {"pdf", {"--per-code", "-f", "pdf", "--size", "20", "--eci"}},
    };
    // The empty second row gets no file but keeps its number, so the files are 0001, 0003 and
    // 0004. The third text has characters outside ASCII to show that they survive each format.
    const std::vector<std::string> texts = {"Tessara 1", "", "https://example.org/名称?q=3", "TESSARA 4"};
    const std::string input = csv(texts);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        // The folder name is the format and the number of options: the case with --logo has 7,
        // hence codes-png7. The checks after the loop use these names, so adding an option to a
        // case renames its folder, and two cases of one format need different counts or the second
        // finds files already there.
        const std::string dir = path("codes-" + c.format + std::to_string(c.options.size()));
        std::vector<std::string> args = {input, "-o", dir};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProcessResult run = batch(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const std::string ext = "." + c.format;
        EXPECT_EQ(run.out, dir + "/0001" + ext + "\n" + dir + "/0003" + ext + "\n" + dir + "/0004" + ext + "\n");
        EXPECT_EQ(folderEntries(dir), (std::vector<std::string>{"0001" + ext, "0003" + ext, "0004" + ext}));
        // Rows count from 1 and the vector from 0: 0003 must decode to texts[2].
        for (const std::size_t row : {1u, 3u, 4u})
            EXPECT_EQ(readBack(dir + "/000" + std::to_string(row) + ext, c.format), texts[row - 1]) << row;
    }

    // The logo over the middle of every symbol.
    const QImage withLogo(QString::fromStdString(path("codes-png7/0003.png")));
    EXPECT_EQ(withLogo.pixelColor(withLogo.width() / 2, withLogo.height() / 2), QColor(Qt::red));

    // The printed sizes: a PNG at 600 dpi recorded, an SVG in millimetres, a PDF page of 20 mm.
    const QImage png(QString::fromStdString(path("codes-png9/0001.png")));
    // 20 mm at 600 dpi is 472.4 pixels. A module takes a whole number of pixels, so the width may
    // be off by up to 14.5, and 458 to 486 passes.
    EXPECT_NEAR(png.width(), 20 / 25.4 * 600, 29 / 2.0); // half a pixel per module of 29
    // PNG records its resolution per metre: 600 / 0.0254 is 23622.05, kept as 23622.
    EXPECT_EQ(png.dotsPerMeterX(), 23622);
    // The space before width keeps the search from matching the end of a longer attribute name
    // such as stroke-width.
    EXPECT_NE(readFile(path("codes-svg5/0001.svg")).find(" width=\"25.5mm\" height=\"25.5mm\""), std::string::npos);
    const PdfFacts pdf = pdfFacts(path("codes-pdf6/0003.pdf"));
    ASSERT_EQ(pdf.pageSizesMm.size(), 1u) << pdf.info;
    EXPECT_NEAR(pdf.pageSizesMm.front().width(), 20, 0.05);
    EXPECT_NEAR(pdf.pageSizesMm.front().height(), 20, 0.05);
}

// Row names take the digits of the last row; text names are made safe and numbered on collision.
TEST_F(PerCodeBatchTest, FilesAreNamedByRowOrByText) {
    // Only rows 2 and 10000 hold text, yet the last row sets the width of the number: five digits,
    // so row 2 becomes 00002 where the short lists above give four.
    std::vector<std::string> many(10000);
    many[1] = "second";
    many[9999] = "last";
    const std::string rows = path("rows");
    const ProcessResult byRow = batch({csv(many, "many.csv"), "-o", rows, "--per-code"});
    ASSERT_EQ(byRow.exitCode, 0) << byRow.err;
    EXPECT_EQ(byRow.out, rows + "/00002.png\n" + rows + "/10000.png\n");
    EXPECT_EQ(readBack(rows + "/10000.png", "png"), "last");

    const std::vector<std::string> texts = {"a/b", "-x", "..", "a/b", "名称"};
    const std::string named = path("named");
    const ProcessResult byText = batch({csv(texts), "-o", named, "--per-code", "--name", "text", "-f", "svg"});
    ASSERT_EQ(byText.exitCode, 0) << byText.err;
    // The slash, the leading dash and the first of the two dots each become an underscore, so ".."
    // gives "_." and then ".svg". The second "a/b" would have the same name as the first and gets
    // " (2)".
    const std::vector<std::string> expected = {"a_b.svg", "_x.svg", "_..svg", "a_b (2).svg", "名称.svg"};
    std::string out;
    for (const std::string& name : expected)
        out += named + "/" + name + "\n";
    EXPECT_EQ(byText.out, out);
    // Only the file name is changed: the symbol must still hold the text as it was given.
    for (std::size_t k = 0; k < texts.size(); ++k)
        EXPECT_EQ(readBack(named + "/" + expected[k], "svg"), texts[k]) << expected[k];
}

TEST_F(PerCodeBatchTest, TextThatCannotBeEncodedGetsNoFileAndExitsOne) {
    const std::string dir = path("codes");
    // At level H the largest symbol, version 40, holds 1273 bytes, so 1300 letters cannot fit. The
    // rows on either side show that one failure does not stop the rest.
    const std::string input = csv({"first", std::string(1300, 'x'), "third"});
    const ProcessResult run = batch({input, "-o", dir, "--per-code", "-l", "H"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, dir + "/0001.png\n" + dir + "/0003.png\n");
    // rfind with position 0 can match only at the start, so this asks for a prefix. Together with
    // the ending checked next, it leaves the details between them open.
    EXPECT_EQ(run.err.rfind("tessara: row 2 of '" + input + "': text too long for version 40-H: ", 0), 0u) << run.err;
    EXPECT_TRUE(run.err.ends_with("; no file written\n")) << run.err;
    EXPECT_EQ(folderEntries(dir), (std::vector<std::string>{"0001.png", "0003.png"}));
}

TEST_F(PerCodeBatchTest, CheckSumsUpEveryFileAndFailsOnASymbolThatDoesNotScan) {
    const std::string input = csv({"one", "", "three"});
    // The empty row is not counted, so three rows make 2 symbols. Standard error must be this
    // summary and nothing more.
    const ProcessResult good = batch({input, "-o", path("good"), "--per-code", "-f", "pdf", "--check"});
    EXPECT_EQ(good.exitCode, 0) << good.err;
    EXPECT_EQ(good.err, "checked 2 symbols: 2 scan, 0 with little margin, 0 will not scan\n");

    // Light grey on the default background is too faint to scan. The failed check changes the exit
    // code to 4 but removes no file.
    const ProcessResult faint = batch({input, "-o", path("faint"), "--per-code", "--fg", "#e8e8e8", "--check"});
    EXPECT_EQ(faint.exitCode, 4);
    EXPECT_EQ(faint.out, path("faint") + "/0001.png\n" + path("faint") + "/0003.png\n"); // written all the same
    EXPECT_EQ(faint.err.rfind("checked 2 symbols: 0 scan, 0 with little margin, 2 will not scan:\n"
                              "  row 1: Will not scan: ",
                              0),
              0u)
        << faint.err;
    // The report names rows of the input, not positions among the symbols: the second symbol is
    // row 3.
    EXPECT_NE(faint.err.find("  row 3: "), std::string::npos) << faint.err;
}

// Ctrl+C stops after the file being written: whole files under their names, nothing else.
TEST_F(PerCodeBatchTest, CtrlCLeavesOnlyWholeFiles) {
    std::vector<std::string> texts;
    for (int k = 1; k <= 400; ++k)
        texts.push_back("Tessara per-code text " + std::to_string(k));
    const std::string dir = path("codes");
    const ProcessResult run = batch({csv(texts), "-o", dir, "--per-code", "-f", "bmp", "--size", "30", "--dpi", "300"},
                                    RunOptions{.interruptInFolder = dir, .interruptAfterEntries = FILES_BEFORE_CTRL_C});
    // 130 is the usual status of a program stopped by Ctrl+C: 128 plus signal number 2.
    EXPECT_EQ(run.exitCode, 130);
    const auto lines = static_cast<std::size_t>(std::count(run.out.begin(), run.out.end(), '\n'));
    // These bounds show that the run was really cut short after some files; a run that wrote all
    // 400 would prove nothing. They also keep names.back() and texts[lines - 1] below within
    // range.
    ASSERT_GE(lines, 2u);
    ASSERT_LT(lines, texts.size());
    EXPECT_EQ(run.err, "tessara: interrupted: " + std::to_string(lines) + " of 400 files written\n");
    const std::vector<std::string> names = folderEntries(dir);
    // As many entries as reported paths means that no partial or temporary file stayed behind.
    ASSERT_EQ(names.size(), lines);
    // The last name in order is the last file written, the one the interruption was most likely to
    // spoil. With n files it is row n, hence texts[n - 1].
    EXPECT_EQ(readBack(dir + "/" + names.back(), "bmp"), texts[lines - 1]);
}

TEST_F(PerCodeBatchTest, OptionsOfPagesAndBadValuesAreUsageErrors) {
    const std::string input = csv({"a"});
    const std::string dir = path("codes");
    // Each message is a fragment looked for anywhere in standard error, so some stop in
    // mid-sentence. Among the values, 1000 mm at 2400 dpi would be about 94,488 pixels, far over
    // 8192, and #c0c0c0 turns white when a bitmap has one bit per pixel. The last three cases
    // leave out --per-code, without which their options have no meaning.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--per-code", "--rows", "2"}, "--rows concerns pages: it does not go with --per-code"},
        {{"--per-code", "--paper", "A4"}, "--paper concerns pages"},
        {{"--per-code", "--labels", "a4-3x7-63.5x38.1"}, "--labels concerns pages"},
        {{"--per-code", "--start-at", "3"}, "--start-at concerns pages"},
        {{"--per-code", "--name", "hash"}, "invalid file naming 'hash' for --name (row or text)"},
        {{"--per-code", "--dpi", "50"}, "invalid resolution '50' for --dpi with --per-code (72 to 2400"},
        {{"--per-code", "--size", "4"}, "invalid size '4' for --size"},
        {{"--per-code", "--size", "1000", "--dpi", "2400"}, "exceed the largest side of 8192 pixels"},
        {{"--per-code", "--depth", "8"}, "--depth applies to bmp files only"},
        {{"--per-code", "--fg", "#FFFFFF"}, "the symbols would not show"},
        {{"--per-code", "-f", "bmp", "--depth", "1", "--fg", "#c0c0c0"}, "becomes #ffffff"},
        {{"--name", "text"}, "--name applies to the files of --per-code"},
        {{"--size", "20"}, "--size applies to the files of --per-code"},
        {{"-f", "svg"}, "-f svg applies to the files of --per-code"},
    };
    for (const auto& [options, message] : cases) {
        SCOPED_TRACE(testing::PrintToString(options));
        std::vector<std::string> args = {input, "-o", dir};
        args.insert(args.end(), options.begin(), options.end());
        const ProcessResult run = batch(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // The cases share one folder, so a single look after the loop covers them all.
    EXPECT_FALSE(std::filesystem::exists(dir));
}

} // namespace
