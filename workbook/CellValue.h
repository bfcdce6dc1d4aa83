// One cell's value as a workbook holds it, before it becomes text.
#pragma once

#include <string>
#include <variant>

// An error value (#N/A, #DIV/0! ...): its text as the file writes it (.xlsx, .ods), or empty with
// the BIFF code of .xls (#NULL! 0x00, #DIV/0! 0x07, #VALUE! 0x0F, #REF! 0x17, #NAME? 0x1D, #NUM! 0x24,
// #N/A 0x2A), which shownText turns into the same texts.
struct CellError {
    int code = 0;
    std::string text{};
};

// The alternatives, in index order:
//   std::monostate  empty cell (or a formula without a cached result)
//   double          number; dates and times are their serial numbers in the workbook's date system
//   std::string     text, UTF-8
//   bool            boolean
//   CellError       error
using CellValue = std::variant<std::monostate, double, std::string, bool, CellError>;
