#include "GroupFrameStyle.h"

#include <QPainter>
#include <QStyleOptionGroupBox>
#include <algorithm>
#include <qdrawutil.h>

namespace {

// The etched frame: a dark line with a light one inside it, each one pixel wide.
constexpr int FRAME_WIDTH = 2;
// Space between the title and the broken ends of the frame's top edge.
constexpr int TITLE_GAP = 2;

} // namespace

QRect GroupFrameStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                                      const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || box == nullptr)
        return QProxyStyle::subControlRect(control, option, part, widget);
    const QRect& rect = option->rect;
    const int line = option->fontMetrics.height();
    switch (part) {
    case SC_GroupBoxFrame:
        return rect.adjusted(0, line / 2, 0, 0);
    case SC_GroupBoxContents:
        return rect.adjusted(FRAME_WIDTH, line, -FRAME_WIDTH, -FRAME_WIDTH);
    case SC_GroupBoxLabel: {
        if (box->text.isEmpty())
            return {};
        const int indent = option->fontMetrics.averageCharWidth();
        const int width = option->fontMetrics.horizontalAdvance(box->text) + 2 * TITLE_GAP;
        return QRect(rect.left() + indent, rect.top(), std::min(width, rect.width() - 2 * indent), line);
    }
    default:
        return QProxyStyle::subControlRect(control, option, part, widget);
    }
}

void GroupFrameStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                         const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || box == nullptr) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QRect frame = subControlRect(CC_GroupBox, option, SC_GroupBoxFrame, widget);
    const QRect title = subControlRect(CC_GroupBox, option, SC_GroupBoxLabel, widget);
    painter->save();
    painter->setClipRegion(QRegion(option->rect).subtracted(title));
    qDrawShadeRect(painter, frame, option->palette, true, 1, 0);
    painter->restore();
    if (title.isEmpty())
        return;

    // The baseline sits one ascent below the top; lower where a glyph of a fallback font (the
    // Chinese titles) rises above the font's ascent, so that its top is not cut off.
    const QFontMetrics& metrics = option->fontMetrics;
    const int baseline = title.top() + std::max(metrics.ascent(), -metrics.tightBoundingRect(box->text).top());
    painter->save();
    painter->setClipRect(title);
    painter->setPen(option->palette.color(option->state & State_Enabled ? QPalette::Active : QPalette::Disabled,
                                          QPalette::WindowText));
    painter->drawText(QPoint(title.left() + TITLE_GAP, baseline), box->text);
    painter->restore();
}
