// What the symbol checker reads of the pixels, held against plain references written from the
// rules: the luminance and red of every pixel (QImage::pixel, any format), and each module's
// aperture visited point by point, on noise pictures at whole, fractional and stretched module
// sizes, at the picture's edge and where a large module is sampled on a coarser grid.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ModuleSampler.h"

namespace {

// Every pixel its own colour, so that any pixel summed twice, missed or misplaced shows.
QImage noise(int width, int height, unsigned seed, QImage::Format format = QImage::Format_RGB32) {
    std::mt19937 random(seed);
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, static_cast<QRgb>(random()) | 0xff000000u);
    return format == QImage::Format_ARGB32 ? picture : picture.convertToFormat(format);
}

int referenceGrey(QRgb c) {
    return (306 * qRed(c) + 601 * qGreen(c) + 117 * qBlue(c) + 512) >> 10;
}

TEST(GreyRegion, EveryPixelAsTheFormulaGivesIt) {
    struct Case {
        const char* what;
        QImage::Format format;
        QRect rect;
    };
    // Widths around the 16 pixels done at once, rectangles over the picture's edges.
    for (const Case c : {Case{"rgb32 inside", QImage::Format_RGB32, QRect(3, 5, 37, 20)},
                         Case{"rgb32 one short of 16", QImage::Format_RGB32, QRect(0, 0, 15, 3)},
                         Case{"rgb32 exactly 32", QImage::Format_RGB32, QRect(1, 1, 32, 3)},
                         Case{"rgb32 over the top left", QImage::Format_RGB32, QRect(-6, -4, 30, 30)},
                         Case{"rgb32 over the bottom right", QImage::Format_RGB32, QRect(40, 30, 60, 60)},
                         Case{"argb32", QImage::Format_ARGB32, QRect(2, 2, 50, 40)},
                         Case{"indexed", QImage::Format_Indexed8, QRect(2, 2, 50, 40)},
                         Case{"rgb888 converted", QImage::Format_RGB888, QRect(-3, 7, 60, 20)}}) {
        SCOPED_TRACE(c.what);
        const QImage picture = noise(70, 50, 7, c.format);
        GreyRegion region;
        region.luminance.assign(5, 99); // memory kept from an earlier call
        greyRegion(picture, c.rect, region);
        const QRect inside = c.rect.intersected(picture.rect());
        ASSERT_EQ(QRect(region.left, region.top, region.width, region.height), inside);
        ASSERT_EQ(region.luminance.size(), static_cast<std::size_t>(inside.width() * inside.height()));
        for (int y = 0; y < region.height; ++y)
            for (int x = 0; x < region.width; ++x) {
                const QRgb c = picture.pixel(region.left + x, region.top + y);
                const std::size_t k = static_cast<std::size_t>(y) * region.width + x;
                ASSERT_EQ(region.luminance[k], referenceGrey(c)) << x << "," << y;
                ASSERT_EQ(region.red[k], qRed(c)) << x << "," << y;
            }
    }
    GreyRegion none;
    greyRegion(noise(10, 10, 1), QRect(20, 20, 5, 5), none);
    EXPECT_EQ(none.width * none.height, 0);
}

// Module (x, y) visited point by point: the grid of pixels (every step-th one) around the
// centre, each inside the circle of 0.4 side when its centre's squared offsets add up to at
// most the radius squared, near the centre within 0.25 side; outside the region white.
ModuleSample referenceSample(const GreyRegion& region, const SymbolGeometry& geometry, int x, int y) {
    const double height = geometry.modulePixelsY > 0 ? geometry.modulePixelsY : geometry.modulePixels;
    const double side = std::min(geometry.modulePixels, height);
    const double radius = 0.4 * side;
    const double innerRadius = 0.25 * side;
    const double r2 = radius * radius;
    const double inner2 = innerRadius * innerRadius;
    const int step = std::max(1, static_cast<int>(std::floor(2 * radius / 8)));
    const double cx = geometry.originX + (x + 0.5) * geometry.modulePixels - region.left;
    const double cy = geometry.originY + (y + 0.5) * height - region.top;
    const auto at = [&](int px, int py, const std::vector<std::uint8_t>& channel) -> int {
        if (px < 0 || py < 0 || px >= region.width || py >= region.height)
            return 255;
        return channel[static_cast<std::size_t>(py) * region.width + px];
    };
    long grey = 0;
    long red = 0;
    long count = 0;
    int low = 255;
    int high = 0;
    const auto add = [&](int px, int py, bool near) {
        grey += at(px, py, region.luminance);
        red += at(px, py, region.red);
        ++count;
        if (near) {
            low = std::min(low, at(px, py, region.luminance));
            high = std::max(high, at(px, py, region.luminance));
        }
    };
    for (int py = static_cast<int>(std::floor(cy - radius)); py <= static_cast<int>(std::ceil(cy + radius)); py += step)
        for (int px = static_cast<int>(std::floor(cx - radius)); px <= static_cast<int>(std::ceil(cx + radius));
             px += step) {
            const double dx = px + 0.5 - cx;
            const double dy = py + 0.5 - cy;
            const double squaredX = dx * dx;
            const double squaredY = dy * dy;
            const double d2 = squaredX + squaredY;
            if (d2 <= r2)
                add(px, py, d2 <= inner2);
        }
    const int centreX = static_cast<int>(std::floor(cx));
    const int centreY = static_cast<int>(std::floor(cy));
    if (count == 0 || low > high)
        add(centreX, centreY, true);
    const auto percent = [](double value) { return 100.0 * value / 255; };
    return {percent(static_cast<double>(grey) / count), percent(static_cast<double>(red) / count), percent(low),
            percent(high)};
}

TEST(ModuleSampler, EveryModuleAsThePointByPointReference) {
    struct Case {
        const char* what;
        double modulePixels;
        double modulePixelsY;
        double originX;
        double originY;
        int modules;   // along each axis, from -ring
        int ring;      // quiet zone modules sampled
        QSize picture; // the noise picture
    };
    const Case cases[] = {
        {"2.3 pixels", 2.3, 0, 9.2, 9.2, 25, 4, {76, 76}},
        {"4 pixels", 4, 0, 16, 16, 21, 4, {116, 116}},
        {"7.5 pixels", 7.5, 0, 7.5, 30.2, 29, 1, {240, 260}},
        {"11 pixels", 11, 0, 22, 22, 21, 2, {275, 275}},
        {"a page's cell", 230.0 / 33, 0, 1000 + 230.0 / 33, 400 + 230.0 / 33, 31, 1, {1300, 700}},
        {"stretched 9 x 8", 9, 8, 18, 16, 21, 2, {225, 200}},
        {"over the picture's edges", 7.5, 0, -20.3, 3, 25, 4, {120, 150}},
        {"few pixels", 1.2, 0, 1.2, 1.2, 21, 1, {28, 28}},
        {"a region narrower than 16 pixels", 0.65, 0, 0, 0, 21, 0, {14, 14}},
        {"the widest circle read pixel by pixel", 19.6, 0, 39.2, 39.2, 23, 2, {460, 460}},
        {"large: every other pixel", 23, 0, 46, 46, 21, 2, {575, 575}},
        {"large and fractional", 31.7, 0, 15, 12, 21, 1, {720, 700}},
    };
    unsigned seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SymbolGeometry geometry;
        geometry.modulePixels = c.modulePixels;
        geometry.modulePixelsY = c.modulePixelsY;
        geometry.originX = c.originX;
        geometry.originY = c.originY;
        const double height = c.modulePixelsY > 0 ? c.modulePixelsY : c.modulePixels;
        const QImage picture = noise(c.picture.width(), c.picture.height(), seed++);
        // The region of the symbol and its ring, as the checker takes it, clipped by the picture.
        const int left = static_cast<int>(std::ceil(c.originX - c.ring * c.modulePixels));
        const int top = static_cast<int>(std::ceil(c.originY - c.ring * height));
        const int right = static_cast<int>(std::floor(c.originX + (c.modules - c.ring) * c.modulePixels));
        const int bottom = static_cast<int>(std::floor(c.originY + (c.modules - c.ring) * height));
        GreyRegion region;
        greyRegion(picture, QRect(left, top, right - left, bottom - top), region);
        std::vector<ModuleSample> samples;
        sampleModules(region, geometry, -c.ring, c.modules, samples);
        ASSERT_EQ(samples.size(), static_cast<std::size_t>(c.modules * c.modules));
        int differing = 0;
        for (int x = -c.ring; x < c.modules - c.ring; ++x)
            for (int y = -c.ring; y < c.modules - c.ring; ++y) {
                const ModuleSample& got = samples[static_cast<std::size_t>(x + c.ring) * c.modules + (y + c.ring)];
                const ModuleSample expected = referenceSample(region, geometry, x, y);
                // Exactly: the same pixels give the same integer sums.
                const bool same = got.reflectance == expected.reflectance && got.red == expected.red &&
                                  got.lowest == expected.lowest && got.highest == expected.highest;
                if (!same && ++differing <= 3)
                    ADD_FAILURE() << "module " << x << "," << y << ": " << got.reflectance << " " << got.red << " "
                                  << got.lowest << " " << got.highest << ", expected " << expected.reflectance << " "
                                  << expected.red << " " << expected.lowest << " " << expected.highest;
            }
        EXPECT_EQ(differing, 0);
    }
}

} // namespace
