// CBitmapEx in memory: capturing widgets and the screen, copying areas, scaling.
#include "BitmapEx.h"
#include "ImagingTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// 40 x 30 pixels in four quadrants, with a child widget of its own colour at (2, 2), 6 x 4.
class PatternWidget : public QWidget {
public:
    // All colours carry alpha 0xFF because QImage::pixel returns opaque values for Format_RGB32,
    // and the tests compare the full 32 bits.
    static constexpr QRgb topLeft = 0xFFFF0000;
    static constexpr QRgb topRight = 0xFF00FF00;
    static constexpr QRgb bottomLeft = 0xFF0000FF;
    static constexpr QRgb bottomRight = 0xFFFFFF00;
    static constexpr QRgb child = 0xFFFF00FF;

    PatternWidget() {
        // A fixed size lets the tests capture the widget without showing it first.
        setFixedSize(40, 30);
        auto* inner = new QWidget(this);
        inner->setGeometry(2, 2, 6, 4);
        // Without this the child would paint no background of its own and the parent's red would
        // show through, so a capture that forgot child widgets would go unnoticed.
        inner->setAutoFillBackground(true);
        QPalette palette = inner->palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(child));
        inner->setPalette(palette);
    }

    // The child is tested first because it lies over the top left quadrant. The bounds are
    // half-open: x from 2 to 7, y from 2 to 5. Points outside the 40 x 30 area still get a
    // quadrant colour, so callers must handle those themselves.
    static QRgb expectedAt(int x, int y) {
        if (x >= 2 && x < 8 && y >= 2 && y < 6)
            return child;
        if (y < 15)
            return x < 20 ? topLeft : topRight;
        return x < 20 ? bottomLeft : bottomRight;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(0, 0, 20, 15, QColor::fromRgb(topLeft));
        painter.fillRect(20, 0, 20, 15, QColor::fromRgb(topRight));
        painter.fillRect(0, 15, 20, 15, QColor::fromRgb(bottomLeft));
        painter.fillRect(20, 15, 20, 15, QColor::fromRgb(bottomRight));
    }
};

QImage solid(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Every pixel (x, y) of the picture is expected(x, y); stops at the first difference.
template <typename Expected> void expectPixels(const QImage& image, Expected expected) {
    // ASSERT_EQ returns from this helper only; the calling test carries on, though it is marked as
    // failed.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y), expected(x, y)) << "pixel (" << x << ", " << y << ")";
}

// Lets the offscreen platform show, move and paint the windows.
void settle() {
    QElapsedTimer timer;
    timer.start();
    // Runs for the full 100 ms even when no event is waiting, since later events may follow from
    // earlier ones.
    while (timer.elapsed() < 100)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(CaptureWindow, EmptyAreaFailsAndEmptiesTheObject) {
    PatternWidget widget;
    // QRect's two-point form includes both corners, so the third area is 2 - 8 + 1 = -5 wide: a
    // negative size must fail like a zero one.
    const QRect emptyAreas[] = {QRect(5, 5, 0, 10), QRect(5, 5, 10, 0), QRect(QPoint(8, 8), QPoint(2, 12))};
    for (const QRect& area : emptyAreas) {
        // The null window selects the screen, so both sources must reject an empty area.
        for (QWidget* window : {static_cast<QWidget*>(&widget), static_cast<QWidget*>(nullptr)}) {
            CBitmapEx bitmap;
            EXPECT_FALSE(bitmap.CaptureWindow(window, area));
            EXPECT_TRUE(bitmap.isEmpty());
            bitmap.setImage(solid(4, 4, 0xFF123456));
            EXPECT_FALSE(bitmap.CaptureWindow(window, area));
            EXPECT_TRUE(bitmap.isEmpty()); // the earlier picture is gone too
        }
    }
}

TEST(CaptureWindow, TakesTheWidgetsOwnPixelsExactly) {
    PatternWidget widget;
    CBitmapEx bitmap;
    // Starts off the origin and still takes in the child and parts of all four quadrants, so a
    // lost offset or a missing child shows up as a wrong pixel.
    ASSERT_TRUE(bitmap.CaptureWindow(&widget, QRect(1, 1, 30, 22)));
    EXPECT_EQ(bitmap.image().format(), QImage::Format_RGB32);
    ASSERT_EQ(bitmap.image().size(), QSize(30, 22));
    expectPixels(bitmap.image(), [](int x, int y) { return PatternWidget::expectedAt(x + 1, y + 1); });
}

TEST(CaptureWindow, AWindowOnTopIsNotCaptured) {
    PatternWidget widget;
    widget.move(50, 50);
    widget.show();
    QWidget cover;
    cover.setAutoFillBackground(true);
    QPalette palette = cover.palette();
    palette.setColor(QPalette::Window, Qt::darkCyan);
    cover.setPalette(palette);
    // Spans 40 to 119 in both directions and so hides the whole widget, which was moved to (50,
    // 50). A capture read from the screen would come out dark cyan.
    cover.setGeometry(40, 40, 80, 80);
    cover.show();
    cover.raise();
    settle();

    CBitmapEx bitmap;
    ASSERT_TRUE(bitmap.CaptureWindow(&widget, widget.rect()));
    ASSERT_EQ(bitmap.image().size(), QSize(40, 30));
    expectPixels(bitmap.image(), [](int x, int y) { return PatternWidget::expectedAt(x, y); });
}

TEST(CaptureWindow, OutsideTheWidgetIsBlackAndAMissedWidgetGivesNothing) {
    PatternWidget widget;
    CBitmapEx bitmap;
    // Only x 30 to 39 and y 20 to 29 lie inside the widget, which is the first 10 x 10 pixels of
    // the picture. The size stays as requested and isn't clipped.
    ASSERT_TRUE(bitmap.CaptureWindow(&widget, QRect(30, 20, 20, 20)));
    ASSERT_EQ(bitmap.image().size(), QSize(20, 20));
    expectPixels(bitmap.image(), [](int x, int y) {
        return x < 10 && y < 10 ? PatternWidget::expectedAt(x + 30, y + 20) : QRgb{0xFF000000};
    });

    // The object still holds the picture from above, so this also shows that a complete miss
    // clears it.
    EXPECT_FALSE(bitmap.CaptureWindow(&widget, QRect(100, 100, 10, 10)));
    EXPECT_TRUE(bitmap.isEmpty());
}

// Without a widget the area is in screen coordinates. The offscreen platform can only hand out
// what a shown window covers.
TEST(CaptureWindow, ScreenAreaShowsTheWindowThere) {
    PatternWidget widget;
    // Without a frame the requested position is that of the painted area itself.
    widget.setWindowFlag(Qt::FramelessWindowHint);
    widget.move(200, 100);
    widget.show();
    settle();
    // Asked for after settle, so the test uses the place where the window really ended up.
    const QPoint origin = widget.mapToGlobal(QPoint(0, 0));

    CBitmapEx bitmap;
    if (!bitmap.CaptureWindow(nullptr, QRect(origin + QPoint(4, 3), QSize(30, 20))))
        GTEST_SKIP() << "this platform can't read the screen";
    ASSERT_EQ(bitmap.image().size(), QSize(30, 20));
    expectPixels(bitmap.image(), [](int x, int y) { return PatternWidget::expectedAt(x + 4, y + 3); });
}

TEST(CopyRegion, EmptySourceFailsAndLeavesTheObjectAlone) {
    const CBitmapEx empty;
    CBitmapEx bitmap;
    EXPECT_FALSE(bitmap.CopyRegion(empty, QRect(0, 0, 5, 5)));
    EXPECT_TRUE(bitmap.isEmpty());

    // Unlike a failed CaptureWindow, a copy from an empty source must keep the earlier picture.
    const QImage before = solid(6, 3, 0xFF102030);
    bitmap.setImage(before);
    EXPECT_FALSE(bitmap.CopyRegion(empty, QRect(0, 0, 5, 5)));
    EXPECT_EQ(bitmap.image(), before);
}

// Red follows x and green follows y, so a shifted or swapped copy is noticed. qRgb keeps the low 8
// bits, so values repeat from 26 columns or rows on; the pixel comparisons of copied areas use 20
// x 10, where none do.
QImage gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 10, y * 10, (x + y) * 5));
    return image;
}

TEST(CopyRegion, CopiesOneToOneWithBlackOutsideTheSource) {
    CBitmapEx source;
    source.setImage(gradient(20, 10));
    CBitmapEx bitmap;
    ASSERT_TRUE(bitmap.CopyRegion(source, QRect(3, 2, 8, 5)));
    ASSERT_EQ(bitmap.image().size(), QSize(8, 5));
    expectPixels(bitmap.image(), [&](int x, int y) { return source.image().pixel(x + 3, y + 2); });

    // The area starts two columns left of the source and ends three rows below it. Source column 0
    // lands at x = 2, and only source rows 7 to 9 exist, hence y < 3.
    ASSERT_TRUE(bitmap.CopyRegion(source, QRect(-2, 7, 6, 6)));
    ASSERT_EQ(bitmap.image().size(), QSize(6, 6));
    expectPixels(bitmap.image(),
                 [&](int x, int y) { return x >= 2 && y < 3 ? source.image().pixel(x - 2, y + 7) : QRgb{0xFF000000}; });

    // The object may be its own source.
    ASSERT_TRUE(source.CopyRegion(source, QRect(10, 0, 10, 10)));
    // Expected values come from gradient's formula, because the copy has already replaced the
    // source picture.
    expectPixels(source.image(), [](int x, int y) { return qRgb((x + 10) * 10, y * 10, (x + 10 + y) * 5); });

    // An empty area makes no picture; the old one is gone.
    EXPECT_FALSE(bitmap.CopyRegion(source, QRect(0, 0, 0, 4)));
    // An empty area clears the object, whereas an empty source leaves it alone.
    EXPECT_TRUE(bitmap.isEmpty());
}

struct ScaleCase {
    QSize from;
    float fx;
    float fy;
    // A default QSize is -1 x -1, which isEmpty also reports as empty.
    QSize to; // empty: no picture left
};

class ScaleTest : public ::testing::TestWithParam<ScaleCase> {};

// The sizes follow from size * factor + 0.5 with the fraction cut off: 226 * 0.25 + 0.5 = 57 and 3
// * 0.1 + 0.5 = 0.8, so 0. One side of zero or less is enough to leave no picture.
INSTANTIATE_TEST_SUITE_P(Sizes, ScaleTest,
                         ::testing::Values(ScaleCase{{226, 206}, 0.25f, 0.25f, {57, 52}}, // 56.5 and 51.5 round up
                                           ScaleCase{{226, 206}, 1.0f, 1.0f, {226, 206}},
                                           ScaleCase{{226, 206}, 5.0f, 5.0f, {1130, 1030}},
                                           ScaleCase{{226, 206}, 0.5f, 2.0f, {113, 412}},
                                           ScaleCase{{3, 3}, 0.1f, 1.0f, {}}, // 0.8 truncates to 0
                                           ScaleCase{{3, 3}, -1.0f, 1.0f, {}}));

TEST_P(ScaleTest, NewSize) {
    const ScaleCase c = GetParam();
    CBitmapEx bitmap;
    bitmap.setImage(gradient(c.from.width(), c.from.height()));
    bitmap.Scale(c.fx, c.fy);
    if (c.to.isEmpty()) {
        EXPECT_TRUE(bitmap.isEmpty());
        return;
    }
    EXPECT_EQ(bitmap.image().size(), c.to);
    // Smooth scaling in Qt may produce another format, so the result must be back in Format_RGB32.
    EXPECT_EQ(bitmap.image().format(), QImage::Format_RGB32);
}

TEST(Scale, AveragesAreasAndKeepsAnUnchangedSize) {
    // A 2 x 2 checkerboard reduced to one pixel is grey, not one of its squares.
    QImage checker(2, 2, QImage::Format_RGB32);
    // All four pixels are set, since a new QImage starts with undefined contents.
    checker.setPixel(0, 0, 0xFF000000);
    checker.setPixel(1, 1, 0xFF000000);
    checker.setPixel(1, 0, 0xFFFFFFFF);
    checker.setPixel(0, 1, 0xFFFFFFFF);
    CBitmapEx bitmap;
    bitmap.setImage(checker);
    bitmap.Scale(0.5f, 0.5f);
    ASSERT_EQ(bitmap.image().size(), QSize(1, 1));
    // The mean of two black and two white pixels is 127.5; picking a single pixel would give 0 or
    // 255. The tolerance leaves room for rounding.
    EXPECT_NEAR(qGray(bitmap.image().pixel(0, 0)), 128, 2);

    const QImage picture = gradient(9, 7);
    bitmap.setImage(picture);
    bitmap.Scale(1.0f, 1.0f);
    // A factor of 1 must give back the very same pixels, with no blur from resampling.
    EXPECT_EQ(bitmap.image(), picture);

    CBitmapEx empty;
    empty.Scale(2.0f, 2.0f);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(DisplayDepth, DefaultIsThePrimaryScreenAndProvidersReplaceIt) {
    DisplayDepth::setFixed(8);
    EXPECT_EQ(DisplayDepth::current(), 8);
    DisplayDepth::setProvider([] { return 16; });
    EXPECT_EQ(DisplayDepth::current(), 16);
    // An empty provider restores the default. The setting is shared by the whole process, so
    // ending here also leaves no override for later tests.
    DisplayDepth::setProvider({});
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    EXPECT_EQ(DisplayDepth::current(), QGuiApplication::primaryScreen()->depth());
}

} // namespace
