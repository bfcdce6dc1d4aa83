// One workbook reader on an arbitrary file, with bounds small enough that the fuzzer can't exhaust
// memory. Whatever the file holds, the reader must return: texts or an error, never both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "ImportLimits.h"
#include "ImportResult.h"

namespace fuzzsupport {

inline ImportLimits fuzzLimits() {
    constexpr std::uint64_t MiB = ImportLimit::MiB;
    ImportLimits limits;
    limits.maxPartBytes = 16 * MiB;
    limits.maxIndexPartBytes = 1 * MiB;
    limits.maxXlsStreamBytes = 16 * MiB;
    limits.maxRows = 65536;
    limits.maxSharedStrings = 1024 * 1024;
    limits.maxSharedStringBytes = 16 * MiB;
    limits.maxTotalTextBytes = 16 * MiB;
    limits.maxHeldBytes = 32 * MiB;
    return limits;
}

template <typename Reader>
int readWorkbook(const char* fileName, Reader read, const std::uint8_t* data, std::size_t size) {
    static const std::string path = scratch().file(fileName);
    writeFile(path, data, size);
    const ImportResult result = read(path, fuzzLimits());
    if (!result.ok()) {
        check(result.texts.empty(), "a failed import returned texts");
        check(result.error.rfind("cannot import '", 0) == 0, "the error does not name the file");
    }
    return 0;
}

} // namespace fuzzsupport
