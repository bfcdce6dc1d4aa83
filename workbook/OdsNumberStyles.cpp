/*
 * Turns the data styles of an OpenDocument file into spreadsheet format codes while expat streams
 * the XML. Events are sorted by depth below the styles' container: styles open at depth 1, their
 * parts and conditions at depth 2, embedded texts at depth 3. A part's attributes and text are
 * gathered first and become code when its element closes, and the finished style goes into a map
 * when its own element closes. Conditions and parent styles are kept as names and looked up when a
 * code is asked for, so styles may be defined in any order. Resolved cell codes are cached, and
 * storing a style empties that cache.
 */
#include "OdsNumberStyles.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "OdfXml.h"

namespace {

// What a style costs beyond its text: the map nodes and strings that hold it.
constexpr std::uint64_t STYLE_OVERHEAD_BYTES = 128;
// Cell styles inherit from their parents; a longer chain than this is taken to have no format.
constexpr int MAX_PARENT_STYLES = 32;
// Longer codes than this are not written by any spreadsheet; parts past it are left out.
constexpr std::size_t MAX_CODE_BYTES = 65536;

bool isNumberStyle(std::string_view local) {
    static constexpr std::string_view KINDS[] = {"number-style", "currency-style", "percentage-style", "date-style",
                                                 "time-style",   "boolean-style",  "text-style"};
    return std::find(std::begin(KINDS), std::end(KINDS), local) != std::end(KINDS);
}

// The Windows locale id of a language and country, as a format code's [$-LCID] tag writes it;
// empty for one not listed.
std::string localeId(std::string_view language, std::string_view country) {
    struct Locale {
        const char* tag;
        const char* id;
    };
    static constexpr Locale LOCALES[] = {
        {"en-US", "409"},  {"en-GB", "809"}, {"en-IE", "1809"}, {"en-AU", "C09"},  {"en-CA", "1009"}, {"zh-CN", "804"},
        {"zh-TW", "404"},  {"zh-HK", "C04"}, {"zh-SG", "1004"}, {"zh-MO", "1404"}, {"ja-JP", "411"},  {"ko-KR", "412"},
        {"de-DE", "407"},  {"de-AT", "C07"}, {"de-CH", "807"},  {"fr-FR", "40C"},  {"fr-BE", "80C"},  {"fr-CA", "C0C"},
        {"fr-CH", "100C"}, {"it-IT", "410"}, {"es-ES", "C0A"},  {"es-MX", "80A"},  {"pt-BR", "416"},  {"pt-PT", "816"},
        {"nl-NL", "413"},  {"nl-BE", "813"}, {"ru-RU", "419"},  {"pl-PL", "415"},  {"sv-SE", "41D"},  {"da-DK", "406"},
        {"nb-NO", "414"},  {"fi-FI", "40B"}, {"cs-CZ", "405"},  {"hu-HU", "40E"},  {"tr-TR", "41F"},  {"el-GR", "408"},
        {"he-IL", "40D"},  {"ar-SA", "401"}, {"hi-IN", "439"},  {"th-TH", "41E"},  {"vi-VN", "42A"},  {"id-ID", "421"},
        {"uk-UA", "422"},
    };
    // The tag must match the table exactly, case included; an empty country gives "en-", which
    // matches nothing.
    const std::string tag = std::string(language) + "-" + std::string(country);
    for (const Locale& locale : LOCALES) {
        if (tag == locale.tag)
            return locale.id;
    }
    return {};
}

// Text shown as it is: the characters that a format code shows literally stay bare, the others go
// in quotes (a quote itself escaped). In a percentage style "%" is the percent sign.
std::string literal(std::string_view text, bool percent) {
    std::string out;
    bool quoted = false;
    // Ends an open quoted run, so that a bare or escaped character lands outside the quotes. For
    // example "kg m" becomes "kg" in quotes, a bare blank, then "m" in quotes.
    const auto closeQuote = [&] {
        if (quoted)
            out += '"';
        quoted = false;
    };
    for (const char c : text) {
        // strchr also finds the terminating null of its list, so a null character has to be ruled
        // out first or it would count as a bare one.
        if ((c != '\0' && std::strchr("$-+/():!^&'~{}<>= ", c) != nullptr) || (percent && c == '%')) {
            closeQuote();
            out += c;
        } else if (c == '"') {
            closeQuote();
            out += "\\\"";
        } else {
            // Neighbouring characters share one pair of quotes. The bytes of a multibyte UTF-8
            // character all come here, so they stay together.
            if (!quoted)
                out += '"';
            quoted = true;
            out += c;
        }
    }
    closeQuote();
    return out;
}

// The whole text must be a number: "12x", an empty text, a leading plus sign and a value too large
// for int all give the fallback.
int toSignedInt(std::string_view text, int fallback) {
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() ? value : fallback;
}

int toInt(std::string_view text, int fallback) {
    const int value = toSignedInt(text, fallback);
    return value >= 0 ? value : fallback;
}

// The attributes of one part of a style: local name, value, local name, value ...
class PartAttributes {
public:
    // The list is held by reference, so it must outlive this object and stay unchanged while
    // pointers from find are in use.
    explicit PartAttributes(const std::vector<std::string>& list) : m_list(list) {}
    const std::string* find(std::string_view name) const {
        // Steps over name and value pairs; the bound on i + 1 keeps a name without a value from
        // being read past the end.
        for (std::size_t i = 0; i + 1 < m_list.size(); i += 2) {
            if (m_list[i] == name)
                return &m_list[i + 1];
        }
        return nullptr;
    }
    int number(std::string_view name, int fallback) const {
        const std::string* value = find(name);
        // A count beyond what any format shows is taken as absent.
        const int parsed = value ? toInt(*value, fallback) : fallback;
        // Counts turn into runs of that many characters in the code, so this bound also keeps a
        // part short. 64 itself still passes.
        return parsed > 64 ? fallback : parsed;
    }
    bool flag(std::string_view name, bool fallback) const {
        const std::string* value = find(name);
        // The fallback is for an absent attribute; one that is present with a value other than
        // "true" is false.
        return value ? *value == "true" : fallback;
    }
    bool isLong() const {
        const std::string* style = find("style");
        return style && *style == "long";
    }

private:
    const std::vector<std::string>& m_list;
};

// Embedded texts: at a position p >= 0 with p digits right of it before the decimal point; at -p
// after p - 1 decimals.
using EmbeddedTexts = std::vector<std::pair<int, std::string>>;

// Integer digits: `minimum` zeros, with grouping a comma among at least four places, and
// embedded texts at their positions.
std::string integerDigits(int minimum, bool grouping, const EmbeddedTexts& embedded) {
    int places = std::max(minimum, 1);
    // A comma needs a digit on its left and three on its right, hence four places: a minimum of 1
    // gives "#,##0".
    if (grouping)
        places = std::max(places, 4);
    for (const auto& [position, text] : embedded)
        places = std::max(places, position);
    // Building from the units leftwards lets a text's position be compared directly with the count
    // of digits already placed to its right.
    std::vector<std::string> pieces; // right to left, reversed below
    for (int i = 0; i < places; ++i) {
        for (const auto& [position, text] : embedded) {
            if (position == i)
                pieces.push_back(literal(text, false));
        }
        pieces.emplace_back(1, i < minimum ? '0' : '#');
    }
    std::reverse(pieces.begin(), pieces.end());
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        out += pieces[i];
        // The last piece pushed is a digit, never a text, so after the reversal the comma follows
        // the leftmost digit. One comma between digits is enough to ask for thousands separators
        // throughout.
        if (grouping && i == 0)
            out += ',';
    }
    return out;
}

// `places` decimals, the first `minimum` of them zeros and the others `optional` (# or ?), with
// the embedded texts that stand among them.
std::string decimals(int places, int minimum, char optional = '#', const EmbeddedTexts& embedded = {}) {
    if (places <= 0)
        return {};
    // The two counts come from separate attributes, so the minimum may exceed the places. The
    // check above ensures places is at least 1, as clamp needs its bounds in order. Three places
    // with a minimum of 1 give ".0##".
    minimum = std::clamp(minimum, 0, places);
    std::string out = ".";
    for (int i = 0; i < places; ++i) {
        for (const auto& [position, text] : embedded) {
            if (position == -i - 1)
                out += literal(text, false);
        }
        out += i < minimum ? '0' : optional;
    }
    // The loop above puts a text in front of a decimal, so one that follows the last decimal is
    // left for here. With two places, -1 and -2 stand before the first and second decimal, and -3
    // comes after both.
    for (const auto& [position, text] : embedded) {
        if (position < -places)
            out += literal(text, false);
    }
    return out;
}

std::string numberPart(const PartAttributes& a, const EmbeddedTexts& embedded) {
    if (!a.find("decimal-places"))
        return "General"; // LibreOffice's standard format
    const int places = a.number("decimal-places", 0);
    // Decimals left out shown as blanks are what "?" shows.
    const std::string* replacement = a.find("decimal-replacement");
    const bool blanks =
        replacement && !replacement->empty() && replacement->find_first_not_of(' ') == std::string::npos;
    // Without min-decimal-places the minimum equals the places, so the decimals are all zeros: two
    // places, one integer digit and grouping give "#,##0.00". A display factor of 1000000 has six
    // zeros and adds 6 / 3 = 2 commas after that.
    std::string code = integerDigits(a.number("min-integer-digits", 1), a.flag("grouping", false), embedded) +
                       decimals(places, a.number("min-decimal-places", places), blanks ? '?' : '#', embedded);
    // A factor of 1000^k is k scaling commas; other factors have no code.
    if (const std::string* factor = a.find("display-factor"); factor && factor->size() > 1 && factor->front() == '1' &&
                                                              (factor->size() - 1) % 3 == 0 &&
                                                              factor->find_first_not_of('0', 1) == std::string::npos)
        code.append((factor->size() - 1) / 3, ',');
    return code;
}

std::string scientificPart(const PartAttributes& a) {
    const int places = a.number("decimal-places", 0);
    const int minimum = a.number("min-integer-digits", 1);
    const int interval = a.number("exponent-interval", 1);
    // An exponent interval wider than the minimum digits is padded with "#", which makes the
    // exponent move in steps of that width: interval 3 and minimum 1 give "##0". In either branch
    // at least one digit results, even for a minimum of 0.
    std::string integer = interval > minimum ? std::string(static_cast<std::size_t>(interval - minimum), '#') +
                                                   std::string(static_cast<std::size_t>(minimum), '0')
                                             : std::string(static_cast<std::size_t>(std::max(minimum, 1)), '0');
    // With fewer than four digits there would be no digit left of the comma.
    if (a.flag("grouping", false) && integer.size() >= 4)
        integer.insert(integer.size() - 3, 1, ',');
    // A missing forced-exponent-sign counts as true. Two decimals, interval 3 and two exponent
    // digits give "##0.00E+00".
    return integer + decimals(places, a.number("min-decimal-places", places)) +
           (a.flag("forced-exponent-sign", true) ? "E+" : "E-") +
           std::string(static_cast<std::size_t>(std::max(a.number("min-exponent-digits", 1), 1)), '0');
}

std::string fractionPart(const PartAttributes& a) {
    std::string code;
    // Whether the attribute is there matters as well as its value: absent means no whole part, so
    // the fraction may be improper, while 0 gives an optional whole part, "# ".
    if (a.find("min-integer-digits")) {
        const int minimum = a.number("min-integer-digits", 0);
        code = (minimum == 0 ? std::string("#") : std::string(static_cast<std::size_t>(minimum), '0')) + " ";
    }
    const int numerator = std::max(a.number("max-numerator-digits", a.number("min-numerator-digits", 1)), 1);
    code += std::string(static_cast<std::size_t>(numerator), '?') + "/";
    // A fixed denominator is written out as a number and settles the matter, as in "# ?/8"; the
    // digit counts below are then not looked at.
    if (const std::string* denominator = a.find("denominator-value"); denominator && toInt(*denominator, 0) > 0)
        return code + std::to_string(toInt(*denominator, 0));
    int digits = a.number("min-denominator-digits", 1);
    if (const std::string* largest = a.find("max-denominator-value"); largest && toInt(*largest, 0) > 0)
        digits = static_cast<int>(std::to_string(toInt(*largest, 0)).size());
    return code + std::string(static_cast<std::size_t>(std::max(digits, 1)), '?');
}

// A date or time part; empty for one the format language has no code for (era, quarter, week).
std::string datePart(std::string_view part, const PartAttributes& a) {
    const bool isLong = a.isLong();
    if (part == "year")
        return isLong ? "yyyy" : "yy";
    if (part == "month") {
        if (a.flag("textual", false))
            return isLong ? "mmmm" : "mmm";
        return isLong ? "mm" : "m";
    }
    if (part == "day")
        return isLong ? "dd" : "d";
    if (part == "day-of-week")
        return isLong ? "dddd" : "ddd";
    if (part == "hours")
        return isLong ? "hh" : "h";
    // Minutes share their letters with months. The format language tells them apart by their
    // neighbours, reading "m" as minutes next to hours or seconds, so the order of the parts must
    // be kept.
    if (part == "minutes")
        return isLong ? "mm" : "m";
    // The same count is passed as places and minimum, so the decimals of seconds are all zeros: 2
    // gives "ss.00".
    if (part == "seconds")
        return (isLong ? "ss" : "s") + decimals(a.number("decimal-places", 0), a.number("decimal-places", 0));
    if (part == "am-pm")
        return "AM/PM";
    return {};
}

// "value()>=0" as "[>=0]"; empty for a condition that is not a comparison of the value.
std::string conditionTest(std::string_view condition) {
    const auto trim = [](std::string_view s) {
        while (!s.empty() && s.front() == ' ')
            s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ')
            s.remove_suffix(1);
        return s;
    };
    condition = trim(condition);
    if (!condition.starts_with("value()"))
        return {};
    // Drops the seven characters of "value()" and the blanks after them.
    condition = trim(condition.substr(7));
    // Longer operators come before their own first characters. Were ">" tried first on ">= 5", the
    // blank would stay inside the result, and numberStyleCode compares these tests as exact
    // strings.
    for (const std::string_view op : {">=", "<=", "!=", "<>", ">", "<", "="}) {
        if (condition.starts_with(op)) {
            const std::string_view number = trim(condition.substr(op.size()));
            if (number.empty())
                return {};
            // The format language writes "not equal" as "<>", so "!=" is translated; the other
            // operators are the same in both.
            return "[" + std::string(op == "!=" ? "<>" : op) + std::string(number) + "]";
        }
    }
    return {};
}

} // namespace

// The destructor gives the sum back to m_held. Nothing is subtracted when a style is replaced or
// the cache is emptied, so the sum only grows until then.
void OdsNumberStyles::account(std::uint64_t bytes) {
    m_held.add(bytes);
    m_accounted += bytes;
}

void OdsNumberStyles::start(std::string_view name, const char** attributes) {
    const QName qname(name);
    // Counted before any return, because end() lowers the depth for every element, ignored ones
    // included.
    ++m_depth;
    if (m_depth == 1) {
        if (qname.ns == OdfNs::NUMBER && isNumberStyle(qname.local)) {
            startNumberStyle(qname.local, attributes);
        } else if (qname.is(OdfNs::STYLE, "style")) {
            const char* family = attribute(attributes, OdfNs::STYLE, "family");
            const char* styleName = attribute(attributes, OdfNs::STYLE, "name");
            // Other families and unnamed styles are ignored; their children are too, as m_inStyle
            // stays false for a style:style.
            if (!family || std::string_view(family) != "table-cell" || !styleName)
                return;
            const char* dataStyle = attribute(attributes, OdfNs::STYLE, "data-style-name");
            const char* parent = attribute(attributes, OdfNs::STYLE, "parent-style-name");
            CellStyle style{.dataStyle = dataStyle ? dataStyle : "", .parent = parent ? parent : ""};
            account(STYLE_OVERHEAD_BYTES + std::strlen(styleName) + style.dataStyle.size() + style.parent.size());
            // A cached code may have been resolved through this name, or through its absence, so
            // the whole cache goes. This is what ends the life of the views that cellCode
            // returned.
            m_cellCodes.clear();
            m_cellStyles.insert_or_assign(styleName, std::move(style));
        }
        return;
    }
    if (!m_inStyle)
        return;
    // Direct children of a number style are either conditions or parts; elements of other
    // namespaces leave m_part empty and so add nothing.
    if (m_depth == 2) {
        if (qname.is(OdfNs::STYLE, "map"))
            addCondition(attributes);
        else if (qname.ns == OdfNs::NUMBER)
            startPart(qname.local, attributes);
    } else if (m_depth == 3 && m_part == "number" && qname.is(OdfNs::NUMBER, "embedded-text")) {
        const char* position = attribute(attributes, OdfNs::NUMBER, "position");
        // integerDigits widens the number to reach a text's position, so an unbounded position
        // would make it build a code of that length. A missing or unreadable position becomes 0,
        // right of the units.
        m_embeddedPosition = position ? std::clamp(toSignedInt(position, 0), -64, 64) : 0;
        m_inEmbedded = true;
        // The buffer is shared with the enclosing part; a number part makes no use of its own
        // text, so clearing it loses nothing.
        m_partText.clear();
    }
}

void OdsNumberStyles::startNumberStyle(std::string_view local, const char** attributes) {
    const char* styleName = attribute(attributes, OdfNs::STYLE, "name");
    // Returning before m_inStyle is set makes the children and the closing tag of an unnamed style
    // pass without effect.
    if (!styleName)
        return;
    m_inStyle = true;
    m_styleName = styleName;
    m_style = NumberStyle{};
    m_style.text = local == "text-style";
    m_percent = local == "percentage-style";
    // The sections stand for positive, negative and zero, so any number but 0 shows TRUE. The
    // number:boolean part adds nothing to this in endPart.
    if (local == "boolean-style")
        m_style.code = R"("TRUE";"TRUE";"FALSE")";
    m_language.clear();
    const char* language = attribute(attributes, OdfNs::NUMBER, "language");
    const char* country = attribute(attributes, OdfNs::NUMBER, "country");
    // Both attributes are needed for a locale id; without them, or for an unlisted pair, the tag
    // stays empty and end() puts nothing in front.
    if ((local == "date-style" || local == "time-style") && language && country) {
        if (const std::string id = localeId(language, country); !id.empty())
            m_language = "[$-" + id + "]";
    }
    const char* source = attribute(attributes, OdfNs::NUMBER, "format-source");
    m_systemDate = local == "date-style" && source && std::string_view(source) == "language";
    const char* truncate = attribute(attributes, OdfNs::NUMBER, "truncate-on-overflow");
    m_elapsed = local == "time-style" && truncate && std::string_view(truncate) == "false";
    m_timeSeen = false;
    m_longDate = false;
}

void OdsNumberStyles::startPart(std::string_view local, const char** attributes) {
    m_part = local;
    m_partText.clear();
    m_partAttributes.clear();
    m_embedded.clear();
    // expat's strings last only for the callback, so they are copied. The namespace is dropped
    // here, and PartAttributes::find takes the first pair if both namespaces use the same local
    // name.
    for (const char** a = attributes; *a; a += 2) {
        const QName attributeName(a[0]);
        if (attributeName.ns == OdfNs::NUMBER || attributeName.ns == OdfNs::LOEXT) {
            m_partAttributes.emplace_back(attributeName.local);
            m_partAttributes.emplace_back(a[1]);
        }
    }
}

void OdsNumberStyles::addCondition(const char** attributes) {
    const char* condition = attribute(attributes, OdfNs::STYLE, "condition");
    const char* applied = attribute(attributes, OdfNs::STYLE, "apply-style-name");
    if (!condition || !applied)
        return;
    // A condition that cannot be expressed is left out. The order of the others is kept, as it
    // decides the order of the sections.
    if (std::string test = conditionTest(condition); !test.empty())
        m_style.conditions.push_back({std::move(test), applied});
}

void OdsNumberStyles::text(std::string_view text) {
    if (m_inStyle && (m_depth == 2 || (m_depth == 3 && m_inEmbedded)) && !m_part.empty()) {
        // expat may deliver one text in several pieces, hence the appending. A piece that would
        // pass the bound is dropped whole, while what was gathered before it stays.
        if (m_partText.size() + text.size() > 4096)
            return; // no format shows more literal text than this in one place
        m_partText.append(text);
    }
}

void OdsNumberStyles::end() {
    const int depth = m_depth--;
    if (!m_inStyle)
        return;
    if (depth == 3 && m_inEmbedded) {
        // Texts collect until the number part closes, since integerDigits and decimals need all of
        // them together.
        m_embedded.emplace_back(m_embeddedPosition, std::move(m_partText));
        m_partText.clear();
        m_inEmbedded = false;
    } else if (depth == 2 && !m_part.empty()) {
        endPart();
        // Cleared after endPart has read it. While it is empty, a style:map at depth 2 gathers no
        // text and does not end as a part.
        m_part.clear();
    } else if (depth == 1) {
        m_inStyle = false;
        // Whether a date is a long one is known only after its last part, so the tag is put in
        // front here and not when the style starts.
        if (m_systemDate && m_longDate)
            m_style.code.insert(0, "[$-F800]"); // the locale's long date, whatever the parts say
        else if (!m_style.code.empty() && m_style.code != R"("TRUE";"TRUE";"FALSE")")
            m_style.code.insert(0, m_language);
        // Measured before the strings are moved into the map, and accounted before the insertion,
        // so that going past the memory bound stops the import before the style is stored.
        std::uint64_t bytes = STYLE_OVERHEAD_BYTES + m_styleName.size() + m_style.code.size();
        for (const Condition& condition : m_style.conditions)
            bytes += STYLE_OVERHEAD_BYTES + condition.test.size() + condition.style.size();
        account(bytes);
        m_cellCodes.clear();
        m_numberStyles.insert_or_assign(std::move(m_styleName), std::move(m_style));
        m_styleName.clear();
        m_style = NumberStyle{};
    }
}

void OdsNumberStyles::endPart() {
    const PartAttributes a(m_partAttributes);
    std::string& code = m_style.code;
    // Remembered so that a part that makes the code too long can be cut off again whole; a shorter
    // part after it may still be added.
    const std::size_t before = code.size();
    if (m_part == "number") {
        code += numberPart(a, m_embedded);
    } else if (m_part == "scientific-number") {
        code += scientificPart(a);
    } else if (m_part == "fraction") {
        code += fractionPart(a);
    } else if (m_part == "text") {
        code += literal(m_partText, m_percent);
    } else if (m_part == "text-content") {
        code += '@';
    } else if (m_part == "fill-character") {
        if (!m_partText.empty())
            code += "*" + m_partText.substr(0, 1);
    } else if (m_part == "currency-symbol") {
        const std::string* language = a.find("language");
        const std::string* country = a.find("country");
        // A known locale is named after the symbol: "€" with de and DE gives "[$€-407]". With an
        // unlisted locale only the symbol is written, "[$€]".
        const std::string id = language && country ? localeId(*language, *country) : std::string();
        if (m_partText.empty() && id.empty()) {
            // The locale's own symbol, which LibreOffice shows without a blank written before it.
            if (code.ends_with(' '))
                code.pop_back();
            code += m_locale == ShownLocale::ZhCn ? "\"\uFFE5\"" : "$";
        } else
            code += "[$" + m_partText + (id.empty() ? "" : "-" + id) + "]";
    } else if (m_part != "boolean") {
        // Names without a code give an empty part, which leaves the style's code as it was.
        std::string part = datePart(m_part, a);
        m_longDate = m_longDate || m_part == "day-of-week" || (m_part == "month" && a.flag("textual", false));
        const bool timePart = m_part == "hours" || m_part == "minutes" || m_part == "seconds";
        // The first time part of an elapsed style carries the overflow, so it alone is bracketed:
        // "hh" becomes "[hh]". Decimals stay outside the brackets, so "ss.00" becomes "[ss].00".
        if (timePart && m_elapsed && !m_timeSeen) {
            const auto dot = part.find('.');
            part = "[" + part.substr(0, dot) + "]" + (dot == std::string::npos ? "" : part.substr(dot));
        }
        // Set after the test above, or the first time part would not be seen as the first.
        m_timeSeen = m_timeSeen || timePart;
        code += part;
    }
    if (code.size() > MAX_CODE_BYTES)
        code.resize(before); // a style that long is not one a spreadsheet writes
}

std::string OdsNumberStyles::numberStyleCode(std::string_view name) const {
    const auto found = m_numberStyles.find(std::string(name));
    if (found == m_numberStyles.end())
        return {};
    const NumberStyle& style = found->second;
    const std::vector<Condition>& conditions = style.conditions;
    if (conditions.empty())
        return style.code;
    // Takes the applied style's own section and ignores that style's conditions, so styles that
    // refer to each other cannot cause endless lookups. A missing style gives an empty section.
    const auto sectionOf = [&](const Condition& condition) {
        const auto applied = m_numberStyles.find(condition.style);
        return applied == m_numberStyles.end() ? std::string() : applied->second.code;
    };
    const auto tests = [&](std::initializer_list<std::string_view> expected) {
        // Given both ends, std::equal also compares the lengths, so a list that merely begins with
        // the expected tests does not match.
        return std::equal(conditions.begin(), conditions.end(), expected.begin(), expected.end(),
                          [](const Condition& c, std::string_view test) { return c.test == test; });
    };
    // The sections of the format language where their conditions are the implied ones:
    // positive (or not negative); negative; zero; text.
    if (tests({"[>=0]"}))
        return sectionOf(conditions[0]) + ";" + style.code;
    // The style's own code covers what its conditions leave, which is zero here. With "0.0",
    // "-0.0" and its own "0" the result is "0.0;-0.0;0".
    if (tests({"[>0]", "[<0]"}))
        return sectionOf(conditions[0]) + ";" + sectionOf(conditions[1]) + ";" + style.code;
    // The three tests cover all numbers, so the style's own code is left for text and is written
    // only for a text style.
    if (tests({"[>0]", "[<0]", "[=0]"}))
        return sectionOf(conditions[0]) + ";" + sectionOf(conditions[1]) + ";" + sectionOf(conditions[2]) +
               (style.text ? ";" + style.code : "");
    // Other tests are written out before their sections, with the style's own code last for the
    // remaining values: "[<10]" with "0.0" and an own code "0" gives "[<10]0.0;0".
    std::string code;
    for (const Condition& condition : conditions)
        code += condition.test + sectionOf(condition) + ";";
    return code + style.code;
}

std::string_view OdsNumberStyles::cellCode(std::string_view cellStyle) {
    const std::string name(cellStyle.empty() ? std::string_view("Default") : cellStyle);
    if (const auto cached = m_cellCodes.find(name); cached != m_cellCodes.end())
        return cached->second;
    std::string code;
    std::string current = name;
    // The bound also ends a chain of parents that leads back to itself.
    for (int level = 0; level < MAX_PARENT_STYLES; ++level) {
        const auto style = m_cellStyles.find(current);
        if (style == m_cellStyles.end())
            break;
        // The nearest style that names a number style decides, even if that number style does not
        // exist and the code stays empty.
        if (!style->second.dataStyle.empty()) {
            code = numberStyleCode(style->second.dataStyle);
            break;
        }
        current = style->second.parent;
    }
    // Empty results are cached and counted too, so cells in General do not walk the parents again.
    account(STYLE_OVERHEAD_BYTES + name.size() + code.size());
    // The view points into the map's own string. An unordered_map keeps its elements in place when
    // it grows, so views returned earlier survive new entries, though not the clearing of the
    // cache.
    return m_cellCodes.emplace(name, std::move(code)).first->second;
}
