/*
 * Presents a ByteMemo to assistive technology through Qt's accessibility interfaces, using byte
 * positions as character offsets. The class keeps no state of its own: queries go through memo()
 * to the live widget, and requests to select or move the caret become setCaretPosition() calls.
 * The three text-around-an-offset queries share one path, in which unitAt() finds the bounds of a
 * unit and answer() turns them into offsets and text. Before and after are found by stepping from
 * the unit at the offset to the byte just outside it.
 */
#include "ByteMemoAccessible.h"

#include "ByteMemo.h"
#include "ByteText.h"
#include "CodePage.h"

#include <algorithm>

ByteMemoAccessible::ByteMemoAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::EditableText)
{
}

// Returns null for other classes, so that QAccessible can go on to another factory. The widget
// check makes the cast below valid, and the class name is what memo() later relies on.
QAccessibleInterface *ByteMemoAccessible::factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ByteMemo") && object && object->isWidgetType())
        return new ByteMemoAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

ByteMemo *ByteMemoAccessible::memo() const
{
    return static_cast<ByteMemo *>(widget());
}

void *ByteMemoAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast matters because the result travels as void*: with two base classes, the text
    // interface part need not start at the address of the object itself.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString ByteMemoAccessible::text(QAccessible::Text t) const
{
    // The value is the content from its start, cut to MaxAnswerText by the overload with offsets.
    if (t == QAccessible::Value)
        return text(0, -1);
    return QAccessibleWidget::text(t);
}

QAccessible::State ByteMemoAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.multiLine = true;
    s.selectableText = true;
    s.focusable = true;
    return s;
}

void ByteMemoAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // The area has one selection at most, so only index 0 can exist; otherwise both offsets stay
    // 0.
    if (selectionIndex != 0 || !memo()->hasSelection())
        return;
    *startOffset = int(std::min(memo()->caretPosition(), memo()->anchorPosition()));
    *endOffset = int(std::max(memo()->caretPosition(), memo()->anchorPosition()));
}

int ByteMemoAccessible::selectionCount() const
{
    return memo()->hasSelection() ? 1 : 0;
}

void ByteMemoAccessible::addSelection(int startOffset, int endOffset)
{
    // With room for one selection only, adding one replaces the current one.
    setSelection(0, startOffset, endOffset);
}

void ByteMemoAccessible::removeSelection(int selectionIndex)
{
    // Setting the caret where it already is, without keeping the anchor, collapses the selection.
    if (selectionIndex == 0)
        memo()->setCaretPosition(memo()->caretPosition());
}

void ByteMemoAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // Negative offsets must be stopped here, since as std::size_t they would become huge
    // positions.
    if (selectionIndex != 0 || startOffset < 0 || endOffset < 0)
        return;
    // The first call places the anchor and the second moves the caret away from it, so the caret
    // ends at endOffset, even when that lies before startOffset.
    memo()->setCaretPosition(std::size_t(startOffset));
    memo()->setCaretPosition(std::size_t(endOffset), true);
}

int ByteMemoAccessible::cursorPosition() const
{
    return int(memo()->caretPosition());
}

void ByteMemoAccessible::setCursorPosition(int position)
{
    memo()->setCaretPosition(std::size_t(std::max(0, position)));
}

QString ByteMemoAccessible::text(int startOffset, int endOffset) const
{
    const std::size_t size = memo()->byteCount();
    const auto from = std::size_t(std::clamp<qint64>(startOffset, 0, qint64(size)));
    // The end is never below `from`, so the subtraction below cannot wrap: offsets 10 and 4 in a
    // text of 20 bytes give the empty range at 10.
    const std::size_t to =
        endOffset < 0 ? size : std::size_t(std::clamp<qint64>(endOffset, qint64(from), qint64(size)));
    return ByteText::toText(memo()->read(from, std::min(to - from, MaxAnswerText)));
}

std::pair<std::size_t, std::size_t> ByteMemoAccessible::unitAt(std::size_t pos,
                                                               QAccessible::TextBoundaryType boundary) const
{
    const std::size_t size = memo()->byteCount();
    // Everything is looked for inside this window, so no search runs through megabytes.
    const std::size_t half = MaxAnswerText / 2;
    // Starts half a window before `pos`, or at 0 when `pos` is nearer the start: for 100000 the
    // window is 67232 to 132768 if the text is that long.
    const std::size_t windowFrom = pos > half ? pos - half : 0;
    const std::size_t windowTo = std::min(size, windowFrom + MaxAnswerText);
    std::pair<std::size_t, std::size_t> unit{pos, pos + 1};
    switch (boundary) {
    case QAccessible::CharBoundary: // a letter with its marks, as Qt's text widgets give it
        unit = memo()->characterUnitAt(pos);
        break;
    case QAccessible::WordBoundary:
        unit = memo()->wordUnitAt(pos, windowFrom, windowTo);
        break;
    case QAccessible::NoBoundary:
        unit = {0, size};
        break;
    default:                                    // lines, sentences, paragraphs: the row
        unit = memo()->rowUnitAt(pos, 0, size); // from the rows, no search: cut below as the rest
        break;
    }
    // An overlong unit keeps its own start if that lies inside the window, otherwise it starts
    // with the window. For `pos` 100000, a row from 0 to 200000 becomes 67232 to 132768, and one
    // from 90000 to 200000 becomes 90000 to 155536.
    if (unit.second - unit.first > MaxAnswerText)
        unit = {std::max(unit.first, windowFrom),
                std::min(unit.second, std::max(unit.first, windowFrom) + MaxAnswerText)};
    return unit;
}

QString ByteMemoAccessible::answer(std::pair<std::size_t, std::size_t> range, int *startOffset,
                                   int *endOffset) const
{
    *startOffset = offsetOf(range.first);
    *endOffset = offsetOf(range.second);
    return ByteText::toText(memo()->read(range.first, range.second - range.first));
}

QString ByteMemoAccessible::textAtOffset(int pos, QAccessible::TextBoundaryType boundary, int *startOffset,
                                         int *endOffset) const
{
    const std::size_t size = memo()->byteCount();
    // unitAt() needs a byte at `pos`, so offsets at or past the end are answered separately.
    if (pos < 0 || std::size_t(pos) >= size) {
        // At the end: the last line, as an editor's caret after the last character is on it.
        if (size == 0 || pos < 0 || boundary == QAccessible::CharBoundary ||
            boundary == QAccessible::WordBoundary)
            return answer({size, size}, startOffset, endOffset);
        const auto row = memo()->rowUnitAt(size, 0, size);
        return answer({row.first, size}, startOffset, endOffset);
    }
    return answer(unitAt(std::size_t(pos), boundary), startOffset, endOffset);
}

QString ByteMemoAccessible::textBeforeOffset(int pos, QAccessible::TextBoundaryType boundary,
                                             int *startOffset, int *endOffset) const
{
    const std::size_t size = memo()->byteCount();
    const std::size_t at = std::min<std::size_t>(std::size_t(std::max(pos, 0)), size);
    const std::size_t unitStart =
        at < size ? unitAt(at, boundary).first : memo()->rowUnitAt(size, 0, size).first;
    if (unitStart == 0 || boundary == QAccessible::NoBoundary)
        return answer({0, 0}, startOffset, endOffset);
    // The byte before this unit is the last one of the previous unit: in "ab cd" the word at 3
    // starts at 3, and byte 2 leads to "ab " at 0 to 3.
    return answer(unitAt(unitStart - 1, boundary), startOffset, endOffset);
}

QString ByteMemoAccessible::textAfterOffset(int pos, QAccessible::TextBoundaryType boundary, int *startOffset,
                                            int *endOffset) const
{
    const std::size_t size = memo()->byteCount();
    const std::size_t at = std::size_t(std::max(pos, 0));
    if (at >= size || boundary == QAccessible::NoBoundary)
        return answer({size, size}, startOffset, endOffset);
    // The end of a unit is exclusive, so it is also the first byte of the next one; when it
    // reaches the size, nothing follows and the answer is empty at the end.
    const std::size_t next = unitAt(at, boundary).second;
    if (next >= size)
        return answer({size, size}, startOffset, endOffset);
    return answer(unitAt(next, boundary), startOffset, endOffset);
}

int ByteMemoAccessible::characterCount() const
{
    return int(std::min<std::size_t>(memo()->byteCount(), INT_MAX));
}

QRect ByteMemoAccessible::characterRect(int offset) const
{
    const QRect cell = memo()->cellRect(std::size_t(std::max(0, offset)));
    // cellRect() works in viewport coordinates while screen readers use screen ones; only the
    // corner needs mapping, as the size stays the same.
    return QRect(memo()->viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

int ByteMemoAccessible::offsetAtPoint(const QPoint &point) const
{
    return int(memo()->positionAt(memo()->viewport()->mapFromGlobal(point)));
}

void ByteMemoAccessible::scrollToSubstring(int startIndex, int)
{
    const std::size_t caret = memo()->caretPosition(), anchor = memo()->anchorPosition();
    memo()->setCaretPosition(std::size_t(std::max(0, startIndex))); // scrolls it into view
    // Puts the selection back with its direction: the anchor first, then the caret with that
    // anchor kept.
    memo()->setCaretPosition(anchor);
    memo()->setCaretPosition(caret, true);
}

// Reports the whole text as a single run without attributes, whatever the offset.
QString ByteMemoAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    (void)offset;
    return {};
}
