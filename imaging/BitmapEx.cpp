#include "BitmapEx.h"

#include "BmpFile.h"
#include "Dialogs.h"
#include "DisplayDepth.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#include <QScreen>
#include <QWidget>
#include <cstring>
#include <unistd.h>

void CBitmapEx::setImage(const QImage& image) {
    if (image.isNull()) {
        m_image = QImage();
        return;
    }
    m_image = image.convertToFormat(QImage::Format_RGB32);
    m_image.setDevicePixelRatio(1.0);
}

bool CBitmapEx::CaptureWindow(QWidget* window, QRect area) {
    m_image = QImage();
    if (area.isEmpty())
        return false;

    if (window != nullptr) {
        // What QWidget::grab(area) does, but straight into an image at device pixel ratio 1, so the
        // picture has exactly the pixels of the area whatever the screen's scaling. The widget and its
        // children paint themselves, so windows lying over it on screen never get in. Parts of the
        // area outside the widget stay black; an area that misses the widget captures nothing.
        const QRect inside = area.intersected(window->rect());
        if (inside.isEmpty())
            return false;
        QImage part(inside.size(), QImage::Format_RGB32);
        QImage image(area.size(), QImage::Format_RGB32);
        if (part.isNull() || image.isNull())
            return false;
        part.setDevicePixelRatio(1.0);
        part.fill(Qt::black);
        window->render(&part, QPoint(), QRegion(inside), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(inside.topLeft() - area.topLeft(), part);
        }
        m_image = image;
        return true;
    }

    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return false;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return false;
    const QPixmap pixmap = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (pixmap.isNull())
        return false;
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    // A scaled screen hands back device pixels; the picture is in the area's own pixels.
    if (image.size() != area.size())
        image = image.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return false;
    image.setDevicePixelRatio(1.0);
    m_image = image;
    return true;
}

bool CBitmapEx::CopyRegion(const CBitmapEx& source, QRect area) {
    if (source.isEmpty())
        return false;
    // Built apart from m_image first: source may be this object.
    QImage copy;
    if (!area.isEmpty()) {
        copy = QImage(area.size(), QImage::Format_RGB32);
        if (!copy.isNull()) {
            // Pixels of the area that lie outside the source are black, as a blit from outside a
            // bitmap leaves a new bitmap.
            copy.fill(Qt::black);
            const QRect inside = area.intersected(source.m_image.rect());
            if (!inside.isEmpty()) {
                const auto bytes = static_cast<std::size_t>(inside.width()) * sizeof(QRgb);
                for (int y = inside.top(); y <= inside.bottom(); ++y) {
                    const auto* from = reinterpret_cast<const QRgb*>(source.m_image.constScanLine(y)) + inside.left();
                    auto* to = reinterpret_cast<QRgb*>(copy.scanLine(y - area.top())) + (inside.left() - area.left());
                    std::memcpy(to, from, bytes);
                }
            }
        }
    }
    // An empty area (or one too large to hold) leaves the object empty, its old picture gone.
    m_image = copy;
    return !m_image.isNull();
}

namespace {

// length * factor + 0.5 in single precision, truncated toward zero. Results that can't be a
// picture's length (below 1, not a number, beyond int) give 0.
int scaledLength(int length, float factor) {
    const float scaled = static_cast<float>(length) * factor + 0.5f;
    if (!(scaled >= 1.0f) || scaled >= 2147483648.0f)
        return 0;
    return static_cast<int>(scaled);
}

} // namespace

void CBitmapEx::Scale(float fx, float fy) {
    if (isEmpty())
        return;
    const int width = scaledLength(m_image.width(), fx);
    const int height = scaledLength(m_image.height(), fy);
    // A factor that leaves no pixel in a direction leaves no picture: the object becomes empty.
    if (width == 0 || height == 0) {
        m_image = QImage();
        return;
    }
    if (width == m_image.width() && height == m_image.height())
        return;
    // Qt's smooth transformation averages the source area under each new pixel when reducing and
    // interpolates when enlarging, so edges between modules come out blended.
    QImage scaled = m_image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_image = scaled.isNull() ? QImage() : scaled.convertToFormat(QImage::Format_RGB32);
}

bool CBitmapEx::SaveBmp(const QString& path) const {
    if (isEmpty())
        return false;

    const int bitCount = bmpBitCountForDepth(DisplayDepth::current());
    if (bitCount == 0) {
        dialogs().message(nullptr, QStringLiteral("unKnown"), QString(), DialogSeam::Icon::Warning);
        return false;
    }
    const QByteArray bytes = bmpFileBytes(m_image, bitCount, m_pixelsPerMetre);
    if (bytes.isEmpty())
        return false; // too large for the header, or no memory

    // A special file (device, pipe, folder) is never replaced by a picture.
    const QFileInfo target(path);
    if (target.exists() && !target.isFile())
        return false;

    // The picture goes to a temporary file beside the target and is renamed over it only when every
    // byte is on disk; on any failure QSaveFile removes the temporary file and the target stays as it was.
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size())
        return false;
    // commit() flushes the last buffered bytes without reporting a failure there, and ignores a
    // failed fsync: check both here, so a full disk never passes for a written picture.
    if (!file.flush() || ::fsync(file.handle()) != 0)
        return false;
    return file.commit();
}
