// The csv reader on an arbitrary file.
#include <cstddef>
#include <cstdint>

#include "CsvReader.h"
#include "FuzzWorkbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzsupport::readWorkbook("input.csv", readCsvColumnA, data, size);
}
