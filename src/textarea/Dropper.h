#pragma once
// Drops on the text area: a drag that carries text shows where it would land (a caret at the pointer),
// and dropped text goes in there, with its line breaks as a paste makes them, as one undoable step; the
// area then has the focus. A drag of anything else is refused.

#include <cstddef>
#include <optional>

class MemoView;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

class Dropper
{
public:
    explicit Dropper(MemoView &view) : m_view(view) {}

    void handleDragEnter(QDragEnterEvent *event);
    void handleDragMove(QDragMoveEvent *event);
    void handleDragLeave();
    void handleDrop(QDropEvent *event);
    // Where a drag over the area would drop, while one is over it.
    std::optional<std::size_t> position() const { return m_position; }

private:
    MemoView &m_view;
    std::optional<std::size_t> m_position;
};
