// `tessara batch` making its labels: templates of several columns, serial numbers and random codes
// without a workbook, copies; the PDF's symbols read back and compared with the --list file.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "ProcessRunner.h"
#include "TempFolder.h"

namespace {

class LabelJobTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return m_dir.file(name); }
    static ProcessResult batch(std::vector<std::string> args) {
        args.insert(args.begin(), "batch");
        return runTessara(args);
    }
    // The texts of a --list file, and its lines as they are (CRLF taken off).
    std::vector<std::string> listLines(const std::string& name) const {
        const std::string content = readFile(path(name));
        std::vector<std::string> lines;
        for (std::size_t from = 0; from < content.size();) {
            const std::size_t end = content.find("\r\n", from);
            lines.push_back(content.substr(from, end - from));
            from = end == std::string::npos ? content.size() : end + 2;
        }
        return lines;
    }

    TempFolder m_dir;
};

std::string textOf(const std::string& line) {
    return line.substr(0, line.find(','));
}

// Random codes: distinct, of the alphabet and length asked; every label of the PDF decodes to the
// text the list gives it, on the page and place it names.
TEST_F(LabelJobTest, RandomCodesArePrintedAsTheirListSays) {
    const ProcessResult run = batch(
        {"--random", "6", "--length", "8", "--rows", "2", "--cols", "2", "-o", path("r.pdf"), "--list", path("r.csv")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = listLines("r.csv");
    ASSERT_EQ(lines.size(), 7U);
    EXPECT_EQ(lines[0], "text,page,place");
    std::vector<std::string> texts;
    for (std::size_t k = 1; k < lines.size(); ++k) {
        texts.push_back(textOf(lines[k]));
        EXPECT_EQ(texts.back().size(), 8U);
        EXPECT_EQ(texts.back().find_first_not_of("23456789ABCDEFGHJKMNPQRSTUVWXYZ"), std::string::npos);
        EXPECT_EQ(lines[k].substr(9), std::to_string((k - 1) / 4 + 1) + "," + std::to_string((k - 1) % 4 + 1));
    }
    EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()).size(), texts.size());
    const std::vector<QImage> pages = renderPdfPages(path("r.pdf"), 150);
    ASSERT_EQ(pages.size(), 2U);
    for (std::size_t p = 0; p < pages.size(); ++p)
        expectPageSymbols(pages[p], p, texts, 2, 2);
}

// Serial numbers: start, step and zero padding, placed from --start-at across pages.
TEST_F(LabelJobTest, SerialNumbersCountFromStartByStep) {
    const ProcessResult run =
        batch({"--serial", "TKT-{n:06}", "--start", "5", "--step", "10", "--count", "6", "--rows", "2", "--cols", "2",
               "--start-at", "3", "-o", path("s.pdf"), "--list", path("s.csv")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(listLines("s.csv"),
              (std::vector<std::string>{"text,page,place", "TKT-000005,1,3", "TKT-000015,1,4", "TKT-000025,2,1",
                                        "TKT-000035,2,2", "TKT-000045,2,3", "TKT-000055,2,4"}));
    const std::vector<QImage> pages = renderPdfPages(path("s.pdf"), 150);
    ASSERT_EQ(pages.size(), 2U);
    expectPageSymbols(pages[1], 0, {"TKT-000025", "TKT-000035", "TKT-000045", "TKT-000055"}, 2, 2);
}

// Templates of several columns with the quantity of a column, and copies side by side or collated.
TEST_F(LabelJobTest, TemplatesAndCopiesMakeTheLabelsInJobOrder) {
    writeFile(path("t.csv"), "Code,Name,Qty\nA1,\"Pear, big\",2\nB2,Apple,0\nC3,Fig,1\n");
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {{"--data", "https://inv.example/{A}?n={B}&r={row}#{n:03}", "--copies-column", "C"},
         {"\"https://inv.example/A1?n=Pear, big&r=2#001\"", "\"https://inv.example/A1?n=Pear, big&r=2#001\"",
          "https://inv.example/C3?n=Fig&r=4#003"}},
        {{"--data", "{{{A}}}", "--copies", "2"}, {"{A1}", "{A1}", "{B2}", "{B2}", "{C3}", "{C3}"}},
        {{"--copies", "2", "--collate"}, {"A1", "B2", "C3", "A1", "B2", "C3"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {path("t.csv"), "--skip",         "1", "-o", path("t.pdf"),
                                         "--list",      path("t.csv.txt")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProcessResult run = batch(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::string> texts;
        for (const std::string& line : listLines("t.csv.txt"))
            texts.push_back(line.substr(0, line.rfind(',', line.rfind(',') - 1)));
        texts.erase(texts.begin());
        EXPECT_EQ(texts, c.texts) << c.options[0];
    }
}

// A count of copies from its cell in every number style: 0, 1 and 10,000 are counts, anything else
// is named with its row before anything is written.
TEST_F(LabelJobTest, CopiesColumnTakesWholeNumbersUpToTenThousand) {
    struct Case {
        std::string quantity;
        int status;
        std::string said;
    };
    const Case cases[] = {
        {"0", 0, ""},
        {"1", 0, ""},
        {"10000", 0, ""},
        {"10001", 3, "row 2: the copies cell B2 holds '10001', not a whole number 0 to 10,000"},
        {"2.5", 3, "holds '2.5'"},
        {"-1", 3, "holds '-1'"},
        {"", 3, "holds ''"},
        {"x", 3, "holds 'x'"},
    };
    for (const Case& c : cases) {
        writeFile(path("q.csv"), "code,qty\nQ," + c.quantity + "\n");
        for (const char* numbers : {"fixed", "plain"}) {
            const ProcessResult run = batch({path("q.csv"), "--skip", "1", "--copies-column", "B", "--numbers", numbers,
                                             "-o", path("q"), "-f", "png", "--dpi", "50", "--paper", "50x50"});
            EXPECT_EQ(run.exitCode, c.status) << c.quantity << run.err;
            EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        }
    }
}

// Refusals before anything is read: unknown fields, options that do not go together.
TEST_F(LabelJobTest, RefusesTemplatesAndCombinationsItCannotTake) {
    writeFile(path("t.csv"), "a,b\n");
    const std::string csv = path("t.csv");
    const std::string out = path("x.pdf");
    const std::vector<std::vector<std::string>> refused = {
        {csv, "--data", "{a}"},
        {csv, "--data", "{XFE}"},
        {csv, "--data", "{A"},
        {csv, "--data", "A}"},
        {csv, "--caption-template", "{B}\n{A}"},
        {csv, "--data", "{A}", "--column", "B"},
        {csv, "--serial", "{n}", "--count", "2"},
        {"--serial", "{A}", "--count", "2"},
        {"--serial", "{n}"},
        {"--random", "2", "--serial", "{n}", "--count", "2", "--length", "5"},
        {"--random", "32", "--length", "1"},
        {csv, "--copies", "2", "--copies-column", "B"},
        {csv, "--collate"},
        {csv, "--caption", "--caption-template", "{A}"},
        {csv, "--start", "3"},
    };
    for (std::vector<std::string> args : refused) {
        args.insert(args.end(), {"-o", out});
        const ProcessResult run = batch(args);
        EXPECT_EQ(run.exitCode, 2) << args[1] << run.err;
    }
}

} // namespace
