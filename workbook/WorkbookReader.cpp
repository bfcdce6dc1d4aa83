#include "WorkbookReader.h"

#include <algorithm>
#include <cstring>

#include "ColumnCollector.h"
#include "CsvReader.h"
#include "InputFile.h"
#include "OdsReader.h"
#include "XlsReader.h"
#include "XlsxReader.h"

namespace {

constexpr unsigned char OLE2_MAGIC[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

bool hasCsvExtension(const std::string& path) {
    if (path.size() < 4)
        return false;
    std::string extension = path.substr(path.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return extension == ".csv";
}

WorkbookFormat formatOf(const InputFile& file) {
    const std::string_view head = file.head();
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(head[i]); };
    // An OpenDocument package is a zip that names its media type in its first entry.
    if (looksLikeOdsPackage(head))
        return WorkbookFormat::Ods;
    // A zip begins with a local file header, or with the end record when it is empty. Text that
    // merely starts with "PK" (a list of codes) stays text.
    if (head.size() >= 4 && head[0] == 'P' && head[1] == 'K' &&
        ((byte(2) == 3 && byte(3) == 4) || (byte(2) == 5 && byte(3) == 6)))
        return WorkbookFormat::Xlsx;
    if (head.size() >= sizeof OLE2_MAGIC && std::memcmp(head.data(), OLE2_MAGIC, sizeof OLE2_MAGIC) == 0)
        return WorkbookFormat::Xls;
    if (hasCsvExtension(file.path()))
        return WorkbookFormat::Csv;
    if (looksLikeFlatOds(head))
        return WorkbookFormat::Fods;
    return WorkbookFormat::Unknown;
}

// The format of the file, refusing what cannot be read: a stream for a container, or no workbook.
WorkbookFormat readableFormatOf(const InputFile& file) {
    const WorkbookFormat format = formatOf(file);
    // The zip and OLE2 containers are read at any offset: only a file on disk will do. Text is
    // read front to back and may come from a pipe.
    if (!file.isRegular() &&
        (format == WorkbookFormat::Xlsx || format == WorkbookFormat::Xls || format == WorkbookFormat::Ods))
        throw ImportFailure{.reason = ImportReason::NotRegularFile};
    if (format == WorkbookFormat::Unknown)
        throw ImportFailure{.reason = ImportReason::NotAWorkbook};
    return format;
}

void readAnyColumn(InputFile& file, const ImportOptions& options, const ImportLimits& limits, ImportResult& result) {
    switch (readableFormatOf(file)) {
    case WorkbookFormat::Xlsx:
        return readXlsxColumn(file, options, limits, result);
    case WorkbookFormat::Xls:
        return readXlsColumn(file, options, limits, result);
    case WorkbookFormat::Ods:
    case WorkbookFormat::Fods:
        return readOdsColumn(file, options, limits, result);
    case WorkbookFormat::Csv:
    case WorkbookFormat::Unknown:
        break;
    }
    return readCsvColumn(file, options, limits, result);
}

std::vector<std::string> listSheets(InputFile& file, const ImportLimits& limits) {
    switch (readableFormatOf(file)) {
    case WorkbookFormat::Xlsx:
        return listXlsxSheets(file, limits);
    case WorkbookFormat::Xls:
        return listXlsSheets(file, limits);
    case WorkbookFormat::Ods:
    case WorkbookFormat::Fods:
        return listOdsSheets(file, limits);
    case WorkbookFormat::Csv:
    case WorkbookFormat::Unknown:
        break;
    }
    return {};
}

// "column B holds 3 error cells (rows 4, 9, 12)": the texts' column, and the caption column when
// it is another, with the rows of the first error cells (a row once, though both columns hold one).
std::string errorCellsWarning(const ImportResult& result) {
    const std::int64_t cells = result.errorCells;
    const bool one = cells == 1;
    std::vector<int> inColumns = result.errorColumns;
    if (inColumns.empty())
        inColumns.push_back(result.column);
    std::string columns = inColumns.size() == 1 ? "column " : "columns ";
    for (std::size_t k = 0; k < inColumns.size(); ++k)
        columns += (k == 0 ? "" : k + 1 == inColumns.size() ? " and " : ", ") + columnLetters(inColumns[k] + 1);
    columns += inColumns.size() == 1 ? " holds " : " hold ";
    std::vector<std::int64_t> rows = result.firstErrorRows;
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::string listed;
    for (const std::int64_t row : rows)
        listed += (listed.empty() ? "" : ", ") + std::to_string(row);
    if (static_cast<std::int64_t>(result.firstErrorRows.size()) < cells)
        listed += ", ...";
    const bool shown = result.numbers == NumberStyle::Shown;
    return "warning: " + columns + std::to_string(cells) + (one ? " error cell" : " error cells") +
           (rows.size() == 1 ? " (row " : " (rows ") + listed + "): " +
           (one ? (shown ? "its label shows the error's text" : "its label is blank")
                : (shown ? "their labels show the error's text" : "their labels are blank"));
}

// "shown as dates": how the format of ImportResult::shownDifference shows its numbers.
const char* shownKindWords(ShownKind kind) {
    switch (kind) {
    case ShownKind::LeadingZeros:
        return "shown with leading zeros";
    case ShownKind::Date:
        return "shown as dates";
    case ShownKind::Time:
        return "shown as times";
    case ShownKind::Percent:
        return "shown as percentages";
    case ShownKind::Currency:
        return "shown as currency";
    case ShownKind::Plain:
    case ShownKind::Other:
        break;
    }
    return "shown in other formats";
}

std::string shownDifferenceNote(const ImportResult& result) {
    const ImportResult::ShownDifference& difference = result.shownDifference;
    return "note: column " + columnLetters(result.column + 1) + " holds numbers " + shownKindWords(difference.kind) +
           " (row " + std::to_string(difference.row) + ": " + difference.shown + " becomes " + difference.imported +
           "); --numbers shown imports them as the sheet shows them";
}

} // namespace

WorkbookFormat detectWorkbookFormat(const std::string& path) {
    try {
        const InputFile file(path);
        // A stream is not read for this: its first bytes would be lost to the import.
        return formatOf(file);
    } catch (const ImportFailure&) {
        return WorkbookFormat::Unknown;
    }
}

ImportResult importWorkbook(const std::string& path, const ImportOptions& options, const ImportLimits& limits) {
    ImportOptions bounded = options;
    // Rows left out beyond the grid leave out all of it, as the grid's last row does.
    bounded.skipRows = std::clamp<std::int64_t>(options.skipRows, 0, ImportLimit::MAX_ROWS);
    return runImport(path, bounded, limits, readAnyColumn);
}

ImportResult importWorkbookColumnA(const std::string& path, const ImportLimits& limits) {
    return importWorkbook(path, ImportOptions{}, limits);
}

SheetList workbookSheetNames(const std::string& path, const ImportLimits& limits) {
    SheetList list;
    ImportFailure failure;
    try {
        InputFile file(path);
        list.names = listSheets(file, limits);
        return list;
    } catch (ImportFailure& thrown) {
        failure = std::move(thrown);
    } catch (const std::bad_alloc&) {
        failure = ImportFailure{.reason = ImportReason::OutOfMemory};
    }
    list.names.clear();
    failure.path = path;
    list.error = importErrorMessage(failure);
    list.failure = std::move(failure);
    return list;
}

std::vector<std::string> importNotes(const std::string& path, const ImportResult& result) {
    std::vector<std::string> notes;
    if (!result.ok())
        return notes;
    if (result.staleFormulaCells > 0) {
        const std::int64_t cells = result.staleFormulaCells;
        notes.push_back("warning: '" + path + "': " + std::to_string(cells) + (cells == 1 ? " cell" : " cells") +
                        " of column " + columnLetters(result.column + 1) + " (the first " +
                        columnLetters(result.column + 1) + std::to_string(result.firstStaleFormulaRow) +
                        ") hold formulas, and the workbook asks to be recalculated when it is opened: the results "
                        "stored with them" +
                        (result.numbers == NumberStyle::Shown
                             ? std::string(", shown through their cells' number formats,")
                             : std::string()) +
                        " may be out of date, and tessara does not calculate formulas. Open the "
                        "file in a spreadsheet program and save it, then import it again.");
    }
    if (result.errorCells > 0)
        notes.push_back(errorCellsWarning(result));
    if (result.encoding == TextEncoding::Gb18030)
        notes.push_back("note: '" + path + "' is not UTF-8 text and was read as GB 18030 (GBK)");
    if (result.numbers != NumberStyle::Shown && result.shownDifference.row != 0)
        notes.push_back(shownDifferenceNote(result));
    return notes;
}
