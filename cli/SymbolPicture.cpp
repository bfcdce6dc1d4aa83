#include "SymbolPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iconv.h>
#include <system_error>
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

namespace {

// Bytes of Qt's image allocation limit; 0: none.
qint64 allocationBytes() {
    return static_cast<qint64>(QImageReader::allocationLimit()) * 1024 * 1024;
}

// A picture of this size takes more memory than Qt lets a picture have.
bool overAllocationLimit(QSize size, QImage::Format format) {
    const int bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 bytes = static_cast<qint64>(size.width()) * size.height() * std::max(bits, 8) / 8;
    return allocationBytes() > 0 && bytes > allocationBytes();
}

// The whole stream of file, up to Qt's allocation limit; an error when it can't be read or is longer.
std::string readStream(QFile& file, QByteArray& bytes) {
    if (!file.open(QIODevice::ReadOnly))
        return toStd(file.errorString());
    constexpr qint64 CHUNK = 64 * 1024;
    while (allocationBytes() == 0 || bytes.size() <= allocationBytes()) {
        const QByteArray chunk = file.read(CHUNK);
        if (chunk.isEmpty())
            return file.error() == QFileDevice::NoError ? std::string() : toStd(file.errorString());
        bytes += chunk;
    }
    return "it is larger than Tessara reads";
}

} // namespace

QImage readSymbolPicture(const std::string& path, const char* role, std::string& error, int largestSide) {
    const std::string failure = "cannot read the " + std::string(role) + " picture '" + path + "': ";
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (std::filesystem::is_directory(status)) {
        error = failure + "it is a folder";
        return {};
    }
    QImageReader reader;
    QFile file(QString::fromStdString(path));
    QByteArray bytes;
    QBuffer stream(&bytes);
    // A stream can't be read a second time: the format is told from its bytes in memory.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        if (const std::string problem = readStream(file, bytes); !problem.empty()) {
            error = failure + problem;
            return {};
        }
        stream.open(QIODevice::ReadOnly);
        reader.setDevice(&stream);
    } else {
        reader.setFileName(file.fileName());
    }
    reader.setAutoTransform(true);
    const QSize declared = reader.size();
    if (declared.isValid() && overAllocationLimit(declared, reader.imageFormat())) {
        error = failure + "the picture is " + std::to_string(declared.width()) + " x " +
                std::to_string(declared.height()) + " pixels, larger than Tessara reads";
        return {};
    }
    if (largestSide > 0 && declared.isValid() && (declared.width() > largestSide || declared.height() > largestSide))
        reader.setScaledSize(QSize(std::min(declared.width(), largestSide), std::min(declared.height(), largestSide)));
    QImage picture = reader.read();
    if (picture.isNull())
        error = failure + toStd(reader.errorString());
    return picture;
}

namespace {

// Pictures are read at no more than this many times the side they are drawn at, so that smooth
// scaling to the drawn side still averages every pixel.
constexpr int OVERSAMPLING = 2;
// Vector outputs have no pixels: their pictures are counted at the check's resolution, at least this.
constexpr int LEAST_VECTOR_DPI = 300;
// A symbol's side grows from 21 modules (version 1) by 4 a version to 177 (ISO/IEC 18004, 5.3.1).
constexpr int FIRST_SYMBOL_MODULES = 21;
constexpr int LAST_SYMBOL_MODULES = 177;

// The resolution of a raster at a printed size, or 0 for one drawn at --module pixels.
int rasterDpi(const PictureStyle& style) {
    return style.printSized() ? (style.dpi > 0 ? style.dpi : DEFAULT_PRINT_DPI) : 0;
}

struct DrawnSides {
    double logo = 0;  // the logo's square
    double whole = 0; // the symbol with its quiet zone, which the background covers
};

// The sides in pixels that the pictures of a symbol of `modules` modules a side are drawn at in
// format; its pixels per module at a printed size as printedModulePixels has them.
DrawnSides drawnSides(const PictureStyle& style, SymbolFormat format, int modules) {
    const int sideModules = modules + 2 * style.border;
    const double sizeMm = style.sizeMm > 0 ? style.sizeMm : DEFAULT_PRINT_SIZE_MM;
    double whole = 0;
    if (format == SymbolFormat::Pdf || format == SymbolFormat::Svg) {
        whole = sizeMm / 25.4 * std::max(LEAST_VECTOR_DPI, style.dpi);
    } else if (const int dpi = rasterDpi(style); dpi > 0) {
        whole = sideModules * std::max(1.0, std::round(sizeMm / sideModules * dpi / 25.4));
    } else {
        whole = static_cast<double>(sideModules) * style.modulePixels;
    }
    return {whole * modules * style.logoPercent / 100.0 / sideModules, whole};
}

// The pictures of style for symbols of moduleCount modules (0: of every version) in format.
std::string readPictures(const PictureStyle& style, SymbolFormat format, int moduleCount, StylePictures& pictures) {
    DrawnSides largest;
    const int first = moduleCount > 0 ? moduleCount : FIRST_SYMBOL_MODULES;
    const int last = moduleCount > 0 ? moduleCount : LAST_SYMBOL_MODULES;
    for (int modules = first; modules <= last; modules += 4) {
        const DrawnSides sides = drawnSides(style, format, modules);
        largest = {std::max(largest.logo, sides.logo), std::max(largest.whole, sides.whole)};
    }
    const auto bound = [](double side) { return std::max(1, static_cast<int>(std::ceil(OVERSAMPLING * side))); };
    std::string error;
    if (!style.logoFile.empty() &&
        (pictures.logo = readSymbolPicture(style.logoFile, "logo", error, bound(largest.logo))).isNull())
        return error;
    if (!style.backgroundFile.empty() &&
        (pictures.background = readSymbolPicture(style.backgroundFile, "background", error, bound(largest.whole)))
            .isNull())
        return error;
    return {};
}

} // namespace

std::string readStylePictures(PictureStyle& style, SymbolFormat format, int moduleCount) {
    auto pictures = std::make_shared<StylePictures>();
    if (std::string error = readPictures(style, format, moduleCount, *pictures); !error.empty())
        return error;
    style.pictures = std::move(pictures);
    return {};
}

namespace {

PictureFile fromBytes(const QByteArray& bytes, const char* what) {
    PictureFile file;
    if (bytes.isEmpty())
        file.error = std::string("cannot make the ") + what;
    else
        file.bytes.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return file;
}

// The printed symbol of style for encoder's symbol in format, its pictures those read for the batch
// or read now; false with file's error (naming the picture) when one can't be read.
bool printedSymbolOf(const CQrEncoder& encoder, SymbolFormat format, const PictureStyle& style, PrintedSymbol& symbol,
                     PictureFile& file) {
    symbol.foreground = QColor(toQRgb(style.foreground));
    symbol.background = QColor(toQRgb(style.background));
    symbol.quietZone = style.border;
    symbol.sizeMm = style.sizeMm > 0 ? style.sizeMm : DEFAULT_PRINT_SIZE_MM;
    symbol.logoPercent = style.logoPercent;
    StylePictures pictures;
    if (style.pictures) {
        pictures = *style.pictures;
    } else if (std::string error = readPictures(style, format, encoder.moduleCount, pictures); !error.empty()) {
        file.error = std::move(error);
        file.badInput = true;
        return false;
    }
    symbol.logo = std::move(pictures.logo);
    symbol.backgroundPicture = std::move(pictures.background);
    return true;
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
    if (!printedSymbolOf(encoder, format, style, symbol, file))
        return file;

    switch (format) {
    case SymbolFormat::Pdf:
        return fromBytes(printedSymbolPdf(encoder, symbol), "PDF file");
    case SymbolFormat::Svg:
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
    const int modulePixels = dpi > 0 ? printedModulePixels(encoder, symbol, dpi) : style.modulePixels;
    const long long side = static_cast<long long>(printedSideModules(encoder, symbol)) * modulePixels;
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
    return encodeBmp(picture, bitsPerPixel, dpi > 0 ? picture.dotsPerMeterX() : 0);
}

namespace {

// The text that bytes converted from UTF-8 to a charset stand for, as UTF-8 again; empty when iconv
// can't give it.
std::string utf8Of(std::string_view bytes, TextCharset charset) {
    // The names that convertText converts to.
    const iconv_t cd = iconv_open("UTF-8", charset == TextCharset::Gbk ? "GBK" : "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    std::string in(bytes);
    std::string out(4 * bytes.size() + 4, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    std::size_t inLeft = in.size();
    std::size_t outLeft = out.size();
    const bool converted = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!converted || inLeft != 0)
        return {};
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace

SymbolCheck checkWrittenSymbol(const CQrEncoder& encoder, std::string_view bytes, const EncodeSettings& settings,
                               const std::string& output, std::string& error) {
    const PictureStyle& style = settings.style;
    // What the readers must show: the input's characters; the bytes alone for raw input.
    std::string meant;
    SymbolText text = SymbolText::bytesOnly(bytes);
    if (settings.charset == TextCharset::Utf8) {
        text = SymbolText(bytes);
    } else if (settings.charset != TextCharset::Raw) {
        meant = utf8Of(bytes, settings.charset);
        if (!meant.empty())
            text = SymbolText(bytes, meant);
    }
    PictureFile file;
    PrintedSymbol symbol;
    if (!printedSymbolOf(encoder, settings.format, style, symbol, file)) {
        error = file.error;
        return {};
    }
    SymbolCheck check;
    if (settings.format == SymbolFormat::Svg || settings.format == SymbolFormat::Pdf) {
        check = checkPrintedVector(encoder, text, symbol, style.dpi > 0 ? style.dpi : DEFAULT_PRINT_DPI);
    } else {
        // The picture as written; txt and json get the one -f png would write.
        std::string pngBytes;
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
        const QImage picture =
            QImage::fromData(QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size())));
        if (picture.isNull()) {
            error = "cannot check the symbol: its picture cannot be read back";
            return {};
        }
        const int dpi = rasterDpi(style);
        const int modulePixels = dpi > 0 ? printedModulePixels(encoder, symbol, dpi) : style.modulePixels;
        SymbolGeometry geometry;
        geometry.originX = geometry.originY = static_cast<double>(style.border) * modulePixels;
        geometry.modulePixels = modulePixels;
        geometry.quietZone = style.border;
        geometry.moduleMm = dpi > 0 ? modulePixels * 25.4 / dpi : 0;
        check = checkSymbol(picture, encoder, text, geometry, printedCheckContext(symbol));
    }
    return check;
}

SymbolCheckOutcome checkSymbolOutput(const CQrEncoder& encoder, std::string_view text, const EncodeSettings& settings,
                                     const std::string& output, const std::string& outputName) {
    SymbolCheckOutcome outcome;
    const SymbolCheck check = checkWrittenSymbol(encoder, text, settings, output, outcome.error);
    if (!outcome.error.empty())
        return outcome;
    outcome.decodes = check.decodes;
    outcome.littleMargin = check.verdict() == Verdict::LittleMargin;
    outcome.willNotScan = check.verdict() == Verdict::WillNotScan;
    outcome.report = checkReportText(check, outputName);
    outcome.json = checkReportJson(check);
    return outcome;
}
