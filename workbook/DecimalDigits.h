// A number's decimal digits as a spreadsheet shows them: at most 15 significant digits, rounded
// half away from zero at the place a format asks for. Internal to the formatters.
#pragma once

#include <string>

// The at most 15 significant digits of magnitude (positive, finite) into digits, without leading
// or trailing zeros, so that magnitude = 0.digits × 10^point; returns how many there are.
int significantDigits(double magnitude, char (&digits)[16], int& point);

// magnitude = 0.digits × 10^point: 123.45 is {"12345", 3}, 0.05 is {"5", -1}; zero has no digits.
struct DecimalDigits {
    std::string digits; // without leading or trailing zeros
    int point = 0;

    // magnitude (not negative, finite) to 15 significant digits.
    static DecimalDigits of(double magnitude);
    // The same rounded to `decimals` places after the point (negative: to tens, hundreds ...).
    DecimalDigits roundedTo(int decimals) const;
    bool isZero() const { return digits.empty(); }
    // The digits before the point, without leading zeros ("" for less than 1).
    std::string integerPart() const;
    // `count` digits after the point, padded with zeros.
    std::string fractionPart(int count) const;
};
