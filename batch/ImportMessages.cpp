/*
 * Turns the outcome of an import into sentences for the user: why a file was refused, the whole
 * failure message with its path, and two notes on an import that succeeded. One switch over the
 * failure's reason picks the sentence, and a second one over its damage detail completes the
 * Damaged case. Small helpers word the pieces that go into a sentence, such as a cell, a part, a
 * byte bound or a text found in the file. Everything comes from the value passed in: no file is
 * read and no state is kept between calls.
 */
#include "ImportMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstring>

#include "ImportResult.h"

namespace {

// The context of these texts in the windows' translation.
class ImportMessages {
    // Gives a static tr() to a class that is no QObject, so the free functions below can
    // translate. The class name is the lookup context: renaming it loses the translations filed
    // under it.
    Q_DECLARE_TR_FUNCTIONS(ImportMessages)
};

// Returns a QString so that callers can hand several values to one arg() call. That form fills all
// places in one pass, so a "%1" inside a text from the file is not taken for a place to fill.
QString number(std::int64_t value) {
    return QString::number(value);
}

// "512 MiB", "16 KiB" or "100 字节".
QString bytes(std::uint64_t count) {
    // The larger unit is used only for whole multiples, so nothing is rounded: 1572864 is not a
    // whole number of MiB and reads "1536 KiB", and 1000 stays in bytes. Zero divides by
    // everything, so it is excluded here and below and reads "0 字节".
    if (count != 0 && count % (1024 * 1024) == 0)
        return QString::number(count / (1024 * 1024)) + QStringLiteral(" MiB");
    if (count != 0 && count % 1024 == 0)
        return QString::number(count / 1024) + QStringLiteral(" KiB");
    return ImportMessages::tr("%1 字节").arg(count);
}

// "第 12 行 A 列".
QString cell(const ImportFailure& f) {
    // The failure's column counts from 1 and goes to columnLetters as it is, unlike the columns of
    // ImportResult, which count from 0 and are raised by one in columnsOf.
    return ImportMessages::tr("第 %1 行 %2 列").arg(number(f.row), QString::fromStdString(columnLetters(f.column)));
}

// A text of the file in Chinese quotation marks. A cut text ends in an ellipsis, without the part
// of a character that the cut may have left at its end.
QString quoted(const FoundText& text) {
    std::string shown = text.shown;
    if (text.cut) {
        // Plain char may be signed, and a negative value would fail the comparisons with 0xC0 and
        // above.
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(shown[i]); };
        std::size_t lead = shown.size();
        std::size_t following = 0;
        // Steps back over the continuation bytes (10xxxxxx) at the end, three at most, as a UTF-8
        // character has no more. Afterwards the byte before position lead is the one that should
        // begin the last character.
        while (lead > 0 && following < 3 && (byte(lead - 1) & 0xC0) == 0x80) {
            --lead;
            ++following;
        }
        if (lead > 0) {
            const unsigned char first = byte(lead - 1);
            // The first byte tells how many continuation bytes its character needs: three from F0,
            // two from E0, one from C0, none for ASCII.
            const std::size_t needed = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
            // "中" is E4 B8 AD. Cut after B8, it has one continuation byte where two are needed, so
            // E4 and B8 both go. With all three bytes present, nothing is removed.
            if (needed > following)
                shown.resize(lead - 1);
        }
    }
    return QStringLiteral("“") + QString::fromStdString(shown) + (text.cut ? QStringLiteral("…") : QString()) +
           QStringLiteral("”");
}

// A failure without a value gives an empty pair of quotation marks, so the sentence around it
// keeps its form.
QString quotedValue(const ImportFailure& f) {
    return f.value ? quoted(*f.value) : QStringLiteral("“”");
}

QString part(const std::string& name) {
    return QStringLiteral("“") + QString::fromStdString(name) + QStringLiteral("”");
}

QString sheet(const ImportFailure& f) {
    return QStringLiteral("“") + QString::fromStdString(sheetNameOf(f)) + QStringLiteral("”");
}

// A library's own message, in parentheses.
QString said(const std::string& detail) {
    // No detail gives an empty string instead of empty parentheses, so callers append the result
    // without a test.
    return detail.empty() ? QString() : ImportMessages::tr("（%1）").arg(QString::fromStdString(detail));
}

// strerror answers in the encoding of the locale, hence fromLocal8Bit where the other helpers read
// UTF-8.
QString systemSaid(int error) {
    return ImportMessages::tr("（%1）").arg(QString::fromLocal8Bit(std::strerror(error)));
}

// The file itself, or one of its parts.
QString fileOrPart(const ImportFailure& f) {
    // An empty part name means that the failure concerns the file as a whole.
    return f.part.empty() ? ImportMessages::tr("该文件") : ImportMessages::tr("部件%1").arg(part(f.part));
}

// Gives a clause without a full stop, which importFailureReason puts after its own words for
// Damaged. The switch has no default, so a compiler can warn when a new DamageDetail has no case
// here.
QString damage(const ImportFailure& f) {
    switch (f.damage) {
    case DamageDetail::ZipUnreadable:
        return ImportMessages::tr("无法按 zip 压缩包读取") + said(f.detail);
    case DamageDetail::PartMissing:
        return ImportMessages::tr("缺少部件%1").arg(part(f.part));
    case DamageDetail::PartCannotOpen:
        return ImportMessages::tr("无法打开部件%1").arg(part(f.part)) + said(f.detail);
    case DamageDetail::PartCannotRead:
        return ImportMessages::tr("无法读取部件%1").arg(part(f.part)) + said(f.detail);
    case DamageDetail::XmlMalformed:
        // Here the row is a line of the part's XML text, not a row of the sheet.
        return ImportMessages::tr("部件%1第 %2 行不是格式正确的 XML").arg(part(f.part), number(f.row)) + said(f.detail);
    case DamageDetail::DuplicateParts:
        // The name comes from the value found in the file, not from f.part, so a name that was cut
        // is shown with its ellipsis.
        return ImportMessages::tr("有两个部件都名为%1，无法确定应使用哪一个").arg(quotedValue(f));
    case DamageDetail::SheetHasNoPart:
        // f.part is the part in which the sheet has no counterpart, not the one that is absent.
        return ImportMessages::tr("%1在%2中没有对应的部件").arg(sheet(f), part(f.part));
    case DamageDetail::Ole2Unreadable:
        return ImportMessages::tr("无法按 OLE2 复合文档读取") + said(f.detail);
    case DamageDetail::DirectoryEntryImpossible:
        return ImportMessages::tr("Workbook 数据流的目录项无效");
    case DamageDetail::StreamSizeImpossible:
        // The amount is the size that the stream claims, the bound the size of the whole file.
        return ImportMessages::tr("Workbook 数据流自称有 %1 字节，而整个文件只有 %2 字节")
            .arg(number(f.amount), QString::number(f.bound));
    case DamageDetail::StreamUnreadable:
        return ImportMessages::tr("无法读取 Workbook 数据流");
    case DamageDetail::WorkbookStreamEmpty:
        return ImportMessages::tr("Workbook 数据流是空的");
    case DamageDetail::RecordHeaderPastEnd:
        return ImportMessages::tr("有记录头超出了数据流的末尾");
    case DamageDetail::RecordPastEnd:
        return ImportMessages::tr("有记录超出了数据流的末尾");
    case DamageDetail::StringPastRecord:
        return ImportMessages::tr("有字符串超出了所在记录的末尾");
    case DamageDetail::WorkbookOffsetPastEnd:
        return ImportMessages::tr("工作簿数据的起点超出了数据流的末尾");
    case DamageDetail::SheetOffsetPastEnd:
        return ImportMessages::tr("工作表数据的起点超出了数据流的末尾");
    case DamageDetail::WorkbookNoEof:
        return ImportMessages::tr("工作簿数据没有结束记录（EOF）");
    case DamageDetail::GlobalsNoEof:
        return ImportMessages::tr("工作簿的全局数据没有结束记录（EOF）");
    case DamageDetail::SheetNoEof:
        return ImportMessages::tr("工作表数据没有结束记录（EOF）");
    case DamageDetail::WorkbookNoBof:
        return ImportMessages::tr("工作簿数据不是以开始记录（BOF）开头");
    case DamageDetail::SheetNoBof:
        return ImportMessages::tr("工作表数据不是以开始记录（BOF）开头");
    case DamageDetail::WorkbookWrongType:
        return ImportMessages::tr("工作簿数据的类型不对");
    case DamageDetail::SheetWrongType:
        return ImportMessages::tr("工作表数据的类型不对");
    case DamageDetail::SheetNamePastRecord:
        return ImportMessages::tr("有工作表名超出了所在记录的末尾");
    case DamageDetail::BoundsheetTooShort:
        return ImportMessages::tr("有工作表记录（BOUNDSHEET）过短");
    case DamageDetail::CellRecordTooShort:
        return ImportMessages::tr("有单元格记录过短");
    }
    // Reached only by a value that has no case above.
    return ImportMessages::tr("内容无法识别");
}

} // namespace

QString importFailureReason(const ImportFailure& f) {
    switch (f.reason) {
    case ImportReason::CannotOpen:
        // The common causes get words of their own, with both permission errors sharing one
        // sentence; the rest show the system's message.
        if (f.systemError == ENOENT)
            return ImportMessages::tr("无法打开该文件：文件不存在");
        if (f.systemError == EACCES || f.systemError == EPERM)
            return ImportMessages::tr("无法打开该文件：没有读取它的权限");
        return ImportMessages::tr("无法打开该文件") + systemSaid(f.systemError);
    case ImportReason::CannotRead:
        // The system error may be 0 here, and strerror(0) would add a message that names no error,
        // so it is left out.
        return ImportMessages::tr("无法读取该文件") + (f.systemError != 0 ? systemSaid(f.systemError) : QString());
    case ImportReason::IsFolder:
        return ImportMessages::tr("这是一个文件夹，不是文件");
    case ImportReason::NotRegularFile:
        return ImportMessages::tr("该文件不是普通文件（而是管道或设备），工作簿只能从磁盘上的文件读取");
    case ImportReason::NotAWorkbook:
        return ImportMessages::tr("该文件不是工作簿（.xlsx、.xls、.ods 或 .csv）");
    case ImportReason::NotAPackage:
        return ImportMessages::tr("该文件是 zip 压缩包，但其中没有 _rels/.rels，不是 Excel 工作簿");
    case ImportReason::NoWorkbookPart:
        return ImportMessages::tr("该文件的 _rels/.rels 没有指明工作簿部件，不是 Excel 工作簿");
    case ImportReason::NoWorkbookStream:
        return ImportMessages::tr("该文件没有 Workbook 数据流，不是 Excel 工作簿");
    case ImportReason::OldExcel:
        return ImportMessages::tr("该工作簿是 Excel 5.0/95 或更早的格式，不受支持，请另存为 .xlsx 后再导入");
    case ImportReason::NotBiff8:
        return ImportMessages::tr("该工作簿不是 Excel 97-2003（BIFF8）格式，请另存为 .xlsx 后再导入");
    // Both kinds of encryption ask the same of the user, to remove the password, so they share a
    // sentence.
    case ImportReason::Encrypted:
    case ImportReason::EncryptedPackage:
        return ImportMessages::tr("该工作簿已加密（设有密码），请先取消密码再导入");
    case ImportReason::NotASpreadsheet:
        return ImportMessages::tr("该文件是类型为%1的 OpenDocument 文件，不是电子表格").arg(quotedValue(f));
    case ImportReason::TextHasNoSheets:
        return ImportMessages::tr("该文件是文本文件（.csv），没有工作表，无法读取工作表%1").arg(sheet(f));
    case ImportReason::NoSheet1:
        return ImportMessages::tr("该工作簿没有名为%1的工作表").arg(sheet(f));
    case ImportReason::SheetNotWorksheet:
        return ImportMessages::tr("%1不是普通工作表（而是图表或宏表等）").arg(sheet(f));
    case ImportReason::SheetPartNotWorksheet:
        // The root element stands in angle brackets, so quoted(), which adds quotation marks, does
        // not fit; the ellipsis of a cut name is added here instead. Without a value the brackets
        // stay empty.
        return ImportMessages::tr("%1对应的部件%2不是工作表（其根元素为 <%3>）")
            .arg(sheet(f), part(f.part),
                 f.value ? QString::fromStdString(f.value->shown) + (f.value->cut ? QStringLiteral("…") : QString())
                         : QString());
    case ImportReason::Damaged:
        return ImportMessages::tr("文件已损坏或不完整：%1").arg(damage(f));
    case ImportReason::Doctype:
        return ImportMessages::tr("%1含有 DOCTYPE 声明，而工作簿从不含有这种声明").arg(fileOrPart(f));
    case ImportReason::NestedTooDeep:
        // The row is again a line of XML, and the bound is the greatest depth accepted.
        return ImportMessages::tr("%1第 %2 行的元素嵌套超过 %3 层")
            .arg(fileOrPart(f), number(f.row), QString::number(f.bound));
    case ImportReason::RowOutOfOrder:
        // The row is the one found too late and the amount the row that came before it: row 5 and
        // amount 8 read "第 5 行出现在第 8 行之后".
        return ImportMessages::tr("第 %1 行出现在第 %2 行之后（各行须按递增顺序排列，且每行只出现一次）")
            .arg(number(f.row), number(f.amount));
    case ImportReason::RowBeyondGrid:
        // With a value, the row number is quoted as the file writes it; without one, the row's
        // number in the failure is shown.
        return (f.value ? ImportMessages::tr("行号%1超出了工作表的最后一行（第 %2 行）")
                              .arg(quoted(*f.value), QString::number(f.bound))
                        : ImportMessages::tr("第 %1 行超出了工作表的最后一行（第 %2 行）")
                              .arg(number(f.row), QString::number(f.bound)));
    case ImportReason::ColumnBeyondGrid: {
        // The bound is the number of the last column, counted from 1, and is shown as letters:
        // 16384 becomes XFD, 256 becomes IV.
        const QString last = QString::fromStdString(columnLetters(static_cast<std::int64_t>(f.bound)));
        return f.value ? ImportMessages::tr("单元格%1超出了工作表的最后一列（%2 列）").arg(quoted(*f.value), last)
                       : ImportMessages::tr("第 %1 行有单元格超出了工作表的最后一列（%2 列）").arg(number(f.row), last);
    }
    case ImportReason::BadRowNumber:
        return ImportMessages::tr("行号%1无效").arg(quotedValue(f));
    case ImportReason::BadCellReference:
        return ImportMessages::tr("单元格引用%1无效").arg(quotedValue(f));
    case ImportReason::BadSharedStringIndex:
        // The index is shown either as the text found in the file, in quotation marks, or as the
        // number in f.amount. The bound is the number of entries in the table.
        return f.value ? ImportMessages::tr("%1引用的共享字符串%2不存在（共享字符串表只有 %3 项）")
                             .arg(cell(f), quoted(*f.value), QString::number(f.bound))
                       : ImportMessages::tr("%1引用的共享字符串 %2 不存在（共享字符串表只有 %3 项）")
                             .arg(cell(f), number(f.amount), QString::number(f.bound));
    case ImportReason::NotANumber:
        return ImportMessages::tr("%1的值%2不是数字").arg(cell(f), quotedValue(f));
    case ImportReason::NotABoolean:
        return ImportMessages::tr("%1的值%2不是逻辑值").arg(cell(f), quotedValue(f));
    case ImportReason::NotADate:
        return ImportMessages::tr("%1的值%2不是 ISO 8601 格式的日期").arg(cell(f), quotedValue(f));
    case ImportReason::NotText:
        return ImportMessages::tr(
                   "第 %1 行既不是 UTF-8 文本，也不是 GBK 或 GB 18030 文本（请将文件另存为“CSV UTF-8”格式）")
            .arg(number(f.row));
    case ImportReason::BadRepeatCount:
        return ImportMessages::tr("第 %1 行的重复次数%2无效").arg(number(f.row), quotedValue(f));
    case ImportReason::PartTooLarge:
        return ImportMessages::tr("部件%1解压后超过 %2").arg(part(f.part), bytes(f.bound));
    case ImportReason::StreamTooLarge:
        return ImportMessages::tr("Workbook 数据流超过 %1").arg(bytes(f.bound));
    case ImportReason::SharedStringsTooMany:
        // This bound counts entries, not bytes, so it does not pass through bytes().
        return ImportMessages::tr("共享字符串表超过 %1 项").arg(f.bound);
    case ImportReason::SharedStringsTooLarge:
        return ImportMessages::tr("共享字符串合计超过 %1").arg(bytes(f.bound));
    case ImportReason::TextsTooLarge:
        return ImportMessages::tr("A 列的文本合计超过 %1").arg(bytes(f.bound));
    case ImportReason::CellTooLarge:
        return ImportMessages::tr("%1的内容超过 %2").arg(cell(f), bytes(f.bound));
    case ImportReason::FieldTooLong:
        // Fields of a text are named by number, not by letters: column 3 reads "第 3 个字段". Any
        // column up to 1, so also one left at 0, reads as the first field.
        return f.column > 1 ? ImportMessages::tr("第 %1 行的第 %2 个字段超过 %3")
                                  .arg(number(f.row), number(f.column), bytes(f.bound))
                            : ImportMessages::tr("第 %1 行的第一个字段超过 %2").arg(number(f.row), bytes(f.bound));
    case ImportReason::MemoryBudget:
        return ImportMessages::tr("导入该文件需要超过 %1 的内存（共享字符串与 A 列文本合计）").arg(bytes(f.bound));
    case ImportReason::OutOfMemory:
        return ImportMessages::tr("内存不足");
    }
    // Keeps the result from being empty for a reason that has no case above.
    return ImportMessages::tr("无法导入该文件");
}

QString importFailureMessage(const ImportFailure& failure) {
    // The path is kept in the file system's encoding, so decodeName turns it back, not
    // fromStdString. Path and reason go into one arg() call, as a path may itself contain "%2".
    return ImportMessages::tr("导入失败：%1：%2。未导入任何内容。")
        .arg(QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(failure.path))),
             importFailureReason(failure));
}

namespace {

// "B 列", or "B 列和 D 列" with a caption column of its own.
QString columnsOf(const ImportResult& result) {
    // Columns of the result count from 0 and the letters from 1, so column 1 is B.
    const auto letters = [](int column) { return QString::fromStdString(columnLetters(column + 1)); };
    std::vector<int> columns = result.errorColumns;
    // With no error columns listed, the column of the texts is the one meant.
    if (columns.empty())
        columns.push_back(result.column);
    if (columns.size() == 1)
        return ImportMessages::tr("%1 列").arg(letters(columns[0]));
    QString first;
    // Joins all columns but the last, which follows after "和": columns 1, 3 and 5 give "B、D 列和 F
    // 列".
    for (std::size_t k = 0; k + 1 < columns.size(); ++k)
        first += (k == 0 ? QString() : ImportMessages::tr("、")) + letters(columns[k]);
    return ImportMessages::tr("%1 列和 %2 列").arg(first, letters(columns.back()));
}

QString shownKindWords(ShownKind kind) {
    switch (kind) {
    case ShownKind::LeadingZeros:
        return ImportMessages::tr("带前导零显示");
    case ShownKind::Date:
        return ImportMessages::tr("显示为日期");
    case ShownKind::Time:
        return ImportMessages::tr("显示为时间");
    case ShownKind::Percent:
        return ImportMessages::tr("显示为百分比");
    case ShownKind::Currency:
        return ImportMessages::tr("显示为货币");
    case ShownKind::Plain:
    case ShownKind::Other:
        break;
    }
    // Plain, Other and any value without a case end here, so the sentence of shownDifferenceNote
    // gets its words in every case.
    return ImportMessages::tr("以其他格式显示");
}

} // namespace

QString importErrorCellsWarning(const ImportResult& result) {
    if (result.errorCells <= 0)
        return {};
    QStringList rows;
    // Drops a row equal to the one just listed, as when two cells of one row are errors: 4, 4, 7
    // is listed as 4、7. Only neighbours are compared, so equal rows must come together.
    for (const std::int64_t row : result.firstErrorRows) {
        if (rows.isEmpty() || rows.back() != number(row))
            rows.append(number(row));
    }
    // Both texts are the same in Chinese; the second argument keeps them apart for languages that
    // have a plural. An empty list takes the join, so front() is not called on it.
    QString listed = rows.size() == 1
                         ? ImportMessages::tr("第 %1 行", "one row").arg(rows.front())
                         : ImportMessages::tr("第 %1 行", "several rows").arg(rows.join(ImportMessages::tr("、")));
    // Compares cells with cells, before repeated rows were dropped: entries 4, 4, 7 for 3 error
    // cells are complete, while for 10 the list ends in "等".
    if (static_cast<std::int64_t>(result.firstErrorRows.size()) < result.errorCells)
        listed = ImportMessages::tr("%1等").arg(listed);
    return (result.numbers == NumberStyle::Shown
                ? ImportMessages::tr("%1有 %2 个单元格是错误值（%3）：它们的标签显示错误值本身（如 #N/A）。")
                : ImportMessages::tr("%1有 %2 个单元格是错误值（%3）：它们的标签为空。"))
        .arg(columnsOf(result), number(result.errorCells), listed);
}

QString shownDifferenceNote(const ImportResult& result) {
    const ImportResult::ShownDifference& difference = result.shownDifference;
    // Rows count from 1, so row 0 marks that no difference was found.
    if (result.numbers == NumberStyle::Shown || difference.row == 0)
        return {};
    // A cell shown as 007 and imported in the Fixed style reads as shown 007, imported 7.00. Only
    // the column of the texts is named, not one used for captions.
    return ImportMessages::tr("%1的数字在表格中%2（第 %3 行：表格中显示为 %4，导入为 %5）。若要按表格中的样子导入，"
                              "请在导入设置的“数字格式”中选择“如表格中显示”。")
        .arg(ImportMessages::tr("%1 列").arg(QString::fromStdString(columnLetters(result.column + 1))),
             shownKindWords(difference.kind), number(difference.row), QString::fromStdString(difference.shown),
             QString::fromStdString(difference.imported));
}
