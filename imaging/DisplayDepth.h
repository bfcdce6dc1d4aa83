// Bits per pixel of the display, which decide the bit count of saved BMP files.
#pragma once

#include <functional>

namespace DisplayDepth {

// The depth in bits per pixel (colour planes times bits per plane) as the provider answers it.
// Without a provider: the primary screen's depth when a GUI application runs, else 24.
int current();

// Installs the provider: the windows answer from the primary screen, the command line from
// --depth, tests with a fixed value. An empty function restores the default.
void setProvider(std::function<int()> provider);

// Shorthand for a provider that always answers `bits`.
void setFixed(int bits);

} // namespace DisplayDepth
