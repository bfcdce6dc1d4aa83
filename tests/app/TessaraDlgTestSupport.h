// Shared pieces of the window tests: the QApplication, a dialog seam with scripted answers, a
// fresh working directory per test, and helpers that read the preview's pixels.
#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

#include "ControlIds.h"
#include "Dialogs.h"

class CTessaraDlg;
class QWidget;

// Answers the dialogs from queues filled by the test; an empty queue answers "cancelled".
class ScriptedSeam : public DialogSeam {
public:
    struct Message {
        QString text;
        QString caption;
    };
    void message(QWidget*, const QString& text, const QString& caption, Icon) override;
    std::optional<QColor> chooseColor(QWidget*, const QColor& initial) override;
    QString openFileName(QWidget*, const QString& caption, const QString& filter) override;
    QString saveFileName(QWidget*, const QString& caption, const QString& proposedName, const QString& filter,
                         const QString& defaultSuffix) override;
    QString existingDirectory(QWidget*, const QString&) override { return {}; }

    std::deque<std::optional<QColor>> colors;
    std::deque<QString> openNames;
    std::deque<QString> saveNames;

    std::vector<Message> messages;
    QColor lastInitialColor;
    QStringList openFilters;
    QString lastProposedName;
    QString lastSaveFilter;
    QString lastDefaultSuffix;
    int saveCalls = 0;
};

// Every test runs in a fresh, empty working directory (no SetInfo.ini, no Image/BackGrond.jpg)
// with the scripted seam installed and a display depth of 24 bits.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A shown main window, exposed and painted.
    std::unique_ptr<CTessaraDlg> openDialog();
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Writes a picture of one colour and returns its path.
    QString writePicture(const QString& name, QColor color, QSize size = {16, 16}, const char* format = nullptr);
    void writeFile(const QString& name, const QByteArray& contents);

    QTemporaryDir m_dir;
    ScriptedSeam m_seam;

private:
    QString m_previousDir;
};

// Lets queued events (updates, paints) run.
void settle();
QWidget* control(const CTessaraDlg& dialog, int id);
// The preview area as it paints itself now.
QImage previewPixels(const CTessaraDlg& dialog);
// The text of the QR Code symbol in the picture, or std::nullopt when none is found.
std::optional<std::string> decodeSymbol(const QImage& image);
