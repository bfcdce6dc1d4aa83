// Text conversions shared by the workbook readers. Everything here produces UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Appends one code point; surrogates and values beyond U+10FFFF become U+FFFD.
void appendUtf8(std::string& out, std::uint32_t codePoint);

// Appends UTF-16 code units, pairing surrogates; a lone surrogate becomes U+FFFD.
// `pendingHigh` carries a high surrogate from one call to the next (0 when none): pass the same
// variable to consecutive calls for one string and call flushUtf16 at its end.
void appendUtf16Unit(std::string& out, std::uint16_t unit, std::uint16_t& pendingHigh);
void flushUtf16(std::string& out, std::uint16_t& pendingHigh);

// Decodes the _xHHHH_ escapes of Office Open XML strings (a UTF-16 code unit in four hex digits;
// "_x005F_" stands for the underscore itself) and appends the result.
void appendUnescapedXString(std::string& out, std::string_view text);

// Returns the byte offset of the first byte that is not part of well-formed UTF-8, or npos.
std::size_t findInvalidUtf8(std::string_view text);
