// Checks of a window laid out in dialog units: where each control must be, worked out here from
// the window's font alone (not with the program's DialogUnits), with its text and its list items;
// and that no control covers a group box's title or leaves the frame of the group that holds it.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>
#include <QStyleOptionGroupBox>
#include <cmath>
#include <gtest/gtest.h>
#include <span>
#include <string>

struct ExpectedUnits {
    int charWidth = 0;
    int charHeight = 0;
};

// The base units of `font`: the average advance of the 52 letters A-Z, a-z rounded to the nearest
// pixel (a half up), and the font's height.
inline ExpectedUnits expectedUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {static_cast<int>(std::floor(letters / 52.0 + 0.5)), metrics.height()};
}

// x, y, width x height in dialog units as pixels: each edge at x * charWidth / 4 (y * charHeight / 8)
// rounded to the nearest pixel, halves away from zero.
inline QRect expectedRect(const ExpectedUnits& units, int x, int y, int width, int height) {
    const auto across = [&](int v) { return static_cast<int>(std::lround(v * units.charWidth / 4.0)); };
    const auto down = [&](int v) { return static_cast<int>(std::lround(v * units.charHeight / 8.0)); };
    return QRect(across(x), down(y), across(x + width) - across(x), down(y + height) - down(y));
}

// One control of a window's layout. A numbered control is found by its number, a group box by its
// title, a label by its text. An icon keeps its own 32 x 32 pixels at its place; a square control
// is cut to the shorter of its sides, keeping its top-left corner.
struct LaidOut {
    enum class Kind { Control, Icon, Square, List, Group, Label };
    Kind kind;
    int id;                 // Control, List: the control's number; else 0
    QString text;           // Control: a button's text (empty: not a button); Group: title; Label: text
    QRect units;            // x, y, width, height in dialog units; a list's height is its dropped-down list's
    QStringList items = {}; // List: its items
    int widestUnits = 0;    // List: the width it may grow to, in dialog units, to show its longest item
};

// Every numbered control, group box and label of `dialog` is in `layout`, where the layout puts it,
// with its text. A list keeps its natural height; one that grows keeps its centre.
inline void expectLaidOut(const QWidget& dialog, std::span<const LaidOut> layout) {
    const ExpectedUnits units = expectedUnits(dialog.font());
    SCOPED_TRACE("base units " + std::to_string(units.charWidth) + " x " + std::to_string(units.charHeight));
    int numbered = 0;
    int groups = 0;
    int labels = 0;
    for (const LaidOut& entry : layout) {
        const QRect expected =
            expectedRect(units, entry.units.x(), entry.units.y(), entry.units.width(), entry.units.height());
        const std::string name = entry.id != 0 ? std::to_string(entry.id) : entry.text.toStdString();
        SCOPED_TRACE(name);
        QWidget* widget = nullptr;
        switch (entry.kind) {
        case LaidOut::Kind::Control:
        case LaidOut::Kind::Icon:
        case LaidOut::Kind::Square:
        case LaidOut::Kind::List:
            ++numbered;
            widget = dialog.findChild<QWidget*>(QString::number(entry.id), Qt::FindDirectChildrenOnly);
            break;
        case LaidOut::Kind::Group:
            ++groups;
            for (QGroupBox* box : dialog.findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
                if (box->title() == entry.text)
                    widget = box;
            }
            break;
        case LaidOut::Kind::Label:
            ++labels;
            for (QLabel* label : dialog.findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
                if (label->text() == entry.text)
                    widget = label;
            }
            break;
        }
        ASSERT_NE(widget, nullptr);
        if (entry.kind == LaidOut::Kind::Icon) {
            EXPECT_EQ(widget->geometry(), QRect(expected.topLeft(), QSize(32, 32)));
            continue;
        }
        if (entry.kind == LaidOut::Kind::Square) {
            const int side = std::min(expected.width(), expected.height());
            EXPECT_EQ(widget->geometry(), QRect(expected.topLeft(), QSize(side, side)));
            continue;
        }
        if (entry.kind != LaidOut::Kind::List) {
            EXPECT_EQ(widget->geometry(), expected);
            if (entry.kind == LaidOut::Kind::Control && !entry.text.isEmpty()) {
                auto* button = qobject_cast<QAbstractButton*>(widget);
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->text(), entry.text);
            }
            continue;
        }
        auto* list = qobject_cast<QComboBox*>(widget);
        ASSERT_NE(list, nullptr);
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items.append(list->itemText(i));
        EXPECT_EQ(items, entry.items);
        EXPECT_EQ(list->y(), expected.y());
        EXPECT_EQ(list->height(), list->sizeHint().height());
        if (list->width() == expected.width() || entry.widestUnits == 0) {
            EXPECT_EQ(list->x(), expected.x());
            EXPECT_EQ(list->width(), expected.width());
        } else {
            // Grown equally on both sides to show its longest item, within its limit.
            EXPECT_GT(list->width(), expected.width());
            EXPECT_LE(list->width(), expectedRect(units, entry.units.x(), 0, entry.widestUnits, 0).width());
            EXPECT_LE(std::abs(2 * list->x() + list->width() - (2 * expected.x() + expected.width())), 1);
        }
    }
    // Nothing in the window that the layout leaves out.
    int numberedInWindow = 0;
    int labelsInWindow = 0;
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->objectName().isEmpty())
            ++numberedInWindow;
        else if (qobject_cast<QLabel*>(child) != nullptr)
            ++labelsInWindow;
    }
    EXPECT_EQ(numberedInWindow, numbered);
    EXPECT_EQ(dialog.findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly).size(), groups);
    EXPECT_EQ(labelsInWindow, labels);
}

// The title's line and the inside of the frame of a group box, in its parent's coordinates, as the
// box's style lays them out.
struct GroupParts {
    QRect title;
    QRect contents;
};
inline GroupParts groupParts(const QGroupBox& box) {
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QPoint origin = box.pos();
    const QStyle* style = box.style();
    return {style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box).translated(origin),
            style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, &box).translated(origin)};
}

// No visible control covers the title of a group box, and every control that overlaps a group box
// lies inside its frame, below the title's line.
inline void expectGroupsClear(const QWidget& dialog) {
    for (const QGroupBox* box : dialog.findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
        if (box->isHidden())
            continue;
        SCOPED_TRACE(box->title().toStdString());
        const GroupParts parts = groupParts(*box);
        EXPECT_FALSE(parts.title.isEmpty());
        for (const QWidget* control : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control == box || control->isHidden() || qobject_cast<const QGroupBox*>(control) != nullptr)
                continue;
            const QRect rect = control->geometry();
            const std::string name = control->objectName().toStdString();
            EXPECT_FALSE(rect.intersects(parts.title)) << name;
            if (rect.intersects(box->geometry())) {
                EXPECT_TRUE(parts.contents.contains(rect)) << name;
            }
        }
    }
}
