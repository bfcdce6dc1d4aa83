// Pictures from `tessara encode`: BMP at every bit depth, PNG and SVG, read back by Qt (SVG rendered
// by Qt SVG) and decoded by zxing-cpp; their exact pixels against the symbol's json modules; the
// options that shape them; standard output and terminals; failed writes; the printed size (--size,
// --dpi, pdf read back by poppler's tools) and the logo and background pictures.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ProcessRunner.h"
#include "QtSymbolReader.h"
#include "SymbolCheck.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

// The walk goes into subfolders, and a set does not depend on the order in which the file system
// lists entries. Two calls can therefore be compared directly, and a temporary file left anywhere
// below the folder shows up as an extra name.
std::set<std::string> listFolder(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(entry.path(), folder).string());
    return names;
}

// The first list is taken by value, so the caller's own list stays as it was. The second list
// lands at the end, which some callers need: an option without its value has to be the last
// argument to be seen as incomplete.
Args concat(Args args, const Args& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Reads size bytes as an unsigned number with the lowest byte first; size may be at most 4, or the
// upper bytes are shifted out. An offset beyond the end makes at() throw, so callers check the
// length first.
std::uint32_t littleEndian(const std::string& bytes, std::size_t offset, int size) {
    std::uint32_t value = 0;
    // Starts at the highest byte and shifts it up as the lower ones follow: the bytes 18 00 (hex)
    // give 0 after the first step and 0x18 = 24 after the second. The cast matters where char is
    // signed, since a byte from 0x80 up would otherwise set all the bits above it.
    for (int k = size - 1; k >= 0; --k)
        value = value << 8 | static_cast<unsigned char>(bytes.at(offset + static_cast<std::size_t>(k)));
    return value;
}

// The file as Qt reads it; an SVG rendered at renderScale pixels per user unit.
QImage readPicture(const std::string& bytes, const std::string& format, int renderScale = 4) {
    const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // The conversion gives pictures of every bit depth the same pixel layout, so a palette file
    // and a 32 bit file compare alike. Data that Qt cannot read stays a null image, which callers
    // test with isNull(). renderScale plays no part here.
    if (format != "svg")
        return QImage::fromData(data, format == "bmp" ? "BMP" : "PNG").convertToFormat(QImage::Format_RGB32);
    QSvgRenderer renderer(data);
    // Gives the same null image as an unreadable raster picture, so callers need one check for all
    // formats.
    if (!renderer.isValid())
        return {};
    // For an SVG whose width and height are its module count, the scale is the number of pixels
    // per module: 29 units at scale 4 give 116 x 116 pixels. That lets the SVG go through the same
    // pixel comparison as the raster formats.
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
    // Fast transformation repeats pixels without smoothing, so the enlarged modules keep hard
    // edges and exact colours. Modules of 3 pixels become 12, while those of 4 or more are left as
    // they are.
    if (modulePixels < 4) {
        scale = 4;
        image = image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    // The width is in pixels of the enlarged image, so the scale has to be part of it: 3 pixel
    // modules without a border give 4 x 3 x 4 = 48 pixels, which is four modules of 12.
    const int quietZone = bordered ? 0 : 4 * modulePixels * scale;
    const testkit::SymbolReading reading = testkit::readSymbol(image, QRect(), quietZone, QColor(light));
    // An empty optional differs from every expected text, even an empty one, so a failed reading
    // cannot pass for a decoded text.
    if (!reading.valid)
        return std::nullopt;
    return reading.text;
}

// Every pixel of the picture is the colour of its module: side (N + 2 x border) x modulePixels,
// each module modulePixels square, light border. Returns a description of the first fault.
std::string compareWithModules(const QImage& image, const JsonSymbol& symbol, int border, int modulePixels, QRgb dark,
                               QRgb light) {
    // With 21 modules, a border of 4 and 8 pixels per module the side is (21 + 8) x 8 = 232. The
    // size is checked first because the loops below read every pixel up to this side.
    const int side = (symbol.moduleCount + 2 * border) * modulePixels;
    if (image.width() != side || image.height() != side)
        return "size " + std::to_string(image.width()) + " x " + std::to_string(image.height()) + ", expected " +
               std::to_string(side);
    // With equal colours each pixel would match whatever the modules say. This guards above all
    // the callers that take both colours from the picture itself.
    if (dark == light)
        return "dark and light modules have the same colour";
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Dividing before subtracting the border keeps the division on non-negative numbers.
            // With 8 pixel modules and a border of 4, x = 31 gives 3 - 4 = -1, still border, and x
            // = 32 gives column 0.
            const int column = x / modulePixels - border;
            const int row = y / modulePixels - border;
            const bool inside = column >= 0 && row >= 0 && column < symbol.moduleCount && row < symbol.moduleCount;
            // The inside test has to come first: it keeps border positions, whose row or column is
            // negative or too large, from indexing the modules.
            const QRgb expected = inside && symbol.modules[row][column] == '1' ? dark : light;
            // The mask drops the alpha byte. Pixels of an RGB32 image carry 0xFF there, while the
            // expected colours are often written as plain 0xRRGGBB.
            if ((image.pixel(x, y) & 0xFFFFFF) != (expected & 0xFFFFFF))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                       QColor(image.pixel(x, y)).name().toStdString() + ", expected " +
                       QColor(expected).name().toStdString();
        }
    }
    return {};
}

// Runs the encoder with the same symbol options as the picture, so both describe the same symbol.
// It uses EXPECT because ASSERT returns without a value and does not compile in a function that
// returns one. A failed run or unparsable output yields a default symbol, and the caller's
// comparison then reports the mismatch.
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
        // For an svg this is the scale at which the test renders it, so it stays 4 even in the
        // case that passes --module 20.
        int modulePixels; // what the options ask for
        int border;
        // Left empty for the 8 bit case, whose colours are then taken from the picture. The test
        // in that case proves that two distinct colours are used consistently, not which ones they
        // are.
        std::optional<std::pair<QRgb, QRgb>> colours; // dark, light: exact, or as the colour table makes them
        // Zero marks the formats that have no BMP header to check.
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
    // The second text contains characters outside ASCII, so it also checks that UTF-8 survives
    // encoding and decoding.
    const std::pair<std::string, Args> texts[] = {
        {"HELLO WORLD", {"-l", "M"}},
        {"https://example.org/t/1234?q=Tessara 中文 ✓", {"-l", "H", "-v", "7"}},
    };
    TempFolder folder;
    for (const auto& [text, symbolArgs] : texts) {
        // One symbol serves all cases of a text, because the picture options may change size and
        // colours but not the modules.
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
                // A BMP begins with a 14 byte file header and a 40 byte info header, 54 bytes
                // together. The bits per pixel are a two byte field 14 bytes into the second
                // header, hence offset 28 below. The assertion keeps those reads within the data.
                ASSERT_GE(bytes.size(), 54u);
                EXPECT_EQ(bytes.substr(0, 2), "BM");
                EXPECT_EQ(littleEndian(bytes, 28, 2), static_cast<std::uint32_t>(c.bmpBits));
            }
            if (c.format == "svg") {
                EXPECT_NE(bytes.find("shape-rendering=\"crispEdges\""), std::string::npos);
                EXPECT_NE(bytes.find(" viewBox=\"0 0 " + std::to_string(symbol.moduleCount + 2 * c.border)),
                          std::string::npos);
            }

            // Raster pictures come back at their own size; the last argument makes the svg match
            // them, with modulePixels pixels for each module.
            const QImage image = readPicture(bytes, c.format, c.modulePixels);
            ASSERT_FALSE(image.isNull());
            // Dark: the corner of the upper left finder pattern; light: the ring inside it.
            const int corner = c.border * c.modulePixels;
            // Takes the first pixel of module (0, 0) and of module (1, 1), which are dark and
            // light in every symbol. With a border of 4 and 8 pixel modules these are pixels (32,
            // 32) and (40, 40).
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
    // The extension is matched without regard to case, and only its last part counts, so g.png.txt
    // is text. Unknown extensions, names without one and the bare name .png fall back to text as
    // well, and an explicit format wins over the name. In the PNG signature the escape \x89 ends
    // before the P, as P is no hex digit.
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
        // The format options come after the text, so the case also shows that options are still
        // recognised behind it.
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
        // Comparing whole files requires two runs with the same input to give identical bytes, so
        // nothing that varies from run to run, such as a time stamp, may enter a picture.
        EXPECT_EQ(piped.out, readFile(target));
        EXPECT_EQ(runTessara({"encode", "-f", format, "-o", "-", "HELLO"}).out, piped.out);

        const ProcessResult onTerminal =
            runTessara({"encode", "-f", format, "HELLO"}, {}, RunOptions{.terminal = true});
        // An svg is text, so a terminal can show it; the two binary formats have to be refused
        // before a single byte is written.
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
    // Naming standard output explicitly with a dash does not override the refusal.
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
    // Each case sits close to a limit or a spelling rule. For the pixel limit, 29 x 282 = 8178
    // still fits into 8192, so 283 is the smallest module size refused at this border. The svg
    // case needs only --fg, since white is already the default background.
    const Case cases[] = {
        {{"-f", "gif"}, "unknown format 'gif' for -f (txt, json, bmp, png, svg or pdf)"},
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
    // The extension belongs to no picture format, so cases without -f run as text. Their options
    // are refused all the same: a bad value is an error even where the format would not use it.
    const std::string target = folder / "symbol.out";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The options have to come last. The case with a bare --depth relies on nothing following
        // it, as the next argument would be taken for its value.
        const ProcessResult run = runTessara(concat({"encode", "-o", target, "HELLO"}, c.options));
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.starts_with("tessara: ")) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("Try 'tessara encode --help'."), std::string::npos) << run.err;
        // The options must be judged before the output file is created. The folder is shared by
        // all cases, so a file left by one would make the later ones fail too; the successful run
        // therefore comes after the loop.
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
    // Holds just the target. Each later comparison with it would reveal a temporary file that a
    // failed or finished write left behind.
    const std::set<std::string> before = listFolder(folder.path());
    for (const std::string format : {"bmp", "png", "svg"}) {
        SCOPED_TRACE(format);
        // The file system refuses more than 100 bytes.
        const ProcessResult tooLarge =
            runTessara({"encode", "-f", format, "-o", target, "HELLO"}, {}, RunOptions{.fileSizeLimit = 100});
        // Exit code 3 stands for files that cannot be read or written, as opposed to 2 for wrong
        // usage and 1 for a text that cannot be encoded.
        EXPECT_EQ(tooLarge.exitCode, 3);
        EXPECT_TRUE(tooLarge.err.starts_with("tessara: cannot write '" + target + "': ")) << tooLarge.err;
        EXPECT_EQ(tooLarge.out, "");
        EXPECT_EQ(readFile(target), "old");
        EXPECT_EQ(listFolder(folder.path()), before);

        // /dev/full is a Linux device that accepts being opened but fails each write with "no
        // space left", so the error appears only while writing.
        const ProcessResult full = runTessara({"encode", "-f", format, "-o", "/dev/full", "HELLO"});
        EXPECT_EQ(full.exitCode, 3);
        EXPECT_EQ(full.err, "tessara: cannot write '/dev/full': No space left on device\n");

        const std::string inMissing = folder / ("missing/symbol." + format);
        // No -f is given here; the format comes from the extension of the path.
        const ProcessResult noFolder = runTessara({"encode", "-o", inMissing, "HELLO"});
        EXPECT_EQ(noFolder.exitCode, 3);
        EXPECT_EQ(noFolder.err, "tessara: cannot write '" + inMissing + "': No such file or directory\n");
        EXPECT_EQ(listFolder(folder.path()), before);

        // A text that cannot be encoded leaves the file too.
        EXPECT_EQ(runTessara({"encode", "-f", format, "-o", target, std::string(3000, 'a')}).exitCode, 1);
        // 3000 lower-case letters need byte mode, and the largest QR symbol holds 2953 bytes even
        // at the lowest correction level. The encoder thus fails before there is anything to
        // write.
        EXPECT_EQ(readFile(target), "old");
    }
    if (::geteuid() != 0) { // permissions do not hold for root
        const fs::path locked = folder.path() / "locked";
        // A folder without write permission refuses new files, so this covers a failure at
        // creation, while the cases above fail during writing or because the path does not exist.
        fs::create_directory(locked);
        ::chmod(locked.c_str(), 0555);
        const std::string inLocked = (locked / "symbol.png").string();
        const ProcessResult denied = runTessara({"encode", "-o", inLocked, "HELLO"});
        EXPECT_EQ(denied.exitCode, 3);
        EXPECT_EQ(denied.err, "tessara: cannot write '" + inLocked + "': Permission denied\n");
        EXPECT_TRUE(fs::is_empty(locked));
        ::chmod(locked.c_str(), 0755);
        // The folder has to go again, because the listings below are compared with the one taken
        // before it existed.
        fs::remove(locked);
    }

    // Success replaces the file and keeps its permissions.
    for (const std::string format : {"bmp", "png", "svg"}) {
        // These runs have to follow the failure cases, which depend on the old content still being
        // there. The target has no extension, so -f alone decides the format.
        const ProcessResult done = runTessara({"encode", "-f", format, "-o", target, "HELLO"});
        EXPECT_EQ(done.exitCode, 0) << done.err;
        EXPECT_EQ(readFile(target), runTessara({"encode", "-f", format, "HELLO"}).out);
        // The mode was set by chmod at the start. A write that put a new file in place of the old
        // one without copying its mode would normally show a different one here.
        EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
        EXPECT_EQ(listFolder(folder.path()), before);
    }
}

// Printed size: --size, --dpi, pdf, and the pictures of --logo and --background.
namespace {

// The exit code stays -1 when the command did not end normally, so a check for 0 fails then too.
struct ToolResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a poppler tool; arguments are paths of the test's own folder, quoted for the shell.
ToolResult runTool(const std::string& command, const fs::path& folder) {
    // Both names are fixed, so each call overwrites the output of the one before; the text is
    // returned as strings and the files are not needed afterwards.
    const fs::path out = folder / "tool.out";
    const fs::path err = folder / "tool.err";
    // The shell strips the single quotes around the paths, so no path may contain one itself. The
    // result is a wait status rather than an exit code and has to be unpacked below. If the tool
    // is not installed the shell exits with 127, which callers report as a failure.
    const int status = std::system((command + " >'" + out.string() + "' 2>'" + err.string() + "'").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(out), readFile(err)};
}

// Every entry of the PDF's cross-reference table points at its object ("N 0 obj"), and startxref
// at the table. Returns a description of the first fault.
std::string checkCrossReferences(const std::string& pdf) {
    // Searches from the end, because the last startxref is the one a PDF reader follows. The
    // number after it begins 10 characters on, the length of the keyword and its line break.
    const std::size_t start = pdf.rfind("startxref\n");
    if (start == std::string::npos)
        return "no startxref";
    const std::size_t table = std::stoul(pdf.substr(start + 10));
    if (pdf.compare(table, 5, "xref\n") != 0)
        return "startxref points at no table";
    // After "xref" comes a line with the first object number and the number of entries, such as "0
    // 6". The search skips that line, leaving the position at the first entry. Only this one
    // section of the table is walked.
    std::size_t line = pdf.find('\n', table + 5) + 1;
    const int first = std::stoi(pdf.substr(table + 5));
    const int count = std::stoi(pdf.substr(pdf.find(' ', table + 5) + 1));
    // Entries have a fixed length of 20 bytes: ten digits of offset, a space, five digits of
    // generation, a space, the type letter at position 17 and a two byte line end. Stepping by 20
    // therefore reaches each one without searching.
    for (int k = 0; k < count; ++k, line += 20) {
        // Entries of type f are free and point at no object, so they are passed over; k still
        // counts them, which keeps the object numbers right.
        if (pdf[line + 17] != 'n')
            continue;
        const std::size_t offset = std::stoul(pdf.substr(line, 10));
        const std::string object = std::to_string(first + k) + " 0 obj";
        if (pdf.compare(offset, object.size(), object) != 0)
            return "object " + std::to_string(first + k) + " is not at offset " + std::to_string(offset);
    }
    return {};
}

// A solid-colour PNG of the given size in the folder.
std::string solidPicture(const TempFolder& folder, const std::string& name, QRgb colour, QSize size = {16, 16}) {
    // RGB32 ignores the alpha byte, so colours can be given as plain 0xRRGGBB. The format is named
    // in save(), so the content is PNG whatever extension the name has.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const std::string path = folder / name;
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    return path;
}

} // namespace

TEST(EncodePrint, RastersAtSizeAndDpiHaveWholeModulesAndRecordTheResolution) {
    struct Case {
        std::string format;
        Args options;
        double sizeMm;
        int dpi;
        // 30 mm over 29 modules is 1.034 mm each, or 12.2 pixels at 300 dpi, so 12; 52.5 mm at 150
        // dpi gives 10.7, so 11. The cases that leave out one option expect the defaults of 30 mm
        // and 300 dpi.
        int modulePixels; // round(size / (N + 8) x dpi / 25.4), at least 1
    };
    // HELLO WORLD at M is version 1: 21 modules, 29 with the quiet zone.
    const Case cases[] = {
        {"png", {"--size", "30", "--dpi", "300"}, 30, 300, 12},
        {"bmp", {"--size=30", "--dpi=300", "--depth", "1"}, 30, 300, 12},
        {"png", {"--size", "30"}, 30, 300, 12},
        {"png", {"--dpi", "600"}, 30, 600, 24},
        {"bmp", {"--size", "52.5", "--dpi", "150", "--fg", "#123456", "--bg", "#FEDCBA"}, 52.5, 150, 11},
        {"png", {"--size", "5", "--dpi", "72"}, 5, 72, 1}, // 0.49 pixels: one
    };
    const std::string text = "HELLO WORLD";
    const JsonSymbol symbol = jsonOf({"-l", "M", text});
    // The factor 29 used below holds only for a 21 module symbol, so the test stops here if the
    // encoder chooses another size.
    ASSERT_EQ(symbol.moduleCount, 21);
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format + " " + ::testing::PrintToString(c.options));
        const std::string target = folder / ("symbol." + c.format);
        const ProcessResult run = runTessara(concat({"encode", "-l", "M", "-o", target, text}, c.options));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const QImage image = readPicture(readFile(target), c.format);
        ASSERT_FALSE(image.isNull());
        const int side = 29 * c.modulePixels;
        EXPECT_EQ(image.width(), side);
        EXPECT_EQ(image.height(), side);
        // Both formats store the resolution as a whole number of pixels per metre: 300 / 0.0254 =
        // 11811.02 is recorded as 11811, and 72 dpi as 2835.
        const int dotsPerMetre = static_cast<int>(std::lround(c.dpi / 0.0254));
        EXPECT_EQ(image.dotsPerMeterX(), dotsPerMetre);
        EXPECT_EQ(image.dotsPerMeterY(), dotsPerMetre);
        // Printed at its resolution the side is off by at most half a pixel per module, unless the
        // modules had to grow to one pixel.
        const double exactModule = c.sizeMm / 29 * c.dpi / 25.4;
        // Rounding moves a module by at most half a pixel, and the error adds up over 29 of them.
        // At 30 mm and 300 dpi the exact side is 354.3 pixels and the picture has 348, well within
        // 14.5. Below half a pixel the minimum of one applies and the bound no longer holds.
        if (exactModule >= 0.5) {
            EXPECT_LE(std::abs(side - exactModule * 29), 29 * 0.5);
        }
        // The colours are read from the first pixel of the symbol, behind the four module border,
        // and from the corner of the border. One comparison then serves the cases with and without
        // colour options.
        const QRgb dark = image.pixel(4 * c.modulePixels, 4 * c.modulePixels) & 0xFFFFFF;
        const QRgb light = image.pixel(0, 0) & 0xFFFFFF;
        EXPECT_EQ(compareWithModules(image, symbol, 4, c.modulePixels, dark, light), "");
        EXPECT_EQ(decodePicture(image, c.modulePixels, true, light), text);
    }
}

TEST(EncodePrint, PdfPageIsExactlyTheSizeAndPrintsAtActualSize) {
    struct Case {
        Args options;
        // Kept as text because it is matched against pdfinfo's output, which shows six significant
        // digits: 30 / 25.4 x 72 is printed as 85.0394.
        std::string points; // pdfinfo's page side: size / 25.4 x 72
        // Zero without a logo or background means that the modules are drawn as vectors and not
        // embedded as a picture.
        int images;         // embedded raster pictures
    };
    TempFolder folder;
    const std::string logo = solidPicture(folder, "logo.png", 0xCC2020);
    // The background is 3 x 5 pixels on purpose unequal to the page's shape; the page has to stay
    // square regardless.
    const std::string background = solidPicture(folder, "back.png", 0xFFF4D0, {3, 5});
    const Case cases[] = {
        {{}, "85.0394", 0},
        {{"--size", "52.5", "--border", "2"}, "148.819", 0},
        {{"--size", "1000"}, "2834.65", 0},
        {{"--logo", logo}, "85.0394", 1},
        {{"--logo", logo, "--background", background, "--size", "40"}, "113.386", 2},
    };
    const std::string text = "https://example.org/t/1234?q=Tessara";
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        const std::string target = folder / "symbol.pdf";
        // Level H can restore about 30 percent of the symbol's codewords, which lets the cases
        // with a logo over the modules still be read.
        const ProcessResult run = runTessara(concat({"encode", "-l", "H", "-o", target, text}, c.options));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string pdf = readFile(target);
        ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
        EXPECT_EQ(checkCrossReferences(pdf), "");
        const std::size_t catalog = pdf.find("/Type /Catalog");
        ASSERT_NE(catalog, std::string::npos);
        // This entry asks the viewer's print dialog for no scaling by default, without which a
        // page fitted to the paper would lose its exact size. The check below requires it to come
        // before the first closing bracket that follows the catalog's type.
        EXPECT_NE(pdf.find("/ViewerPreferences << /PrintScaling /None >>"), std::string::npos);
        EXPECT_LT(pdf.find("/PrintScaling /None"), pdf.find(">>", catalog + 15));

        const ToolResult info = runTool("pdfinfo '" + target + "'", folder.path());
        ASSERT_EQ(info.exitCode, 0) << info.err;
        // Poppler's tools report damage they can work around on standard error and may still
        // succeed, so silence is checked as well as the exit code.
        EXPECT_EQ(info.err, "");
        EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("Page size:       " + c.points + " x " + c.points + " pts\n"), std::string::npos)
            << info.out;

        const ToolResult images = runTool("pdfimages -list '" + target + "'", folder.path());
        ASSERT_EQ(images.exitCode, 0) << images.err;
        // The list opens with two heading lines, followed by one line per picture, so two pictures
        // make four lines.
        EXPECT_EQ(std::count(images.out.begin(), images.out.end(), '\n'), 2 + c.images) << images.out;

        // pdftoppm renders a metre-wide page too, but Qt won't read a picture that large back.
        for (const int dpi : std::stod(c.points) < 1000 ? std::vector<int>{300, 150} : std::vector<int>{}) {
            SCOPED_TRACE(dpi);
            // With -singlefile pdftoppm adds .png to this name but no page number, hence the
            // extension when the file is read back.
            const std::string page = folder / "page";
            const ToolResult render =
                runTool("pdftoppm -r " + std::to_string(dpi) + " -png -singlefile '" + target + "' '" + page + "'",
                        folder.path());
            ASSERT_EQ(render.exitCode, 0) << render.err;
            const QImage image(QString::fromStdString(page + ".png"));
            ASSERT_FALSE(image.isNull());
            const double sizeMm = std::stod(c.points) / 72 * 25.4;
            // A page rarely measures a whole number of pixels: 30 mm at 300 dpi is 354.33, so the
            // rendered page may have 354 or 355.
            EXPECT_NEAR(image.width(), sizeMm / 25.4 * dpi, 1.0);
            EXPECT_EQ(testkit::readSymbol(image).text, text);
        }
    }
}

TEST(EncodePrint, SvgAtSizeIsInMillimetresAndOnePath) {
    TempFolder folder;
    const std::string text = "HELLO WORLD";
    const std::string target = folder / "symbol.svg";
    const ProcessResult run = runTessara({"encode", "-l", "M", "--size", "25.5", "-o", target, text});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string svg = readFile(target);
    // The view box counts modules while width and height are in millimetres, so the scaling is
    // left to the viewer and each module is exactly 25.5 / 29 mm, with no rounding to pixels.
    EXPECT_NE(svg.find(" width=\"25.5mm\" height=\"25.5mm\" viewBox=\"0 0 29 29\""), std::string::npos) << svg;
    // One rect for the background, one path for all the dark modules, no picture.
    EXPECT_EQ(svg.find("<path"), svg.rfind("<path"));
    EXPECT_EQ(svg.find("<image"), std::string::npos);
    const QImage image = readPicture(svg, "svg");
    ASSERT_FALSE(image.isNull());
    // With the border present, the value 4 only tells decodePicture not to enlarge the image; it
    // is not a measure of the rendered modules.
    EXPECT_EQ(decodePicture(image, 4, true, 0xFFFFFF), text);

    // The same symbol without --size is today's drawing, and the pixels of both agree.
    const ProcessResult plain = runTessara({"encode", "-l", "M", "-f", "svg", text});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_NE(plain.out.find(" width=\"29\" height=\"29\" viewBox=\"0 0 29 29\" shape-rendering=\"crispEdges\""),
              std::string::npos);
    QSvgRenderer sized(QByteArray::fromStdString(svg));
    // 116 is 29 modules at 4 pixels, the default scale of readPicture. The renderer stretches the
    // view box over the whole image, so the size in millimetres drops out and both drawings can be
    // compared pixel by pixel.
    QImage rendered(116, 116, QImage::Format_RGB32);
    QPainter painter(&rendered);
    sized.render(&painter);
    // Ends the drawing before the image is compared, while the painter object itself lives on to
    // the end of the test.
    painter.end();
    EXPECT_EQ(rendered, readPicture(plain.out, "svg"));
}

TEST(EncodePrint, LogoAndBackgroundShowWhereExpectedAndTheSymbolStillScans) {
    TempFolder folder;
    const QRgb logoColour = 0xCC2020;
    const QRgb backColour = 0xFFF0C0;
    const std::string logo = solidPicture(folder, "logo.png", logoColour, {30, 20});
    // Despite its name the file holds PNG data, as solidPicture writes nothing else, so the
    // encoder has to recognise the picture by its content.
    const std::string background = solidPicture(folder, "back.jpg", backColour);
    const std::string text = "https://example.org/t/1234?q=Tessara";
    const JsonSymbol symbol = jsonOf({"-l", "H", text});
    const int n = symbol.moduleCount;
    for (const std::string format : {"png", "bmp", "svg"}) {
        SCOPED_TRACE(format);
        const std::string target = folder / ("symbol." + format);
        const ProcessResult run = runTessara({"encode", "-l", "H", "--logo", logo, "--logo-size", "20", "--background",
                                              background, "--module", "10", "-o", target, text});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // --module 10 sets the raster size, and rendering the svg at 10 pixels per unit matches
        // it, so the positions below hold for all three formats.
        const QImage image = readPicture(readFile(target), format, 10);
        ASSERT_EQ(image.width(), (n + 8) * 10);
        // Adds up the differences of the three channels and allows 12 in total, enough for
        // rounding when colours are blended. Logo and background are 51 + 208 + 160 = 419 apart,
        // so they cannot be confused. Alpha is left out, so plain 0xRRGGBB constants work.
        const auto near = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) <= 12;
        };
        // The background in the quiet zone and in a light module, the logo over the centre only
        // (20 % of n modules), dark modules in the foreground colour.
        const int centre = image.width() / 2;
        const int half = n; // pixels: 20 % of n modules of 10 pixels, halved
        // The border covers pixels 0 to 39 and the first module 40 to 49. So (5, 5) lies in the
        // quiet zone, (45, 45) in the middle of the dark corner module and (55, 55) in the middle
        // of the light module (1, 1).
        EXPECT_TRUE(near(image.pixel(5, 5), backColour)) << std::hex << image.pixel(5, 5);
        EXPECT_TRUE(near(image.pixel(45 + 10, 45 + 10), backColour)); // the finder's light ring
        EXPECT_TRUE(near(image.pixel(45, 45), 0x000000));
        EXPECT_TRUE(near(image.pixel(centre, centre), logoColour));
        // Three pixels inside the corner of the logo's square. The logo picture is 30 x 20, so its
        // colour here shows that the whole square is filled and no strips are left along the
        // sides.
        EXPECT_TRUE(near(image.pixel(centre - half + 3, centre + half - 3), logoColour));
        // Six pixels beyond the edge the logo must have ended, on the left here and at the bottom
        // in the next check.
        EXPECT_FALSE(near(image.pixel(centre - half - 6, centre), logoColour));
        EXPECT_FALSE(near(image.pixel(centre, centre + half + 6), logoColour));
        EXPECT_EQ(testkit::readSymbol(image).text, text);
    }
}

TEST(EncodePrint, BadSizesAndPicturesAreRefused) {
    TempFolder folder;
    const std::string missing = folder / "missing.png";
    const std::string notPicture = folder / "notes.png";
    // The extension promises a PNG, so the failure has to come from reading the content.
    writeFile(notPicture, "not a picture");
    struct Case {
        Args options;
        int exitCode;
        std::string message; // part of standard error
    };
    // A size may hold digits and a decimal point only: 1e2 would be 100 and within range, yet is
    // refused. --module fixes the pixels directly and so excludes both --size and --dpi. At 1000
    // mm and 2400 dpi a module takes 3258 pixels, far too many for 29 of them.
    const Case cases[] = {
        {{"--size", "4.9"}, 2, "invalid size '4.9' for --size (5 to 1000 millimetres, decimals allowed)"},
        {{"--size", "1000.5"}, 2, "--size"},
        {{"--size", "1e2"}, 2, "--size"},
        {{"--size", "30mm"}, 2, "--size"},
        {{"--size", "."}, 2, "--size"},
        {{"--dpi", "71"}, 2, "invalid resolution '71' for --dpi (72 to 2400 dots per inch)"},
        {{"--dpi", "2401"}, 2, "--dpi"},
        {{"--logo-size", "41"}, 2, "--logo-size"},
        {{"--module", "4", "--size", "30"}, 2, "--module"},
        {{"--dpi", "300", "--module", "4"}, 2, "--module"},
        {{"--size", "1000", "--dpi", "2400"}, 2, "more than the largest side of 8192 pixels"},
        {{"--logo", missing}, 3, "cannot read the logo picture '" + missing + "'"},
        {{"--background", notPicture}, 3, "cannot read the background picture '" + notPicture + "'"},
    };
    for (const std::string format : {"png", "pdf"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(format + " " + ::testing::PrintToString(c.options));
            const std::string target = folder / ("symbol." + format);
            // Written anew for each case, since the one that succeeds for pdf replaces the file
            // and would spoil the check for the cases after it.
            writeFile(target, "old");
            const ProcessResult run = runTessara(concat({"encode", "-o", target, "HELLO"}, c.options));
            // The case is recognised by the limit in its message, so a change to that wording has
            // to be made here too.
            const bool rasterOnly = c.message.find("8192") != std::string::npos;
            if (rasterOnly && format == "pdf") { // a PDF of any size is a vector page
                EXPECT_EQ(run.exitCode, 0) << run.err;
                continue;
            }
            EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
            // The logo and background are read before the output is touched, so a picture that
            // cannot be read costs the user no existing file.
            EXPECT_EQ(readFile(target), "old");
        }
    }
}
