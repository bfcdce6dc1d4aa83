// A number format code read into its sections and tokens, for the formatters of NumberFormat.cpp.
// The language is that of .xlsx and .xls (ECMA-376 Part 1, 18.8.31) as LibreOffice Calc reads it.
// Internal to the workbook readers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "NumberFormat.h"

enum class TokenKind {
    Literal,  // text shown as it is: "...", \c, spaces, signs, currency symbols
    Digit,    // 0 # ?, the character in text
    Point,    // the decimal point
    Comma,    // grouping, or scaling by 1000 after the last digit
    Percent,  // %
    Exponent, // E+ E- e+ e-: text "+" or "-"
    Slash,    // the fraction bar between digit placeholders
    Text,     // @
    General,  // General
    Date,     // a date or time part: "yyyy", "m", "[h]", "AM/PM", ".000" ...; month or minute decided
    Fill,     // *c: the character in text
};

struct FormatToken {
    TokenKind kind;
    std::string text;
};

// [>100], [<=-1] ...
struct FormatCondition {
    enum class Op { Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual };
    Op op;
    double value;
    bool holds(double number) const;
};

// Where a number section's placeholders are, by their part of the number (indices into tokens).
struct NumberLayout {
    static constexpr std::size_t NONE = static_cast<std::size_t>(-1);
    std::vector<std::size_t> integer, decimals, exponent, numerator, denominator;
    std::size_t point = NONE, exponentAt = NONE, slash = NONE;
    std::string fixedDenominator; // "8" in ?/8
    std::size_t fixedDenominatorEnd = NONE;
    bool grouping = false;
    int scaling = 0; // thousands divided away by commas after the digits
    bool percent = false;
    // Nothing but digits: "0", "0.00", "#,##0.00", "00000" (# before 0, zeros after the point),
    // written straight into one buffer. integerZeros: the 0s before the point.
    bool plainDigits = false;
    int integerZeros = 0;
};

NumberLayout layoutOf(const std::vector<FormatToken>& tokens);

struct FormatSection {
    std::vector<FormatToken> tokens;
    NumberLayout layout; // of a section without date parts
    std::optional<FormatCondition> condition;
    std::optional<ShownLocale> locale; // from a [$-804] or [$¥-804] tag
    bool isDate = false;               // holds a date or time part
    bool hasText = false;              // holds @
};

struct FormatCode {
    std::vector<FormatSection> sections; // at least one
};

// Reads code (an empty or blank code is General). Never fails: what is not understood shows as
// literal text.
FormatCode parseFormatCode(std::string_view code);

// The parsed code of code, from a small cache of the codes last used on this thread.
const FormatCode& cachedFormatCode(std::string_view code);

// Formats value through a section of numbers (no date parts); negative values come in as their
// magnitude when the section is one for negative numbers, with the sign otherwise.
std::string formatNumberSection(const FormatSection& section, double value);
// Formats serial (days of context's date system) through a section holding date parts.
std::string formatDateSection(const FormatSection& section, double serial, const ShownContext& context);
// A number as LibreOffice's Standard format shows it: at most 15 significant digits.
std::string formatGeneral(double value);
