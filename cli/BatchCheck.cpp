/*
 * Builds the closing text of a batch check from the counts and kept failures of a PageChecker: a
 * line of totals, then one line for each kept row and each piece of advice.
 */
#include "BatchCheck.h"

#include "CheckReport.h"

namespace {

std::string reasonsOf(const SymbolCheck& check) {
    std::string reasons = verdictText(check) + " (grade " + gradeLetter(check.overall) + ")";
    // The verdict names the first reason; the pages' narrow margin is their design.
    bool named = false;
    for (const CheckFinding finding : check.findings) {
        // NotDecoded is passed over when a more telling finding stands beside it, so it cannot use
        // up the place of the first reason.
        if (finding == CheckFinding::NotDecoded && check.findings.size() > 1)
            continue;
        if (!named) {
            named = true;
            continue;
        }
        if (finding != CheckFinding::NarrowQuietZone)
            reasons += "; " + findingTextOf(check, finding);
    }
    return reasons;
}

} // namespace

std::string batchCheckSummary(const PageChecker& checker, std::int64_t firstRow) {
    const std::size_t checked = checker.checked();
    const std::size_t failed = checker.failureCount();
    const std::size_t littleMargin = checker.littleMarginCount();
    // The symbols that scan are what remains: 10 checked, 2 failed and 3 with little margin give
    // 5.
    std::string text = "checked " + std::to_string(checked) + (checked == 1 ? " symbol: " : " symbols: ") +
                       std::to_string(checked - failed - littleMargin) + " scan, " + std::to_string(littleMargin) +
                       " with little margin, " + std::to_string(failed) + " will not scan";
    if (failed + littleMargin == 0)
        return text + "\n";
    text +=
        failed + littleMargin > CHECK_ROWS_SHOWN ? "; the first " + std::to_string(CHECK_ROWS_SHOWN) + ":\n" : ":\n";
    // textIndex counts from 0: index 3 with firstRow 2 is row 5 of the sheet.
    for (const PageSymbolFailure& failure : checker.firstFailures())
        text += "  row " + std::to_string(static_cast<std::int64_t>(failure.textIndex) + firstRow) + ": " +
                reasonsOf(failure.check) + "\n";
    for (const CheckFix fix : checker.fixes())
        text += "  advice: " + fixText(fix) + "\n";
    return text;
}
