/*
 * Lays out dialogs in units of their font and converts them to pixels. A DialogBuilder measures
 * the dialog's font once, when it is made, and its factory methods pass every control through
 * place, which names and positions it. Frames are collected on the way, and lowerFrames puts them
 * beneath the rest at the end. The free functions at the end fill, widen and select in lists;
 * widenToItems reads a list's present size, so it comes after placing and filling.
 */
#include "DialogUnits.h"

#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>

#include "ChoiceList.h"
#include "GroupFrameStyle.h"

namespace {

// a * b / c rounded half away from zero.
int mulDivRound(int a, int b, int c) {
    // The product is taken in 64 bits so that it can't overflow. Division truncates toward zero,
    // so half of c is added with the product's sign: 7 * 6 / 4 is 10.5 and gives 44 / 4 = 11, and
    // -7 gives -11. c must be positive.
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

} // namespace

QFont dialogFont() {
    // The Latin families are named after "MS Shell Dlg": fontconfig substitutes a family it lacks by
    // the desktop's language, and under a Chinese one gives a CJK font, taller and narrower in its
    // Latin letters, that changes the base units. Han characters still come from the system's
    // fallback for them.
    QFont font;
    font.setFamilies({QStringLiteral("MS Shell Dlg"), QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Noto Sans"), QStringLiteral("Arial")});
    font.setPointSize(8);
    return font;
}

DialogBaseUnits baseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Dividing by 26 gives twice the average width, and adding 1 before halving rounds it: 340
    // pixels give 13, then 14 / 2 = 7, where 340 / 52 is 6.5.
    return {(letters / 26 + 1) / 2, metrics.height()};
}

QRect dialogUnitsToPixels(const DialogBaseUnits& units, int x, int y, int width, int height) {
    const int left = mulDivRound(x, units.charWidth, 4);
    const int top = mulDivRound(y, units.charHeight, 8);
    // The far edge is rounded, not the width. With charWidth 6, x 1 and width 1 span pixels 2 to
    // 3, and a neighbour at x 2 starts at 3; a width rounded by itself would be 2 and overlap it.
    const int right = mulDivRound(x + width, units.charWidth, 4);
    const int bottom = mulDivRound(y + height, units.charHeight, 8);
    return QRect(left, top, right - left, bottom - top);
}

DialogBuilder::DialogBuilder(QDialog* dialog) : m_dialog(dialog), m_units(baseUnitsOf(dialog->font())) {}

DialogBuilder::~DialogBuilder() {
    // Children are destroyed in the order they were made: the style, made a child last, outlives
    // the group boxes it draws.
    if (m_groupStyle != nullptr)
        m_groupStyle->setParent(m_dialog);
}

void DialogBuilder::place(QWidget* control, int id, int x, int y, int width, int height) const {
    if (id != 0)
        control->setObjectName(QString::number(id));
    control->setGeometry(dialogUnitsToPixels(m_units, x, y, width, height));
}

QGroupBox* DialogBuilder::groupBox(const QString& title, int x, int y, int width, int height) {
    auto* box = new QGroupBox(title, m_dialog);
    if (m_groupStyle == nullptr)
        m_groupStyle = new GroupFrameStyle;
    // setStyle does not take ownership. One style serves every group box, and the destructor gives
    // it an owner.
    box->setStyle(m_groupStyle);
    place(box, 0, x, y, width, height);
    addFrame(box);
    return box;
}

void DialogBuilder::addFrame(QWidget* frame) {
    m_frames.append(frame);
}

QPushButton* DialogBuilder::button(int id, const QString& text, int x, int y, int width, int height) const {
    auto* pushButton = new QPushButton(text, m_dialog);
    place(pushButton, id, x, y, width, height);
    return pushButton;
}

QComboBox* DialogBuilder::comboBox(int id, int x, int y, int width, int droppedHeight, const QStringList& items,
                                   QStyle* style) const {
    auto* combo = new QComboBox(m_dialog);
    if (style != nullptr)
        combo->setStyle(style);
    keepToItems(combo);
    combo->addItems(items);
    place(combo, id, x, y, width, droppedHeight);
    // The control still has the dropped-down height here, so this must be read before the resize
    // below. Placed 120 high with a natural height of 24 and a font height of 16, it leaves 96
    // pixels, which is 6 visible items. The outer max keeps one item when the given height is less
    // than the closed box; the inner one prevents a division by zero.
    const int listHeight = combo->height() - combo->sizeHint().height();
    combo->resize(combo->width(), combo->sizeHint().height());
    combo->setMaxVisibleItems(std::max(1, listHeight / std::max(1, combo->fontMetrics().height())));
    return combo;
}

QLabel* DialogBuilder::label(const QString& text, int x, int y, int width, int height) const {
    auto* staticText = new QLabel(text, m_dialog);
    place(staticText, 0, x, y, width, height);
    return staticText;
}

void DialogBuilder::lowerFrames() const {
    // Each lower() sends its frame to the very bottom, so a frame added later ends up beneath the
    // earlier ones.
    for (QWidget* frame : m_frames)
        frame->lower();
}

QStringList numberItems(int first, int last) {
    QStringList items;
    // A first above last gives an empty list.
    for (int n = first; n <= last; ++n)
        items.append(QString::number(n));
    return items;
}

void widenToItems(QComboBox* list, int limit) {
    int widest = 0;
    for (int i = 0; i < list->count(); ++i)
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->itemText(i)));
    QStyleOptionComboBox option;
    option.initFrom(list);
    // initFrom copies only the general widget state, so the style has to be told that the list is
    // editable to report the right field.
    option.editable = true;
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
    // What the style takes around the field is kept and the text's width added: a list 60 wide
    // with a field of 40 and a widest item of 50 needs 76. It then moves 8 to the left, which
    // keeps its centre.
    const int needed = list->width() - field.width() + widest + 6; // the edit's own margins
    if (needed > list->width()) {
        const int width = std::min(needed, limit);
        list->setGeometry(list->x() - (width - list->width()) / 2, list->y(), width, list->height());
    }
}

void selectStored(QComboBox* combo, int index) {
    // Index -1 clears the selection.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}
