/*
 * Looks papers up by a linear, ASCII case-insensitive search of one static table.
 */
#include "Paper.h"

#include <algorithm>
#include <array>

namespace PageLayout {

std::span<const NamedPaper> namedPapers() {
    // Static, since the returned span still refers to this array after the function ends.
    static constexpr std::array<NamedPaper, 4> papers{A4_PAPER, A5_PAPER, A6_PAPER, LETTER_PAPER};
    return papers;
}

std::optional<NamedPaper> findNamedPaper(std::string_view name) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const NamedPaper& paper : namedPapers()) {
        const std::string_view known = paper.name;
        // With both ends given, lengths must match too: "A" doesn't find "A4".
        if (std::equal(name.begin(), name.end(), known.begin(), known.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }))
            return paper;
    }
    return std::nullopt;
}

} // namespace PageLayout
