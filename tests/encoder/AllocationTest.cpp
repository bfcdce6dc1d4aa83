// EncodeText works in the encoder object alone: no heap allocation while it runs.
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "QrEncoder.h"

namespace {
std::atomic<long> allocations{0};
std::atomic<bool> counting{false};
} // namespace

// The replacements pair malloc with free; GCC 12 takes the free inside operator delete for a
// mismatch with operator new.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    if (counting)
        ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

TEST(EncoderAllocation, EncodeTextAllocatesNothing) {
    const std::string texts[] = {"HELLO WORLD", std::string(2953, 'a'), std::string(7089, '7'),
                                 "\xE4\xB8\xAD\xE6\x96\x87 mixed 123 ABC", std::string(8000, 'x')};
    auto encoder = std::make_unique<CQrEncoder>();
    for (const std::string& text : texts) {
        for (int level = 0; level < 4; ++level) {
            allocations = 0;
            counting = true;
            encoder->EncodeText(text.c_str(), 0, level, KanjiMode::Off);
            encoder->EncodeText(text.c_str(), 0, level);
            counting = false;
            EXPECT_EQ(allocations.load(), 0) << text.size() << " bytes at level " << level;
        }
    }
}

} // namespace
