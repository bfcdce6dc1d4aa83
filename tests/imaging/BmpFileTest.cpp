// SaveBmp: the file layout at every bit count, the choice of bit count from the display depth,
// replacing files, failures that leave the old file alone, and symbols that still scan.
#include "BmpFile.h"
#include "BitmapEx.h"
#include "FileSizeLimit.h"
#include "ImagingTestSupport.h"
#include "QrEncoder.h"
#include "QtSymbolReader.h"

#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int pictureWidth = 57; // odd, so that every bit count needs row padding
constexpr int pictureHeight = 52;

// The test picture's colours and what each becomes at the bit counts with a colour table.
struct Swatch {
    QRgb colour;
    QRgb at1;
    QRgb at4;
    QRgb at8;
};
constexpr std::array<Swatch, 8> swatches{{
    {0x000000, 0x000000, 0x000000, 0x000000},
    {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
    {0xFF0000, 0x000000, 0xFF0000, 0xFF0000},
    {0x00FF00, 0x000000, 0x00FF00, 0x00FF00},
    {0x0000FF, 0x000000, 0x0000FF, 0x0000FF},
    {0xFFFF00, 0xFFFFFF, 0xFFFF00, 0xFFFF00},
    {0x646464, 0x000000, 0x808080, 0x666666}, // grey 100: dark grey at 4 bits, cube grey 102 at 8
    {0xC87828, 0x000000, 0x808000, 0xCC6633}, // (200, 120, 40): olive at 4 bits, cube (204, 102, 51) at 8
}};

// Bands that differ from row to row and column to column, so flipped or shifted rows show.
int swatchAt(int x, int y) {
    return (x / 5 + (y / 4) * 3) % static_cast<int>(swatches.size());
}

QImage testPicture() {
    QImage image(pictureWidth, pictureHeight, QImage::Format_RGB32);
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x)
            image.setPixel(x, y, 0xFF000000 | swatches[swatchAt(x, y)].colour);
    return image;
}

QRgb expectedColour(const Swatch& swatch, int bitCount) {
    switch (bitCount) {
    case 1:
        return swatch.at1;
    case 4:
        return swatch.at4;
    case 8:
        return swatch.at8;
    default:
        return swatch.colour;
    }
}

struct DepthCase {
    int depth;
    int bitCount;
    qint64 tableBytes;
    qint64 rowBytes;
    qint64 fileBytes;
};

void PrintTo(const DepthCase& c, std::ostream* os) {
    *os << "depth " << c.depth << " -> " << c.bitCount << " bits";
}

class BmpLayoutTest : public ::testing::TestWithParam<DepthCase> {};

// 57 x 52: at 32 bits 54 + 228 * 52 = 11910; at 24 bits rows of 171 + 1 bytes, 8998; at 8 bits the
// pixels start behind a 1024-byte table at 1078; at 4 bits 29 + 3, at 1 bit 8 bytes per row.
INSTANTIATE_TEST_SUITE_P(Depths, BmpLayoutTest,
                         ::testing::Values(DepthCase{0, 1, 8, 8, 478}, DepthCase{1, 1, 8, 8, 478},
                                           DepthCase{2, 4, 64, 32, 1782}, DepthCase{4, 4, 64, 32, 1782},
                                           DepthCase{5, 8, 1024, 60, 4198}, DepthCase{8, 8, 1024, 60, 4198},
                                           DepthCase{15, 24, 0, 172, 8998}, DepthCase{16, 24, 0, 172, 8998},
                                           DepthCase{24, 24, 0, 172, 8998}, DepthCase{25, 32, 0, 228, 11910},
                                           DepthCase{32, 32, 0, 228, 11910}));

TEST_P(BmpLayoutTest, HeaderTableRowsAndPixels) {
    const DepthCase c = GetParam();
    SeamScope scope(c.depth);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("picture.bmp");

    CBitmapEx bitmap;
    bitmap.setImage(testPicture());
    ASSERT_TRUE(bitmap.SaveBmp(path));
    EXPECT_TRUE(scope.seam.messages.empty());
    EXPECT_EQ(entries(dir.path()), QStringList{"picture.bmp"}); // no temporary file left

    const QByteArray bytes = readAll(path);
    ASSERT_EQ(bytes.size(), c.fileBytes);
    std::string into = "an earlier file";
    ASSERT_TRUE(bmpFileInto(into, testPicture(), c.bitCount));
    EXPECT_EQ(into, bytes.toStdString()); // the batch's form writes the same bytes
    const qint64 pixelOffset = 54 + c.tableBytes;
    EXPECT_EQ(bytes.left(2), "BM");
    EXPECT_EQ(le32(bytes, 2), c.fileBytes);
    EXPECT_EQ(le16(bytes, 6), 0);
    EXPECT_EQ(le16(bytes, 8), 0);
    EXPECT_EQ(le32(bytes, 10), pixelOffset);
    EXPECT_EQ(le32(bytes, 14), 40u);
    EXPECT_EQ(le32(bytes, 18), static_cast<std::uint32_t>(pictureWidth));
    EXPECT_EQ(le32(bytes, 22), static_cast<std::uint32_t>(pictureHeight)); // positive: bottom-up
    EXPECT_EQ(le16(bytes, 26), 1);
    EXPECT_EQ(le16(bytes, 28), c.bitCount);
    EXPECT_EQ(le32(bytes, 30), 0u);
    EXPECT_EQ(le32(bytes, 34), c.rowBytes * pictureHeight);
    for (int field = 38; field < 54; field += 4)
        EXPECT_EQ(le32(bytes, field), 0u) << "offset " << field;

    // Colour table entries are blue, green, red, 0.
    for (qint64 entry = 0; entry < c.tableBytes / 4; ++entry)
        EXPECT_EQ(bytes.at(54 + entry * 4 + 3), 0) << "entry " << entry;

    // Everything behind the last pixel of a row, unused bits of its last byte included, is zero.
    const qint64 usedBits = static_cast<qint64>(c.bitCount) * pictureWidth;
    for (int row = 0; row < pictureHeight; ++row) {
        const qint64 start = pixelOffset + row * c.rowBytes;
        if (usedBits % 8 != 0) {
            const auto last = static_cast<std::uint8_t>(bytes.at(start + usedBits / 8));
            EXPECT_EQ(last & (0xFFu >> (usedBits % 8)), 0u) << "row " << row;
        }
        for (qint64 at = (usedBits + 7) / 8; at < c.rowBytes; ++at)
            ASSERT_EQ(bytes.at(start + at), 0) << "row " << row << " byte " << at;
    }
    if (c.bitCount == 32) {
        for (int row = 0; row < pictureHeight; ++row)
            for (int x = 0; x < pictureWidth; ++x)
                ASSERT_EQ(bytes.at(pixelOffset + row * c.rowBytes + 4 * x + 3), 0);
    }

    // The file's bottom row is the picture's bottom row: the first 24-bit pixel is B, G, R of (0, 51).
    if (c.bitCount >= 24) {
        const QRgb bottomLeft = swatches[swatchAt(0, pictureHeight - 1)].colour;
        EXPECT_EQ(static_cast<std::uint8_t>(bytes.at(pixelOffset)), qBlue(bottomLeft));
        EXPECT_EQ(static_cast<std::uint8_t>(bytes.at(pixelOffset + 1)), qGreen(bottomLeft));
        EXPECT_EQ(static_cast<std::uint8_t>(bytes.at(pixelOffset + 2)), qRed(bottomLeft));
    }

    // Qt's own BMP reader sees the picture, each colour as its nearest table entry.
    const QImage back(path);
    ASSERT_FALSE(back.isNull());
    ASSERT_EQ(back.size(), QSize(pictureWidth, pictureHeight));
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x)
            ASSERT_EQ(back.pixel(x, y) & 0xFFFFFF, expectedColour(swatches[swatchAt(x, y)], c.bitCount))
                << "pixel (" << x << ", " << y << ")";
}

std::uint32_t tableEntry(const QByteArray& bytes, int index) {
    return le32(bytes, 54 + 4 * index); // 0x00RRGGBB as stored B, G, R, 0
}

TEST(BmpColourTables, MonochromeAndVga) {
    QTemporaryDir dir;
    CBitmapEx bitmap;
    bitmap.setImage(testPicture());
    {
        SeamScope scope(1);
        ASSERT_TRUE(bitmap.SaveBmp(dir.filePath("1.bmp")));
    }
    const QByteArray mono = readAll(dir.filePath("1.bmp"));
    EXPECT_EQ(tableEntry(mono, 0), 0x000000u);
    EXPECT_EQ(tableEntry(mono, 1), 0xFFFFFFu);
    {
        SeamScope scope(4);
        ASSERT_TRUE(bitmap.SaveBmp(dir.filePath("4.bmp")));
    }
    const QByteArray vga = readAll(dir.filePath("4.bmp"));
    constexpr std::array<std::uint32_t, 16> expected{0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                                     0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                                     0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(tableEntry(vga, i), expected[static_cast<std::size_t>(i)]) << "entry " << i;
}

TEST(BmpColourTables, FixedTableOf256) {
    SeamScope scope(8);
    QTemporaryDir dir;
    CBitmapEx bitmap;
    bitmap.setImage(testPicture());
    ASSERT_TRUE(bitmap.SaveBmp(dir.filePath("8.bmp")));
    const QByteArray bytes = readAll(dir.filePath("8.bmp"));

    constexpr std::array<std::uint32_t, 10> first{0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                                  0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
    constexpr std::array<std::uint32_t, 10> last{0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                                 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(tableEntry(bytes, i), first[static_cast<std::size_t>(i)]) << "entry " << i;
        EXPECT_EQ(tableEntry(bytes, 246 + i), last[static_cast<std::size_t>(i)]) << "entry " << 246 + i;
    }
    for (std::uint32_t r = 0; r < 6; ++r)
        for (std::uint32_t g = 0; g < 6; ++g)
            for (std::uint32_t b = 0; b < 6; ++b)
                EXPECT_EQ(tableEntry(bytes, static_cast<int>(10 + 36 * r + 6 * g + b)),
                          (51 * r) << 16 | (51 * g) << 8 | (51 * b));
    constexpr std::array<std::uint32_t, 20> greys{12,  24,  36,  49,  61,  73,  85,  97,  109, 121,
                                                  134, 146, 158, 170, 182, 194, 206, 219, 231, 243};
    for (int k = 0; k < 20; ++k) {
        const std::uint32_t grey = greys[static_cast<std::size_t>(k)];
        EXPECT_EQ(tableEntry(bytes, 226 + k), grey << 16 | grey << 8 | grey) << "entry " << 226 + k;
    }
}

// Many colours, ties included (64, 0, 0 lies halfway between black and dark red), checked against a
// plain search over the table the file carries: the index of the nearest entry, the lower on a tie.
TEST(BmpColourTables, EveryColourTakesItsNearestEntry) {
    QImage picture(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            picture.setPixel(x, y, qRgb(x, y, (x * 7 + y * 13) & 0xFF));
    picture.setPixel(0, 0, qRgb(64, 0, 0));
    CBitmapEx bitmap;
    bitmap.setImage(picture);

    for (const int bitCount : {1, 4, 8}) {
        SeamScope scope(bitCount);
        QTemporaryDir dir;
        ASSERT_TRUE(bitmap.SaveBmp(dir.filePath("colours.bmp")));
        const QByteArray bytes = readAll(dir.filePath("colours.bmp"));
        const int entries = 1 << bitCount;
        const qsizetype rowBytes = (bitCount * 256 + 31) / 32 * 4;
        const qsizetype pixels = 54 + 4 * entries;
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                const QRgb colour = picture.pixel(x, y);
                int best = 0;
                int bestDistance = INT32_MAX;
                for (int i = 0; i < entries; ++i) {
                    const std::uint32_t entry = tableEntry(bytes, i);
                    const int dr = qRed(colour) - static_cast<int>(entry >> 16 & 0xFF);
                    const int dg = qGreen(colour) - static_cast<int>(entry >> 8 & 0xFF);
                    const int db = qBlue(colour) - static_cast<int>(entry & 0xFF);
                    if (dr * dr + dg * dg + db * db < bestDistance) {
                        bestDistance = dr * dr + dg * dg + db * db;
                        best = i;
                    }
                }
                const qsizetype bit = static_cast<qsizetype>(x) * bitCount;
                const auto byte = static_cast<std::uint8_t>(bytes.at(pixels + (255 - y) * rowBytes + bit / 8));
                const int index = (byte >> (8 - bitCount - bit % 8)) & (entries - 1);
                ASSERT_EQ(index, best) << bitCount << " bits, pixel (" << x << ", " << y << ")";
            }
        }
    }
}

TEST(BmpFile, ResolutionIsWrittenInBothDirections) {
    SeamScope scope(24);
    QTemporaryDir dir;
    CBitmapEx bitmap;
    bitmap.setImage(testPicture());
    bitmap.setPixelsPerMetre(3780);
    ASSERT_TRUE(bitmap.SaveBmp(dir.filePath("dpi.bmp")));
    const QByteArray bytes = readAll(dir.filePath("dpi.bmp"));
    EXPECT_EQ(le32(bytes, 38), 3780u);
    EXPECT_EQ(le32(bytes, 42), 3780u);
}

TEST(BmpFile, DepthAbove32BitsShowsUnknownAndWritesNothing) {
    for (const int depth : {33, 48, 64}) {
        SeamScope scope(depth);
        QTemporaryDir dir;
        CBitmapEx bitmap;
        bitmap.setImage(testPicture());
        EXPECT_FALSE(bitmap.SaveBmp(dir.filePath("deep.bmp"))) << depth;
        ASSERT_EQ(scope.seam.messages.size(), 1u) << depth;
        EXPECT_EQ(scope.seam.messages[0].text, "unKnown");
        EXPECT_TRUE(scope.seam.messages[0].caption.isEmpty()); // the application's name
        EXPECT_EQ(scope.seam.messages[0].icon, DialogSeam::Icon::Warning);
        EXPECT_TRUE(entries(dir.path()).isEmpty()) << depth;
    }
}

TEST(BmpFile, EmptyObjectWritesNothingAndSaysNothing) {
    SeamScope scope(24);
    QTemporaryDir dir;
    const CBitmapEx bitmap;
    EXPECT_FALSE(bitmap.SaveBmp(dir.filePath("empty.bmp")));
    EXPECT_TRUE(scope.seam.messages.empty());
    EXPECT_TRUE(entries(dir.path()).isEmpty());
}

TEST(BmpFile, ReplacesAnExistingFileCompletely) {
    SeamScope scope(24);
    QTemporaryDir dir;
    const QString path = dir.filePath("old.bmp");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(20000, 'x')); // longer than the new picture
    }
    CBitmapEx bitmap;
    bitmap.setImage(testPicture());
    ASSERT_TRUE(bitmap.SaveBmp(path));
    EXPECT_EQ(QFileInfo(path).size(), 8998);
    EXPECT_EQ(QImage(path).size(), QSize(pictureWidth, pictureHeight));
    EXPECT_EQ(entries(dir.path()), QStringList{"old.bmp"});
}

// The targets that can't take a file: nothing is written, nothing left behind, and what stood
// there before is still there.
TEST(BmpFile, UnwritableTargetsFail) {
    SeamScope scope(24);
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    CBitmapEx bitmap;
    bitmap.setImage(testPicture());

    EXPECT_FALSE(bitmap.SaveBmp(dir.filePath("missing/picture.bmp")));
    EXPECT_FALSE(bitmap.SaveBmp(dir.filePath("folder")));
    EXPECT_TRUE(QFileInfo(dir.filePath("folder")).isDir());
    EXPECT_EQ(entries(dir.path()), QStringList{"folder"});
    EXPECT_TRUE(entries(dir.filePath("folder")).isEmpty());
    EXPECT_TRUE(scope.seam.messages.empty());

    // A device is not a file to replace, not even for root.
    struct stat before {};
    if (::stat("/dev/full", &before) == 0 && S_ISCHR(before.st_mode)) {
        EXPECT_FALSE(bitmap.SaveBmp("/dev/full"));
        struct stat after {};
        ASSERT_EQ(::stat("/dev/full", &after), 0);
        EXPECT_TRUE(S_ISCHR(after.st_mode));
        EXPECT_EQ(after.st_rdev, before.st_rdev);
    }
}

void writeOldPicture(const QString& path) {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    ASSERT_EQ(old.write("the old picture"), 15);
}

// A write that fails half-way (the file size limit stands in for a full disk, and holds for root
// too) returns false and leaves the old file as it was.
TEST(BmpFile, FailedWriteKeepsTheOldFile) {
    SeamScope scope(32);
    QTemporaryDir dir;
    const QString path = dir.filePath("picture.bmp");
    writeOldPicture(path);
    CBitmapEx bitmap;
    bitmap.setImage(testPicture()); // 11910 bytes at 32 bits

    bool saved32 = true;
    {
        const FileSizeLimit fullDisk(4096);
        if (!fullDisk.active())
            GTEST_SKIP() << "file size limit already below the test's";
        saved32 = bitmap.SaveBmp(path);
    }

    EXPECT_FALSE(saved32);
    EXPECT_EQ(readAll(path), "the old picture");
    EXPECT_EQ(entries(dir.path()), QStringList{"picture.bmp"});
}

TEST(BmpFile, ReadOnlyFolderKeepsTheOldFile) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions don't stop root";
    SeamScope scope(24);
    QTemporaryDir dir;
    const QString path = dir.filePath("picture.bmp");
    writeOldPicture(path);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    CBitmapEx bitmap;
    bitmap.setImage(testPicture());
    const bool written = bitmap.SaveBmp(path);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    EXPECT_FALSE(written);
    EXPECT_EQ(readAll(path), "the old picture");
    EXPECT_EQ(entries(dir.path()), QStringList{"picture.bmp"});
}

// A symbol drawn as the program draws it (4 pixels per module, 4 light modules around), saved at
// each bit count, still scans when read back.
class BmpSymbolTest : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(BitCounts, BmpSymbolTest, ::testing::Values(1, 4, 8, 24, 32));

TEST_P(BmpSymbolTest, ScansAfterReadingBack) {
    constexpr const char* text = "Tessara BMP 0123456789 https://example.org/?q=1";
    auto encoder = std::make_unique<CQrEncoder>();
    ASSERT_TRUE(encoder->EncodeText(text, 0, 1, KanjiMode::Off));
    constexpr int pixelsPerModule = 4;
    constexpr int border = 4;
    const int side = (encoder->moduleCount + 2 * border) * pixelsPerModule;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        for (int x = 0; x < encoder->moduleCount; ++x)
            for (int y = 0; y < encoder->moduleCount; ++y)
                if (encoder->modules[x][y] != 0)
                    painter.fillRect((x + border) * pixelsPerModule, (y + border) * pixelsPerModule, pixelsPerModule,
                                     pixelsPerModule, Qt::black);
    }

    SeamScope scope(GetParam());
    QTemporaryDir dir;
    const QString path = dir.filePath("symbol.bmp");
    CBitmapEx bitmap;
    bitmap.setImage(image);
    ASSERT_TRUE(bitmap.SaveBmp(path));
    EXPECT_EQ(le16(readAll(path), 28), GetParam());

    const QImage back(path);
    ASSERT_EQ(back.size(), QSize(side, side));
    const testkit::SymbolReading reading = testkit::readSymbol(back);
    ASSERT_TRUE(reading.valid);
    EXPECT_EQ(reading.text, text);
}

} // namespace
