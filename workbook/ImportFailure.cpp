/*
 * Turns the record of a failed import into one English message. importErrorMessage puts the file's
 * path in front of importReasonText, which adds the part's name where namesItsPart says the text
 * lacks it; reasonText then picks the wording by reason and leaves damage to damagedText. The
 * numeric and text fields of ImportFailure change meaning with the reason, so whoever fills the
 * record and the case that prints it must agree. Two further functions convert between column
 * numbers and letters, one counting from 1 and the other from 0.
 */
#include "ImportFailure.h"

#include <cstring>

#include "ImportLimits.h"
#include "ImportResult.h"

namespace {

// "512 MiB", "16 KiB" or "100 bytes".
std::string describeBytes(std::uint64_t bytes) {
    // Uses a larger unit only when it divides evenly, so the figure is always exact: 1572864 is
    // one and a half MiB and shows as "1536 KiB". Zero divides by everything, hence the test that
    // leads it to "0 bytes".
    if (bytes != 0 && bytes % (1024 * 1024) == 0)
        return std::to_string(bytes / (1024 * 1024)) + " MiB";
    if (bytes != 0 && bytes % 1024 == 0)
        return std::to_string(bytes / 1024) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// The dots mark a text that was shortened, and they stand inside the quotes.
std::string quoted(const FoundText& text) {
    return "'" + text.shown + (text.cut ? "..." : "") + "'";
}

// An absent value prints as empty quotes, so the sentences below stay readable without testing for
// it.
std::string quotedValue(const ImportFailure& failure) {
    return failure.value ? quoted(*failure.value) : "''";
}

// "cell A12".
std::string cellName(std::int64_t column, std::int64_t row) {
    // The column counts from 1, as columnLetters expects; with 0 the letters would be missing and
    // only the row would show.
    return "cell " + columnLetters(column) + std::to_string(row);
}

std::string quotedPart(const ImportFailure& failure) {
    return "'" + failure.part + "'";
}

// Goes through sheetNameOf, so a failure without a sheet name still names the default sheet.
std::string sheetName(const ImportFailure& failure) {
    return "\"" + sheetNameOf(failure) + "\"";
}

std::string damagedText(const ImportFailure& f) {
    // Wraps the details that mean nothing to a user on their own. Cases that already say what is
    // wrong with the file as a whole or with a named part return their own sentence.
    const auto truncated = [](const std::string& what) {
        return "the workbook is damaged or truncated (" + what + ")";
    };
    // There is no default label, so a compiler that checks enum switches can point out a new
    // DamageDetail that has no text; the return after the switch covers values outside the list.
    switch (f.damage) {
    case DamageDetail::ZipUnreadable:
        return "it is not a readable zip archive, so the workbook is damaged or truncated (" + f.detail + ")";
    case DamageDetail::PartMissing:
        return "the part " + quotedPart(f) + " is missing";
    case DamageDetail::PartCannotOpen:
        return "the part " + quotedPart(f) + " cannot be opened (" + f.detail + ")";
    case DamageDetail::PartCannotRead:
        return "the part " + quotedPart(f) + " cannot be read (" + f.detail + ")";
    case DamageDetail::XmlMalformed:
        // row holds a line number of the XML here, not a row of the sheet.
        return "the part " + quotedPart(f) + " is not well-formed XML (line " + std::to_string(f.row) + ": " +
               f.detail + ")";
    case DamageDetail::DuplicateParts:
        return "it holds two parts named " + quotedValue(f) +
               ", so the workbook is damaged (it is not clear which one is meant)";
    case DamageDetail::SheetHasNoPart:
        // part is the place that should have named the sheet's part, not the part that is missing.
        return "the sheet " + sheetName(f) + " has no part in " + f.part;
    case DamageDetail::Ole2Unreadable:
        return "it is not a readable OLE2 compound file, so the workbook is damaged or truncated (" + f.detail + ")";
    case DamageDetail::DirectoryEntryImpossible:
        return truncated("the directory entry of the Workbook stream is impossible");
    case DamageDetail::StreamSizeImpossible:
        // amount is the size the stream claims and bound the size of the file that holds it.
        return truncated("the Workbook stream claims " + std::to_string(f.amount) + " bytes in a file of " +
                         std::to_string(f.bound));
    case DamageDetail::StreamUnreadable:
        return truncated("the Workbook stream cannot be read");
    case DamageDetail::WorkbookStreamEmpty:
        return "its Workbook stream is empty";
    case DamageDetail::RecordHeaderPastEnd:
        return truncated("a record header runs past the end of the stream");
    case DamageDetail::RecordPastEnd:
        return truncated("a record runs past the end of the stream");
    case DamageDetail::StringPastRecord:
        return truncated("a string runs past the end of its record");
    case DamageDetail::WorkbookOffsetPastEnd:
        return truncated("the workbook's offset lies past the end of the stream");
    case DamageDetail::SheetOffsetPastEnd:
        return truncated("the sheet's offset lies past the end of the stream");
    case DamageDetail::WorkbookNoEof:
        return truncated("the workbook has no EOF record");
    case DamageDetail::GlobalsNoEof:
        return truncated("the workbook globals have no EOF record");
    case DamageDetail::SheetNoEof:
        return truncated("the sheet has no EOF record");
    case DamageDetail::WorkbookNoBof:
        return truncated("the workbook does not begin with a BOF record");
    case DamageDetail::SheetNoBof:
        return truncated("the sheet does not begin with a BOF record");
    case DamageDetail::WorkbookWrongType:
        return truncated("the workbook has the wrong substream type");
    case DamageDetail::SheetWrongType:
        return truncated("the sheet has the wrong substream type");
    case DamageDetail::SheetNamePastRecord:
        return truncated("a sheet name runs past its record");
    case DamageDetail::BoundsheetTooShort:
        return truncated("a BOUNDSHEET record is too short");
    case DamageDetail::CellRecordTooShort:
        return truncated("a cell record is too short");
    }
    return truncated("unknown damage");
}

std::string reasonText(const ImportFailure& f) {
    // As in damagedText, each enumerator has its own case and the general sentence stands after
    // the switch. A text must read on after "cannot import '...': ", so it starts in lower case
    // and has no full stop.
    switch (f.reason) {
    case ImportReason::CannotOpen:
        // strerror may reuse its buffer on the next call, so the text is copied into a string at
        // once.
        return "it cannot be opened (" + std::string(std::strerror(f.systemError)) + ")";
    case ImportReason::CannotRead:
        // Zero means that the system gave no cause; strerror(0) would describe success and
        // contradict the message.
        if (f.systemError == 0)
            return "it cannot be read";
        return "it cannot be read (" + std::string(std::strerror(f.systemError)) + ")";
    case ImportReason::IsFolder:
        return "it is a folder";
    case ImportReason::NotRegularFile:
        return "it is not a regular file (a pipe or a device), and a workbook can only be read from a file on disk";
    case ImportReason::NotAWorkbook:
        return "it is not a workbook (.xlsx, .xls, .ods or .csv)";
    case ImportReason::NotAPackage:
        return "it is a zip archive without _rels/.rels, not an Office Open XML workbook";
    case ImportReason::NoWorkbookPart:
        return "its _rels/.rels names no workbook part";
    case ImportReason::NoWorkbookStream:
        return "it has no Workbook stream, so it is not an Excel workbook";
    case ImportReason::OldExcel:
        return "it is an Excel 5.0/95 or older workbook, which is not supported; save it as .xlsx";
    case ImportReason::NotBiff8:
        return "it is not an Excel 97-2003 (BIFF8) workbook; save it as .xlsx";
    case ImportReason::Encrypted:
        return "the workbook is encrypted (protected by a password)";
    case ImportReason::EncryptedPackage:
        return "the workbook is encrypted (protected by a password); save it without a password and import it again";
    case ImportReason::NotASpreadsheet:
        return "it is an OpenDocument file of the type " + quotedValue(f) + ", not a spreadsheet";
    case ImportReason::TextHasNoSheets:
        return "it is a text file (.csv), which has no sheets, so the sheet " + sheetName(f) + " cannot be read";
    case ImportReason::NoSheet1:
        return "the workbook has no sheet named " + sheetName(f);
    case ImportReason::SheetNotWorksheet:
        return "the sheet " + sheetName(f) + " is not a worksheet";
    case ImportReason::SheetPartNotWorksheet:
        // Without a value the root element prints as <>. The name is put together by hand because
        // quoted would add quotes inside the angle brackets.
        return "the sheet " + sheetName(f) + " is the part " + quotedPart(f) +
               ", which is not a worksheet (its root element is <" + (f.value ? f.value->shown : "") +
               (f.value && f.value->cut ? "..." : "") + ">)";
    case ImportReason::Damaged:
        return damagedText(f);
    case ImportReason::Doctype:
        return "it contains a DOCTYPE declaration, which a workbook never has";
    case ImportReason::NestedTooDeep:
        // bound is the permitted depth and row the line of the XML where it was passed.
        return "its elements are nested more than " + std::to_string(f.bound) + " deep (line " + std::to_string(f.row) +
               ")";
    case ImportReason::RowOutOfOrder:
        // row is the one that came too early or twice, amount the one read before it: row 5 after
        // row 7 reads "row 5 comes after row 7".
        return "row " + std::to_string(f.row) + " comes after row " + std::to_string(f.amount) +
               " (rows must be in increasing order, each once)";
    case ImportReason::RowBeyondGrid:
        // Prefers the number as the file wrote it, since one too long to parse has no usable value
        // in row.
        return "row " + (f.value ? quoted(*f.value) : std::to_string(f.row)) +
               " lies beyond the last row of a sheet (" + std::to_string(f.bound) + ")";
    case ImportReason::ColumnBeyondGrid:
        // A cell that has its own reference is quoted by it; otherwise the row is all that can be
        // given.
        return (f.value ? "the cell " + quoted(*f.value) : "a cell in row " + std::to_string(f.row)) +
               " lies beyond the last column of a sheet (" + std::to_string(f.bound) + ")";
    case ImportReason::BadRowNumber:
        return "the row number " + quotedValue(f) + " is not valid";
    case ImportReason::BadCellReference:
        return "the cell reference " + quotedValue(f) + " is not valid";
    case ImportReason::BadSharedStringIndex:
        // The index is quoted as written if there is a text for it, else taken from amount. bound
        // is the number of entries, so the largest valid index is one less.
        return cellName(f.column, f.row) + " refers to shared string " +
               (f.value ? quoted(*f.value) : std::to_string(f.amount)) + ", but the table has " +
               std::to_string(f.bound) + " entries";
    case ImportReason::NotANumber:
        return cellName(f.column, f.row) + " holds " + quotedValue(f) + ", which is not a number";
    case ImportReason::NotABoolean:
        return cellName(f.column, f.row) + " holds " + quotedValue(f) + ", which is not a boolean";
    case ImportReason::NotADate:
        return cellName(f.column, f.row) + " holds " + quotedValue(f) + ", which is not an ISO 8601 date";
    case ImportReason::NotText:
        // row counts lines of the text file here.
        return "line " + std::to_string(f.row) + " is not UTF-8 text, nor GBK or GB 18030 (save the file as CSV UTF-8)";
    case ImportReason::BadRepeatCount:
        return "the repeat count " + quotedValue(f) + " in row " + std::to_string(f.row) + " is not valid";
    case ImportReason::PartTooLarge:
        return "the part " + quotedPart(f) + " unpacks to more than " + describeBytes(f.bound);
    case ImportReason::StreamTooLarge:
        return "its Workbook stream is larger than " + describeBytes(f.bound);
    case ImportReason::SharedStringsTooMany:
        return "the shared-string table has more than " + std::to_string(f.bound) + " entries";
    case ImportReason::SharedStringsTooLarge:
        return "the shared strings exceed " + describeBytes(f.bound);
    case ImportReason::TextsTooLarge:
        return "the texts of column A exceed " + describeBytes(f.bound) + " together";
    case ImportReason::CellTooLarge:
        return cellName(f.column, f.row) + " holds more than " + describeBytes(f.bound);
    case ImportReason::FieldTooLong:
        return (f.column > 1 ? "field " + std::to_string(f.column) : std::string("the first field")) + " of line " +
               std::to_string(f.row) + " is longer than " + describeBytes(f.bound);
    case ImportReason::MemoryBudget:
        // One limit covers both kinds of text, so neither needs to be over it alone.
        return "importing it would take more than " + describeBytes(f.bound) +
               " of memory (its shared strings and the texts of column A together)";
    case ImportReason::OutOfMemory:
        return "there is not enough memory";
    }
    return "it cannot be imported";
}

} // namespace

std::string sheetNameOf(const ImportFailure& failure) {
    // An empty name means that the import asked for no particular sheet, and the fixed default
    // name is used.
    return failure.sheet.empty() ? std::string(IMPORT_SHEET_NAME) : failure.sheet;
}

// Tells importReasonText not to put the part in front. The list has to follow the texts above: a
// new damage text that names failure.part must be added here, or the name shows twice.
bool namesItsPart(const ImportFailure& failure) {
    if (failure.reason == ImportReason::PartTooLarge)
        return true;
    if (failure.reason != ImportReason::Damaged)
        return false;
    // Details not listed fall to false, which for a failure with a part gives a doubled name at
    // worst, not a missing one.
    switch (failure.damage) {
    case DamageDetail::PartMissing:
    case DamageDetail::PartCannotOpen:
    case DamageDetail::PartCannotRead:
    case DamageDetail::XmlMalformed:
    case DamageDetail::SheetHasNoPart:
        return true;
    default:
        return false;
    }
}

std::string columnLetters(std::int64_t column) {
    std::string letters;
    // Letters have no zero digit, A to Z standing for 1 to 26, so 1 is taken off before each
    // division. 28 gives 27 % 26 = 1, a B, then goes on with 1, an A: "AB". 26 is Z and 27 is AA.
    // Zero or a negative column gives an empty string.
    for (std::int64_t c = column; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters;
}

// The result counts from 0, while columnLetters takes a column counted from 1: "A" gives 0 and
// "AB" gives 27. Add 1 before passing it back. Anything that is not a column within the limit
// gives nullopt.
std::optional<int> columnOfLetters(std::string_view letters, bool anyCase) {
    // Three letters reach at most 18278 (ZZZ), so the sum cannot overflow on a long input.
    if (letters.empty() || letters.size() > 3)
        return std::nullopt;
    std::int64_t column = 0;
    for (char c : letters) {
        // Without anyCase a small letter fails the test below. The ranges are compared directly,
        // so the locale has no influence.
        if (anyCase && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z')
            return std::nullopt;
        // For "AB" this runs 1, then 1 * 26 + 2 = 28.
        column = column * 26 + (c - 'A' + 1);
    }
    // Compared while the column still counts from 1, so the last permitted column itself passes.
    if (column > ImportLimit::MAX_COLUMNS)
        return std::nullopt;
    return static_cast<int>(column - 1);
}

// A DOCTYPE found in a part reads "the part '...': it contains a DOCTYPE declaration", followed by
// the rest of the sentence. Failures of the file as a whole leave part empty and get no prefix.
std::string importReasonText(const ImportFailure& failure) {
    // What went wrong inside a part's XML is said of that part.
    if (!failure.part.empty() && !namesItsPart(failure))
        return "the part " + quotedPart(failure) + ": " + reasonText(failure);
    return reasonText(failure);
}

// For a folder named data the result is "cannot import 'data': it is a folder". The path is
// printed as it was given.
std::string importErrorMessage(const ImportFailure& failure) {
    return "cannot import '" + failure.path + "': " + importReasonText(failure);
}
