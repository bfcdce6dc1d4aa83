#include "DialogUnits.h"

#include <QFontMetrics>

namespace {

// a * b / c rounded half away from zero, as the layout of dialog templates rounds.
int mulDivRound(int a, int b, int c) {
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

} // namespace

QFont dialogFont() {
    QFont font(QStringLiteral("MS Shell Dlg"));
    font.setPointSize(8);
    return font;
}

DialogBaseUnits baseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters / 26 + 1) / 2, metrics.height()};
}

QRect dialogUnitsToPixels(const DialogBaseUnits& units, int x, int y, int width, int height) {
    const int left = mulDivRound(x, units.charWidth, 4);
    const int top = mulDivRound(y, units.charHeight, 8);
    const int right = mulDivRound(x + width, units.charWidth, 4);
    const int bottom = mulDivRound(y + height, units.charHeight, 8);
    return QRect(left, top, right - left, bottom - top);
}
