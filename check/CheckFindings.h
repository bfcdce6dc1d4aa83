// What the symbol checker finds and what it advises, as codes: the windows and the command line
// turn them into words (English here; the windows may bring their own texts).
#pragma once

#include <string>

// Something wrong with a symbol, or a risk in print. Failures make the check fail; the rest are
// warnings.
enum class CheckFinding {
    NotDecoded,             // failure: a reader does not read the symbol
    TextShownDifferently,   // failure: a reader reads the symbol but shows other characters than the text (a
                            // character set it guesses otherwise, an ECI it does not know)
    TextMayShowDifferently, // a reader shows a Shift JIS text under ECI 20 with other characters, as readers
                            // that ignore the ECI do
    CutByPaperEdge,         // failure: modules lie past the paper's edge, where nothing is printed (a printer
                            // offset on a label sheet)
    Inverted,               // the dark modules are lighter than the light ones: many readers refuse light on dark
    LowContrast,            // symbol contrast below 40 %: grade D or F
    LowRedContrast,         // the foreground is light under red light (red, orange, yellow modules): red-light
                            // scanners at 660 nm see too little contrast
    LowModulation,          // modules close to the threshold (a picture under the symbol, a light foreground)
    DamagedPatterns,        // finder, timing, alignment, format or version modules misread
    LittleCorrectionLeft,   // the error correction left is graded C or below, or used up
    FewPixelsPerModule,     // under 3 pixels a module: module edges fall between pixels and modules are lost
    NarrowQuietZone,        // under the 4 light modules that ISO/IEC 18004 asks for
    SmallModules,           // modules under 0.3 mm in print
};

// A change that would help.
enum class CheckFix {
    ChooseLevelH, // more error correction
    MakeLogoSmaller,
    MoreContrast,        // a darker foreground or a lighter background
    DarkForeground,      // black, dark blue, green or dark brown modules instead of red, orange, yellow
    DarkOnLight,         // dark modules on a light ground
    CalmerBackground,    // a lighter, calmer background picture
    FewerSymbolsPerPage, // fewer symbols per page or a larger paper
    HigherResolution,    // more pixels per module (a higher resolution, a larger size)
    LargerSymbol,        // a larger printed size
    WiderQuietZone,      // 4 light modules around the symbol
    Utf8WithEci,         // the text as UTF-8 with its ECI (26), which readers show as meant
};

bool isFailure(CheckFinding finding);

// The finding's sentence with what the check saw for it: for the text shown differently, what the
// reader shows ("...: zbar shows \"...\"").
struct SymbolCheck;
std::string findingTextOf(const SymbolCheck& check, CheckFinding finding);

// Stable names for scripts (JSON): "not-decoded", "choose-level-h" ...
const char* findingName(CheckFinding finding);
const char* fixName(CheckFix fix);

// One English sentence each, without a final full stop: what was found and why it matters, and
// what to change.
std::string findingText(CheckFinding finding);
std::string fixText(CheckFix fix);
