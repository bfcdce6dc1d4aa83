#include "PrintedOutput.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageWriter>
#include <algorithm>
#include <cmath>

#include "AtomicFile.h"
#include "QrEncoder.h"
#include "WriteFailure.h"

namespace {

// The context of these texts in the windows' translation.
class PrintedOutput {
    Q_DECLARE_TR_FUNCTIONS(PrintedOutput)
};

} // namespace

int previewLogoPercent(int logoIndex, int moduleCount) {
    if (logoIndex <= 0 || moduleCount <= 0)
        return 0;
    const double logoPixels = 2.0 * (logoIndex + 5);
    // The preview stretches the symbol to its own sides, which differ, while the logo stays square.
    // The symbol's side is taken as the geometric mean of the two, the side of a square of the same
    // area: the logo then covers the same share of the symbol's area as it does in the preview.
    const double previewSide = std::sqrt(static_cast<double>(NOMINAL_PREVIEW_WIDTH) * NOMINAL_PREVIEW_HEIGHT);
    const double symbolPixels = previewSide * moduleCount / (moduleCount + 2 * PREVIEW_BORDER);
    const int percent = static_cast<int>(std::lround(100.0 * logoPixels / symbolPixels));
    return std::clamp(percent, 1, MAX_LOGO_PERCENT);
}

QImage printedPicture(const CQrEncoder& encoder, const PrintedSymbol& symbol, int dpi, QString& error) {
    const int modulePixels = printedModulePixels(encoder, symbol, dpi);
    const long long side = static_cast<long long>(printedSideModules(encoder, symbol)) * modulePixels;
    if (side > MAX_PRINT_PICTURE_SIDE) {
        error = PrintedOutput::tr("图片将有 %1 × %1 像素，超过了 %2 像素的上限：请选择较小的打印尺寸或分辨率。")
                    .arg(side)
                    .arg(MAX_PRINT_PICTURE_SIDE);
        return {};
    }
    QImage picture = printedSymbolImage(encoder, symbol, modulePixels, dpi);
    if (picture.isNull())
        error = PrintedOutput::tr("内存不足，无法生成 %1 × %1 像素的图片。").arg(side);
    return picture;
}

QByteArray pngBytes(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture))
        return {};
    return bytes;
}

QString writeWholeFile(const QString& path, const QByteArray& data) {
    const int error = replaceFile(QFile::encodeName(path).toStdString(),
                                  std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
    return error == 0 ? QString() : writeFailureReason(error);
}
