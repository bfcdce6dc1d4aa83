// Bit lines: packing module bytes into them, turning columns into rows, and writing them back.
#include "BitLines.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bit i of byte b spread to byte i (0 or 1) of a word.
struct ByteSpreadTable {
    std::uint64_t spread[256];
};
constexpr ByteSpreadTable buildByteSpread() {
    ByteSpreadTable table{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
            if ((b >> i) & 1)
                table.spread[b] |= std::uint64_t{1} << (8 * i);
    return table;
}
constexpr ByteSpreadTable ByteSpread = buildByteSpread();

// a[i] bit j and a[j] bit i trade places, for i, j 0 to N - 1 (N a power of two up to 64): the
// N x N block in halves, quarters ... each step swapping the off-diagonal blocks of every diagonal block.
template <int N> void transposeBlock(std::uint64_t* a) {
    std::uint64_t m = (std::uint64_t{1} << (N / 2)) - 1;
    for (int j = N / 2; j != 0; j >>= 1, m ^= m << j) {
        for (int k = 0; k < N; k = ((k | j) + 1) & ~j) {
            const std::uint64_t t = ((a[k] >> j) ^ a[k | j]) & m;
            a[k] ^= t << j;
            a[k | j] ^= t;
        }
    }
}

// 16 module bytes from 16 bits, stored at p.
inline void storeSixteen(std::uint8_t* p, unsigned bits) {
    const std::uint64_t low = ByteSpread.spread[bits & 0xFF];
    const std::uint64_t high = ByteSpread.spread[(bits >> 8) & 0xFF];
#if defined(__SSE2__)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                     _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low)));
#else
    std::memcpy(p, &low, 8);
    std::memcpy(p + 8, &high, 8);
#endif
}

} // namespace

void packColumns(const std::uint8_t (*modules)[MAX_MODULES], int n, std::uint8_t flags, bool invert, BitLine* columns) {
    const std::uint64_t selector = 0x0101010101010101ULL * flags;
    for (int x = 0; x < n; ++x) {
        BitLine line{};
        for (int y = 0; y < n; y += 8) {
            // Eight rows at once, copied byte by byte where eight bytes would reach past the matrix.
            std::uint64_t m = 0;
            if (y + 8 <= MAX_MODULES) {
                std::memcpy(&m, modules[x] + y, 8);
            } else {
                for (int i = 0; y + i < MAX_MODULES; ++i)
                    m |= std::uint64_t{modules[x][y + i]} << (8 * i);
            }
            // Each byte to 0x80 or 0 by its flag bits, then the eight top bits gathered into one byte.
            m &= selector;
            m = ((m | ((m | 0x8080808080808080ULL) - 0x0101010101010101ULL)) & 0x8080808080808080ULL) >> 7;
            std::uint64_t bits = (m * 0x0102040810204080ULL) >> 56;
            if (invert)
                bits ^= 0xFF;
            if (n - y < 8)
                bits &= (1u << (n - y)) - 1u;
            line.w[y >> 6] |= bits << (y & 63);
        }
        columns[x] = line;
    }
}

void transposeLines(const BitLine* columns, int n, BitLine* rows) {
    std::uint64_t a[64];
    if (n <= 32) {
        // One block of 32: a quarter of the work of 64.
        for (int k = 0; k < 32; ++k)
            a[k] = k < n ? columns[k].w[0] : 0;
        transposeBlock<32>(a);
        for (int j = 0; j < n; ++j)
            rows[j] = BitLine{{a[j], 0, 0}};
        return;
    }
    const int blocks = (n + 63) / 64;
    for (int bx = 0; bx < blocks; ++bx) {
        for (int by = 0; by < blocks; ++by) {
            for (int k = 0; k < 64; ++k)
                a[k] = 64 * bx + k < n ? columns[64 * bx + k].w[by] : 0;
            transposeBlock<64>(a);
            for (int j = 0; j < 64 && 64 * by + j < n; ++j)
                rows[64 * by + j].w[bx] = a[j];
        }
    }
    for (int y = 0; y < n; ++y)
        for (int b = blocks; b < LINE_WORDS; ++b)
            rows[y].w[b] = 0;
}

void expandColumns(const BitLine* columns, int n, std::uint8_t (*modules)[MAX_MODULES]) {
    static_assert(MAX_MODULES == 11 * 16 + 1, "a column is eleven 16-byte stores and one byte");
    for (int x = 0; x < n; ++x) {
        const BitLine& line = columns[x];
        std::uint8_t* column = modules[x];
        for (int c = 0; c < 11; ++c)
            storeSixteen(column + 16 * c, static_cast<unsigned>(line.w[c >> 2] >> (16 * (c & 3))));
        column[176] = static_cast<std::uint8_t>((line.w[2] >> 48) & 1);
    }
    // The columns from n on, as one stretch of zeros.
    std::uint8_t* p = &modules[0][0] + n * MAX_MODULES;
    std::uint8_t* const end = &modules[0][0] + MAX_MODULES * MAX_MODULES;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; end - p >= 64; p += 64) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 32), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 48), zero);
    }
    for (; end - p >= 16; p += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), zero);
#else
    for (; end - p >= 8; p += 8) {
        const std::uint64_t zero = 0;
        std::memcpy(p, &zero, 8);
    }
#endif
    for (; p < end; ++p)
        *p = 0;
}

void sliceLines(const BitLine* lines, int n, SlicedLines& sliced) {
    for (int b = 0; b < LINE_WORDS; ++b) {
        for (int i = 0; i < SLICE_BEFORE; ++i)
            sliced.word[b][i] = 0;
        for (int i = SLICE_BEFORE + n; i < SLICE_BEFORE + n + SLICE_AFTER; ++i)
            sliced.word[b][i] = 0;
    }
    std::uint64_t* s0 = sliced.word[0] + SLICE_BEFORE;
    std::uint64_t* s1 = sliced.word[1] + SLICE_BEFORE;
    std::uint64_t* s2 = sliced.word[2] + SLICE_BEFORE;
    static_assert(SLICE_STRIDE == 63 && LINE_WORDS == 3);
    for (int i = 0; i < n; ++i) {
        const BitLine& line = lines[i];
        s0[i] = line.w[0];
        s1[i] = (line.w[0] >> 63) | (line.w[1] << 1);
        s2[i] = (line.w[1] >> 62) | (line.w[2] << 2);
    }
}
