// The figures of a printed symbol that the command line checks and the picture code uses. No Qt:
// the light command line includes it too.
#pragma once

// Light quiet zone on every side, in modules (ISO/IEC 18004, 6.3.8).
inline constexpr int PRINT_QUIET_ZONE = 4;
// Printed side of the symbol with its quiet zone, in millimetres.
inline constexpr double DEFAULT_PRINT_SIZE_MM = 30.0;
inline constexpr double MIN_PRINT_SIZE_MM = 5.0;
inline constexpr double MAX_PRINT_SIZE_MM = 1000.0;
// Resolution of raster pictures, in dots per inch.
inline constexpr int DEFAULT_PRINT_DPI = 300;
inline constexpr int MIN_PRINT_DPI = 72;
inline constexpr int MAX_PRINT_DPI = 2400;
// Largest side of a raster picture of the symbol, in pixels: 8192 x 8192 pixels of 32 bits are
// 256 MiB while the picture is drawn.
inline constexpr int MAX_PRINT_PICTURE_SIDE = 8192;
// Side of the logo as a share of the symbol's side without its quiet zone, in per cent.
inline constexpr int DEFAULT_LOGO_PERCENT = 20;
inline constexpr int MAX_LOGO_PERCENT = 40;
