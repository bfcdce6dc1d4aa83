// Dialog units: the layout of the windows is given in units of the dialog font, a quarter of its
// average character width horizontally and an eighth of its height vertically.
#pragma once

#include <QFont>
#include <QList>
#include <QRect>
#include <QStringList>

class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QPushButton;
class QStyle;
class QWidget;

struct DialogBaseUnits {
    int charWidth;  // average width of the Latin letters, in pixels
    int charHeight; // height of the font, in pixels
};

// The font of the windows at 8 points: "MS Shell Dlg" where installed, else the first of DejaVu Sans,
// Liberation Sans, Noto Sans and Arial that is, whatever the desktop's language, so the windows lay out
// alike under every locale.
QFont dialogFont();

// Base units of `font`: the width of the 52 letters A-Z, a-z divided by 52 and rounded, and the
// font's height.
DialogBaseUnits baseUnitsOf(const QFont& font);

// The rectangle x, y, width x height in dialog units, in pixels. Each edge is mapped on its own and
// rounded to the nearest pixel, so neighbouring controls that touch in dialog units touch on screen.
QRect dialogUnitsToPixels(const DialogBaseUnits& units, int x, int y, int width, int height);

// Builds the controls of a dialog from a layout in dialog units. Every control is a child of the
// dialog and, when its number is not 0, keeps that number as its object name.
class DialogBuilder {
public:
    // Reads the base units of the dialog's font, so the font must be set first.
    explicit DialogBuilder(QDialog* dialog);
    // Hands the group boxes' style to the dialog, which then owns it; build every control first.
    ~DialogBuilder();
    DialogBuilder(const DialogBuilder&) = delete;
    DialogBuilder& operator=(const DialogBuilder&) = delete;

    const DialogBaseUnits& units() const { return m_units; }

    void place(QWidget* control, int id, int x, int y, int width, int height) const;
    // Group boxes and other frames lie beneath the controls they frame: see lowerFrames(). Group
    // boxes are drawn in GroupFrameStyle: the title in the box's first line, the frame below its middle.
    QGroupBox* groupBox(const QString& title, int x, int y, int width, int height);
    void addFrame(QWidget* frame);
    QPushButton* button(int id, const QString& text, int x, int y, int width, int height) const;
    // An editable list holding `items` that takes typed text only as a choice of an item (see
    // keepToItems), drawn in `style` when given (the list does not own it). The height given is that
    // of the dropped-down list; the closed box keeps its natural height.
    QComboBox* comboBox(int id, int x, int y, int width, int droppedHeight, const QStringList& items = {},
                        QStyle* style = nullptr) const;
    QLabel* label(const QString& text, int x, int y, int width, int height) const;
    // Moves the frames beneath the other controls, once all of them are made.
    void lowerFrames() const;

private:
    QDialog* m_dialog;
    DialogBaseUnits m_units;
    QList<QWidget*> m_frames;
    QStyle* m_groupStyle = nullptr; // made with the first group box
};

// The numbers first to last, as the items of a list.
QStringList numberItems(int first, int last);

// Where the font is wider than the layout expects, widens `list` to show its longest item in its
// own style, by the same amount on either side, up to `limit` pixels; a list wide enough stays.
void widenToItems(QComboBox* list, int limit);

// Selects the stored `index` in `combo`; an index beyond the list leaves it without a selection.
void selectStored(QComboBox* combo, int index);
