/*
 * Keeps the caret, the selection, the row layout and the undo history in step with one text of
 * bytes. Most edits pass through replace(), which records a step and calls apply(); undo() and
 * redo() move that step between two stacks and apply it the other way round. The rows are laid
 * over the text's pieces, so the text changes first and the rows are told afterwards. The target,
 * step and unit functions only work out positions, and moveCaret() or an edit then puts the caret
 * there. Replacing lines or the whole content drops the history, since its positions would no
 * longer fit.
 */
#include "ByteEditor.h"

#include "CodePage.h"

#include <algorithm>
#include <cstdint>

namespace {

bool isWordByte(char b)
{
    // Where char is signed, a byte such as 0xE4 arrives as -28; the cast turns it back into 228
    // before it is looked up.
    return CodePage::isWordByte(static_cast<unsigned char>(b));
}

bool isControl(char b)
{
    return CodePage::isControlByte(static_cast<unsigned char>(b));
}

// How far a line's base direction is looked for: back to the line's start, then on to its first strong
// character.
constexpr std::size_t DirectionWindow = 4096;

} // namespace

bool ByteEditor::isBreakAt(std::size_t pos) const
{
    // `pos` is the place of the CR. A lone CR or LF is no break, and the last byte of the text can
    // be asked about without reading past the end.
    return pos + 1 < m_text.size() && m_text.at(pos) == '\r' && m_text.at(pos + 1) == '\n';
}

const ByteString &ByteEditor::text() const
{
    return m_text.whole(); // the same bytes in one string: the rows stay
}

void ByteEditor::setSource(std::shared_ptr<const ByteSource> source)
{
    takeText();
    m_text.setSource(std::move(source));
    // The layout has to follow the new source: takeText() left the rows describing an empty text.
    m_rows.layout();
    m_rows.shrink();
}

ByteString ByteEditor::takeText()
{
    ByteString taken = m_text.take();
    // The recorded steps hold positions in the text that has just gone, so they cannot outlive it.
    m_undo.clear();
    m_redo.clear();
    m_caret = m_anchor = 0;
    m_goalColumn = -1;
    m_rows.layout();
    return taken;
}

ByteString ByteEditor::setText(ByteString bytes)
{
    ByteString old = takeText();
    m_text.set(std::move(bytes));
    m_rows.layout();
    m_rows.shrink();
    return old;
}

ByteString ByteEditor::selectedText() const
{
    const auto [from, to] = selection();
    return read(from, to - from);
}

void ByteEditor::moveCaret(std::size_t pos, bool keepAnchor, bool keepGoal)
{
    pos = std::min(pos, size());
    // In "a\r\nb", position 2 lies between CR and LF, and the caret goes to 1.
    if (pos > 0 && pos < size() && isBreakAt(pos - 1))
        --pos; // never between CR and LF
    m_caret = pos;
    if (!keepAnchor)
        m_anchor = pos;
    if (!keepGoal)
        m_goalColumn = -1;
}

void ByteEditor::select(std::size_t from, std::size_t to)
{
    // The first move sets both ends and the second moves the caret alone, so a `to` before `from`
    // gives a selection with the caret at its left end.
    moveCaret(from, false);
    moveCaret(to, true);
}

bool ByteEditor::continuesCluster(std::size_t pos) const
{
    // A mark at the start of the text or right after a control byte has no letter to join, and
    // stands as a character of its own.
    return pos > 0 && pos < size() &&
           (CodePage::traits(static_cast<unsigned char>(at(pos))) & CodePage::Extends) &&
           !isControl(at(pos - 1));
}

std::size_t ByteEditor::clusterStart(std::size_t pos) const
{
    pos = std::min(pos, size());
    // The limit bounds the work on a long run of marks; in a run longer than that, the result is a
    // place inside the run.
    for (std::size_t marks = 0; marks < CodePage::MaxClusterMarks && continuesCluster(pos); ++marks)
        --pos;
    return pos;
}

std::size_t ByteEditor::clusterEnd(std::size_t pos) const
{
    pos = std::min(pos, size());
    for (std::size_t marks = 0; marks < CodePage::MaxClusterMarks && continuesCluster(pos); ++marks)
        ++pos;
    return pos;
}

std::size_t ByteEditor::stepLeft(std::size_t pos) const
{
    if (pos == 0)
        return 0;
    // Steps over one byte first, because `pos` is usually a cluster boundary itself. With a letter
    // at 0 and its mark at 1, a step from 2 looks at 1 and lands on 0, while stepBack() stops at
    // 1.
    return pos >= 2 && isBreakAt(pos - 2) ? pos - 2 : clusterStart(pos - 1);
}

std::size_t ByteEditor::stepRight(std::size_t pos) const
{
    if (pos >= size())
        return size();
    return isBreakAt(pos) ? pos + 2 : clusterEnd(pos + 1);
}

std::size_t ByteEditor::stepBack(std::size_t pos) const
{
    if (pos == 0)
        return 0;
    return pos >= 2 && isBreakAt(pos - 2) ? pos - 2 : pos - 1;
}

bool ByteEditor::isRightToLeftAt(std::size_t pos) const
{
    if (!CodePage::anyNeedsEngine())
        return false;
    pos = std::min(pos, size());
    // A line that starts further back than the window is judged from the window's start. For pos
    // 5000 the window begins at 904; a last CR LF found at 96 within it puts the line's start at
    // 904 + 96 + 2 = 1002.
    const std::size_t from = pos > DirectionWindow ? pos - DirectionWindow : 0;
    const ByteString before = read(from, pos - from);
    std::size_t lineStart = from;
    if (const auto lf = before.rfind("\r\n"); lf != ByteString::npos)
        lineStart = from + lf + 2;
    const ByteString line = read(lineStart, DirectionWindow);
    for (std::size_t i = 0; i < line.size(); ++i) {
        // The search ends with the line, so a strong character on the next line has no say.
        if (line[i] == '\r' && i + 1 < line.size() && line[i + 1] == '\n')
            break;
        const std::uint8_t t = CodePage::traits(static_cast<unsigned char>(line[i]));
        if (t & CodePage::RightToLeft)
            return true;
        if (t & CodePage::LeftToRight)
            return false;
    }
    return false;
}

std::size_t ByteEditor::leftTarget(bool word, bool extend) const
{
    if (hasSelection() && !extend && !word)
        return selection().first;
    return word ? wordLeft(m_caret) : stepLeft(m_caret);
}

std::size_t ByteEditor::rightTarget(bool word, bool extend) const
{
    if (hasSelection() && !extend && !word)
        return selection().second;
    return word ? wordRight(m_caret) : stepRight(m_caret);
}

// Runs of word bytes and of spaces are skipped with the text's searches, which pass over digits without
// reading them.
std::size_t ByteEditor::wordRight(std::size_t pos, std::size_t limit) const
{
    if (pos >= limit)
        return limit;
    // A break that `limit` would cut in two is not taken whole: its CR then counts as a single
    // character, and the result stays within the limit.
    if (pos + 1 < limit && isBreakAt(pos))
        return pos + 2;
    if (isWordByte(at(pos)))
        pos = m_text.pieces().find(pos, limit, ByteClass::NotWord);
    else if (at(pos) != ' ')
        ++pos;
    // In "ab  cd", a move from 0 passes the word to 2 and then the spaces to 4; from 2 it passes
    // the spaces alone and also ends at 4.
    return m_text.pieces().find(pos, limit, ByteClass::NotSpace);
}

std::size_t ByteEditor::wordLeft(std::size_t pos, std::size_t limit) const
{
    if (pos <= limit)
        return limit;
    if (pos >= limit + 2 && isBreakAt(pos - 2))
        return pos - 2;
    // Spaces go first, as they belong to the word before them: in "ab  cd", a move from 4 goes to
    // 2 and then to 0. Spaces that open a line have no such word, so in "a\r\n  b" a move from 5
    // stops at 3, just after the break.
    pos = m_text.pieces().afterLast(limit, pos, ByteClass::NotSpace);
    if (pos > limit && isWordByte(at(pos - 1)))
        pos = m_text.pieces().afterLast(limit, pos, ByteClass::NotWord);
    else if (pos > limit && !(pos >= limit + 2 && isBreakAt(pos - 2)))
        --pos;
    return pos;
}

std::pair<std::size_t, std::size_t> ByteEditor::wordUnitAt(std::size_t pos, std::size_t from,
                                                           std::size_t to) const
{
    to = std::min(to, size());
    // Keeps `pos` on a byte inside the window, even when it is given as the end of the text; an
    // empty window leaves it at `from`.
    pos = std::clamp(pos, from, to > from ? to - 1 : from);
    // The stop at or before `pos` is where a word move left from just after it lands; the unit runs to the
    // next stop. The LF of a CR LF belongs to the unit of the CR.
    const std::size_t start = wordLeft(std::min(pos + 1, to), from);
    // In "ab  cd" with pos 3, the left move from 4 gives 0 and the right move from there gives 4,
    // so the unit is 0 to 4. The maximum keeps the byte at `pos` inside the unit.
    return {start, std::max(wordRight(start, to), std::min(pos + 1, to))};
}

std::pair<std::size_t, std::size_t> ByteEditor::rowUnitAt(std::size_t pos, std::size_t from,
                                                          std::size_t to) const
{
    const std::size_t row = m_rows.rowOf(std::min(pos, size()));
    to = std::min(to, size());
    return {std::clamp(m_rows.start(row), from, to), std::clamp(m_rows.endAfterBreak(row), from, to)};
}

std::pair<std::size_t, std::size_t> ByteEditor::characterUnitAt(std::size_t pos) const
{
    // On the LF of a pair the unit starts at its CR: in "a\r\nb", position 2 gives 1 to 3.
    const std::size_t start = pos > 0 && isBreakAt(pos - 1) ? pos - 1 : clusterStart(pos);
    return {start, stepRight(start)};
}

std::pair<std::size_t, std::size_t> ByteEditor::wordAt(std::size_t pos) const
{
    const std::size_t n = size();
    if (pos < n && isWordByte(at(pos)))
        return {m_text.pieces().afterLast(0, pos, ByteClass::NotWord),
                m_text.pieces().find(pos, n, ByteClass::NotWord)};
    // A position just past a word still takes that word: in "ab, c", position 2 gives 0 to 2. The
    // call goes one level deep, since the byte before is known to be a word byte.
    if (pos > 0 && isWordByte(at(pos - 1)))
        return wordAt(pos - 1);
    return {pos, stepRight(pos)};
}

std::size_t ByteEditor::verticalTarget(long long rowsDown)
{
    const std::size_t row = m_rows.rowOf(m_caret);
    // The column, in bytes from the row's start, is taken on the first vertical move and kept for
    // later ones, so passing through a short row does not lose it; -1 means none is kept.
    if (m_goalColumn < 0)
        m_goalColumn = static_cast<long long>(m_caret - m_rows.start(row));
    const long long last = static_cast<long long>(m_rows.count()) - 1;
    // A move that is too long stops on the first or last row in the kept column; only a move that
    // starts on that row goes on to the start or end of the text. The clamp needs at least one
    // row, even for an empty text.
    const long long target = std::clamp(static_cast<long long>(row) + rowsDown, 0LL, last);
    if (target == static_cast<long long>(row) && rowsDown < 0)
        return 0;
    if (target == static_cast<long long>(row) && rowsDown > 0)
        return size();
    const auto t = static_cast<std::size_t>(target);
    const std::size_t pos =
        std::min(m_rows.start(t) + static_cast<std::size_t>(m_goalColumn), m_rows.lastCaretPos(t));
    // The column may fall between a letter and its marks; the caret then goes after the marks, but
    // not beyond the row's last caret position.
    return continuesCluster(pos) ? std::min(clusterEnd(pos), m_rows.lastCaretPos(t)) : pos;
}

void ByteEditor::apply(std::size_t pos, std::size_t count, std::string_view bytes)
{
    m_text.replace(pos, count, bytes);
    // Takes the old and the new length of the changed range, and runs once the text already holds
    // the new bytes.
    m_rows.update(pos, count, bytes.size());
    m_rows.shrink();
}

ByteEditor::Change ByteEditor::replace(std::size_t pos, std::size_t count, std::string_view bytes,
                                       bool typing)
{
    if (count == 0 && bytes.empty())
        return {};
    // Only a pure insertion that starts where the last typed one ended joins it: one byte typed at
    // 5 and the next at 6 make one step of two bytes at 5. Typing over a selection removes bytes,
    // so it starts a step that later typing does not join.
    const bool merge = typing && count == 0 && !m_undo.empty() && m_undo.back().typing &&
                       m_undo.back().removed.empty() && m_undo.back().pos + m_undo.back().insertedSize == pos;
    // The caret and anchor saved with the first character stay, so undo returns to where the
    // typing began.
    if (merge)
        m_undo.back().insertedSize += bytes.size();
    else
        m_undo.push_back(Edit{pos, read(pos, count), bytes.size(), {}, m_caret, m_anchor, typing});
    m_redo.clear();
    apply(pos, count, bytes);
    m_caret = m_anchor = pos + bytes.size();
    m_goalColumn = -1;
    // The removed bytes are seen through the step on top of the undo stack, so the view is good
    // only while that step stays in place.
    return {true, pos, merge ? std::string_view() : std::string_view(m_undo.back().removed), bytes.size()};
}

ByteEditor::Change ByteEditor::replaceSelection(std::string_view bytes, bool typing)
{
    const auto [from, to] = selection();
    return replace(from, to - from, bytes, typing);
}

ByteEditor::Change ByteEditor::replaceSelection(ByteString &&bytes)
{
    if (size() != 0 || bytes.empty())
        return replaceSelection(std::string_view(bytes), false);
    // The size has to be recorded before the bytes are moved into the text below.
    m_undo.push_back(Edit{0, {}, bytes.size(), {}, m_caret, m_anchor, false});
    m_redo.clear();
    m_text.set(std::move(bytes));
    m_rows.update(0, 0, size());
    m_caret = m_anchor = size();
    m_goalColumn = -1;
    return {true, 0, {}, size()};
}

ByteEditor::Change ByteEditor::backspace(bool word)
{
    if (hasSelection())
        return replaceSelection({}, false);
    if (m_caret == 0)
        return {};
    // One character, not its cluster: a mark typed wrongly goes without its letter, as in Qt's text fields.
    const std::size_t from = word ? wordLeft(m_caret) : stepBack(m_caret);
    return replace(from, m_caret - from, {}, false);
}

ByteEditor::Change ByteEditor::deleteForward(bool word)
{
    if (hasSelection())
        return replaceSelection({}, false);
    if (m_caret >= size())
        return {};
    const std::size_t to = word ? wordRight(m_caret) : stepRight(m_caret);
    return replace(m_caret, to - m_caret, {}, false);
}

ByteEditor::Change ByteEditor::undo()
{
    if (m_undo.empty())
        return {};
    m_redo.push_back(std::move(m_undo.back()));
    m_undo.pop_back();
    Edit &edit = m_redo.back();
    // Must come before apply(), which takes these bytes out of the text.
    edit.inserted = read(edit.pos, edit.insertedSize); // kept for redo only from now on
    apply(edit.pos, edit.insertedSize, edit.removed);
    m_caret = edit.caretBefore;
    m_anchor = edit.anchorBefore;
    m_goalColumn = -1;
    // Undo reports the edit in reverse: what had been inserted is now what was removed.
    return {true, edit.pos, edit.inserted, edit.removed.size()};
}

ByteEditor::Change ByteEditor::redo()
{
    if (m_redo.empty())
        return {};
    m_undo.push_back(std::move(m_redo.back()));
    m_redo.pop_back();
    Edit &edit = m_undo.back();
    edit.typing = false; // a redone step never absorbs new typing
    apply(edit.pos, edit.removed.size(), edit.inserted);
    // Swapping with an empty string gives the storage back, which clear() need not do.
    ByteString().swap(edit.inserted); // the text holds them again
    m_caret = m_anchor = edit.pos + edit.insertedSize;
    m_goalColumn = -1;
    return {true, edit.pos, edit.removed, edit.insertedSize};
}

ByteString ByteEditor::line(std::size_t i) const
{
    if (i >= lineCount())
        return {};
    return read(m_rows.start(i), m_rows.endBeforeBreak(i) - m_rows.start(i));
}

ByteEditor::Change ByteEditor::replaceLine(std::size_t i, std::string_view bytes)
{
    if (i >= lineCount())
        return {};
    const std::size_t start = m_rows.start(i);
    const std::size_t count = m_rows.endBeforeBreak(i) - start;
    m_undo.clear();
    m_redo.clear();
    // With the history cleared there is no step to hold the old characters, so this member keeps
    // them for the returned view.
    m_lineRemoved = read(start, count);
    // Uses the size from before the edit: with size 10, a line of 4 replaced by 1 byte and the
    // caret at 9, the new size is 7 and the caret goes there. It is only clamped, not shifted with
    // the text.
    m_caret = m_anchor = std::min(m_caret, size() - count + bytes.size());
    apply(start, count, bytes);
    if (m_caret > 0 && isBreakAt(m_caret - 1)) // never inside a line break
        m_caret = m_anchor = m_caret - 1;
    m_goalColumn = -1;
    return {true, start, m_lineRemoved, bytes.size()};
}

LinesReplaced ByteEditor::replaceLines(std::span<const LineReplacement> lines)
{
    ByteString replaced;
    // Builds the new text apart while the pieces and rows still describe the old one; when no line
    // was replaced, the text, the caret and the undo history stay untouched.
    const LinesReplaced done = replaceLinesIn(m_text.pieces(), m_rows, lines, replaced);
    if (done.count == 0)
        return done;
    m_text.set(std::move(replaced));
    m_rows.update(done.from, done.removed, done.inserted);
    m_rows.shrink();
    m_undo.clear();
    m_redo.clear();
    m_caret = m_anchor = std::min(m_caret, done.smallest);
    if (m_caret > 0 && isBreakAt(m_caret - 1))
        m_caret = m_anchor = m_caret - 1;
    m_goalColumn = -1;
    return done;
}
