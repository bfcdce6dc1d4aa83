// Numbers through the digit placeholders of a format section, and LibreOffice's Standard format.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "DecimalDigits.h"
#include "FormatCode.h"

namespace {

// layoutOf compares token indexes with exponentAt without first testing whether it is set, so this
// value has to be larger than any token index.
constexpr std::size_t SIZE_NONE = NumberLayout::NONE;

bool isDigit(const FormatToken& token) {
    return token.kind == TokenKind::Digit;
}

// The digits written after the fraction bar ("8" in ?/8, "10" in ?/10) name a fixed denominator.
void readDenominator(const std::vector<FormatToken>& tokens, NumberLayout& layout) {
    // Starts right after the bar, so a space or other literal there leaves both kinds of
    // denominator empty.
    std::size_t i = layout.slash + 1;
    if (i < tokens.size() && tokens[i].kind == TokenKind::Literal && tokens[i].text[0] >= '1' &&
        tokens[i].text[0] <= '9') {
        const std::string& text = tokens[i].text;
        std::size_t digits = text.find_first_not_of("0123456789");
        // Only the leading digits count, so other characters in the same literal do not reach the
        // number.
        layout.fixedDenominator = text.substr(0, digits);
        if (digits == std::string::npos) {
            // Zeros arrive as digit placeholders, not as literals: "10" is the literal "1"
            // followed by a "0" token. They are joined here so that ?/10 means tenths, and the end
            // index moves past them.
            for (++i; i < tokens.size() && isDigit(tokens[i]) && tokens[i].text == "0"; ++i)
                layout.fixedDenominator += '0';
        }
        layout.fixedDenominatorEnd = i;
        return;
    }
    // With no fixed number, the unbroken run of placeholders after the bar sets how many digits
    // the denominator may have.
    for (; i < tokens.size() && isDigit(tokens[i]); ++i)
        layout.denominator.push_back(i);
}

void readFraction(const std::vector<FormatToken>& tokens, NumberLayout& layout) {
    std::size_t i = layout.slash;
    // The numerator is the run of placeholders that touches the bar. In "# ?/?" the space ends the
    // run, so the ? is the numerator and the # is left for the whole part; in "#?/?" both belong
    // to the numerator and there is no whole part.
    while (i > 0 && isDigit(tokens[i - 1]))
        layout.numerator.insert(layout.numerator.begin(), --i);
    for (std::size_t j = 0; j < i; ++j) {
        if (isDigit(tokens[j]))
            layout.integer.push_back(j);
    }
    readDenominator(tokens, layout);
}

// Whether the section is only digits a fast path writes: placeholders # then 0 before the point,
// 0s after it, grouping commas; no literal, scaling, percent, exponent or fraction.
void markPlainDigits(const std::vector<FormatToken>& tokens, NumberLayout& layout) {
    // Beyond this many places the general path writes them.
    constexpr std::size_t MAX_PLACES = 20;
    // Reads the scaling and the lists of places, so layoutOf calls this only after it has filled
    // them. The limits on places also bound the buffer in plainDigitsText.
    if (layout.integer.empty() || layout.integer.size() > MAX_PLACES || layout.decimals.size() > MAX_PLACES ||
        layout.scaling != 0 || layout.percent || layout.exponentAt != SIZE_NONE || layout.slash != SIZE_NONE ||
        (layout.point != SIZE_NONE && layout.decimals.empty()))
        return;
    int zeros = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const FormatToken& token = tokens[i];
        // Commas and the point are already recorded in the layout as grouping and point, so they
        // need no check of their own.
        if (token.kind == TokenKind::Comma || token.kind == TokenKind::Point)
            continue;
        if (token.kind != TokenKind::Digit)
            return;
        const bool decimal = layout.point != SIZE_NONE && i > layout.point;
        // A # after a 0 is refused because a count of zeros cannot express it: "0#" writes 5 as
        // "05", while one required zero would give "5". A # or ? among the decimals is refused
        // too, since it may drop or blank a zero.
        if (token.text == "0")
            zeros += decimal ? 0 : 1;
        else if (token.text != "#" || decimal || zeros > 0)
            return;
    }
    layout.plainDigits = true;
    layout.integerZeros = zeros;
}

// A number through a section of plain digits (layout.plainDigits), as the placeholders would write
// it; false for a number too large for the fast path.
bool plainDigitsText(const NumberLayout& layout, double value, std::string& text) {
    const double magnitude = std::fabs(value);
    // The digits come back without a decimal point; point says how many of them stand before it.
    // 1234.5 is "12345" with point 4, and 0.05 is "5" with point -1.
    const int decimals = static_cast<int>(layout.decimals.size());
    char digits[16];
    int point = 0;
    int count = magnitude > 0 ? significantDigits(magnitude, digits, point) : 0;
    if (count == 0 && magnitude > 0)
        return false; // not finite
    // Keeps the integer part to a length the buffer below has room for; the caller then takes the
    // general path.
    if (point > 20)
        return false;
    // Rounded half away from zero at the last decimal.
    if (const int keep = point + decimals; keep < count) {
        const bool up = keep >= 0 && digits[keep] >= '5';
        count = std::max(keep, 0);
        if (up) {
            // A 9 that is carried over is cut off, not set to 0, because the loops below write '0'
            // for any place past count. 1.996 at two decimals keeps "199", shrinks to "1" and
            // becomes "2", shown as 2.00.
            while (count > 0 && digits[count - 1] == '9')
                --count;
            // The carry ran out of digits, so the number becomes a single 1 one place further
            // left. 9.995 at two decimals gives "1" with point 2, which is 10.00; 0.005 arrives
            // here with keep 0 and gives 0.01.
            if (count == 0) {
                digits[0] = '1';
                count = 1;
                ++point;
            } else {
                ++digits[count - 1];
            }
        }
    }
    // The longest usual text is a sign, 20 integer digits, 6 commas, a point and 20 decimals, 48
    // characters; a carry can add one more digit. Raising MAX_PLACES or the limit on point means
    // checking this size again.
    char buffer[96];
    char* out = buffer;
    // count is 0 once the value has rounded to zero, so -0.001 at two decimals shows as 0.00
    // without a minus.
    if (value < 0 && count > 0)
        *out++ = '-';
    // point is negative for small fractions, hence the 0. Without a required zero, "#.00" writes
    // 0.5 as ".50".
    const int integerDigits = std::max({point, layout.integerZeros, 0});
    for (int i = 0; i < integerDigits; ++i) {
        const int index = point - integerDigits + i; // the digit's place in digits
        // A comma goes in wherever the digits still to come are a multiple of three. Padding zeros
        // count as well, so 12 in "0,000" becomes "0,012".
        if (layout.grouping && i > 0 && (integerDigits - i) % 3 == 0)
            *out++ = ',';
        *out++ = index >= 0 && index < count ? digits[index] : '0';
    }
    if (decimals > 0) {
        *out++ = '.';
        for (int i = 0; i < decimals; ++i) {
            const int index = point + i;
            *out++ = index >= 0 && index < count ? digits[index] : '0';
        }
    }
    text.assign(buffer, out);
    return true;
}

} // namespace

// Works in passes: find the marks, sort the placeholders into integer, decimals and exponent, then
// decide what each comma means. The formatting functions below rely on these index lists being in
// token order.
NumberLayout layoutOf(const std::vector<FormatToken>& tokens) {
    NumberLayout layout;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        // The first slash, exponent and point are the ones that count, and a point after the
        // exponent is ignored.
        if (tokens[i].kind == TokenKind::Slash && layout.slash == SIZE_NONE)
            layout.slash = i;
        else if (tokens[i].kind == TokenKind::Exponent && layout.exponentAt == SIZE_NONE)
            layout.exponentAt = i;
        else if (tokens[i].kind == TokenKind::Point && layout.point == SIZE_NONE && layout.exponentAt == SIZE_NONE)
            layout.point = i;
        else if (tokens[i].kind == TokenKind::Percent)
            layout.percent = true;
    }
    // A slash turns the whole section into a fraction: the split into decimals, the scaling and
    // the plain-digit test below are all skipped.
    if (layout.slash != SIZE_NONE)
        return readFraction(tokens, layout), layout;
    std::size_t lastDigit = SIZE_NONE;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (isDigit(tokens[i])) {
            // Tested before the point, because digits of the exponent also lie after the point.
            if (i > layout.exponentAt)
                layout.exponent.push_back(i);
            else if (i > layout.point && layout.point != SIZE_NONE)
                layout.decimals.push_back(i);
            else
                layout.integer.push_back(i);
            // Digits of the exponent must not move lastDigit, or commas at the end of the mantissa
            // would no longer count as scaling.
            if (i < layout.exponentAt)
                lastDigit = i;
        }
    }
    // Commas right after the last digit of the mantissa scale; one among the digits groups.
    for (std::size_t i = 0; i < tokens.size() && i < layout.exponentAt; ++i) {
        if (tokens[i].kind != TokenKind::Comma)
            continue;
        const bool afterLast = lastDigit != SIZE_NONE && i > lastDigit;
        const bool beforePoint = layout.point != SIZE_NONE && i + 1 == layout.point;
        if (afterLast || beforePoint) {
            // Steps back over a run of commas to what precedes it: each comma scales if that is a
            // digit. "0,," therefore scales twice and shows 12345678 as 12, while a comma after a
            // literal does nothing.
            std::size_t j = i;
            while (j > 0 && tokens[j - 1].kind == TokenKind::Comma)
                --j;
            if (j > 0 && isDigit(tokens[j - 1]))
                ++layout.scaling;
        } else if (!layout.integer.empty() && i > layout.integer.front()) {
            // In "#,##0," the first comma lies between digits and groups, and the last one scales
            // by a thousand.
            layout.grouping = true;
        }
    }
    markPlainDigits(tokens, layout);
    return layout;
}

namespace {

// What a placeholder shows where it has no digit: 0 a zero, ? a space, # nothing.
std::string padding(const FormatToken& token) {
    return token.text == "0" ? "0" : token.text == "?" ? " " : "";
}

// Expects bare digits without sign or point: "1234567" becomes "1,234,567", and an empty string
// stays empty.
std::string grouped(const std::string& digits) {
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// digits right-aligned into the placeholders at positions; more digits than places all go to
// the first.
void fillRight(const std::vector<FormatToken>& tokens, const std::vector<std::size_t>& positions,
               const std::string& digits, bool grouping, std::vector<std::string>& out) {
    if (positions.empty())
        return;
    const std::size_t count = positions.size();
    if (grouping) {
        // With grouping the commas cannot be split among the placeholders, so the whole text goes
        // into the first one and the others stay empty. The leftmost 0 sets the least number of
        // digits: in "#,##0" it is the last of four places, which gives 1.
        std::size_t shown = digits.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (tokens[positions[i]].text == "0") {
                shown = std::max(shown, count - i);
                break;
            }
        }
        out[positions.front()] = grouped(std::string(shown - digits.size(), '0') + digits);
        return;
    }
    // Each placeholder takes the digit at the same distance from the right. 7 in "00" finds no
    // digit for the first place and pads it, giving "07".
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t fromRight = count - 1 - i;
        const std::size_t position = positions[i];
        if (fromRight < digits.size())
            out[position] = std::string(1, digits[digits.size() - 1 - fromRight]);
        else
            out[position] = padding(tokens[position]);
    }
    // The first place takes the surplus together with its own digit. For 1234 in "00" the loop has
    // put 3 and 4; the first place now becomes "123", so the text reads 1234.
    if (digits.size() > count)
        out[positions.front()] = digits.substr(0, digits.size() - count + 1);
}

// The decimals into their placeholders; zeros at the end drop for # and become spaces for ?.
// Returns whether any placeholder shows something.
bool fillDecimals(const std::vector<FormatToken>& tokens, const std::vector<std::size_t>& positions,
                  const std::string& digits, std::vector<std::string>& out) {
    // Runs from the right, and trailing ends at the first digit that has to be shown, so zeros
    // further left stay. digits must hold at least one character for each position, which the
    // callers ensure by asking for exactly that many decimals.
    bool trailing = true, shown = false;
    for (std::size_t i = positions.size(); i-- > 0;) {
        const FormatToken& token = tokens[positions[i]];
        if (trailing && digits[i] == '0' && token.text != "0") {
            out[positions[i]] = padding(token);
        } else {
            trailing = false;
            out[positions[i]] = std::string(1, digits[i]);
        }
        shown = shown || !out[positions[i]].empty();
    }
    return shown;
}

// A value split for display as whole and numerator/denominator; whole stays 0 until formatFraction
// sets it.
struct Fraction {
    double whole = 0;
    long numerator = 0, denominator = 1;
};

// The fraction nearest to value with a denominator up to maxDenominator (the smallest of equals).
Fraction nearestFraction(double value, long maxDenominator) {
    // Starts from the nearest whole number over 1, then tries each denominator upwards and stops
    // early on an exact hit. 0.3 with a limit of 9 passes 1/2 and 1/3 and ends at 2/7.
    Fraction best{0, std::lround(value), 1};
    double bestError = std::fabs(value - static_cast<double>(best.numerator));
    for (long d = 2; d <= maxDenominator && bestError > 0; ++d) {
        const long n = std::lround(value * static_cast<double>(d));
        const double error = std::fabs(value - static_cast<double>(n) / static_cast<double>(d));
        // The margin keeps floating-point noise from replacing a fraction with an equal one of
        // larger terms, such as 1/3 with 2/6.
        if (error < bestError - 1e-12) {
            best = {0, n, d};
            bestError = error;
        }
    }
    return best;
}

// Zero gives no digits, so the placeholders decide: # shows nothing and 0 pads with a zero.
std::string numberText(long value) {
    return value == 0 ? std::string() : std::to_string(value);
}

void formatFraction(const std::vector<FormatToken>& tokens, const NumberLayout& layout, double value,
                    std::vector<std::string>& out) {
    const bool mixed = !layout.integer.empty();
    Fraction fraction;
    const double part = mixed ? value - std::floor(value) : value;
    if (!layout.fixedDenominator.empty()) {
        const long d = std::atol(layout.fixedDenominator.c_str());
        // A fixed denominator is not reduced: 0.5 in ?/8 stays 4/8.
        fraction = {0, std::lround(part * static_cast<double>(d)), d};
    } else {
        long maxDenominator = 1;
        // One placeholder allows denominators up to 9, two up to 99. The cap holds the search in
        // nearestFraction to 99999 steps, however many placeholders there are.
        for (std::size_t i = 0; i < layout.denominator.size() && maxDenominator < 100000; ++i)
            maxDenominator *= 10;
        fraction = nearestFraction(part, std::max(1L, maxDenominator - 1));
    }
    fraction.whole = mixed ? std::floor(value) : 0;
    // The part may round up to a full one: 2.99 in "# ?/8" gives 8/8, which has to show as 3 and
    // not as 2 8/8.
    if (mixed && fraction.numerator == fraction.denominator) {
        fraction.whole += 1;
        fraction.numerator = 0;
    }
    const auto whole = static_cast<long>(fraction.whole);
    const bool onlyWhole = mixed && fraction.numerator == 0;
    // A whole part of zero is left out beside a fraction, so 0.5 shows just 1/2, but it is written
    // as 0 when there is nothing else to show.
    fillRight(tokens, layout.integer, onlyWhole ? std::to_string(whole) : numberText(whole), false, out);
    if (onlyWhole) {
        // No fraction to show: its places stay as wide, blank.
        const std::size_t end = layout.fixedDenominatorEnd != SIZE_NONE
                                    ? layout.fixedDenominatorEnd
                                    : (layout.denominator.empty() ? layout.slash + 1 : layout.denominator.back() + 1);
        for (std::size_t i = layout.numerator.front(); i < end; ++i)
            out[i] = std::string(tokens[i].kind == TokenKind::Literal ? tokens[i].text.size() : 1, ' ');
        return;
    }
    fillRight(tokens, layout.numerator, std::to_string(fraction.numerator), false, out);
    out[layout.slash] = "/";
    if (!layout.fixedDenominator.empty()) {
        // The first digits of a fixed denominator are a literal, which the caller has already
        // copied to out. The zeros after it are placeholders and would otherwise stay empty.
        for (std::size_t i = layout.slash + 2; i < layout.fixedDenominatorEnd; ++i)
            out[i] = "0";
        return;
    }
    const std::string denominator = std::to_string(fraction.denominator);
    for (std::size_t i = 0; i < layout.denominator.size(); ++i) {
        const std::size_t position = layout.denominator[i];
        out[position] = i < denominator.size() ? std::string(1, denominator[i]) : padding(tokens[position]);
    }
    if (denominator.size() > layout.denominator.size() && !layout.denominator.empty())
        out[layout.denominator.back()] = denominator.substr(layout.denominator.size() - 1);
}

void formatExponent(const std::vector<FormatToken>& tokens, const NumberLayout& layout, double value,
                    std::vector<std::string>& out) {
    const int places = std::max<int>(1, static_cast<int>(layout.integer.size()));
    // Several integer places that begin with # make the exponent a multiple of their number:
    // "##0.0E+0" writes 12345 as 12.3E+3.
    const bool engineering = places > 1 && !layout.integer.empty() && tokens[layout.integer.front()].text == "#";
    const int step = engineering ? places : 1;
    const int decimals = static_cast<int>(layout.decimals.size());
    DecimalDigits digits = DecimalDigits::of(value);
    int exponent = 0;
    if (!digits.isZero()) {
        const int magnitude = digits.point - 1;
        // floor is needed for small numbers, as integer division would round towards zero. 0.012
        // has magnitude -2, and with a step of 3 the exponent is -3, giving 12.0E-3.
        exponent = static_cast<int>(std::floor(static_cast<double>(magnitude) / step)) * step;
        DecimalDigits mantissa{digits.digits, digits.point - exponent};
        mantissa = mantissa.roundedTo(decimals);
        if (mantissa.point - 1 >= step) { // rounding carried into another digit
            exponent += step;
            // Rounds again from the unrounded digits, so that no digit is rounded twice. 9.99 in
            // "0.0E+00" first gives 10.0, then with exponent 1 it becomes 1.0E+01.
            mantissa = DecimalDigits{digits.digits, digits.point - exponent}.roundedTo(decimals);
        }
        digits = mantissa;
    }
    fillRight(tokens, layout.integer, digits.integerPart(), layout.grouping, out);
    const bool shown = fillDecimals(tokens, layout.decimals, digits.fractionPart(decimals), out);
    if (layout.point != SIZE_NONE)
        out[layout.point] = shown || layout.decimals.empty() ? "." : "";
    const std::string& sign = tokens[layout.exponentAt].text;
    // A minus is written whatever the format says; a plus only if the format asks for it with E+.
    out[layout.exponentAt] = std::string("E") + (exponent < 0 ? "-" : sign == "+" ? "+" : "");
    std::string exponentDigits = std::to_string(std::abs(exponent));
    fillRight(tokens, layout.exponent, exponentDigits, false, out);
}

// Returns whether the number shows as zero.
bool formatDecimal(const std::vector<FormatToken>& tokens, const NumberLayout& layout, double value,
                   std::vector<std::string>& out) {
    const int decimals = static_cast<int>(layout.decimals.size());
    // Rounding comes before the split, so a carry out of the decimals reaches the integer digits.
    const DecimalDigits digits = DecimalDigits::of(value).roundedTo(decimals);
    fillRight(tokens, layout.integer, digits.integerPart(), layout.grouping, out);
    const bool shown = fillDecimals(tokens, layout.decimals, digits.fractionPart(decimals), out);
    if (layout.point != SIZE_NONE)
        out[layout.point] = shown ? "." : "";
    return digits.isZero();
}

// A section without digit places, such as one of literals only, shows no number, and so gets no
// minus either.
bool showsDigits(const NumberLayout& layout) {
    return !layout.integer.empty() || !layout.decimals.empty() || layout.slash != SIZE_NONE;
}

} // namespace

std::string formatNumberSection(const FormatSection& section, double value) {
    const std::vector<FormatToken>& tokens = section.tokens;
    const NumberLayout& layout = section.layout;
    // The fast path takes the signed value and writes its own minus; everything below works on the
    // magnitude.
    if (std::string text; layout.plainDigits && plainDigitsText(layout, value, text))
        return text;
    double magnitude = std::fabs(value);
    if (layout.percent)
        magnitude *= 100;
    for (int i = 0; i < layout.scaling; ++i)
        magnitude /= 1000;
    // Reused between calls on a thread to save allocations. It holds one piece of text per token,
    // and assign clears what the last call left, since places that are not filled must be empty.
    thread_local std::vector<std::string> out;
    out.assign(tokens.size(), std::string());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == TokenKind::Literal)
            out[i] = tokens[i].text;
    }
    // formatDecimal replaces this with the rounded result, so that a negative number shown as zero
    // loses its minus.
    bool zero = magnitude == 0;
    if (layout.slash != SIZE_NONE)
        formatFraction(tokens, layout, magnitude, out);
    else if (layout.exponentAt != SIZE_NONE)
        formatExponent(tokens, layout, magnitude, out);
    else if (showsDigits(layout))
        zero = formatDecimal(tokens, layout, magnitude, out);
    std::string text;
    bool general = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        switch (tokens[i].kind) {
        case TokenKind::Percent:
            text += '%';
            break;
        case TokenKind::General:
        case TokenKind::Text:
            text += formatGeneral(magnitude);
            general = true;
            break;
        case TokenKind::Fill:
        // Commas have already acted through the layout as grouping or scaling, so they write
        // nothing themselves.
        case TokenKind::Comma:
        case TokenKind::Date:
            break;
        default:
            text += out[i];
            break;
        }
    }
    // The minus goes before the whole section, literals included: -5 in "$0.0#" reads -$5.0.
    // formatGeneral is given the magnitude, so the sign cannot appear twice.
    const bool sign = value < 0 && (general || (showsDigits(layout) && !zero));
    return sign ? "-" + text : text;
}

std::string formatGeneral(double value) {
    if (std::isnan(value))
        return "NaN";
    const std::string sign = value < 0 ? "-" : "";
    const double magnitude = std::fabs(value);
    if (std::isinf(magnitude))
        return sign + "INF";
    // Negative zero ends here as well and shows without a minus.
    if (magnitude == 0)
        return "0";
    const DecimalDigits digits = DecimalDigits::of(magnitude);
    // Whole numbers below 2^52 show all their digits, larger ones below 1E16 when 15 significant
    // digits hold them; others show at most 15 significant digits.
    const bool whole =
        magnitude < 4503599627370496.0 || (magnitude < 1e16 && std::stod(digits.integerPart()) == magnitude);
    // digits would lose the sixteenth digit, so these numbers are printed straight from the
    // double: 1234567890123456 shows in full.
    if (magnitude >= 1e15 && magnitude < 1e16 && whole) {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
        return sign + buffer;
    }
    // 1234.5 has the digits "12345" and point 4, so exponent 3 and one decimal; 0.00012 has
    // exponent -4 and five decimals.
    const int exponent = digits.point - 1;
    const int decimals = static_cast<int>(digits.digits.size()) - digits.point;
    // Small numbers stay in plain notation only while their decimals fit: 0.000000001 does, but a
    // number of that size with twelve significant digits needs 20 decimals and goes to the E form.
    if (magnitude < 1e15 && exponent >= -9 && decimals <= 16) {
        std::string integer = digits.integerPart();
        std::string text = integer.empty() ? "0" : integer;
        if (decimals > 0)
            text += "." + digits.fractionPart(decimals);
        return sign + text;
    }
    std::string text = digits.digits.substr(0, 1);
    if (digits.digits.size() > 1)
        text += "." + digits.digits.substr(1);
    std::string power = std::to_string(std::abs(exponent));
    // Pads to two digits after a minus and three after a plus, so 1e-10 gives 1E-10 and 1e20 gives
    // 1E+020. The min stops the unsigned subtraction from wrapping when the exponent is already
    // longer.
    power.insert(0, (exponent < 0 ? 2 : 3) - std::min<std::size_t>(power.size(), exponent < 0 ? 2 : 3), '0');
    return sign + text + (exponent < 0 ? "E-" : "E+") + power;
}
