// The INI reader and writer on an arbitrary file: the input becomes the file, a few keys are read,
// one key is written and must read back as written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "ProfileFile.h"

namespace {

struct Target {
    const char* section;
    const char* key;
};

// Keys of the settings file, a spelling that differs in case, and a section that is rarely there.
constexpr Target Targets[] = {
    {SettingsKeys::MainInfo, SettingsKeys::Version},
    {SettingsKeys::MainInfo, SettingsKeys::Size},
    {"MAININFO", "level"},
    {SettingsKeys::BatInfo, SettingsKeys::Hight},
    {"Fuzz", "Key"},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzzsupport::scratch().file("SetInfo.ini");
    fuzzsupport::writeFile(path, data, size);

    for (const Target& t : Targets)
        (void)GetPrivateProfileInt(t.section, t.key, -7, path);

    const std::uint32_t h = fuzzsupport::hashOf(data, size);
    const Target& t = Targets[h % (sizeof Targets / sizeof Targets[0])];
    const int value = static_cast<int>(h >> 3) - (1 << 28);
    fuzzsupport::check(WritePrivateProfileInt(t.section, t.key, value, path), "WritePrivateProfileInt failed");
    fuzzsupport::check(GetPrivateProfileInt(t.section, t.key, -7, path) == value,
                       "the written value does not read back");
    return 0;
}
