#include "QrEncoder.h"

#include <algorithm>
#include <cstring>

bool CQrEncoder::EncodeText(const char* text, int requestedVersion, int level) {
    return EncodeText(text, requestedVersion, level, KanjiMode::ShiftJis);
}

bool CQrEncoder::EncodeText(const char* text, int requestedVersion, int level, KanjiMode kanji) {
    return EncodeText(text, requestedVersion, level, kanji, 0);
}

bool CQrEncoder::EncodeText(const char* text, int requestedVersion, int level, KanjiMode kanji, int eciDesignator) {
    this->level = level;
    maskPattern = -1;
    kanjiMode = kanji;
    eci = 0;
    // Outside these ranges the version table has no row to read.
    if (level < 0 || level > 3 || requestedVersion > 40 || eciDesignator < 0 || eciDesignator > MAX_ECI_DESIGNATOR)
        return false;
    if (requestedVersion < 0)
        requestedVersion = 0;

    // Count at most one byte past the longest text that can fit: a longer text fails in every
    // version class, and its segment table could outgrow MAX_SEGMENTS.
    int length = static_cast<int>(strnlen(text, MAX_TEXT_LENGTH + 1));
    if (length == 0)
        return false;
    if (length > MAX_TEXT_LENGTH) {
        bitCount = -1;
        segmentCount = 0;
        return false;
    }
    // An ASCII text reads alike in every character set that a designator names here.
    if (eciDesignator != 0 && std::any_of(text, text + length, [](char c) { return (c & 0x80) != 0; })) {
        eci = eciDesignator;
        kanjiMode = KanjiMode::Off;
    }

    int chosen = ChooseVersion(requestedVersion, text, length);
    if (chosen == 0)
        return false;
    version = (requestedVersion != 0 && requestedVersion >= chosen) ? requestedVersion : chosen;

    const VersionRow& row = VersionTable[version];
    const int capacity = row.dataCapacity[level];

    // Terminator of up to four zero bits (ISO/IEC 18004, 7.4.9); the stream area is already zero.
    int remaining = 8 * capacity - bitCount;
    AppendBits(remaining > 4 ? 4 : remaining, 0);

    // Pad codewords 11101100 00010001 alternately (7.4.10).
    for (int i = (bitCount + 7) / 8, k = 0; i < capacity; ++i, ++k)
        dataCodewords[i] = (k & 1) ? 17 : 236;

    codewordCount = row.totalCodewords;
    std::memset(codewords, 0, static_cast<std::size_t>(codewordCount));
    InterleaveCodewords();
    moduleCount = 4 * version + 17;
    BuildMatrix();
    return true;
}
