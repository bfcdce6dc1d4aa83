// The built-in format ids of .xlsx and .xls as LibreOffice Calc maps them, and what a format does
// to a number, for the note that another number style would write it otherwise.
#include <string_view>

#include "FormatCode.h"

namespace {

// Ids 0-49 that show the same in every locale (ECMA-376 Part 1, 18.8.30); empty for the ids that
// depend on the locale or have no code.
constexpr std::string_view COMMON[50] = {
    "General",
    "0",
    "0.00",
    "#,##0",
    "#,##0.00",
    {},
    {},
    {},
    {}, // currency
    "0%",
    "0.00%",
    "0.00E+00",
    "# ?/?",
    "# ?"
    "?/??",
    {},
    {},
    {},
    {}, // dates
    "h:mm AM/PM",
    "h:mm:ss AM/PM",
    "h:mm",
    "h:mm:ss",
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    "mm:ss",
    "[h]:mm:ss",
    "mm:ss.0",
    "##0.0E+0",
    "@",
};

// Looks up the ids whose code depends on the locale, as the United States writes them. The views
// returned point at string literals, so they stay valid for the whole run. An id without a code,
// such as 23, passes every test and gives an empty view, which builtinFormatCode hands on as an
// empty string.
std::string_view usCode(int id) {
    switch (id) {
    case 5:
        return "$#,##0_);($#,##0)";
    case 6:
        return "$#,##0_);[Red]($#,##0)";
    case 7:
        return "$#,##0.00_);($#,##0.00)";
    case 8:
        return "$#,##0.00_);[Red]($#,##0.00)";
    case 14:
        return "m/d/yyyy";
    case 15:
        return "d-mmm-yy";
    case 16:
        return "d-mmm";
    case 17:
        return "mmm-yy";
    case 22:
        return "m/d/yyyy h:mm";
    case 37:
        return "#,##0_);(#,##0)";
    case 38:
        return "#,##0_);[Red](#,##0)";
    case 39:
        return "#,##0.00_);(#,##0.00)";
    case 40:
        return "#,##0.00_);[Red](#,##0.00)";
    case 41:
        return "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)";
    case 42:
        return "_(\"$\"* #,##0_);_(\"$\"* (#,##0);_(\"$\"* \"-\"_);_(@_)";
    case 43:
        return "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)";
    case 44:
        return "_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"??_);_(@_)";
    default:
        break;
    }
    // The East Asian date and time ids show as the short date, or the time, outside East Asia.
    if (id >= 32 && id <= 35)
        return "h:mm:ss";
    // Ids 32 to 35 lie inside 27 to 36 as well, so the time test has to come first: with the two
    // swapped, id 33 would come out as a date. What is left for this line is 27 to 31, 36 and 50
    // to 58.
    if ((id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return "m/d/yyyy";
    return {};
}

// The same lookup for Chinese. The East Asian ids have codes of their own here, so each is listed
// and no range follows the switch.
std::string_view chineseCode(int id) {
    switch (id) {
    case 5:
        return "￥#,##0;￥-#,##0";
    case 6:
        return "￥#,##0;[Red]￥-#,##0";
    case 7:
        return "￥#,##0.00;￥-#,##0.00";
    case 8:
        return "￥#,##0.00;[Red]￥-#,##0.00";
    case 14:
        return "yyyy-m-d";
    case 15:
        return "d-mmm-yy";
    case 16:
        return "d-mmm";
    case 17:
        return "mmm-yy";
    case 22:
        return "yyyy-m-d h:mm";
    case 27:
    case 36:
    case 50:
    case 52:
    case 57:
        return "yyyy\"年\"m\"月\"";
    case 28:
    case 29:
    case 51:
    case 53:
    case 54:
    case 58:
        return "m\"月\"d\"日\"";
    case 30:
        return "m-d-yy";
    case 31:
        return "yyyy\"年\"m\"月\"d\"日\"";
    case 32:
        return "h\"时\"mm\"分\"";
    case 33:
        return "h\"时\"mm\"分\"ss\"秒\"";
    case 34:
    case 55:
        return "AM/PMh\"时\"mm\"分\"";
    case 35:
    case 56:
        return "AM/PMh\"时\"mm\"分\"ss\"秒\"";
    case 37:
        return "#,##0;-#,##0";
    case 38:
        return "#,##0;[Red]-#,##0";
    case 39:
        return "#,##0.00;-#,##0.00";
    case 40:
        return "#,##0.00;[Red]-#,##0.00";
    case 41:
        return "_ * #,##0_ ;_ * -#,##0_ ;_ * \"-\"_ ;_ @_ ";
    case 42:
        return "_ ￥* #,##0_ ;_ ￥* -#,##0_ ;_ ￥* \"-\"_ ;_ @_ ";
    case 43:
        return "_ * #,##0.00_ ;_ * -#,##0.00_ ;_ * \"-\"??_ ;_ @_ ";
    case 44:
        return "_ ￥* #,##0.00_ ;_ ￥* -#,##0.00_ ;_ ￥* \"-\"??_ ;_ @_ ";
    default:
        return {};
    }
}

// Finds the symbol anywhere in a literal, so a longer one such as "US$" counts too. All but the
// dollar sign take several bytes in UTF-8, which is why substrings are searched for and not single
// characters.
bool hasCurrency(const FormatSection& section) {
    for (const FormatToken& token : section.tokens) {
        if (token.kind != TokenKind::Literal)
            continue;
        for (std::string_view symbol : {"$", "¥", "￥", "€", "£"}) {
            if (token.text.find(symbol) != std::string::npos)
                return true;
        }
    }
    return false;
}

bool hasKind(const FormatSection& section, TokenKind kind) {
    for (const FormatToken& token : section.tokens) {
        if (token.kind == kind)
            return true;
    }
    return false;
}

// One date token that starts with one of these letters is enough, so a code with both a date and a
// time, like "m/d/yyyy h:mm", counts as a calendar date. Only the first letter is compared: "yy"
// and "yyyy" test alike.
bool hasCalendarPart(const FormatSection& section) {
    for (const FormatToken& token : section.tokens) {
        if (token.kind == TokenKind::Date && std::string_view("ymdan").find(token.text[0]) != std::string_view::npos)
            return true;
    }
    return false;
}

// Zeros before the point beyond the units digit: "00000".
bool hasLeadingZeros(const FormatSection& section) {
    int zeros = 0;
    for (const FormatToken& token : section.tokens) {
        // The count ends with the integer part, so decimals, exponent digits and denominators stay
        // out of it: "0.00" has one zero before the point and gives false, "00000" has five and
        // gives true.
        if (token.kind == TokenKind::Point || token.kind == TokenKind::Exponent || token.kind == TokenKind::Slash)
            break;
        if (token.kind == TokenKind::Digit && token.text == "0")
            ++zeros;
    }
    return zeros > 1;
}

} // namespace

// Tries the shared table first and the locale's switch only for its gaps: id 2 is "0.00"
// everywhere, while id 14 is a gap and becomes "yyyy-m-d" for ZhCn and "m/d/yyyy" for any other
// locale.
std::string builtinFormatCode(int id, ShownLocale locale) {
    if (id < 0 || id > 58)
        return {};
    // The table ends at id 49, so the bound must be tested before the index is used; ids 50 to 58
    // go straight to the switch.
    if (id < 50 && !COMMON[id].empty())
        return std::string(COMMON[id]);
    return std::string(locale == ShownLocale::ZhCn ? chineseCode(id) : usCode(id));
}

// Judges a code by its first section alone. The first test that fits wins, so the order decides
// for codes that fit several: "$00000" is Currency, not LeadingZeros.
ShownKind shownKind(std::string_view code) {
    const FormatSection& section = cachedFormatCode(code).sections.front();
    // Dates are settled first because their codes can hold literals too, such as 年, which would
    // otherwise make them Other.
    if (section.isDate)
        return hasCalendarPart(section) ? ShownKind::Date : ShownKind::Time;
    if (hasKind(section, TokenKind::Percent))
        return ShownKind::Percent;
    if (hasCurrency(section))
        return ShownKind::Currency;
    if (hasLeadingZeros(section))
        return ShownKind::LeadingZeros;
    // A currency sign is a literal as well, so this test has to stay behind hasCurrency.
    // "0.00E+00" ends here through its exponent, while "0.00" passes every test and is Plain.
    if (hasKind(section, TokenKind::Exponent) || hasKind(section, TokenKind::Slash) ||
        hasKind(section, TokenKind::Literal))
        return ShownKind::Other;
    return ShownKind::Plain;
}
