// The options that choose how a symbol is made, the same for every command that makes symbols:
// -v/--symversion, -l/--level, --fg, --depth, --logo and --logo-size; and -h/--help.
#pragma once

#include <string>

#include "Options.h"
#include "PictureStyle.h"

// Ids of the shared options; a command numbers its own options below SYMBOL_OPTION_IDS.
enum SymbolOptionId {
    SYMBOL_OPTION_IDS = 1000,
    OPT_SYMBOL_VERSION = SYMBOL_OPTION_IDS,
    OPT_LEVEL,
    OPT_FOREGROUND,
    OPT_DEPTH,
    OPT_HELP,
    OPT_LOGO,
    OPT_LOGO_SIZE,
};

// The largest symbol version (ISO/IEC 18004, 5.3.1).
inline constexpr int LARGEST_VERSION = 40;
// Bits per pixel of BMP files when --depth is not given.
inline constexpr int DEFAULT_BMP_DEPTH = 24;

inline constexpr OptionSpec VERSION_OPTION{OPT_SYMBOL_VERSION,
                                           'v',
                                           "symversion",
                                           "N",
                                           "smallest acceptable symbol version, 0 = automatic; a text that "
                                           "needs a larger version gets the larger one",
                                           "0 to 40",
                                           "0",
                                           "symbol version",
                                           {}};
inline constexpr OptionSpec LEVEL_OPTION{
    OPT_LEVEL, 'l', "level", "L|M|Q|H", "error correction level", "L, M, Q or H", "L", "error correction level", {}};
inline constexpr OptionSpec FOREGROUND_OPTION{
    OPT_FOREGROUND, '\0',     "fg", "COLOR", "colour of the dark modules", "#RRGGBB, six hex digits",
    "#000000",      "colour", {}};
inline constexpr OptionSpec LOGO_OPTION{
    OPT_LOGO,
    '\0',
    "logo",
    "FILE",
    "picture drawn over the centre of the symbol (PNG, JPEG or BMP)",
    {},
    {},
    "logo file",
    "                         Stretched into a square; it hides the modules beneath it, so choose\n"
    "                         level Q or H and check that the symbol still scans\n"};
inline constexpr OptionSpec LOGO_SIZE_OPTION{
    OPT_LOGO_SIZE, '\0', "logo-size", "P", "side of the --logo square in per cent of the symbol's side",
    "0 to 40",     "20", "logo size", {}};
inline constexpr OptionSpec HELP_OPTION{OPT_HELP, 'h', "help", {}, "show this help and exit", {}, {}, {}, {}};

// What the shared options choose.
struct SymbolChoices {
    int requestedVersion = 0; // 0 = automatic, 1 to 40 = smallest acceptable version
    int level = 0;            // 0 to 3 = L, M, Q, H
    Rgb foreground{0, 0, 0};
    int bitsPerPixel = DEFAULT_BMP_DEPTH;   // of BMP files: 1, 4, 8, 24 or 32
    std::string logoFile;                   // empty: no logo
    int logoPercent = DEFAULT_LOGO_PERCENT; // 0 .. MAX_LOGO_PERCENT
};

// Takes option into choices when it is one of the shared options (help aside). Returns false when
// it is not one of them; sets error to the message for a value that the option does not take.
bool takeSymbolOption(const ParsedOption& option, SymbolChoices& choices, std::string& error);
