// INI profile files: sections and keys match without regard to case, integers are read leniently,
// and a written key replaces its value in place while every other line of the file stays as it was.
#pragma once

#include <string>
#include <string_view>

// The settings file, addressed relative to the current working directory at every access.
inline constexpr char SETTINGS_FILE[] = "./SetInfo.ini";

// Section and key names of the settings file.
namespace SettingsKeys {
inline constexpr char MainInfo[] = "MainInfo";
inline constexpr char Version[] = "Version";
inline constexpr char Level[] = "Level";
inline constexpr char Size[] = "Size";
inline constexpr char LogoSize[] = "LogoSize";
inline constexpr char BatInfo[] = "BatInfo";
inline constexpr char Row[] = "Row";
inline constexpr char Col[] = "Col";
inline constexpr char Dis[] = "Dis";
inline constexpr char Width[] = "Width";
inline constexpr char Hight[] = "Hight"; // sic: the key has always been spelt so
// The program's own choices beyond those of MainInfo and BatInfo.
inline constexpr char Tessara[] = "Tessara";
inline constexpr char PrintSize[] = "PrintSize"; // printed side of the main window's symbol, mm, "30" or "32.5"
inline constexpr char PrintDpi[] = "PrintDpi";   // resolution of its PNG pictures and copies, dots per inch
inline constexpr char PageDpi[] = "PageDpi";     // dpi of the batch window's BMP pages; 0: the preview's size
inline constexpr char Eci[] = "Eci";             // 1: texts beyond ASCII carry ECI 26 (UTF-8); 0 or missing: none
// The batch window's label sheet and the placing of its symbols.
inline constexpr char LabelSheet[] = "LabelSheet"; // name of a preset sheet; empty or missing: the grid
inline constexpr char FillOrder[] = "FillOrder";   // 0 or missing: down the columns; 1: across the rows
inline constexpr char StartAt[] = "StartAt";       // first cell or label of the first page, from 1
inline constexpr char OffsetX[] = "OffsetX";       // printing on a sheet: mm right ("0.5", "-1")
inline constexpr char OffsetY[] = "OffsetY";       // printing on a sheet: mm down
inline constexpr char GridLines[] = "GridLines";   // 0: the grid pages without their lines; 1 or missing: with
inline constexpr char LabelOutlines[] =
    "LabelOutlines"; // 1: a sheet's pages with the label outlines; 0 or missing: without
// The batch window's import: the column of the texts, the header rows left out, how numbers read.
inline constexpr char ImportColumn[] = "ImportColumn";     // 0 or missing: column A, 1: B ...
inline constexpr char ImportSkipRows[] = "ImportSkipRows"; // header rows left out, 0 or missing: none
inline constexpr char ImportNumbers[] = "ImportNumbers";   // 0 or missing: two decimals; 1: plain; 2: as shown
// Its templates of the code's text and of the caption; empty or missing: the column as it is, no caption of its own.
inline constexpr char ImportDataTemplate[] = "ImportDataTemplate";
inline constexpr char ImportCaptionTemplate[] = "ImportCaptionTemplate";
inline constexpr char ImportCopies[] = "ImportCopies"; // labels of every row, side by side; missing: 1
// The batch window's 序列号: serial numbers of a template, or random codes, without a workbook.
inline constexpr char SerialTemplate[] = "SerialTemplate"; // missing: "{n}"
inline constexpr char SerialStart[] = "SerialStart";       // {n} of the first, missing: 1
inline constexpr char SerialStep[] = "SerialStep";         // from each to the next, missing: 1
inline constexpr char SerialCount[] = "SerialCount";       // how many, missing: 100
inline constexpr char SerialRandom[] = "SerialRandom";     // 1: random codes; 0 or missing: serial numbers
inline constexpr char SerialLength[] = "SerialLength";     // characters of a random code, missing: 8
inline constexpr char SerialCopies[] = "SerialCopies";     // labels of each, side by side; missing: 1
// Captions under the batch window's symbols, and the main window's logo on them.
inline constexpr char Caption[] = "Caption";             // 0 or missing: none; 1: the text; 2: another column
inline constexpr char CaptionColumn[] = "CaptionColumn"; // that column, 0: A, 1: B ... (missing: B)
inline constexpr char BatchLogo[] = "BatchLogo";         // 1: the logo on every symbol; 0 or missing: none
// The batch window's one file per code.
inline constexpr char PerCodeFormat[] = "PerCodeFormat"; // 0 or missing: PNG, 1: SVG, 2: PDF, 3: BMP
inline constexpr char PerCodeNaming[] = "PerCodeNaming"; // 0 or missing: by row (0001.png), 1: by text
// The folder each file dialog last chose in, where it opens next time; missing: the working folder.
inline constexpr char LastSaveFolder[] = "LastSaveFolder";       // the main window's 保存
inline constexpr char LastPictureFolder[] = "LastPictureFolder"; // its 背景图
inline constexpr char LastLogoFolder[] = "LastLogoFolder";       // its 商标
inline constexpr char LastImportFolder[] = "LastImportFolder";   // the batch window's 导入
inline constexpr char LastPagesFolder[] = "LastPagesFolder";     // its 保存 (the folder of the pages)
inline constexpr char LastPdfFolder[] = "LastPdfFolder";         // its 保存PDF
inline constexpr char LastPerCodeFolder[] = "LastPerCodeFolder"; // its 逐个保存
} // namespace SettingsKeys

// The value of key in section as an integer: optional spaces, an optional sign and decimal digits
// up to the first other character. A missing or unreadable file, section or key gives
// defaultValue; a value that doesn't begin with a number gives 0.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::string& path = SETTINGS_FILE);

// The value of key in section as text: blanks around it removed, and a pair of matching quotes
// around it too. A missing or unreadable file, section or key gives defaultValue.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    const std::string& path = SETTINGS_FILE);

// Writes key=value into section: replaces the value in place, or adds the key at the end of its
// section, or the section at the end of the file, creating the file if needed. The file is
// replaced through a temporary file, so it is never left half-written; a symbolic link in its
// place is replaced by the new file, and the file it named stays as it was. Returns false, with the
// file unchanged, when it can't be written.
bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::string& path = SETTINGS_FILE);

// Writes the integer formatted as "%d" without regard to the locale.
bool WritePrivateProfileInt(std::string_view section, std::string_view key, int value,
                            const std::string& path = SETTINGS_FILE);
