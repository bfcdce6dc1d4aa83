/*
 * Puts findings and fixes into words: a short hyphenated name and a full sentence for each, plus a
 * longer sentence that quotes what the readers showed. The lookups are plain switches without
 * state, so they can be called in any order. findingTextOf builds on findingText and takes the
 * quoted readings from the check itself, which is why it needs the check as well as the finding.
 */
#include "CheckFindings.h"

#include "SymbolCheck.h"

// TextMayShowDifferently is left out on purpose: it concerns readers that ignore the ECI, so it
// warns without failing the symbol. TextShownDifferently carries no such excuse and counts as a
// failure.
bool isFailure(CheckFinding finding) {
    return finding == CheckFinding::NotDecoded || finding == CheckFinding::CutByPaperEdge ||
           finding == CheckFinding::TextShownDifferently;
}

const char* findingName(CheckFinding finding) {
    // There is no default label, so a compiler with switch warnings on can point out an enumerator
    // that has no name yet.
    switch (finding) {
    case CheckFinding::NotDecoded:
        return "not-decoded";
    case CheckFinding::TextShownDifferently:
        return "text-shown-differently";
    case CheckFinding::TextMayShowDifferently:
        return "text-may-show-differently";
    case CheckFinding::CutByPaperEdge:
        return "cut-by-paper-edge";
    case CheckFinding::Inverted:
        return "inverted";
    case CheckFinding::LowContrast:
        return "low-contrast";
    case CheckFinding::LowRedContrast:
        // Some names say more than their enumerator, here the added "light", so they cannot be
        // derived from the enumerators' spelling.
        return "low-red-light-contrast";
    case CheckFinding::LowModulation:
        return "low-modulation";
    case CheckFinding::DamagedPatterns:
        return "damaged-patterns";
    case CheckFinding::LittleCorrectionLeft:
        return "little-error-correction-left";
    case CheckFinding::FewPixelsPerModule:
        return "few-pixels-per-module";
    case CheckFinding::NarrowQuietZone:
        return "narrow-quiet-zone";
    case CheckFinding::SmallModules:
        return "small-modules";
    }
    // Reached only by a value without a case above; callers still get a printable string, not
    // null.
    return "?";
}

const char* fixName(CheckFix fix) {
    switch (fix) {
    case CheckFix::ChooseLevelH:
        return "choose-level-h";
    case CheckFix::MakeLogoSmaller:
        return "make-logo-smaller";
    case CheckFix::MoreContrast:
        return "more-contrast";
    case CheckFix::DarkForeground:
        return "dark-foreground";
    case CheckFix::DarkOnLight:
        return "dark-on-light";
    case CheckFix::CalmerBackground:
        return "calmer-background";
    case CheckFix::FewerSymbolsPerPage:
        return "fewer-symbols-per-page";
    case CheckFix::HigherResolution:
        return "higher-resolution";
    case CheckFix::LargerSymbol:
        return "larger-symbol";
    case CheckFix::WiderQuietZone:
        return "wider-quiet-zone";
    case CheckFix::Utf8WithEci:
        return "utf-8-with-eci";
    }
    return "?";
}

std::string findingText(CheckFinding finding) {
    switch (finding) {
    case CheckFinding::NotDecoded:
        return "the symbol does not decode to its text";
    case CheckFinding::TextShownDifferently:
        return "a reader shows other characters than the text";
    case CheckFinding::TextMayShowDifferently:
        return "a reader shows other characters than the text, as readers that ignore its ECI do";
    case CheckFinding::CutByPaperEdge:
        return "the symbol is cut by the paper's edge: move it with --offset";
    case CheckFinding::Inverted:
        return "the dark modules are lighter than the light ones: many readers do not read light on dark";
    case CheckFinding::LowContrast:
        return "the contrast between dark and light modules is below 40 %";
    case CheckFinding::LowRedContrast:
        return "the foreground is light under red light (660 nm): scanners with red light see too little "
               "contrast, though phone cameras may read it";
    case CheckFinding::LowModulation:
        return "some modules lie close to the threshold between dark and light";
    case CheckFinding::DamagedPatterns:
        return "finder, timing, alignment, format or version modules are covered or misread";
    case CheckFinding::LittleCorrectionLeft:
        return "misread modules use up much of the error correction, and print defects need the rest";
    case CheckFinding::FewPixelsPerModule:
        return "fewer than 3 pixels per module: module edges fall between pixels, and modules are "
               "narrowed, widened or lost";
    case CheckFinding::NarrowQuietZone:
        return "the light margin is narrower than the 4 modules ISO/IEC 18004 asks for: some readers "
               "need the full quiet zone";
    case CheckFinding::SmallModules:
        return "the modules are smaller than 0.3 mm: phone cameras and hand scanners resolve about that "
               "much at their usual distance, and print spread closes them up";
    }
    // Empty here, where findingName gives "?".
    return {};
}

std::string fixText(CheckFix fix) {
    switch (fix) {
    case CheckFix::ChooseLevelH:
        return "choose level H";
    case CheckFix::MakeLogoSmaller:
        return "make the logo smaller";
    case CheckFix::MoreContrast:
        return "more contrast: a darker foreground or a lighter background";
    case CheckFix::DarkForeground:
        return "dark modules in black, dark blue, green or dark brown rather than red, orange or yellow";
    case CheckFix::DarkOnLight:
        return "dark modules on a light background";
    case CheckFix::CalmerBackground:
        return "a lighter, calmer background picture";
    case CheckFix::FewerSymbolsPerPage:
        return "fewer symbols per page or a larger paper";
    case CheckFix::HigherResolution:
        // Names a larger size too, since either change gives a module more pixels. LargerSymbol is
        // separate because resolution alone does not make a printed module wider in millimetres.
        return "more pixels per module: a higher resolution or a larger size";
    case CheckFix::LargerSymbol:
        return "print the symbol larger";
    case CheckFix::WiderQuietZone:
        return "leave 4 light modules around the symbol";
    case CheckFix::Utf8WithEci:
        return "write the text as UTF-8 with its ECI (--charset utf-8 --eci), which readers show as meant";
    }
    return {};
}

namespace {

// At most this many characters of what a reader shows.
constexpr std::size_t SHOWN_CHARACTERS = 40;

std::string shortened(const std::string& utf8) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. "é" is C3 A9:
        // C3 counts as one, and A9 & C0 is 80, so it is skipped.
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80)
            continue;
        // The cut falls before the first byte of character 41, so no multi-byte character is
        // split. A text of exactly 40 characters comes back whole; one of 41 becomes its first 40
        // and the ellipsis, which is not part of the limit.
        if (++characters > SHOWN_CHARACTERS)
            return utf8.substr(0, i) + "\u2026";
    }
    return utf8;
}

} // namespace

std::string findingTextOf(const SymbolCheck& check, CheckFinding finding) {
    std::string text = findingText(finding);
    // Only these two findings are about what a reader showed; the others keep their general
    // sentence.
    if (finding != CheckFinding::TextShownDifferently && finding != CheckFinding::TextMayShowDifferently)
        return text;
    const char* separator = ": ";
    // The pairs hold pointers into check, so the readings are not copied. The order is fixed,
    // zxing-cpp before zbar.
    for (const auto& [name, reading] : {std::pair{"zxing-cpp", &check.zxing}, std::pair{"zbar", &check.zbar}}) {
        // A reader that found nothing has no text to quote, and one that read the text as meant is
        // no evidence for the finding. If neither reader qualifies, the general sentence is
        // returned unchanged.
        if (reading->found && !reading->asMeant) {
            text += separator + std::string(name) + " shows \"" + shortened(reading->shown) + "\"";
            // Changes only after a reader has been quoted, so zbar on its own still follows the
            // colon. With both, the ending is: zxing-cpp shows "A", zbar shows "B".
            separator = ", ";
        }
    }
    return text;
}
