#include "SaveFormats.h"

#include <QFileInfo>
#include <array>

namespace {

struct FormatEntry {
    SaveFormat format;
    const char* filter;
    const char* suffix;
};

constexpr std::array<FormatEntry, 4> FORMATS{{
    {SaveFormat::Bmp, "位图格式(*.bmp)", "bmp"},
    {SaveFormat::Png, "PNG 图片(*.png)", "png"},
    {SaveFormat::Svg, "SVG 矢量图(*.svg)", "svg"},
    {SaveFormat::Pdf, "PDF 文档(*.pdf)", "pdf"},
}};

} // namespace

QString saveFilters() {
    QString filters;
    for (const FormatEntry& entry : FORMATS) {
        if (!filters.isEmpty())
            filters += QStringLiteral(";;");
        filters += QString::fromUtf8(entry.filter);
    }
    return filters;
}

SaveFormat formatOfFilter(const QString& filter) {
    for (const FormatEntry& entry : FORMATS) {
        if (filter == QString::fromUtf8(entry.filter))
            return entry.format;
    }
    return SaveFormat::Bmp;
}

std::optional<SaveFormat> formatOfName(const QString& path) {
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
    if (formatOfName(path) == format)
        return path;
    return path + QLatin1Char('.') + suffixOf(format);
}
