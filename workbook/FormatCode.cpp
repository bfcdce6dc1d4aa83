/*
 * Reads a number format code into sections of tokens and keeps the result for reuse.
 * parseFormatCode cuts the code at semicolons and parseSection scans one piece from left to right,
 * with readBracket and readDatePart taking the longer parts. A character's meaning can depend on
 * what came before it, so isDate is set during the scan and read by later branches. Afterwards a
 * date section goes through markMinutes, another through layoutOf. cachedFormatCode parses a code
 * only when this thread's cache lacks it.
 */
#include "FormatCode.h"

#include <charconv>
#include <unordered_map>

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (lower(text[i]) != lower(prefix[i]))
            return false;
    }
    return true;
}

// The length of one UTF-8 character starting with c.
std::size_t utf8Length(unsigned char c) {
    // A stray continuation byte (0x80 to 0xBF) counts as 1, so a scan over malformed text still
    // moves forward.
    return c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
}

std::optional<FormatCondition> parseCondition(std::string_view inside) {
    using Op = FormatCondition::Op;
    // The two-character operators come first: were "<" tried before "<=", "<=5" would leave "=5",
    // which is no number.
    static constexpr std::pair<std::string_view, Op> OPS[] = {{"<=", Op::LessEqual}, {">=", Op::GreaterEqual},
                                                              {"<>", Op::NotEqual},  {"<", Op::Less},
                                                              {">", Op::Greater},    {"=", Op::Equal}};
    for (const auto& [text, op] : OPS) {
        if (!inside.starts_with(text))
            continue;
        std::string_view number = inside.substr(text.size());
        double value = 0;
        const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
        // The number must use up all the rest, so ">100x" is no condition at all rather than >100.
        if (result.ec != std::errc() || result.ptr != number.data() + number.size())
            return std::nullopt;
        return FormatCondition{op, value};
    }
    return std::nullopt;
}

// [$¥-804]: a currency symbol (shown) and a language id (hexadecimal) that sets the locale.
void readLocaleTag(std::string_view inside, FormatSection& section) {
    inside.remove_prefix(1); // '$'
    // The last dash parts symbol from id, so the symbol may itself hold a dash.
    const auto dash = inside.rfind('-');
    const std::string_view symbol = dash == std::string_view::npos ? inside : inside.substr(0, dash);
    if (!symbol.empty())
        section.tokens.push_back({TokenKind::Literal, std::string(symbol)});
    if (dash == std::string_view::npos)
        return;
    unsigned id = 0;
    const std::string_view hex = inside.substr(dash + 1);
    std::from_chars(hex.data(), hex.data() + hex.size(), id, 16);
    // 804 keeps 4 and gives ZhCn; 409 keeps 9 and gives EnUs, as does any other nonzero language;
    // F800 keeps 0 and leaves the locale unset.
    const unsigned language = id & 0x3FF; // the primary language of a Windows language id
    if (language == 0x04)
        section.locale = ShownLocale::ZhCn;
    else if (language != 0)
        section.locale = ShownLocale::EnUs;
}

// A bracketed part of a section: elapsed time, a condition, a locale tag, or a colour (ignored).
void readBracket(std::string_view inside, FormatSection& section) {
    if (!inside.empty() && inside[0] == '$')
        return readLocaleTag(inside, section);
    // One letter repeated up to the closing bracket is an elapsed part, so [mm] counts minutes
    // while [Magenta] falls through and is ignored.
    if (!inside.empty() && (lower(inside[0]) == 'h' || lower(inside[0]) == 'm' || lower(inside[0]) == 's') &&
        inside.find_first_not_of(inside[0]) == std::string_view::npos) {
        // The brackets stay in the text: they tell the date formatter an elapsed [h] from a clock
        // h.
        std::string text = "[" + std::string(inside) + "]";
        for (char& c : text)
            c = lower(c);
        section.tokens.push_back({TokenKind::Date, std::move(text)});
        section.isDate = true;
        return;
    }
    // Assigned only on success, so a colour after a condition, as in [>100][Red], does not wipe
    // the condition.
    if (auto condition = parseCondition(inside))
        section.condition = condition;
}

// The run of one date letter (yyyy, mmm, dd ...), lower-cased.
std::size_t dateRun(std::string_view code, std::size_t pos) {
    const char letter = lower(code[pos]);
    std::size_t end = pos;
    while (end < code.size() && lower(code[end]) == letter)
        ++end;
    return end - pos;
}

bool isDateLetter(char c) {
    c = lower(c);
    return c == 'y' || c == 'm' || c == 'd' || c == 'h' || c == 's' || c == 'e' || c == 'a' || c == 'n';
}

// Joins neighbouring literals into one token, so parseSection can add text a character at a time.
void addLiteral(FormatSection& section, std::string_view text) {
    if (!section.tokens.empty() && section.tokens.back().kind == TokenKind::Literal)
        section.tokens.back().text += text;
    else
        section.tokens.push_back({TokenKind::Literal, std::string(text)});
}

// A date letter run at pos; returns its length, or 0 when the letters there are no date part.
std::size_t readDatePart(std::string_view code, std::size_t pos, FormatSection& section) {
    const char letter = lower(code[pos]);
    std::size_t length = dateRun(code, pos);
    if (letter == 'a' && length < 3)
        return 0; // "a" alone is no part (AM/PM and A/P are read before)
    if (letter == 'n' && length < 2)
        return 0;
    std::string text(length, letter);
    section.tokens.push_back({TokenKind::Date, std::move(text)});
    section.isDate = true;
    return length;
}

// One section's text (without its ';') into tokens.
FormatSection parseSection(std::string_view code) {
    FormatSection section;
    std::size_t pos = 0;
    // The order of the branches matters: e+ and e- are tried before the date letter e, and
    // General, AM/PM and A/P before the date letters they contain. A backslash, underscore or star
    // at the very end has no character to act on and falls through to the last branch as text. An
    // unclosed quote or bracket takes the rest of the section and leaves pos past the end, which
    // ends the loop.
    while (pos < code.size()) {
        const char c = code[pos];
        if (c == '"') {
            const auto close = code.find('"', pos + 1);
            const auto end = close == std::string_view::npos ? code.size() : close;
            addLiteral(section, code.substr(pos + 1, end - pos - 1));
            pos = end + 1;
        } else if (c == '\\' && pos + 1 < code.size()) {
            const std::size_t length = utf8Length(static_cast<unsigned char>(code[pos + 1]));
            addLiteral(section, code.substr(pos + 1, length));
            pos += 1 + length;
        } else if (c == '_' && pos + 1 < code.size()) {
            addLiteral(section, " "); // the width of the next character, as a space
            pos += 1 + utf8Length(static_cast<unsigned char>(code[pos + 1]));
        } else if (c == '*' && pos + 1 < code.size()) {
            const std::size_t length = utf8Length(static_cast<unsigned char>(code[pos + 1]));
            section.tokens.push_back({TokenKind::Fill, std::string(code.substr(pos + 1, length))});
            pos += 1 + length;
        } else if (c == '[') {
            const auto close = code.find(']', pos);
            const auto end = close == std::string_view::npos ? code.size() : close;
            readBracket(code.substr(pos + 1, end - pos - 1), section);
            pos = end + 1;
        } else if (c == '0' || c == '#' || c == '?') {
            section.tokens.push_back({TokenKind::Digit, std::string(1, c)});
            ++pos;
        } else if (c == '.') {
            // After a date part, a point followed by zeros is a fraction of a second: in "ss.000"
            // it becomes the one token ".000", whose length gives the decimals. In "0.00" it is
            // the decimal point.
            if (section.isDate && pos + 1 < code.size() && code[pos + 1] == '0') {
                std::size_t end = pos + 1;
                while (end < code.size() && code[end] == '0')
                    ++end;
                section.tokens.push_back({TokenKind::Date, std::string(code.substr(pos, end - pos))});
                pos = end;
            } else {
                section.tokens.push_back({TokenKind::Point, "."});
                ++pos;
            }
        } else if (c == ',') {
            section.tokens.push_back({TokenKind::Comma, ","});
            ++pos;
        } else if (c == '%') {
            section.tokens.push_back({TokenKind::Percent, "%"});
            ++pos;
        } else if (c == '@') {
            section.tokens.push_back({TokenKind::Text, "@"});
            section.hasText = true;
            ++pos;
        } else if (lower(c) == 'e' && pos + 1 < code.size() && (code[pos + 1] == '+' || code[pos + 1] == '-') &&
                   !section.isDate) {
            section.tokens.push_back({TokenKind::Exponent, std::string(1, code[pos + 1])});
            pos += 2;
        } else if (c == '/' && !section.isDate && !section.tokens.empty() &&
                   section.tokens.back().kind == TokenKind::Digit) {
            // A fraction bar only right after a placeholder, as in "?/8"; in "d/m/yyyy" the slash
            // is plain text.
            section.tokens.push_back({TokenKind::Slash, "/"});
            ++pos;
        } else if (startsWithNoCase(code.substr(pos), "general")) {
            section.tokens.push_back({TokenKind::General, "General"});
            pos += 7;
        } else if (startsWithNoCase(code.substr(pos), "am/pm")) {
            section.tokens.push_back({TokenKind::Date, "AM/PM"});
            section.isDate = true;
            pos += 5;
        } else if (startsWithNoCase(code.substr(pos), "a/p")) {
            section.tokens.push_back({TokenKind::Date, "A/P"});
            section.isDate = true;
            pos += 3;
        } else if (isDateLetter(c)) {
            const std::size_t length = readDatePart(code, pos, section);
            // The letters were too few for a part, as a lone a or n: one becomes text, and the
            // length 0 adds nothing more below.
            if (length == 0) {
                addLiteral(section, code.substr(pos, 1));
                ++pos;
            }
            pos += length;
        } else {
            const std::size_t length = utf8Length(static_cast<unsigned char>(c));
            addLiteral(section, code.substr(pos, length));
            pos += length;
        }
    }
    return section;
}

// In a date section, m and mm after an hour or before a second are minutes ("M" / "MM").
void markMinutes(FormatSection& section) {
    // The nearest date part on either side decides, and literals between are passed over. In
    // "mm/dd hh:mm" the first mm is followed by dd and stays a month, the second follows hh and
    // becomes "MM"; in "mm:ss" the part after it decides. The date formatter tells minutes from
    // months by this capital alone, so this must run before formatDateSection.
    auto& tokens = section.tokens;
    const auto isPart = [](const FormatToken& t, char letter) {
        return t.kind == TokenKind::Date && !t.text.empty() && t.text[0] == letter;
    };
    const auto isMonth = [&](const FormatToken& t) { return isPart(t, 'm') && t.text.size() <= 2; };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (!isMonth(tokens[i]))
            continue;
        bool minute = false;
        for (std::size_t j = i; j-- > 0;) {
            if (tokens[j].kind != TokenKind::Date)
                continue;
            minute = isPart(tokens[j], 'h') || tokens[j].text == "[h]" || tokens[j].text.starts_with("[h");
            break;
        }
        for (std::size_t j = i + 1; !minute && j < tokens.size(); ++j) {
            if (tokens[j].kind != TokenKind::Date)
                continue;
            minute = isPart(tokens[j], 's') || tokens[j].text.starts_with("[s");
            break;
        }
        if (minute)
            tokens[i].text = tokens[i].text == "m" ? "M" : "MM";
    }
}

} // namespace

bool FormatCondition::holds(double number) const {
    // Compares the doubles exactly, without a tolerance; NaN meets NotEqual alone.
    switch (op) {
    case Op::Less:
        return number < value;
    case Op::LessEqual:
        return number <= value;
    case Op::Greater:
        return number > value;
    case Op::GreaterEqual:
        return number >= value;
    case Op::Equal:
        return number == value;
    case Op::NotEqual:
        return number != value;
    }
    return false;
}

FormatCode parseFormatCode(std::string_view code) {
    FormatCode parsed;
    std::size_t start = 0;
    bool quoted = false;
    const auto addSection = [&](std::size_t end) {
        FormatSection section = parseSection(code.substr(start, end - start));
        // Needs the section's complete token list, since a later seconds part can decide what an m
        // is.
        if (section.isDate)
            markMinutes(section);
        else
            section.layout = layoutOf(section.tokens);
        parsed.sections.push_back(std::move(section));
        start = end + 1;
    };
    // Passes over quoted, escaped and bracketed text, so a semicolon there does not split: "a;b"
    // in quotes stays in one section. Stepping one byte after a backslash is enough, because the
    // later bytes of a UTF-8 character are never ASCII and match nothing here.
    for (std::size_t pos = 0; pos < code.size(); ++pos) {
        const char c = code[pos];
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == '\\')
            ++pos;
        else if (c == '[')
            pos = std::min(code.find(']', pos), code.size());
        else if (c == ';')
            addSection(pos);
    }
    // The last section has no semicolon after it; this call also ensures that there is at least
    // one section.
    addSection(code.size());
    const auto blank = code.find_first_not_of(' ') == std::string_view::npos;
    // Only a wholly blank code becomes General; an empty section beside others, as in "0;;", keeps
    // no tokens.
    if (blank) {
        parsed.sections.assign(1, FormatSection{});
        parsed.sections[0].tokens.push_back({TokenKind::General, "General"});
    }
    return parsed;
}

// The reference points into this thread's cache and holds only until a later call clears it, so it
// must not be stored or handed to another thread. Growth alone does no harm: unordered_map keeps
// its elements in place when it rehashes.
const FormatCode& cachedFormatCode(std::string_view code) {
    // A workbook uses a few dozen codes; the cache is dropped whole when it fills.
    thread_local std::unordered_map<std::string, FormatCode> cache;
    thread_local std::string key;
    thread_local const FormatCode* last = nullptr; // cells in a row of one format skip the lookup
    if (last != nullptr && code == key)
        return *last;
    key.assign(code);
    if (auto found = cache.find(key); found != cache.end())
        return *(last = &found->second);
    // Clearing invalidates last, so the next statement has to set it again.
    if (cache.size() >= 256)
        cache.clear();
    return *(last = &cache.emplace(key, parseFormatCode(code)).first->second);
}
