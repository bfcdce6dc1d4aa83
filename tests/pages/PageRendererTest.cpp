// The page drawing on a QImage, without any QApplication: the preview's worked example to the
// pixel, and the symbol bitmap before stretching.
#include <QPainter>
#include <gtest/gtest.h>

#include "BatchTestSupport.h"
#include "PageRenderer.h"

namespace {

constexpr QRgb GREY = 0xFF808080;

// Client area 500 x 478, paper 210 x 297 mm, 3 rows and 2 columns: the page (73, 0, 427, 478),
// lines at y 159 and 318 and x 250, and six symbols.
TEST(PageRenderer, PreviewWorkedExampleToThePixel) {
    QImage client(500, 478, QImage::Format_RGB32);
    client.fill(GREY);
    std::vector<std::string> texts;
    for (int i = 0; i < 6; ++i)
        texts.push_back("preview symbol " + std::to_string(i));
    PageStyle style;
    style.rows = 3;
    style.cols = 2;
    QPainter painter(&client);
    const PageLayout::PixelRect page = drawPreview(painter, 500, 478, 210, 297, texts, style);
    painter.end();
    EXPECT_EQ(page, (PageLayout::PixelRect{73, 0, 427, 478}));

    // Outside the page nothing is drawn, except the right outline, which lies on x = 427.
    for (const int y : {0, 100, 477}) {
        EXPECT_EQ(client.pixel(72, y), GREY);
        EXPECT_EQ(client.pixel(428, y), GREY);
        EXPECT_TRUE(isBlue(client.pixel(73, y))) << y;
        EXPECT_TRUE(isBlue(client.pixel(427, y))) << y;
        EXPECT_TRUE(isBlue(client.pixel(250, y))) << y;
    }
    for (const int y : {0, 159, 318}) {
        for (const int x : {74, 80, 241, 249, 251, 257, 418, 426})
            EXPECT_TRUE(isBlue(client.pixel(x, y))) << x << "," << y;
    }
    EXPECT_TRUE(isWhite(client.pixel(80, 477)));
    EXPECT_TRUE(isWhite(client.pixel(426, 477)));

    const QRect rects[6] = {QRect(QPoint(81, 0), QPoint(240, 158)),    QRect(QPoint(81, 159), QPoint(240, 317)),
                            QRect(QPoint(81, 318), QPoint(240, 476)),  QRect(QPoint(258, 0), QPoint(417, 158)),
                            QRect(QPoint(258, 159), QPoint(417, 317)), QRect(QPoint(258, 318), QPoint(417, 476))};
    int ink = 0;
    for (int i = 0; i < 6; ++i) {
        const auto decoded = decodeArea(client, rects[i]);
        ASSERT_TRUE(decoded) << i;
        EXPECT_EQ(decoded->text, texts[static_cast<std::size_t>(i)]);
        ink += inkPixels(client, rects[i]);
    }
    // Every dark pixel lies inside a symbol rectangle.
    EXPECT_EQ(inkPixels(client, QRect(73, 0, 355, 478)), ink);
    // Stretched without smoothing: no blended colours, only black modules on white.
    int blended = 0;
    for (int y = 0; y < 478; ++y) {
        for (int x = 73; x <= 427; ++x) {
            const QRgb pixel = client.pixel(x, y) & 0xFFFFFF;
            blended += pixel != 0 && pixel != 0xFFFFFF && pixel != 0x0000FF;
        }
    }
    EXPECT_EQ(blended, 0);
}

TEST(PageRenderer, SymbolBitmapHasOnePixelPerModuleAndTheMargin) {
    SymbolStyle style;
    style.margin = 10;
    style.foreColor = QColor(0x12, 0x34, 0x56);
    const QImage bitmap = symbolBitmap("1", style); // version 1: 21 modules
    ASSERT_EQ(bitmap.size(), QSize(41, 41));
    EXPECT_TRUE(isWhite(bitmap.pixel(9, 9)));
    EXPECT_EQ(bitmap.pixel(10, 10) & 0xFFFFFF, 0x123456u); // the finder pattern's corner
    EXPECT_TRUE(isWhite(bitmap.pixel(31, 31)));
    EXPECT_EQ(bitmap.pixel(30, 10) & 0xFFFFFF, 0x123456u);

    EXPECT_TRUE(symbolBitmap("", style).isNull());
    EXPECT_TRUE(symbolBitmap(std::string("a\0b", 3), style).isNull());
    style.level = 3;
    EXPECT_TRUE(symbolBitmap(std::string(1300, 'a'), style).isNull()); // more than 40-H holds
    style.requestedVersion = 5;
    EXPECT_EQ(symbolBitmap("1", style).width(), 4 * 5 + 17 + 20);
}

// A saved page fills its symbols' pixels itself: they are those the painter draws when it
// stretches the symbol's bitmap (here made to, by a clip over the whole page), for cells larger and
// smaller than the bitmap, odd and even stretches, every margin kind, versions small and large.
TEST(PageRenderer, SavedPagesStretchSymbolsAsThePainterDoes) {
    struct Case {
        int width;
        int height;
        int rows;
        int cols;
        int margin;
        std::size_t textBytes;
    };
    const Case cases[] = {
        {500, 478, 3, 2, 1, 20}, {427, 478, 1, 1, 4, 40},  {1181, 1772, 4, 3, 1, 41}, {997, 1013, 7, 5, 10, 9},
        {120, 100, 3, 3, 2, 60}, {333, 201, 2, 5, 1, 300}, {2480, 701, 2, 9, 3, 15},  {64, 1999, 11, 1, 1, 1000},
    };
    for (const Case& c : cases) {
        std::vector<std::string> texts;
        for (int k = 0; k < c.rows * c.cols; ++k)
            texts.push_back(std::string(c.textBytes + static_cast<std::size_t>(k), static_cast<char>('A' + k % 26)));
        PageStyle style;
        style.rows = c.rows;
        style.cols = c.cols;
        style.symbol.margin = c.margin;
        style.symbol.foreColor = QColor(0x20, 0x40, 0x60);
        const QImage filled = renderPage(c.width, c.height, 0, texts, style);

        QImage painted(c.width, c.height, QImage::Format_RGB32);
        QPainter painter(&painted);
        painter.setClipRect(painted.rect());
        drawPage(painter, PageLayout::PixelRect{0, 0, c.width, c.height}, 0, texts, style);
        painter.end();
        EXPECT_TRUE(filled == painted) << c.width << " x " << c.height << ", " << c.rows << " x " << c.cols;
    }
}

} // namespace
