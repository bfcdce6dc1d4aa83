// What `tessara batch --check` says at the end: the page check's verdict in the command line's
// words.
#pragma once

#include <cstdint>
#include <string>

#include "PageCheck.h"

// How many failing rows the summary names: those the checker keeps.
inline constexpr std::size_t CHECK_ROWS_SHOWN = PageChecker::ROWS_KEPT;

// "checked N symbols: A scan, B with little margin, C will not scan", then, when any does not scan
// fully, the first such rows (rows of the sheet, firstRow being that of the first text) with their
// verdict and reasons, and the advice, one line each.
std::string batchCheckSummary(const PageChecker& checker, std::int64_t firstRow = 1);
