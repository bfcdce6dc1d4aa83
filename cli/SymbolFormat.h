// The text formats of `tessara encode`, txt and json, as pure functions of a finished encoding.
#pragma once

#include <string>
#include <string_view>

#include "QrEncoder.h"

// Width of the light margin around the symbol in txt output, in modules (ISO/IEC 18004, 6.3.8).
inline constexpr int TXT_QUIET_ZONE = 4;

// "numeric", "alphanumeric", "byte" or "kanji" for MODE_NUMERIC .. MODE_KANJI.
std::string_view modeName(int mode);

// The symbol for a terminal: two module rows per line, quiet zone of TXT_QUIET_ZONE modules on
// every side, every line moduleCount + 8 characters and ended by '\n'. Light modules are drawn
// with block characters (U+2588 full, U+2580 upper half, U+2584 lower half) and dark modules are
// left as spaces, so the symbol reads right on a terminal with light text on a dark background.
// The last line, whose lower half lies below the quiet zone, uses upper halves only.
// encoder must hold a successful EncodeText.
std::string formatTxt(const CQrEncoder& encoder);

// One line of JSON and '\n', without spaces:
// {"version":1,"level":"M","mask":0,"moduleCount":21,"segments":[{"mode":"alphanumeric","length":11}],
//  "modules":["1111111...",...]}
// with "eci":E after "moduleCount" when the encoder wrote an ECI designator E before the data;
// segments is the encoder's final segment table (lengths in text bytes); modules[y] is row y from
// the top, its character x is modules[x][y], '1' dark and '0' light.
// encoder must hold a successful EncodeText.
std::string formatJson(const CQrEncoder& encoder);
