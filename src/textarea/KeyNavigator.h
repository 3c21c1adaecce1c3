#pragma once
// The keys that move the caret: the arrows, Home, End, Page Up and Page Down. Shift extends the selection,
// Ctrl goes by word or to the ends of the text; in a line written right to left Left goes on in the text
// and Right back, as the letters run.

class MemoView;
class QKeyEvent;

class KeyNavigator
{
public:
    explicit KeyNavigator(MemoView &view) : m_view(view) {}
    // Moves the caret for a moving key and returns true; false for any other key, which it leaves alone.
    bool handleKeyPress(const QKeyEvent *event);

private:
    MemoView &m_view;
};
