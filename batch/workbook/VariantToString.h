// The text that a cell value becomes in the batch list.
#pragma once

#include <string>

#include "CellValue.h"

// empty           -> ""
// number          -> "%.2f" written without regard to the locale ("3.14", "12.00", "-0.50")
// text            -> unchanged
// boolean         -> "-1" for true, "0" for false
// error           -> ""
std::string VariantToString(const CellValue& value);

// "%.2f" of a double with '.' as the decimal point whatever the C or C++ locale.
std::string formatFixed2(double value);
