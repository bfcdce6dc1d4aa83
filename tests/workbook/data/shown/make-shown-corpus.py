#!/usr/bin/python3
"""Writes shown-corpus.xlsx: one sheet, one value per row in column A with its number format, the
format code in column B and what the row is about in column C. Row 1 is a header."""
import sys

import xlsxwriter

# (value, format, description); a format given as an int is a built-in format id.
ROWS = [
    # General, as the sheet's Standard format shows it
    (0, "General", "zero"),
    (123, "General", "integer"),
    (-45.5, "General", "negative decimal"),
    (1 / 3, "General", "one third: 15 significant digits"),
    (2 / 3, "General", "two thirds: rounded at 15 digits"),
    (0.1 + 0.2, "General", "0.1 + 0.2"),
    (1e20, "General", "1E20"),
    (123456789012345, "General", "15-digit integer"),
    (1234567890123456, "General", "16-digit integer"),
    (12345678901234567890, "General", "20-digit integer"),
    (99999999999, "General", "11 nines"),
    (123456789012.5, "General", "12 integer digits and a half"),
    (0.0001, "General", "0.0001"),
    (0.00001, "General", "1E-5"),
    (1.5e-10, "General", "very small number"),
    (-1e-300, "General", "tiny negative"),
    (-0.0, "General", "negative zero"),
    (1e15, "General", "1E15"),
    (1e16, "General", "1E16"),
    (1.23456789e-7, "General", "small number with digits"),
    (1.5e-9, "General", "small number still in decimals"),
    (1.23456789e-9, "General", "small number too long for decimals"),
    (1428571428571428.5, "General", "16 integer digits and a half"),
    (9007199254740992, "General", "2^53"),
    # digit placeholders
    (123, "00000", "leading zeros"),
    (4711, "000000", "six digits"),
    (1234567, "00000", "more digits than placeholders"),
    (-42, "00000", "negative with leading zeros"),
    (1002, "#,##0.00", "grouping and two decimals"),
    (-1234567.891, "#,##0.00", "negative grouping"),
    (19.999, "0.00", "rounds up to 20.00"),
    (0.125, "0.00", "halfway 0.125"),
    (0.135, "0.00", "halfway 0.135"),
    (2.5, "0", "halfway 2.5"),
    (3.5, "0", "halfway 3.5"),
    (-2.5, "0", "negative halfway"),
    (1.005, "0.00", "1.005 stored below the half"),
    (-0.001, "0.00", "negative rounding to zero"),
    (-0.0, "0.00", "negative zero, two decimals"),
    (0.5, "#.##", "no integer digit"),
    (12, "#.##", "point without decimals"),
    (1.5, "0.0#", "optional second decimal"),
    (1.25, "0.0#", "optional second decimal used"),
    (3.14159, "?.???", "question marks"),
    (12.5, "??.??", "question marks pad with spaces"),
    (0, "#", "zero through #"),
    (0, "#,###", "zero through #,###"),
    (1234567, "#,##0", "grouping"),
    (123456789, "#,", "scaling by thousand"),
    (123456789, "#,##0.0,,", "scaling by million"),
    (123456789, "0.0,,\"M\"", "millions with a letter"),
    (1234567890123456789, "0", "19-digit integer"),
    (123456789012345678, "#,##0", "18-digit integer grouped"),
    (5551234, "000-0000", "literal inside the digits"),
    (123456789, "000-00-0000", "a number written in groups"),
    # percent
    (0.125, "0.00%", "percent"),
    (0.5, "0%", "percent no decimals"),
    (-0.0375, "0.0%", "negative percent"),
    (1.5, "#,##0%", "percent over 100"),
    # exponent
    (123456, "0.00E+00", "exponent"),
    (0.000123, "0.00E+00", "negative exponent"),
    (-123456, "0.00E+00", "negative number exponent"),
    (123456, "0.00E-00", "E- with positive exponent"),
    (0.000123, "0.00E-00", "E- with negative exponent"),
    (123456, "##0.0E+0", "engineering"),
    (1e100, "0.000E+00", "three-digit exponent"),
    (0, "0.00E+00", "zero exponent"),
    (12345, "00.00E+00", "two integer digits"),
    # fractions
    (0.75, "# ?/?", "three quarters"),
    (1.75, "# ?/?", "mixed fraction"),
    (0.3333333, "# ??/??", "thirds, two digits"),
    (3.14159, "# ??/??", "pi, two digits"),
    (3.14159, "# ???/???", "pi, three digits"),
    (0.625, "?/8", "eighths"),
    (1.625, "# ?/8", "mixed eighths"),
    (2, "# ?/?", "whole number in a fraction"),
    (0, "# ?/?", "zero in a fraction"),
    (-1.5, "# ?/?", "negative fraction"),
    (1.75, "?/?", "improper fraction"),
    (0.01, "# ?/?", "too small for one digit"),
    # literal text, spacing, fill
    (42, "0 \"pcs\"", "quoted text"),
    (42, "\\#0", "escaped character"),
    (5, "\"No. \"00", "text before digits"),
    (1234.5, "[$¥-804]#,##0.00", "yuan tag"),
    (1234.5, "#,##0.00 [$€-407]", "euro tag after"),
    (1234.5, "[$$-409]#,##0.00", "dollar tag"),
    (1234.5, "\"$\"#,##0.00", "dollar literal"),
    (-1234.5, "\"$\"#,##0.00_);(\"$\"#,##0.00)", "accounting negative in brackets"),
    (1234.5, "\"$\"#,##0.00_);(\"$\"#,##0.00)", "accounting positive with space"),
    (1234.5, "_(\"$\"* #,##0.00_)", "fill with spaces"),
    (12, "0*-", "fill with dashes"),
    (12, "**0", "fill with stars"),
    # sections and conditions
    (5, "0.00;[Red]-0.00;\"zero\"", "positive of three sections"),
    (-5, "0.00;[Red]-0.00;\"zero\"", "negative of three sections"),
    (0, "0.00;[Red]-0.00;\"zero\"", "zero of three sections"),
    (-5, "0.00;(0.00)", "negative section without sign"),
    (-5, "0;;", "empty negative section"),
    (0, "0;-0;;@", "empty zero section"),
    (150, "[>100]\"big \"0;\"small \"0", "condition met"),
    (50, "[>100]\"big \"0;\"small \"0", "condition not met"),
    (-50, "[>100]\"big \"0;\"small \"0", "condition not met, negative"),
    (150, "[>100]0.0;[<0]\"neg \"0;\"else \"0", "two conditions, first"),
    (-3, "[>100]0.0;[<0]\"neg \"0;\"else \"0", "two conditions, second"),
    (7, "[>100]0.0;[<0]\"neg \"0;\"else \"0", "two conditions, else"),
    (7, "[Blue]0", "colour ignored"),
    (7, "[Color12]0", "numbered colour ignored"),
    (-5, "[<0]\"n\"0;0", "first section for negatives"),
    (-5, "[<=-1]\"n\"0;\"p\"0", "first section condition keeps the sign"),
    (-5, "\"x\"", "negative without digits"),
    (0.5, "#", "rounds up to one"),
    (10, "0.#", "no decimals left"),
    (12, "#,##0,", "scaled to zero"),
    (1234, "#,##0.00E+00", "grouped exponent"),
    (0.12345, "0.00%%", "two percent signs"),
    (1234, "\"-\"#", "literal minus"),
    (12.5, "# #/#", "hash numerator"),
    (3.14159, "# ?/10", "tenths"),
    (0.999, "# ?/?", "rounds to whole"),
    (12, "0.00 \"abc\" 0", "decimals across text"),
    # dates
    (45356, "yyyy-mm-dd", "ISO date"),
    (45356, "d/m/yy", "day month year"),
    (45356, "yyyy\"年\"m\"月\"d\"日\"", "Chinese date"),
    (45356, "yyyy年m月d日", "Chinese date unquoted"),
    (45356, "y yy yyy yyyy", "year lengths"),
    (45356, "m mm mmm mmmm mmmmm", "month lengths"),
    (45356, "d dd ddd dddd", "day lengths"),
    (45356, "[$-409]mmmm d, yyyy", "English month name tag"),
    (45356, "[$-804]mmmm d, yyyy", "Chinese month name tag"),
    (45356, "[$-804]dddd", "Chinese day name tag"),
    (45356, "dddd, mmmm dd, yyyy", "long date"),
    (45356.5732638889, "yyyy-mm-dd hh:mm:ss", "date and time"),
    (1, "yyyy-mm-dd", "serial 1"),
    (59, "yyyy-mm-dd", "serial 59"),
    (60, "yyyy-mm-dd", "serial 60: 1900-02-29"),
    (61, "yyyy-mm-dd", "serial 61"),
    (0, "yyyy-mm-dd", "serial 0"),
    (-1, "yyyy-mm-dd", "negative serial: before 1900"),
    (-36522, "yyyy-mm-dd", "1800"),
    (2958465, "yyyy-mm-dd", "9999-12-31"),
    (45351, "ddd mmm d", "leap year February 29"),
    # times
    (0.5732638889, "hh:mm:ss", "time"),
    (0.5732638889, "h:mm AM/PM", "time AM/PM"),
    (0.0416666667, "h:mm AM/PM", "1 AM"),
    (0, "h:mm AM/PM", "midnight AM/PM"),
    (0.5, "h:mm AM/PM", "noon AM/PM"),
    (0.5732638889, "h:mm:ss A/P", "time A/P"),
    (0.5732638889, "h:mm:ss a/p", "time a/p"),
    (0.5732638889, "h:mm", "minutes after hours"),
    (0.5732638889, "mm:ss", "minutes before seconds"),
    (0.5732638889, "h \"h\" m \"min\"", "minutes after hour with text"),
    (1.5, "[h]:mm:ss", "elapsed hours over 24"),
    (1.5, "[mm]:ss", "elapsed minutes"),
    (0.0123, "[ss]", "elapsed seconds"),
    (30.25, "[h]:mm", "elapsed 726 hours"),
    (0.5732638889, "hh:mm:ss.000", "milliseconds"),
    (0.00001234, "ss.00", "hundredths"),
    (0.5732638889, "h:mm:ss.0", "tenths"),
    (0.99999999, "hh:mm:ss", "rounds to next day"),
    (0.99999999, "yyyy-mm-dd hh:mm", "rounding into next day with date"),
    (45356.999999, "yyyy-mm-dd hh:mm:ss", "date rounding"),
    (-0.25, "hh:mm", "negative time"),
    (0.5 + 0.6 / 86400, "hh:mm:ss", "time of day is not rounded up"),
    (0.5 + 0.9 / 86400, "[h]:mm:ss", "elapsed time is rounded"),
    (0.00001234, "mm:ss.0", "tenths rounded within the second"),
    (45356.25, "[$-F800]dddd, mmmm dd, yyyy", "system long date"),
    (45356.25, "[$-F400]h:mm:ss AM/PM", "system time"),
    (45356, "yyyyy mmmmmm ddddd", "overlong date parts"),
    (45356, "aaa aaaa nn nnn", "day names by a and n"),
    (1.5, "[h]", "elapsed hours alone"),
    (-1.5, "[h]:mm", "negative elapsed hours"),
    # built-in ids
    (1234.567, 0, "id 0"),
    (1234.567, 1, "id 1"),
    (1234.567, 2, "id 2"),
    (1234.567, 3, "id 3"),
    (1234.567, 4, "id 4"),
    (-1234.567, 5, "id 5"),
    (-1234.567, 6, "id 6"),
    (-1234.567, 7, "id 7"),
    (-1234.567, 8, "id 8"),
    (0.1234, 9, "id 9"),
    (0.1234, 10, "id 10"),
    (1234.567, 11, "id 11"),
    (1.25, 12, "id 12"),
    (1.3, 13, "id 13"),
    (45356.5732638889, 14, "id 14"),
    (45356.5732638889, 15, "id 15"),
    (45356.5732638889, 16, "id 16"),
    (45356.5732638889, 17, "id 17"),
    (45356.5732638889, 18, "id 18"),
    (45356.5732638889, 19, "id 19"),
    (45356.5732638889, 20, "id 20"),
    (45356.5732638889, 21, "id 21"),
    (45356.5732638889, 22, "id 22"),
    (45356.5732638889, 27, "id 27"),
    (45356.5732638889, 28, "id 28"),
    (45356.5732638889, 29, "id 29"),
    (45356.5732638889, 30, "id 30"),
    (45356.5732638889, 31, "id 31"),
    (45356.5732638889, 32, "id 32"),
    (45356.5732638889, 33, "id 33"),
    (45356.5732638889, 34, "id 34"),
    (45356.5732638889, 35, "id 35"),
    (45356.5732638889, 36, "id 36"),
    (-1234.567, 37, "id 37"),
    (-1234.567, 38, "id 38"),
    (-1234.567, 39, "id 39"),
    (-1234.567, 40, "id 40"),
    (-1234.567, 41, "id 41"),
    (-1234.567, 42, "id 42"),
    (-1234.567, 43, "id 43"),
    (-1234.567, 44, "id 44"),
    (0.5732638889, 45, "id 45"),
    (1.5732638889, 46, "id 46"),
    (0.00001234, 47, "id 47"),
    (123456, 48, "id 48"),
    (45356.5732638889, 50, "id 50"),
    (45356.5732638889, 51, "id 51"),
    (45356.5732638889, 52, "id 52"),
    (45356.5732638889, 53, "id 53"),
    (45356.5732638889, 54, "id 54"),
    (45356.5732638889, 55, "id 55"),
    (45356.5732638889, 56, "id 56"),
    (45356.5732638889, 57, "id 57"),
    (45356.5732638889, 58, "id 58"),
]

TEXTS = [
    ("SKU-7", "@", "text in a text format"),
    ("0123", "General", "digits as text"),
    ("abc", "0.00", "text in a number format"),
    ("abc", "0.00;-0.00;0;\"[\"@\"]\"", "text section"),
    ("abc", "\"text: \"@", "text with a literal"),
    ("abc", "@ \"x\" @", "text twice"),
    ("abc", "0;0;0;\"t\"", "text section without @"),
    ("abc", "yyyy", "text in a date format"),
    ("", "General", "empty text"),
]

FORMULAS = [
    ("=NA()", "#N/A", "error #N/A"),
    ("=1/0", "#DIV/0!", "error #DIV/0!"),
    ('="a"+1', "#VALUE!", "error #VALUE!"),
    ("=NOSUCHNAME()", "#NAME?", "error #NAME?"),
    ("=1=1", True, "boolean TRUE"),
    ("=1=2", False, "boolean FALSE"),
]


def main(path):
    book = xlsxwriter.Workbook(path)
    sheet = book.add_worksheet("Sheet1")
    formats = {}

    def fmt(code):
        if code not in formats:
            formats[code] = book.add_format({"num_format": code})
        return formats[code]

    sheet.write_row(0, 0, ["value", "format", "case"])
    row = 1
    for value, code, description in ROWS:
        sheet.write_number(row, 0, value, fmt(code))
        sheet.write_string(row, 1, str(code))
        sheet.write_string(row, 2, description)
        row += 1
    for value, code, description in TEXTS:
        if value:
            sheet.write_string(row, 0, value, fmt(code))
        else:
            sheet.write_blank(row, 0, None, fmt(code))
        sheet.write_string(row, 1, code)
        sheet.write_string(row, 2, description)
        row += 1
    for formula, value, description in FORMULAS:
        sheet.write_formula(row, 0, formula, None, value)
        sheet.write_string(row, 1, "General")
        sheet.write_string(row, 2, description)
        row += 1
    for value, description in [(True, "boolean cell TRUE"), (False, "boolean cell FALSE")]:
        sheet.write_boolean(row, 0, value)
        sheet.write_string(row, 1, "General")
        sheet.write_string(row, 2, description)
        row += 1
    for value, code, description in [(True, "0.00", "boolean in a number format"),
                                     (True, "\"yes\";\"yes\";\"no\"", "boolean through sections"),
                                     (False, "yyyy-mm-dd", "boolean in a date format")]:
        sheet.write_boolean(row, 0, value, fmt(code))
        sheet.write_string(row, 1, code)
        sheet.write_string(row, 2, description)
        row += 1
    sheet.write_formula(row, 0, "=NA()", fmt("0.00"), "#N/A")
    sheet.write_string(row, 1, "0.00")
    sheet.write_string(row, 2, "error in a number format")
    book.close()


if __name__ == "__main__":
    main(sys.argv[1])
