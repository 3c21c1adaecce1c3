#pragma once
// The editing rules of a text area over bytes, apart from any widget, as Qt keeps a line edit's rules in a
// control class apart from the widget: the bytes, their rows, the caret and the anchor of the selection,
// edits with undo and redo, the step, word, row and page moves, and the lines a language file replaces.
// A CR LF pair is a line break and one unit for the caret; every other byte is one character of CodePage.
// The view (ByteMemo) paints, scrolls and maps keys, mouse and clipboard onto these verbs. Standard C++ only.
//
// The bytes are pieces kept by SharedText (PieceText): an edit never moves or copies the text around it,
// and digits that Convert made stay unstored around the edits made to them.

#include "ByteSource.h"
#include "ByteString.h"
#include "LineReplacement.h"
#include "RowLayout.h"
#include "SharedText.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ByteEditor
{
public:
    // What an edit did: at `pos`, `removed` (valid until the next edit) gave way to `inserted` bytes.
    struct Change
    {
        bool happened = false;
        std::size_t pos = 0;
        std::string_view removed;
        std::size_t inserted = 0;
    };

    ByteEditor() = default;
    ByteEditor(const ByteEditor &) = delete;
    ByteEditor &operator=(const ByteEditor &) = delete;

    // The bytes in one string: the pieces are gathered into one the first time after an edit (and digits
    // not stored are stored).
    const ByteString &text() const;
    std::size_t size() const { return m_text.size(); }
    char at(std::size_t pos) const { return m_text.at(pos); }
    // Bytes [pos, pos + count) (fewer at the end), stored or not.
    ByteString read(std::size_t pos, std::size_t count) const { return m_text.read(pos, count); }
    // The bytes in one string, for a reader that may outlive them here (a clipboard serving them): edits
    // never change bytes in memory, so what it holds stays as it is.
    std::shared_ptr<const ByteString> share() const { return m_text.share(); }
    // The bytes as they are now, for such a reader, without gathering or storing them.
    std::shared_ptr<const ByteSource> source() const { return m_text.source(); }
    // Whether a reader still holds the string that text() gave; once this says no, everything every reader
    // did with it happened before.
    bool isShared() const { return m_text.isShared(); }
    // Whether some of the bytes are not stored: digits that Convert made, drawn and copied from the text
    // they come from.
    bool isUnstored() const { return m_text.isUnstored(); }
    // How many pieces make up the text (what an edit costs).
    std::size_t pieceCount() const { return m_text.pieceCount(); }
    const RowLayout &rows() const { return m_rows; }
    // Rows of at most `cells` cells, or RowLayout::NoWrap, with the bytes' widths (none: a cell each); the
    // text is laid out anew.
    void setWidth(std::size_t cells, RowLayout::Widths widths = {})
    {
        m_rows.setWidth(cells, std::move(widths));
    }

    // Replaces the whole content and returns the old one (empty unless it was one string that nobody else
    // holds); forgets the undo history, caret at the start. The rows keep their storage for what comes next.
    ByteString setText(ByteString bytes);
    // Replaces the whole content, as setText() does, with bytes that `source` gives. They are read where
    // they are needed and stored only when text() or share() asks for one string: drawn, counted, moved
    // through, searched, edited, selected and copied straight from the source.
    void setSource(std::shared_ptr<const ByteSource> source);
    // Empties the content as setText() does and hands it over with its storage (nothing unless it was one
    // string that nobody else holds); the rows keep theirs for the content that comes back.
    ByteString takeText();

    std::size_t caret() const { return m_caret; }
    std::size_t anchor() const { return m_anchor; }
    bool hasSelection() const { return m_caret != m_anchor; }
    std::pair<std::size_t, std::size_t> selection() const
    {
        return {std::min(m_caret, m_anchor), std::max(m_caret, m_anchor)};
    }
    ByteString selectedText() const;

    // Puts the caret at `pos` (clamped, never between CR and LF); the anchor follows unless `keepAnchor`.
    // Any move but an up or down one forgets the column those keep.
    void moveCaret(std::size_t pos, bool keepAnchor, bool keepGoal = false);
    void select(std::size_t from, std::size_t to);
    void selectAll() { select(0, size()); }

    // Where the moves lead from `pos`: a character cluster (a letter and the combining marks after it) or a
    // line break is one step.
    std::size_t stepLeft(std::size_t pos) const;
    std::size_t stepRight(std::size_t pos) const;
    // Where Backspace deletes back to from `pos`: one character (a mark without its letter) or a line break.
    std::size_t stepBack(std::size_t pos) const;
    // Whether the byte at `pos` is a combining mark that belongs to the character before it.
    bool continuesCluster(std::size_t pos) const;
    // The start and the end of the cluster that `pos` lies inside (`pos` itself on a cluster boundary).
    std::size_t clusterStart(std::size_t pos) const;
    std::size_t clusterEnd(std::size_t pos) const;
    // Whether the line that holds `pos` is written right to left: its first strong character (searched a few
    // thousand bytes from the line's start) is a right-to-left letter. Left to right where the set has no
    // such letters, and where none is found.
    bool isRightToLeftAt(std::size_t pos) const;
    // A word is a run of letters, digits and "_"; a line break and each other character are stops of their
    // own; spaces after a word belong to it.
    std::size_t wordLeft(std::size_t pos) const { return wordLeft(pos, 0); }
    std::size_t wordRight(std::size_t pos) const { return wordRight(pos, size()); }
    // The word unit that holds `pos` (< size()): from the stop at or before it to the next stop, so that the
    // units tile the text and each ends where Ctrl+Right stops. Searched within [from, to) only, so that a
    // query never scans megabytes: a unit longer than that window is cut at its edges.
    std::pair<std::size_t, std::size_t> wordUnitAt(std::size_t pos, std::size_t from, std::size_t to) const;
    // The row unit that holds `pos`: the row from its start to the next row's start (its line break
    // included), as a triple click, the input method's surrounding text and a screen reader's line take it;
    // cut to [from, to), the window it is searched in.
    std::pair<std::size_t, std::size_t> rowUnitAt(std::size_t pos, std::size_t from, std::size_t to) const;
    // The character unit that holds `pos` (< size()): a letter with its marks, a line break, or one byte.
    std::pair<std::size_t, std::size_t> characterUnitAt(std::size_t pos) const;
    // The word a double click at `pos` selects: the word bytes alone, or the one character there.
    std::pair<std::size_t, std::size_t> wordAt(std::size_t pos) const;
    // Where Left and Right lead from the caret: a selection collapses to its start or its end, unless Shift
    // extends it (`extend`) or the move goes by word; otherwise one step, or with `word` to the next stop.
    std::size_t leftTarget(bool word, bool extend) const;
    std::size_t rightTarget(bool word, bool extend) const;
    std::size_t rowHome(std::size_t pos) const { return m_rows.start(m_rows.rowOf(pos)); }
    std::size_t rowEnd(std::size_t pos) const { return m_rows.lastCaretPos(m_rows.rowOf(pos)); }
    // The caret's position `rowsDown` rows further (negative: up), in the column it keeps; past the first or
    // last row, the start or end of the text.
    std::size_t verticalTarget(long long rowsDown);

    // Edits, each one undoable step; typed characters (`typing`) merge into one step while they follow one
    // another at the caret.
    Change replace(std::size_t pos, std::size_t count, std::string_view bytes, bool typing);
    Change replaceSelection(std::string_view bytes, bool typing);
    // As replaceSelection(bytes, false); an empty text takes over the storage of `bytes` instead of a copy.
    Change replaceSelection(ByteString &&bytes);
    // Backspace and Delete: the selection, else one step (a whole line break) or, with `word`, to the next
    // word stop.
    Change backspace(bool word);
    Change deleteForward(bool word);
    Change undo();
    Change redo();
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }

    // Lines as a translator counts them: the rows, without the empty one after a final line break.
    std::size_t lineCount() const { return m_rows.lineCount(); }
    ByteString line(std::size_t i) const;
    // Puts `bytes` in place of line i's characters (its break stays); forgets the undo history.
    Change replaceLine(std::size_t i, std::string_view bytes);
    // As replaceLine for each, in ascending order, in one pass; returns how many were made and where.
    LinesReplaced replaceLines(std::span<const LineReplacement> lines);

private:
    // The word moves, searching no further than `limit` (left: not before it; right: not past it).
    std::size_t wordLeft(std::size_t pos, std::size_t limit) const;
    std::size_t wordRight(std::size_t pos, std::size_t limit) const;
    struct Edit
    {
        std::size_t pos;
        ByteString removed;
        std::size_t insertedSize;
        ByteString inserted; // only while the edit is undone: the text holds them otherwise
        std::size_t caretBefore, anchorBefore;
        bool typing;
    };
    void apply(std::size_t pos, std::size_t count, std::string_view bytes);
    bool isBreakAt(std::size_t pos) const;

    SharedText m_text; // the bytes, their one-string form and their readers
    RowLayout m_rows{m_text.pieces()};
    std::size_t m_caret = 0;
    std::size_t m_anchor = 0;
    long long m_goalColumn = -1;
    std::vector<Edit> m_undo;
    std::vector<Edit> m_redo;
    ByteString m_lineRemoved; // what the last replaceLine took away
};
