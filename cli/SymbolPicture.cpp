#include "SymbolPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>
#include <cstring>
#include <vector>

#include "BmpFile.h"

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QRgb toQRgb(Rgb colour) {
    return qRgb(colour.red, colour.green, colour.blue);
}

Rgb fromQRgb(QRgb colour) {
    return {static_cast<std::uint8_t>(qRed(colour)), static_cast<std::uint8_t>(qGreen(colour)),
            static_cast<std::uint8_t>(qBlue(colour))};
}

std::string toStd(const QString& text) {
    return text.toStdString();
}

} // namespace

std::optional<Rgb> parseColour(std::string_view text) {
    if (text.size() != 7 || text[0] != '#')
        return std::nullopt;
    int channels[3];
    for (int k = 0; k < 3; ++k) {
        const int high = hexDigit(text[1 + 2 * k]);
        const int low = hexDigit(text[2 + 2 * k]);
        if (high < 0 || low < 0)
            return std::nullopt;
        channels[k] = high * 16 + low;
    }
    return Rgb{static_cast<std::uint8_t>(channels[0]), static_cast<std::uint8_t>(channels[1]),
               static_cast<std::uint8_t>(channels[2])};
}

std::string colourName(Rgb colour) {
    constexpr char digits[] = "0123456789abcdef";
    std::string name = "#";
    for (const std::uint8_t channel : {colour.red, colour.green, colour.blue}) {
        name += digits[channel >> 4];
        name += digits[channel & 0x0F];
    }
    return name;
}

int symbolSideModules(const CQrEncoder& encoder, const PictureStyle& style) {
    return encoder.moduleCount + 2 * style.border;
}

QImage renderSymbol(const CQrEncoder& encoder, const PictureStyle& style) {
    const int count = encoder.moduleCount;
    const int pixels = style.modulePixels;
    const int side = symbolSideModules(encoder, style) * pixels;
    QImage picture(side, side, QImage::Format_Indexed8);
    if (picture.isNull())
        return picture;
    picture.setColorTable({toQRgb(style.background), toQRgb(style.foreground)});

    // Each module row is drawn once and copied to its other pixel rows.
    std::vector<uchar> line(static_cast<std::size_t>(side));
    const int offset = style.border * pixels;
    for (int y = 0; y < side; ++y) {
        const int row = y / pixels - style.border;
        if (y % pixels == 0) {
            std::fill(line.begin(), line.end(), uchar{0});
            if (row >= 0 && row < count) {
                for (int x = 0; x < count; ++x) {
                    if (encoder.modules[x][row] != 0)
                        std::fill_n(line.begin() + offset + x * pixels, pixels, uchar{1});
                }
            }
        }
        std::memcpy(picture.scanLine(y), line.data(), line.size());
    }
    return picture;
}

std::string formatSvg(const CQrEncoder& encoder, const PictureStyle& style) {
    const int count = encoder.moduleCount;
    const std::string side = std::to_string(symbolSideModules(encoder, style));
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
                      side + "\" height=\"" + side + "\" viewBox=\"0 0 " + side + " " + side +
                      "\" shape-rendering=\"crispEdges\">\n"
                      "<rect width=\"" +
                      side + "\" height=\"" + side + "\" fill=\"" + colourName(style.background) + "\"/>\n" +
                      "<path fill=\"" + colourName(style.foreground) + "\" d=\"";
    for (int y = 0; y < count; ++y) {
        for (int x = 0; x < count;) {
            if (encoder.modules[x][y] == 0) {
                ++x;
                continue;
            }
            int run = 1;
            while (x + run < count && encoder.modules[x + run][y] != 0)
                ++run;
            const std::string length = std::to_string(run);
            svg += "M" + std::to_string(x + style.border) + " " + std::to_string(y + style.border) + "h" + length +
                   "v1h-" + length + "z";
            x += run;
        }
    }
    svg += "\"/>\n</svg>\n";
    return svg;
}

PictureFile encodePng(const QImage& picture) {
    PictureFile file;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture)) {
        file.error = "cannot make the PNG picture: " + toStd(writer.errorString());
        return file;
    }
    file.bytes.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return file;
}

std::optional<Rgb> mergedColour(Rgb first, Rgb second, int bitsPerPixel) {
    const QRgb a = bmpStoredColour(toQRgb(first), bitsPerPixel);
    const QRgb b = bmpStoredColour(toQRgb(second), bitsPerPixel);
    if (a != b)
        return std::nullopt;
    return fromQRgb(a);
}

PictureFile encodeBmp(const QImage& picture, int bitsPerPixel) {
    PictureFile file;
    // Below 24 bits the colour table decides what becomes of the two colours.
    if (picture.format() == QImage::Format_Indexed8 && picture.colorCount() == 2) {
        const Rgb foreground = fromQRgb(picture.color(1));
        const Rgb background = fromQRgb(picture.color(0));
        if (const std::optional<Rgb> merged = mergedColour(foreground, background, bitsPerPixel)) {
            file.error = "at --depth " + std::to_string(bitsPerPixel) + " the colours " + colourName(foreground) +
                         " and " + colourName(background) + " both become " + colourName(*merged) +
                         " and the symbol would be lost: choose colours further apart or more bits with --depth";
            file.badOptions = true;
            return file;
        }
    }
    const QByteArray bytes = bmpFileBytes(picture, bitsPerPixel);
    if (bytes.isEmpty()) {
        file.error = "not enough memory for the BMP picture";
        return file;
    }
    file.bytes.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return file;
}
