// The formats that Save writes and how a file name and the save dialog's filter choose one.
#pragma once

#include <QString>
#include <optional>

enum class SaveFormat {
    Bmp, // the preview as the window shows it, scaled by the zoom
    Png, // the printed symbol, a picture at the chosen resolution
    Svg, // the printed symbol as vectors, at the chosen size
    Pdf, // the printed symbol as vectors on a page of the chosen size
};

// The filters of the save dialog in Qt syntax and the windows' language, BMP first (the one
// selected when it opens): "位图格式(*.bmp);;PNG 图片(*.png);;SVG 矢量图(*.svg);;PDF 文档(*.pdf)".
QString saveFilters();

// The format of a filter as saveFilters() writes it; any other text is BMP.
SaveFormat formatOfFilter(const QString& filter);

// The format that the name's suffix names, without regard to case ("a.PNG" is PNG); nothing for
// any other suffix or none.
std::optional<SaveFormat> formatOfName(const QString& path);

// The suffix of a format, without the dot: "bmp", "png", "svg", "pdf".
QString suffixOf(SaveFormat format);

// The format a save writes: the one the typed name names, else the filter's.
SaveFormat chosenFormat(const QString& path, const QString& filter);

// The name a file of `format` is written under: path itself when its suffix is the format's (in
// any case), else path with "." and the format's suffix appended ("a.jpg" -> "a.jpg.png"), so that
// no file carries a suffix that names another format than its own.
QString savedFileName(const QString& path, SaveFormat format);
