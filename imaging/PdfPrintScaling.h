// Asking PDF viewers to print at actual size: /ViewerPreferences << /PrintScaling /None >> in the
// document catalog (ISO 32000-1, 12.2, table 150), which QPdfWriter cannot set itself. Without it
// most print dialogs shrink the page to the printer's printable area, and labels drift off their
// sheet. Plain C++, no Qt.
#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

// Copies the PDF `in` to `write` with the viewer preference added at the start of its catalog
// dictionary, and every byte offset after it (cross-reference entries, startxref) moved by the
// inserted length. Reads `in` in slices, so memory holds the cross-reference table and a slice,
// whatever the size of the file. The PDF must end with one classic cross-reference table (as
// QPdfWriter writes it) whose trailer names the catalog with /Root; a catalog that already has
// /ViewerPreferences is refused.
// Returns an empty string when the whole copy was handed to `write`; else what is wrong with the
// input, or "write failed" when `write` returned false (the caller knows why). What `write`
// received by then is not a PDF.
std::string copyPdfWithPrintScalingNone(std::istream& in, const std::function<bool(std::string_view)>& write);

// The same on bytes in memory: the new PDF, or nothing when pdf is not such a PDF.
std::optional<std::string> pdfWithPrintScalingNone(std::string_view pdf);
