/*
 * Turns an edit or a caret move into Qt accessibility events built on the stack and sent at once,
 * and does nothing while no assistive client is active. The one thing remembered between calls is
 * the selection last reported, which caretMoved() compares with the new one and then replaces.
 */
#include "AccessibleNotes.h"

#include "ByteMemoAccessible.h"
#include "ByteText.h"

#include <QAccessible>

void AccessibleNotes::textChanged(std::size_t pos, std::string_view removed, std::string_view inserted) const
{
    if (!QAccessible::isActive() || (removed.empty() && inserted.empty()))
        return;
    // Both texts are cut before the conversion, so a huge edit costs no more than a small one
    // here.
    const QString oldText = ByteText::toText(removed.substr(0, MaxEventText));
    const QString newText = ByteText::toText(inserted.substr(0, MaxEventText));
    const int offset = ByteMemoAccessible::offsetOf(pos);
    if (removed.empty()) {
        QAccessibleTextInsertEvent event(m_area, offset, newText);
        QAccessible::updateAccessibility(&event);
    } else if (inserted.empty()) {
        QAccessibleTextRemoveEvent event(m_area, offset, oldText);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(m_area, offset, oldText, newText);
        QAccessible::updateAccessibility(&event);
    }
}

void AccessibleNotes::caretMoved(std::size_t caret, std::pair<std::size_t, std::size_t> selection)
{
    if (!QAccessible::isActive())
        return;
    // A bare caret going from (3, 3) to (4, 4) is no selection change, but (3, 7) becoming (7, 7)
    // is one: a selection was dropped.
    const bool bothEmpty =
        selection.first == selection.second && m_heardSelection.first == m_heardSelection.second;
    const bool selectionChanged = selection != m_heardSelection && !bothEmpty;
    m_heardSelection = selection;
    if (selectionChanged) {
        QAccessibleTextSelectionEvent event(m_area, ByteMemoAccessible::offsetOf(selection.first),
                                            ByteMemoAccessible::offsetOf(selection.second));
        event.setCursorPosition(ByteMemoAccessible::offsetOf(caret));
        QAccessible::updateAccessibility(&event);
    }
    QAccessibleTextCursorEvent cursor(m_area, ByteMemoAccessible::offsetOf(caret));
    QAccessible::updateAccessibility(&cursor);
}
