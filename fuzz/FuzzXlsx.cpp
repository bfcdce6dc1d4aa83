// The xlsx reader on an arbitrary file.
#include <cstddef>
#include <cstdint>

#include "FuzzWorkbook.h"
#include "XlsxReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzsupport::readWorkbook("input.xlsx", readXlsxColumnA, data, size);
}
