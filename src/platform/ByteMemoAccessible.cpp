/*
 * Presents a ByteMemo to Qt's accessibility layer, in both directions. install() registers a
 * factory from which Qt obtains the interface object; assistive tools then ask it for text, caret,
 * selection and geometry, and the answers are read from the widget at that moment, with no copy
 * kept here. The other way, the static textChanged() and caretMoved() turn edits and caret moves
 * into accessibility events. The widget counts positions as std::size_t and Qt's interface as int,
 * so the conversions between the two happen here.
 */
#include "ByteMemoAccessible.h"

#include "ByteMemo.h"
#include "ByteText.h"

#include <algorithm>

namespace {

// Qt's events carry int, so a position is capped at INT_MAX: 3000000000 is reported as 2147483647
// instead of wrapping to a negative number.
int offset(std::size_t pos)
{
    return int(std::min<std::size_t>(pos, INT_MAX));
}

// Qt asks with the object's own class name and then with those of its base classes, so a class
// derived from ByteMemo matches too. Qt owns the returned interface; null leaves the object to
// other factories.
QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ByteMemo") && object && object->isWidgetType())
        return new ByteMemoAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

ByteMemoAccessible::ByteMemoAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::EditableText)
{
}

void ByteMemoAccessible::install()
{
    // The initialiser of a function-local static runs once, which keeps the factory from being
    // registered twice.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

void ByteMemoAccessible::textChanged(ByteMemo *memo, std::size_t pos, std::string_view removed,
                                     std::string_view inserted)
{
    // Leaving here while no assistive tool is active spares every edit the text conversion below.
    if (!QAccessible::isActive() || (removed.empty() && inserted.empty()))
        return;
    // Cutting each side to MaxEventText bytes bounds the cost of replacing a huge text; the event
    // may then carry less text than really changed.
    const QString oldText = ByteText::toText(removed.substr(0, MaxEventText));
    const QString newText = ByteText::toText(inserted.substr(0, MaxEventText));
    if (removed.empty()) {
        QAccessibleTextInsertEvent event(memo, offset(pos), newText);
        QAccessible::updateAccessibility(&event);
    } else if (inserted.empty()) {
        QAccessibleTextRemoveEvent event(memo, offset(pos), oldText);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(memo, offset(pos), oldText, newText);
        QAccessible::updateAccessibility(&event);
    }
}

void ByteMemoAccessible::caretMoved(ByteMemo *memo, std::size_t caret, std::size_t selFrom, std::size_t selTo,
                                    bool selectionChanged)
{
    if (!QAccessible::isActive())
        return;
    if (selectionChanged) {
        QAccessibleTextSelectionEvent selection(memo, offset(selFrom), offset(selTo));
        // The caret can stand at either end of the selection, so the event is told which.
        selection.setCursorPosition(offset(caret));
        QAccessible::updateAccessibility(&selection);
    }
    QAccessibleTextCursorEvent cursor(memo, offset(caret));
    QAccessible::updateAccessibility(&cursor);
}

ByteMemo *ByteMemoAccessible::memo() const
{
    // The cast holds because factory() builds this class for ByteMemo objects alone.
    return static_cast<ByteMemo *>(widget());
}

void *ByteMemoAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Qt reaches the text methods through this cast; without it the widget would seem to have no
    // text interface.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString ByteMemoAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return text(0, characterCount());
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
    // The widget has at most one selection, index 0; for any other index both offsets stay 0.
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
    setSelection(0, startOffset, endOffset);
}

void ByteMemoAccessible::removeSelection(int selectionIndex)
{
    // Setting the caret where it already stands, without the extending argument, drops the
    // selection and leaves the caret in place.
    if (selectionIndex == 0)
        memo()->setCaretPosition(memo()->caretPosition());
}

void ByteMemoAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0 || startOffset < 0 || endOffset < 0)
        return;
    // The first call places the anchor and the second extends from it, so offsets 8 and 3 select
    // bytes 3 to 8 with the caret at 3.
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
    const auto &bytes = memo()->text();
    // Out-of-range offsets are clamped, and the end never falls before the start: in a text of 10
    // bytes, (-3, 50) gives bytes 0 to 10 and (8, 2) gives an empty string.
    const auto from = std::size_t(std::clamp<qint64>(startOffset, 0, qint64(bytes.size())));
    const auto to = std::size_t(std::clamp<qint64>(endOffset, qint64(from), qint64(bytes.size())));
    return ByteText::toText(std::string_view(bytes).substr(from, to - from));
}

int ByteMemoAccessible::characterCount() const
{
    return int(std::min<std::size_t>(memo()->byteCount(), INT_MAX));
}

QRect ByteMemoAccessible::characterRect(int offset) const
{
    // The widget works in viewport coordinates and the interface in screen coordinates, hence the
    // mapping here and its reverse in offsetAtPoint().
    const QRect cell = memo()->cellRect(std::size_t(std::max(0, offset)));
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
    // The anchor is put back first and the caret then extended from it, so a selection keeps its
    // direction.
    memo()->setCaretPosition(anchor);
    memo()->setCaretPosition(caret, true);
}

QString ByteMemoAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    (void)offset;
    return {};
}
