// The control numbers of the main window, the batch window and the About box. Every control keeps
// its number as its objectName (QString::number(id)), by which the tests find it.
#pragma once

namespace ControlIds {

// Save (the default button) and Cancel of both windows; OK of the About box.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// The program's icon, shown in the About box.
inline constexpr int IDR_MAINFRAME = 128;

// The main window.
inline constexpr int IDC_FORECOLOR = 3;
inline constexpr int IDC_BACKIMAGE = 4;
inline constexpr int IDC_LOGO = 5;
inline constexpr int IDC_VERSION = 1001;
inline constexpr int IDC_LEVEL = 1002;
inline constexpr int IDC_ZOOM = 1003;
inline constexpr int IDC_PREVIEW = 1004;
inline constexpr int IDC_TEXT = 1005;
inline constexpr int IDC_LOGOSIZE = 1006;
inline constexpr int IDC_BATCH = 1008;
// The printed symbol: its side in millimetres, the resolution of its pictures, Copy and Print.
inline constexpr int IDC_PRINT_SIZE = 1030;
inline constexpr int IDC_PRINT_DPI = 1031;
inline constexpr int IDC_COPY_SYMBOL = 1032;
inline constexpr int IDC_PRINT_SYMBOL = 1033;
// ECI 26 (UTF-8) before texts beyond ASCII, and the scan check's verdict on the printed symbol.
inline constexpr int IDC_ECI = 1034;
inline constexpr int IDC_SCAN_VERDICT = 1035;

// The batch window. Its help text has the number of the main window's text box.
inline constexpr int IDC_HELP_TEXT = 1005;
inline constexpr int IDC_IMPORT = 1009;
inline constexpr int IDC_LEFT_MARGIN = 1010; // hidden
inline constexpr int IDC_TOP_MARGIN = 1011;  // hidden
inline constexpr int IDC_ROWS = 1012;
inline constexpr int IDC_COLS = 1013;
inline constexpr int IDC_MARGIN = 1014;
inline constexpr int IDC_PAGE_PREVIEW = 1015;
inline constexpr int IDC_PAPER_WIDTH = 1016;
inline constexpr int IDC_PAPER_HEIGHT = 1017;
// The print-ready outputs: all pages as one PDF, printing, and the resolution of the BMP pages.
inline constexpr int IDC_SAVE_PDF = 1018;
inline constexpr int IDC_PRINT_PAGES = 1019;
inline constexpr int IDC_PAGE_DPI = 1020;
// What was imported, and the page the preview shows.
inline constexpr int IDC_IMPORT_SUMMARY = 1040;
inline constexpr int IDC_PREV_PAGE = 1041;
inline constexpr int IDC_PAGE_NUMBER = 1042;
inline constexpr int IDC_NEXT_PAGE = 1043;
// The symbols' version, level and colour, shared with the main window.
inline constexpr int IDC_BATCH_VERSION = 1044;
inline constexpr int IDC_BATCH_LEVEL = 1045;
inline constexpr int IDC_BATCH_FORECOLOR = 1046;
// Label sheets: the sheet and its geometry, fill order, first label, printer offset, lines, test page.
inline constexpr int IDC_LABEL_SHEET = 1047;
inline constexpr int IDC_LABEL_SHEET_INFO = 1048;
inline constexpr int IDC_FILL_ORDER = 1049;
inline constexpr int IDC_START_AT = 1050;
inline constexpr int IDC_OFFSET_X = 1051;
inline constexpr int IDC_OFFSET_Y = 1052;
inline constexpr int IDC_GRID_LINES = 1053;
inline constexpr int IDC_PRINT_TEST_PAGE = 1054;
// Captions under the symbols (none, the text, another column, and that column) and the logo on them.
inline constexpr int IDC_CAPTION = 1055;
inline constexpr int IDC_CAPTION_COLUMN = 1056;
inline constexpr int IDC_BATCH_LOGO = 1057;
// One file per code: the button, the files' format and their names.
inline constexpr int IDC_SAVE_PER_CODE = 1058;
inline constexpr int IDC_PER_CODE_FORMAT = 1059;
inline constexpr int IDC_PER_CODE_NAMING = 1060;
// The import's settings: the sheet, the column, the header rows and the numbers.
inline constexpr int IDC_IMPORT_SHEET = 1061;
inline constexpr int IDC_IMPORT_COLUMN = 1062;
inline constexpr int IDC_IMPORT_SKIP = 1063;
inline constexpr int IDC_IMPORT_NUMBERS = 1064;
// Label sheets: the warning beside the printer offset of labels it moves off the paper.
inline constexpr int IDC_OFFSET_WARNING = 1065;
// Serial numbers and random codes without a workbook: the button, and its dialog's template, start,
// step, count, kind, length and the refusal of its choices.
inline constexpr int IDC_SERIAL = 1066;
inline constexpr int IDC_SERIAL_TEMPLATE = 1067;
inline constexpr int IDC_SERIAL_START = 1068;
inline constexpr int IDC_SERIAL_STEP = 1069;
inline constexpr int IDC_SERIAL_COUNT = 1070;
inline constexpr int IDC_SERIAL_KIND = 1071;
inline constexpr int IDC_SERIAL_LENGTH = 1072;
inline constexpr int IDC_SERIAL_ERROR = 1073;
// The import's templates of the code's text and the caption, and the refusal of either.
inline constexpr int IDC_IMPORT_DATA_TEMPLATE = 1074;
inline constexpr int IDC_IMPORT_CAPTION_TEMPLATE = 1075;
inline constexpr int IDC_IMPORT_TEMPLATE_ERROR = 1076;
// Copies of every label: of the import's, and of the serial numbers'.
inline constexpr int IDC_IMPORT_COPIES = 1077;
inline constexpr int IDC_SERIAL_COPIES = 1078;

} // namespace ControlIds
