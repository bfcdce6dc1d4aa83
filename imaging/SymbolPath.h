// The dark modules of a symbol as one outline, for vector output (PDF, SVG, printing): adjacent
// dark modules share no edge, so a viewer that smooths edges draws no seam between them.
#pragma once

#include <QPainterPath>

class CQrEncoder;

// The outline of the dark modules of the finished symbol in encoder, in module units: module
// (x, y) covers the square from (x, y) to (x + 1, y + 1), the symbol's top-left corner at the
// origin (no quiet zone). One closed subpath per boundary of a dark region, outer boundaries
// clockwise and holes counter-clockwise on screen, filled with Qt::WindingFill (the path's fill
// rule). Empty for a symbol without dark modules.
QPainterPath darkModulesPath(const CQrEncoder& encoder);
