/*
 * Turns drag events into a landing position for the view to show, and a drop into an insertion
 * there. Enter only decides acceptance; a move sets the shared position, and a leave or drop
 * clears it.
 */
#include "Dropper.h"

#include "ByteClipboard.h"
#include "MemoView.h"

#include <QDropEvent>

void Dropper::handleDragEnter(QDragEnterEvent *event)
{
    if (ByteClipboard::holdsText(event->mimeData()))
        event->acceptProposedAction();
}

void Dropper::handleDragMove(QDragMoveEvent *event)
{
    m_position = m_view.positionAt(event->position().toPoint());
    m_view.updateView();
    event->acceptProposedAction();
}

void Dropper::handleDragLeave()
{
    m_position.reset();
    m_view.updateView();
}

void Dropper::handleDrop(QDropEvent *event)
{
    const std::size_t pos = m_view.positionAt(event->position().toPoint());
    m_position.reset();
    const std::optional<ByteString> bytes = ByteClipboard::bytesOf(event->mimeData());
    if (!bytes)
        return;
    event->acceptProposedAction();
    // The caret moves without its anchor first, because insertText would otherwise replace an
    // existing selection.
    m_view.moveCaret(pos, false);
    m_view.insertText(*bytes);
    m_view.takeFocus();
}
