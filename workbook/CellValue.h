// One cell's value as a workbook holds it, before it becomes text.
#pragma once

#include <string>
#include <variant>

// An error value (#N/A, #DIV/0! ...). The code is the file's own and is kept only for diagnostics.
struct CellError {
    int code = 0;
};

// The alternatives, in index order:
//   std::monostate  empty cell (or a formula without a cached result)
//   double          number; dates and times are their serial numbers in the workbook's date system
//   std::string     text, UTF-8
//   bool            boolean
//   CellError       error
using CellValue = std::variant<std::monostate, double, std::string, bool, CellError>;
