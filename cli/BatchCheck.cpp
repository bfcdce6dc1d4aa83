/*
 * Puts the result of a finished page check into words for the terminal. Without a failure it is
 * one line; otherwise the count comes first, then a line for each failure the checker kept, with
 * the grade and findings joined by reasonsOf, then the advice.
 */
#include "BatchCheck.h"

namespace {

std::string reasonsOf(const SymbolCheck& check) {
    std::string reasons =
        std::string(check.decodes ? "decodes" : "does not decode") + ", grade " + gradeLetter(check.overall);
    // Findings keep the order of the check, the most serious first.
    for (const CheckFinding finding : check.findings) {
        // The pages' narrow margin is their design, and not decoding is said above.
        if (finding == CheckFinding::NarrowQuietZone || finding == CheckFinding::NotDecoded)
            continue;
        reasons += "; " + findingText(finding);
    }
    return reasons;
}

} // namespace

std::string batchCheckSummary(const PageChecker& checker, std::int64_t firstRow) {
    const std::size_t checked = checker.checked();
    const std::size_t failed = checker.failureCount();
    const std::string symbols = std::to_string(checked) + (checked == 1 ? " symbol" : " symbols");
    if (failed == 0)
        return "checked " + symbols + ", all scan\n";
    std::string text = "checked " + symbols + ", " + std::to_string(failed) + " fail" + (failed == 1 ? "s" : "") +
                       " (a symbol fails when it does not decode or grades F)" +
                       (failed > CHECK_ROWS_SHOWN ? "; the first " + std::to_string(CHECK_ROWS_SHOWN) + ":" : ":") +
                       "\n";
    // textIndex counts from 0 and firstRow is the sheet row of text 0: index 4 with firstRow 2 is
    // named row 6.
    for (const PageSymbolFailure& failure : checker.firstFailures())
        text += "  row " + std::to_string(static_cast<std::int64_t>(failure.textIndex) + firstRow) + ": " +
                reasonsOf(failure.check) + "\n";
    for (const CheckFix fix : checker.fixes())
        text += "  advice: " + fixText(fix) + "\n";
    return text;
}
