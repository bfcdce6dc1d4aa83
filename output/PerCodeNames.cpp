/*
 * Gives each text of a batch its file name in one pass over the rows: a stem from the text or its
 * row number, then the extension. The order of the texts matters, as the first to claim a name
 * keeps it plain and later ones are numbered.
 */
#include "PerCodeNames.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

bool isContinuationByte(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

std::string rowFileStem(std::int64_t row, std::int64_t lastRow) {
    const std::string digits = std::to_string(row);
    const std::size_t width =
        std::max(static_cast<std::size_t>(MIN_ROW_NAME_DIGITS), std::to_string(std::max(row, lastRow)).size());
    // Row 7 with last row 25: the width is max(4, 2) = 4, so three zeros go before the one digit.
    return std::string(width - std::min(width, digits.size()), '0') + digits;
}

std::string textFileStem(std::string_view text) {
    std::string stem;
    stem.reserve(std::min(text.size(), MAX_TEXT_NAME_BYTES));
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto byte = static_cast<unsigned char>(text[k]);
        // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F in UTF-8.
        const bool c1 = byte == 0xC2 && k + 1 < text.size() && static_cast<unsigned char>(text[k + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[k + 1]) <= 0x9F;
        if (c1) {
            stem += '_';
            ++k;
        } else if (byte < 0x20 || byte == 0x7F || byte == '/' || byte == '\\') {
            stem += '_';
        } else {
            stem += static_cast<char>(byte);
        }
    }
    // Comes after the replacements and touches the first byte only: "../a" is ".._a" by now and
    // becomes "_._a".
    if (!stem.empty() && (stem.front() == '-' || stem.front() == '.'))
        stem.front() = '_';
    if (stem.size() > MAX_TEXT_NAME_BYTES) {
        std::size_t cut = MAX_TEXT_NAME_BYTES;
        // stem[cut] is the first byte dropped; while it continues a character, the cut moves back
        // to that character's start. A three-byte character at bytes 199 to 201 moves it from 200
        // to 199.
        while (cut > 0 && isContinuationByte(static_cast<unsigned char>(stem[cut])))
            --cut;
        stem.resize(cut);
    }
    return stem;
}

std::vector<std::string> perCodeFileNames(const std::vector<std::string>& texts, std::int64_t firstRow,
                                          PerCodeNaming naming, std::string_view extension) {
    std::vector<std::string> names(texts.size());
    const std::int64_t lastRow = firstRow + static_cast<std::int64_t>(texts.size()) - 1;
    std::unordered_set<std::string> taken;
    // The number to try next for a stem, so that many equal texts are not numbered from 2 each time.
    std::unordered_map<std::string, int> nextNumber;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        if (texts[k].empty())
            continue;
        const std::int64_t row = firstRow + static_cast<std::int64_t>(k);
        std::string stem = naming == PerCodeNaming::Text ? textFileStem(texts[k]) : std::string();
        if (stem.empty())
            stem = rowFileStem(row, lastRow);
        std::string name = stem + std::string(extension);
        if (taken.contains(name)) {
            // Numbered names are in taken as well, so each candidate is looked up: "a", "a", "a
            // (2)" become "a", "a (2)", "a (2) (2)".
            int& number = nextNumber.try_emplace(stem, 2).first->second;
            do
                name = stem + " (" + std::to_string(number++) + ")" + std::string(extension);
            while (taken.contains(name));
        }
        taken.insert(name);
        names[k] = std::move(name);
    }
    return names;
}
