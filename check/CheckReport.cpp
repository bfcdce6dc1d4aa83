/*
 * Renders one finished SymbolCheck as a verdict sentence, a report of several lines, a JSON object
 * or a joined line of reasons. The helpers in the unnamed namespace format numbers, grades and
 * strings, and the public functions append those pieces to one string in a fixed order. No state
 * is shared, so the functions can be called in any order. Sentences come from findingTextOf and
 * fixText for both the text and the JSON, so the two agree. The order of check.findings matters:
 * verdictText takes its reason from the front of the list, and the other outputs keep the list's
 * order.
 */
#include "CheckReport.h"

#include <cmath>
#include <cstdio>

namespace {

// snprintf rounds to the given decimals and cuts anything beyond 63 characters, so a huge value
// cannot overrun the buffer.
std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A number with up to `decimals` decimals and no trailing zeros ("4", "1.25").
std::string shortNumber(double value, int decimals) {
    std::string text = fixed(value, decimals);
    // Only zeros after a point may go: without this test "100" would shrink to "1". The point
    // itself stops the loop, so "4.00" becomes "4." and then "4", and the string never runs empty.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return text;
}

// Takes a fraction, not a percentage: 0.9286 gives 92.86 and so "92.9 %".
std::string percent(double share) {
    return shortNumber(100 * share, 1) + " %";
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            // The cast matters where char is signed: bytes of 0x80 and above would be negative
            // there, pass as control characters and be escaped. With it, UTF-8 text goes through
            // unchanged.
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A string rather than a char, so that + next to a literal joins text instead of moving a pointer.
std::string letter(Grade grade) {
    return std::string(1, gradeLetter(grade));
}

std::string jsonGrade(Grade grade) {
    return "\"" + letter(grade) + "\"";
}

// found is tested first: asMeant counts only for a symbol that was read.
std::string readerWords(const char* name, const ReaderReading& reading) {
    if (!reading.found)
        return std::string(name) + " does not read it";
    return std::string(name) + (reading.asMeant ? " reads it" : " shows other characters");
}

const char* verdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::Scans:
        return "scans";
    case Verdict::LittleMargin:
        return "little-margin";
    case Verdict::WillNotScan:
        return "will-not-scan";
    }
    // Reached only by a value outside the enumerators above.
    return "?";
}

// The "shows" key is present only when the symbol was read with other characters, so scripts must
// expect it to be missing.
std::string jsonReader(const ReaderReading& reading) {
    return std::string("{\"reads\":") + (reading.found ? "true" : "false") +
           ",\"asMeant\":" + (reading.asMeant ? "true" : "false") +
           (reading.found && !reading.asMeant ? ",\"shows\":" + jsonString(reading.shown) : std::string()) + "}";
}

} // namespace

std::string verdictText(const SymbolCheck& check) {
    std::string reason;
    // The first finding not skipped wins, so the list has to start with the most serious. With
    // NotDecoded and then LowContrast, the reason is the low contrast; NotDecoded alone is still
    // used.
    for (const CheckFinding finding : check.findings) {
        // NotDecoded says only that it failed; the finding after it says why.
        if (finding == CheckFinding::NotDecoded && check.findings.size() > 1)
            continue;
        reason = findingTextOf(check, finding);
        break;
    }
    switch (check.verdict()) {
    // Any findings are dropped from this sentence; the reports still list them.
    case Verdict::Scans:
        return "Scans";
    case Verdict::LittleMargin:
        // Without a finding to quote, the overall grade stands in as the reason, as in "grade C".
        return "Scans, with little margin: " + (reason.empty() ? "grade " + letter(check.overall) : reason);
    case Verdict::WillNotScan:
        return "Will not scan: " + (reason.empty() ? findingText(CheckFinding::NotDecoded) : reason);
    }
    return {};
}

std::string checkReportText(const SymbolCheck& check, const std::string& subject) {
    std::string text = "check of " + subject + ": " + verdictText(check) + " (grade " + letter(check.overall) + ")\n";
    text += "  readers: " + readerWords("zxing-cpp", check.zxing) + ", " + readerWords("zbar", check.zbar) + "\n";
    // The two contrasts are already percentages and only get a sign, while the unused error
    // correction is a fraction that percent() scales.
    text += "  decode " + letter(check.decode) + ", symbol contrast " + letter(check.contrast) + " (" +
            shortNumber(check.symbolContrast, 1) + " %; under red light " + shortNumber(check.redSymbolContrast, 1) +
            " %), modulation " + letter(check.modulation) + ", fixed patterns " + letter(check.fixedPatterns) +
            ", unused error correction " + letter(check.unusedCorrection) + " (" +
            percent(check.unusedErrorCorrection) + ")\n";
    const PatternGrades& p = check.patterns;
    text += "  fixed patterns: finders " + letter(p.finders) + ", timing " + letter(p.timing) + ", alignment " +
            letter(p.alignment) + ", format " + letter(p.format) + ", version " + letter(p.version) + " (" +
            std::to_string(p.damagedModules) + " modules misread)\n";
    // The mask keeps the index within the four letters whatever the level holds. Version 7 with
    // level 2 prints as "7-Q".
    text += "  unused error correction per block (version " + std::to_string(check.version) + "-" +
            std::string(1, "LMQH"[check.level & 3]) + "):";
    for (std::size_t b = 0; b < check.blocks.size(); ++b) {
        const BlockCorrection& block = check.blocks[b];
        text += (b == 0 ? " " : ", ") + percent(block.unused);
        // Blocks without errors show their share alone. With 2 wrong codewords, 19 of data and 7
        // of error correction, " (2 of 26 codewords wrong)" follows.
        if (block.wrongCodewords > 0)
            text += " (" + std::to_string(block.wrongCodewords) + " of " +
                    std::to_string(block.dataCodewords + block.eccCodewords) + " codewords wrong" +
                    (block.correctable ? "" : ", beyond correction") + ")";
    }
    text += "\n";
    // A module size of 0 or less in millimetres is left out here; the JSON writes null for it.
    text += "  quiet zone " + shortNumber(check.quietZone, 2) + " modules; module " +
            (check.moduleMm > 0 ? shortNumber(check.moduleMm, 3) + " mm, " : std::string()) +
            shortNumber(check.modulePixels, 2) + " pixels\n";
    for (const CheckFinding finding : check.findings)
        text +=
            std::string("  ") + (isFailure(finding) ? "failure: " : "warning: ") + findingTextOf(check, finding) + "\n";
    for (const CheckFix fix : check.fixes)
        text += "  advice: " + fixText(fix) + "\n";
    return text;
}

std::string checkReportJson(const SymbolCheck& check) {
    // Built by hand, so the commas need care: each later piece starts with its own comma, and the
    // array loops leave it out for their first element. Verdict, finding and fix codes go in
    // unescaped and must stay free of quotes and backslashes.
    std::string json = "{\"decodes\":" + std::string(check.decodes ? "true" : "false") + ",\"verdict\":\"" +
                       verdictName(check.verdict()) + "\",\"readers\":{\"zxing-cpp\":" + jsonReader(check.zxing) +
                       ",\"zbar\":" + jsonReader(check.zbar) + "}" +
                       ",\"predictedDecodes\":" + (check.predictedDecodes ? "true" : "false") +
                       ",\"grade\":" + jsonGrade(check.overall) + ",\"grades\":{\"decode\":" + jsonGrade(check.decode) +
                       ",\"contrast\":" + jsonGrade(check.contrast) + ",\"modulation\":" + jsonGrade(check.modulation) +
                       ",\"fixedPatterns\":" + jsonGrade(check.fixedPatterns) +
                       ",\"unusedErrorCorrection\":" + jsonGrade(check.unusedCorrection) + "}";
    json += ",\"symbolContrast\":" + fixed(check.symbolContrast, 1) +
            ",\"redLightContrast\":" + fixed(check.redSymbolContrast, 1) +
            ",\"lowestModulation\":" + fixed(check.lowestModulation, 3);
    const PatternGrades& p = check.patterns;
    json += ",\"patterns\":{\"finders\":" + jsonGrade(p.finders) + ",\"timing\":" + jsonGrade(p.timing) +
            ",\"alignment\":" + jsonGrade(p.alignment) + ",\"format\":" + jsonGrade(p.format) +
            ",\"version\":" + jsonGrade(p.version) + ",\"damagedModules\":" + std::to_string(p.damagedModules) + "}";
    // The same key as inside "grades", but at the top level it holds the fraction rather than a
    // letter: 0.9286 where the text report says "92.9 %".
    json += ",\"unusedErrorCorrection\":" + fixed(check.unusedErrorCorrection, 4) + ",\"blocks\":[";
    for (std::size_t b = 0; b < check.blocks.size(); ++b) {
        const BlockCorrection& block = check.blocks[b];
        json += std::string(b == 0 ? "" : ",") + "{\"data\":" + std::to_string(block.dataCodewords) +
                ",\"ecc\":" + std::to_string(block.eccCodewords) + ",\"p\":" + std::to_string(block.protection) +
                ",\"wrong\":" + std::to_string(block.wrongCodewords) + ",\"unused\":" + fixed(block.unused, 4) +
                ",\"correctable\":" + (block.correctable ? "true" : "false") + "}";
    }
    json += "],\"wrongModules\":" + std::to_string(check.wrongModules) +
            ",\"quietZone\":" + shortNumber(check.quietZone, 2) +
            ",\"modulePixels\":" + shortNumber(check.modulePixels, 3) +
            ",\"moduleMm\":" + (check.moduleMm > 0 ? shortNumber(check.moduleMm, 4) : std::string("null"));
    json += ",\"findings\":[";
    // The sentence is escaped because it can quote what a reader shows, which may hold quotes or
    // control characters.
    for (std::size_t k = 0; k < check.findings.size(); ++k)
        json += std::string(k == 0 ? "" : ",") + "{\"code\":\"" + findingName(check.findings[k]) +
                "\",\"failure\":" + (isFailure(check.findings[k]) ? "true" : "false") +
                ",\"text\":" + jsonString(findingTextOf(check, check.findings[k])) + "}";
    json += "],\"advice\":[";
    for (std::size_t k = 0; k < check.fixes.size(); ++k)
        json += std::string(k == 0 ? "" : ",") + "{\"code\":\"" + fixName(check.fixes[k]) +
                "\",\"text\":" + jsonString(fixText(check.fixes[k])) + "}";
    json += "]}";
    return json;
}

// Unlike verdictText, this keeps NotDecoded beside other findings. Without findings the result is
// empty.
std::string checkReasons(const SymbolCheck& check) {
    std::string reasons;
    for (const CheckFinding finding : check.findings) {
        if (!reasons.empty())
            reasons += "; ";
        reasons += findingTextOf(check, finding);
    }
    return reasons;
}
