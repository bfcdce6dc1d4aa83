// The symbol check in the windows' words, in their language (WindowLanguage.h; the examples below
// are the Chinese texts as written): what was found, what would help, and the verdict of one
// symbol in a line.
#pragma once

#include <QString>

#include "SymbolCheck.h"

QString findingWords(CheckFinding finding);
QString fixWords(CheckFix fix);
// The finding of the text shown differently with what the readers show: "扫码器显示的文字与原文不同：
// zbar 显示“…”".
QString shownWords(const SymbolCheck& check, CheckFinding finding);

// The main reason a symbol fails or is at risk, for a verdict: the most serious finding, said as
// the logo's fault ("商标遮挡过多") when a logo covers the symbol and the misread modules are what
// is wrong; a page cell's narrow margin (context.pageCell) is not named. Empty when nothing else was
// found.
QString mainReason(const SymbolCheck& check, const CheckContext& context);

// The verdict at a glance, one of three: "可扫描" (both readers read it, grade A to C), "可扫描，但余量小：
// 对比度不足" (grade D or F, or a Shift JIS text under ECI that a reader shows otherwise) or
// "无法扫描：商标遮挡过多".
QString verdictLine(const SymbolCheck& check, const CheckContext& context);

// Whether a verdict is a warning: anything but "可扫描".
bool verdictWarns(const SymbolCheck& check);

// The changes that would help (check.fixes in fixWords), one a line, the most useful first; empty
// when there are none.
QString adviceLines(const SymbolCheck& check);
