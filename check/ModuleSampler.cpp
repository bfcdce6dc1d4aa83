#include "ModuleSampler.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ----------------------------------------------------------------------------------------------------
// The picture as reflectances.

namespace {

// Luminance as zxing-cpp forms it: (306 R + 601 G + 117 B + 512) >> 10.
std::uint8_t greyOf(QRgb c) {
    return static_cast<std::uint8_t>((306 * qRed(c) + 601 * qGreen(c) + 117 * qBlue(c) + 512) >> 10);
}

// One row of 32-bit pixels (bytes B, G, R, A in memory), 16 at a time where SSE2 is there: the
// weighted sum of each pixel's bytes by one multiply-add of 16-bit words, exact in 32 bits.
void greyRow(const QRgb* line, int width, std::uint8_t* __restrict lum, std::uint8_t* __restrict red) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i weights = _mm_setr_epi16(117, 601, 306, 0, 117, 601, 306, 0);
    const __m128i half = _mm_set1_epi32(512);
    const __m128i low8 = _mm_set1_epi32(0xff);
    const auto grey4 = [&](__m128i pixels) {
        const __m128 first = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpacklo_epi8(pixels, zero), weights));
        const __m128 second = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpackhi_epi8(pixels, zero), weights));
        const __m128i blueGreen = _mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i redPart = _mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)));
        return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(blueGreen, redPart), half), 10);
    };
    const auto red4 = [&](__m128i pixels) { return _mm_and_si128(_mm_srli_epi32(pixels, 16), low8); };
    for (; x + 16 <= width; x += 16) {
        const auto* in = reinterpret_cast<const __m128i*>(line + x);
        const __m128i p0 = _mm_loadu_si128(in);
        const __m128i p1 = _mm_loadu_si128(in + 1);
        const __m128i p2 = _mm_loadu_si128(in + 2);
        const __m128i p3 = _mm_loadu_si128(in + 3);
        const __m128i grey =
            _mm_packus_epi16(_mm_packs_epi32(grey4(p0), grey4(p1)), _mm_packs_epi32(grey4(p2), grey4(p3)));
        const __m128i reds = _mm_packus_epi16(_mm_packs_epi32(red4(p0), red4(p1)), _mm_packs_epi32(red4(p2), red4(p3)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lum + x), grey);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(red + x), reds);
    }
#endif
    for (; x < width; ++x) {
        lum[x] = greyOf(line[x]);
        red[x] = static_cast<std::uint8_t>(qRed(line[x]));
    }
}

// The rows of an 8-bit picture with a colour table, through a table of each index's grey and red.
void greyIndexedRows(const QImage& picture, GreyRegion& region) {
    std::array<std::uint8_t, 256> tableGrey{};
    std::array<std::uint8_t, 256> tableRed{};
    const QList<QRgb> colours = picture.colorTable();
    for (int k = 0; k < 256; ++k) {
        const QRgb c = k < colours.size() ? colours[k] : qRgb(0, 0, 0);
        tableGrey[static_cast<std::size_t>(k)] = greyOf(c);
        tableRed[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(qRed(c));
    }
    const int width = region.width;
    for (int y = 0; y < region.height; ++y) {
        std::uint8_t* lum = region.luminance.data() + static_cast<std::size_t>(y) * width;
        std::uint8_t* red = region.red.data() + static_cast<std::size_t>(y) * width;
        const uchar* line = picture.constScanLine(y + region.top) + region.left;
        for (int x = 0; x < width; ++x) {
            lum[x] = tableGrey[line[x]];
            red[x] = tableRed[line[x]];
        }
    }
}

// The rows of a 32-bit picture from pixel (dx, dy) on.
void greyDirectRows(const QImage& source, int dx, int dy, GreyRegion& region) {
    const int width = region.width;
    for (int y = 0; y < region.height; ++y)
        greyRow(reinterpret_cast<const QRgb*>(source.constScanLine(y + dy)) + dx, width,
                region.luminance.data() + static_cast<std::size_t>(y) * width,
                region.red.data() + static_cast<std::size_t>(y) * width);
}

} // namespace

void greyRegion(const QImage& picture, const QRect& rect, GreyRegion& region) {
    const QRect clipped = rect.intersected(picture.rect());
    region.left = clipped.left();
    region.top = clipped.top();
    region.width = std::max(0, clipped.width());
    region.height = std::max(0, clipped.height());
    const std::size_t size = static_cast<std::size_t>(region.width) * region.height;
    region.luminance.resize(size);
    region.red.resize(size);
    if (size == 0)
        return;
    if (picture.format() == QImage::Format_Indexed8)
        greyIndexedRows(picture, region);
    else if (picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32)
        greyDirectRows(picture, region.left, region.top, region);
    else
        greyDirectRows(picture.copy(clipped).convertToFormat(QImage::Format_RGB32), 0, 0, region);
}

double moduleHeight(const SymbolGeometry& geometry) {
    return geometry.modulePixelsY > 0 ? geometry.modulePixelsY : geometry.modulePixels;
}

namespace {

// Samples the modules as sampleModules describes. The circle's pixels are those whose offsets from
// the centre along both axes add up within the radius: each module column and row keeps its pixels
// and their squared offsets. Along one pixel row of a circle those within it form one run (the
// squared offsets fall, then rise), so where every pixel of a module lies in the region and the
// grid is the pixel grid, each row's run is found from one comparison a pixel, as bits, and summed
// as bytes; elsewhere every point of the grid is visited. Both take the same pixels, with the same
// comparisons of the same squared offsets, so the integer sums and the pixels near the centre agree.
class ModuleSampler {
public:
    ModuleSampler(const GreyRegion& region, const SymbolGeometry& geometry, int first, int count)
        : m_region(region), m_first(first) {
        const double height = moduleHeight(geometry);
        // A module stretched into a rectangle is sampled by the circle of its shorter side.
        const double side = std::min(geometry.modulePixels, height);
        const double radius = 0.4 * side;
        const double innerRadius = 0.25 * side;
        m_r2 = radius * radius;
        m_inner2 = innerRadius * innerRadius;
        const int step = std::max(1, static_cast<int>(std::floor(2 * radius / 8)));
        const std::size_t perModule = static_cast<std::size_t>(2 * radius / step) + 3; // at most
        m_offsets.reserve(2 * static_cast<std::size_t>(count) * perModule);
        m_squares.reserve(2 * static_cast<std::size_t>(count) * (perModule + 1));
        m_columns.reserve(static_cast<std::size_t>(count));
        m_rows.reserve(static_cast<std::size_t>(count));
        for (int m = first; m < first + count; ++m)
            m_columns.push_back(axis(geometry.originX + (m + 0.5) * geometry.modulePixels - region.left, radius, step,
                                     region.width, 1));
        for (int m = first; m < first + count; ++m)
            m_rows.push_back(
                axis(geometry.originY + (m + 0.5) * height - region.top, radius, step, region.height, region.width));
    }

    // Module (x, y), x and y from first to first + count - 1.
    ModuleSample at(int x, int y) const {
        const Axis& column = m_columns[static_cast<std::size_t>(x - m_first)];
        const Axis& row = m_rows[static_cast<std::size_t>(y - m_first)];
        Sums sums = column.inside && row.inside ? runSums(column, row) : pointSums(column, row);
        const Pixel centre = pixel(column.centre, row.centre);
        if (sums.count == 0)
            sums.add(centre, true);
        if (sums.low > sums.high)
            sums.add(centre, true); // no pixel near enough the centre: the one under it
        const auto percent = [](double value) { return 100.0 * value / 255; };
        return {percent(static_cast<double>(sums.grey) / sums.count),
                percent(static_cast<double>(sums.red) / sums.count), percent(sums.low), percent(sums.high)};
    }

private:
    struct Pixel {
        int grey = 255;
        int red = 255;
    };
    struct Sums {
        long grey = 0;
        long red = 0;
        long count = 0;
        int low = 255; // darkest and lightest pixel near the centre
        int high = 0;
        void add(Pixel p, bool nearCentre) {
            grey += p.grey;
            red += p.red;
            ++count;
            if (nearCentre) {
                low = std::min(low, p.grey);
                high = std::max(high, p.grey);
            }
        }
    };
    // A pixel along one axis: its offset in the region's arrays (-1 outside the region) and its
    // centre's squared distance from the module's centre along that axis.
    struct Offset {
        int pixel;
        double squared;
    };
    struct Axis {
        std::size_t begin = 0; // its pixels in m_offsets
        std::size_t end = 0;
        std::size_t nearBegin = 0; // those within the radius along this axis
        std::size_t nearEnd = 0;
        std::size_t squares = 0; // their squared offsets in m_squares, in pairs
        int centre = -1;         // the pixel under the module's centre
        bool inside = false;     // consecutive pixels, all of them in the region, at most 32 near
    };

    // The pixels along one axis of the module whose centre lies at c (pixels from the region's first),
    // every step-th one, size pixels in the region, stride bytes apart.
    Axis axis(double c, double radius, int step, int size, int stride) {
        Axis a;
        const int from = static_cast<int>(std::floor(c - radius));
        const int to = static_cast<int>(std::ceil(c + radius));
        a.begin = m_offsets.size();
        for (int p = from; p <= to; p += step) {
            const double d = p + 0.5 - c;
            m_offsets.push_back({p >= 0 && p < size ? p * stride : -1, d * d});
        }
        a.end = m_offsets.size();
        // Pixels further than the radius along one axis alone lie outside the circle at any offset
        // along the other.
        a.nearBegin = a.begin;
        a.nearEnd = a.end;
        while (a.nearBegin < a.nearEnd && m_offsets[a.nearBegin].squared > m_r2)
            ++a.nearBegin;
        while (a.nearEnd > a.nearBegin && m_offsets[a.nearEnd - 1].squared > m_r2)
            --a.nearEnd;
        a.inside = step == 1 && from >= 0 && to < size && a.nearEnd - a.nearBegin <= 32;
        a.squares = m_squares.size();
        for (std::size_t k = a.nearBegin; k < a.nearEnd; ++k)
            m_squares.push_back(m_offsets[k].squared);
        while ((m_squares.size() - a.squares) % 2 != 0) // whole pairs, the padding never inside
            m_squares.push_back(std::numeric_limits<double>::infinity());
        const int centre = static_cast<int>(std::floor(c));
        a.centre = centre >= 0 && centre < size ? centre * stride : -1;
        return a;
    }

    // Every point of the grid.
    Sums pointSums(const Axis& column, const Axis& row) const {
        Sums sums;
        for (std::size_t l = row.begin; l < row.end; ++l) {
            const Offset& dy = m_offsets[l];
            for (std::size_t k = column.begin; k < column.end; ++k) {
                const Offset& dx = m_offsets[k];
                const double d2 = dx.squared + dy.squared;
                if (d2 <= m_r2)
                    sums.add(pixel(dx.pixel, dy.pixel), d2 <= m_inner2);
            }
        }
        return sums;
    }

    // The bits of the pixels of a row (squared offset dy2 from the centre) within the circle and
    // within a quarter module, the column's squared offsets in pairs.
    struct RowBits {
        std::uint32_t circle = 0;
        std::uint32_t near = 0;
    };
    RowBits rowBits(const double* squares, int width, double dy2) const {
        std::uint32_t circle = 0;
        std::uint32_t near = 0;
#if defined(__SSE2__)
        const __m128d dy = _mm_set1_pd(dy2);
        const __m128d r2 = _mm_set1_pd(m_r2);
        const __m128d inner2 = _mm_set1_pd(m_inner2);
        for (int k = 0; k < width; k += 2) {
            const __m128d d2 = _mm_add_pd(_mm_loadu_pd(squares + k), dy);
            circle |= static_cast<std::uint32_t>(_mm_movemask_pd(_mm_cmple_pd(d2, r2))) << k;
            near |= static_cast<std::uint32_t>(_mm_movemask_pd(_mm_cmple_pd(d2, inner2))) << k;
        }
#else
        for (int k = 0; k < width; ++k) {
            const double d2 = squares[k] + dy2;
            circle |= static_cast<std::uint32_t>(d2 <= m_r2) << k;
            near |= static_cast<std::uint32_t>(d2 <= m_inner2) << k;
        }
#endif
        return {circle, near};
    }

    // Row by row, the run of pixels within the circle and the run within a quarter module, found
    // from a bit for each pixel of the row (no branch a pixel), the sums the same as pointSums'.
    Sums runSums(const Axis& column, const Axis& row) const {
        Sums sums;
        const int width = static_cast<int>(column.nearEnd - column.nearBegin);
        if (width == 0 || row.nearBegin == row.nearEnd)
            return sums;
        const double* const squares = m_squares.data() + column.squares;
        const int firstPixel = m_offsets[column.nearBegin].pixel;
        const std::uint8_t* const luminance = m_region.luminance.data() + firstPixel;
        const std::uint8_t* const reds = m_region.red.data() + firstPixel;
#if defined(__SSE2__)
        // 16 bytes a row from each channel, the last row's too inside the region.
        const std::size_t lastRowEnd =
            static_cast<std::size_t>(firstPixel) + static_cast<std::size_t>(m_offsets[row.nearEnd - 1].pixel) + 16;
        if (width <= 16 && lastRowEnd <= m_region.luminance.size())
            return runSums16(squares, width, luminance, reds, row);
#endif
        for (std::size_t l = row.nearBegin; l < row.nearEnd; ++l) {
            const auto [circle, near] = rowBits(squares, width, m_offsets[l].squared);
            if (circle == 0)
                continue;
            const std::uint8_t* lum = luminance + m_offsets[l].pixel;
            const std::uint8_t* red = reds + m_offsets[l].pixel;
            const int from = std::countr_zero(circle);
            const int to = 32 - std::countl_zero(circle);
            int grey = 0;
            int redSum = 0;
            for (int k = from; k < to; ++k) {
                grey += lum[k];
                redSum += red[k];
            }
            sums.grey += grey;
            sums.red += redSum;
            sums.count += to - from;
            if (near == 0)
                continue;
            const int nearTo = 32 - std::countl_zero(near);
            for (int k = std::countr_zero(near); k < nearTo; ++k) {
                sums.low = std::min(sums.low, static_cast<int>(lum[k]));
                sums.high = std::max(sums.high, static_cast<int>(lum[k]));
            }
        }
        return sums;
    }

#if defined(__SSE2__)
    // The two 64-bit sums that _mm_sad_epu8 leaves, added.
    static long sum64(__m128i sums) {
        return static_cast<long>(_mm_cvtsi128_si32(sums)) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }

    // The one byte left of 16 when op folds them together, op the least or the greatest of two.
    template <typename Op> static int foldBytes(__m128i bytes, Op op) {
        bytes = op(bytes, _mm_srli_si128(bytes, 8));
        bytes = op(bytes, _mm_srli_si128(bytes, 4));
        bytes = op(bytes, _mm_srli_si128(bytes, 2));
        bytes = op(bytes, _mm_srli_si128(bytes, 1));
        return _mm_cvtsi128_si32(bytes) & 0xff;
    }

    // The same for a circle at most 16 pixels wide: each row's pixels as 16 bytes from each channel,
    // those of the circle's bits summed, those of the near bits kept for the darkest and lightest
    // (the others 255 and 0, which change neither), all rows in vectors until the end.
    Sums runSums16(const double* squares, int width, const std::uint8_t* luminance, const std::uint8_t* reds,
                   const Axis& row) const {
        const __m128i bits = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
        const auto byteMask = [&](std::uint32_t mask) {
            __m128i m = _mm_cvtsi32_si128(static_cast<int>(mask));
            m = _mm_unpacklo_epi8(m, m);  // b0 b0 b1 b1
            m = _mm_unpacklo_epi16(m, m); // b0 x4, b1 x4
            m = _mm_unpacklo_epi32(m, m); // b0 x8, b1 x8
            return _mm_cmpeq_epi8(_mm_and_si128(m, bits), bits);
        };
        const __m128i zero = _mm_setzero_si128();
        const __m128i ones = _mm_set1_epi8(-1);
        __m128i greySum = zero;
        __m128i redSum = zero;
        __m128i low = ones;
        __m128i high = zero;
        long count = 0;
        for (std::size_t l = row.nearBegin; l < row.nearEnd; ++l) {
            const auto [circle, near] = rowBits(squares, width, m_offsets[l].squared);
            if (circle == 0)
                continue;
            const __m128i greys = _mm_loadu_si128(reinterpret_cast<const __m128i*>(luminance + m_offsets[l].pixel));
            const __m128i redBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(reds + m_offsets[l].pixel));
            const __m128i inCircle = byteMask(circle);
            greySum = _mm_add_epi64(greySum, _mm_sad_epu8(_mm_and_si128(greys, inCircle), zero));
            redSum = _mm_add_epi64(redSum, _mm_sad_epu8(_mm_and_si128(redBytes, inCircle), zero));
            count += 32 - std::countl_zero(circle) - std::countr_zero(circle); // one run of bits
            if (near != 0) {
                const __m128i nearCentre = byteMask(near);
                low = _mm_min_epu8(low, _mm_or_si128(greys, _mm_andnot_si128(nearCentre, ones)));
                high = _mm_max_epu8(high, _mm_and_si128(greys, nearCentre));
            }
        }
        Sums sums;
        sums.grey = sum64(greySum);
        sums.red = sum64(redSum);
        sums.count = count;
        sums.low = foldBytes(low, [](__m128i a, __m128i b) { return _mm_min_epu8(a, b); });
        sums.high = foldBytes(high, [](__m128i a, __m128i b) { return _mm_max_epu8(a, b); });
        return sums;
    }
#endif

    // Outside the picture: white.
    Pixel pixel(int column, int row) const {
        if (column < 0 || row < 0)
            return {};
        const std::size_t k = static_cast<std::size_t>(row) + static_cast<std::size_t>(column);
        return {m_region.luminance[k], m_region.red[k]};
    }

    const GreyRegion& m_region;
    const int m_first;
    double m_r2 = 0;
    double m_inner2 = 0;
    std::vector<Offset> m_offsets;
    std::vector<double> m_squares;
    std::vector<Axis> m_columns;
    std::vector<Axis> m_rows;
};

} // namespace

void sampleModules(const GreyRegion& region, const SymbolGeometry& geometry, int first, int count,
                   std::vector<ModuleSample>& samples) {
    const ModuleSampler sampler(region, geometry, first, count);
    samples.resize(static_cast<std::size_t>(count) * count);
    ModuleSample* out = samples.data();
    for (int x = first; x < first + count; ++x)
        for (int y = first; y < first + count; ++y)
            *out++ = sampler.at(x, y);
}
