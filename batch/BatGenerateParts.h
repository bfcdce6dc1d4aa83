// What the batch window's own files share: the items of its lists and its messages.
#pragma once

#include <QString>
#include <QStringList>

struct MadeFile;
class PageChecker;

// The items of the caption list, by the index kept in [Tessara].
enum CaptionChoice { NO_CAPTION = 0, TEXT_CAPTION = 1, COLUMN_CAPTION = 2 };
// The formats of one file per code, by the index kept in [Tessara].
enum PerCodeFormat { PER_CODE_PNG = 0, PER_CODE_SVG = 1, PER_CODE_PDF = 2, PER_CODE_BMP = 3 };
// The items of the list "分辨率": the preview's size, then the paper's true size at these
// resolutions (dots per inch).
inline constexpr int PREVIEW_SIZE = 0;
inline constexpr int PAGE_DPIS[] = {PREVIEW_SIZE, 150, 200, 300, 600};

// A length in millimetres as the messages write it.
QString millimetres(double mm);
// Why a page or a per-code file could not be made or written, in the window's words.
QString failureWords(int error, const MadeFile& file);
// The check of the saved symbols, for the message after 保存成功: "已检查 N 个二维码，全部可扫描", or
// the count of each verdict with the first rows that do not fully scan and the first one's reason,
// and on a line of its own the change that would help most. Empty when no symbol was checked.
QString checkSummary(const PageChecker& checker);
// "以下 N 个文件未能保存：" and the first files with their reasons.
QString failureMessage(const QStringList& failed);
