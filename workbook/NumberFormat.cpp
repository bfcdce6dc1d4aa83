/*
 * Turns a cell value and a format code into the text the sheet shows. shownText first swaps the
 * system date and time codes for the locale's own, gets the parsed code from cachedFormatCode,
 * then branches on the type the value holds. Numbers, and booleans outside General, go through
 * sectionFor, which picks one section by sign or condition, and then to the date or number
 * formatter. Texts and errors take short paths of their own.
 */
#include "NumberFormat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "FormatCode.h"

ShownLocale localeFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(name);
        // The first variable that is set and not empty decides, even when it is not Chinese:
        // LC_ALL=C with LANG=zh_CN.UTF-8 gives EnUs.
        if (value != nullptr && *value != '\0')
            return std::strncmp(value, "zh", 2) == 0 ? ShownLocale::ZhCn : ShownLocale::EnUs;
    }
    return ShownLocale::EnUs;
}

namespace {

std::string errorText(const CellError& error) {
    // A text stored with the error wins over its code; a code not listed below shows as #N/A.
    if (!error.text.empty())
        return error.text;
    switch (error.code) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    default: // 0x2A
        return "#N/A";
    }
}

bool isGeneral(const FormatCode& format) {
    const auto& tokens = format.sections.front().tokens;
    return format.sections.size() == 1 && tokens.size() == 1 && tokens.front().kind == TokenKind::General;
}

bool isNegativeCondition(const std::optional<FormatCondition>& condition) {
    using Op = FormatCondition::Op;
    // A section for [<0] or [<=0] is expected to write its own sign, so sectionFor returns false
    // for it and shownNumber passes the magnitude: -5 arrives as 5.
    return condition && (condition->op == Op::Less || condition->op == Op::LessEqual) && condition->value == 0;
}

// The section that shows number, and whether it shows the minus sign itself.
std::pair<std::size_t, bool> sectionFor(const FormatCode& format, double number) {
    const auto& sections = format.sections;
    // A fourth section is for text, so numbers choose among the first three at most.
    const std::size_t count = std::min<std::size_t>(sections.size(), 3);
    const bool conditioned = sections[0].condition || (count > 1 && sections[1].condition);
    if (!conditioned) {
        // With two sections zero belongs to the first, with three it has the third: for "0;(0);-",
        // 0 gives index 2 and -5 gives index 1 without its sign.
        if (count == 1 || number > 0 || (number == 0 && count == 2))
            return {0, true};
        return {number < 0 ? 1 : 2, false};
    }
    if (sections[0].condition ? sections[0].condition->holds(number) : count == 1)
        return {0, !isNegativeCondition(sections[0].condition)};
    // A lone section is used even when its condition fails, as there is no other to fall back on.
    if (count == 1)
        return {0, true};
    if (sections[1].condition)
        return {sections[1].condition->holds(number) || count == 2 ? 1 : 2, false};
    // Only the first section has a condition here, and it failed. Under "[>100]0;0.0;0.00", 5
    // takes the third section and -5 the second.
    return {count == 3 && number >= 0 ? 2 : 1, false};
}

std::string formatText(const FormatSection& section, const std::string& text) {
    std::string out;
    // Other kinds of token add nothing, so a section without a Text token hides the cell's text
    // and leaves only its literals.
    for (const FormatToken& token : section.tokens) {
        if (token.kind == TokenKind::Text)
            out += text;
        else if (token.kind == TokenKind::Literal)
            out += token.text;
    }
    return out;
}

std::string shownNumber(const FormatCode& format, double number, const ShownContext& context) {
    const auto [index, signed_] = sectionFor(format, number);
    const FormatSection& section = format.sections[index];
    // A date section gets the number as it is; the sign choice matters only to the number
    // formatter.
    if (section.isDate)
        return formatDateSection(section, number, context);
    return formatNumberSection(section, signed_ ? number : std::fabs(number));
}

bool containsNoCase(std::string_view text, std::string_view part) {
    const auto found = std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
        // The casts matter: tolower is undefined for negative char values, which UTF-8 bytes can
        // be.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return found != text.end();
}

// The system long date [$-F800] and the system time [$-F400] stand for the locale's own formats,
// whatever the rest of the code says.
std::string_view systemFormat(std::string_view code, ShownLocale locale) {
    if (code.find("[$-") == std::string_view::npos)
        return code;
    const bool zh = locale == ShownLocale::ZhCn;
    if (containsNoCase(code, "[$-F800]"))
        return zh ? "yyyy\"年\"m\"月\"d\"日\"\u3000dddd" : "dddd, mmmm d, yyyy";
    if (containsNoCase(code, "[$-F400]"))
        return zh ? "hh:mm:ss" : "hh:mm:ss AM/PM";
    return code;
}

} // namespace

std::string shownText(const CellValue& value, std::string_view code, const ShownContext& context) {
    const FormatCode& format = cachedFormatCode(systemFormat(code, context.locale));
    if (const double* number = std::get_if<double>(&value))
        return shownNumber(format, *number, context);
    if (const std::string* text = std::get_if<std::string>(&value)) {
        // Text uses the fourth section, or a single section that has a text placeholder such as
        // "@"; under any other code it shows unchanged.
        if (format.sections.size() >= 4)
            return formatText(format.sections[3], *text);
        if (format.sections.size() == 1 && format.sections[0].hasText)
            return formatText(format.sections[0], *text);
        return *text;
    }
    if (const bool* boolean = std::get_if<bool>(&value)) {
        // A boolean in a number format shows as the number 1 or 0.
        if (isGeneral(format))
            return *boolean ? "TRUE" : "FALSE";
        return shownNumber(format, *boolean ? 1 : 0, context);
    }
    if (const CellError* error = std::get_if<CellError>(&value))
        return errorText(*error);
    return {};
}
