#include "SymbolPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>
#include <cstring>
#include <vector>

#include "BmpFile.h"

namespace {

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

PictureFile makeSymbolPicture(const CQrEncoder& encoder, SymbolFormat format, const PictureStyle& style,
                              int bitsPerPixel) {
    const QImage picture = renderSymbol(encoder, style);
    if (picture.isNull()) {
        const std::string side = std::to_string(symbolSideModules(encoder, style) * style.modulePixels);
        PictureFile file;
        file.error = "not enough memory for a picture of " + side + " x " + side + " pixels";
        return file;
    }
    return format == SymbolFormat::Bmp ? encodeBmp(picture, bitsPerPixel) : encodePng(picture);
}
