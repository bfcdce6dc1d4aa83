// The one seam through which the program opens file, folder, colour and message dialogs, so that
// tests can answer them without a modal dialog ever blocking.
#pragma once

#include <QColor>
#include <QString>
#include <optional>

class QDialog;
class QPrinter;
class QWidget;

class DialogSeam {
public:
    enum class Icon { Information, Warning, Critical };

    virtual ~DialogSeam() = default;

    // A message box with an OK button. caption empty: the application's name.
    virtual void message(QWidget* parent, const QString& text, const QString& caption, Icon icon) = 0;
    // The colour chosen, or nothing when cancelled.
    virtual std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial) = 0;
    // Each file and folder dialog opens in startFolder; empty (or a folder that is gone): in the
    // working folder.
    // File name chosen to open, or empty when cancelled. filter in Qt syntax ("Text (*.txt);;All (*)").
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& filter,
                                 const QString& startFolder) = 0;
    // The answer of a save dialog: the file name, empty when cancelled, and the filter that was
    // selected when the user accepted (one of the ";;"-separated filters offered, as written there).
    struct SaveChoice {
        QString path;
        QString filter;
    };
    // File name chosen to save; defaultSuffix is added when the name has none (once the user selects
    // a filter of one suffix, "PNG 图片(*.png)", that suffix instead). The first filter is selected
    // when the dialog opens. proposedName is a name in startFolder.
    virtual SaveChoice saveFile(QWidget* parent, const QString& caption, const QString& proposedName,
                                const QString& filter, const QString& defaultSuffix, const QString& startFolder) = 0;
    // The file name alone, empty when cancelled.
    QString saveFileName(QWidget* parent, const QString& caption, const QString& proposedName, const QString& filter,
                         const QString& defaultSuffix, const QString& startFolder) {
        return saveFile(parent, caption, proposedName, filter, defaultSuffix, startFolder).path;
    }
    // Existing folder chosen, or empty when cancelled.
    virtual QString existingDirectory(QWidget* parent, const QString& title, const QString& startFolder) = 0;
    // A question with Yes and No; true for Yes. caption empty: the application's name.
    virtual bool question(QWidget* parent, const QString& text, const QString& caption) = 0;
    // The print dialog for printer, which it sets up (printer, paper, copies, pages); false when
    // cancelled.
    virtual bool choosePrinter(QWidget* parent, QPrinter& printer) = 0;
    // A window's own modal dialog (its settings made, its controls named), run to its end: true
    // when accepted, its controls then holding the answer.
    virtual bool runDialog(QDialog& dialog) = 0;
};

// The seam in use: the real Qt dialogs unless a test installed its own. Without a GUI application
// the real seam writes messages to standard error and answers every question with "cancelled".
DialogSeam& dialogs();
// Installs `seam` (not owned); nullptr restores the real dialogs.
void setDialogs(DialogSeam* seam);
