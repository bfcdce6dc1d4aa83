// Why an import failed, as data: a reason and the arguments that a message about it needs. The
// readers throw it and the entry points hand it back in ImportResult; each face words it in its own
// language (the command line in English below, the batch window in Chinese in batch/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the user is told. The arguments each reason uses are listed beside it; the others are left
// at their defaults.
enum class ImportReason {
    // The file as a file.
    CannotOpen,     // systemError
    CannotRead,     // systemError, 0 when the system gave none
    IsFolder,       //
    NotRegularFile, // a pipe or a device given for a workbook, which is read at any offset
    // Not a file that is read.
    NotAWorkbook,     // neither a zip nor an OLE2 file, and not named .csv
    NotAPackage,      // a zip archive without _rels/.rels
    NoWorkbookPart,   // _rels/.rels names no workbook part
    NoWorkbookStream, // an OLE2 file without a Workbook stream
    OldExcel,         // an Excel 5.0/95 or older workbook (a Book stream)
    NotBiff8,         // a Workbook stream of another BIFF version
    Encrypted,        // an .xls saved with a password (FILEPASS)
    EncryptedPackage, // a workbook saved with a password: an OLE2 file holding the encrypted package
                      // (.xlsx), or an OpenDocument package whose content.xml is encrypted
    NotASpreadsheet,  // value: the media type of an OpenDocument file that is not a spreadsheet
    TextHasNoSheets,  // sheet: a sheet was named for a text file (.csv)
    // The sheet: "Sheet1", or the one that ImportFailure::sheet names.
    NoSheet1,              // the workbook has no sheet of that name
    SheetNotWorksheet,     // the sheet is a chart, dialog or macro sheet
    SheetPartNotWorksheet, // part; value: the root element of that part
    // Damaged or hostile content.
    Damaged,       // damage says what is wrong, with the arguments listed beside it
    Doctype,       // part
    NestedTooDeep, // part; row: the line of the part; bound: the depth of elements allowed
    // A cell or line.
    RowOutOfOrder,        // row, amount: the row before it
    RowBeyondGrid,        // row, or value: the row number as written; bound: the last row
    ColumnBeyondGrid,     // row, or value: the cell reference as written; bound: the last column
    BadRowNumber,         // value
    BadCellReference,     // value
    BadSharedStringIndex, // row, column; value: the index as written, or amount: the index; bound: entries
    NotANumber,           // row, column, value
    NotABoolean,          // row, column, value
    NotADate,             // row, column, value
    NotText,              // row: the line of the .csv file
    BadRepeatCount,       // row: the row it was found in; value: the count as written
    // A bound passed.
    PartTooLarge,          // part; bound: bytes
    StreamTooLarge,        // bound: bytes of the Workbook stream
    SharedStringsTooMany,  // bound: entries
    SharedStringsTooLarge, // bound: bytes
    TextsTooLarge,         // bound: bytes of all texts together
    CellTooLarge,          // row, column; bound: bytes
    FieldTooLong,          // row: the line of the .csv file; column: the field (1-based); bound: bytes
    MemoryBudget,          // bound: bytes
    OutOfMemory,           //
};

// What is damaged, for ImportReason::Damaged. The user's remedy is the same for all (a sound copy
// of the file, or the file saved again by a spreadsheet program); the detail says where it is.
enum class DamageDetail {
    // .xlsx
    ZipUnreadable,  // detail: libzip's message
    PartMissing,    // part
    PartCannotOpen, // part; detail: libzip's message
    PartCannotRead, // part; detail: libzip's message
    XmlMalformed,   // part; row: the line of the part; detail: expat's message
    DuplicateParts, // value: the name that two entries share
    SheetHasNoPart, // part: the relationships part that should name the sheet's part
    // .xls
    Ole2Unreadable,           // detail: libgsf's message
    DirectoryEntryImpossible, // the directory entry of the Workbook stream
    StreamSizeImpossible,     // amount: the size the directory claims; bound: the size of the file
    StreamUnreadable,         // the Workbook stream
    WorkbookStreamEmpty,      //
    RecordHeaderPastEnd,      //
    RecordPastEnd,            //
    StringPastRecord,         //
    WorkbookOffsetPastEnd,    // the globals substream starts past the end of the stream
    SheetOffsetPastEnd,       // the sheet's substream starts past the end of the stream
    WorkbookNoEof,            // the globals substream is not closed
    GlobalsNoEof,             // the globals records end without their EOF
    SheetNoEof,               //
    WorkbookNoBof,            //
    SheetNoBof,               //
    WorkbookWrongType,        // the globals BOF names another kind of substream
    SheetWrongType,           //
    SheetNamePastRecord,      //
    BoundsheetTooShort,       //
    CellRecordTooShort,       //
};

// A text of the file as messages show it: its first SHOWN_BYTES bytes (which may end inside a
// UTF-8 sequence), and whether it goes on.
struct FoundText {
    static constexpr std::size_t SHOWN_BYTES = 40;
    std::string shown;
    bool cut = false;

    static FoundText of(std::string_view text) {
        return FoundText{std::string(text.substr(0, SHOWN_BYTES)), text.size() > SHOWN_BYTES};
    }
};

struct ImportFailure {
    ImportReason reason = ImportReason::NotAWorkbook;
    DamageDetail damage = DamageDetail::ZipUnreadable; // only when reason is Damaged
    // The file, as given to the import; set by the entry point.
    std::string path{};
    // The sheet that was asked for, empty for "Sheet1"; set by the entry point.
    std::string sheet{};
    // .xlsx: the part (zip entry name) that the reason names, or in which it was found while the
    // part's XML was read. Empty otherwise.
    std::string part{};
    std::int64_t row = 0;    // 1-based row of the sheet, or line of a .csv file or an XML part; 0 for none
    std::int64_t column = 0; // 1-based column; 0 for none
    std::optional<FoundText> value{};
    std::int64_t amount = 0; // a number the file holds: the row before, an index, a claimed size
    std::uint64_t bound = 0; // the bound passed (bytes, rows, columns, entries) or the size held against
    int systemError = 0;     // errno
    std::string detail{};    // the message of the library that failed, in English
};

// True when the reason names its part itself ("the part 'P' is missing"); the other reasons that
// carry a part were found inside it.
bool namesItsPart(const ImportFailure& failure);

// "A", "Z", "AA", ... for a 1-based column.
std::string columnLetters(std::int64_t column);

// The column of letters "A" ... "XFD" as 0 ... 16383 (capitals only, or any case with anyCase);
// nothing for anything else.
std::optional<int> columnOfLetters(std::string_view letters, bool anyCase = true);

// The sheet's name as messages give it: failure.sheet, or "Sheet1" when it is empty.
std::string sheetNameOf(const ImportFailure& failure);

// The reason in English, as the command line words it: "the workbook has no sheet named "Sheet1"".
std::string importReasonText(const ImportFailure& failure);
// The command line's message: "cannot import 'FILE': reason".
std::string importErrorMessage(const ImportFailure& failure);
