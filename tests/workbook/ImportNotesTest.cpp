// What the command line tells of a successful import besides its texts: error cells in every number
// style, and numbers that the sheet shows otherwise with fixed or plain.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ImportResult.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Builds ImportResult values by hand, with no workbook read, and compares what importNotes makes
// of them with the expected sentences. withErrors fills the fields about error cells and is the
// start of the first two tests; the third has its own lambda for a number shown otherwise, and
// adds an error cell to one such result to check the order of the two notes. Columns are 0-based
// in the results and letters in the notes, so 1 is B and 3 is D, while rows count from 1 in both.
ImportResult withErrors(std::int64_t cells, std::vector<std::int64_t> rows, NumberStyle numbers = NumberStyle::Fixed,
                        int captionColumn = -1) {
    ImportResult result;
    result.column = 1; // B
    result.captionColumn = captionColumn;
    result.numbers = numbers;
    result.errorCells = cells;
    result.firstErrorRows = std::move(rows);
    // As the collector finds them: in the texts' column, and in the caption column when one is named.
    result.errorColumns = {1};
    // A caption column that is also the texts' column must not be listed twice: captionColumn 1
    // leaves {1} and the note says "column B", while 3 gives {1, 3} and "columns B and D". -1
    // stands for no caption column.
    if (captionColumn >= 0 && captionColumn != 1)
        result.errorColumns.push_back(captionColumn);
    return result;
}

TEST(ImportNotes, ErrorCellsAreNamedInEveryNumberStyle) {
    struct Case {
        ImportResult result;
        std::string note;
    };
    // The count comes from errorCells, the list from the distinct rows, and each has its own
    // singular: two cells in {5, 5} read "2 error cells (row 5)". Repeated rows alone must not
    // bring the dots: 3 cells in {4, 4, 6} list "rows 4, 6" and end there, while 40 cells with
    // five rows listed end in "...".
    const Case cases[] = {
        {withErrors(3, {4, 9, 12}), "warning: column B holds 3 error cells (rows 4, 9, 12): their labels are blank"},
        {withErrors(3, {4, 9, 12}, NumberStyle::Plain),
         "warning: column B holds 3 error cells (rows 4, 9, 12): their labels are blank"},
        {withErrors(3, {4, 9, 12}, NumberStyle::Shown),
         "warning: column B holds 3 error cells (rows 4, 9, 12): their labels show the error's text"},
        {withErrors(1, {7}), "warning: column B holds 1 error cell (row 7): its label is blank"},
        {withErrors(1, {7}, NumberStyle::Shown),
         "warning: column B holds 1 error cell (row 7): its label shows the error's text"},
        // Only the first five rows are listed.
        {withErrors(40, {2, 3, 5, 8, 13}),
         "warning: column B holds 40 error cells (rows 2, 3, 5, 8, 13, ...): their labels are blank"},
        // Both columns of a row hold one: the row is named once.
        {withErrors(3, {4, 4, 6}, NumberStyle::Fixed, 3),
         "warning: columns B and D hold 3 error cells (rows 4, 6): their labels are blank"},
        {withErrors(2, {5, 5}, NumberStyle::Fixed, 1),
         "warning: column B holds 2 error cells (row 5): their labels are blank"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        // ElementsAre with one element also demands that no second note comes along.
        EXPECT_THAT(importNotes("stock.xlsx", c.result), ElementsAre(c.note));
    }
    ImportResult failed = withErrors(3, {4, 9, 12});
    // The error cells stay filled in, so the empty list can only come from the failure being set.
    failed.failure = ImportFailure{.reason = ImportReason::CannotOpen};
    EXPECT_THAT(importNotes("stock.xlsx", failed), IsEmpty());
}

// Formula results a workbook asks to recalculate may be stale; shown, so may what their formats make
// of them.
TEST(ImportNotes, StaleFormulaResultsNameTheFormatsWhenShown) {
    for (const NumberStyle numbers : {NumberStyle::Fixed, NumberStyle::Shown}) {
        // With zero error cells the result still names column B in errorColumns; that alone must
        // not bring a warning, or the size check below fails.
        ImportResult result = withErrors(0, {}, numbers);
        result.staleFormulaCells = 2;
        result.firstStaleFormulaRow = 3;
        const std::vector<std::string> notes = importNotes("stock.xlsx", result);
        // An ASSERT, since the lines after it read notes[0].
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_THAT(notes[0], ::testing::HasSubstr("2 cells of column B (the first B3) hold formulas"));
        // Compares two truths, so the phrase must be there with Shown and must be absent with
        // Fixed.
        EXPECT_EQ(notes[0].find("number formats") != std::string::npos, numbers == NumberStyle::Shown) << notes[0];
    }
}

TEST(ImportNotes, NumbersShownOtherwiseAreToldOnceWithFixedAndPlain) {
    const auto differing = [](ShownKind kind, NumberStyle numbers, const char* imported, const char* shown) {
        ImportResult result;
        result.column = 1;
        result.numbers = numbers;
        // The note turns the pair around: what the sheet shows comes first, then what the import
        // makes of it, as in "00123 becomes 123".
        result.shownDifference = {.row = 2, .kind = kind, .imported = imported, .shown = shown};
        return result;
    };
    struct Case {
        ImportResult result;
        std::vector<std::string> notes;
    };
    // A std::string rather than a literal, because the cases join it with + and two plain literals
    // can't be added.
    const std::string hint = "; --numbers shown imports them as the sheet shows them";
    const Case cases[] = {
        {differing(ShownKind::Date, NumberStyle::Fixed, "45356.00", "2024-03-05"),
         {"note: column B holds numbers shown as dates (row 2: 2024-03-05 becomes 45356.00)" + hint}},
        {differing(ShownKind::LeadingZeros, NumberStyle::Plain, "123", "00123"),
         {"note: column B holds numbers shown with leading zeros (row 2: 00123 becomes 123)" + hint}},
        {differing(ShownKind::Time, NumberStyle::Fixed, "0.57", "13:45:30"),
         {"note: column B holds numbers shown as times (row 2: 13:45:30 becomes 0.57)" + hint}},
        {differing(ShownKind::Percent, NumberStyle::Plain, "0.125", "12.50%"),
         {"note: column B holds numbers shown as percentages (row 2: 12.50% becomes 0.125)" + hint}},
        {differing(ShownKind::Currency, NumberStyle::Fixed, "1234.50", "¥1,234.50"),
         {"note: column B holds numbers shown as currency (row 2: ¥1,234.50 becomes 1234.50)" + hint}},
        {differing(ShownKind::Other, NumberStyle::Plain, "0.75", "3/4"),
         {"note: column B holds numbers shown in other formats (row 2: 3/4 becomes 0.75)" + hint}},
        // Shown imports them as shown: nothing to say.
        {differing(ShownKind::Date, NumberStyle::Shown, "2024-03-05", "2024-03-05"), {}},
        {differing(ShownKind::Date, NumberStyle::Fixed, "45356.00", "2024-03-05"), {}},
    };
    // A copy that can be changed, as the table is const. The last case repeats the first one's
    // values and differs just by the row set to 0 below, so a new case has to go before it, or the
    // wrong one loses its row.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.back().result.shownDifference.row = 0; // none found
    for (const Case& c : all) {
        SCOPED_TRACE(testing::PrintToString(c.notes));
        EXPECT_EQ(importNotes("stock.xlsx", c.result), c.notes);
    }

    // After the warnings, with the encoding's note.
    ImportResult both = differing(ShownKind::Date, NumberStyle::Fixed, "45356.00", "2024-03-05");
    // The lambda leaves errorColumns at its default, and the warning is still expected to name
    // column B.
    both.errorCells = 1;
    both.firstErrorRows = {3};
    const std::vector<std::string> notes = importNotes("stock.xlsx", both);
    ASSERT_EQ(notes.size(), 2u);
    // rfind from position 0 can match only at the start, so this checks how the note begins and
    // leaves its rest to the cases above.
    EXPECT_EQ(notes[0].rfind("warning: column B holds 1 error cell", 0), 0u) << notes[0];
    EXPECT_EQ(notes[1].rfind("note: column B holds numbers shown as dates", 0), 0u) << notes[1];
}

} // namespace
