#pragma once
// What the text area's controllers (keys, mouse, drops) see of the area: its editor, where a point falls,
// the caret's moves, scrolling, repainting and the few actions they start. The area implements it; the
// controllers act through it only and know nothing else of the widget.

#include "ByteClipboard.h"
#include "ByteEditor.h"

#include <QPoint>
#include <QRect>
#include <cstddef>
#include <optional>
#include <string_view>

class MemoView
{
public:
    virtual ByteEditor &editor() = 0;
    // The caret position nearest a viewport point; a point above or below the rows counts as on the first
    // or last row.
    virtual std::size_t positionAt(const QPoint &point) const = 0;
    // Moves the caret as the user does: the view scrolls to it, the caret shows, screen readers hear of
    // it. `keepAnchor` extends the selection (offered as the primary selection at once, unless the mouse
    // is selecting); `keepGoal` keeps the column that vertical moves aim at.
    virtual void moveCaret(std::size_t pos, bool keepAnchor, bool keepGoal = false) = 0;
    // Selects [from, to), the caret at `to`.
    void select(std::size_t from, std::size_t to)
    {
        editor().moveCaret(from, false);
        moveCaret(to, true);
    }
    // How many whole rows the viewport shows, and scrolling by rows (negative: up).
    virtual int visibleRows() const = 0;
    virtual void scrollRows(int rows) = 0;
    // The viewport's rectangle, in its own coordinates.
    virtual QRect viewRect() const = 0;
    // Repaints the viewport.
    virtual void updateView() = 0;
    // After an edit the user made through the editor: the view, screen readers and the owner hear of it.
    virtual void editedByUser(const ByteEditor::Change &change) = 0;
    // Replaces the selection with `bytes`: one undoable step.
    virtual void insertText(std::string_view bytes) = 0;
    // Whether Enter inserts a line break (false: it is left to the window).
    virtual bool acceptsReturn() const = 0;
    virtual void copy() = 0;
    // Pastes what `which` holds at the caret, or at `at`.
    virtual void pasteFrom(ByteClipboard::Which which, std::optional<std::size_t> at) = 0;
    // Offers the selection to other programs as the X11 primary selection.
    virtual void updateSelectionClipboard() = 0;
    // Gives the area the keyboard focus, as a click does.
    virtual void takeFocus() = 0;

protected:
    ~MemoView() = default;
};
