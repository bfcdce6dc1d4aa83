// The dark modules of a symbol as one outline, for vector output (PDF, SVG, printing): adjacent
// dark modules share no edge, so a viewer that smooths edges draws no seam between them.
#pragma once

#include <QPainterPath>
#include <cstdint>
#include <vector>

class CQrEncoder;

// The outline as plain numbers, for writers that format it themselves: closed loops of corner
// points in module units, only the corners where the outline turns. Loop i is the points from
// loopEnds[i - 1] (0 for the first) up to loopEnds[i], each point an x and a y in `coordinates`;
// the loop closes from its last point back to its first. Reused between symbols, it keeps its
// memory.
struct ModuleOutline {
    std::vector<std::int16_t> coordinates; // x0, y0, x1, y1, ...
    std::vector<std::uint32_t> loopEnds;   // in points
    std::vector<std::uint8_t> edges;       // working memory of traceDarkModules

    std::size_t pointCount() const { return coordinates.size() / 2; }
};

// Traces the outline of the dark modules of the finished symbol in encoder into outline
// (replacing what it held): module (x, y) covers the square from (x, y) to (x + 1, y + 1), the
// symbol's top-left corner at the origin (no quiet zone). One loop per boundary of a dark region,
// outer boundaries clockwise and holes counter-clockwise on screen (y down), so the non-zero
// winding rule fills exactly the dark modules. No loops for a symbol without dark modules.
void traceDarkModules(const CQrEncoder& encoder, ModuleOutline& outline);

// The same outline as a path: one closed subpath per loop, filled with Qt::WindingFill (the
// path's fill rule).
QPainterPath darkModulesPath(const CQrEncoder& encoder);
