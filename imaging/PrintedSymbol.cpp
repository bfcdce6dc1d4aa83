/*
 * Renders one symbol definition as a raster, a PDF page or an SVG document, laid out in module
 * units that a scale or a viewBox maps to the output. The raster and the PDF share one painting
 * routine, while the SVG writes the same layers as text: background, background picture, dark
 * modules, logo. The PDF then takes a second pass over its finished bytes, which sets the page box
 * and moves the cross-reference offsets before the viewer preference is added.
 */
#include "PrintedSymbol.h"

#include "PdfPrintScaling.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "QrEncoder.h"
#include "SymbolPath.h"

namespace {

constexpr double MM_PER_INCH = 25.4;
constexpr double POINTS_PER_INCH = 72.0;
// Device units of the PDF painter per inch: only the precision of the path's coordinates.
constexpr int PDF_RESOLUTION = 7200;

// Centred on the square with the quiet zone, but sized from the symbol alone: 25 modules, a quiet
// zone of 4 and 20 per cent give a side of 33, a logo of 5 and a corner at 14.
QRectF logoRect(const CQrEncoder& encoder, const PrintedSymbol& symbol) {
    const double side = printedSideModules(encoder, symbol);
    const double logoSide = encoder.moduleCount * symbol.logoPercent / 100.0;
    return {(side - logoSide) / 2, (side - logoSide) / 2, logoSide, logoSide};
}

// Must agree with the logo half of hasPictures, which picks the raster format; a logo drawn
// without it would be reduced to two colours.
bool drawsLogo(const PrintedSymbol& symbol) {
    return !symbol.logo.isNull() && symbol.logoPercent > 0;
}

// Shortest decimal form of value ("30", "25.5"), independent of the locale.
std::string decimal(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

QByteArray pngDataUri(const QImage& picture) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return "data:image/png;base64," + png.toBase64();
}

// One edit of the PDF's bytes before its cross-reference table.
struct Edit {
    qsizetype at;
    qsizetype removed;
    QByteArray inserted;
};

// Maps an offset in the unedited PDF to its place after the edits. Positions are compared with the
// original offset, not with the running result, because both are counted in the old bytes. An edit
// that replaces 9 bytes by 19 at 300 moves offset 500 to 510 and leaves 200 alone.
qsizetype shifted(qsizetype offset, const std::vector<Edit>& edits) {
    qsizetype result = offset;
    for (const Edit& edit : edits) {
        if (edit.at < offset)
            result += edit.inserted.size() - edit.removed;
    }
    return result;
}

} // namespace

int printedSideModules(const CQrEncoder& encoder, const PrintedSymbol& symbol) {
    return encoder.moduleCount + 2 * symbol.quietZone;
}

int printedModulePixels(const CQrEncoder& encoder, const PrintedSymbol& symbol, int dpi) {
    // 33 mm over 33 modules at 300 dpi is 11.81 pixels, rounded to 12.
    const double pixels = symbol.sizeMm / printedSideModules(encoder, symbol) * dpi / MM_PER_INCH;
    return std::max(1, static_cast<int>(std::lround(pixels)));
}

// Paints from back to front, so each layer covers the one before. save and restore keep the
// smoothing hint from leaking into the caller's painter.
void paintPrintedSymbol(QPainter& painter, const CQrEncoder& encoder, const PrintedSymbol& symbol) {
    const double side = printedSideModules(encoder, symbol);
    const QRectF whole(0, 0, side, side);
    painter.save();
    painter.fillRect(whole, symbol.background);
    if (!symbol.backgroundPicture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(whole, symbol.backgroundPicture);
    }
    QPainterPath dark = darkModulesPath(encoder);
    dark.translate(symbol.quietZone, symbol.quietZone);
    painter.fillPath(dark, symbol.foreground);
    if (drawsLogo(symbol)) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(logoRect(encoder, symbol), symbol.logo);
    }
    painter.restore();
}

QImage printedSymbolImage(const CQrEncoder& encoder, const PrintedSymbol& symbol, int modulePixels, int dpi) {
    const int side = printedSideModules(encoder, symbol) * modulePixels;
    QImage picture(side, side, QImage::Format_RGB32);
    if (picture.isNull())
        return picture;
    {
        // The block ends the painter before picture is converted and replaced: a painter must not
        // outlive the image it draws on.
        QPainter painter(&picture);
        // Whole pixels per module and no anti-aliasing: every module edge falls on a pixel edge.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.scale(modulePixels, modulePixels);
        paintPrintedSymbol(painter, encoder, symbol);
    }
    // With opaque colours, no pictures and no anti-aliasing, each pixel already has one of the two
    // colours, so the conversion loses nothing.
    if (!symbol.hasPictures()) {
        picture = picture.convertToFormat(QImage::Format_Indexed8, {symbol.background.rgb(), symbol.foreground.rgb()},
                                          Qt::ThresholdDither | Qt::AvoidDither);
    }
    if (dpi > 0 && !picture.isNull()) {
        const int dotsPerMetre = static_cast<int>(std::lround(dpi / MM_PER_INCH * 1000.0));
        picture.setDotsPerMeterX(dotsPerMetre);
        picture.setDotsPerMeterY(dotsPerMetre);
    }
    return picture;
}

QByteArray printedSymbolPdf(const CQrEncoder& encoder, const PrintedSymbol& symbol, const QString& title) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6); // /PrintScaling needs PDF 1.6
        writer.setCreator(QStringLiteral("Tessara"));
        if (!title.isEmpty())
            writer.setTitle(title);
        writer.setResolution(PDF_RESOLUTION);
        const QPageSize page(QSizeF(symbol.sizeMm, symbol.sizeMm), QPageSize::Millimeter, QString(),
                             QPageSize::ExactMatch);
        writer.setPageLayout(QPageLayout(page, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        // Millimetres to device units, shared out over the modules: 33 mm over 33 modules gives
        // about 283.5 units each.
        const double unitsPerModule =
            symbol.sizeMm / MM_PER_INCH * PDF_RESOLUTION / printedSideModules(encoder, symbol);
        painter.scale(unitsPerModule, unitsPerModule);
        paintPrintedSymbol(painter, encoder, symbol);
        // Ending the painter finishes the PDF; bytes is complete only after it, so the edit below
        // waits until the block has closed.
        if (!painter.end())
            return {};
    }
    return withActualSizePrinting(bytes, symbol.sizeMm);
}

QByteArray printedSymbolSvg(const CQrEncoder& encoder, const PrintedSymbol& symbol, double sizeMm) {
    const std::string side = std::to_string(printedSideModules(encoder, symbol));
    // The viewBox stays in modules either way, so the coordinates below need no scaling: a size of
    // 30 gives "30mm", 0 with 33 modules gives "33".
    const std::string extent = sizeMm > 0 ? decimal(sizeMm) + "mm" : side;
    QByteArray svg = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" width=\"") +
                     extent.c_str() + "\" height=\"" + extent.c_str() + "\" viewBox=\"0 0 " + side.c_str() + " " +
                     side.c_str() + "\">\n";
    svg += "<rect width=\"" + QByteArray(side.c_str()) + "\" height=\"" + side.c_str() + "\" fill=\"" +
           symbol.background.name().toLatin1() + "\"/>\n";
    if (!symbol.backgroundPicture.isNull()) {
        svg += "<image width=\"" + QByteArray(side.c_str()) + "\" height=\"" + side.c_str() +
               "\" preserveAspectRatio=\"none\" xlink:href=\"" + pngDataUri(symbol.backgroundPicture) + "\"/>\n";
    }
    QPainterPath dark = darkModulesPath(encoder);
    dark.translate(symbol.quietZone, symbol.quietZone);
    // The outline's edges run along the module grid: H and V, one Z per boundary.
    std::string d;
    QPointF start;
    QPointF at;
    for (int k = 0; k < dark.elementCount(); ++k) {
        const QPainterPath::Element element = dark.elementAt(k);
        const QPointF point(element.x, element.y);
        if (element.isMoveTo()) {
            if (k > 0)
                d += "Z";
            d += "M" + decimal(point.x()) + " " + decimal(point.y());
            start = point;
        } else if (point != start || (k + 1 < dark.elementCount() && !dark.elementAt(k + 1).isMoveTo())) {
            // An edge with unchanged y is horizontal, otherwise vertical. A point equal to the
            // start that ends its outline is skipped, because Z draws that edge: a single dark
            // module at (4, 4) gives M4 4H5V5H4Z.
            d += point.y() == at.y() ? "H" + decimal(point.x()) : "V" + decimal(point.y());
        }
        at = point;
    }
    if (!d.empty())
        d += "Z";
    svg += "<path fill=\"" + symbol.foreground.name().toLatin1() + "\" d=\"" + QByteArray(d.c_str()) + "\"/>\n";
    if (drawsLogo(symbol)) {
        const QRectF logo = logoRect(encoder, symbol);
        svg += "<image x=\"" + QByteArray(decimal(logo.x()).c_str()) + "\" y=\"" + decimal(logo.y()).c_str() +
               "\" width=\"" + decimal(logo.width()).c_str() + "\" height=\"" + decimal(logo.height()).c_str() +
               "\" preserveAspectRatio=\"none\" xlink:href=\"" + pngDataUri(symbol.logo) + "\"/>\n";
    }
    svg += "</svg>\n";
    return svg;
}

// Works in two passes: this one replaces the page box and rewrites the table, then
// pdfWithPrintScalingNone parses the result again, adds its entry and moves the offsets once more.
// So the table must be right before the second pass begins.
QByteArray withActualSizePrinting(const QByteArray& pdf, double sizeMm) {
    const qsizetype startXref = pdf.lastIndexOf("startxref");
    if (startXref < 0)
        return {};
    qsizetype cursor = startXref + 9;
    while (cursor < pdf.size() && (pdf[cursor] == '\r' || pdf[cursor] == '\n' || pdf[cursor] == ' '))
        ++cursor;
    qsizetype xref = 0;
    const auto parsed = std::from_chars(pdf.constData() + cursor, pdf.constData() + pdf.size(), xref);
    if (parsed.ec != std::errc() || xref <= 0 || xref >= startXref || !pdf.mid(xref).startsWith("xref"))
        return {};

    std::vector<Edit> edits;
    const qsizetype catalog = pdf.indexOf("/Type /Catalog");
    if (catalog < 0 || catalog > xref)
        return {};
    if (sizeMm > 0) {
        // Rounded to four decimals: 30 mm is 85.0394 points.
        const std::string points = decimal(std::round(sizeMm / MM_PER_INCH * POINTS_PER_INCH * 1e4) / 1e4);
        for (qsizetype box = pdf.indexOf("/MediaBox"); box >= 0 && box < xref;
             box = pdf.indexOf("/MediaBox", box + 1)) {
            const qsizetype open = pdf.indexOf('[', box);
            const qsizetype close = pdf.indexOf(']', box);
            if (open < 0 || close < open || close > xref)
                return {};
            // Replaces just the text between the brackets. "0 0 85 85" is 9 bytes and "0 0 85.0394
            // 85.0394" 19, so what follows moves by 10.
            edits.push_back({open + 1, close - open - 1, QByteArray(("0 0 " + points + " " + points).c_str())});
        }
    }
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });

    QByteArray out;
    out.reserve(pdf.size() + 128);
    qsizetype from = 0;
    for (const Edit& edit : edits) {
        out += pdf.mid(from, edit.at - from);
        out += edit.inserted;
        from = edit.at + edit.removed;
    }
    out += pdf.mid(from, xref - from);

    // The table: "xref", then subsections of "first count" and count entries of 20 bytes,
    // "oooooooooo ggggg n" with the object's byte offset first.
    QByteArray table = pdf.mid(xref, startXref - xref);
    // Without a line feed, line becomes 0, which skips the loop and is refused after it.
    qsizetype line = table.indexOf('\n') + 1;
    while (line > 0 && line < table.size() && !table.mid(line).startsWith("trailer")) {
        const qsizetype end = table.indexOf('\n', line);
        const QList<QByteArray> header = table.mid(line, end - line).trimmed().split(' ');
        bool ok = false;
        const int count = header.size() == 2 ? header[1].toInt(&ok) : 0;
        if (end < 0 || !ok)
            return {};
        line = end + 1;
        // Steps by whole entries of 20 bytes, without looking for line ends, so line must land
        // exactly on the next header or the trailer.
        for (int k = 0; k < count; ++k, line += 20) {
            if (line + 20 > table.size())
                return {};
            if (table[line + 17] != 'n')
                continue;
            const qsizetype offset = table.mid(line, 10).toLongLong(&ok);
            if (!ok)
                return {};
            // Padded to the field's ten digits, so the table keeps its length and line stays
            // valid.
            const QByteArray moved = QByteArray::number(shifted(offset, edits)).rightJustified(10, '0');
            table.replace(line, 10, moved);
        }
    }
    if (line <= 0 || line >= table.size())
        return {};
    // table runs up to the old startxref, so it brings the trailer dictionary along unchanged.
    out += table;
    out += "startxref\n" + QByteArray::number(shifted(xref, edits)) + "\n%%EOF\n";
    const std::optional<std::string> asked = pdfWithPrintScalingNone(std::string_view(out.constData(), out.size()));
    if (!asked)
        return {};
    return QByteArray(asked->data(), static_cast<qsizetype>(asked->size()));
}
