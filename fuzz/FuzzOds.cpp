// The OpenDocument reader on an arbitrary file: the package when it starts as a zip, the flat
// document otherwise.
#include <cstddef>
#include <cstdint>

#include "FuzzWorkbook.h"
#include "OdsReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzsupport::readWorkbook("input.ods", readOdsColumnA, data, size);
}
