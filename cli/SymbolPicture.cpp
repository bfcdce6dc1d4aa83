/*
 * Makes the picture file of a finished symbol in memory and checks a made one against its text.
 * makeSymbolPicture takes one of two paths: a plain raster goes from renderSymbol to encodePng or
 * encodeBmp, while a printed size, a logo, a background picture or a vector format goes through a
 * PrintedSymbol filled from the style. checkWrittenSymbol fills a PrintedSymbol in the same way
 * and works out the module size by the same rule, so the two must change together. Failures travel
 * as text in PictureFile::error or in an error argument, and an empty text means success.
 */
#include "SymbolPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>
#include <cstring>
#include <vector>

#include "BmpFile.h"
#include "CheckReport.h"
#include "PrintedCheck.h"
#include "PrintedSymbol.h"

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

// Draws one byte a pixel, 0 for light and 1 for dark. Returns a null picture when Qt cannot
// allocate it, which the caller has to test.
QImage renderSymbol(const CQrEncoder& encoder, const PictureStyle& style) {
    const int count = encoder.moduleCount;
    const int pixels = style.modulePixels;
    const int side = symbolSideModules(encoder, style) * pixels;
    QImage picture(side, side, QImage::Format_Indexed8);
    if (picture.isNull())
        return picture;
    // The order matters: the pixels below store these indices, and encodeBmp reads colour 0 as the
    // background and 1 as the foreground.
    picture.setColorTable({toQRgb(style.background), toQRgb(style.foreground)});

    // Each module row is drawn once and copied to its other pixel rows.
    std::vector<uchar> line(static_cast<std::size_t>(side));
    const int offset = style.border * pixels;
    for (int y = 0; y < side; ++y) {
        // Negative in the top border: with 8 pixels and a border of 4, y = 0 gives -4, and y = 32
        // to 39 give row 0.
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
        // Copied line by line through scanLine, since Qt pads its lines to a multiple of 4 bytes
        // and side need not be one.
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

// Compares the colours as the BMP would store them, so two that differ here can still come out as
// one; empty when they stay apart.
std::optional<Rgb> mergedColour(Rgb first, Rgb second, int bitsPerPixel) {
    const QRgb a = bmpStoredColour(toQRgb(first), bitsPerPixel);
    const QRgb b = bmpStoredColour(toQRgb(second), bitsPerPixel);
    if (a != b)
        return std::nullopt;
    return fromQRgb(a);
}

PictureFile encodeBmp(const QImage& picture, int bitsPerPixel, int pixelsPerMetre) {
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
    const QByteArray bytes = bmpFileBytes(picture, bitsPerPixel, pixelsPerMetre);
    if (bytes.isEmpty()) {
        file.error = "not enough memory for the BMP picture";
        return file;
    }
    file.bytes.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return file;
}

QImage readSymbolPicture(const std::string& path, const char* role, std::string& error) {
    QImageReader reader(QString::fromStdString(path));
    // Turns a photo upright by its stored orientation, which Qt leaves alone by default.
    reader.setAutoTransform(true);
    QImage picture = reader.read();
    if (picture.isNull())
        error = "cannot read the " + std::string(role) + " picture '" + path + "': " + toStd(reader.errorString());
    return picture;
}

namespace {

// Reads a picture file for the symbol; on failure sets file's error, naming the file.
bool readPicture(const std::string& path, const char* role, QImage& picture, PictureFile& file) {
    // No file chosen is a success, and picture stays as the caller gave it.
    if (path.empty())
        return true;
    picture = readSymbolPicture(path, role, file.error);
    file.badInput = picture.isNull();
    return !picture.isNull();
}

PictureFile fromBytes(const QByteArray& bytes, const char* what) {
    PictureFile file;
    if (bytes.isEmpty())
        file.error = std::string("cannot make the ") + what;
    else
        file.bytes.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return file;
}

} // namespace

namespace {

// The printed symbol of style, its pictures read; false with file's error when one can't be read.
bool printedSymbolOf(const PictureStyle& style, PrintedSymbol& symbol, PictureFile& file) {
    symbol.foreground = QColor(toQRgb(style.foreground));
    symbol.background = QColor(toQRgb(style.background));
    symbol.quietZone = style.border;
    symbol.sizeMm = style.sizeMm > 0 ? style.sizeMm : DEFAULT_PRINT_SIZE_MM;
    symbol.logoPercent = style.logoPercent;
    // The logo is read first, and when that fails the background is not tried, so file holds the
    // first error.
    return readPicture(style.logoFile, "logo", symbol.logo, file) &&
           readPicture(style.backgroundFile, "background", symbol.backgroundPicture, file);
}

// The resolution of a raster at a printed size, or 0 for one drawn at --module pixels.
int rasterDpi(const PictureStyle& style) {
    return style.printSized() ? (style.dpi > 0 ? style.dpi : DEFAULT_PRINT_DPI) : 0;
}

} // namespace

PictureFile makeSymbolPicture(const CQrEncoder& encoder, SymbolFormat format, const PictureStyle& style,
                              int bitsPerPixel) {
    const bool raster = format == SymbolFormat::Bmp || format == SymbolFormat::Png;
    // Today's pictures, byte for byte, when none of the printed-size options is given.
    if (raster && !style.printSized() && !style.needsPictures()) {
        const QImage picture = renderSymbol(encoder, style);
        if (picture.isNull()) {
            const std::string side = std::to_string(symbolSideModules(encoder, style) * style.modulePixels);
            PictureFile file;
            file.error = "not enough memory for a picture of " + side + " x " + side + " pixels";
            return file;
        }
        return format == SymbolFormat::Bmp ? encodeBmp(picture, bitsPerPixel) : encodePng(picture);
    }

    PictureFile file;
    PrintedSymbol symbol;
    if (!printedSymbolOf(style, symbol, file))
        return file;

    switch (format) {
    case SymbolFormat::Pdf:
        return fromBytes(printedSymbolPdf(encoder, symbol), "PDF file");
    case SymbolFormat::Svg:
        // sizeMm is passed as chosen, 0 included, while symbol.sizeMm already has the default in
        // its place.
        return fromBytes(printedSymbolSvg(encoder, symbol, style.sizeMm), "SVG drawing");
    case SymbolFormat::Bmp:
    case SymbolFormat::Png:
        break;
    case SymbolFormat::Txt:
    case SymbolFormat::Json:
        file.error = "no picture is made for this format";
        return file;
    }

    const int dpi = rasterDpi(style);
    // At a printed size the resolution decides the pixels per module and style.modulePixels is
    // ignored; a logo or background alone keeps them.
    const int modulePixels = dpi > 0 ? printedModulePixels(encoder, symbol, dpi) : style.modulePixels;
    const long long side = static_cast<long long>(printedSideModules(encoder, symbol)) * modulePixels;
    // Tested before the picture is drawn, so no memory is asked for one beyond the limit: 185
    // modules at 44 pixels make 8140 and pass, at 45 they make 8325 and fail.
    if (side > MAX_PICTURE_SIDE) {
        file.error = "the picture would be " + std::to_string(side) + " x " + std::to_string(side) + " pixels (" +
                     std::to_string(printedSideModules(encoder, symbol)) + " modules with the border, " +
                     std::to_string(modulePixels) + " pixels each), more than the largest side of " +
                     std::to_string(MAX_PICTURE_SIDE) + " pixels: choose a smaller --size or --dpi";
        file.badOptions = true;
        return file;
    }
    const QImage picture = printedSymbolImage(encoder, symbol, modulePixels, dpi);
    if (picture.isNull()) {
        file.error =
            "not enough memory for a picture of " + std::to_string(side) + " x " + std::to_string(side) + " pixels";
        return file;
    }
    if (format == SymbolFormat::Png)
        return encodePng(picture);
    // The resolution is taken from the picture itself, and is 0 when no printed size was chosen.
    return encodeBmp(picture, bitsPerPixel, dpi > 0 ? picture.dotsPerMeterX() : 0);
}

// Tells failure through error alone: the check returned then is an empty one, not the result of a
// check. error is not cleared on success, so callers pass in an empty string.
SymbolCheck checkWrittenSymbol(const CQrEncoder& encoder, std::string_view text, const EncodeSettings& settings,
                               const std::string& output, std::string& error) {
    const PictureStyle& style = settings.style;
    PictureFile file;
    PrintedSymbol symbol;
    if (!printedSymbolOf(style, symbol, file)) {
        error = file.error;
        return {};
    }
    SymbolCheck check;
    if (settings.format == SymbolFormat::Svg || settings.format == SymbolFormat::Pdf) {
        // A vector drawing has no pixels of its own, so the check is given a resolution: the
        // chosen one or the default.
        check = checkPrintedVector(encoder, text, symbol, style.dpi > 0 ? style.dpi : DEFAULT_PRINT_DPI);
    } else {
        // The picture as written; txt and json get the one -f png would write.
        std::string pngBytes;
        // Points at output or at pngBytes, which is declared outside the branch below so that it
        // is still alive when the picture is read.
        const std::string* bytes = &output;
        if (settings.format != SymbolFormat::Bmp && settings.format != SymbolFormat::Png) {
            PictureFile png = makeSymbolPicture(encoder, SymbolFormat::Png, style, settings.bmpBitsPerPixel);
            if (!png.error.empty()) {
                error = "cannot check the symbol: " + png.error;
                return {};
            }
            pngBytes = std::move(png.bytes);
            bytes = &pngBytes;
        }
        // fromRawData does not copy, so *bytes has to stay unchanged until fromData has decoded it
        // into an image of its own.
        const QImage picture =
            QImage::fromData(QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size())));
        if (picture.isNull()) {
            error = "cannot check the symbol: its picture cannot be read back";
            return {};
        }
        const int dpi = rasterDpi(style);
        // Must match what makeSymbolPicture used, or the geometry below would point beside the
        // modules.
        const int modulePixels = dpi > 0 ? printedModulePixels(encoder, symbol, dpi) : style.modulePixels;
        SymbolGeometry geometry;
        // The symbol's upper left module starts behind the border: 4 modules of 8 pixels put it at
        // 32, 32.
        geometry.originX = geometry.originY = static_cast<double>(style.border) * modulePixels;
        geometry.modulePixels = modulePixels;
        geometry.quietZone = style.border;
        // An inch is 25.4 mm, so 6 pixels at 300 dpi make 0.508 mm; 0 stands for no printed size.
        geometry.moduleMm = dpi > 0 ? modulePixels * 25.4 / dpi : 0;
        check = checkSymbol(picture, encoder, text, geometry, printedCheckContext(symbol));
    }
    return check;
}

SymbolCheckOutcome checkSymbolOutput(const CQrEncoder& encoder, std::string_view text, const EncodeSettings& settings,
                                     const std::string& output, const std::string& outputName) {
    SymbolCheckOutcome outcome;
    const SymbolCheck check = checkWrittenSymbol(encoder, text, settings, output, outcome.error);
    // Leaves decodes, report and json at their defaults, as there is no check to report.
    if (!outcome.error.empty())
        return outcome;
    outcome.decodes = check.decodes;
    outcome.report = checkReportText(check, outputName);
    outcome.json = checkReportJson(check);
    return outcome;
}
