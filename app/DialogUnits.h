// Dialog units: the layout of the windows is given in units of the dialog font, a quarter of its
// average character width horizontally and an eighth of its height vertically.
#pragma once

#include <QFont>
#include <QRect>

struct DialogBaseUnits {
    int charWidth;  // average width of the Latin letters, in pixels
    int charHeight; // height of the font, in pixels
};

// The font of the windows: "MS Shell Dlg" at 8 points, or what the system substitutes for it.
QFont dialogFont();

// Base units of `font`: the width of the 52 letters A-Z, a-z divided by 52 and rounded, and the
// font's height.
DialogBaseUnits baseUnitsOf(const QFont& font);

// The rectangle x, y, width x height in dialog units, in pixels. Each edge is mapped on its own and
// rounded to the nearest pixel, so neighbouring controls that touch in dialog units touch on screen.
QRect dialogUnitsToPixels(const DialogBaseUnits& units, int x, int y, int width, int height);
