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
