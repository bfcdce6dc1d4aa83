/*
 * Ties each format to its dialog filter and suffix through one table, which the lookups scan from
 * the top. A save resolves its format with chosenFormat, the typed name before the filter, then
 * passes it to savedFileName for the final path. Filters are matched in translated form, so the
 * language must not change between saveFilters and formatOfFilter.
 */
#include "SaveFormats.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <array>

namespace {

struct FormatEntry {
    SaveFormat format;
    const char* filter;
    const char* suffix;
};

// The order here is the order of the dialog's list; the filter texts are only marked for
// translation and looked up at each use.
constexpr std::array<FormatEntry, 4> FORMATS{{
    {SaveFormat::Bmp, QT_TRANSLATE_NOOP("SaveFormats", "位图格式(*.bmp)"), "bmp"},
    {SaveFormat::Png, QT_TRANSLATE_NOOP("SaveFormats", "PNG 图片(*.png)"), "png"},
    {SaveFormat::Svg, QT_TRANSLATE_NOOP("SaveFormats", "SVG 矢量图(*.svg)"), "svg"},
    {SaveFormat::Pdf, QT_TRANSLATE_NOOP("SaveFormats", "PDF 文档(*.pdf)"), "pdf"},
}};

// A filter as the save dialog shows it, in the windows' language.
QString filterText(const FormatEntry& entry) {
    return QCoreApplication::translate("SaveFormats", entry.filter);
}

} // namespace

QString saveFilters() {
    QString filters;
    for (const FormatEntry& entry : FORMATS) {
        if (!filters.isEmpty())
            filters += QStringLiteral(";;");
        filters += filterText(entry);
    }
    return filters;
}

SaveFormat formatOfFilter(const QString& filter) {
    for (const FormatEntry& entry : FORMATS) {
        if (filter == filterText(entry))
            return entry.format;
    }
    return SaveFormat::Bmp;
}

std::optional<SaveFormat> formatOfName(const QString& path) {
    // Only the part after the last dot counts: "a.png.txt" gives "txt" and so no format.
    const QString suffix = QFileInfo(path).suffix();
    for (const FormatEntry& entry : FORMATS) {
        if (suffix.compare(QLatin1String(entry.suffix), Qt::CaseInsensitive) == 0)
            return entry.format;
    }
    return std::nullopt;
}

QString suffixOf(SaveFormat format) {
    for (const FormatEntry& entry : FORMATS) {
        if (entry.format == format)
            return QString::fromLatin1(entry.suffix);
    }
    return {};
}

SaveFormat chosenFormat(const QString& path, const QString& filter) {
    return formatOfName(path).value_or(formatOfFilter(filter));
}

QString savedFileName(const QString& path, SaveFormat format) {
    // An empty optional equals no format, so a name without a known suffix gets one too.
    if (formatOfName(path) == format)
        return path;
    return path + QLatin1Char('.') + suffixOf(format);
}
