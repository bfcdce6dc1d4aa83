// The symbol checker: will this symbol scan, and how well? It reads a symbol as it will be output
// (the rendered pixels) against what was meant to be drawn (the encoder's matrix and codewords, the
// text's bytes, where the symbol lies in the picture), and grades it in the manner of
// ISO/IEC 15415 from the pixels: symbol contrast, modulation, fixed pattern damage and unused error
// correction, each A to F, the overall grade the lowest of them and of the decode. The decode is
// a read-back by two independent readers used as black boxes, zxing-cpp and zbar: each must show
// exactly the text that was meant, the characters after its own guess of the character set.
//
// Everything is computed from the known geometry: no symbol is searched for, so the check is exact
// and fast, and it measures only what the output itself does to the symbol (colours, pictures,
// logo, the pixel grid), not what a camera adds.
#pragma once

#include <QImage>
#include <string>
#include <string_view>
#include <vector>

#include "CheckFindings.h"

class CQrEncoder;

// What a symbol was meant to say: the bytes encoded and, unless they stand for no text, the text they
// stand for as UTF-8, which every reader must show. From one string (UTF-8 text encoded as it is,
// as the windows and the batch pages encode theirs): the bytes are the text.
struct SymbolText {
    std::string_view bytes;
    std::string_view utf8; // the text as it must be shown; unused when !isText
    bool isText = true;    // false: bytes of no character set, which the readers must give back as they are

    SymbolText(std::string_view text) : bytes(text), utf8(text) {}
    SymbolText(const char* text) : SymbolText(std::string_view(text)) {}
    SymbolText(const std::string& text) : SymbolText(std::string_view(text)) {}
    SymbolText(std::string_view encoded, std::string_view meant) : bytes(encoded), utf8(meant) {}
    static SymbolText bytesOnly(std::string_view encoded) {
        SymbolText text(encoded);
        text.isText = false;
        return text;
    }
};

// The three verdicts: both readers read the symbol as meant and it grades A to C; both read it but it
// grades D or F, or a reader shows a Shift JIS text under ECI 20 with other characters (as readers
// that ignore the ECI do); a reader does not read it, or shows other characters.
enum class Verdict { Scans, LittleMargin, WillNotScan };

// What one reader made of the symbol.
struct ReaderReading {
    bool found = false;   // it decoded a QR Code symbol in the pixels
    bool asMeant = false; // it shows exactly the text (the bytes, for bytes of no character set)
    std::string shown;    // what it shows, UTF-8 as the reader gives it, when found
};

// Grades of ISO/IEC 15415, 4 = A down to 0 = F.
enum class Grade : int { F = 0, D = 1, C = 2, B = 3, A = 4 };
char gradeLetter(Grade grade);

// Where the symbol lies in the picture. Pixel (i, j) covers the square [i, i + 1) x [j, j + 1).
struct SymbolGeometry {
    double originX = 0; // picture coordinates of the top-left corner of module (0, 0)
    double originY = 0;
    double modulePixels = 1;  // side (width) of one module in pixels, above 0, fractional where the output is
                              // scaled
    double modulePixelsY = 0; // height of one module where the output stretches the symbol unevenly (the
                              // preview over its area), above 0; 0: modulePixels, the modules are square
    double quietZone = 4;     // light modules the output leaves around the symbol (what the picture shows of
                              // them is sampled, up to 4)
    double moduleMm = 0;      // printed side of one module in millimetres; 0 when not known
};

// How the output was made, for the advice: which changes can fix what is found.
struct CheckContext {
    bool logo = false;              // a picture covers the symbol's centre
    bool backgroundPicture = false; // a picture lies under the symbol
    bool pageCell = false;          // one of many symbols on a batch page
};

// Unused error correction of one Reed-Solomon block: UEC = 1 - (e + 2t) / (d - p) with e = 0
// erasures (ISO/IEC 15415; QR Code keeps p codewords of the smallest symbols for misdecode
// protection, ISO/IEC 18004 Table 9).
struct BlockCorrection {
    int dataCodewords = 0;   // k
    int eccCodewords = 0;    // d
    int protection = 0;      // p: 1 to 3 in versions 1 to 3 at some levels, else 0
    int wrongCodewords = 0;  // t: codewords with at least one misread module
    double unused = 1;       // 1 - 2t / (d - p), at least 0
    bool correctable = true; // 2t <= d - p: a decoder still restores the block
};

// Fixed pattern damage by kind of pattern: each the lowest grade among its segments (the
// better of the two copies for format and version information; A where a version has none).
struct PatternGrades {
    Grade finders = Grade::A;
    Grade timing = Grade::A;
    Grade alignment = Grade::A;
    Grade format = Grade::A;
    Grade version = Grade::A;
    int damagedModules = 0; // function modules read on the wrong side of the threshold
};

struct SymbolCheck {
    // Read back by both readers to exactly the text as meant.
    bool decodes = false;
    ReaderReading zxing; // zxing-cpp's reading
    ReaderReading zbar;  // zbar's reading
    // The verdict from unused error correction and contrast alone, before zxing is asked: every
    // block still correctable and a symbol contrast of grade D or better.
    bool predictedDecodes = false;

    Grade overall = Grade::F; // lowest of the five below
    Grade decode = Grade::F;  // A when it decodes, else F
    Grade contrast = Grade::F;
    Grade modulation = Grade::F;
    Grade fixedPatterns = Grade::F;
    Grade unusedCorrection = Grade::F;

    // Reflectances in per cent of white, from the luminance 0.299 R + 0.587 G + 0.114 B.
    double reflectanceMax = 0;
    double reflectanceMin = 0;
    double symbolContrast = 0;    // reflectanceMax - reflectanceMin
    double redSymbolContrast = 0; // the same from the red channel alone, as a 660 nm scanner sees it
    double lowestModulation = 0;  // lowest MOD of a data module, 0 to 1 (contrast uniformity)
    PatternGrades patterns;
    std::vector<BlockCorrection> blocks; // in the order of ISO/IEC 18004, Table 9
    double unusedErrorCorrection = 1;    // the lowest block
    int wrongModules = 0;                // modules (data and function) read on the wrong side
    bool inverted = false;               // the dark modules read lighter than the light ones

    double quietZone = 0;    // modules, as given
    double modulePixels = 0; // as given; the smaller of the two sides where the modules are not square
    double moduleMm = 0;     // as given; 0 when not known
    int version = 0;
    int level = 0;
    int eci = 0; // the ECI designator of the symbol, 0 for none

    std::vector<CheckFinding> findings; // what is wrong or at risk, the most serious first
    std::vector<CheckFix> fixes;        // changes that would help, the most useful first

    // A reader read the symbol but shows other characters than the text.
    bool shownDifferently() const { return (zxing.found && !zxing.asMeant) || (zbar.found && !zbar.asMeant); }
    Verdict verdict() const;
    // Whether the symbol fails the check: it will not scan.
    bool fails() const { return verdict() == Verdict::WillNotScan; }
};

// Checks the symbol of encoder (a successful EncodeText) whose text was `text` (the bytes as
// encoded, and the text they stand for) as drawn in picture at geometry. The picture may hold more than the symbol (a
// page): only the symbol and what lies of its quiet zone inside the picture are read. A picture in any format; modules
// outside it read as white.
SymbolCheck checkSymbol(const QImage& picture, const CQrEncoder& encoder, const SymbolText& text,
                        const SymbolGeometry& geometry, const CheckContext& context = {});
