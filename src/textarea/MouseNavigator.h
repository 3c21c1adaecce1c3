#pragma once
// The mouse over the text area: a click puts the caret at the pointer (Shift: extends the selection), a
// drag selects and, held outside the view, goes on selecting while the view scrolls; a double click
// selects the word, a third click at the same place soon after selects the row unit; a middle click pastes
// the X11 primary selection at the pointer. The selection a drag makes is offered as the primary selection
// once the button is released.

#include <QPoint>
#include <QTimer>

class MemoView;
class QMouseEvent;

class MouseNavigator
{
public:
    explicit MouseNavigator(MemoView &view);

    void handleMousePress(const QMouseEvent *event);
    void handleMouseMove(const QMouseEvent *event);
    void handleMouseRelease(const QMouseEvent *event);
    void handleMouseDoubleClick(const QMouseEvent *event);
    // Whether a selection by the mouse is under way (the left button held since a click in the area).
    bool isSelecting() const { return m_selecting; }

private:
    MemoView &m_view;
    bool m_selecting = false;
    QTimer m_tripleClick; // runs for a double click's interval after a double click
    QPoint m_tripleClickPoint;
    QTimer m_autoScroll; // while the button is held outside the view
    QPoint m_dragPoint;
};
