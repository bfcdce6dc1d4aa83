// The paper sizes known by name, and the largest printer offset of a label sheet: one table for the
// command line's --paper and --offset, the label sheets and the batch window. Plain C++.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace PageLayout {

// A paper of a known size, held portrait, in millimetres.
struct NamedPaper {
    const char* name; // "A4", "A5", "A6", "Letter"
    double width;
    double height;
};

inline constexpr NamedPaper A4_PAPER{"A4", 210, 297};
inline constexpr NamedPaper A5_PAPER{"A5", 148, 210};
inline constexpr NamedPaper A6_PAPER{"A6", 105, 148};
inline constexpr NamedPaper LETTER_PAPER{"Letter", 215.9, 279.4};

// Every paper known by name, in the order the help lists them.
std::span<const NamedPaper> namedPapers();
// The paper of that name in any case ("a4", "LETTER"), or nothing.
std::optional<NamedPaper> findNamedPaper(std::string_view name);

// Largest printer offset of a label sheet, in millimetres, either way: more is not a printer's error
// but a wrong sheet.
inline constexpr double MAX_OFFSET_MM = 50;

} // namespace PageLayout
