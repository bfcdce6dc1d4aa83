// The outline of the dark modules: filled, it covers exactly the dark modules of every version, a
// reader reads it, and two dark neighbours show no seam between them when drawn smoothed at a
// scale that puts their shared edge inside a pixel.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "QrEncoder.h"
#include "QtSymbolReader.h"
#include "SymbolPath.h"

namespace {

QImage paint(const CQrEncoder& encoder, double scale, bool smooth) {
    const int side = static_cast<int>((encoder.moduleCount + 8) * scale + 1);
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    painter.translate(4 * scale, 4 * scale);
    painter.scale(scale, scale);
    painter.fillPath(darkModulesPath(encoder), Qt::black);
    return image;
}

TEST(SymbolPath, CoversExactlyTheDarkModulesOfEveryVersion) {
    for (int version = 1; version <= 40; ++version) {
        SCOPED_TRACE(version);
        auto encoder = std::make_unique<CQrEncoder>();
        const std::string text =
            "Tessara " + std::to_string(version) + std::string(static_cast<std::size_t>(version), '~');
        ASSERT_TRUE(encoder->EncodeText(text.c_str(), version, version % 4, KanjiMode::Off));
        const QImage image = paint(*encoder, 3, false);
        for (int y = 0; y < encoder->moduleCount; ++y)
            for (int x = 0; x < encoder->moduleCount; ++x)
                for (const auto& [dx, dy] : {std::pair{0, 0}, {2, 0}, {0, 2}, {2, 2}}) { // the module's pixels
                    const bool drawn = qGray(image.pixel(12 + 3 * x + dx, 12 + 3 * y + dy)) < 128;
                    ASSERT_EQ(drawn, encoder->modules[x][y] != 0) << x << "," << y;
                }
        const testkit::SymbolReading reading = testkit::readSymbol(image);
        EXPECT_TRUE(reading.valid);
        EXPECT_EQ(reading.text, text);
    }
}

TEST(SymbolPath, NoSeamBetweenDarkNeighbours) {
    auto encoder = std::make_unique<CQrEncoder>();
    ASSERT_TRUE(encoder->EncodeText("https://example.org/seams", 0, 1, KanjiMode::Off));
    constexpr double SCALE = 3.7; // edges fall inside pixels
    const QImage image = paint(*encoder, SCALE, true);
    int shared = 0;
    for (int y = 0; y < encoder->moduleCount; ++y) {
        for (int x = 0; x + 1 < encoder->moduleCount; ++x) {
            if (!encoder->modules[x][y] || !encoder->modules[x + 1][y])
                continue;
            if (y > 0 && !(encoder->modules[x][y - 1] && encoder->modules[x + 1][y - 1]))
                continue; // away from outer edges: the pixel lies wholly inside dark
            if (y + 1 >= encoder->moduleCount || !(encoder->modules[x][y + 1] && encoder->modules[x + 1][y + 1]))
                continue;
            const int px = static_cast<int>((4 + x + 1) * SCALE);
            const int py = static_cast<int>((4 + y + 0.5) * SCALE);
            EXPECT_EQ(image.pixel(px, py) & 0xFFFFFF, 0u) << x << "," << y;
            ++shared;
        }
    }
    EXPECT_GE(shared, 8); // the inner blocks of the finder patterns at least
}

} // namespace
