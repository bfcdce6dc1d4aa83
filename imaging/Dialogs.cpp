/*
 * Puts the program's file, folder, colour, print and message dialogs on screen through Qt, behind
 * an interface whose implementation can be swapped at run time. A caller asks dialogs() for the
 * current implementation, which is the one given to setDialogs or else a single shared Qt-backed
 * object. Each Qt method first checks that widgets can exist, then runs its dialog modally and
 * turns a cancel into an empty, null or false result.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <cstdio>

namespace {

// The cast gives null both when no application object exists yet and when the existing one is not
// a QApplication. It is tested on every call, so the answer follows the application's lifetime.
bool haveWidgets() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

QMessageBox::Icon messageBoxIcon(DialogSeam::Icon icon) {
    switch (icon) {
    case DialogSeam::Icon::Information:
        return QMessageBox::Information;
    case DialogSeam::Icon::Warning:
        return QMessageBox::Warning;
    case DialogSeam::Icon::Critical:
        return QMessageBox::Critical;
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return QMessageBox::NoIcon;
}

// The Qt dialogs. Without a QApplication no widget can be shown: messages go to standard error
// and every question is answered as if the user had cancelled it.
class QtDialogs final : public DialogSeam {
public:
    void message(QWidget* parent, const QString& text, const QString& caption, Icon icon) override {
        const QString title = caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption;
        if (!haveWidgets()) {
            std::fprintf(stderr, "%s: %s\n", title.toUtf8().constData(), text.toUtf8().constData());
            std::fflush(stderr);
            return;
        }
        QMessageBox box(messageBoxIcon(icon), title, text, QMessageBox::Ok, parent);
        box.exec();
    }

    std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial) override {
        if (!haveWidgets())
            return std::nullopt;
        const QColor chosen = QColorDialog::getColor(initial, parent);
        // Qt reports a cancelled colour dialog as an invalid QColor.
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    }

    QString openFileName(QWidget* parent, const QString& caption, const QString& filter,
                         const QString& startFolder) override {
        if (!haveWidgets())
            return {};
        // Qt takes the folder before the filter, the reverse of this method's parameters; both are
        // QStrings, so a swap would still compile.
        return QFileDialog::getOpenFileName(parent, caption, startFolder, filter);
    }

    SaveChoice saveFile(QWidget* parent, const QString& caption, const QString& proposedName, const QString& filter,
                        const QString& defaultSuffix, const QString& startFolder) override {
        if (!haveWidgets())
            return {};
        // The static getSaveFileName has no way to add a default suffix.
        const QString start = startFolder.isEmpty() ? proposedName : QDir(startFolder).filePath(proposedName);
        QFileDialog dialog(parent, caption, start, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // In force until the user picks a filter, since the handler below runs only on that
        // signal.
        dialog.setDefaultSuffix(defaultSuffix);
        // A name typed without a suffix gets that of the selected filter when it has exactly one
        // ("PNG 图片(*.png)"), else defaultSuffix.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, defaultSuffix](const QString& chosen) {
                             // "PNG 图片(*.png)" captures "png". "Images (*.png *.jpg)" and "All
                             // (*)" don't match, so they bring back defaultSuffix, even after an
                             // earlier filter had replaced it.
                             static const QRegularExpression single(QStringLiteral("\\(\\*\\.([A-Za-z0-9]+)\\)\\s*$"));
                             const QRegularExpressionMatch match = single.match(chosen);
                             dialog.setDefaultSuffix(match.hasMatch() ? match.captured(1) : defaultSuffix);
                         });
        if (dialog.exec() != QDialog::Accepted)
            return {};
        const QStringList files = dialog.selectedFiles();
        if (files.isEmpty())
            return {};
        return {files.front(), dialog.selectedNameFilter()};
    }

    QString existingDirectory(QWidget* parent, const QString& title, const QString& startFolder) override {
        if (!haveWidgets())
            return {};
        return QFileDialog::getExistingDirectory(parent, title, startFolder);
    }

    bool question(QWidget* parent, const QString& text, const QString& caption) override {
        const QString title = caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption;
        if (!haveWidgets()) {
            std::fprintf(stderr, "%s: %s\n", title.toUtf8().constData(), text.toUtf8().constData());
            std::fflush(stderr);
            return false;
        }
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
        // Pressing Enter at once therefore answers No; Escape does too, No being the only button
        // with a rejecting role.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }

    bool choosePrinter(QWidget* parent, QPrinter& printer) override {
        if (!haveWidgets())
            return false;
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }

    bool runDialog(QDialog& dialog) override {
        if (!haveWidgets())
            return false;
        return dialog.exec() == QDialog::Accepted;
    }
};

QtDialogs& qtDialogs() {
    static QtDialogs instance;
    return instance;
}

// Null means the Qt dialogs. The pointer has no locking, so installing and using a seam belong on
// one thread.
DialogSeam* installed = nullptr;

} // namespace

// Chosen anew on each call: a reference kept across setDialogs still points to the earlier seam.
DialogSeam& dialogs() {
    return installed != nullptr ? *installed : static_cast<DialogSeam&>(qtDialogs());
}

// The seam must outlive its installation. The previous one isn't remembered, so nested
// replacements must restore it themselves.
void setDialogs(DialogSeam* seam) {
    installed = seam;
}
