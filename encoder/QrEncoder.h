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
// ECI designators run from 0 to 999999 (ISO/IEC 18004, 7.4.2.1); the ones of character sets here.
inline constexpr int MAX_ECI_DESIGNATOR = 999999;
inline constexpr int ECI_SHIFT_JIS = 20;
inline constexpr int ECI_UTF8 = 26;

// Whether byte pairs that pass the Shift-JIS test become Kanji characters.
enum class KanjiMode : std::int32_t {
    ShiftJis, // the text is Shift-JIS: pairs in 0x8140-0x9FFC and 0xE040-0xEBBF are written in Kanji mode
    Off,      // every byte that is not numeric or alphanumeric goes to byte mode (UTF-8, GBK ...)
};

class CQrEncoder {
public:
    // Encodes the zero-terminated byte string `text` (not null). requestedVersion: 0 or below = the
    // smallest version that holds the text; 1 to 40 = at least this version (a text that needs more
    // gets the larger version). level: 0 to 3 = L, M, Q, H. This form classifies byte pairs as
    // Shift-JIS Kanji (KanjiMode::ShiftJis).
    //
    // true: version 1 to 40, moduleCount = 4 * version + 17, maskPattern 0 to 7, and modules[x][y]
    // 1 (dark) or 0 (light) inside the moduleCount square, 0 outside it. The other fields hold this
    // symbol's intermediate products (see the steps below).
    // false: level lies outside 0 to 3, requestedVersion above 40, the text is empty, or no version
    // holds it at this level. The text is read for at most MAX_TEXT_LENGTH + 1 bytes, so a longer one
    // fails without being read to its end. version, moduleCount and modules keep what they held (the
    // symbol of an earlier call stays); level and kanjiMode hold the arguments and maskPattern is -1;
    // the segment table, stream and codewords hold whatever the failing step left.
    bool EncodeText(const char* text, int requestedVersion, int level);
    // The same with the Kanji classification chosen by the caller.
    bool EncodeText(const char* text, int requestedVersion, int level, KanjiMode kanji);
    // The same, and when eciDesignator is 1 to MAX_ECI_DESIGNATOR and the text holds a byte above
    // 0x7F, an ECI header (ISO/IEC 18004, 7.4.2: mode indicator 0111 and the designator in 8, 16 or
    // 24 bits) before the first segment, telling readers the character set of the bytes: 26 for
    // UTF-8, 20 for Shift JIS. Under an ECI no byte pair goes to Kanji mode: readers disagree on
    // how to read Kanji under an ECI, while byte mode under it means the same to all. The header's
    // bits count when the version is chosen. An ASCII text, or eciDesignator 0, gives exactly the
    // symbol of the four-argument form; a designator outside 0 to MAX_ECI_DESIGNATOR fails.
    bool EncodeText(const char* text, int requestedVersion, int level, KanjiMode kanji, int eciDesignator);

    // The steps of the pipeline, in the order EncodeText runs them. Each states what it needs from
    // the steps before it (fields that must hold what) and what it leaves behind. None checks what it
    // needs: outside those ranges the result is undefined. n stands for moduleCount.

    // Needs: level 0 to 3, kanjiMode, requestedVersion 0 to 40, text[0 .. length-1] with length 1 to
    // MAX_TEXT_LENGTH.
    // Analyses the text for the version class of requestedVersion (class 0 for 0) and, while the
    // stream fits no version of that class, for each later class. Returns the smallest version of the
    // first class whose data capacity at `level` holds the stream rounded up to whole codewords
    // (without terminator), or 0 when no class does. The version returned may lie below
    // requestedVersion in the same class; EncodeText then keeps requestedVersion.
    // Leaves: segment table and stream of the class of the version returned (the stream is written
    // once, for that class; each class before it is only planned). When it returns 0: the segment
    // table of the last class planned.
    int ChooseVersion(int requestedVersion, const char* text, int length);

    // Needs: kanjiMode, eci; text[0 .. length-1] (no terminator needed), length 0 to MAX_TEXT_LENGTH;
    // versionClass 0 (versions 1-9), 1 (10-26) or 2 (27-40), which sets the character count widths.
    // Classifies the bytes by mode, joins neighbouring segments where that saves bits, and writes the
    // stream: the ECI header when eci is not 0, then for each segment its mode indicator, character
    // count and data (ISO/IEC 18004, 7.4).
    // Leaves: segmentCount entries in segmentModes and segmentLengths, in text order, the lengths adding
    // up to `length`; dataCodewords zero but for the stream; bitCount = the stream's length in bits,
    // the ECI header's (EciHeaderBitLength) and the sum of SegmentBitLength over the table. No
    // terminator, no padding.
    // Returns false, with bitCount -1, when the stream would pass MAX_DATA_BITS; the segment table is
    // then complete and the stream cut short.
    bool AnalyseSegments(const char* text, int length, int versionClass);
    // The two halves of AnalyseSegments. PlanSegments fills the segment table as AnalyseSegments does
    // and returns the length in bits of the stream it would write, or -1 beyond MAX_DATA_BITS; the
    // stream area is left as it was. WriteStream then writes the stream of the segment table (which
    // must be that of text and versionClass) exactly as AnalyseSegments leaves it.
    int PlanSegments(const char* text, int length, int versionClass);
    void WriteStream(const char* text, int versionClass);

    // Bits of one segment in the stream: 4 for the mode indicator, the character count of Table 3 for
    // versionClass 0 to 2, and the data of `length` text bytes in `mode` (MODE_*; for MODE_KANJI an
    // even length, two bytes a character).
    static int SegmentBitLength(int mode, int length, int versionClass);
    // Bits of an ECI header for designator (1 to MAX_ECI_DESIGNATOR): 4 + 8, 16 or 24; 0 for 0.
    static int EciHeaderBitLength(int designator);

    // Needs: bitCount 0 to MAX_DATA_BITS, or -1; the bits of dataCodewords from bitCount on are zero,
    // as the new bits are ORed in.
    // Appends the low n (0 to 16) bits of value, most significant first, and adds n to bitCount. When
    // bitCount is -1 or the bits would pass MAX_DATA_BITS it writes nothing and leaves bitCount -1, so
    // one check after a run of appends finds an overflow.
    void AppendBits(int n, std::uint16_t value);

    // Needs: n one of the error correction block lengths of Table 9 (7, 10, 13, 15, 16, 17, 18, 20,
    // 22, 24, 26, 28, 30); work[0 .. k-1] the data codewords of one block, with room for k + n bytes.
    // Leaves work[0 .. n-1] = the block's n error correction codewords, the remainder of the data
    // polynomial times x^n divided by the generator polynomial of n (ISO/IEC 18004, 7.5.2 and
    // Annex A), and work[n .. n+k-1] = 0.
    static void ComputeEcc(int k, int n, std::uint8_t* work);

    // Needs: version, level; dataCodewords[0 .. c-1] complete (stream, terminator and padding), c =
    // VersionTable[version].dataCapacity[level].
    // Splits the data codewords into the blocks of Table 9, the shorter blocks first, adds each
    // block's error correction (ComputeEcc) and leaves the final sequence of 7.6 in
    // codewords[0 .. VersionTable[version].totalCodewords - 1]: a data codeword of each block in turn,
    // then the error correction codewords the same way. eccWork is scratch.
    void InterleaveCodewords();

    // Needs: version, level, moduleCount = 4 * version + 17, codewordCount =
    // VersionTable[version].totalCodewords and codewords as InterleaveCodewords leaves them.
    // Clears modules and runs the steps below: function patterns, codewords, the choice of the mask
    // with the lowest EvaluatePenalty score (the lower mask number on equal scores), the mask, the
    // format information.
    // Leaves: maskPattern 0 to 7; modules 1 (dark) or 0 (light) in the n x n square, 0 outside it.
    // It runs these steps on rows and columns of bits rather than on the module bytes, to the same
    // result, and writes the whole of modules once at the end.
    void BuildMatrix();

    // The steps of BuildMatrix work on the flag bytes MODULE_* in modules[x][y], x the column and y
    // the row, both 0 to n - 1.

    // Needs: version, moduleCount; modules 0 in the n x n square.
    // Leaves the finders with their separators, the timing patterns, the alignment patterns and, from
    // version 7, the version information as function modules (MODULE_FUNCTION, with
    // MODULE_FUNCTION_DARK where dark), and reserves both format areas, the dark module's place
    // included, as light function modules (ISO/IEC 18004, 6.3). Other modules stay 0.
    void PlaceFunctionPatterns();
    // The 7 x 7 finder pattern with its top-left module at column x0, row y0, both 0 to n - 7.
    void PlaceFinderPattern(int x0, int y0);
    // The 5 x 5 alignment pattern centred on column cx, row cy, both 2 to n - 3. Does nothing when the
    // centre is already a function module: that skips the positions that would overlap a finder.
    void PlaceAlignmentPattern(int cx, int cy);
    // Needs: version, moduleCount. From version 7, the 18-bit version information (BCH (18,6),
    // Annex D) in the 6 x 3 blocks beside the top-right and bottom-left finders; below, nothing.
    void PlaceVersionInfo();

    // Needs: the function patterns placed, every other module 0; codewordCount and
    // codewords[0 .. codewordCount-1].
    // Places the codeword bits, most significant first, up and down the two-module columns of 7.7.3:
    // a data module becomes MODULE_DATA_DARK for a 1 bit and 0 for a 0 bit. The remainder modules,
    // which no codeword reaches, stay 0.
    void PlaceCodewords();

    // Needs: mask 0 to 7, moduleCount; codewords placed (every non-function module in the square holds
    // MODULE_DATA_DARK or 0, with or without MODULE_MASKED_DARK from an earlier mask); modules outside
    // the square 0.
    // Sets MODULE_MASKED_DARK in each non-function module of the square where its data bit differs from
    // the mask condition of Table 10, and clears it elsewhere; function modules stay as they are.
    // Masks can be applied one after another: each starts from the data bits.
    void ApplyMask(int mask);

    // Needs: level 0 to 3, mask 0 to 7, moduleCount.
    // Writes the 15 bits of format information of level and mask (BCH (15,5) masked with 0x5412,
    // 7.9.1) into both format areas, and the dark module at column 8, row n - 8, as function modules,
    // over whatever they held.
    void PlaceFormatInfo(int mask);

    // Needs: moduleCount; the n x n square of modules, a module counting as dark when
    // MODULE_FUNCTION_DARK or MODULE_MASKED_DARK is set: the flag bytes after ApplyMask and
    // PlaceFormatInfo, or the final 1 / 0 matrix. Modules outside the square do not count.
    // Returns the penalty score of ISO/IEC 18004, 7.8.3 (Table 11), N1 + N2 + N3 + N4, 0 or more. The
    // finder-like rule (N3) asks for a light module right beside the pattern on both sides and four
    // light modules on at least one side; positions outside the symbol count as light.
    int EvaluatePenalty() const;

    // Fields, in order.
    std::int32_t level;       // 0 = L, 1 = M, 2 = Q, 3 = H
    std::int32_t version;     // 1 to 40
    std::int32_t maskPattern; // -1 until chosen, then 0 to 7
    std::int32_t moduleCount; // 4 * version + 17: 21 to 177
    // modules[x][y]: column x from the left, row y from the top; 1 = dark after success, MODULE_* flags
    // while BuildMatrix runs.
    std::uint8_t modules[MAX_MODULES][MAX_MODULES];
    // Bits written to dataCodewords, -1 after overflow; after EncodeText the stream and its terminator.
    std::int32_t bitCount;
    // The stream, most significant bit first; after EncodeText the data codewords with terminator and
    // padding.
    std::uint8_t dataCodewords[MAX_DATA_CODEWORDS];
    std::int32_t segmentCount;                 // entries used in segmentModes and segmentLengths
    std::uint8_t segmentModes[MAX_SEGMENTS];   // MODE_*
    std::int32_t segmentLengths[MAX_SEGMENTS]; // in text bytes (a Kanji character counts 2)
    std::int32_t codewordCount;                // data and error correction codewords of the version
    std::uint8_t codewords[MAX_CODEWORDS];     // in the order of placement (ISO/IEC 18004, 7.6)
    std::uint8_t eccWork[MAX_BLOCK_CODEWORDS]; // one block while InterleaveCodewords runs
    KanjiMode kanjiMode;                       // classification of the current EncodeText
    std::int32_t eci;                          // ECI designator written before the data, 0 = none
};

// Level index -> letter, for messages and output.
inline constexpr char LevelLetters[4] = {'L', 'M', 'Q', 'H'};
