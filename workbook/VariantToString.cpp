#include "VariantToString.h"

#include <charconv>

std::string formatFixed2(double value) {
    // The largest double has 309 integer digits; with sign, point and two decimals this fits.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return std::string(buffer, result.ptr);
}

std::string formatPlain(double value) {
    if (value == 0)
        value = 0; // -0 as 0
    char buffer[400];
    // Fixed notation without a precision: the shortest digits that round-trip, never an exponent.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

std::string VariantToString(const CellValue& value) {
    return VariantToString(value, NumberStyle::Fixed);
}

std::string VariantToString(const CellValue& value, NumberStyle numbers) {
    struct Visitor {
        NumberStyle numbers;
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(double number) const {
            return numbers == NumberStyle::Fixed ? formatFixed2(number) : formatPlain(number);
        }
        std::string operator()(const std::string& text) const { return text; }
        std::string operator()(bool boolean) const { return boolean ? "-1" : "0"; }
        std::string operator()(CellError) const { return {}; }
    };
    return std::visit(Visitor{numbers}, value);
}
