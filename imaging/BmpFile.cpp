#include "BmpFile.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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

void putU16(char*& out, std::uint16_t value) {
    *out++ = static_cast<char>(value & 0xFF);
    *out++ = static_cast<char>(value >> 8);
}

void putU32(char*& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        *out++ = static_cast<char>((value >> shift) & 0xFF);
}

// The table index of each pixel of a row. Pages and symbols hold long runs of one colour: the
// last answer is kept, and only a new colour is looked up.
class RowIndexes {
public:
    explicit RowIndexes(NearestEntry& nearest) : m_nearest(nearest) {}
    std::uint8_t operator()(QRgb pixel) {
        if (((pixel ^ m_colour) & 0x00FFFFFFu) != 0 || !m_known) {
            m_colour = pixel;
            m_index = m_nearest(pixel);
            m_known = true;
        }
        return m_index;
    }

private:
    NearestEntry& m_nearest;
    QRgb m_colour = 0;
    std::uint8_t m_index = 0;
    bool m_known = false;
};

#if defined(__x86_64__) && defined(__GNUC__)
// Four pixels at a time with one byte shuffle (SSSE3, which every x86-64 processor of the last
// fifteen years has): their blue, green and red bytes in file order. Each store writes four bytes
// beyond the twelve it means, which the next store (or the row's last pixels) write over, so it
// stops two pixels before the row's end. Returns the pixels packed.
__attribute__((target("ssse3"))) int packRow24Ssse3(const QRgb* pixels, int width, std::uint8_t* out) {
    const __m128i order = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    for (; x + 6 <= width; x += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x), _mm_shuffle_epi8(four, order));
    }
    return x;
}

int packRow24Wide(const QRgb* pixels, int width, std::uint8_t* out) {
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    return ssse3 ? packRow24Ssse3(pixels, width, out) : 0;
}
#else
int packRow24Wide(const QRgb*, int, std::uint8_t*) {
    return 0;
}
#endif

// Packs one picture row into out: every byte of the row, its padding zero.
void packRow(const QRgb* pixels, int width, int bitCount, RowIndexes* index, std::uint8_t* out, std::size_t rowBytes) {
    std::uint8_t* const end = out + rowBytes;
    switch (bitCount) {
    case 1:
        for (int x = 0; x < width; x += 8) {
            const int count = std::min(8, width - x);
            unsigned byte = 0;
            for (int k = 0; k < count; ++k) // leftmost pixel in the high bit
                byte |= static_cast<unsigned>((*index)(pixels[x + k]) != 0) << (7 - k);
            *out++ = static_cast<std::uint8_t>(byte);
        }
        break;
    case 4:
        for (int x = 0; x < width; x += 2) {
            const unsigned high = (*index)(pixels[x]);
            const unsigned low = x + 1 < width ? (*index)(pixels[x + 1]) : 0u;
            *out++ = static_cast<std::uint8_t>(high << 4 | low);
        }
        break;
    case 8:
        for (int x = 0; x < width; ++x)
            *out++ = (*index)(pixels[x]);
        break;
    case 24: {
        // The rest one by one, in a plain loop.
        const int done = packRow24Wide(pixels, width, out);
        out += 3 * static_cast<std::ptrdiff_t>(done);
        pixels += done;
        width -= done;
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = pixels[x];
            out[3 * x] = static_cast<std::uint8_t>(pixel);
            out[3 * x + 1] = static_cast<std::uint8_t>(pixel >> 8);
            out[3 * x + 2] = static_cast<std::uint8_t>(pixel >> 16);
        }
        out += 3 * static_cast<std::ptrdiff_t>(width);
        break;
    }
    case 32:
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = pixels[x];
            out[0] = static_cast<std::uint8_t>(pixel);
            out[1] = static_cast<std::uint8_t>(pixel >> 8);
            out[2] = static_cast<std::uint8_t>(pixel >> 16);
            out[3] = 0;
            out += 4;
        }
        break;
    default:
        break;
    }
    std::fill(out, end, std::uint8_t{0});
}

// Writes the whole BMP file into the buffer that resize(bytes) gives (a std::string or QByteArray).
template <typename Buffer> bool writeBmp(Buffer& buffer, const QImage& picture, int bitCount, int pixelsPerMetre) {
    if (picture.isNull() ||
        std::find(std::begin(BMP_BIT_COUNTS), std::end(BMP_BIT_COUNTS), bitCount) == std::end(BMP_BIT_COUNTS))
        return false;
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
        return false; // the header has no room for the size

    try {
        buffer.resize(static_cast<decltype(buffer.size())>(fileBytes));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (static_cast<std::int64_t>(buffer.size()) != fileBytes)
        return false;
    char* out = buffer.data();
    // BITMAPFILEHEADER
    *out++ = 'B';
    *out++ = 'M';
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
        *out++ = static_cast<char>(colour.b);
        *out++ = static_cast<char>(colour.g);
        *out++ = static_cast<char>(colour.r);
        *out++ = '\0';
    }

    // A colour table's search only where the file has one.
    std::optional<NearestEntry> nearest;
    std::optional<RowIndexes> index;
    if (!table.empty()) {
        nearest.emplace(table);
        index.emplace(*nearest);
    }
    auto* rows = reinterpret_cast<std::uint8_t*>(out);
    for (int y = height - 1; y >= 0; --y) {
        packRow(reinterpret_cast<const QRgb*>(image.constScanLine(y)), width, bitCount, index ? &*index : nullptr, rows,
                static_cast<std::size_t>(rowBytes));
        rows += rowBytes;
    }
    return true;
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
    QByteArray out;
    if (!writeBmp(out, picture, bitCount, pixelsPerMetre))
        return {};
    return out;
}

bool bmpFileInto(std::string& out, const QImage& picture, int bitCount, int pixelsPerMetre) {
    if (writeBmp(out, picture, bitCount, pixelsPerMetre))
        return true;
    out.clear();
    return false;
}
