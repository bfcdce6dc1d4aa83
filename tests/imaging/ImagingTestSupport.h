// Small helpers shared by the imaging tests.
#pragma once

#include "Dialogs.h"
#include "DisplayDepth.h"
#include "ScriptedSeam.h"

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <cstdint>
#include <vector>

// Installs a scripted seam (no answers queued: every question is cancelled, every message
// recorded) and a fixed depth for one test; restores the defaults afterwards.
class SeamScope {
public:
    explicit SeamScope(int depth) {
        setDialogs(&seam);
        DisplayDepth::setFixed(depth);
    }
    ~SeamScope() {
        setDialogs(nullptr);
        DisplayDepth::setProvider({});
    }
    SeamScope(const SeamScope&) = delete;
    SeamScope& operator=(const SeamScope&) = delete;

    testkit::ScriptedSeam seam;
};

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline std::uint32_t le32(const QByteArray& bytes, qsizetype at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes.at(at + i));
    return value;
}

inline std::uint16_t le16(const QByteArray& bytes, qsizetype at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes.at(at)) |
                                      static_cast<std::uint8_t>(bytes.at(at + 1)) << 8);
}

// Names in a folder, hidden ones included, so that temporary files left behind show up.
inline QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
