// Shared pieces of the window tests: the QApplication, the fixture (the test kit's scripted dialog
// seam and a fresh working directory for each test), and helpers that read the preview's pixels.
#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

#include "ControlIds.h"
#include "ScriptedSeam.h"
#include "WorkingFolder.h"

class CTessaraDlg;
class QWidget;

// Every test runs in a fresh, empty working directory (no SetInfo.ini, no Image/BackGrond.jpg)
// with the scripted seam installed and a display depth of 24 bits.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A shown main window, exposed and painted.
    std::unique_ptr<CTessaraDlg> openDialog();
    // The working folder, and the path of `name` inside it.
    QString workingFolder() const { return QString::fromStdString(m_folder.path().string()); }
    QString path(const QString& name) const { return QDir(workingFolder()).filePath(name); }
    // Writes a picture of one colour and returns its path.
    QString writePicture(const QString& name, QColor color, QSize size = {16, 16}, const char* format = nullptr);
    void writeFile(const QString& name, const QByteArray& contents);

    testkit::WorkingFolder m_folder;
    testkit::ScriptedSeam m_seam;
};

// Lets queued events (updates, paints) run.
void settle();
QWidget* control(const CTessaraDlg& dialog, int id);
// The preview area as it paints itself now.
QImage previewPixels(const CTessaraDlg& dialog);
// The text of the QR Code symbol in the picture (read by the test kit's reader), or std::nullopt
// when none is found.
std::optional<std::string> decodeSymbol(const QImage& image);
