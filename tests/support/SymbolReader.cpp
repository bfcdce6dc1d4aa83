#include "SymbolReader.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "QrEncoder.h"

namespace testkit {

namespace {

// The picture as the version measurement samples it: light outside its bounds.
class GreyPicture {
public:
    GreyPicture(const std::uint8_t* pixels, int width, int height, int stride)
        : m_pixels(pixels), m_width(width), m_height(height), m_stride(stride) {}

    int at(ZXing::PointF point) const {
        const int x = static_cast<int>(std::floor(point.x));
        const int y = static_cast<int>(std::floor(point.y));
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return 255;
        return m_pixels[static_cast<std::size_t>(y) * m_stride + x];
    }

private:
    const std::uint8_t* m_pixels;
    int m_width;
    int m_height;
    int m_stride;
};

// Samples the segment from `from` to `to`, four per pixel of its length, each at the middle of its step.
std::vector<int> samples(const GreyPicture& picture, ZXing::PointF from, ZXing::PointF to) {
    const int count = std::max(1, static_cast<int>(4 * std::hypot(to.x - from.x, to.y - from.y)));
    std::vector<int> values(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const double t = (k + 0.5) / count;
        values[static_cast<std::size_t>(k)] = picture.at(from + t * (to - from));
    }
    return values;
}

// Sample indices where dark (below threshold) and light change.
std::vector<int> transitions(const std::vector<int>& values, int threshold) {
    std::vector<int> at;
    for (std::size_t k = 1; k < values.size(); ++k)
        if ((values[k] < threshold) != (values[k - 1] < threshold))
            at.push_back(static_cast<int>(k));
    return at;
}

// The version of the symbol whose outer corners the decoder reports, measured on the picture.
// `corner` is a corner with a finder pattern, `along` and `across` its neighbours, `opposite` the fourth.
//
// The diagonal from the corner crosses the finder pattern (ISO/IEC 18004, 6.3.3) in runs of
// 1:1:3:1:1 modules, which gives the module size. The timing pattern (6.3.5) then runs parallel to
// the edge towards `along`, 6.5 modules inside: dark for the 7 modules of each finder pattern and
// one module per run in between, so n modules give n - 12 runs.
int measuredVersion(const GreyPicture& picture, ZXing::PointF corner, ZXing::PointF along, ZXing::PointF across,
                    ZXing::PointF opposite) {
    const std::vector<int> diagonal = samples(picture, corner, opposite);
    const auto [darkest, lightest] = std::minmax_element(diagonal.begin(), diagonal.end());
    const int threshold = (*darkest + *lightest + 1) / 2;
    if (diagonal.front() >= threshold)
        return 0;
    const std::vector<int> finderEdges = transitions(diagonal, threshold);
    if (finderEdges.size() < 5)
        return 0;
    const double moduleFraction = (finderEdges[4] / static_cast<double>(diagonal.size())) / 7;
    const ZXing::PointF inset = 6.5 * moduleFraction * (across - corner);
    const std::vector<int> timing = samples(picture, corner + inset, along + inset);
    if (timing.front() >= threshold || timing.back() >= threshold)
        return 0;
    const int modules = static_cast<int>(transitions(timing, threshold).size()) + 1 + 12;
    if (modules < 21 || modules > 177 || (modules - 17) % 4 != 0)
        return 0;
    return (modules - 17) / 4;
}

int measuredVersion(const GreyPicture& picture, const ZXing::Position& position) {
    const ZXing::PointF topLeft(position.topLeft());
    const ZXing::PointF topRight(position.topRight());
    const ZXing::PointF bottomLeft(position.bottomLeft());
    const ZXing::PointF bottomRight(position.bottomRight());
    // The timing pattern along the top edge, else the one along the left edge.
    const int version = measuredVersion(picture, topLeft, topRight, bottomLeft, bottomRight);
    return version != 0 ? version : measuredVersion(picture, topLeft, bottomLeft, topRight, bottomRight);
}

} // namespace

SymbolReading readSymbol(const std::uint8_t* pixels, int width, int height, int stride) {
    if (stride == 0)
        stride = width;
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    const ZXing::Result result =
        ZXing::ReadBarcode(ZXing::ImageView(pixels, width, height, ZXing::ImageFormat::Lum, stride), hints);

    SymbolReading reading;
    if (!result.isValid())
        return reading;
    reading.valid = true;
    reading.bytes.assign(result.bytes().begin(), result.bytes().end());
    reading.text = result.text();
    reading.ecLevel = result.ecLevel().size() == 1 ? result.ecLevel()[0] : '?';
    reading.version = measuredVersion(GreyPicture(pixels, width, height, stride), result.position());
    reading.mirrored = result.isMirrored();
    reading.format = ZXing::ToString(result.format());
    return reading;
}

SymbolReading readModules(int width, int height, const std::function<bool(int x, int y)>& isDark,
                          const ModuleDrawing& drawing) {
    const int scale = drawing.scale;
    const int pictureWidth = (width + 2 * drawing.quietZone) * scale;
    const int pictureHeight = (height + 2 * drawing.quietZone) * scale;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(pictureWidth) * pictureHeight, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!isDark(x, y))
                continue;
            for (int dy = 0; dy < scale; ++dy) {
                const std::size_t line = static_cast<std::size_t>((drawing.quietZone + y) * scale + dy);
                for (int dx = 0; dx < scale; ++dx)
                    pixels[line * pictureWidth + (drawing.quietZone + x) * scale + dx] = 0;
            }
        }
    return readSymbol(pixels.data(), pictureWidth, pictureHeight);
}

SymbolReading readModules(const std::vector<std::string>& rows, const ModuleDrawing& drawing) {
    const int width = rows.empty() ? 0 : static_cast<int>(rows.front().size());
    return readModules(
        width, static_cast<int>(rows.size()),
        [&rows](int x, int y) {
            const std::string& row = rows[static_cast<std::size_t>(y)];
            return static_cast<std::size_t>(x) < row.size() && row[static_cast<std::size_t>(x)] == '1';
        },
        drawing);
}

SymbolReading readModules(const CQrEncoder& encoder, const ModuleDrawing& drawing) {
    return readModules(
        encoder.moduleCount, encoder.moduleCount, [&encoder](int x, int y) { return encoder.modules[x][y] != 0; },
        drawing);
}

} // namespace testkit
