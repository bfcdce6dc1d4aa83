// A dialog seam for tests: every question is answered from a queue that the test fills beforehand,
// and everything the program asked is recorded, so that no test ever blocks on a modal dialog.
// Install it with setDialogs(&seam) and remove it with setDialogs(nullptr) before it goes away.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "Dialogs.h"

namespace testkit {

class ScriptedSeam : public DialogSeam {
public:
    struct Message {
        QString text;
        QString caption; // empty: the application's name
        Icon icon;
    };
    struct OpenQuestion {
        QString caption;
        QString filter;
        QString startFolder;
    };
    struct SaveQuestion {
        QString caption;
        QString proposedName;
        QString filter;
        QString defaultSuffix;
        QString startFolder;
    };

    void message(QWidget* parent, const QString& text, const QString& caption, Icon icon) override;
    std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& filter,
                         const QString& startFolder) override;
    SaveChoice saveFile(QWidget* parent, const QString& caption, const QString& proposedName, const QString& filter,
                        const QString& defaultSuffix, const QString& startFolder) override;
    QString existingDirectory(QWidget* parent, const QString& title, const QString& startFolder) override;
    bool question(QWidget* parent, const QString& text, const QString& caption) override;
    // Sets printer to write a PDF to the front of printerFiles; an empty queue or name cancels.
    bool choosePrinter(QWidget* parent, QPrinter& printer) override;
    // Records the dialog's object name and hands the dialog to the front of dialogAnswers, which
    // may set its controls and returns whether it is accepted; an empty queue cancels.
    bool runDialog(QDialog& dialog) override;

    // The texts of the messages shown, in order.
    QStringList messageTexts() const;

    // The answers, each question taking the front of its queue. An empty queue, or std::nullopt in
    // `colors`, answers "cancelled"; so does an empty name.
    std::deque<std::optional<QColor>> colors;
    std::deque<QString> openNames;
    std::deque<QString> saveNames;
    // The filter selected with each save name; an empty queue or string selects the first filter.
    std::deque<QString> saveFilters;
    std::deque<QString> folders;
    std::deque<bool> answers; // an empty queue answers No
    std::deque<QString> printerFiles;
    std::deque<std::function<bool(QDialog&)>> dialogAnswers;

    // What was asked, in order; the size of each is how often.
    std::vector<Message> messages;
    std::vector<QColor> initialColors;
    std::vector<OpenQuestion> opens;
    std::vector<SaveQuestion> saves;
    QStringList folderTitles;
    QStringList folderStarts;       // the start folder of each folder dialog
    std::vector<Message> questions; // icon unused
    int printDialogs = 0;
    QStringList dialogNames; // the object names of the dialogs run
};

} // namespace testkit
