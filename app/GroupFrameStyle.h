// How the windows draw their group boxes: the title sits in the box's first line, one font height
// tall, and the frame's top edge runs through the middle of that line, broken where the title is.
// The windows place the controls of a group one line or more below the box's top, so they lie
// inside the frame and clear of the title. (A style that sets the title above the frame and the
// frame below it would put the frame's top edge through those controls and push the title down
// under them.)
#pragma once

#include <QProxyStyle>

class GroupFrameStyle : public QProxyStyle {
public:
    // Everything but group boxes is drawn by the application's style.
    GroupFrameStyle() = default;

    // For CC_GroupBox: SC_GroupBoxLabel is the title's line from the box's top, one font height
    // tall, indented by an average character width (empty for an empty title); SC_GroupBoxFrame is
    // the box below the middle of that line; SC_GroupBoxContents is the inside of the frame below
    // the title's line.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override;
    // Draws a group box as an etched frame with its title; other controls as the application's style.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;
};
