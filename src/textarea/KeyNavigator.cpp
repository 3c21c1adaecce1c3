/*
 * Maps each moving key to a target taken from the ByteEditor and applies it through the view's
 * moveCaret, with Shift as the keep-anchor flag. Only vertical moves keep the goal column, so
 * passing through a short row does not lose it.
 */
#include "KeyNavigator.h"

#include "MemoView.h"

#include <QKeyEvent>

bool KeyNavigator::handleKeyPress(const QKeyEvent *event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    ByteEditor &editor = m_view.editor();
    const std::size_t caret = editor.caret();
    const auto vertical = [&](long long rowsDown) {
        m_view.moveCaret(editor.verticalTarget(rowsDown), shift, true);
    };
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // In right-to-left text the comparison swaps the keys: Right gives true != true, so
        // leftTarget is chosen.
        const bool forward = (event->key() == Qt::Key_Right) != editor.isRightToLeftAt(caret);
        m_view.moveCaret(forward ? editor.rightTarget(ctrl, shift) : editor.leftTarget(ctrl, shift), shift);
        return true;
    }
    case Qt::Key_Up:
        vertical(-1);
        return true;
    case Qt::Key_Down:
        vertical(1);
        return true;
    case Qt::Key_PageUp:
        // Scroll and caret use the same count: with 20 visible rows, each is asked to go up 20.
        m_view.scrollRows(-m_view.visibleRows());
        vertical(-m_view.visibleRows());
        return true;
    case Qt::Key_PageDown:
        m_view.scrollRows(m_view.visibleRows());
        vertical(m_view.visibleRows());
        return true;
    case Qt::Key_Home:
        m_view.moveCaret(ctrl ? 0 : editor.rowHome(caret), shift);
        return true;
    case Qt::Key_End:
        m_view.moveCaret(ctrl ? editor.size() : editor.rowEnd(caret), shift);
        return true;
    default:
        return false;
    }
}
