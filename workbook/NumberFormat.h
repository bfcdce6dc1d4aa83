// The text a spreadsheet shows for a cell: its value through the cell's number format, as
// LibreOffice Calc shows it (its "save cell contents as shown" CSV export is the reference). Plain
// C++, no Qt. Formats are written in the format-code language of .xlsx and .xls (ECMA-376 Part 1,
// 18.8.31); the .ods reader writes its number:*-style elements as the same codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "CellValue.h"
#include "CivilDate.h"

// The conventions of formats that depend on the locale: the built-in short date, month and day
// names, AM/PM, the system's date formats.
enum class ShownLocale { EnUs, ZhCn };

// The locale the windows and the command line show numbers in unless told otherwise: zh-CN when the
// first set of LC_ALL, LC_TIME and LANG names a Chinese locale (zh...), else en-US.
ShownLocale localeFromEnvironment();

// How a workbook counts its dates: the serial number 0 is the day nullDate (days from 1970-01-01).
// .xlsx and .xls in the 1900 system count from 1899-12-30, with date1904 from 1904-01-01; .ods from
// its table:null-date (1899-12-30 by default). The 1900 system's invented 29 February 1900 (serial
// 60, with serials 1-59 one day later) is how Excel counts; LibreOffice, the reference of what a
// sheet shows, has no such day and shows serial 60 as 1900-02-28, so the readers leave it out when
// they show dates. has1900LeapDay is for serials made from dates (an .ods date-value imported as a
// number) that should count as Excel counts.
struct DateSystem {
    std::int64_t nullDate = -25569; // 1899-12-30
    bool has1900LeapDay = false;
};

// The date system of an .xlsx or .xls workbook: days from 1899-12-30, or from 1904-01-01 with
// date1904; shown as LibreOffice shows them, without the 29 February 1900 of the 1900 system.
inline DateSystem excelDateSystem(bool date1904) {
    return DateSystem{.nullDate = date1904 ? daysFromCivil(1904, 1, 1) : daysFromCivil(1899, 12, 30),
                      .has1900LeapDay = false};
}

struct ShownContext {
    ShownLocale locale = ShownLocale::EnUs;
    DateSystem dates;
};

// value as a cell of format `code` shows it. An empty code is General. Text cells go through the
// format's text section (or "@"); booleans show TRUE / FALSE; error values their text (#N/A,
// #DIV/0! ...).
std::string shownText(const CellValue& value, std::string_view code, const ShownContext& context);

// The code of a built-in format id of .xlsx and .xls (0 General, 1 "0", 2 "0.00", 14 the short date,
// ...), as LibreOffice maps the ids, including the East Asian ones, under locale; empty for an id
// that has none (which shows as General).
std::string builtinFormatCode(int id, ShownLocale locale);

// What a format does to a number that fixed or plain import would write otherwise, for telling
// the user once that the choice changes what the sheet shows.
enum class ShownKind {
    Plain,        // General, or digits that fixed/plain give the same way but for decimals and grouping
    LeadingZeros, // "00000": 123 shows as 00123
    Date,
    Time,
    Percent,
    Currency,
    Other, // fractions, exponents, literal text ...
};
ShownKind shownKind(std::string_view code);
