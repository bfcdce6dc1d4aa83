/*
 * Notes each request before popping its scripted answer through take(), so a cancelled question
 * still shows in the records. Answers match questions only by their order within a queue, whatever
 * the caption or text. Messages take no answer and are just recorded.
 */
#include "ScriptedSeam.h"

#include <QDialog>
#include <QPrinter>
#include <utility>

namespace testkit {

namespace {

// An empty queue gives a value-initialized Answer: false, a null string, std::nullopt or an empty
// function, which the callers treat as a refusal.
template <typename Answer> Answer take(std::deque<Answer>& queue) {
    if (queue.empty())
        return Answer();
    Answer answer = std::move(queue.front());
    queue.pop_front();
    return answer;
}

} // namespace

void ScriptedSeam::message(QWidget*, const QString& text, const QString& caption, Icon icon) {
    messages.push_back({text, caption, icon});
}

std::optional<QColor> ScriptedSeam::chooseColor(QWidget*, const QColor& initial) {
    initialColors.push_back(initial);
    return take(colors);
}

QString ScriptedSeam::openFileName(QWidget*, const QString& caption, const QString& filter,
                                   const QString& startFolder) {
    opens.push_back({caption, filter, startFolder});
    return take(openNames);
}

DialogSeam::SaveChoice ScriptedSeam::saveFile(QWidget*, const QString& caption, const QString& proposedName,
                                              const QString& filter, const QString& defaultSuffix,
                                              const QString& startFolder) {
    saves.push_back({caption, proposedName, filter, defaultSuffix, startFolder});
    // Both queues advance even when the name cancels, keeping them in step: with names "", "b.bmp"
    // and filters "X", "Y", the second save gets "Y".
    SaveChoice choice{take(saveNames), take(saveFilters)};
    if (choice.path.isEmpty())
        return {};
    // Filters are separated by ";;", so "A (*.a);;B (*.b)" gives "A (*.a)".
    if (choice.filter.isEmpty())
        choice.filter = filter.section(QStringLiteral(";;"), 0, 0);
    return choice;
}

QString ScriptedSeam::existingDirectory(QWidget*, const QString& title, const QString& startFolder) {
    folderTitles.append(title);
    folderStarts.append(startFolder);
    return take(folders);
}

bool ScriptedSeam::question(QWidget*, const QString& text, const QString& caption) {
    questions.push_back({text, caption, Icon::Information});
    return take(answers);
}

bool ScriptedSeam::choosePrinter(QWidget*, QPrinter& printer) {
    ++printDialogs;
    const QString file = take(printerFiles);
    if (file.isEmpty())
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    return true;
}

bool ScriptedSeam::runDialog(QDialog& dialog) {
    dialogNames.append(dialog.objectName());
    const std::function<bool(QDialog&)> answer = take(dialogAnswers);
    // Calling an empty std::function would throw, so it is tested first and counts as a rejected
    // dialog.
    return answer && answer(dialog);
}

QStringList ScriptedSeam::messageTexts() const {
    QStringList texts;
    for (const Message& shown : messages)
        texts.append(shown.text);
    return texts;
}

} // namespace testkit
