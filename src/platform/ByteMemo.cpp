/*
 * Shows and edits a byte string in a scrolling widget, one cell to a byte, each drawn through the
 * selected code page. Typing, pasting and deleting go through replace(), which records an undo
 * step and has applyEdit() change m_text and then tell m_layout, so the row table follows the
 * bytes. Caret and anchor are byte offsets into m_text, and the span between them is the
 * selection. Replacing lines or the whole text bypasses the undo history and clears it, as its
 * offsets would no longer fit. Painting, scrolling and mouse hits all turn offsets into rows
 * through m_layout.
 */
#include "ByteMemo.h"

#include "ByteClipboard.h"
#include "ByteMemoAccessible.h"
#include "ByteText.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <algorithm>
#include <cstring>

namespace {

// Blank pixels beside the cells. columns() subtracts them on both sides, while cellRect(),
// paintEvent() and positionAt() count them on the left, so drawing and hit testing agree. Rows
// have no such margin at the top.
constexpr int Margin = 2;

// Only the pair CR LF counts as a break; a CR or LF on its own is an ordinary byte. In "a\r\nb"
// this is true at 1 and nowhere else. The length test comes first, so the last byte and an empty
// text give false.
bool isBreakAt(const std::string &text, std::size_t pos)
{
    return pos + 1 < text.size() && text[pos] == '\r' && text[pos + 1] == '\n';
}

// The byte is judged by the character it has in the selected code page, so the same byte may
// belong to a word in one set and not in another.
bool isWordByte(unsigned char b)
{
    const QChar c(CodePage::toChar(b));
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

bool isControl(unsigned char b)
{
    return b < 0x20 || b == 0x7F;
}

// Two characters for each control byte, as paintEvent() draws the first in the upper half of the
// cell and the second in the lower: 0x1B gives "1B", 0x07 gives "07".
QString controlLabel(unsigned char b)
{
    switch (b) {
    case '\r':
        return QStringLiteral("CR");
    case '\n':
        return QStringLiteral("LF");
    case '\t':
        return QStringLiteral("HT");
    default:
        return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    }
}

// Typed text as bytes: control characters that keys produce (Backspace, Escape, ...) are dropped, every
// other character goes through the set.
std::string typedBytes(const QString &text)
{
    QString typed = text;
    // The range 0x80 to 0x9F holds control characters too. Line breaks are dropped with the rest,
    // so a break is typed through the Return case of keyPressEvent() and not through here.
    typed.removeIf([](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0);
    });
    return ByteText::toBytes(typed);
}

} // namespace

ByteMemo::ByteMemo(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    ByteMemoAccessible::install();
    viewport()->setAutoFillBackground(true);
    viewport()->setAcceptDrops(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Measured once the font is set: columns(), visibleRows() and positionAt() divide by these
    // sizes.
    updateMetrics();
}

ByteMemo::~ByteMemo() = default;

void ByteMemo::setText(ByteString bytes)
{
    m_text.swap(bytes); // the old content goes with `bytes`: an emptied area keeps no storage
    // After the swap `bytes` holds the previous text, which contentReplaced() passes on as what
    // was removed.
    contentReplaced(bytes);
    m_layout.shrink();
}

// Hands the bytes to the caller without copying them and leaves the widget empty. As with
// setText(), the undo history goes and changed() is emitted.
ByteMemo::ByteString ByteMemo::takeText()
{
    ByteString taken;
    taken.swap(m_text);
    contentReplaced(taken);
    return taken;
}

// Expects m_text to hold the new bytes already. relayout() is what tells m_layout about them, so
// it comes before the notifications, whose receivers may ask for rows or positions.
void ByteMemo::contentReplaced(std::string_view old)
{
    m_undo.clear();
    m_redo.clear();
    m_caret = m_anchor = 0;
    m_goalColumn = -1;
    relayout();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    viewport()->update();
    ByteMemoAccessible::textChanged(this, 0, old, m_text);
    notifyCaret();
    emit changed();
}

void ByteMemo::setWordWrap(bool wrap)
{
    if (m_wrap == wrap)
        return;
    m_wrap = wrap;
    relayout();
    // The caret keeps its offset, but its row number changes with the wrap width, so the view has
    // to be scrolled to it again.
    ensureCaretVisible();
    viewport()->update();
}

// ---- Lines

ByteMemo::ByteString ByteMemo::line(std::size_t i) const
{
    // An index past the end gives an empty string. Indexes are those of m_layout's rows, so with
    // wrapping on, a line is one wrapped piece. The bytes end at stop(), before any line break.
    if (i >= lineCount())
        return {};
    return m_text.substr(m_layout.start(i), m_layout.stop(i) - m_layout.start(i));
}

// Puts `bytes` in place of one row and leaves its line break alone. The step cannot be undone, and
// older steps are dropped because their offsets no longer fit.
void ByteMemo::replaceLine(std::size_t i, std::string_view bytes)
{
    if (i >= lineCount())
        return;
    const std::size_t start = m_layout.start(i);
    const std::size_t count = m_layout.stop(i) - start;
    m_undo.clear();
    m_redo.clear();
    // The new length is worked out before the edit, so the caret already fits when applyEdit()
    // sends its event. With 10 bytes, a row of 4 replaced by 1 leaves 7, and a caret at 9 goes to
    // 7. A caret within the new length keeps its offset; it does not move along with the text
    // behind the row.
    m_caret = m_anchor = std::min(m_caret, m_text.size() - count + bytes.size());
    applyEdit(start, count, bytes);
    // Never leave the caret inside a line break.
    if (m_caret > 0 && isBreakAt(m_text, m_caret - 1))
        m_caret = m_anchor = m_caret - 1;
    notifyCaret();
    emit changed();
}

// The batch form of replaceLine(): the layout, the scroll bars and the screen reader are told
// once, about one span that covers all the changes. If nothing was replaced, the undo history and
// the caret stay as they were.
void ByteMemo::replaceLines(std::span<const LineReplacement> lines)
{
    const bool listening = QAccessible::isActive();
    // Copied before ReplaceLines() changes m_text in place, because the removed bytes cannot be
    // read back afterwards. Without a screen reader this copy of the whole text is spared.
    const ByteString before = listening ? m_text : ByteString();
    const LinesReplaced done = ReplaceLines(m_text, m_layout, lines);
    if (done.count == 0)
        return;
    m_layout.update(done.from, done.removed, done.inserted);
    m_layout.shrink();
    m_undo.clear();
    m_redo.clear();
    m_caret = m_anchor = std::min(m_caret, done.smallest);
    if (m_caret > 0 && isBreakAt(m_text, m_caret - 1))
        m_caret = m_anchor = m_caret - 1;
    updateScrollBars();
    viewport()->update();
    if (listening)
        ByteMemoAccessible::textChanged(this, done.from,
                                        std::string_view(before).substr(done.from, done.removed),
                                        std::string_view(m_text).substr(done.from, done.inserted));
    notifyCaret();
    // Listeners get changed() done.count times, but the first one already finds the text, layout
    // and caret in their final state.
    for (std::size_t i = 0; i < done.count; ++i)
        emit changed();
}

// ---- Layout

void ByteMemo::relayout()
{
    // The scroll bars come second because their ranges use the row count and the longest row. With
    // wrapping on, a vertical bar that appears may narrow the viewport, and resizeEvent() then
    // comes back here with fewer columns.
    m_layout.setWidth(m_wrap ? std::size_t(columns()) : RowLayout::NoWrap);
    updateScrollBars();
}

int ByteMemo::columns() const
{
    // Whole cells that fit: a viewport 404 pixels wide with cells of 8 gives (404 - 4) / 8 = 50.
    // At least 1, so the wrap width is never zero, however narrow the widget.
    return std::max(1, (viewport()->width() - 2 * Margin) / m_cellWidth);
}

int ByteMemo::visibleRows() const
{
    // Whole rows only: 100 pixels at 16 a row give 6. The seventh, partly visible row is not
    // counted, and paintEvent() allows for it by going further than this.
    return std::max(1, viewport()->height() / m_lineHeight);
}

void ByteMemo::updateMetrics()
{
    const QFontMetrics fm(font());
    // The width of "0" serves as the cell width for every byte, which suits a fixed-pitch font;
    // with another font the characters would still be placed on this grid. The lower bounds of 1
    // keep the divisions elsewhere from dividing by zero.
    m_cellWidth = std::max(1, fm.horizontalAdvance(QLatin1Char('0')));
    m_lineHeight = std::max(1, fm.height());
    m_ascent = fm.ascent();
}

void ByteMemo::updateScrollBars()
{
    const int pageRows = visibleRows();
    const auto rows = qint64(m_layout.count());
    verticalScrollBar()->setPageStep(pageRows);
    verticalScrollBar()->setSingleStep(1);
    // The value is the number of the first visible row: 100 rows with 20 visible give 0 to 80. The
    // count is capped because scroll bars work with int.
    verticalScrollBar()->setRange(0, int(std::min<qint64>(INT_MAX, std::max<qint64>(0, rows - pageRows))));
    if (m_wrap) {
        horizontalScrollBar()->setRange(0, 0);
    } else {
        const int cols = columns();
        horizontalScrollBar()->setPageStep(cols);
        horizontalScrollBar()->setSingleStep(1);
        // Capped one below INT_MAX, so that the extra column below still fits. That column gives
        // the caret room after the last byte: a longest row of 80 in a view of 50 gives a range of
        // 0 to 31, and at 31 column 80 is the last one shown.
        const auto longest = qint64(std::min<std::size_t>(m_layout.longest(), INT_MAX - 1));
        horizontalScrollBar()->setRange(0, int(std::max<qint64>(0, longest + 1 - cols)));
    }
}

// Scrolls vertically by no more than needed: with 20 rows visible from row 0, a caret on row 25
// makes row 6 the first. setValue() clamps to the current range, so updateScrollBars() must have
// run for the new text before this.
void ByteMemo::ensureCaretVisible()
{
    const auto row = qint64(m_layout.rowOf(m_caret));
    QScrollBar *v = verticalScrollBar();
    if (row < v->value())
        v->setValue(int(row));
    else if (row >= v->value() + visibleRows())
        v->setValue(int(row - visibleRows() + 1));
    if (!m_wrap) {
        const auto col = qint64(m_caret - m_layout.start(std::size_t(row)));
        QScrollBar *h = horizontalScrollBar();
        const int cols = columns();
        // Jump a quarter of the view, as single-line editors do, so typing does not scroll at every key.
        if (col < h->value())
            h->setValue(int(std::max<qint64>(0, col - cols / 4)));
        else if (col >= h->value() + cols)
            h->setValue(int(std::min<qint64>(INT_MAX, col - cols + 1 + cols / 4)));
    }
}

void ByteMemo::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Only wrapped rows depend on the width. Without wrapping the row table stays valid and just
    // the page sizes and ranges change.
    if (m_wrap)
        relayout();
    else
        updateScrollBars();
}

void ByteMemo::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateMetrics();
        relayout();
        viewport()->update();
    }
}

void ByteMemo::scrollContentsBy(int, int)
{
    // The distances are not needed: the bars count rows and columns, not pixels, and paintEvent()
    // reads their values afresh.
    viewport()->update();
}

// ---- Editing

void ByteMemo::applyEdit(std::size_t pos, std::size_t removeCount, std::string_view bytes)
{
    // What a screen reader is told was removed, kept only while one listens.
    const ByteString removed =
        QAccessible::isActive() ? m_text.substr(pos, std::min(removeCount, ByteMemoAccessible::MaxEventText))
                                : ByteString();
    // The text changes first and the layout is told next, with the old and new lengths at the same
    // offset; the scroll bars then read the updated row count. Caret, undo history and changed()
    // are left to the caller.
    m_text.replace(pos, removeCount, bytes.data(), bytes.size());
    m_layout.update(pos, removeCount, bytes.size());
    m_layout.shrink();
    updateScrollBars();
    viewport()->update();
    ByteMemoAccessible::textChanged(this, pos, removed, std::string_view(m_text).substr(pos, bytes.size()));
}

// The way in for edits that can be undone. Bytes [pos, pos + removeCount) give way to `bytes`, and
// the caret ends behind them with no selection. An edit that removes and inserts nothing leaves no
// undo step and emits no signal.
void ByteMemo::replace(std::size_t pos, std::size_t removeCount, std::string_view bytes, bool typing)
{
    if (removeCount == 0 && bytes.empty())
        return;
    // Typing joins the previous step if that step was typing too, removed nothing and ended
    // exactly where this begins. After "a" at 5, a "b" at 6 fits, as 5 + 1 = 6, and one undo takes
    // both away. Typing at any other offset starts a new step.
    const bool merge = typing && !m_undo.empty() && m_undo.back().typing && m_undo.back().removed.empty() &&
                       m_undo.back().pos + m_undo.back().inserted.size() == pos && removeCount == 0;
    if (merge) {
        m_undo.back().inserted.append(bytes);
    } else {
        // Recorded before applyEdit(), while m_text still has the bytes to be removed and the
        // caret and anchor are still the old ones.
        m_undo.push_back(
            Edit{pos, m_text.substr(pos, removeCount), ByteString(bytes), m_caret, m_anchor, typing});
    }
    // Undone steps hold offsets into a text that this edit has just left behind.
    m_redo.clear();
    applyEdit(pos, removeCount, bytes);
    m_caret = m_anchor = pos + bytes.size();
    m_goalColumn = -1;
    ensureCaretVisible();
    restartBlink();
    notifyCaret();
    emit changed();
}

// Not marked as typing, so a paste, a drop or an input method's commit is an undo step of its own,
// and later typing does not join it.
void ByteMemo::insertText(std::string_view bytes)
{
    replaceSelection(bytes, false);
}

void ByteMemo::replaceSelection(std::string_view bytes, bool typing)
{
    // The caret may lie on either side of the anchor. Without a selection the two are equal, the
    // count is 0 and this is a plain insertion.
    const std::size_t from = std::min(m_caret, m_anchor);
    replace(from, std::max(m_caret, m_anchor) - from, bytes, typing);
}

void ByteMemo::deleteSelection()
{
    if (hasSelection())
        insertText({});
}

void ByteMemo::undo()
{
    if (m_undo.empty())
        return;
    Edit edit = std::move(m_undo.back());
    m_undo.pop_back();
    // The reverse of the edit: if "abc" had replaced "xy" at 4, three bytes at 4 give way to the
    // two old ones. Restoring both caret and anchor brings back the selection that had been
    // replaced.
    applyEdit(edit.pos, edit.inserted.size(), edit.removed);
    m_caret = edit.caretBefore;
    m_anchor = edit.anchorBefore;
    m_redo.push_back(std::move(edit));
    m_goalColumn = -1;
    ensureCaretVisible();
    notifyCaret();
    emit changed();
}

void ByteMemo::redo()
{
    if (m_redo.empty())
        return;
    Edit edit = std::move(m_redo.back());
    m_redo.pop_back();
    applyEdit(edit.pos, edit.removed.size(), edit.inserted);
    m_caret = m_anchor = edit.pos + edit.inserted.size();
    edit.typing = false; // a redone step never absorbs new typing
    m_undo.push_back(std::move(edit));
    m_goalColumn = -1;
    ensureCaretVisible();
    notifyCaret();
    emit changed();
}

ByteMemo::ByteString ByteMemo::selectedText() const
{
    const std::size_t from = std::min(m_caret, m_anchor);
    return m_text.substr(from, std::max(m_caret, m_anchor) - from);
}

void ByteMemo::selectAll()
{
    m_anchor = 0;
    m_caret = m_text.size();
    ensureCaretVisible();
    updateSelectionClipboard();
    viewport()->update();
    notifyCaret();
}

void ByteMemo::setCaretPosition(std::size_t pos, bool keepAnchor)
{
    moveCaret(std::min(pos, m_text.size()), keepAnchor);
}

// Moves the caret and, unless `keepAnchor` is set, drops the selection. `pos` must not exceed the
// text's length; setCaretPosition() clamps for its callers. `keepGoal` is for vertical moves,
// which need to remember their column.
void ByteMemo::moveCaret(std::size_t pos, bool keepAnchor, bool keepGoal)
{
    // In "a\r\nb" offset 2 becomes 1. This comes before the anchor is set, so both get the
    // corrected offset.
    if (pos > 0 && pos < m_text.size() && isBreakAt(m_text, pos - 1))
        --pos; // never between CR and LF
    m_caret = pos;
    if (!keepAnchor)
        m_anchor = pos;
    if (!keepGoal)
        m_goalColumn = -1;
    ensureCaretVisible();
    restartBlink();
    viewport()->update();
    notifyCaret();
    // While the mouse drags, publishing waits for mouseReleaseEvent(); otherwise the whole
    // selection would be copied at each movement.
    if (keepAnchor && !m_selectingByMouse)
        updateSelectionClipboard();
}

// CR LF counts as one step: in "a\r\nb" this goes from 3 to 1, and stepRight() from 1 to 3.
// Backspace and Delete use the same steps, so they remove a break whole.
std::size_t ByteMemo::stepLeft(std::size_t pos) const
{
    if (pos == 0)
        return 0;
    return pos >= 2 && isBreakAt(m_text, pos - 2) ? pos - 2 : pos - 1;
}

std::size_t ByteMemo::stepRight(std::size_t pos) const
{
    if (pos >= m_text.size())
        return m_text.size();
    return isBreakAt(m_text, pos) ? pos + 2 : pos + 1;
}

// Word moves: a word is a run of letters, digits and "_"; a line break is a stop of its own.
std::size_t ByteMemo::wordRight(std::size_t pos) const
{
    // Stops where the next word starts: in "foo bar" from 0 to 4. Other characters are passed one
    // at a time, each with the spaces after it. In "foo\r\n" the first move stops at 3, before the
    // break, and the second crosses it to 5.
    const std::size_t n = m_text.size();
    if (pos >= n)
        return n;
    if (isBreakAt(m_text, pos))
        return pos + 2;
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(m_text[i]); };
    if (isWordByte(at(pos)))
        while (pos < n && isWordByte(at(pos)))
            ++pos;
    else if (at(pos) != ' ')
        ++pos;
    while (pos < n && at(pos) == ' ')
        ++pos;
    return pos;
}

std::size_t ByteMemo::wordLeft(std::size_t pos) const
{
    if (pos == 0)
        return 0;
    if (pos >= 2 && isBreakAt(m_text, pos - 2))
        return pos - 2;
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(m_text[i]); };
    // Spaces go first, then the word before them: "foo bar" gives 7, 4, 0. If a line break comes
    // before the spaces, the caret stays at the start of its line: in "a\r\n  b" from 5 to 3.
    while (pos > 0 && at(pos - 1) == ' ')
        --pos;
    if (pos > 0 && isWordByte(at(pos - 1)))
        while (pos > 0 && isWordByte(at(pos - 1)))
            --pos;
    else if (pos > 0 && !(pos >= 2 && isBreakAt(m_text, pos - 2)))
        --pos;
    return pos;
}

std::pair<std::size_t, std::size_t> ByteMemo::wordAt(std::size_t pos) const
{
    const std::size_t n = m_text.size();
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(m_text[i]); };
    if (pos < n && isWordByte(at(pos))) {
        std::size_t from = pos, to = pos;
        while (from > 0 && isWordByte(at(from - 1)))
            --from;
        while (to < n && isWordByte(at(to)))
            ++to;
        return {from, to};
    }
    // positionAt() rounds to the nearest cell edge, so a double click on the right half of a
    // word's last letter arrives just behind the word. The recursion is one level deep, since pos
    // - 1 is known to be a word byte.
    if (pos > 0 && isWordByte(at(pos - 1)))
        return wordAt(pos - 1);
    // Outside a word this is a single byte or a whole CR LF, and an empty range at the end of the
    // text.
    return {pos, stepRight(pos)};
}

// ---- Clipboard

void ByteMemo::copy()
{
    // Returning here keeps what the clipboard holds when nothing is selected.
    if (!hasSelection())
        return;
    QGuiApplication::clipboard()->setMimeData(ByteClipboard::mimeData(selectedText()), QClipboard::Clipboard);
}

void ByteMemo::cut()
{
    if (!hasSelection())
        return;
    copy();
    deleteSelection();
}

void ByteMemo::paste()
{
    // An empty or non-text clipboard changes nothing (mimeData() may even be null on X11).
    ByteString bytes;
    if (ByteClipboard::bytesFromMimeData(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard),
                                         bytes))
        insertText(bytes);
}

void ByteMemo::updateSelectionClipboard()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // An empty selection is not published, so text selected earlier can still be pasted with the
    // middle button after a click has cleared the selection.
    if (hasSelection() && clipboard->supportsSelection())
        clipboard->setMimeData(ByteClipboard::mimeData(selectedText()), QClipboard::Selection);
}

// ---- Painting

QRect ByteMemo::cellRect(std::size_t pos) const
{
    // The result is in viewport pixels and may lie outside the view. With the row starting at 100,
    // offset 107, 3 columns scrolled away and cells of 8, the left edge is 2 + 4 * 8 = 34.
    pos = std::min(pos, m_text.size());
    const std::size_t row = m_layout.rowOf(pos);
    const auto col = qint64(pos - m_layout.start(row)) - (m_wrap ? 0 : horizontalScrollBar()->value());
    const auto line = qint64(row) - verticalScrollBar()->value();
    return QRect(int(Margin + col * m_cellWidth), int(line * m_lineHeight), m_cellWidth, m_lineHeight);
}

void ByteMemo::notifyCaret()
{
    if (!QAccessible::isActive())
        return;
    const std::pair selection{std::min(m_caret, m_anchor), std::max(m_caret, m_anchor)};
    // A caret that moves without a selection changes the pair, say from (5, 5) to (6, 6), but
    // nothing is selected before or after, so it is reported as a caret move alone.
    const bool bothEmpty =
        selection.first == selection.second && m_reportedSelection.first == m_reportedSelection.second;
    const bool changed = selection != m_reportedSelection && !bothEmpty;
    m_reportedSelection = selection;
    ByteMemoAccessible::caretMoved(this, m_caret, selection.first, selection.second, changed);
}

void ByteMemo::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QPalette &pal = palette();
    const QRect area = event->rect();
    // Two more than the whole cells that fit, so a partly visible cell at the right edge is drawn
    // too.
    const int cols = columns() + 2;
    const std::size_t firstRow = std::size_t(verticalScrollBar()->value());
    const std::size_t leftCol = m_wrap ? 0 : std::size_t(horizontalScrollBar()->value());
    const std::size_t selFrom = std::min(m_caret, m_anchor);
    const std::size_t selTo = std::max(m_caret, m_anchor);
    const bool focused = hasFocus();
    const QColor selBack = pal.color(focused ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
    const QColor selText =
        pal.color(focused ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText);
    const QColor textColor = pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text);

    QFont symbolFont = font();
    symbolFont.setBold(false);
    symbolFont.setPixelSize(std::max(5, m_lineHeight / 2 - 1));

    const int lastLine = std::min<int>(area.bottom() / m_lineHeight + 1, visibleRows() + 1);
    for (int line = area.top() / m_lineHeight; line <= lastLine; ++line) {
        const std::size_t row = firstRow + std::size_t(line);
        if (row >= m_layout.count())
            break;
        const int y = line * m_lineHeight;
        const std::size_t start = m_layout.start(row);
        const std::size_t stop = m_layout.stop(row);
        // A row shorter than the horizontal scroll offset gives from == to, and nothing of it is
        // drawn.
        const std::size_t from = std::min(stop, start + leftCol);
        const std::size_t to = std::min(stop, from + std::size_t(cols));
        // A selected line break shows as a selected cell after the row's text.
        if (m_layout.endsWithBreak(row) && stop >= selFrom && stop < selTo && stop >= from &&
            stop - from < std::size_t(cols))
            painter.fillRect(Margin + int(stop - from) * m_cellWidth, y, m_cellWidth, m_lineHeight, selBack);
        for (std::size_t i = from; i < to; ++i) {
            const int x = Margin + int(i - from) * m_cellWidth;
            const bool selected = i >= selFrom && i < selTo;
            const QRect cell(x, y, m_cellWidth, m_lineHeight);
            if (selected)
                painter.fillRect(cell, selBack);
            const auto b = static_cast<unsigned char>(m_text[i]);
            painter.setPen(selected ? selText : textColor);
            if (isControl(b)) {
                // A control code is a small box with two stacked characters: CR, LF and HT for the
                // common ones, the hexadecimal code for the rest. No font is needed for it.
                const QString label = controlLabel(b);
                painter.setFont(symbolFont);
                painter.drawRect(cell.adjusted(0, 0, -1, -1));
                const int half = m_lineHeight / 2;
                painter.drawText(QRect(x, y + 1, m_cellWidth, half - 1), Qt::AlignCenter, label.left(1));
                painter.drawText(QRect(x, y + half, m_cellWidth, half - 1), Qt::AlignCenter, label.mid(1, 1));
                // Set back at once, or the next ordinary character would come out in the small
                // font.
                painter.setFont(font());
            } else if (b != ' ') {
                painter.drawText(x, y + m_ascent, QString(QChar(CodePage::toChar(b))));
            }
        }
    }

    // The text being composed is not in m_text: it is painted over the cells from the caret on,
    // without moving them, and the caret is hidden meanwhile.
    if (!m_preedit.isEmpty()) {
        const QRect at = cellRect(m_caret);
        const QRect box(at.topLeft(), QSize(int(m_preedit.size()) * m_cellWidth, m_lineHeight));
        painter.fillRect(box, pal.color(QPalette::Base));
        QFont underlined = font();
        underlined.setUnderline(true);
        painter.setFont(underlined);
        painter.setPen(textColor);
        for (qsizetype i = 0; i < m_preedit.size(); ++i)
            painter.drawText(box.left() + int(i) * m_cellWidth, box.top() + m_ascent,
                             QString(m_preedit.at(i)));
        painter.setFont(font());
    } else if (focused && m_caretShown && !hasSelection()) {
        painter.fillRect(caretRect(), textColor);
    }
    // The value -1 means that nothing is being dragged over the view. Otherwise the cell is
    // narrowed to a bar 2 pixels wide, whatever the cell width.
    if (m_dropPosition != std::size_t(-1))
        painter.fillRect(cellRect(m_dropPosition).adjusted(0, 0, 2 - m_cellWidth, 0), textColor);
}

void ByteMemo::restartBlink()
{
    // Shown at once with a fresh interval, so the caret stays visible while it is moved or typed
    // with. The flash time covers a whole on and off cycle, hence the half; if it is zero or less,
    // the timer stops and the caret stays lit.
    m_caretShown = true;
    const int flash = QApplication::cursorFlashTime();
    if (flash > 0 && hasFocus())
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
    viewport()->update();
}

void ByteMemo::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_blink.timerId()) {
        m_caretShown = !m_caretShown;
        viewport()->update(caretRect().adjusted(-1, 0, 1, 0));
    } else if (event->timerId() == m_autoScroll.timerId()) {
        // A mouse held still sends no move events, so the last drag point is evaluated again at
        // each tick.
        moveCaret(positionAt(m_dragPoint), true);
    } else if (event->timerId() == m_tripleClick.timerId()) {
        // Basic timers repeat until stopped; this one just marks the time in which a third click
        // counts.
        m_tripleClick.stop();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void ByteMemo::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartBlink();
}

void ByteMemo::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_blink.stop();
    m_caretShown = false;
    // The whole view, not just the caret: the selection changes to the inactive colours.
    viewport()->update();
}

// ---- Keyboard

bool ByteMemo::event(QEvent *event)
{
    // Claim the editing keys before any shortcut of the window can take them.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool plainText = !key->text().isEmpty() && key->text().at(0).isPrint() &&
                               !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (plainText || key == QKeySequence::Copy || key == QKeySequence::Paste ||
            key == QKeySequence::Cut || key == QKeySequence::Undo || key == QKeySequence::Redo ||
            key == QKeySequence::SelectAll) {
            // An accepted override makes Qt deliver the key as an ordinary key press, which then
            // reaches keyPressEvent().
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void ByteMemo::keyPressEvent(QKeyEvent *event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const std::size_t n = m_text.size();

    if (event == QKeySequence::SelectAll)
        return selectAll();
    if (event == QKeySequence::Copy)
        return copy();
    if (event == QKeySequence::Cut)
        return cut();
    if (event == QKeySequence::Paste)
        return paste();
    if (event == QKeySequence::Undo)
        return undo();
    if (event == QKeySequence::Redo)
        return redo();

    const auto vertical = [&](qint64 rowsDown) {
        const std::size_t row = m_layout.rowOf(m_caret);
        // The column is remembered at the first vertical move and kept by the following ones. From
        // column 30 through a row of 10 bytes, the caret goes to 10 and then back to 30 on a
        // longer row. The clamp below relies on the layout having at least one row, even for an
        // empty text.
        if (m_goalColumn < 0)
            m_goalColumn = int(std::min<std::size_t>(INT_MAX, m_caret - m_layout.start(row)));
        const qint64 target = std::clamp<qint64>(qint64(row) + rowsDown, 0, qint64(m_layout.count()) - 1);
        const auto t = std::size_t(target);
        std::size_t pos = std::min(m_layout.start(t) + std::size_t(m_goalColumn), m_layout.limit(t));
        // Already on the first row, a move up goes to the start of the text; on the last row, a
        // move down goes to its end.
        if (target == qint64(row) && rowsDown < 0)
            pos = 0;
        if (target == qint64(row) && rowsDown > 0)
            pos = n;
        moveCaret(pos, shift, true);
    };

    switch (event->key()) {
    case Qt::Key_Left:
        // A plain arrow key first collapses the selection to its edge on that side, without a
        // further step.
        if (!shift && hasSelection() && !ctrl)
            return moveCaret(std::min(m_caret, m_anchor), false);
        return moveCaret(ctrl ? wordLeft(m_caret) : stepLeft(m_caret), shift);
    case Qt::Key_Right:
        if (!shift && hasSelection() && !ctrl)
            return moveCaret(std::max(m_caret, m_anchor), false);
        return moveCaret(ctrl ? wordRight(m_caret) : stepRight(m_caret), shift);
    case Qt::Key_Up:
        return vertical(-1);
    case Qt::Key_Down:
        return vertical(1);
    case Qt::Key_PageUp:
        // View and caret both move by a page, so the caret keeps its place on the screen unless an
        // end of the text is reached.
        verticalScrollBar()->setValue(verticalScrollBar()->value() - visibleRows());
        return vertical(-visibleRows());
    case Qt::Key_PageDown:
        verticalScrollBar()->setValue(verticalScrollBar()->value() + visibleRows());
        return vertical(visibleRows());
    case Qt::Key_Home:
        return moveCaret(ctrl ? 0 : m_layout.start(m_layout.rowOf(m_caret)), shift);
    case Qt::Key_End:
        return moveCaret(ctrl ? n : m_layout.limit(m_layout.rowOf(m_caret)), shift);
    case Qt::Key_Backspace:
        if (hasSelection())
            return deleteSelection();
        if (m_caret > 0) {
            const std::size_t from = ctrl ? wordLeft(m_caret) : stepLeft(m_caret);
            // Not marked as typing, so each Backspace is an undo step of its own.
            replace(from, m_caret - from, {}, false);
        }
        return;
    case Qt::Key_Delete:
        if (shift && !ctrl)
            break; // Shift+Delete is Cut, handled above on platforms that say so
        if (hasSelection())
            return deleteSelection();
        if (m_caret < n) {
            const std::size_t to = ctrl ? wordRight(m_caret) : stepRight(m_caret);
            replace(m_caret, to - m_caret, {}, false);
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The break is not marked as typing either, so undo takes back one typed line at a time.
        if (m_acceptsReturn && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return replaceSelection("\r\n", false);
        event->ignore(); // the window's default action
        return;
    case Qt::Key_Insert:
        if (shift && !ctrl)
            return paste();
        if (ctrl && !shift)
            return copy();
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        event->ignore();
        return;
    default:
        break;
    }

    if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const ByteString bytes = typedBytes(event->text());
        // A key that replaces a selection makes its own undo step; typing after it starts the next
        // one. The argument is evaluated before the selection goes.
        if (!bytes.empty())
            return replaceSelection(bytes, !hasSelection());
    }
    event->ignore();
}

void ByteMemo::inputMethodEvent(QInputMethodEvent *event)
{
    // The committed text goes in first, so that anything still being composed is shown behind it,
    // at the new caret.
    const ByteString bytes = typedBytes(event->commitString());
    if (!bytes.empty())
        insertText(bytes);
    // What the input method is still composing shows at the caret until it commits.
    m_preedit = event->preeditString();
    viewport()->update();
    event->accept();
}

QVariant ByteMemo::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImCursorRectangle:
        // The caret is in viewport coordinates while the input method expects the widget's, hence
        // the shift.
        return QRectF(caretRect().translated(viewport()->pos()));
    case Qt::ImFont:
        return font();
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorPosition:
        // Counted from the start of the caret's row, as the surrounding text below is that row
        // alone; the two must keep the same origin.
        return int(m_caret - m_layout.start(m_layout.rowOf(m_caret)));
    case Qt::ImSurroundingText: {
        const std::size_t row = m_layout.rowOf(m_caret);
        return ByteText::toPlatformText(
            std::string_view(m_text).substr(m_layout.start(row), m_layout.stop(row) - m_layout.start(row)));
    }
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- Mouse

std::size_t ByteMemo::positionAt(const QPoint &point) const
{
    const qint64 line = std::max(0, point.y()) / m_lineHeight;
    const auto row =
        std::size_t(std::clamp<qint64>(verticalScrollBar()->value() + line, 0, qint64(m_layout.count()) - 1));
    const qint64 left = m_wrap ? 0 : horizontalScrollBar()->value();
    // Half a cell is added to find the nearest edge: with cells of 8 and nothing scrolled, x = 29
    // gives 31 / 8 = 3 and x = 31 gives 33 / 8 = 4. The result is then held to limit(), so a click
    // beyond the row's end stays on that row.
    const qint64 col = std::max<qint64>(0, left + (point.x() - Margin + m_cellWidth / 2) / m_cellWidth);
    return std::min(m_layout.start(row) + std::size_t(col), m_layout.limit(row));
}

void ByteMemo::mousePressEvent(QMouseEvent *event)
{
    const std::size_t pos = positionAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        // A third press soon after a double click and close to it selects the row. The anchor is
        // set directly and moveCaret() keeps it; as no drag has begun, the selection is published
        // at once.
        if (m_tripleClick.isActive() && (event->position().toPoint() - m_tripleClickPoint).manhattanLength() <
                                            QApplication::startDragDistance()) {
            const std::size_t row = m_layout.rowOf(pos);
            m_anchor = m_layout.start(row);
            moveCaret(m_layout.end(row), true);
            m_tripleClick.stop();
            return;
        }
        // Set before moveCaret(), so a Shift+click does not publish its selection until the button
        // is released.
        m_selectingByMouse = true;
        moveCaret(pos, event->modifiers() & Qt::ShiftModifier);
    } else if (event->button() == Qt::MiddleButton) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        ByteString bytes;
        if (clipboard->supportsSelection() &&
            ByteClipboard::bytesFromMimeData(clipboard->mimeData(QClipboard::Selection), bytes)) {
            // The bytes are fetched first, so the caret stays put if there are none to insert.
            // Dropping the selection here makes this an insertion at the click, not a replacement.
            moveCaret(pos, false);
            insertText(bytes);
        }
    }
}

void ByteMemo::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_selectingByMouse || !(event->buttons() & Qt::LeftButton))
        return;
    m_dragPoint = event->position().toPoint();
    moveCaret(positionAt(m_dragPoint), true);
    // Held outside the view, the selection goes on growing and the view scrolling.
    if (viewport()->rect().contains(m_dragPoint))
        m_autoScroll.stop();
    else if (!m_autoScroll.isActive())
        m_autoScroll.start(50, this);
}

void ByteMemo::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_selectingByMouse) {
        m_selectingByMouse = false;
        m_autoScroll.stop();
        updateSelectionClipboard();
    }
}

void ByteMemo::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const auto [from, to] = wordAt(positionAt(event->position().toPoint()));
    m_anchor = from;
    moveCaret(to, true);
    m_tripleClick.start(QApplication::doubleClickInterval(), this);
    m_tripleClickPoint = event->position().toPoint();
}

// ---- Context menu and drops

QMenu *ByteMemo::createContextMenu()
{
    // Qt's own words for a text field's menu, so its translations give the system's language.
    auto *menu = new QMenu(this);
    // Whether an entry is enabled is settled when the menu is built, so each opening needs a new
    // menu.
    const auto add = [&](const QString &text, QKeySequence::StandardKey key, bool enabled, auto slot) {
        QAction *action = menu->addAction(text, this, slot);
        action->setShortcut(key);
        action->setEnabled(enabled);
    };
    const bool canPaste = ByteClipboard::holdsText(QGuiApplication::clipboard()->mimeData());
    add(QCoreApplication::translate("QWidgetTextControl", "&Undo"), QKeySequence::Undo, isUndoAvailable(),
        &ByteMemo::undo);
    add(QCoreApplication::translate("QWidgetTextControl", "&Redo"), QKeySequence::Redo, isRedoAvailable(),
        &ByteMemo::redo);
    menu->addSeparator();
    add(QCoreApplication::translate("QWidgetTextControl", "Cu&t"), QKeySequence::Cut, hasSelection(),
        &ByteMemo::cut);
    add(QCoreApplication::translate("QWidgetTextControl", "&Copy"), QKeySequence::Copy, hasSelection(),
        &ByteMemo::copy);
    add(QCoreApplication::translate("QWidgetTextControl", "&Paste"), QKeySequence::Paste, canPaste,
        &ByteMemo::paste);
    add(QCoreApplication::translate("QWidgetTextControl", "Delete"), QKeySequence::Delete, hasSelection(),
        &ByteMemo::deleteSelection);
    menu->addSeparator();
    add(QCoreApplication::translate("QWidgetTextControl", "Select All"), QKeySequence::SelectAll,
        !m_text.empty(), &ByteMemo::selectAll);
    return menu;
}

void ByteMemo::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu();
    // popup() returns at once, so the menu has to delete itself; otherwise each one would stay as
    // a child until the widget goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void ByteMemo::dragEnterEvent(QDragEnterEvent *event)
{
    if (ByteClipboard::holdsText(event->mimeData()))
        event->acceptProposedAction();
}

void ByteMemo::dragMoveEvent(QDragMoveEvent *event)
{
    m_dropPosition = positionAt(event->position().toPoint());
    viewport()->update();
    event->acceptProposedAction();
}

void ByteMemo::dragLeaveEvent(QDragLeaveEvent *)
{
    m_dropPosition = std::size_t(-1);
    viewport()->update();
}

void ByteMemo::dropEvent(QDropEvent *event)
{
    const std::size_t pos = positionAt(event->position().toPoint());
    m_dropPosition = std::size_t(-1);
    ByteString bytes;
    if (!ByteClipboard::bytesFromMimeData(event->mimeData(), bytes))
        return;
    event->acceptProposedAction();
    // Clears the selection, so dropped bytes go in at the drop point and leave the selected text
    // alone. The insertion is a single undo step.
    moveCaret(pos, false);
    insertText(bytes);
    setFocus(Qt::MouseFocusReason);
}
