#include "ImportMessages.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

#include "ImportResult.h"

namespace {

QString number(std::int64_t value) {
    return QString::number(value);
}

// "512 MiB", "16 KiB" or "100 字节".
QString bytes(std::uint64_t count) {
    if (count != 0 && count % (1024 * 1024) == 0)
        return QString::number(count / (1024 * 1024)) + QStringLiteral(" MiB");
    if (count != 0 && count % 1024 == 0)
        return QString::number(count / 1024) + QStringLiteral(" KiB");
    return QString::number(count) + QStringLiteral(" 字节");
}

// "第 12 行 A 列".
QString cell(const ImportFailure& f) {
    return QStringLiteral("第 ") + number(f.row) + QStringLiteral(" 行 ") +
           QString::fromStdString(columnLetters(f.column)) + QStringLiteral(" 列");
}

// A text of the file in Chinese quotation marks. A cut text ends in an ellipsis, without the part
// of a character that the cut may have left at its end.
QString quoted(const FoundText& text) {
    std::string shown = text.shown;
    if (text.cut) {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(shown[i]); };
        std::size_t lead = shown.size();
        std::size_t following = 0;
        while (lead > 0 && following < 3 && (byte(lead - 1) & 0xC0) == 0x80) {
            --lead;
            ++following;
        }
        if (lead > 0) {
            const unsigned char first = byte(lead - 1);
            const std::size_t needed = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
            if (needed > following)
                shown.resize(lead - 1);
        }
    }
    return QStringLiteral("“") + QString::fromStdString(shown) + (text.cut ? QStringLiteral("…") : QString()) +
           QStringLiteral("”");
}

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
    return detail.empty() ? QString() : QStringLiteral("（") + QString::fromStdString(detail) + QStringLiteral("）");
}

QString systemSaid(int error) {
    return QStringLiteral("（") + QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral("）");
}

QString damage(const ImportFailure& f) {
    switch (f.damage) {
    case DamageDetail::ZipUnreadable:
        return QStringLiteral("无法按 zip 压缩包读取") + said(f.detail);
    case DamageDetail::PartMissing:
        return QStringLiteral("缺少部件") + part(f.part);
    case DamageDetail::PartCannotOpen:
        return QStringLiteral("无法打开部件") + part(f.part) + said(f.detail);
    case DamageDetail::PartCannotRead:
        return QStringLiteral("无法读取部件") + part(f.part) + said(f.detail);
    case DamageDetail::XmlMalformed:
        return QStringLiteral("部件") + part(f.part) + QStringLiteral("第 ") + number(f.row) +
               QStringLiteral(" 行不是格式正确的 XML") + said(f.detail);
    case DamageDetail::DuplicateParts:
        return QStringLiteral("有两个部件都名为") + quotedValue(f) + QStringLiteral("，无法确定应使用哪一个");
    case DamageDetail::SheetHasNoPart:
        return sheet(f) + QStringLiteral("在") + part(f.part) + QStringLiteral("中没有对应的部件");
    case DamageDetail::Ole2Unreadable:
        return QStringLiteral("无法按 OLE2 复合文档读取") + said(f.detail);
    case DamageDetail::DirectoryEntryImpossible:
        return QStringLiteral("Workbook 数据流的目录项无效");
    case DamageDetail::StreamSizeImpossible:
        return QStringLiteral("Workbook 数据流自称有 ") + number(f.amount) + QStringLiteral(" 字节，而整个文件只有 ") +
               QString::number(f.bound) + QStringLiteral(" 字节");
    case DamageDetail::StreamUnreadable:
        return QStringLiteral("无法读取 Workbook 数据流");
    case DamageDetail::WorkbookStreamEmpty:
        return QStringLiteral("Workbook 数据流是空的");
    case DamageDetail::RecordHeaderPastEnd:
        return QStringLiteral("有记录头超出了数据流的末尾");
    case DamageDetail::RecordPastEnd:
        return QStringLiteral("有记录超出了数据流的末尾");
    case DamageDetail::StringPastRecord:
        return QStringLiteral("有字符串超出了所在记录的末尾");
    case DamageDetail::WorkbookOffsetPastEnd:
        return QStringLiteral("工作簿数据的起点超出了数据流的末尾");
    case DamageDetail::SheetOffsetPastEnd:
        return QStringLiteral("工作表数据的起点超出了数据流的末尾");
    case DamageDetail::WorkbookNoEof:
        return QStringLiteral("工作簿数据没有结束记录（EOF）");
    case DamageDetail::GlobalsNoEof:
        return QStringLiteral("工作簿的全局数据没有结束记录（EOF）");
    case DamageDetail::SheetNoEof:
        return QStringLiteral("工作表数据没有结束记录（EOF）");
    case DamageDetail::WorkbookNoBof:
        return QStringLiteral("工作簿数据不是以开始记录（BOF）开头");
    case DamageDetail::SheetNoBof:
        return QStringLiteral("工作表数据不是以开始记录（BOF）开头");
    case DamageDetail::WorkbookWrongType:
        return QStringLiteral("工作簿数据的类型不对");
    case DamageDetail::SheetWrongType:
        return QStringLiteral("工作表数据的类型不对");
    case DamageDetail::SheetNamePastRecord:
        return QStringLiteral("有工作表名超出了所在记录的末尾");
    case DamageDetail::BoundsheetTooShort:
        return QStringLiteral("有工作表记录（BOUNDSHEET）过短");
    case DamageDetail::CellRecordTooShort:
        return QStringLiteral("有单元格记录过短");
    }
    return QStringLiteral("内容无法识别");
}

} // namespace

QString importFailureReason(const ImportFailure& f) {
    switch (f.reason) {
    case ImportReason::CannotOpen:
        if (f.systemError == ENOENT)
            return QStringLiteral("无法打开该文件：文件不存在");
        if (f.systemError == EACCES || f.systemError == EPERM)
            return QStringLiteral("无法打开该文件：没有读取它的权限");
        return QStringLiteral("无法打开该文件") + systemSaid(f.systemError);
    case ImportReason::CannotRead:
        return QStringLiteral("无法读取该文件") + (f.systemError != 0 ? systemSaid(f.systemError) : QString());
    case ImportReason::IsFolder:
        return QStringLiteral("这是一个文件夹，不是文件");
    case ImportReason::NotRegularFile:
        return QStringLiteral("该文件不是普通文件（而是管道或设备），工作簿只能从磁盘上的文件读取");
    case ImportReason::NotAWorkbook:
        return QStringLiteral("该文件不是工作簿（.xlsx、.xls、.ods 或 .csv）");
    case ImportReason::NotAPackage:
        return QStringLiteral("该文件是 zip 压缩包，但其中没有 _rels/.rels，不是 Excel 工作簿");
    case ImportReason::NoWorkbookPart:
        return QStringLiteral("该文件的 _rels/.rels 没有指明工作簿部件，不是 Excel 工作簿");
    case ImportReason::NoWorkbookStream:
        return QStringLiteral("该文件没有 Workbook 数据流，不是 Excel 工作簿");
    case ImportReason::OldExcel:
        return QStringLiteral("该工作簿是 Excel 5.0/95 或更早的格式，不受支持，请另存为 .xlsx 后再导入");
    case ImportReason::NotBiff8:
        return QStringLiteral("该工作簿不是 Excel 97-2003（BIFF8）格式，请另存为 .xlsx 后再导入");
    case ImportReason::Encrypted:
    case ImportReason::EncryptedPackage:
        return QStringLiteral("该工作簿已加密（设有密码），请先取消密码再导入");
    case ImportReason::NotASpreadsheet:
        return QStringLiteral("该文件是类型为") + quotedValue(f) + QStringLiteral("的 OpenDocument 文件，不是电子表格");
    case ImportReason::TextHasNoSheets:
        return QStringLiteral("该文件是文本文件（.csv），没有工作表，无法读取工作表") + sheet(f);
    case ImportReason::NoSheet1:
        return QStringLiteral("该工作簿没有名为") + sheet(f) + QStringLiteral("的工作表");
    case ImportReason::SheetNotWorksheet:
        return sheet(f) + QStringLiteral("不是普通工作表（而是图表或宏表等）");
    case ImportReason::SheetPartNotWorksheet:
        return sheet(f) + QStringLiteral("对应的部件") + part(f.part) + QStringLiteral("不是工作表（其根元素为 <") +
               (f.value ? QString::fromStdString(f.value->shown) + (f.value->cut ? QStringLiteral("…") : QString())
                        : QString()) +
               QStringLiteral(">）");
    case ImportReason::Damaged:
        return QStringLiteral("文件已损坏或不完整：") + damage(f);
    case ImportReason::Doctype:
        return (f.part.empty() ? QStringLiteral("该文件") : QStringLiteral("部件") + part(f.part)) +
               QStringLiteral("含有 DOCTYPE 声明，而工作簿从不含有这种声明");
    case ImportReason::NestedTooDeep:
        return (f.part.empty() ? QStringLiteral("该文件") : QStringLiteral("部件") + part(f.part)) +
               QStringLiteral("第 ") + number(f.row) + QStringLiteral(" 行的元素嵌套超过 ") + QString::number(f.bound) +
               QStringLiteral(" 层");
    case ImportReason::RowOutOfOrder:
        return QStringLiteral("第 ") + number(f.row) + QStringLiteral(" 行出现在第 ") + number(f.amount) +
               QStringLiteral(" 行之后（各行须按递增顺序排列，且每行只出现一次）");
    case ImportReason::RowBeyondGrid:
        return (f.value ? QStringLiteral("行号") + quoted(*f.value)
                        : QStringLiteral("第 ") + number(f.row) + QStringLiteral(" 行")) +
               QStringLiteral("超出了工作表的最后一行（第 ") + QString::number(f.bound) + QStringLiteral(" 行）");
    case ImportReason::ColumnBeyondGrid:
        return (f.value ? QStringLiteral("单元格") + quoted(*f.value)
                        : QStringLiteral("第 ") + number(f.row) + QStringLiteral(" 行有单元格")) +
               QStringLiteral("超出了工作表的最后一列（") +
               QString::fromStdString(columnLetters(static_cast<std::int64_t>(f.bound))) + QStringLiteral(" 列）");
    case ImportReason::BadRowNumber:
        return QStringLiteral("行号") + quotedValue(f) + QStringLiteral("无效");
    case ImportReason::BadCellReference:
        return QStringLiteral("单元格引用") + quotedValue(f) + QStringLiteral("无效");
    case ImportReason::BadSharedStringIndex:
        return cell(f) + QStringLiteral("引用的共享字符串") +
               (f.value ? quoted(*f.value) : QStringLiteral(" ") + number(f.amount) + QStringLiteral(" ")) +
               QStringLiteral("不存在（共享字符串表只有 ") + QString::number(f.bound) + QStringLiteral(" 项）");
    case ImportReason::NotANumber:
        return cell(f) + QStringLiteral("的值") + quotedValue(f) + QStringLiteral("不是数字");
    case ImportReason::NotABoolean:
        return cell(f) + QStringLiteral("的值") + quotedValue(f) + QStringLiteral("不是逻辑值");
    case ImportReason::NotADate:
        return cell(f) + QStringLiteral("的值") + quotedValue(f) + QStringLiteral("不是 ISO 8601 格式的日期");
    case ImportReason::NotText:
        return QStringLiteral("第 ") + number(f.row) +
               QStringLiteral(" 行既不是 UTF-8 文本，也不是 GBK 或 GB 18030 文本（请将文件另存为“CSV UTF-8”格式）");
    case ImportReason::BadRepeatCount:
        return QStringLiteral("第 ") + number(f.row) + QStringLiteral(" 行的重复次数") + quotedValue(f) +
               QStringLiteral("无效");
    case ImportReason::PartTooLarge:
        return QStringLiteral("部件") + part(f.part) + QStringLiteral("解压后超过 ") + bytes(f.bound);
    case ImportReason::StreamTooLarge:
        return QStringLiteral("Workbook 数据流超过 ") + bytes(f.bound);
    case ImportReason::SharedStringsTooMany:
        return QStringLiteral("共享字符串表超过 ") + QString::number(f.bound) + QStringLiteral(" 项");
    case ImportReason::SharedStringsTooLarge:
        return QStringLiteral("共享字符串合计超过 ") + bytes(f.bound);
    case ImportReason::TextsTooLarge:
        return QStringLiteral("A 列的文本合计超过 ") + bytes(f.bound);
    case ImportReason::CellTooLarge:
        return cell(f) + QStringLiteral("的内容超过 ") + bytes(f.bound);
    case ImportReason::FieldTooLong:
        return QStringLiteral("第 ") + number(f.row) +
               (f.column > 1 ? QStringLiteral(" 行的第 ") + number(f.column) + QStringLiteral(" 个字段超过 ")
                             : QStringLiteral(" 行的第一个字段超过 ")) +
               bytes(f.bound);
    case ImportReason::MemoryBudget:
        return QStringLiteral("导入该文件需要超过 ") + bytes(f.bound) +
               QStringLiteral(" 的内存（共享字符串与 A 列文本合计）");
    case ImportReason::OutOfMemory:
        return QStringLiteral("内存不足");
    }
    return QStringLiteral("无法导入该文件");
}

QString importFailureMessage(const ImportFailure& failure) {
    return QStringLiteral("导入失败：") +
           QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(failure.path))) + QStringLiteral("：") +
           importFailureReason(failure) + QStringLiteral("。未导入任何内容。");
}
