/*
 * Crops, frames and greys the picture in Qt, then passes its raw bytes to the pointer-based
 * readSymbol overload.
 */
#include "QtSymbolReader.h"

#include <QPainter>

namespace testkit {

SymbolReading readSymbol(const QImage& picture, const QRect& area, int border, const QColor& borderColour) {
    QImage part = area.isNull() ? picture : picture.copy(area);
    if (border > 0) {
        QImage framed(part.width() + 2 * border, part.height() + 2 * border, QImage::Format_RGB32);
        framed.fill(borderColour);
        // The temporary painter ends with this statement, so framed is no longer being painted
        // when it is assigned.
        QPainter(&framed).drawImage(border, border, part);
        part = framed;
    }
    const QImage grey = part.convertToFormat(QImage::Format_Grayscale8);
    return readSymbol(grey.constBits(), grey.width(), grey.height(), static_cast<int>(grey.bytesPerLine()));
}

} // namespace testkit
