// EncodeText on arbitrary bytes. Input: byte 0 picks the requested version (-1 .. 41), byte 1 the
// level (-1 .. 4), byte 2 the Kanji classification; the rest, up to the first NUL, is the text.
// Every success must leave a well-formed symbol; one input in 64 with a short text is also read
// back by zxing-cpp and must give the text's bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "QrEncoder.h"
#include "SymbolReader.h"

namespace {

using fuzzsupport::check;

constexpr int PixelsPerModule = 3;
constexpr std::size_t MaxDecodedText = 400;

bool decodesTo(const CQrEncoder& enc, const std::string& text) {
    const testkit::SymbolReading reading = testkit::readModules(enc, {.quietZone = 4, .scale = PixelsPerModule});
    return reading.valid && reading.bytes == text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    const int requestedVersion = data[0] % 43 - 1;
    const int level = data[1] % 6 - 1;
    const KanjiMode kanji = (data[2] & 1) ? KanjiMode::ShiftJis : KanjiMode::Off;
    const char* textBegin = reinterpret_cast<const char*>(data + 3);
    const std::string text(textBegin, strnlen(textBegin, size - 3));

    // One record for the whole run, filled with garbage first: EncodeText must need no
    // initialisation and must clear what an earlier call left.
    static const std::unique_ptr<CQrEncoder> enc = std::make_unique<CQrEncoder>();
    std::memset(enc.get(), 0xA5, sizeof(CQrEncoder));

    const bool ok = enc->EncodeText(text.c_str(), requestedVersion, level, kanji);
    if (level < 0 || level > 3 || requestedVersion > 40 || text.empty()) {
        check(!ok, "EncodeText accepted a level, version or text outside its range");
        return 0;
    }
    if (!ok) {
        // Only a text that no version holds may fail: version 40 takes this many bytes in byte mode
        // alone (ISO/IEC 18004, Table 7), so a shorter text must fit.
        static constexpr std::size_t ByteCapacity40[4] = {2953, 2331, 1663, 1273};
        check(text.size() > ByteCapacity40[level], "EncodeText refused a text that version 40 holds");
        return 0;
    }

    check(enc->version >= 1 && enc->version <= 40, "version outside 1..40");
    check(requestedVersion <= 0 || enc->version >= requestedVersion, "version below the requested one");
    check(enc->moduleCount == 4 * enc->version + 17, "moduleCount does not match the version");
    check(enc->level == level, "level changed");
    check(enc->maskPattern >= 0 && enc->maskPattern <= 7, "mask outside 0..7");
    for (int x = 0; x < MAX_MODULES; ++x)
        for (int y = 0; y < MAX_MODULES; ++y) {
            const std::uint8_t m = enc->modules[x][y];
            if (x < enc->moduleCount && y < enc->moduleCount)
                check(m == 0 || m == 1, "a module inside the symbol is neither 0 nor 1");
            else
                check(m == 0, "a module outside the symbol is not 0");
        }

    if (text.size() <= MaxDecodedText && fuzzsupport::hashOf(data, size) % 64 == 0)
        check(decodesTo(*enc, text), "zxing-cpp does not read the symbol back as the text");
    return 0;
}
