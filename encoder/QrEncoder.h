// QR Code Model 2 encoder (ISO/IEC 18004): versions 1 to 40, levels L, M, Q, H,
// numeric, alphanumeric, 8-bit byte and Kanji modes, automatic mask choice.
//
// CQrEncoder is a plain record: every product of one encoding lives in its fixed arrays,
// and EncodeText neither allocates nor keeps state between calls. A freshly allocated
// object needs no initialisation, and an object may be used again.
#pragma once

#include <cstdint>

#include "VersionTables.h"

// Mode codes as stored in segmentModes (ISO/IEC 18004, 7.4.1, Table 2 gives the indicators 0001, 0010, 0100, 1000).
inline constexpr int MODE_NUMERIC = 0;
inline constexpr int MODE_ALPHANUMERIC = 1;
inline constexpr int MODE_BYTE = 2;
inline constexpr int MODE_KANJI = 3;

// Flags of a module byte while the matrix is built. When EncodeText succeeds the used square holds
// only 1 (dark) and 0 (light).
inline constexpr std::uint8_t MODULE_FUNCTION = 0x20;      // function pattern or reserved area
inline constexpr std::uint8_t MODULE_FUNCTION_DARK = 0x10; // colour of a function module
inline constexpr std::uint8_t MODULE_DATA_DARK = 0x02;     // placed codeword bit, before masking
inline constexpr std::uint8_t MODULE_MASKED_DARK = 0x01;   // colour of a data module after masking

inline constexpr int MAX_MODULES = 177;         // version 40
inline constexpr int MAX_DATA_CODEWORDS = 2956; // version 40, level L
inline constexpr int MAX_DATA_BITS = 8 * MAX_DATA_CODEWORDS;
inline constexpr int MAX_CODEWORDS = 3706;      // version 40
inline constexpr int MAX_BLOCK_CODEWORDS = 153; // longest Reed-Solomon block
// Longest text that any symbol can hold: 7089 digits at version 40-L. Every byte costs at least
// 10/3 bits, so a longer text never fits; the segment table has room for one entry per byte.
inline constexpr int MAX_TEXT_LENGTH = 7089;
inline constexpr int MAX_SEGMENTS = MAX_TEXT_LENGTH;

// Whether byte pairs that pass the Shift-JIS test become Kanji characters.
enum class KanjiMode : std::int32_t {
    ShiftJis, // the text is Shift-JIS: pairs in 0x8140-0x9FFC and 0xE040-0xEBBF are written in Kanji mode
    Off,      // every byte that is not numeric or alphanumeric goes to byte mode (UTF-8, GBK ...)
};

class CQrEncoder {
public:
    // Encodes a zero-terminated byte string. requestedVersion: 0 (or below) = automatic,
    // 1 to 40 = smallest acceptable version (a text that needs more gets the larger version).
    // level: 0 to 3 = L, M, Q, H. Returns false, without building modules, when the text is
    // empty, when no version holds it, or when level or requestedVersion lie outside those ranges.
    // On success version, moduleCount, maskPattern and modules hold the symbol.
    // This form classifies byte pairs as Shift-JIS Kanji.
    bool EncodeText(const char* text, int requestedVersion, int level);
    // The same with the Kanji classification chosen by the caller.
    bool EncodeText(const char* text, int requestedVersion, int level, KanjiMode kanji);

    // The operations of the pipeline, in the order EncodeText runs them. They expect the state
    // that EncodeText has prepared and check nothing.

    // Returns version 1 to 40 for the first class that holds the stream, or 0. Leaves the segment
    // table and bit stream (without terminator) of the class it settled on.
    int ChooseVersion(int requestedVersion, const char* text, int length);
    // Classifies, merges and writes the stream for versionClass 0 (1-9), 1 (10-26) or 2 (27-40).
    // Returns false when the stream exceeds MAX_DATA_BITS.
    bool AnalyseSegments(const char* text, int length, int versionClass);
    // Bits of one segment of `length` text bytes, mode indicator and count included.
    static int SegmentBitLength(int mode, int length, int versionClass);
    // Appends the low n (<= 16) bits of value, most significant first; sets bitCount to -1 on overflow.
    void AppendBits(int n, std::uint16_t value);
    // work holds k data codewords followed by at least n zeros; afterwards work[0..n-1] holds the
    // n error correction codewords and work[n..k+n-1] is zero.
    static void ComputeEcc(int k, int n, std::uint8_t* work);
    // Splits dataCodewords into blocks, adds their error correction and interleaves into codewords.
    void InterleaveCodewords();
    // Function patterns, codewords, mask choice, format information; leaves a 0/1 matrix.
    void BuildMatrix();
    void PlaceFunctionPatterns();
    void PlaceFinderPattern(int x0, int y0);
    void PlaceAlignmentPattern(int cx, int cy);
    void PlaceVersionInfo();
    void PlaceCodewords();
    void ApplyMask(int mask);
    void PlaceFormatInfo(int mask);
    // Penalty score (ISO/IEC 18004, 7.8.3) of the current matrix, with the finder-like rule
    // asking for light on both sides (see the implementation).
    int EvaluatePenalty() const;

    // Fields, in order.
    std::int32_t level;       // 0 = L, 1 = M, 2 = Q, 3 = H
    std::int32_t version;     // 1 to 40
    std::int32_t maskPattern; // -1 until chosen, then 0 to 7
    std::int32_t moduleCount; // 4 * version + 17
    // modules[x][y]: column x from the left, row y from the top; 1 = dark after success.
    std::uint8_t modules[MAX_MODULES][MAX_MODULES];
    std::int32_t bitCount; // bits written to dataCodewords; -1 after overflow
    std::uint8_t dataCodewords[MAX_DATA_CODEWORDS];
    std::int32_t segmentCount;
    std::uint8_t segmentModes[MAX_SEGMENTS];
    std::int32_t segmentLengths[MAX_SEGMENTS]; // in text bytes (a Kanji character counts 2)
    std::int32_t codewordCount;
    std::uint8_t codewords[MAX_CODEWORDS];
    std::uint8_t eccWork[MAX_BLOCK_CODEWORDS];
    KanjiMode kanjiMode; // classification of the current EncodeText
};

// Level index -> letter, for messages and output.
inline constexpr char LevelLetters[4] = {'L', 'M', 'Q', 'H'};
