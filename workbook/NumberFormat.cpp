#include "NumberFormat.h"

#include <cstdlib>
#include <cstring>

#include "VariantToString.h"

ShownLocale localeFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return std::strncmp(value, "zh", 2) == 0 ? ShownLocale::ZhCn : ShownLocale::EnUs;
    }
    return ShownLocale::EnUs;
}

// The format language is not read yet: every cell shows as General would, plainly.
std::string shownText(const CellValue& value, std::string_view, const ShownContext&) {
    if (const bool* boolean = std::get_if<bool>(&value))
        return *boolean ? "TRUE" : "FALSE";
    return VariantToString(value, NumberStyle::Plain);
}

std::string builtinFormatCode(int, ShownLocale) {
    return {};
}

ShownKind shownKind(std::string_view) {
    return ShownKind::Plain;
}
