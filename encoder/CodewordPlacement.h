// The path of the codeword bits through the symbol (ISO/IEC 18004, 7.7.3), shared by the encoder,
// which places the bits along it, and by anyone who needs to know which codeword a module carries
// (the symbol checker maps misread modules back to codewords with it).
#pragma once

// Walks the two-module strips from the right edge, upwards first and turning at each edge, the
// right module of a row before the left one, the timing column 6 left out, and calls
// f(x, y, bit) for each module that isFunction(x, y) does not claim, bit counting 0, 1, 2 ... up
// to totalBits - 1. Bit k is bit 7 - k % 8 (most significant first) of codeword k / 8. The
// modules after the last bit (the remainder bits) are not visited. n is the moduleCount.
template <typename IsFunction, typename F>
void forEachCodewordModule(int n, int totalBits, IsFunction&& isFunction, F&& f) {
    int placed = 0;
    bool upwards = true;
    for (int right = n - 1; right >= 1 && placed < totalBits; right -= 2) {
        if (right == 6)
            right = 5;
        for (int i = 0; i < n; ++i) {
            const int y = upwards ? n - 1 - i : i;
            for (int x = right; x >= right - 1; --x) {
                if (isFunction(x, y))
                    continue;
                if (placed == totalBits)
                    return;
                f(x, y, placed);
                ++placed;
            }
        }
        upwards = !upwards;
    }
}
