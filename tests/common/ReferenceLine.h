#pragma once
// Qt's own layout of one line of a text area, the reference the drawing tests compare the area with: the
// characters as they are (a control code as a no-break space, over which the area draws its box), the
// line's direction from its first strong character, a right-to-left line aligned to the right of the
// area's columns, at whole pixels, its baseline where the area's font puts it.

#include <QFont>
#include <QFontMetrics>
#include <QPointF>
#include <QString>
#include <QTextLayout>
#include <cmath>

// Lays `text` out in `layout` in `font` (the faces the area draws with); returns where the layout's top
// left goes in a view whose font is `areaFont`, `width` pixels wide, with the area's margin of 2.
inline QPointF layOutReferenceLine(QTextLayout &layout, const QString &text, const QFont &font,
                                   const QFont &areaFont, int width)
{
    constexpr int Margin = 2;
    QString shown = text;
    for (QChar &c : shown)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QChar(0x00A0);
    layout.setText(shown);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e9);
    layout.endLayout();
    const QFontMetrics area(areaFont);
    const int cell = area.horizontalAdvance(QLatin1Char('0'));
    const int columns = (width - 2 * Margin) / cell;
    return QPointF(
        std::round(text.isRightToLeft() ? Margin + columns * cell - line.naturalTextWidth() : Margin),
        std::round(area.ascent() - line.ascent()));
}
