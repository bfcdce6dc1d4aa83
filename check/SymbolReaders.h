// The two readers of the symbol check, each an independent decoder used as a black box: zxing-cpp
// and zbar. Each reads the grey pixels of the symbol's region and says what it shows: the text after
// its own guess of the character set (or its ECI), as a phone's reader would show it.
#pragma once

#include "ModuleSampler.h"
#include "SymbolCheck.h"

// zxing-cpp's reading of the region: the cheapest search first (the region as a pure symbol, square
// to the pixels), then its search and its harder search.
ReaderReading readWithZxing(const GreyRegion& region, const SymbolText& text);

// The pixels a module that zbar is given at most: a region of larger modules (modulePixels, the
// shorter side) is shrunk by a whole factor to at least this many.
inline constexpr int ZBAR_MODULE_PIXELS = 8;

// zbar's reading of the region (its QR Code reader alone; one scanner a thread). Bytes of no
// character set are read as zbar's binary data, unconverted.
ReaderReading readWithZbar(const GreyRegion& region, const SymbolText& text, double modulePixels);
