// The checker's verdict against zbarimg (zbar-tools), a reader it does not use: symbols with a
// centred logo of 0 to 40 % at every level, in a few colours and on a busy background picture.
// Wherever zbar reads the text, the verdict from unused error correction and contrast alone says
// it decodes; the unused error correction falls as the logo grows and is 0 wherever either
// reader fails.
#include <gtest/gtest.h>

#include <QPainter>
#include <QRandomGenerator>
#include <cstdio>
#include <memory>
#include <string>

#include "PrintedSymbol.h"
#include "QrEncoder.h"
#include "SymbolCheck.h"
#include "TempFolder.h"

namespace {

// zbarimg's reading of a picture file, or nothing when it finds no symbol.
std::string zbarRead(const std::string& path) {
    const std::string command = "zbarimg --quiet --raw -Sdisable -Sqrcode.enable '" + path + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {};
    std::string out;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    ::pclose(pipe);
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

bool haveZbar() {
    return std::system("command -v zbarimg >/dev/null 2>&1") == 0;
}

// A logo of light colours only: whatever it covers reads light, so a larger logo covers a superset.
QImage lightLogo() {
    QImage logo(64, 64, QImage::Format_RGB32);
    logo.fill(QColor(255, 250, 235));
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 230, 150));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(8, 8, 48, 48);
    return logo;
}

// Light patches of many colours, as a photograph behind a symbol might be.
QImage busyBackground() {
    QImage picture(120, 120, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const int tone = 170 + (((x / 6) * 37 + (y / 6) * 53) % 86);
            picture.setPixel(x, y,
                             qRgb(tone, std::min(255, tone + static_cast<int>(random.bounded(40))),
                                  255 - static_cast<int>(random.bounded(60))));
        }
    return picture;
}

struct Style {
    const char* name;
    QColor foreground;
    bool background;
};

TEST(CheckAgainstZbar, VerdictAgreesWhereZbarReads) {
    if (!haveZbar())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    TempFolder folder;
    const QImage logo = lightLogo();
    const QImage background = busyBackground();
    const std::string texts[] = {"https://example.com/p/4711", // versions 2 to 4
                                 "https://example.com/catalogue/items?id=0000471100&batch=2024-11&lang=en&x=1"};
    int read = 0;
    int failed = 0;
    for (const std::string& text : texts)
        for (int level = 0; level < 4; ++level)
            for (const Style style :
                 {Style{"black", Qt::black, false}, Style{"dark blue", QColor(0, 0, 139), false},
                  Style{"green", QColor(0, 128, 0), false}, Style{"black on a picture", Qt::black, true}}) {
                auto encoder = std::make_unique<CQrEncoder>();
                ASSERT_TRUE(encoder->EncodeText(text.c_str(), 0, level, KanjiMode::Off));
                double lastUnused = 1;
                for (int percent = 0; percent <= 40; percent += 4) {
                    SCOPED_TRACE(text.substr(0, 12) + " level " + LevelLetters[level] + " " + style.name + " logo " +
                                 std::to_string(percent) + " %");
                    PrintedSymbol symbol;
                    symbol.foreground = style.foreground;
                    symbol.logo = logo;
                    symbol.logoPercent = percent;
                    if (style.background)
                        symbol.backgroundPicture = background;
                    const int pixels = 4;
                    const QImage picture = printedSymbolImage(*encoder, symbol, pixels, 0);
                    SymbolGeometry geometry;
                    geometry.originX = geometry.originY = symbol.quietZone * pixels;
                    geometry.modulePixels = pixels;
                    geometry.quietZone = symbol.quietZone;
                    const SymbolCheck check = checkSymbol(picture, *encoder, text, geometry,
                                                          CheckContext{percent > 0, style.background, false});
                    const std::string path = folder / "symbol.png";
                    ASSERT_TRUE(picture.save(QString::fromStdString(path)));
                    const bool zbarReads = zbarRead(path) == text;
                    (zbarReads ? read : failed) += 1;
                    if (zbarReads) {
                        EXPECT_TRUE(check.predictedDecodes);
                    }
                    EXPECT_LE(check.unusedErrorCorrection, lastUnused);
                    lastUnused = check.unusedErrorCorrection;
                    if (!zbarReads || !check.decodes) {
                        EXPECT_EQ(check.unusedErrorCorrection, 0);
                    }
                }
            }
    // Both sides of the verdict were met.
    EXPECT_GT(read, 0);
    EXPECT_GT(failed, 0);
    std::printf("zbarimg read %d of %d symbols\n", read, read + failed);
}

} // namespace
