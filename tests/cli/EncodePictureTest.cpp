// Pictures from `tessara encode`: BMP at every bit depth, PNG and SVG, read back by Qt (SVG rendered
// by Qt SVG) and decoded by zxing-cpp; their exact pixels against the symbol's json modules; the
// options that shape them; standard output and terminals; failed writes.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ProcessRunner.h"
#include "QtSymbolReader.h"
#include "SymbolCheck.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

std::set<std::string> listFolder(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(entry.path(), folder).string());
    return names;
}

Args concat(Args args, const Args& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

std::uint32_t littleEndian(const std::string& bytes, std::size_t offset, int size) {
    std::uint32_t value = 0;
    for (int k = size - 1; k >= 0; --k)
        value = value << 8 | static_cast<unsigned char>(bytes.at(offset + static_cast<std::size_t>(k)));
    return value;
}

// The file as Qt reads it; an SVG rendered at renderScale pixels per user unit.
QImage readPicture(const std::string& bytes, const std::string& format, int renderScale = 4) {
    const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (format != "svg")
        return QImage::fromData(data, format == "bmp" ? "BMP" : "PNG").convertToFormat(QImage::Format_RGB32);
    QSvgRenderer renderer(data);
    if (!renderer.isValid())
        return {};
    QImage image(renderer.defaultSize() * renderScale, QImage::Format_RGB32);
    image.fill(Qt::magenta); // shows wherever the drawing leaves a gap
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// zxing-cpp's reading of the picture, or nothing. Small modules are enlarged 1:1 first. A picture
// without a border is read with a quiet zone of four modules in its light colour around it.
std::optional<std::string> decodePicture(QImage image, int modulePixels, bool bordered, QRgb light) {
    int scale = 1;
    if (modulePixels < 4) {
        scale = 4;
        image = image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    const int quietZone = bordered ? 0 : 4 * modulePixels * scale;
    const testkit::SymbolReading reading = testkit::readSymbol(image, QRect(), quietZone, QColor(light));
    if (!reading.valid)
        return std::nullopt;
    return reading.text;
}

// Every pixel of the picture is the colour of its module: side (N + 2 x border) x modulePixels,
// each module modulePixels square, light border. Returns a description of the first fault.
std::string compareWithModules(const QImage& image, const JsonSymbol& symbol, int border, int modulePixels, QRgb dark,
                               QRgb light) {
    const int side = (symbol.moduleCount + 2 * border) * modulePixels;
    if (image.width() != side || image.height() != side)
        return "size " + std::to_string(image.width()) + " x " + std::to_string(image.height()) + ", expected " +
               std::to_string(side);
    if (dark == light)
        return "dark and light modules have the same colour";
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int column = x / modulePixels - border;
            const int row = y / modulePixels - border;
            const bool inside = column >= 0 && row >= 0 && column < symbol.moduleCount && row < symbol.moduleCount;
            const QRgb expected = inside && symbol.modules[row][column] == '1' ? dark : light;
            if ((image.pixel(x, y) & 0xFFFFFF) != (expected & 0xFFFFFF))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                       QColor(image.pixel(x, y)).name().toStdString() + ", expected " +
                       QColor(expected).name().toStdString();
        }
    }
    return {};
}

JsonSymbol jsonOf(const Args& encodeArgs) {
    const ProcessResult run = runTessara(concat({"encode", "-f", "json"}, encodeArgs));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return parseJsonSymbol(run.out).value_or(JsonSymbol{});
}

} // namespace

TEST(EncodePicture, EveryFormatScansAndMatchesTheModulesPixelForPixel) {
    struct Case {
        std::string format;
        Args options;
        int modulePixels; // what the options ask for
        int border;
        std::optional<std::pair<QRgb, QRgb>> colours; // dark, light: exact, or as the colour table makes them
        int bmpBits = 0;
    };
    const Case cases[] = {
        {"bmp", {"--depth", "1", "--module", "3", "--border", "0"}, 3, 0, {{0x000000, 0xFFFFFF}}, 1},
        {"bmp", {"--depth=4", "--module", "5", "--border", "2"}, 5, 2, {{0x000000, 0xFFFFFF}}, 4},
        {"bmp", {"--depth", "8", "--fg", "#202060", "--bg", "#F0F0E0"}, 8, 4, std::nullopt, 8},
        {"bmp",
         {"--module", "1", "--border", "1", "--fg", "#1A2B3C", "--bg", "#F0E0D0"},
         1,
         1,
         {{0x1A2B3C, 0xF0E0D0}},
         24},
        {"bmp", {"--depth", "32", "--fg", "#0a1B2c", "--bg", "#FfEeDd"}, 8, 4, {{0x0A1B2C, 0xFFEEDD}}, 32},
        {"png", {"--module", "2", "--fg", "#123456", "--bg", "#FEDCBA"}, 2, 4, {{0x123456, 0xFEDCBA}}},
        {"png", {}, 8, 4, {{0x000000, 0xFFFFFF}}},
        {"svg", {"--border", "3", "--fg", "#003300", "--bg", "#EEFFEE"}, 4, 3, {{0x003300, 0xEEFFEE}}},
        {"svg", {"--border=0", "--module", "20"}, 4, 0, {{0x000000, 0xFFFFFF}}}, // --module: bmp and png only
    };
    const std::pair<std::string, Args> texts[] = {
        {"HELLO WORLD", {"-l", "M"}},
        {"https://example.org/t/1234?q=Tessara 中文 ✓", {"-l", "H", "-v", "7"}},
    };
    TempFolder folder;
    for (const auto& [text, symbolArgs] : texts) {
        const JsonSymbol symbol = jsonOf(concat(symbolArgs, {text}));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.format + " " + std::to_string(c.bmpBits) + " " + std::to_string(symbol.moduleCount) +
                         " modules, options " + ::testing::PrintToString(c.options));
            const std::string target = folder / ("symbol." + c.format);
            const ProcessResult run =
                runTessara(concat(concat({"encode", "-f", c.format, "-o", target}, symbolArgs), c.options), text);
            ASSERT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(run.out + run.err, "");
            const std::string bytes = readFile(target);
            if (c.bmpBits != 0) {
                ASSERT_GE(bytes.size(), 54u);
                EXPECT_EQ(bytes.substr(0, 2), "BM");
                EXPECT_EQ(littleEndian(bytes, 28, 2), static_cast<std::uint32_t>(c.bmpBits));
            }
            if (c.format == "svg") {
                EXPECT_NE(bytes.find("shape-rendering=\"crispEdges\""), std::string::npos);
                EXPECT_NE(bytes.find(" viewBox=\"0 0 " + std::to_string(symbol.moduleCount + 2 * c.border)),
                          std::string::npos);
            }

            const QImage image = readPicture(bytes, c.format, c.modulePixels);
            ASSERT_FALSE(image.isNull());
            // Dark: the corner of the upper left finder pattern; light: the ring inside it.
            const int corner = c.border * c.modulePixels;
            const auto [dark, light] =
                c.colours.value_or(std::pair{image.pixel(corner, corner) & 0xFFFFFF,
                                             image.pixel(corner + c.modulePixels, corner + c.modulePixels) & 0xFFFFFF});
            EXPECT_EQ(compareWithModules(image, symbol, c.border, c.modulePixels, dark, light), "");
            // A symbol without a border is read with a quiet zone of its light colour around it.
            EXPECT_EQ(decodePicture(image, c.modulePixels, c.border > 0, light), text);
        }
    }
}

TEST(EncodePicture, FormatFollowsTheOutputFileExtensionUnlessGiven) {
    struct Case {
        std::string name;
        Args format;
        std::string starts; // the first bytes of the file
    };
    const Case cases[] = {
        {"a.bmp", {}, "BM"},
        {"b.PNG", {}, "\x89PNG\r\n"},
        {"c.Svg", {}, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "},
        {"d.JSON", {}, "{\"version\":1,"},
        {"e.txt", {}, "\u2588\u2588\u2588"},
        {"f.gif", {}, "\u2588\u2588\u2588"},
        {"png", {}, "\u2588\u2588\u2588"},
        {".png", {}, "\u2588\u2588\u2588"},
        {"g.png.txt", {}, "\u2588\u2588\u2588"},
        {"h.png", {"-f", "json"}, "{\"version\":1,"},
        {"i.txt", {"--format=PNG"}, "\x89PNG\r\n"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult run = runTessara(concat({"encode", "-o", folder / c.name, "HELLO"}, c.format));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(readFile(folder / c.name).starts_with(c.starts));
    }
}

TEST(EncodePicture, PicturesGoToStandardOutputOnlyWhenItIsNotATerminal) {
    TempFolder folder;
    for (const std::string format : {"bmp", "png", "svg"}) {
        SCOPED_TRACE(format);
        const std::string target = folder / ("symbol." + format);
        ASSERT_EQ(runTessara({"encode", "-f", format, "-o", target, "HELLO"}).exitCode, 0);
        const ProcessResult piped = runTessara({"encode", "-f", format, "HELLO"});
        EXPECT_EQ(piped.exitCode, 0) << piped.err;
        EXPECT_EQ(piped.out, readFile(target));
        EXPECT_EQ(runTessara({"encode", "-f", format, "-o", "-", "HELLO"}).out, piped.out);

        const ProcessResult onTerminal =
            runTessara({"encode", "-f", format, "HELLO"}, {}, RunOptions{.terminal = true});
        if (format == "svg") {
            EXPECT_EQ(onTerminal.exitCode, 0) << onTerminal.err;
        } else {
            EXPECT_EQ(onTerminal.exitCode, 2);
            EXPECT_EQ(onTerminal.out, "");
            EXPECT_TRUE(onTerminal.err.starts_with("tessara: a " + std::string(format == "bmp" ? "BMP" : "PNG") +
                                                   " picture is not written to a terminal: name a file with -o FILE"))
                << onTerminal.err;
        }
    }
    const ProcessResult dashOnTerminal =
        runTessara({"encode", "-f", "png", "-o", "-", "HELLO"}, {}, RunOptions{.terminal = true});
    EXPECT_EQ(dashOnTerminal.exitCode, 2);
    // The terminal does not stop a file, nor the text formats.
    EXPECT_EQ(runTessara({"encode", "-o", folder / "t.png", "HELLO"}, {}, RunOptions{.terminal = true}).exitCode, 0);
    EXPECT_EQ(runTessara({"encode", "HELLO"}, {}, RunOptions{.terminal = true}).exitCode, 0);
}

TEST(EncodePicture, BadPictureOptionsAreUsageErrors) {
    struct Case {
        Args options;
        std::string message; // contained in standard error
    };
    const Case cases[] = {
        {{"-f", "gif"}, "unknown format 'gif' for -f (txt, json, bmp, png or svg)"},
        {{"--format="}, "unknown format '' for --format"},
        {{"--module", "0"}, "invalid module size '0' for --module (1 to 1000 pixels)"},
        {{"--module", "1001"}, "invalid module size '1001'"},
        {{"--module", "8px"}, "invalid module size '8px'"},
        {{"--module", " 8"}, "invalid module size ' 8'"},
        {{"--border", "-1"}, "invalid border '-1' for --border (0 to 100 modules)"},
        {{"--border", "101"}, "invalid border '101'"},
        {{"--border="}, "invalid border ''"},
        {{"--fg", "red"}, "invalid colour 'red' for --fg (#RRGGBB, six hex digits)"},
        {{"--fg", "#12345"}, "invalid colour '#12345'"},
        {{"--fg", "#1234567"}, "invalid colour '#1234567'"},
        {{"--fg", "#GG0000"}, "invalid colour '#GG0000'"},
        {{"--fg", "123456"}, "invalid colour '123456'"},
        {{"--bg", "#fff"}, "invalid colour '#fff' for --bg"},
        {{"--bg", "#-12345"}, "invalid colour '#-12345'"},
        {{"--depth", "16"}, "invalid bit depth '16' for --depth (1, 4, 8, 24 or 32)"},
        {{"--depth", "2"}, "invalid bit depth '2'"},
        {{"--depth", "64"}, "invalid bit depth '64'"},
        {{"--depth", "24bit"}, "invalid bit depth '24bit'"},
        {{"--depth"}, "option '--depth' needs a value"},
        // Version 1 with the border is 29 modules: 29 x 283 = 8207 pixels.
        {{"-f", "png", "--module", "283"},
         "the picture would be 8207 x 8207 pixels (29 modules with the border, 283 pixels each), more than the "
         "largest side of 8192 pixels"},
        {{"-f", "bmp", "--module", "1000", "--border", "0"}, "21000 x 21000 pixels"},
        {{"-f", "svg", "--fg", "#FFFFFF"}, "--fg and --bg are the same colour (#ffffff): the symbol would not show"},
        {{"-f", "png", "--fg", "#123456", "--bg", "#123456"}, "--fg and --bg are the same colour (#123456)"},
        // Yellow and white both become white at one bit per pixel.
        {{"-f", "bmp", "--depth", "1", "--fg", "#FFFF00"},
         "at --depth 1 the colours #ffff00 and #ffffff both become #ffffff"},
    };
    TempFolder folder;
    const std::string target = folder / "symbol.out";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ProcessResult run = runTessara(concat({"encode", "-o", target, "HELLO"}, c.options));
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.starts_with("tessara: ")) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("Try 'tessara encode --help'."), std::string::npos) << run.err;
        EXPECT_TRUE(fs::is_empty(folder.path()));
    }
    // An svg has no pixels: --module does not limit it.
    EXPECT_EQ(runTessara({"encode", "-f", "svg", "--module", "283", "-o", target, "HELLO"}).exitCode, 0);
}

TEST(EncodePicture, FailedWritesLeaveTheOldFileAndNothingElse) {
    TempFolder folder;
    const std::string target = folder / "symbol";
    writeFile(target, "old");
    ::chmod(target.c_str(), 0640);
    const std::set<std::string> before = listFolder(folder.path());
    for (const std::string format : {"bmp", "png", "svg"}) {
        SCOPED_TRACE(format);
        // The file system refuses more than 100 bytes.
        const ProcessResult tooLarge =
            runTessara({"encode", "-f", format, "-o", target, "HELLO"}, {}, RunOptions{.fileSizeLimit = 100});
        EXPECT_EQ(tooLarge.exitCode, 3);
        EXPECT_TRUE(tooLarge.err.starts_with("tessara: cannot write '" + target + "': ")) << tooLarge.err;
        EXPECT_EQ(tooLarge.out, "");
        EXPECT_EQ(readFile(target), "old");
        EXPECT_EQ(listFolder(folder.path()), before);

        const ProcessResult full = runTessara({"encode", "-f", format, "-o", "/dev/full", "HELLO"});
        EXPECT_EQ(full.exitCode, 3);
        EXPECT_EQ(full.err, "tessara: cannot write '/dev/full': No space left on device\n");

        const std::string inMissing = folder / ("missing/symbol." + format);
        const ProcessResult noFolder = runTessara({"encode", "-o", inMissing, "HELLO"});
        EXPECT_EQ(noFolder.exitCode, 3);
        EXPECT_EQ(noFolder.err, "tessara: cannot write '" + inMissing + "': No such file or directory\n");
        EXPECT_EQ(listFolder(folder.path()), before);

        // A text that cannot be encoded leaves the file too.
        EXPECT_EQ(runTessara({"encode", "-f", format, "-o", target, std::string(3000, 'a')}).exitCode, 1);
        EXPECT_EQ(readFile(target), "old");
    }
    if (::geteuid() != 0) { // permissions do not hold for root
        const fs::path locked = folder.path() / "locked";
        fs::create_directory(locked);
        ::chmod(locked.c_str(), 0555);
        const std::string inLocked = (locked / "symbol.png").string();
        const ProcessResult denied = runTessara({"encode", "-o", inLocked, "HELLO"});
        EXPECT_EQ(denied.exitCode, 3);
        EXPECT_EQ(denied.err, "tessara: cannot write '" + inLocked + "': Permission denied\n");
        EXPECT_TRUE(fs::is_empty(locked));
        ::chmod(locked.c_str(), 0755);
        fs::remove(locked);
    }

    // Success replaces the file and keeps its permissions.
    for (const std::string format : {"bmp", "png", "svg"}) {
        const ProcessResult done = runTessara({"encode", "-f", format, "-o", target, "HELLO"});
        EXPECT_EQ(done.exitCode, 0) << done.err;
        EXPECT_EQ(readFile(target), runTessara({"encode", "-f", format, "HELLO"}).out);
        EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
        EXPECT_EQ(listFolder(folder.path()), before);
    }
}
