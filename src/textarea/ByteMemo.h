#pragma once
// A multi-line text area over bytes. The content is a byte string, exactly as Convert, the counters and Save
// see it: a CR LF pair is a line break, every other byte (a lone CR or LF included) is one cell, characters
// are those of CodePage, control bytes are drawn as boxed symbols. Only the visible rows are painted and an
// edit re-wraps only the rows it touches, so megabytes in one line stay quick.
//
// Rows: in the wrapping mode a row breaks after the last space that fits, otherwise at the width; without
// wrapping a row is the text between line breaks and the view scrolls sideways with the caret.
//
// The area is the view: it owns the editor (the bytes and every editing rule), the renderer (painting and
// the layout cache) and the scrolling, and hands its keys, mouse and drops to small controllers beside it
// (KeyNavigator, KeyEditor, MouseNavigator, Dropper), which act through what MemoView gives them.

#include "AccessibleNotes.h"
#include "ByteClipboard.h"
#include "ByteEditor.h"
#include "Dropper.h"
#include "KeyEditor.h"
#include "KeyNavigator.h"
#include "LineReplacement.h"
#include "MemoView.h"
#include "MouseNavigator.h"
#include "PasteWait.h"
#include "RowRenderer.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QMenu;

class ByteMemo : public QAbstractScrollArea, private MemoView
{
    Q_OBJECT
public:
    explicit ByteMemo(QWidget *parent = nullptr);
    // With its font from the start: measuring a font loads it, and the system's fixed font, which the area
    // has otherwise, would be loaded only to be replaced.
    ByteMemo(const QFont &font, QWidget *parent);
    ~ByteMemo() override;

    const ByteString &text() const { return m_editor.text(); }
    std::size_t byteCount() const { return m_editor.size(); }
    // Bytes [pos, pos + count) (fewer at the end), without storing bytes that are not stored yet.
    ByteString read(std::size_t pos, std::size_t count) const { return m_editor.read(pos, count); }
    // The word unit that holds `pos` (a word with the spaces after it, a line break, or another character),
    // searched within [from, to) only.
    std::pair<std::size_t, std::size_t> wordUnitAt(std::size_t pos, std::size_t from, std::size_t to) const
    {
        return m_editor.wordUnitAt(pos, from, to);
    }
    // The row unit that holds `pos` (its line break included), searched within [from, to) only.
    std::pair<std::size_t, std::size_t> rowUnitAt(std::size_t pos, std::size_t from, std::size_t to) const
    {
        return m_editor.rowUnitAt(pos, from, to);
    }
    // The character unit that holds `pos`: a letter with its marks, or a line break.
    std::pair<std::size_t, std::size_t> characterUnitAt(std::size_t pos) const
    {
        return m_editor.characterUnitAt(pos);
    }
    // Replaces the whole content; forgets the undo history and puts the caret at the start.
    void setText(ByteString bytes);
    // As setText(), with the bytes `source` gives: digits are drawn, counted and copied from it, and
    // stored only when something needs them stored (an edit, text()).
    void setSource(std::shared_ptr<const ByteSource> source);
    // Whether the content is still only a source.
    bool isUnstored() const { return m_editor.isUnstored(); }
    // The bytes, shared with whoever keeps them (a clipboard); stored first if they were not.
    std::shared_ptr<const ByteString> share() const { return m_editor.share(); }
    // The same, without storing bytes that are not stored yet.
    std::shared_ptr<const ByteSource> source() const { return m_editor.source(); }
    void clear() { setText({}); }
    // Empties the area as clear() does and hands over the content with its storage, for reuse; the
    // area keeps the storage of its rows for the content that comes back with setText().
    ByteString takeText();

    bool wordWrap() const { return m_wrap; }
    void setWordWrap(bool wrap);
    // When false, Enter is left to the parent (the window's default action) instead of inserting CR LF.
    bool acceptsReturn() const override { return m_acceptsReturn; }
    void setAcceptsReturn(bool accept) { m_acceptsReturn = accept; }

    // Lines as a translator counts them: the rows (hard lines without wrapping, displayed rows with it).
    // A text that ends with a line break has no further empty line; an empty text has none.
    std::size_t lineCount() const { return m_editor.lineCount(); }
    // The bytes of line i without its line break; empty when there is no such line.
    ByteString line(std::size_t i) const { return m_editor.line(i); }
    // Puts `bytes` in place of line i's characters (its line break stays); nothing when there is no line i.
    void replaceLine(std::size_t i, std::string_view bytes);
    // Replaces lines in ascending order exactly as replaceLine() one after another would (each one re-wraps
    // the text after it and counts as a change), in time that follows the lines touched, not the text.
    void replaceLines(std::span<const LineReplacement> lines);

    std::size_t caretPosition() const { return m_editor.caret(); }
    std::size_t anchorPosition() const { return m_editor.anchor(); }
    void setCaretPosition(std::size_t pos, bool keepAnchor = false);
    bool hasSelection() const { return m_editor.hasSelection(); }
    // The cell of byte `pos` in viewport coordinates, and the caret position nearest a viewport point.
    QRect cellRect(std::size_t pos) const;
    std::size_t positionAt(const QPoint &point) const override;
    // How many characters the rows' cached layouts hold (rows drawn by the text engine only).
    std::size_t laidOutCharacters() const { return m_renderer.cachedCharacters(); }
    ByteString selectedText() const { return m_editor.selectedText(); }

    // Replaces the selection with `bytes` as the user would: one undoable step.
    void insertText(std::string_view bytes) override;
    // As above; an empty area takes over the storage of `bytes`.
    void insertTaking(ByteString &&bytes);
    bool isUndoAvailable() const { return m_editor.canUndo(); }
    bool isRedoAvailable() const { return m_editor.canRedo(); }

    // Whether a paste waits for another program's answer; it ends by itself, or with Escape.
    bool isPasting() const { return m_pasteWait.isWaiting(); }

    // The message shown when the clipboard's owner gives no answer.
    static QString ownerSilentMessage() { return PasteWait::ownerSilentMessage(); }
    // The small font of the note shown while a paste waits.
    static QFont pasteNoteFont();

public slots:
    void selectAll();
    void copy() override;
    void cut();
    // Pastes the clipboard at the caret. On X11 another program's text comes in the background: the area
    // stays usable; after half a second the wait shows (a busy pointer, and how much came so far), Escape
    // anywhere in the program ends it, and an owner that stops answering ends it with a message.
    void paste();
    void undo();
    void redo();
    void deleteSelection();

signals:
    // Every change of the content, by the user or the program.
    void changed();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // What the controllers use (see MemoView).
    ByteEditor &editor() override { return m_editor; }
    int visibleRows() const override;
    void scrollRows(int rows) override;
    QRect viewRect() const override;
    void updateView() override;
    void editedByUser(const ByteEditor::Change &change) override { edited(change, true); }
    // Pastes what `which` holds at the caret, or at `at` (a middle click).
    void pasteFrom(ByteClipboard::Which which, std::optional<std::size_t> at) override;
    void updateSelectionClipboard() override;
    void takeFocus() override;
    void moveCaret(std::size_t pos, bool keepAnchor, bool keepGoal = false) override;

    // Puts pasted bytes at the caret, or at `at`.
    void insertPasted(ByteString &&bytes, std::optional<std::size_t> at);
    void paintPasteWait(QPainter &painter, const QString &note);
    void edited(const ByteEditor::Change &change, bool byUser);
    // Replaces the whole content through `replace`, which returns the old one, and tells everyone.
    ByteString replaceContent(const std::function<ByteString()> &replace);
    void contentReplaced(std::string_view old);
    void relayout();
    int columns() const;
    void updateScrollBars();
    void ensureCaretVisible();
    QRect caretRect() const;
    // What the renderer needs of the view: wrapping, the first column shown, the columns, the margin.
    RowRenderer::View rowView() const;
    // Tells screen readers where the caret and the selection are now.
    void notifyCaret() { m_accessibleNotes.caretMoved(m_editor.caret(), m_editor.selection()); }
    void restartBlink();
    void updateMetrics();
    QMenu *createContextMenu();

    ByteEditor m_editor; // the bytes and every editing rule
    RowRenderer m_renderer{m_editor};
    bool m_wrap = false;
    bool m_acceptsReturn = true;
    int m_cellWidth = 8;
    int m_lineHeight = 16;
    bool m_caretShown = false;
    QBasicTimer m_blink;
    QString m_preedit; // text an input method is still composing
    KeyNavigator m_keyNavigator{*this};
    KeyEditor m_keyEditor{*this};
    MouseNavigator m_mouseNavigator{*this};
    Dropper m_dropper{*this};
    PasteWait m_pasteWait{viewport(), [this](ByteString &&bytes, std::optional<std::size_t> at) {
                              insertPasted(std::move(bytes), at);
                          }};
    AccessibleNotes m_accessibleNotes{this};
    ByteClipboard m_clipboard;
};
