/*
 * Turns the grades and measures of a finished check into findings and fixes by running a fixed
 * table of small rules over it. The rules share one Advice object, which refers to the caller's
 * check, so what they add lands directly in its lists and later rules can see it. The table's
 * order is therefore also the order of new entries, and the last rule depends on running after the
 * others.
 */
#include "CheckAdvice.h"

#include <algorithm>
#include <vector>

namespace {

// A repeat leaves the list as it is, so an entry keeps the place given by the rule that named it
// first.
template <typename T> void addOnce(std::vector<T>& list, T item) {
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

// The findings and fixes of one check as the rules add them.
struct Advice {
    SymbolCheck& check;
    const CheckContext& context;

    void find(CheckFinding finding) { addOnce(check.findings, finding); }
    void fix(CheckFix change) { addOnce(check.fixes, change); }
    bool fewPixels() const { return check.modulePixels < 3; }
    void morePixels() { fix(context.pageCell ? CheckFix::FewerSymbolsPerPage : CheckFix::HigherResolution); }

    // What keeps misread modules away: more pixels where they are few, a smaller logo, more error
    // correction (where it helps), a calmer picture under the symbol.
    void fixLostModules(bool moreCorrection) {
        if (fewPixels())
            morePixels();
        if (context.logo)
            fix(CheckFix::MakeLogoSmaller);
        // Level 3 is already the one ChooseLevelH asks for, so nothing higher is left to advise.
        if (moreCorrection && check.level < 3)
            fix(CheckFix::ChooseLevelH);
        if (context.backgroundPicture)
            fix(CheckFix::CalmerBackground);
    }
};

void notDecoded(Advice& advice) {
    const SymbolCheck& check = advice.check;
    if (check.decodes)
        return;
    // One reader that finds nothing is enough, even if the other finds the symbol.
    if (!check.zxing.found || !check.zbar.found)
        advice.find(CheckFinding::NotDecoded);
    if (check.shownDifferently()) {
        advice.find(check.verdict() == Verdict::LittleMargin ? CheckFinding::TextMayShowDifferently
                                                             : CheckFinding::TextShownDifferently);
        advice.fix(CheckFix::Utf8WithEci);
    }
}

void inverted(Advice& advice) {
    if (!advice.check.inverted)
        return;
    advice.find(CheckFinding::Inverted);
    advice.fix(CheckFix::DarkOnLight);
}

void contrast(Advice& advice) {
    if (advice.check.contrast <= Grade::D) {
        advice.find(CheckFinding::LowContrast);
        advice.fix(CheckFix::MoreContrast);
    } else if (advice.check.redSymbolContrast < 40) {
        // Looked at only when the contrast grade passes, so this rule adds one contrast finding at
        // most; 39 is reported, 40 is not.
        advice.find(CheckFinding::LowRedContrast);
        advice.fix(CheckFix::DarkForeground);
    }
}

void errorCorrection(Advice& advice) {
    if (advice.check.unusedCorrection > Grade::C)
        return;
    advice.find(CheckFinding::LittleCorrectionLeft);
    advice.fixLostModules(true);
}

void fixedPatterns(Advice& advice) {
    if (advice.check.fixedPatterns > Grade::C)
        return;
    advice.find(CheckFinding::DamagedPatterns);
    // A higher level adds correction for codewords, which cannot restore finder or timing modules,
    // so level H is not suggested here.
    advice.fixLostModules(false);
}

void modulation(Advice& advice) {
    if (advice.check.modulation > Grade::C)
        return;
    advice.find(CheckFinding::LowModulation);
    // This rule picks a single fix: with both a picture and a logo, only the picture is named.
    advice.fix(advice.context.backgroundPicture ? CheckFix::CalmerBackground
               : advice.context.logo            ? CheckFix::MakeLogoSmaller
                                                : CheckFix::MoreContrast);
}

void pixelsPerModule(Advice& advice) {
    if (!advice.fewPixels())
        return;
    advice.find(CheckFinding::FewPixelsPerModule);
    // At 2.5 pixels with unusedCorrection at grade C, errorCorrection has already added this fix,
    // so only the finding is new.
    advice.morePixels();
}

void printedModuleSize(Advice& advice) {
    if (advice.check.moduleMm > 0 && advice.check.moduleMm < 0.3) { // 0: not known
        advice.find(CheckFinding::SmallModules);
        advice.fix(advice.context.pageCell ? CheckFix::FewerSymbolsPerPage : CheckFix::LargerSymbol);
    }
}

void quietZone(Advice& advice) {
    if (advice.check.quietZone < 4) {
        advice.find(CheckFinding::NarrowQuietZone);
        if (!advice.context.pageCell) // the batch pages keep a narrow margin on purpose
            advice.fix(CheckFix::WiderQuietZone);
    }
}

// A symbol that fails with no other change to suggest.
void lastResort(Advice& advice) {
    // Must run last, because it tests whether the other rules left fixes empty. A narrow quiet
    // zone in a page cell adds a finding but no fix, so such a failing symbol can still get here.
    if (advice.check.decodes || !advice.check.fixes.empty())
        return;
    if (advice.check.level < 3)
        advice.fix(CheckFix::ChooseLevelH);
    advice.fix(CheckFix::MoreContrast);
}

using Rule = void (*)(Advice&);
constexpr Rule Rules[] = {notDecoded, inverted,        contrast,          errorCorrection, fixedPatterns,
                          modulation, pixelsPerModule, printedModuleSize, quietZone,       lastResort};

} // namespace

void adviseOn(SymbolCheck& check, const CheckContext& context) {
    Advice advice{check, context};
    for (const Rule rule : Rules)
        rule(advice);
}
