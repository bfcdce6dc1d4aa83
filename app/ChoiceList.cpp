#include "ChoiceList.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

void settleTypedText(QComboBox* list) {
    const int typed = list->findText(list->lineEdit()->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (typed >= 0)
        list->setCurrentIndex(typed);
    const int current = list->currentIndex();
    const QString shown = current >= 0 ? list->itemText(current) : QString();
    if (list->lineEdit()->text() != shown)
        list->lineEdit()->setText(shown);
}

} // namespace

void keepToItems(QComboBox* list) {
    // A line edit of our own, connected before the list connects its own slots to it: the typed text
    // is settled first, so the list's own matching (case-insensitive) never sees text that is not
    // an item. Enter emits returnPressed and then editingFinished; losing focus editingFinished.
    auto* edit = new QLineEdit(list);
    QObject::connect(edit, &QLineEdit::returnPressed, list, [list] { settleTypedText(list); });
    QObject::connect(edit, &QLineEdit::editingFinished, list, [list] { settleTypedText(list); });
    list->setLineEdit(edit);
    list->setInsertPolicy(QComboBox::NoInsert);
    // Inline completion would turn a typed "2" into "200" in the paper lists.
    list->setCompleter(nullptr);
}
