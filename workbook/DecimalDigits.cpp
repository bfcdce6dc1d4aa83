/*
 * Turns a double into at most 15 significant decimal digits and a point position, so that later
 * rounding works on those digits and not on the binary value. DecimalDigits::of takes its digits
 * from significantDigits; roundedTo makes a new number from them, and integerPart and fractionPart
 * cut out text. trim restores the form without outer zeros that isZero depends on.
 */
#include "DecimalDigits.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace {

void trim(DecimalDigits& number) {
    std::size_t lead = 0;
    while (lead < number.digits.size() && number.digits[lead] == '0')
        ++lead;
    number.digits.erase(0, lead);
    // A dropped leading zero moves the point: {"0012", 3} becomes {"12", 1}, still 1.2; trailing
    // zeros leave it alone.
    number.point -= static_cast<int>(lead);
    while (!number.digits.empty() && number.digits.back() == '0')
        number.digits.pop_back();
    if (number.digits.empty())
        number.point = 0;
}

} // namespace

int significantDigits(double magnitude, char (&digits)[16], int& point) {
    // "d.dddddddddddddde±x": the 15 significant digits, correctly rounded from the double.
    char buffer[40];
    // The shortest digits that read back as the double are its 15 significant digits whenever there
    // are no more than 15 of them (the usual case, and much faster); else "%.14e" rounds them.
    char* end = std::to_chars(buffer, buffer + sizeof buffer - 1, magnitude, std::chars_format::scientific).ptr;
    const char* mark = std::find(buffer, end, 'e');
    if (mark - buffer > 16) { // "d." and more than 14 digits after the point
        end = std::to_chars(buffer, buffer + sizeof buffer - 1, magnitude, std::chars_format::scientific, 14).ptr;
        mark = std::find(buffer, end, 'e');
    }
    point = 0;
    if (mark == end) // not finite
        return 0;
    int count = 0;
    for (const char* p = buffer; p < mark && count < 15; ++p) {
        if (*p >= '0' && *p <= '9')
            digits[count++] = *p;
    }
    int exponent = 0;
    std::from_chars(mark + 1 + (mark[1] == '+' ? 1 : 0), end, exponent);
    // "1.2345e+02" has one digit before its point, 0.12345 × 10^3 has none, hence the 1.
    point = exponent + 1;
    while (count > 0 && digits[count - 1] == '0')
        --count;
    return count;
}

DecimalDigits DecimalDigits::of(double magnitude) {
    DecimalDigits number;
    // Written this way round so that NaN, like zero, gives no digits.
    if (!(magnitude > 0))
        return number;
    char digits[16];
    const int count = significantDigits(magnitude, digits, number.point);
    number.digits.assign(digits, static_cast<std::size_t>(count)); // without trailing zeros already
    return number;
}

// Rounds the decimal text: 1.005 is {"1005", 1}, so two places keep "100", the next digit 5
// carries, and the result is 1.01 though the double lies just below 1.005.
DecimalDigits DecimalDigits::roundedTo(int decimals) const {
    const long keep = static_cast<long>(point) + decimals; // digits kept
    if (keep >= static_cast<long>(digits.size()))
        return *this;
    if (keep < 0)
        return {};
    DecimalDigits rounded{digits.substr(0, static_cast<std::size_t>(keep)), point};
    if (digits[static_cast<std::size_t>(keep)] >= '5') {
        std::size_t i = rounded.digits.size();
        while (i > 0 && rounded.digits[i - 1] == '9')
            rounded.digits[--i] = '0';
        // All nines: 9.99 to one place turns "99" into "00", then "100" with the point one
        // further, 10.
        if (i == 0) {
            rounded.digits.insert(rounded.digits.begin(), '1');
            ++rounded.point;
        } else {
            ++rounded.digits[i - 1];
        }
    }
    trim(rounded);
    return rounded;
}

std::string DecimalDigits::integerPart() const {
    if (point <= 0 || digits.empty())
        return {};
    std::string text = digits.substr(0, std::min<std::size_t>(digits.size(), static_cast<std::size_t>(point)));
    text.append(static_cast<std::size_t>(point) - text.size(), '0');
    return text;
}

std::string DecimalDigits::fractionPart(int count) const {
    std::string text;
    for (int i = 0; i < count; ++i) {
        // Negative for zeros right after the point: 0.05 is {"5", -1}, so three places read
        // indices -1, 0, 1 and give "050".
        const long index = static_cast<long>(point) + i;
        text += index >= 0 && index < static_cast<long>(digits.size()) ? digits[static_cast<std::size_t>(index)] : '0';
    }
    return text;
}
