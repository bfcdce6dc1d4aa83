// `tessara encode --eci` and `tessara batch --eci`: the character set's designator before the data
// of texts beyond ASCII, read back by zxing-cpp and by zbarimg (which, without a designator,
// guesses the character set and gets Chinese UTF-8 wrong), the options it does not go with, and
// nothing changed for ASCII texts or without the option.
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include "BatchTestSupport.h"
#include "ProcessRunner.h"
#include "QtSymbolReader.h"
#include "SymbolCheck.h"

namespace {

class EciCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        if (!haveZbar())
            GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    }
    std::string path(const std::string& name) const {
        return m_dir.filePath(QString::fromStdString(name)).toStdString();
    }
    static std::string contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    QTemporaryDir m_dir;
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

TEST_F(EciCommandTest, TextsBeyondAsciiReadBackWithBothReaders) {
    struct Case {
        std::string text;
        std::vector<std::string> options;
        int eci;
    };
    const Case cases[] = {
        {"仓库A", {}, 26},
        {"你好", {}, 26},
        {repeated("中", 100), {}, 26},
        {"日本語のテキスト", {"--charset", "shift-jis"}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> args{"encode", "--eci", "-f", "png", "-o", path("symbol.png")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(c.text);
        const ProcessResult run = runTessara(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(testkit::readSymbol(QImage(QString::fromStdString(path("symbol.png")))).text, c.text);
        EXPECT_EQ(zbarTexts(path("symbol.png")), std::vector<std::string>{c.text});

        // The JSON names the designator; under it every byte beyond ASCII is in byte mode, never Kanji.
        args[3] = "json";
        args.erase(args.begin() + 4, args.begin() + 6);
        const ProcessResult json = runTessara(args);
        ASSERT_EQ(json.exitCode, 0) << json.err;
        const std::optional<JsonSymbol> symbol = parseJsonSymbol(json.out);
        ASSERT_TRUE(symbol) << json.out.substr(0, 200);
        EXPECT_EQ(symbol->eci, c.eci);
        EXPECT_EQ(describeSegments(*symbol).find("kanji"), std::string::npos) << describeSegments(*symbol);
    }

    // Without the designator zbar takes Chinese UTF-8 for another character set: what --eci is for.
    ASSERT_EQ(runTessara({"encode", "-f", "png", "-o", path("plain.png"), "仓库A"}).exitCode, 0);
    EXPECT_NE(zbarTexts(path("plain.png")), std::vector<std::string>{"仓库A"});
}

// An ASCII text gets no designator, and without --eci nothing is written: the files are the same
// byte for byte, in every format.
TEST_F(EciCommandTest, AsciiTextsAndNoOptionLeaveTheSymbolAsItWas) {
    for (const std::string format : {"txt", "json", "svg", "png", "bmp", "pdf"}) {
        SCOPED_TRACE(format);
        const std::string with = path("with." + format);
        const std::string without = path("without." + format);
        ASSERT_EQ(runTessara({"encode", "--eci", "-f", format, "-o", with, "https://example.com/A-1"}).exitCode, 0);
        ASSERT_EQ(runTessara({"encode", "-f", format, "-o", without, "https://example.com/A-1"}).exitCode, 0);
        if (format != "pdf") { // a PDF carries the time it was made
            EXPECT_EQ(contents(with), contents(without));
        }
    }
    // Texts beyond ASCII keep their symbols without --eci: no designator, and Shift-JIS in Kanji mode.
    const ProcessResult chinese = runTessara({"encode", "-f", "json", "仓库A"});
    const std::optional<JsonSymbol> plain = parseJsonSymbol(chinese.out);
    ASSERT_TRUE(plain) << chinese.out;
    EXPECT_EQ(plain->eci, 0);
    EXPECT_EQ(describeSegments(*plain), "byte 7");
    const ProcessResult japanese = runTessara({"encode", "-f", "json", "--charset", "shift-jis", "日本語"});
    const std::optional<JsonSymbol> kanji = parseJsonSymbol(japanese.out);
    ASSERT_TRUE(kanji) << japanese.out;
    EXPECT_EQ(describeSegments(*kanji), "kanji 6");
}

TEST_F(EciCommandTest, CharsetsWithoutADesignatorAreRefused) {
    struct Case {
        std::string charset;
        std::string reason;
    };
    for (const Case& c : {Case{"gbk", "readers do not agree on an ECI designator for GBK"},
                          Case{"raw", "raw bytes have no character set"}}) {
        SCOPED_TRACE(c.charset);
        const ProcessResult run =
            runTessara({"encode", "--eci", "--charset", c.charset, "-f", "png", "-o", path("x.png"), "仓库A"});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(contains(run.err, "--eci does not go with --charset " + c.charset)) << run.err;
        EXPECT_TRUE(contains(run.err, c.reason)) << run.err;
        EXPECT_FALSE(std::filesystem::exists(path("x.png")));
    }
    const ProcessResult help = runTessara({"encode", "--help"});
    EXPECT_TRUE(contains(help.out, "--eci")) << help.out;
    EXPECT_TRUE(contains(help.out, "\"eci\":E")) << help.out;
    EXPECT_TRUE(contains(runTessara({"batch", "--help"}).out, "--eci"));
}

TEST_F(EciCommandTest, BatchPagesCarryTheDesignator) {
    const std::vector<std::string> texts{"仓库A", "你好", repeated("中", 100), "SKU-0001"};
    writeCsv(path("texts.csv"), texts);
    const ProcessResult run = runTessara({"batch", path("texts.csv"), "--eci", "--check", "-f", "png", "-o",
                                          path("pages"), "--rows", "2", "--cols", "2", "--paper", "120x120"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(contains(run.err, "checked 4 symbols: 4 scan, 0 with little margin, 0 will not scan")) << run.err;
    std::vector<std::string> sorted = texts;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(zbarTexts(path("pages/1.png")), sorted);
    expectPageSymbols(QImage(QString::fromStdString(path("pages/1.png"))), 0, texts, 2, 2);

    // ASCII texts: the same pages with and without the option.
    writeCsv(path("ascii.csv"), {"SKU-0001", "SKU-0002"});
    for (const std::string folder : {"eci", "plain"}) {
        std::vector<std::string> args{"batch", path("ascii.csv"), "-o", path(folder), "--cols", "2"};
        if (folder == "eci")
            args.push_back("--eci");
        ASSERT_EQ(runTessara(args).exitCode, 0);
    }
    EXPECT_EQ(contents(path("eci/1.bmp")), contents(path("plain/1.bmp")));
}

} // namespace
