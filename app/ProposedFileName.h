// The file name that Save proposes for a text.
#pragma once

#include <QString>

// Longest file name, in bytes of its UTF-8 form, that Linux file systems accept.
inline constexpr int MAX_FILE_NAME_BYTES = 255;

// `text` followed by `suffix` (".bmp"), made safe to offer as a file name in the save dialog: path
// separators ('/' and '\'), control characters and line breaks each become '_', so the text can't
// lead the dialog into another folder, and the text is cut at a character boundary so that the
// whole name stays within MAX_FILE_NAME_BYTES.
QString ProposedFileName(const QString& text, const QString& suffix);
