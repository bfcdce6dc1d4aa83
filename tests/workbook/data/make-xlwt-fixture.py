#!/usr/bin/python3
# Writes xlwt-mixed.xls, a workbook from an independent BIFF8 writer (Debian's python3-xlwt), for
# XlsReaderTest. Run once from this folder; the file is committed, so the tests need no xlwt.
import datetime
import xlwt

book = xlwt.Workbook(encoding="utf-8")
other = book.add_sheet("Data")
other.write(0, 0, "wrong sheet")
sheet = book.add_sheet("Sheet1")
date_style = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm")
bold = xlwt.easyxf("font: bold on")
sheet.write(0, 0, "abc")
sheet.write(1, 0, 12)
sheet.write(2, 0, 3.14159)
sheet.write(3, 0, True)
sheet.write(4, 0, False)
sheet.write(5, 0, datetime.datetime(2023, 3, 15, 12, 0), date_style)
sheet.write(6, 0, "你好")
sheet.write(7, 0, "x" * 9000 + "end")  # longer than one record: the table continues
sheet.write(9, 0, None, bold)  # a formatted empty cell
sheet.write(10, 0, 1234567)
sheet.write(11, 0, -0.5)
sheet.row(12).set_cell_error(0, "#DIV/0!")
sheet.write(13, 0, "  ")
sheet.write(20, 1, "column B only")
book.save("xlwt-mixed.xls")
