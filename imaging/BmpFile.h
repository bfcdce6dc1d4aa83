// BMP files: the bytes of an uncompressed BMP (BITMAPFILEHEADER + BITMAPINFOHEADER, colour table,
// bottom-up rows), apart from any file. CBitmapEx::SaveBmp writes them for the display's depth;
// the command line and the batch write them for a chosen one.
#pragma once

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <string>

// The bit counts a BMP file may have.
inline constexpr int BMP_BIT_COUNTS[] = {1, 4, 8, 24, 32};

// Bits per pixel of the file for a display of `depth` bits (1, 4, 8, 24 or 32, the smallest that
// holds the depth); 0 when no BMP bit count fits (above 32).
int bmpBitCountForDepth(int depth);

// Size in bytes of the BMP file of a width x height picture at bitCount (1, 4, 8, 24 or 32).
std::int64_t bmpFileSize(int width, int height, int bitCount);

// The colour that a pixel of `colour` is stored as at bitCount: below 24 bits the nearest entry of
// the file's colour table (squared RGB distance, the lower index on a tie), else the colour itself.
// The colour tables: 1 bit black and white; 4 bits the 16 colours of the display's default
// palette; 8 bits its 20 static colours, a 6 x 6 x 6 colour cube and a grey ramp.
QRgb bmpStoredColour(QRgb colour, int bitCount);

// The whole BMP file of image at bitCount, with pixelsPerMetre (0 when unknown) as its resolution.
// Empty when image is null, bitCount is not a BMP bit count, the file would pass the 4 GiB that its
// header can describe, or the memory for it can't be had.
QByteArray bmpFileBytes(const QImage& image, int bitCount, int pixelsPerMetre = 0);
// The same file written into out (its bytes replaced). False, out empty, where bmpFileBytes is empty.
bool bmpFileInto(std::string& out, const QImage& image, int bitCount, int pixelsPerMetre = 0);
