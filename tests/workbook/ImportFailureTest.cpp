// A failed import as data, and its English wording on the command line.
#include <cerrno>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CsvReader.h"
#include "ImportFailure.h"
#include "TestFiles.h"
#include "WorkbookReader.h"
#include "XlsReader.h"
#include "XlsxReader.h"

namespace {

// Builds the plain starting value for a table case: a reason and a fixed path, with the other
// fields left at their defaults. A case that needs arguments adds them through the `with` lambda
// in the first test. The path shows up in the full message but not in the reason text.
ImportFailure failure(ImportReason reason) {
    return ImportFailure{.reason = reason, .path = "/d/f.xlsx"};
}

// The counterpart of failure() for ImportReason::Damaged, where the reason alone does not select a
// sentence and the DamageDetail does. The .xls path serves the zip and XML kinds of damage too,
// since the expected sentences do not depend on the extension.
ImportFailure damaged(DamageDetail damage) {
    return ImportFailure{.reason = ImportReason::Damaged, .damage = damage, .path = "/d/f.xls"};
}

// Every reason, in the words the command line has always used for it.
TEST(ImportFailure, WordsEveryReasonInEnglish) {
    // One failure and the sentence expected for it, without the "cannot import '...': " that the
    // loop puts in front for the full message.
    struct Case {
        ImportFailure failure;
        const char* reason;
    };
    // Takes the failure by value, lets `change` edit that copy and returns it, so a case can set a
    // few fields inside the initializer of a const array. `auto&&` lets the callable be a
    // temporary lambda.
    const auto with = [](ImportFailure f, auto&& change) {
        change(f);
        return f;
    };
    // Longer than what a message shows of a text from the file: the BadCellReference case below
    // expects the start of these 50 characters followed by three dots, inside the quotes.
    const FoundText longValue = FoundText::of(std::string(50, 'x'));
    // The same field can mean different things from one reason to the next: `row` is a sheet row
    // in some cases and a line of a text or XML file in others, and `bound` is a count, a size in
    // bytes, a depth or a last row or column. A case sets the fields that its sentence uses.
    const Case cases[] = {
        {with(failure(ImportReason::CannotOpen), [](auto& f) { f.systemError = ENOENT; }),
         "it cannot be opened (No such file or directory)"},
        {with(failure(ImportReason::CannotRead), [](auto& f) { f.systemError = EIO; }),
         "it cannot be read (Input/output error)"},
        {failure(ImportReason::CannotRead), "it cannot be read"},
        {failure(ImportReason::IsFolder), "it is a folder"},
        {failure(ImportReason::NotRegularFile),
         "it is not a regular file (a pipe or a device), and a workbook can only be read from a file on disk"},
        {failure(ImportReason::NotAWorkbook), "it is not a workbook (.xlsx, .xls, .ods or .csv)"},
        {failure(ImportReason::NotAPackage),
         "it is a zip archive without _rels/.rels, not an Office Open XML workbook"},
        {failure(ImportReason::NoWorkbookPart), "its _rels/.rels names no workbook part"},
        {failure(ImportReason::NoWorkbookStream), "it has no Workbook stream, so it is not an Excel workbook"},
        {failure(ImportReason::OldExcel),
         "it is an Excel 5.0/95 or older workbook, which is not supported; save it as .xlsx"},
        {failure(ImportReason::NotBiff8), "it is not an Excel 97-2003 (BIFF8) workbook; save it as .xlsx"},
        {failure(ImportReason::Encrypted), "the workbook is encrypted (protected by a password)"},
        {failure(ImportReason::EncryptedPackage),
         "the workbook is encrypted (protected by a password); save it without a password and import it again"},
        {with(failure(ImportReason::NotASpreadsheet),
              [](auto& f) { f.value = FoundText::of("application/vnd.oasis.opendocument.text"); }),
         "it is an OpenDocument file of the type 'application/vnd.oasis.opendocument.text', not a spreadsheet"},
        {with(failure(ImportReason::NestedTooDeep),
              [](auto& f) {
                  // Here `part` yields a leading "the part '...': " before the sentence. In other
                  // cases, such as PartMissing, the sentence itself names the part and no such
                  // lead is added.
                  f.part = "content.xml";
                  f.row = 3;
                  f.bound = 256;
              }),
         "the part 'content.xml': its elements are nested more than 256 deep (line 3)"},
        {with(failure(ImportReason::BadRepeatCount),
              [](auto& f) {
                  f.row = 9;
                  // The count is carried as the text found in the file, so that an invalid one can
                  // be quoted as it stands.
                  f.value = FoundText::of("-1");
              }),
         "the repeat count '-1' in row 9 is not valid"},
        {failure(ImportReason::NoSheet1), "the workbook has no sheet named \"Sheet1\""},
        {with(failure(ImportReason::NoSheet1), [](auto& f) { f.sheet = "Prices"; }),
         "the workbook has no sheet named \"Prices\""},
        {with(failure(ImportReason::TextHasNoSheets), [](auto& f) { f.sheet = "Prices"; }),
         "it is a text file (.csv), which has no sheets, so the sheet \"Prices\" cannot be read"},
        {failure(ImportReason::SheetNotWorksheet), "the sheet \"Sheet1\" is not a worksheet"},
        {with(failure(ImportReason::SheetPartNotWorksheet),
              [](auto& f) {
                  // The part is expected twice in the text, once in the lead and once inside the
                  // sentence about the sheet.
                  f.part = "xl/workbook.xml";
                  // The bare element name; the wording adds the angle brackets, giving <workbook>.
                  f.value = FoundText::of("workbook");
              }),
         "the part 'xl/workbook.xml': the sheet \"Sheet1\" is the part 'xl/workbook.xml', which is not a worksheet "
         "(its root element is <workbook>)"},
        {with(failure(ImportReason::Doctype), [](auto& f) { f.part = "_rels/.rels"; }),
         "the part '_rels/.rels': it contains a DOCTYPE declaration, which a workbook never has"},
        {with(failure(ImportReason::RowOutOfOrder),
              [](auto& f) {
                  f.row = 4;
                  // The row that came before the offending one: row 4 was met after row 5, so
                  // `row` is 4 and `amount` is 5.
                  f.amount = 5;
              }),
         "row 4 comes after row 5 (rows must be in increasing order, each once)"},
        {with(failure(ImportReason::RowBeyondGrid),
              [](auto& f) {
                  // With `row` set and no `value`, the number is printed without quotes. The next
                  // case covers the other form.
                  f.row = 4;
                  f.bound = 3;
              }),
         "row 4 lies beyond the last row of a sheet (3)"},
        {with(failure(ImportReason::RowBeyondGrid),
              [](auto& f) {
                  // Too large for a 64-bit integer, so the row cannot be given as a number. It
                  // travels as text in `value` and is printed in quotes.
                  f.value = FoundText::of("99999999999999999999");
                  f.bound = 1048576;
              }),
         "row '99999999999999999999' lies beyond the last row of a sheet (1048576)"},
        {with(failure(ImportReason::ColumnBeyondGrid),
              [](auto& f) {
                  // A row without a `value` stands for a cell whose reference is not given, so the
                  // sentence says "a cell in row 7" and names no cell.
                  f.row = 7;
                  f.bound = 16384;
              }),
         "a cell in row 7 lies beyond the last column of a sheet (16384)"},
        {with(failure(ImportReason::ColumnBeyondGrid),
              [](auto& f) {
                  // The first column past the bound: X is 24, F is 6 and E is 5, so XFE is 24 *
                  // 676 + 6 * 26 + 5 = 16385, one more than 16384.
                  f.value = FoundText::of("XFE1");
                  f.bound = 16384;
              }),
         "the cell 'XFE1' lies beyond the last column of a sheet (16384)"},
        {with(failure(ImportReason::BadRowNumber), [](auto& f) { f.value = FoundText::of("0"); }),
         "the row number '0' is not valid"},
        {with(failure(ImportReason::BadCellReference), [&](auto& f) { f.value = longValue; }),
         "the cell reference 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' is not valid"},
        {with(failure(ImportReason::BadSharedStringIndex),
              [](auto& f) {
                  f.row = 3;
                  f.column = 1;
                  // An empty text is still a value: the optional is filled, so the sentence quotes
                  // '' and does not fall back to the number in `amount`.
                  f.value = FoundText::of("");
                  f.bound = 0;
              }),
         "cell A3 refers to shared string '', but the table has 0 entries"},
        {with(failure(ImportReason::BadSharedStringIndex),
              [](auto& f) {
                  f.row = 3;
                  // Columns count from 1, with A as 1 and Z as 26, so 28 is 26 + 2 and becomes AB.
                  // This checks the step to two letters.
                  f.column = 28;
                  // An index that is a number goes into `amount` and is printed without quotes,
                  // where the case above quotes the text in `value`. Indexes count from 0, so a
                  // table of one entry has just index 0 and 5 lies outside it.
                  f.amount = 5;
                  f.bound = 1;
              }),
         "cell AB3 refers to shared string 5, but the table has 1 entries"},
        {with(failure(ImportReason::NotANumber),
              [](auto& f) {
                  f.row = 12;
                  f.column = 1;
                  f.value = FoundText::of("12abc");
              }),
         "cell A12 holds '12abc', which is not a number"},
        {with(failure(ImportReason::NotABoolean),
              [](auto& f) {
                  f.row = 1;
                  f.column = 1;
                  f.value = FoundText::of("maybe");
              }),
         "cell A1 holds 'maybe', which is not a boolean"},
        {with(failure(ImportReason::NotADate),
              [](auto& f) {
                  f.row = 1;
                  f.column = 1;
                  // Has the shape of an ISO 8601 date but names a day that February does not have,
                  // so a check of the digits and hyphens alone would accept it.
                  f.value = FoundText::of("2023-02-30");
              }),
         "cell A1 holds '2023-02-30', which is not an ISO 8601 date"},
        {with(failure(ImportReason::NotText), [](auto& f) { f.row = 2; }),
         "line 2 is not UTF-8 text, nor GBK or GB 18030 (save the file as CSV UTF-8)"},
        {with(failure(ImportReason::PartTooLarge),
              [](auto& f) {
                  f.part = "xl/workbook.xml";
                  // Bounds are held in bytes and worded in the largest fitting unit: 16 << 20 is
                  // 16777216 bytes, shown as 16 MiB. Further down, 1024 gives 1 KiB and 10 stays
                  // 10 bytes.
                  f.bound = 16 << 20;
              }),
         "the part 'xl/workbook.xml' unpacks to more than 16 MiB"},
        {with(failure(ImportReason::StreamTooLarge), [](auto& f) { f.bound = 512 << 20; }),
         "its Workbook stream is larger than 512 MiB"},
        {with(failure(ImportReason::SharedStringsTooMany), [](auto& f) { f.bound = 3; }),
         "the shared-string table has more than 3 entries"},
        {with(failure(ImportReason::SharedStringsTooLarge), [](auto& f) { f.bound = 1024; }),
         "the shared strings exceed 1 KiB"},
        {with(failure(ImportReason::TextsTooLarge), [](auto& f) { f.bound = 10; }),
         "the texts of column A exceed 10 bytes together"},
        {with(failure(ImportReason::CellTooLarge),
              [](auto& f) {
                  f.part = "xl/worksheets/sheet1.xml";
                  f.row = 2;
                  f.column = 1;
                  // A bound of one checks the singular: "1 byte", where the other cases have
                  // "bytes".
                  f.bound = 1;
              }),
         "the part 'xl/worksheets/sheet1.xml': cell A2 holds more than 1 byte"},
        {with(failure(ImportReason::FieldTooLong),
              [](auto& f) {
                  // Without a column the sentence speaks of the first field. `row` is a line of
                  // the text file here.
                  f.row = 1;
                  f.bound = 10;
              }),
         "the first field of line 1 is longer than 10 bytes"},
        {with(failure(ImportReason::FieldTooLong),
              [](auto& f) {
                  f.row = 4;
                  // With a column set, the same reason names the field by its number, counted from
                  // 1.
                  f.column = 3;
                  f.bound = 10;
              }),
         "field 3 of line 4 is longer than 10 bytes"},
        {with(failure(ImportReason::MemoryBudget), [](auto& f) { f.bound = 2048; }),
         "importing it would take more than 2 KiB of memory (its shared strings and the texts of column A together)"},
        {failure(ImportReason::OutOfMemory), "there is not enough memory"},
        {with(failure(ImportReason::OutOfMemory), [](auto& f) { f.part = "xl/sharedStrings.xml"; }),
         "the part 'xl/sharedStrings.xml': there is not enough memory"},

        {with(damaged(DamageDetail::ZipUnreadable), [](auto& f) { f.detail = "Not a zip archive"; }),
         "it is not a readable zip archive, so the workbook is damaged or truncated (Not a zip archive)"},
        {with(damaged(DamageDetail::PartMissing), [](auto& f) { f.part = "xl/worksheets/sheet1.xml"; }),
         "the part 'xl/worksheets/sheet1.xml' is missing"},
        {with(damaged(DamageDetail::PartCannotOpen),
              [](auto& f) {
                  f.part = "xl/workbook.xml";
                  // `detail` is repeated word for word in the parentheses.
                  f.detail = "Compression method not supported";
              }),
         "the part 'xl/workbook.xml' cannot be opened (Compression method not supported)"},
        {with(damaged(DamageDetail::PartCannotRead),
              [](auto& f) {
                  f.part = "xl/workbook.xml";
                  f.detail = "CRC error";
              }),
         "the part 'xl/workbook.xml' cannot be read (CRC error)"},
        {with(damaged(DamageDetail::XmlMalformed),
              [](auto& f) {
                  f.part = "xl/worksheets/sheet1.xml";
                  f.row = 1;
                  f.detail = "mismatched tag";
              }),
         "the part 'xl/worksheets/sheet1.xml' is not well-formed XML (line 1: mismatched tag)"},
        {with(damaged(DamageDetail::DuplicateParts), [](auto& f) { f.value = FoundText::of("XL/Sheet1.xml"); }),
         "it holds two parts named 'XL/Sheet1.xml', so the workbook is damaged (it is not clear which one is meant)"},
        {with(damaged(DamageDetail::SheetHasNoPart), [](auto& f) { f.part = "xl/_rels/workbook.xml.rels"; }),
         "the sheet \"Sheet1\" has no part in xl/_rels/workbook.xml.rels"},
        {with(damaged(DamageDetail::Ole2Unreadable), [](auto& f) { f.detail = "No OLE2 signature"; }),
         "it is not a readable OLE2 compound file, so the workbook is damaged or truncated (No OLE2 signature)"},
        {damaged(DamageDetail::DirectoryEntryImpossible),
         "the workbook is damaged or truncated (the directory entry of the Workbook stream is impossible)"},
        {with(damaged(DamageDetail::StreamSizeImpossible),
              [](auto& f) {
                  // `amount` has to keep its sign: a size field in a damaged file can read as
                  // negative, and the message shows it as -1 beside the real file size in `bound`.
                  f.amount = -1;
                  f.bound = 4608;
              }),
         "the workbook is damaged or truncated (the Workbook stream claims -1 bytes in a file of 4608)"},
        {damaged(DamageDetail::StreamUnreadable), "the workbook is damaged or truncated (the Workbook stream cannot "
                                                  "be read)"},
        {damaged(DamageDetail::WorkbookStreamEmpty), "its Workbook stream is empty"},
        {damaged(DamageDetail::RecordHeaderPastEnd),
         "the workbook is damaged or truncated (a record header runs past the end of the stream)"},
        {damaged(DamageDetail::RecordPastEnd),
         "the workbook is damaged or truncated (a record runs past the end of the stream)"},
        {damaged(DamageDetail::StringPastRecord),
         "the workbook is damaged or truncated (a string runs past the end of its record)"},
        {damaged(DamageDetail::WorkbookOffsetPastEnd),
         "the workbook is damaged or truncated (the workbook's offset lies past the end of the stream)"},
        {damaged(DamageDetail::SheetOffsetPastEnd),
         "the workbook is damaged or truncated (the sheet's offset lies past the end of the stream)"},
        {damaged(DamageDetail::WorkbookNoEof), "the workbook is damaged or truncated (the workbook has no EOF record)"},
        {damaged(DamageDetail::GlobalsNoEof),
         "the workbook is damaged or truncated (the workbook globals have no EOF record)"},
        {damaged(DamageDetail::SheetNoEof), "the workbook is damaged or truncated (the sheet has no EOF record)"},
        {damaged(DamageDetail::WorkbookNoBof),
         "the workbook is damaged or truncated (the workbook does not begin with a BOF record)"},
        {damaged(DamageDetail::SheetNoBof),
         "the workbook is damaged or truncated (the sheet does not begin with a BOF record)"},
        {damaged(DamageDetail::WorkbookWrongType),
         "the workbook is damaged or truncated (the workbook has the wrong substream type)"},
        {damaged(DamageDetail::SheetWrongType),
         "the workbook is damaged or truncated (the sheet has the wrong substream type)"},
        {damaged(DamageDetail::SheetNamePastRecord),
         "the workbook is damaged or truncated (a sheet name runs past its record)"},
        {damaged(DamageDetail::BoundsheetTooShort),
         "the workbook is damaged or truncated (a BOUNDSHEET record is too short)"},
        {damaged(DamageDetail::CellRecordTooShort),
         "the workbook is damaged or truncated (a cell record is too short)"},
    };
    // Both functions are held to the same string, so the full message must contain the reason text
    // unchanged after the path. The trace names the case, since a failure in the loop would
    // otherwise report the same source line for any of them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(importReasonText(c.failure), c.reason);
        EXPECT_EQ(importErrorMessage(c.failure), "cannot import '" + c.failure.path + "': " + c.reason);
    }
}

// The readers fill in the reason and its arguments; the result's English message is made from them.
TEST(ImportFailure, ReadersReportTheReasonWithItsArguments) {
    // Declared first and so destroyed last: the fixtures stay on disk until the results below have
    // been read and compared.
    TempFolder dir;
    const std::string sheet = dir.file("sheet.xlsx");
    // Row 1 is empty and the cell A2 has no type attribute, which makes its value a number by
    // default. "12abc" therefore has to be refused, with row 2 and column 1 in the failure.
    writeZip(sheet, simpleXlsxParts(R"(<row r="1"/><row r="2"><c r="A2"><v>12abc</v></c></row>)"));
    const std::string bigBook = dir.file("bigbook.xlsx");
    // Its content is of no interest here: it is read with the `small` limits below and is expected
    // to fail at _rels/.rels, before its cell matters.
    writeZip(bigBook, simpleXlsxParts(R"(<row r="1"><c><v>1</v></c></row>)"));
    const std::string csv = dir.file("gbk.csv");
    writeFile(csv, "ok\n\xFF\xFE\n");
    const std::string xls = dir.file("index.xls");
    // The cell record counts row and column from 0 and refers to shared string 5, while the table
    // record that follows holds the single string "x". The failure counts from 1: cellHead(4, 0)
    // is reported as row 5, column 1, with amount 5 and bound 1.
    writeOle2(xls, biffWorkbookStream({{u"Sheet1", biffRecord(0x00FD, cellHead(4, 0) + le32(5))}},
                                      biffRecord(0x00FC, le32(1) + le32(1) + biffString8(u"x"))));
    // A root element of any length is shown, like every text of the file, by its start.
    auto parts = simpleXlsxParts("");
    // Index 4 has to be the worksheet part in the list from simpleXlsxParts, as the expected
    // failure names xl/worksheets/sheet1.xml. The element closes itself, so the XML stays
    // well-formed and the name of the root is what gets refused.
    parts[4].content = "<" + std::string(100000, 'w') + "/>";
    const std::string longRoot = dir.file("root.xlsx");
    writeZip(longRoot, parts);
    ImportLimits small;
    // Low enough that _rels/.rels already exceeds it. The remaining limits keep their defaults, so
    // this bound of 100 is the one reported.
    small.maxIndexPartBytes = 100;

    // A file, what its reader returned and the failure it should hold. `expected` leaves out the
    // path, because the loop compares that with `path` of the case.
    struct Case {
        std::string path;
        ImportResult result;
        ImportFailure expected;
    };
    // The readers run while this array is being built, so the files must be written before it. The
    // order counts as well: the checks after the loop pick cases[0] and cases[3] by position.
    const Case cases[] = {
        {sheet,
         importWorkbookColumnA(sheet),
         {.reason = ImportReason::NotANumber,
          .part = "xl/worksheets/sheet1.xml",
          .row = 2,
          .column = 1,
          .value = FoundText{"12abc", false}}},
        {bigBook,
         readXlsxColumnA(bigBook, small),
         {.reason = ImportReason::PartTooLarge, .part = "_rels/.rels", .bound = 100}},
        {csv, readCsvColumnA(csv), {.reason = ImportReason::NotText, .row = 2}},
        {longRoot,
         importWorkbookColumnA(longRoot),
         {.reason = ImportReason::SheetPartNotWorksheet,
          .part = "xl/worksheets/sheet1.xml",
          .value = FoundText{std::string(FoundText::SHOWN_BYTES, 'w'), true}}},
        {xls,
         readXlsColumnA(xls),
         {.reason = ImportReason::BadSharedStringIndex, .row = 5, .column = 1, .amount = 5, .bound = 1}},
        {dir.file("missing.csv"),
         importWorkbookColumnA(dir.file("missing.csv")),
         {.reason = ImportReason::CannotOpen, .systemError = ENOENT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_FALSE(c.result.ok());
        // A fatal check, because the next line dereferences the optional; an EXPECT would carry on
        // and read an empty one.
        ASSERT_TRUE(c.result.failure.has_value());
        const ImportFailure& got = *c.result.failure;
        EXPECT_EQ(got.reason, c.expected.reason);
        EXPECT_EQ(got.path, c.path);
        EXPECT_EQ(got.part, c.expected.part);
        EXPECT_EQ(got.row, c.expected.row);
        EXPECT_EQ(got.column, c.expected.column);
        // Compared first on its own, so that a value present on one side alone is reported. EXPECT
        // does not stop the test, which is why the texts are then compared under a condition.
        EXPECT_EQ(got.value.has_value(), c.expected.value.has_value());
        if (got.value && c.expected.value) {
            EXPECT_EQ(got.value->shown, c.expected.value->shown);
            // Tells a shortened text from one shown whole: false for "12abc", true for the root
            // name of 100000 letters, of which FoundText::SHOWN_BYTES are kept.
            EXPECT_EQ(got.value->cut, c.expected.value->cut);
        }
        EXPECT_EQ(got.amount, c.expected.amount);
        EXPECT_EQ(got.bound, c.expected.bound);
        EXPECT_EQ(got.systemError, c.expected.systemError);
        // Ties the two forms of the result together: the English message must be the one that the
        // structured failure produces.
        EXPECT_EQ(c.result.error, importErrorMessage(got));
    }
    // Spelled out in full, since the loop compares the message just with what importErrorMessage
    // makes of the same failure. This pins the real wording for a file that was read, including
    // the lead with the part.
    EXPECT_EQ(cases[0].result.error, "cannot import '" + sheet +
                                         "': the part 'xl/worksheets/sheet1.xml': cell A2 holds '12abc', which is "
                                         "not a number");
    // The dots that mark the cut stand inside the angle brackets, directly after the last letter
    // kept, so the message stays short however long the root name is.
    EXPECT_EQ(cases[3].result.error, "cannot import '" + longRoot +
                                         "': the part 'xl/worksheets/sheet1.xml': the sheet \"Sheet1\" is the part "
                                         "'xl/worksheets/sheet1.xml', which is not a worksheet (its root element is <" +
                                         std::string(FoundText::SHOWN_BYTES, 'w') + "...>)");
}

} // namespace
