#include "SymbolReaders.h"

// zbar's C++ classes first: zxing-cpp defines macros named after some of them.
#include <zbar.h>
// clang-format off
#include <ZXing/ReadBarcode.h>
// clang-format on

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// In C++ zbar's C interface lies in its namespace.
using zbar::zbar_image_scanner_t;
using zbar::zbar_image_t;
using zbar::zbar_symbol_t;

bool sameBytes(const std::string& read, std::string_view bytes) {
    return read.size() == bytes.size() && std::equal(read.begin(), read.end(), bytes.begin());
}

// What a reader gives back, judged against the text meant.
ReaderReading reading(std::string shown, const std::string& bytes, const SymbolText& text) {
    ReaderReading result;
    result.asMeant = text.isText ? sameBytes(shown, text.utf8) : sameBytes(bytes, text.bytes);
    // Other bytes than those of no character set are a misreading, not a guess of characters.
    result.found = text.isText || result.asMeant;
    if (!result.found)
        return {};
    result.shown = std::move(shown);
    return result;
}

struct ScannerDeleter {
    void operator()(zbar_image_scanner_t* scanner) const { zbar::zbar_image_scanner_destroy(scanner); }
};
struct ImageDeleter {
    void operator()(zbar_image_t* image) const { zbar::zbar_image_destroy(image); }
};

// The thread's zbar scanner, QR Code alone, binary or converting to text.
zbar_image_scanner_t* threadScanner(bool binary) {
    thread_local std::unique_ptr<zbar_image_scanner_t, ScannerDeleter> scanner;
    if (!scanner) {
        scanner.reset(zbar::zbar_image_scanner_create());
        if (!scanner)
            return nullptr;
        zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
        zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    }
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, binary ? 1 : 0);
    return scanner.get();
}

// The region with every factor x factor pixels averaged into one, as a camera further away sees it.
void shrink(const GreyRegion& region, int factor, std::vector<std::uint8_t>& grey, int& width, int& height) {
    width = region.width / factor;
    height = region.height / factor;
    grey.assign(static_cast<std::size_t>(width) * height, 0);
    const int area = factor * factor;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            for (int dy = 0; dy < factor; ++dy) {
                const std::uint8_t* row =
                    region.luminance.data() + static_cast<std::size_t>(y * factor + dy) * region.width + x * factor;
                for (int dx = 0; dx < factor; ++dx)
                    sum += row[dx];
            }
            grey[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>((sum + area / 2) / area);
        }
}

} // namespace

ReaderReading readWithZxing(const GreyRegion& region, const SymbolText& text) {
    if (region.width == 0 || region.height == 0)
        return {};
    const ZXing::ImageView view(region.luminance.data(), region.width, region.height, ZXing::ImageFormat::Lum);
    enum class Effort { Pure, Search, Harder };
    for (const Effort effort : {Effort::Pure, Effort::Search, Effort::Harder}) {
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::QRCode);
        hints.setIsPure(effort == Effort::Pure);
        hints.setTryHarder(effort == Effort::Harder);
        hints.setTryRotate(effort == Effort::Harder);
        hints.setTryDownscale(effort == Effort::Harder);
        const ZXing::Result result = ZXing::ReadBarcode(view, hints);
        if (result.isValid()) {
            const ZXing::ByteArray& bytes = result.bytes();
            return reading(result.text(), std::string(bytes.begin(), bytes.end()), text);
        }
    }
    return {};
}

ReaderReading readWithZbar(const GreyRegion& region, const SymbolText& text, double modulePixels) {
    if (region.width == 0 || region.height == 0)
        return {};
    // zbar loses symbols of very large modules; a camera sees them at a few pixels a module.
    const int factor = std::max(1, static_cast<int>(modulePixels / ZBAR_MODULE_PIXELS));
    thread_local std::vector<std::uint8_t> shrunk;
    const std::uint8_t* pixels = region.luminance.data();
    int width = region.width;
    int height = region.height;
    if (factor > 1) {
        shrink(region, factor, shrunk, width, height);
        pixels = shrunk.data();
    }
    zbar_image_scanner_t* scanner = threadScanner(!text.isText);
    const std::unique_ptr<zbar_image_t, ImageDeleter> image(zbar::zbar_image_create());
    if (scanner == nullptr || !image)
        return {};
    zbar::zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image.get(), static_cast<unsigned>(width), static_cast<unsigned>(height));
    zbar::zbar_image_set_data(image.get(), pixels, static_cast<unsigned long>(width) * height, nullptr);
    if (zbar::zbar_scan_image(scanner, image.get()) <= 0)
        return {};
    // A region holds one symbol; should zbar see more, the one as meant counts.
    ReaderReading first;
    for (const zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(image.get()); symbol != nullptr;
         symbol = zbar::zbar_symbol_next(symbol)) {
        const std::string data(zbar::zbar_symbol_get_data(symbol), zbar::zbar_symbol_get_data_length(symbol));
        ReaderReading read = reading(data, data, text);
        if (read.asMeant)
            return read;
        if (!first.found)
            first = std::move(read);
    }
    return first;
}
