// The batch window's words for a failed import: each ImportReason as a sentence in the windows'
// language (written in Simplified Chinese, translated like the windows' other texts).
// What the failure carries (the file, a part, a row or cell, a value of the file, a bound, the
// system's or a library's message) is shown as it stands.
#pragma once

#include <QString>

#include "ImportFailure.h"

// The reason as one sentence without its closing full stop: "该工作簿没有名为“Sheet1”的工作表".
// Never empty.
QString importFailureReason(const ImportFailure& failure);

// The message of a failed import, naming the file:
// "导入失败：/path/a.xlsx：该工作簿没有名为“Sheet1”的工作表。未导入任何内容。"
QString importFailureMessage(const ImportFailure& failure);

struct ImportResult;

// The warning of a successful import whose texts' or caption column holds error cells (#N/A ...),
// with how many and their first rows: blank labels, or with NumberStyle::Shown the error's text.
// Empty when there are none.
QString importErrorCellsWarning(const ImportResult& result);

// The note of a successful import in NumberStyle::Fixed or Plain whose column holds numbers that
// the sheet shows otherwise (ImportResult::shownDifference), with the first of them and the
// import setting that shows them as the sheet does. Empty when there are none.
QString shownDifferenceNote(const ImportResult& result);
