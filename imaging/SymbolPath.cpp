#include "SymbolPath.h"

#include "QrEncoder.h"

namespace {

// The boundary between dark and light modules as directed unit edges on the corner lattice, each
// with the dark module on its right (on screen, y down), so that every region's boundary runs
// clockwise around it. Corners are numbered y * (n + 1) + x.
enum Direction : std::uint8_t { EAST, SOUTH, WEST, NORTH };

} // namespace

void traceDarkModules(const CQrEncoder& encoder, ModuleOutline& outline) {
    const int n = encoder.moduleCount;
    const int side = n + 1;
    const auto dark = [&](int x, int y) { return x >= 0 && y >= 0 && x < n && y < n && encoder.modules[x][y] != 0; };
    outline.coordinates.clear();
    outline.loopEnds.clear();

    // For every corner, the edges that start there (at most 4; a corner where two dark modules
    // touch diagonally has two).
    std::vector<std::uint8_t>& out = outline.edges; // bit per Direction
    out.assign(static_cast<std::size_t>(side) * side, 0);
    std::size_t edges = 0;
    const auto add = [&](int x, int y, Direction d) {
        out[static_cast<std::size_t>(y) * side + x] |= static_cast<std::uint8_t>(1u << d);
        ++edges;
    };
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            if (!dark(x, y))
                continue;
            if (!dark(x, y - 1))
                add(x, y, EAST); // top edge, left to right
            if (!dark(x + 1, y))
                add(x + 1, y, SOUTH); // right edge, downwards
            if (!dark(x, y + 1))
                add(x + 1, y + 1, WEST); // bottom edge, right to left
            if (!dark(x - 1, y))
                add(x, y + 1, NORTH); // left edge, upwards
        }
    }

    const auto corner = [&](int x, int y) {
        outline.coordinates.push_back(static_cast<std::int16_t>(x));
        outline.coordinates.push_back(static_cast<std::int16_t>(y));
    };
    constexpr int STEP_X[4] = {1, 0, -1, 0};
    constexpr int STEP_Y[4] = {0, 1, 0, -1};
    for (int start = 0; start < side * side && edges > 0; ++start) {
        while (out[static_cast<std::size_t>(start)] != 0) {
            int x = start % side;
            int y = start / side;
            // Begin with the first edge leaving this corner; at every corner turn right if that edge
            // exists (keeps diagonal neighbours apart), else go straight, else left. The loop starts
            // at the top-left corner of a region's top edge, where it turns.
            int direction = 0;
            while (!(out[static_cast<std::size_t>(start)] & (1u << direction)))
                ++direction;
            corner(x, y);
            for (;;) {
                out[static_cast<std::size_t>(y) * side + x] &= static_cast<std::uint8_t>(~(1u << direction));
                --edges;
                x += STEP_X[direction];
                y += STEP_Y[direction];
                const std::uint8_t here = out[static_cast<std::size_t>(y) * side + x];
                if (here == 0)
                    break; // back at the start: the loop is closed
                const int right = (direction + 1) % 4;
                const int left = (direction + 3) % 4;
                const int next = (here & (1u << right)) ? right : (here & (1u << direction)) ? direction : left;
                if (next != direction)
                    corner(x, y); // only the corners where the outline turns
                direction = next;
            }
            outline.loopEnds.push_back(static_cast<std::uint32_t>(outline.pointCount()));
        }
    }
}

QPainterPath darkModulesPath(const CQrEncoder& encoder) {
    ModuleOutline outline;
    traceDarkModules(encoder, outline);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    std::size_t point = 0;
    for (const std::uint32_t end : outline.loopEnds) {
        path.moveTo(outline.coordinates[2 * point], outline.coordinates[2 * point + 1]);
        for (++point; point < end; ++point)
            path.lineTo(outline.coordinates[2 * point], outline.coordinates[2 * point + 1]);
        path.closeSubpath();
    }
    return path;
}
