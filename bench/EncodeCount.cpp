// A fixed amount of encoding for instruction counts: `tessara_encode_count a|d N` encodes input
// (a) "HELLO WORLD" at level M or (d) 2953 pseudo-random lowercase letters at level L (version
// 40-L, full) N times on one object, then prints the version, the mask and a hash of the modules.
// Under callgrind, (Ir of N = 11 - Ir of N = 1) / 10 is the cost of one EncodeText on a reused
// object, start-up and the first call's cold tables left out (bench/run-speed-bench.sh).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "QrEncoder.h"

int main(int argc, char** argv) {
    if (argc != 3 || (argv[1][0] != 'a' && argv[1][0] != 'd')) {
        std::fputs("usage: tessara_encode_count a|d N\n", stderr);
        return 2;
    }
    std::string text = "HELLO WORLD";
    int level = 1;
    if (argv[1][0] == 'd') {
        text.clear();
        std::uint32_t state = 12345;
        for (int i = 0; i < 2953; ++i) {
            state = state * 1103515245u + 12345u;
            text.push_back(static_cast<char>('a' + (state >> 16) % 26));
        }
        level = 0;
    }
    const int count = std::atoi(argv[2]);
    const auto encoder = std::make_unique_for_overwrite<CQrEncoder>();
    for (int i = 0; i < count; ++i) {
        if (!encoder->EncodeText(text.c_str(), 0, level, KanjiMode::Off))
            return 1;
    }
    std::uint64_t hash = 1469598103934665603u;
    for (const auto& column : encoder->modules)
        for (const std::uint8_t module : column)
            hash = (hash ^ module) * 1099511628211u;
    std::printf("version %d mask %d modules %016llx\n", encoder->version, encoder->maskPattern,
                static_cast<unsigned long long>(hash));
    return 0;
}
