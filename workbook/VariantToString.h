// The text that a cell value becomes in the batch list.
#pragma once

#include <string>

#include "CellValue.h"

// How a number cell becomes text.
enum class NumberStyle {
    Fixed, // "%.2f": 1002 -> "1002.00", 3.5 -> "3.50"
    Plain, // as the number is: 1002 -> "1002", 3.5 -> "3.5", 0.1 -> "0.1", 1e16 -> "10000000000000000"
    Shown, // as the spreadsheet shows the cell, through its number format (NumberFormat.h); every
           // cell, not only numbers: TRUE, #N/A ... VariantToString treats it as Plain.
};

// empty           -> ""
// number          -> "%.2f" written without regard to the locale ("3.14", "12.00", "-0.50")
// text            -> unchanged
// boolean         -> "-1" for true, "0" for false
// error           -> ""
std::string VariantToString(const CellValue& value);
// The same, with numbers in the given style; only numbers differ from VariantToString.
std::string VariantToString(const CellValue& value, NumberStyle numbers);

// "%.2f" of a double with '.' as the decimal point whatever the C or C++ locale.
std::string formatFixed2(double value);

// A double written plainly, with '.' whatever the locale: whole numbers without a decimal point,
// others with the fewest decimals that read back as the same double, never with an exponent
// (1e300 gives its 301 digits). -0 gives "0".
std::string formatPlain(double value);
