// The batch window's Chinese words for a failed import.
#include <QString>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <vector>

#include "ImportMessages.h"

namespace {

// Checks the Chinese sentences that importFailureReason and importFailureMessage make of a failed
// import. The failures are built by hand from a reason or a kind of damage plus the arguments a
// test sets, and the paths in them are plain text, so no workbook is opened. A table pairs the
// failures with the fragments their sentences must show. The first test walks that table for rules
// common to all the sentences and for gaps in its coverage of the two enums. The second compares a
// few sentences word for word, and one whole message with its path.
ImportFailure reason(ImportReason code) {
    return ImportFailure{.reason = code, .path = "/d/f.xlsx"};
}

// Sets the reason together with the detail, because the coverage check below counts a damage
// detail only where the reason is Damaged.
ImportFailure damaged(DamageDetail detail) {
    return ImportFailure{.reason = ImportReason::Damaged, .damage = detail, .path = "/d/f.xls"};
}

// Takes the failure by value, so change edits a private copy and the result can be nested in
// another call, as in with(row(reason(...)), ...). The change must take its argument by reference,
// as the lambdas here do with auto&; one that took a copy would leave the failure as it was.
template <typename Change> ImportFailure with(ImportFailure failure, Change change) {
    change(failure);
    return failure;
}

// One character from U+4E00 to U+9FFF is enough. Chinese punctuation such as the full stop
// (U+3002) lies outside that range, so a sentence with nothing but Chinese marks around English
// words does not pass.
bool hasChinese(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    }
    // Empty text ends here too, so a reason without any wording fails the test.
    return false;
}

// An empty shown list means the sentence carries no argument to look for; the general checks still
// apply to it.
struct Case {
    ImportFailure failure;
    std::vector<QString> shown; // the arguments, as the sentence must show them
};

// Every reason and every kind of damage, each with the arguments it carries.
std::vector<Case> everyReason() {
    // Fills in the place and the found text of a bad cell. Columns count from 1, so row 3 and
    // column 1 must read as “第 3 行 A 列”. The repeat count case passes column 0 and expects the row
    // alone.
    const auto row = [](ImportFailure f, std::int64_t r, std::int64_t column, const char* value) {
        f.row = r;
        f.column = column;
        f.value = FoundText::of(value);
        return f;
    };
    // The order of the entries is free, since the test gathers them in sets. A reason may stand
    // here more than once to cover its different arguments, as RowBeyondGrid does with a number
    // and with a text, but two entries must not give the same sentence, or the count of sentences
    // at the end no longer fits.
    return {
        {with(reason(ImportReason::CannotOpen), [](auto& f) { f.systemError = EIO; }),
         {QString::fromLocal8Bit(std::strerror(EIO))}},
        {with(reason(ImportReason::CannotRead), [](auto& f) { f.systemError = EIO; }),
         {QString::fromLocal8Bit(std::strerror(EIO))}},
        {reason(ImportReason::IsFolder), {}},
        {reason(ImportReason::NotRegularFile), {}},
        {reason(ImportReason::NotAWorkbook), {".xlsx", ".xls", ".csv"}},
        {reason(ImportReason::NotAPackage), {"_rels/.rels"}},
        {reason(ImportReason::NoWorkbookPart), {"_rels/.rels"}},
        {reason(ImportReason::NoWorkbookStream), {"Workbook"}},
        {reason(ImportReason::OldExcel), {".xlsx"}},
        {reason(ImportReason::NotBiff8), {".xlsx"}},
        {reason(ImportReason::Encrypted), {}},
        {reason(ImportReason::EncryptedPackage), {}},
        {with(reason(ImportReason::NotASpreadsheet),
              [](auto& f) { f.value = FoundText::of("application/vnd.oasis.opendocument.text"); }),
         {"“application/vnd.oasis.opendocument.text”", "OpenDocument"}},
        {with(reason(ImportReason::TextHasNoSheets), [](auto& f) { f.sheet = "价格"; }), {"“价格”", ".csv"}},
        {reason(ImportReason::NoSheet1), {"“Sheet1”"}},
        {reason(ImportReason::SheetNotWorksheet), {"“Sheet1”"}},
        {with(reason(ImportReason::SheetPartNotWorksheet),
              [](auto& f) {
                  // Two different things are named: the part that was opened, in quotes, and the
                  // found element, which must appear in angle brackets.
                  f.part = "xl/workbook.xml";
                  f.value = FoundText::of("workbook");
              }),
         {"“Sheet1”", "“xl/workbook.xml”", "<workbook>"}},
        {with(reason(ImportReason::Doctype), [](auto& f) { f.part = "xl/sharedStrings.xml"; }),
         {"“xl/sharedStrings.xml”", "DOCTYPE"}},
        {with(reason(ImportReason::RowOutOfOrder),
              [](auto& f) {
                  // The row goes with a second row number in amount, and both must be shown as
                  // rows.
                  f.row = 4;
                  f.amount = 5;
              }),
         {"第 4 行", "第 5 行"}},
        {with(reason(ImportReason::RowBeyondGrid),
              [](auto& f) {
                  // One past the bound: 1048576 is the last row of the grid, 1048577 the first
                  // outside it.
                  f.row = 1048577;
                  f.bound = 1048576;
              }),
         {"第 1048577 行", "第 1048576 行"}},
        {with(reason(ImportReason::RowBeyondGrid),
              [](auto& f) {
                  // Twenty digits do not fit a 64-bit integer, so the row number is given as the
                  // text that was found and must be quoted, not shown as a number.
                  f.value = FoundText::of("99999999999999999999");
                  f.bound = 1048576;
              }),
         {"“99999999999999999999”", "第 1048576 行"}},
        {with(reason(ImportReason::ColumnBeyondGrid),
              [](auto& f) {
                  // The bound is a column number but must be shown in letters: 16384 = 24 × 676 +
                  // 6 × 26 + 4, which is X, F, D.
                  f.row = 7;
                  f.bound = 16384;
              }),
         {"第 7 行", "XFD 列"}},
        {with(reason(ImportReason::ColumnBeyondGrid),
              [](auto& f) {
                  // XFE is the column right after XFD, and here the whole reference stands in the
                  // text instead of a row number.
                  f.value = FoundText::of("XFE1");
                  f.bound = 16384;
              }),
         {"“XFE1”", "XFD 列"}},
        {with(reason(ImportReason::BadRowNumber), [](auto& f) { f.value = FoundText::of("0"); }), {"“0”"}},
        {with(reason(ImportReason::BadCellReference), [](auto& f) { f.value = FoundText::of("1A"); }), {"“1A”"}},
        {with(row(reason(ImportReason::BadSharedStringIndex), 3, 1, "-1"), [](auto& f) { f.bound = 1; }),
         {"第 3 行 A 列", "“-1”", "1 项"}},
        {with(reason(ImportReason::BadSharedStringIndex),
              [](auto& f) {
                  // Column 28 is 26 + 2, hence AB, which covers a column name of two letters. The
                  // index comes as a number in amount here, where the entry above has it as text;
                  // the spaces around the 9 in the expected fragment keep it from matching a digit
                  // inside a longer number.
                  f.row = 5;
                  f.column = 28;
                  f.amount = 9;
                  f.bound = 2;
              }),
         {"第 5 行 AB 列", " 9 ", "2 项"}},
        // Hostile values: a place marker of QString::arg stays as it is, and a value cut inside a
        // character loses that character rather than showing a replacement mark.
        {row(reason(ImportReason::NotANumber), 12, 1, "%1 %2"), {"第 12 行 A 列", "“%1 %2”"}},
        {row(reason(ImportReason::NotABoolean), 1, 1, "maybe"), {"第 1 行 A 列", "“maybe”"}},
        {row(reason(ImportReason::NotADate), 2, 1, (std::string(39, 'x') + "中文").c_str()),
         {"第 2 行 A 列", "“" + QString(39, QLatin1Char('x')) + "…”"}},
        {with(reason(ImportReason::NotText), [](auto& f) { f.row = 2; }), {"第 2 行", "CSV UTF-8"}},
        {row(reason(ImportReason::BadRepeatCount), 9, 0, "-1"), {"第 9 行", "“-1”"}},
        {with(reason(ImportReason::NestedTooDeep),
              [](auto& f) {
                  // The bound is a plain count of levels here, not a size, so no byte unit goes
                  // with it.
                  f.part = "content.xml";
                  f.row = 3;
                  f.bound = 256;
              }),
         {"“content.xml”", "第 3 行", "256 层"}},
        {with(reason(ImportReason::PartTooLarge),
              [](auto& f) {
                  // 16 << 20 is 16777216 bytes, which must be shown in the largest unit that fits,
                  // 16 MiB. The entries below cover the other units: 1024 gives 1 KiB, and 10
                  // stays in bytes.
                  f.part = "xl/workbook.xml";
                  f.bound = 16 << 20;
              }),
         {"“xl/workbook.xml”", "16 MiB"}},
        {with(reason(ImportReason::StreamTooLarge), [](auto& f) { f.bound = 512 << 20; }), {"512 MiB"}},
        {with(reason(ImportReason::SharedStringsTooMany), [](auto& f) { f.bound = 3; }), {"3 项"}},
        {with(reason(ImportReason::SharedStringsTooLarge), [](auto& f) { f.bound = 1024; }), {"1 KiB"}},
        {with(reason(ImportReason::TextsTooLarge), [](auto& f) { f.bound = 10; }), {"10 字节"}},
        {with(reason(ImportReason::CellTooLarge),
              [](auto& f) {
                  // The cell's place and the limit must both survive into one sentence; 256 << 20
                  // bytes reads as 256 MiB.
                  f.row = 2;
                  f.column = 1;
                  f.bound = 256 << 20;
              }),
         {"第 2 行 A 列", "256 MiB"}},
        {with(reason(ImportReason::FieldTooLong),
              [](auto& f) {
                  // No column is set, so just the row is expected; the wording with a field number
                  // is compared in the next test.
                  f.row = 1;
                  f.bound = 10;
              }),
         {"第 1 行", "10 字节"}},
        {with(reason(ImportReason::MemoryBudget), [](auto& f) { f.bound = 2048; }), {"2 KiB"}},
        {reason(ImportReason::OutOfMemory), {}},

        {with(damaged(DamageDetail::ZipUnreadable), [](auto& f) { f.detail = "Not a zip archive"; }),
         {"Not a zip archive"}},
        {with(damaged(DamageDetail::PartMissing), [](auto& f) { f.part = "xl/worksheets/sheet1.xml"; }),
         {"“xl/worksheets/sheet1.xml”"}},
        {with(damaged(DamageDetail::PartCannotOpen),
              [](auto& f) {
                  // The detail is an English message and must appear unchanged inside the Chinese
                  // sentence.
                  f.part = "xl/workbook.xml";
                  f.detail = "Compression method not supported";
              }),
         {"“xl/workbook.xml”", "Compression method not supported"}},
        {with(damaged(DamageDetail::PartCannotRead),
              [](auto& f) {
                  f.part = "xl/workbook.xml";
                  f.detail = "CRC error";
              }),
         {"“xl/workbook.xml”", "CRC error"}},
        {with(damaged(DamageDetail::XmlMalformed),
              [](auto& f) {
                  // Three arguments at once: the part, the row in it and the English detail.
                  f.part = "xl/worksheets/sheet1.xml";
                  f.row = 3;
                  f.detail = "mismatched tag";
              }),
         {"“xl/worksheets/sheet1.xml”", "第 3 行", "mismatched tag"}},
        {with(damaged(DamageDetail::DuplicateParts), [](auto& f) { f.value = FoundText::of("XL/Sheet1.xml"); }),
         {"“XL/Sheet1.xml”"}},
        {with(damaged(DamageDetail::SheetHasNoPart), [](auto& f) { f.part = "xl/_rels/workbook.xml.rels"; }),
         {"“Sheet1”", "“xl/_rels/workbook.xml.rels”"}},
        {with(damaged(DamageDetail::Ole2Unreadable), [](auto& f) { f.detail = "No OLE2 signature"; }),
         {"No OLE2 signature"}},
        {damaged(DamageDetail::DirectoryEntryImpossible), {"Workbook"}},
        {with(damaged(DamageDetail::StreamSizeImpossible),
              [](auto& f) {
                  // A claimed size against the size there is. Both are expected in bytes: 4608 is
                  // 4.5 KiB, which whole units could not show exactly.
                  f.amount = 2147483632;
                  f.bound = 4608;
              }),
         {"2147483632 字节", "4608 字节"}},
        {damaged(DamageDetail::StreamUnreadable), {"Workbook"}},
        {damaged(DamageDetail::WorkbookStreamEmpty), {"Workbook"}},
        {damaged(DamageDetail::RecordHeaderPastEnd), {}},
        {damaged(DamageDetail::RecordPastEnd), {}},
        {damaged(DamageDetail::StringPastRecord), {}},
        {damaged(DamageDetail::WorkbookOffsetPastEnd), {}},
        {damaged(DamageDetail::SheetOffsetPastEnd), {}},
        {damaged(DamageDetail::WorkbookNoEof), {"EOF"}},
        {damaged(DamageDetail::GlobalsNoEof), {"EOF"}},
        {damaged(DamageDetail::SheetNoEof), {"EOF"}},
        {damaged(DamageDetail::WorkbookNoBof), {"BOF"}},
        {damaged(DamageDetail::SheetNoBof), {"BOF"}},
        {damaged(DamageDetail::WorkbookWrongType), {}},
        {damaged(DamageDetail::SheetWrongType), {}},
        {damaged(DamageDetail::SheetNamePastRecord), {}},
        {damaged(DamageDetail::BoundsheetTooShort), {"BOUNDSHEET"}},
        {damaged(DamageDetail::CellRecordTooShort), {}},
    };
}

// The loop checks each sentence by itself and fills three sets, and the counts after it judge the
// table as a whole.
TEST(ImportMessages, EveryReasonIsAChineseSentenceShowingItsArguments) {
    std::set<ImportReason> reasons;
    std::set<DamageDetail> damages;
    std::set<QString> sentences;
    for (const Case& c : everyReason()) {
        // Made before the trace, so that a failed check below prints the sentence it is about.
        const QString sentence = importFailureReason(c.failure);
        SCOPED_TRACE(sentence.toStdString());
        EXPECT_TRUE(hasChinese(sentence));
        // The reason must not bring its own full stop: importFailureMessage puts one after it and
        // goes on with another sentence.
        EXPECT_FALSE(sentence.endsWith(QStringLiteral("。")));
        // A replacement mark would show that a found text was cut in the middle of a UTF-8
        // character. The NotADate entry provokes it: 39 letters, then a character of three bytes,
        // of which nothing may remain but the ellipsis.
        EXPECT_FALSE(sentence.contains(QChar::ReplacementCharacter));
        // Looks for fragments only, so the words around the arguments can be changed without
        // touching the table.
        for (const QString& argument : c.shown)
            EXPECT_TRUE(sentence.contains(argument)) << argument.toStdString();
        // A set, so the two BadSharedStringIndex entries count as one reason.
        reasons.insert(c.failure.reason);
        // For other reasons the detail was never set by the table, and counting it could hide a
        // kind of damage that has no entry.
        if (c.failure.reason == ImportReason::Damaged)
            damages.insert(c.failure.damage);
        // Two failures with the same words would shrink this set, which tells that a reader could
        // not distinguish them.
        sentences.insert(sentence);
    }
    // Relies on OutOfMemory being the last reason and on values that run from 0 without gaps, so
    // that its value plus one is their number. A reason added before it fails this check until the
    // table has an entry for it; one added after it needs this line changed as well.
    EXPECT_EQ(reasons.size(), static_cast<std::size_t>(ImportReason::OutOfMemory) + 1) << "a reason is missing here";
    // The same count for the kinds of damage, with CellRecordTooShort as the last.
    EXPECT_EQ(damages.size(), static_cast<std::size_t>(DamageDetail::CellRecordTooShort) + 1)
        << "a kind of damage is missing here";
    // Only the two ways a workbook comes encrypted share their words.
    EXPECT_EQ(sentences.size(), everyReason().size() - 1);
}

// Compares whole sentences, so a change of these words has to be made here too.
TEST(ImportMessages, CommonReasonsReadAsTheProgramWordsThem) {
    // Some entries vary what the table above has: a sheet given by name replaces the default
    // “Sheet1”, and ENOENT has Chinese words of its own, where EIO shows the system's message.
    const std::pair<ImportFailure, QString> cases[] = {
        {reason(ImportReason::NoSheet1), QStringLiteral("该工作簿没有名为“Sheet1”的工作表")},
        {with(reason(ImportReason::NoSheet1), [](auto& f) { f.sheet = "价格"; }),
         QStringLiteral("该工作簿没有名为“价格”的工作表")},
        {with(reason(ImportReason::FieldTooLong),
              [](auto& f) {
                  // In this reason the column is shown as the number of the field, 3, not as the
                  // letter C.
                  f.row = 4;
                  f.column = 3;
                  f.bound = 10;
              }),
         QStringLiteral("第 4 行的第 3 个字段超过 10 字节")},
        {with(reason(ImportReason::CannotOpen), [](auto& f) { f.systemError = ENOENT; }),
         QStringLiteral("无法打开该文件：文件不存在")},
        {reason(ImportReason::Encrypted), QStringLiteral("该工作簿已加密（设有密码），请先取消密码再导入")},
        {with(reason(ImportReason::NotANumber),
              [](auto& f) {
                  // Place, quoted value and verdict in one sentence, with column 1 shown as A.
                  f.row = 12;
                  f.column = 1;
                  f.value = FoundText::of("12abc");
              }),
         QStringLiteral("第 12 行 A 列的值“12abc”不是数字")},
        {damaged(DamageDetail::CellRecordTooShort), QStringLiteral("文件已损坏或不完整：有单元格记录过短")},
    };
    // Equality, not contains: a stray space or mark fails here.
    for (const auto& [failure, sentence] : cases)
        EXPECT_EQ(importFailureReason(failure), sentence);

    // The path plays no part in the sentences above; it is set here for the full message.
    ImportFailure noSheet = reason(ImportReason::NoSheet1);
    // A space and Chinese characters in the path must come through as they are, without quotes.
    noSheet.path = "/path/数据 a.xlsx";
    // The message is the prefix, the path, the reason, the full stop that the reason leaves out,
    // and the assurance that nothing was imported.
    EXPECT_EQ(importFailureMessage(noSheet),
              QStringLiteral("导入失败：/path/数据 a.xlsx：该工作簿没有名为“Sheet1”的工作表。未导入任何内容。"));
}

} // namespace
