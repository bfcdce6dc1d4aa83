// The program's picture: capture of a window area, copy, area-averaging scaling, and BMP output
// in the colour depth of the display.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class QWidget;

class CBitmapEx {
public:
    // Empties the object, then copies `area` (client coordinates of `window`, or screen coordinates
    // of the primary screen when window is null) as the window shows it, rendered from the widget
    // itself so that whatever covers it on screen is not taken. Returns false, leaving the object
    // empty, when the area is empty or nothing could be captured.
    bool CaptureWindow(QWidget* window, QRect area);
    // Copies `area` of source 1:1. Returns false and leaves the object as it was when source is empty.
    bool CopyRegion(const CBitmapEx& source, QRect area);
    // Resamples to (int)(W * fx + 0.5) x (int)(H * fy + 0.5) pixels with area averaging
    // (Qt's smooth transformation). Does nothing on an empty object.
    void Scale(float fx, float fy);
    // Writes an uncompressed BMP (BITMAPFILEHEADER + BITMAPINFOHEADER, bottom-up rows) in the bit
    // count that the display depth calls for (1, 4, 8, 24 or 32). The file appears complete or not
    // at all: it is written to a temporary file beside it and renamed over the target. Returns
    // false, leaving any existing file untouched, when the object is empty, the depth is above 32
    // bits (after the message "unKnown"), or the file can't be written.
    bool SaveBmp(const QString& path) const;

    bool isEmpty() const { return m_image.isNull(); }
    const QImage& image() const { return m_image; }
    // Takes a picture drawn elsewhere (pages, symbols); it is held as QImage::Format_RGB32.
    void setImage(const QImage& image);
    // Resolution written into the BMP header, in pixels per metre; 0 (the default) as the display
    // writes it.
    void setPixelsPerMetre(int pixelsPerMetre) { m_pixelsPerMetre = pixelsPerMetre; }

private:
    QImage m_image; // Format_RGB32, null when empty
    int m_pixelsPerMetre = 0;
};
