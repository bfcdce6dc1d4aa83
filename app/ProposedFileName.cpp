/*
 * Builds the name one code point at a time, replacing unsafe ones, until the next would exceed the
 * byte budget.
 */
#include "ProposedFileName.h"

#include <QList>

namespace {

bool mustReplace(char32_t c) {
    return c == U'/' || c == U'\\' || c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

} // namespace

QString ProposedFileName(const QString& text, const QString& suffix) {
    const qsizetype budget = MAX_FILE_NAME_BYTES - suffix.toUtf8().size();
    QString name;
    qsizetype bytes = 0;
    for (const uint code : text.toUcs4()) {
        const char32_t c = code;
        const char32_t safe = mustReplace(c) ? U'_' : c;
        const QString piece = QString::fromUcs4(&safe, 1);
        const qsizetype pieceBytes = piece.toUtf8().size();
        // Counts whole characters: ".bmp" leaves 251 bytes, so 83 three-byte characters (249) fit
        // and the 84th is dropped.
        if (bytes + pieceBytes > budget)
            break;
        name += piece;
        bytes += pieceBytes;
    }
    return name + suffix;
}
