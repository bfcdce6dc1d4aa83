#include "BmpFile.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

struct Rgb {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
};

// 1 bit per pixel: index 0 black, 1 white.
constexpr std::array<Rgb, 2> monoTable{{{0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}}};

// 4 bits per pixel: the 16 VGA colours in the order of the display's default 16-colour palette.
constexpr std::array<Rgb, 16> vgaTable{{
    {0x00, 0x00, 0x00}, // black
    {0x80, 0x00, 0x00}, // dark red
    {0x00, 0x80, 0x00}, // dark green
    {0x80, 0x80, 0x00}, // dark yellow (olive)
    {0x00, 0x00, 0x80}, // dark blue
    {0x80, 0x00, 0x80}, // dark magenta
    {0x00, 0x80, 0x80}, // dark cyan
    {0xC0, 0xC0, 0xC0}, // light grey
    {0x80, 0x80, 0x80}, // dark grey
    {0xFF, 0x00, 0x00}, // red
    {0x00, 0xFF, 0x00}, // green
    {0xFF, 0xFF, 0x00}, // yellow
    {0x00, 0x00, 0xFF}, // blue
    {0xFF, 0x00, 0xFF}, // magenta
    {0x00, 0xFF, 0xFF}, // cyan
    {0xFF, 0xFF, 0xFF}, // white
}};

// 8 bits per pixel: a fixed 256-entry table.
//   0-9     the first ten static colours of the system palette: the eight dark VGA colours and
//           light grey as above, then money green C0DCC0 and sky blue A6CAF0;
//   10-225  a 6 x 6 x 6 colour cube with the levels 0, 51, 102, 153, 204, 255 per channel,
//           index 10 + 36 * r + 6 * g + b (r, g, b = level numbers 0 to 5);
//   226-245 a grey ramp of 20 steps, grey k (k = 1 to 20) = round(255 * k / 21): 12, 24, 36, ...
//           243, none of which the cube already has;
//   246-255 the last ten static colours: cream FFFBF0, medium grey A0A0A4, dark grey 808080, red,
//           green, yellow, blue, magenta, cyan, white.
// Black and white appear twice (static colours and cube corners); the lower index wins.
std::array<Rgb, 256> makeTable256() {
    std::array<Rgb, 256> table{};
    constexpr std::array<Rgb, 10> first{{{0x00, 0x00, 0x00},
                                         {0x80, 0x00, 0x00},
                                         {0x00, 0x80, 0x00},
                                         {0x80, 0x80, 0x00},
                                         {0x00, 0x00, 0x80},
                                         {0x80, 0x00, 0x80},
                                         {0x00, 0x80, 0x80},
                                         {0xC0, 0xC0, 0xC0},
                                         {0xC0, 0xDC, 0xC0},
                                         {0xA6, 0xCA, 0xF0}}};
    constexpr std::array<Rgb, 10> last{{{0xFF, 0xFB, 0xF0},
                                        {0xA0, 0xA0, 0xA4},
                                        {0x80, 0x80, 0x80},
                                        {0xFF, 0x00, 0x00},
                                        {0x00, 0xFF, 0x00},
                                        {0xFF, 0xFF, 0x00},
                                        {0x00, 0x00, 0xFF},
                                        {0xFF, 0x00, 0xFF},
                                        {0x00, 0xFF, 0xFF},
                                        {0xFF, 0xFF, 0xFF}}};
    std::size_t index = 0;
    for (const Rgb& colour : first)
        table[index++] = colour;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                table[index++] = {static_cast<std::uint8_t>(51 * r), static_cast<std::uint8_t>(51 * g),
                                  static_cast<std::uint8_t>(51 * b)};
    for (int k = 1; k <= 20; ++k) {
        const auto grey = static_cast<std::uint8_t>((255 * k + 10) / 21);
        table[index++] = {grey, grey, grey};
    }
    for (const Rgb& colour : last)
        table[index++] = colour;
    return table;
}

const std::array<Rgb, 256>& table256() {
    static const std::array<Rgb, 256> table = makeTable256();
    return table;
}

std::span<const Rgb> colourTable(int bitCount) {
    switch (bitCount) {
    case 1:
        return monoTable;
    case 4:
        return vgaTable;
    case 8:
        return table256();
    default:
        return {};
    }
}

// Index of the nearest table entry by squared RGB distance, the lower index on a tie; every answer
// is exact. The colour cube is cut into 8 x 8 x 8 cells, and each cell keeps only the entries that
// can be nearest to some colour inside it (those no farther from the cell than the cell's farthest
// point is from its best entry), so a search looks at a few entries rather than all 256. Answers
// are also remembered in a direct-mapped cache keyed by the whole colour: symbols and pages have a
// handful of colours, so almost every pixel is a lookup, and memory stays fixed for photographs.
class NearestEntry {
public:
    explicit NearestEntry(std::span<const Rgb> table) : m_table(table), m_cache(CACHE_SIZE, EMPTY_SLOT) {
        for (int cell = 0; cell < CELL_COUNT; ++cell) {
            const int low[3] = {(cell >> 6) * CELL_SIDE, ((cell >> 3) & 7) * CELL_SIDE, (cell & 7) * CELL_SIDE};
            std::vector<std::pair<int, int>> reach(table.size()); // nearest and farthest distance to the cell
            int bound = INT32_MAX;
            for (std::size_t i = 0; i < table.size(); ++i) {
                const int value[3] = {table[i].r, table[i].g, table[i].b};
                int nearest = 0;
                int farthest = 0;
                for (int c = 0; c < 3; ++c) {
                    const int high = low[c] + CELL_SIDE - 1;
                    const int inside = value[c] < low[c] ? low[c] - value[c] : value[c] > high ? value[c] - high : 0;
                    const int across = std::max(std::abs(value[c] - low[c]), std::abs(value[c] - high));
                    nearest += inside * inside;
                    farthest += across * across;
                }
                reach[i] = {nearest, farthest};
                bound = std::min(bound, farthest);
            }
            m_cellStart[static_cast<std::size_t>(cell)] = static_cast<std::uint32_t>(m_candidates.size());
            for (std::size_t i = 0; i < table.size(); ++i)
                if (reach[i].first <= bound)
                    m_candidates.push_back(static_cast<std::uint8_t>(i));
        }
        m_cellStart[CELL_COUNT] = static_cast<std::uint32_t>(m_candidates.size());
    }

    std::uint8_t operator()(QRgb pixel) {
        const std::uint32_t colour = pixel & 0x00FFFFFFu;
        std::uint32_t& slot = m_cache[(colour * 2654435761u) >> (32 - CACHE_BITS)];
        if ((slot & 0x00FFFFFFu) != colour || slot == EMPTY_SLOT)
            slot = colour | static_cast<std::uint32_t>(search(colour)) << 24;
        return static_cast<std::uint8_t>(slot >> 24);
    }

private:
    static constexpr int CELL_SIDE = 32;
    static constexpr int CELL_COUNT = 8 * 8 * 8;
    static constexpr int CACHE_BITS = 16;
    static constexpr std::size_t CACHE_SIZE = std::size_t{1} << CACHE_BITS;
    // An unused slot: white at index 255, never an answer, as every table has white at a lower index.
    static constexpr std::uint32_t EMPTY_SLOT = 0xFFFFFFFFu;

    std::uint8_t search(std::uint32_t colour) const {
        const int r = qRed(colour);
        const int g = qGreen(colour);
        const int b = qBlue(colour);
        const auto cell = static_cast<std::size_t>((r >> 5) << 6 | (g >> 5) << 3 | (b >> 5));
        std::uint8_t best = 0;
        int bestDistance = INT32_MAX;
        // Candidates are in table order, so the first of equally near entries stays.
        for (std::uint32_t k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k) {
            const Rgb& entry = m_table[m_candidates[k]];
            const int dr = r - entry.r;
            const int dg = g - entry.g;
            const int db = b - entry.b;
            const int distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = m_candidates[k];
            }
        }
        return best;
    }

    std::span<const Rgb> m_table;
    std::vector<std::uint32_t> m_cache; // colour in the low 24 bits, its index in the high 8
    std::array<std::uint32_t, CELL_COUNT + 1> m_cellStart{};
    std::vector<std::uint8_t> m_candidates;
};

} // namespace

int bmpBitCountForDepth(int depth) {
    if (depth <= 1)
        return 1;
    if (depth <= 4)
        return 4;
    if (depth <= 8)
        return 8;
    if (depth <= 24)
        return 24;
    if (depth <= 32)
        return 32;
    return 0;
}

namespace {

void putU16(QByteArray& out, std::uint16_t value) {
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>(value >> 8));
}

void putU32(QByteArray& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

// Packs one picture row into `row` (already zeroed, padding included).
void packRow(const QRgb* pixels, int width, int bitCount, NearestEntry& nearest, std::vector<std::uint8_t>& row) {
    switch (bitCount) {
    case 1:
        for (int x = 0; x < width; ++x)
            if (nearest(pixels[x]) != 0)
                row[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7)); // leftmost pixel in the high bit
        break;
    case 4:
        for (int x = 0; x < width; ++x)
            row[x >> 1] |= static_cast<std::uint8_t>(nearest(pixels[x]) << ((x & 1) != 0 ? 0 : 4));
        break;
    case 8:
        for (int x = 0; x < width; ++x)
            row[x] = nearest(pixels[x]);
        break;
    case 24:
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<std::uint8_t>(qBlue(pixels[x]));
            row[3 * x + 1] = static_cast<std::uint8_t>(qGreen(pixels[x]));
            row[3 * x + 2] = static_cast<std::uint8_t>(qRed(pixels[x]));
        }
        break;
    case 32:
        for (int x = 0; x < width; ++x) {
            row[4 * x] = static_cast<std::uint8_t>(qBlue(pixels[x]));
            row[4 * x + 1] = static_cast<std::uint8_t>(qGreen(pixels[x]));
            row[4 * x + 2] = static_cast<std::uint8_t>(qRed(pixels[x]));
            row[4 * x + 3] = 0;
        }
        break;
    default:
        break;
    }
}

} // namespace

std::int64_t bmpFileSize(int width, int height, int bitCount) {
    const std::int64_t tableBytes = static_cast<std::int64_t>(colourTable(bitCount).size()) * 4;
    const std::int64_t rowBytes = (static_cast<std::int64_t>(bitCount) * width + 31) / 32 * 4;
    return 54 + tableBytes + rowBytes * height;
}

QRgb bmpStoredColour(QRgb colour, int bitCount) {
    const std::span<const Rgb> table = colourTable(bitCount);
    if (table.empty())
        return colour | 0xFF000000u;
    NearestEntry nearest(table);
    const Rgb& entry = table[nearest(colour)];
    return qRgb(entry.r, entry.g, entry.b);
}

QByteArray bmpFileBytes(const QImage& picture, int bitCount, int pixelsPerMetre) {
    if (picture.isNull() ||
        std::find(std::begin(BMP_BIT_COUNTS), std::end(BMP_BIT_COUNTS), bitCount) == std::end(BMP_BIT_COUNTS))
        return {};
    const QImage image =
        picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    const std::span<const Rgb> table = colourTable(bitCount);
    const std::int64_t tableBytes = static_cast<std::int64_t>(table.size()) * 4;
    const std::int64_t rowBytes = (static_cast<std::int64_t>(bitCount) * width + 31) / 32 * 4;
    const std::int64_t pixelBytes = rowBytes * height;
    const std::int64_t fileBytes = 54 + tableBytes + pixelBytes;
    if (image.isNull() || fileBytes > UINT32_MAX)
        return {}; // the header has no room for the size

    QByteArray out;
    try {
        out.reserve(static_cast<qsizetype>(fileBytes));
    } catch (const std::bad_alloc&) {
        return {};
    }
    // BITMAPFILEHEADER
    out.append("BM", 2);
    putU32(out, static_cast<std::uint32_t>(fileBytes));
    putU16(out, 0);
    putU16(out, 0);
    putU32(out, static_cast<std::uint32_t>(54 + tableBytes)); // offset of the pixel rows
    // BITMAPINFOHEADER
    putU32(out, 40);
    putU32(out, static_cast<std::uint32_t>(width));
    putU32(out, static_cast<std::uint32_t>(height)); // positive: bottom row first
    putU16(out, 1);                                  // planes
    putU16(out, static_cast<std::uint16_t>(bitCount));
    putU32(out, 0); // BI_RGB, uncompressed
    // The image size: the display's conversion of a bitmap to this layout fills it in even for
    // uncompressed rows, so the file carries the pixel data size rather than 0.
    putU32(out, static_cast<std::uint32_t>(pixelBytes));
    putU32(out, static_cast<std::uint32_t>(pixelsPerMetre));
    putU32(out, static_cast<std::uint32_t>(pixelsPerMetre));
    putU32(out, 0); // colours used: all of the table
    putU32(out, 0); // colours important: all
    for (const Rgb& colour : table) {
        out.append(static_cast<char>(colour.b));
        out.append(static_cast<char>(colour.g));
        out.append(static_cast<char>(colour.r));
        out.append('\0');
    }

    NearestEntry nearest(table);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes));
    for (int y = height - 1; y >= 0; --y) {
        std::fill(row.begin(), row.end(), std::uint8_t{0});
        packRow(reinterpret_cast<const QRgb*>(image.constScanLine(y)), width, bitCount, nearest, row);
        out.append(reinterpret_cast<const char*>(row.data()), static_cast<qsizetype>(row.size()));
    }
    return out;
}
