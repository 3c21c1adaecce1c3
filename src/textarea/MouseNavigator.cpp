/*
 * Turns mouse events into caret moves, selections and pastes on the view. A left press opens a
 * drag, which moves extend and the release closes; a double click selects a word and arms a timer,
 * which the next press checks to recognise a triple click. Neither of those sets m_selecting, so
 * moving the mouse after them does not extend their selection.
 */
#include "MouseNavigator.h"

#include "MemoView.h"

#include <QApplication>
#include <QMouseEvent>

MouseNavigator::MouseNavigator(MemoView &view) : m_view(view)
{
    m_tripleClick.setSingleShot(true);
    m_autoScroll.setInterval(50);
    // A pointer held still outside the view sends no moves, so every 50 ms the last drag point is
    // looked up again to carry the selection on.
    QObject::connect(&m_autoScroll, &QTimer::timeout, &m_autoScroll,
                     [this] { m_view.moveCaret(m_view.positionAt(m_dragPoint), true); });
}

void MouseNavigator::handleMousePress(const QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    const std::size_t pos = m_view.positionAt(point);
    if (event->button() == Qt::LeftButton) {
        // Too far from the double click, or too late, the press counts as a plain click.
        if (m_tripleClick.isActive() &&
            (point - m_tripleClickPoint).manhattanLength() < QApplication::startDragDistance()) {
            const auto [from, to] = m_view.editor().rowUnitAt(pos, 0, m_view.editor().size());
            m_view.select(from, to);
            m_tripleClick.stop();
            return;
        }
        m_selecting = true;
        m_view.moveCaret(pos, event->modifiers() & Qt::ShiftModifier);
    } else if (event->button() == Qt::MiddleButton) {
        m_view.pasteFrom(ByteClipboard::Which::Primary, pos);
    }
}

void MouseNavigator::handleMouseMove(const QMouseEvent *event)
{
    if (!m_selecting || !(event->buttons() & Qt::LeftButton))
        return;
    m_dragPoint = event->position().toPoint();
    m_view.moveCaret(m_view.positionAt(m_dragPoint), true);
    if (m_view.viewRect().contains(m_dragPoint))
        m_autoScroll.stop();
    else if (!m_autoScroll.isActive())
        m_autoScroll.start();
}

void MouseNavigator::handleMouseRelease(const QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_selecting) {
        m_selecting = false;
        m_autoScroll.stop();
        m_view.updateSelectionClipboard();
    }
}

void MouseNavigator::handleMouseDoubleClick(const QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const auto [from, to] = m_view.editor().wordAt(m_view.positionAt(event->position().toPoint()));
    m_view.select(from, to);
    m_tripleClick.start(QApplication::doubleClickInterval());
    m_tripleClickPoint = event->position().toPoint();
}
