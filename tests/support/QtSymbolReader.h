// Reading a QR Code symbol from a QImage with the test kit's reader (SymbolReader.h).
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include "SymbolReader.h"

namespace testkit {

// Reads the symbol in `area` of picture (the whole picture when area is null), framed first by
// `border` pixels of borderColour on every side, for a symbol drawn without its quiet zone. The
// picture is read as Qt converts it to 8-bit grey.
SymbolReading readSymbol(const QImage& picture, const QRect& area = QRect(), int border = 0,
                         const QColor& borderColour = Qt::white);

} // namespace testkit
