/*
 * Turns the json and txt forms of a symbol back into rows of '0' and '1', refusing whatever
 * departs from the expected layout. The json side moves a small cursor over the text, one expected
 * piece after another, and the first mismatch ends the parse with an empty result. The txt side
 * matches block characters one by one and splits each line into two module rows.
 */
#include "SymbolCheck.h"

#include <charconv>
#include <cstdint>
#include <string_view>

namespace {

// A strict reader over the json text: every expectation must match exactly.
class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}
    // Advances only on a match, so a failed call costs nothing: the parser uses this to try an
    // optional key or a closing bracket and then go on from the same place.
    bool literal(std::string_view expected) {
        if (m_text.substr(m_pos, expected.size()) != expected)
            return false;
        m_pos += expected.size();
        return true;
    }
    // from_chars accepts a minus sign but no plus sign or leading space, and a number too large
    // for int fails.
    bool integer(int& value) {
        const char* begin = m_text.data() + m_pos;
        const auto [end, ec] = std::from_chars(begin, m_text.data() + m_text.size(), value);
        if (ec != std::errc() || end == begin)
            return false;
        m_pos += static_cast<std::size_t>(end - begin);
        return true;
    }
    // Takes everything up to the next quote, with no handling of escapes. After a missing closing
    // quote the opening one stays consumed, so the caller has to give up.
    bool string(std::string& value) {
        if (!literal("\""))
            return false;
        const std::size_t close = m_text.find('"', m_pos);
        if (close == std::string_view::npos)
            return false;
        value = m_text.substr(m_pos, close - m_pos);
        m_pos = close + 1;
        return true;
    }
    bool atEnd() const { return m_pos == m_text.size(); }

private:
    // A view into the caller's string, which must outlive the reader.
    std::string_view m_text;
    std::size_t m_pos = 0;
};

} // namespace

std::optional<JsonSymbol> parseJsonSymbol(const std::string& json) {
    Reader reader(json);
    JsonSymbol symbol;
    std::string level;
    // The conditions run from left to right and each moves the cursor, so their order is the order
    // of the keys. The length test on level also makes level[0] below valid.
    if (!reader.literal("{\"version\":") || !reader.integer(symbol.version) || !reader.literal(",\"level\":") ||
        !reader.string(level) || level.size() != 1 || !reader.literal(",\"mask\":") || !reader.integer(symbol.mask) ||
        !reader.literal(",\"moduleCount\":") || !reader.integer(symbol.moduleCount))
        return std::nullopt;
    // A missing key leaves eci at 0, meaning none; a key that is present must therefore carry a
    // positive number.
    if (reader.literal(",\"eci\":") && (!reader.integer(symbol.eci) || symbol.eci <= 0))
        return std::nullopt;
    if (!reader.literal(",\"segments\":["))
        return std::nullopt;
    symbol.level = level[0];
    while (!reader.literal("]")) {
        // A comma is required before every element but the first. After a trailing comma, as in
        // "},]", the next element is missing and the parse fails.
        if (!symbol.segments.empty() && !reader.literal(","))
            return std::nullopt;
        std::string mode;
        int length = 0;
        if (!reader.literal("{\"mode\":") || !reader.string(mode) || !reader.literal(",\"length\":") ||
            !reader.integer(length) || !reader.literal("}"))
            return std::nullopt;
        symbol.segments.emplace_back(mode, length);
    }
    if (!reader.literal(",\"modules\":["))
        return std::nullopt;
    while (!reader.literal("]")) {
        if (!symbol.modules.empty() && !reader.literal(","))
            return std::nullopt;
        std::string row;
        if (!reader.string(row) || row.find_first_not_of("01") != std::string::npos)
            return std::nullopt;
        symbol.modules.push_back(row);
    }
    // The newline must be the last character of the text.
    if (!reader.literal("}\n") || !reader.atEnd())
        return std::nullopt;
    return symbol;
}

std::string describeSegments(const JsonSymbol& symbol) {
    std::string text;
    for (const auto& [mode, length] : symbol.segments)
        text += (text.empty() ? "" : ", ") + mode + " " + std::to_string(length);
    return text;
}

std::optional<std::vector<std::string>> parseTxtGrid(const std::string& txt) {
    // Light is drawn, dark is left blank: each character gives (top, bottom).
    struct Glyph {
        // Three bytes for the block characters and one for the space, so the position moves by the
        // glyph's size and not by one.
        std::string_view utf8;
        char top;
        char bottom;
    };
    // The upper half block has its top half drawn, thus light above dark: '0', '1'. A line of that
    // block and a space gives the rows "01" and "11".
    constexpr Glyph glyphs[] = {{"\u2588", '0', '0'}, {"\u2580", '0', '1'}, {"\u2584", '1', '0'}, {" ", '1', '1'}};

    std::vector<std::string> rows;
    std::size_t pos = 0;
    while (pos < txt.size()) {
        std::string top;
        std::string bottom;
        while (pos < txt.size() && txt[pos] != '\n') {
            bool known = false;
            for (const Glyph& glyph : glyphs) {
                if (std::string_view(txt).substr(pos, glyph.utf8.size()) == glyph.utf8) {
                    top += glyph.top;
                    bottom += glyph.bottom;
                    pos += glyph.utf8.size();
                    known = true;
                    break;
                }
            }
            if (!known)
                return std::nullopt;
        }
        // Widths are compared in modules, not bytes, and top stands for bottom too, as both grow
        // together. An empty text never gets here and yields an empty grid, not an empty optional.
        if (pos == txt.size() || (!rows.empty() && top.size() != rows.front().size()))
            return std::nullopt; // a line without its '\n', or of another width
        ++pos;
        rows.push_back(top);
        rows.push_back(bottom);
    }
    return rows;
}
