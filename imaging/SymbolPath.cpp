#include "SymbolPath.h"

#include <cstdint>
#include <vector>

#include "QrEncoder.h"

namespace {

// The boundary between dark and light modules as directed unit edges on the corner lattice, each
// with the dark module on its right (on screen, y down), so that every region's boundary runs
// clockwise around it. Corners are numbered y * (n + 1) + x.
enum Direction : std::uint8_t { EAST, SOUTH, WEST, NORTH };

} // namespace

QPainterPath darkModulesPath(const CQrEncoder& encoder) {
    const int n = encoder.moduleCount;
    const int side = n + 1;
    const auto dark = [&](int x, int y) { return x >= 0 && y >= 0 && x < n && y < n && encoder.modules[x][y] != 0; };

    // For every corner, the edges that start there (at most 4; a corner where two dark modules
    // touch diagonally has two).
    std::vector<std::uint8_t> out(static_cast<std::size_t>(side) * side, 0); // bit per Direction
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

    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    constexpr int STEP_X[4] = {1, 0, -1, 0};
    constexpr int STEP_Y[4] = {0, 1, 0, -1};
    for (int start = 0; start < side * side && edges > 0; ++start) {
        while (out[static_cast<std::size_t>(start)] != 0) {
            int x = start % side;
            int y = start / side;
            // Begin with the first edge leaving this corner; at every corner turn right if that edge
            // exists (keeps diagonal neighbours apart), else go straight, else left.
            int direction = 0;
            while (!(out[static_cast<std::size_t>(start)] & (1u << direction)))
                ++direction;
            path.moveTo(x, y);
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
                    path.lineTo(x, y); // only the corners where the outline turns
                direction = next;
            }
            path.closeSubpath();
        }
    }
    return path;
}
