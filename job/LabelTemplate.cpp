/*
 * Turns a template string into a list of literal and field parts, then builds each row's text by
 * walking that list. parse does all checking of syntax and allowed fields, so expand has no error
 * path and reads the text no more. The parts keep the order of the template, while a second list
 * holds the distinct columns for callers that must know which cells are needed. ofColumn fills the
 * same two lists directly, without parsing.
 */
#include "LabelTemplate.h"

#include <algorithm>

#include "ImportFailure.h"
#include "ImportLimits.h"

namespace {

// Widest zero padding of {n:0W}: the digits of the largest running number.
constexpr int MAX_NUMBER_WIDTH = 20;

// {n:0W}: W, 1 to MAX_NUMBER_WIDTH.
std::optional<int> paddingOf(std::string_view format) {
    // One or two digits may follow the 0: "05" gives 5 and "020" gives 20, while "00", "021" and a
    // bare "0" are refused.
    if (format.size() < 2 || format.size() > 3 || format[0] != '0')
        return std::nullopt;
    int width = 0;
    for (const char c : format.substr(1)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        width = width * 10 + (c - '0');
    }
    if (width < 1 || width > MAX_NUMBER_WIDTH)
        return std::nullopt;
    return width;
}

const char* useName(LabelTemplate::Use use) {
    switch (use) {
    case LabelTemplate::Use::Data:
        return "the code's text";
    case LabelTemplate::Use::Caption:
        return "a caption";
    case LabelTemplate::Use::Serial:
        return "a serial number";
    }
    return "";
}

} // namespace

// Letters count from 1 with no zero digit, hence the n - 1 in both steps: column 27 starts as n =
// 28, gives B, leaves n = 1, gives A in front, so "AB". A negative column gives an empty string.
std::string columnName(int column) {
    std::string letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

std::optional<LabelTemplate> LabelTemplate::parse(std::string_view text, Use use, std::string& error) {
    LabelTemplate parsed;
    std::string literal;
    const auto flush = [&] {
        if (!literal.empty())
            parsed.m_parts.push_back({.kind = Kind::Literal, .text = std::move(literal), .column = 0, .width = 0});
        // A moved-from string has an unspecified value, so it is cleared before the next literal
        // is gathered.
        literal.clear();
    };
    const std::string quoted = "'" + std::string(text) + "'";
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        // Doubled braces are taken before single ones, from left to right: "{{{A}}}" gives a
        // literal {, the field A and a literal }.
        if ((c == '{' || c == '}') && k + 1 < text.size() && text[k + 1] == c) {
            literal += c;
            ++k;
            continue;
        }
        if (c == '}') {
            error = "a '}' without its '{' in " + quoted + " (write }} for a brace)";
            return std::nullopt;
        }
        if (c != '{') {
            literal += c;
            continue;
        }
        const std::size_t close = text.find('}', k);
        if (close == std::string_view::npos) {
            error = "a '{' without its '}' in " + quoted + " (write {{ for a brace)";
            return std::nullopt;
        }
        const std::string_view name = text.substr(k + 1, close - k - 1);
        Part part;
        const std::optional<int> column = columnOfLetters(name, false);
        const std::optional<int> width = name.starts_with("n:") ? paddingOf(name.substr(2)) : std::nullopt;
        if (column && use != Use::Serial) {
            part = {.kind = Kind::Column, .text = {}, .column = *column, .width = 0};
        } else if (name == "data" && use == Use::Caption) {
            part.kind = Kind::Data;
        } else if (name == "row" && use != Use::Serial) {
            part.kind = Kind::Row;
        } else if (name == "n" || width) {
            // Width 0 means no padding; paddingOf refuses 0, so the two cannot be confused.
            part = {.kind = Kind::Number, .text = {}, .column = 0, .width = width.value_or(0)};
        } else {
            error = "unknown field {" + std::string(name) + "} in " + quoted + " for " + useName(use) +
                    (use == Use::Serial ? ": a serial number takes {n} and {n:0W}"
                                        : ": fields are {A} ... {XFD} (capitals), {row}, {n}, {n:0W}" +
                                              std::string(use == Use::Caption ? " and {data}" : ""));
            return std::nullopt;
        }
        // The literal gathered so far must go in before the field, or the parts would lose the
        // template's order.
        flush();
        parsed.m_parts.push_back(std::move(part));
        k = close;
    }
    flush();
    for (const Part& part : parsed.m_parts) {
        if (part.kind == Kind::Column)
            parsed.m_columns.push_back(part.column);
    }
    // unique drops only neighbouring duplicates, so the sort comes first: {B}{A}{B} keeps three
    // parts but lists columns 0, 1.
    std::sort(parsed.m_columns.begin(), parsed.m_columns.end());
    parsed.m_columns.erase(std::unique(parsed.m_columns.begin(), parsed.m_columns.end()), parsed.m_columns.end());
    return parsed;
}

LabelTemplate LabelTemplate::ofColumn(int column) {
    LabelTemplate one;
    one.m_parts.push_back({.kind = Kind::Column, .text = {}, .column = column, .width = 0});
    one.m_columns.push_back(column);
    return one;
}

bool LabelTemplate::hasFields() const {
    return std::any_of(m_parts.begin(), m_parts.end(), [](const Part& part) { return part.kind != Kind::Literal; });
}

// Appends without clearing out. row.cell must be callable when the template names a column.
void LabelTemplate::expand(const Row& row, std::string& out) const {
    for (const Part& part : m_parts) {
        switch (part.kind) {
        case Kind::Literal:
            out += part.text;
            break;
        case Kind::Column:
            out += row.cell(part.column);
            break;
        case Kind::Data:
            out += row.data;
            break;
        case Kind::Row:
            out += std::to_string(row.row);
            break;
        case Kind::Number: {
            const bool negative = row.number < 0;
            // Adding 1 before negating keeps the lowest 64-bit value from overflowing; the last 1
            // is added unsigned.
            std::string digits = std::to_string(negative ? -(row.number + 1) + 1ULL : row.number + 0ULL);
            // The width counts digits without the sign and does not cut: at width 3, -7 gives
            // "-007" and 1234 stays "1234".
            if (static_cast<int>(digits.size()) < part.width)
                digits.insert(0, static_cast<std::size_t>(part.width) - digits.size(), '0');
            out += (negative ? "-" : "") + digits;
            break;
        }
        }
    }
}
