/*
 * Shows a byte text in a scrolling area and turns keys, mouse, drops, input method and clipboard
 * into calls on the editor model m_editor, which holds the content, caret and rows. Input goes to
 * the controllers or the action table below, changes go to the model, and edited() or
 * contentReplaced() then brings the rest in line: the clipboard's generation, the scroll bars, the
 * painting, screen readers and last the changed() signal. Layout depends on the font's metrics, so
 * those come first, then the rows, then the scroll ranges, and only then can the caret be scrolled
 * into view.
 */
#include "ByteMemo.h"

#include "ByteClipboard.h"
#include "ByteMemoAccessible.h"
#include "ByteText.h"
#include "CodePage.h"
#include "Dialogs.h"
#include "RowRenderer.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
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
#include <cmath>
#include <cstring>

namespace {

// Pixels kept free at the left and right of the rows; columns() subtracts it on both sides, and
// caret positions from the renderer include it on the left.
constexpr int Margin = 2;

} // namespace

ByteMemo::ByteMemo(QWidget *parent) : ByteMemo(QFontDatabase::systemFont(QFontDatabase::FixedFont), parent) {}

ByteMemo::ByteMemo(const QFont &font, QWidget *parent) : QAbstractScrollArea(parent)
{
    setFont(font);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(true);
    viewport()->setAcceptDrops(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Cell width and line height are divisors in columns(), visibleRows() and positionAt(), so
    // they are read here whether or not setFont() already caused a font change.
    updateMetrics();
    // The route is kept for the whole program, so for later areas this call finds it already
    // chosen.
    ByteClipboard::chooseRoute();
}

ByteMemo::~ByteMemo()
{
    // The destructor's body runs before any member is destroyed, so a paste that still waits is
    // ended while the editor is intact.
    m_pasteWait.stop();
}

// The common path of setText(), setSource() and takeText(). `replace` swaps the model's content
// and returns the old bytes; it is called once, before this returns, so the callers' lambdas may
// capture by reference and move from their parameters.
ByteString ByteMemo::replaceContent(const std::function<ByteString()> &replace)
{
    // Screen readers hear what was removed: its start, read before it goes (the old bytes come back only
    // when nobody else holds them, and digits never stored come back not at all).
    const ByteString head =
        QAccessible::isActive() ? m_editor.read(0, AccessibleNotes::MaxEventText) : ByteString();
    ByteString old = replace();
    contentReplaced(head);
    return old;
}

void ByteMemo::setText(ByteString bytes)
{
    replaceContent([&] { return m_editor.setText(std::move(bytes)); }); // an emptied area keeps no storage
}

void ByteMemo::setSource(std::shared_ptr<const ByteSource> source)
{
    // The old content is taken out before the new source goes in, and the string it comes back as
    // is dropped at the end of this statement.
    replaceContent([&] {
        ByteString old = m_editor.takeText();
        m_editor.setSource(std::move(source));
        return old;
    });
}

ByteString ByteMemo::takeText()
{
    return replaceContent([&] { return m_editor.takeText(); });
}

// `old` is only the start of what was removed, and empty when no screen reader is active.
void ByteMemo::contentReplaced(std::string_view old)
{
    // own() recognises an offer by generation and range alone. Without a new generation, copying
    // the same range as before could offer the old content again while a clipboard still holds its
    // source.
    m_clipboard.contentChanged();
    // The rows are laid out first, so that the scroll bars have the new content's ranges when they
    // go back to 0.
    relayout();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    viewport()->update();
    if (QAccessible::isActive()) {
        const ByteString head = m_editor.read(0, AccessibleNotes::MaxEventText);
        m_accessibleNotes.textChanged(0, old, head);
    }
    // The caret is told after the text, so that its offset refers to content that has already been
    // announced.
    notifyCaret();
    emit changed();
}

void ByteMemo::setWordWrap(bool wrap)
{
    if (m_wrap == wrap)
        return;
    m_wrap = wrap;
    // The caret's row and the scroll ranges depend on the wrap width, so the rows are rebuilt
    // before the caret is brought into view.
    relayout();
    ensureCaretVisible();
    viewport()->update();
}

// ---- Lines

void ByteMemo::replaceLine(std::size_t i, std::string_view bytes)
{
    // A change made by the program passes false for byUser: it neither scrolls to the caret nor
    // restarts the blinking.
    if (const ByteEditor::Change change = m_editor.replaceLine(i, bytes); change.happened)
        edited(change, false);
}

void ByteMemo::replaceLines(std::span<const LineReplacement> lines)
{
    const bool listening = QAccessible::isActive();
    // Which bytes change is known only after the edit, so the whole old text is kept beforehand;
    // that copy is made only while a screen reader listens.
    const ByteString before = listening ? text() : ByteString();
    const LinesReplaced done = m_editor.replaceLines(lines);
    if (done.count == 0)
        return;
    m_clipboard.contentChanged();
    updateScrollBars();
    viewport()->update();
    // The offset `from` holds in both texts. If 4 bytes at 10 became 6, the removed part is [10,
    // 14) of the old text and the inserted part [10, 16) of the new one.
    if (listening)
        m_accessibleNotes.textChanged(done.from, std::string_view(before).substr(done.from, done.removed),
                                      std::string_view(text()).substr(done.from, done.inserted));
    notifyCaret();
    // The signals go out after the whole batch, so a listener to the first one already finds all
    // the lines replaced.
    for (std::size_t i = 0; i < done.count; ++i)
        emit changed();
}

// ---- Layout

void ByteMemo::relayout()
{
    // Rows that the text engine draws wider than their bytes' cells wrap, and scroll, by how wide they are.
    m_editor.setWidth(m_wrap ? std::size_t(columns()) : RowLayout::NoWrap, m_renderer.byteWidths());
    // The number of rows and the longest row follow from the width just set, so the ranges are
    // computed after it.
    updateScrollBars();
}

// Whole cells between the margins: 804 pixels with cells of 8 give (804 - 4) / 8 = 100. The result
// is at least 1, so a very narrow or still unsized view does not wrap at zero columns.
int ByteMemo::columns() const
{
    return std::max(1, (viewport()->width() - 2 * Margin) / m_cellWidth);
}

// Whole rows only: 100 pixels with rows of 16 give 6, and the 4 pixels left over are covered by
// the extra rows that paintEvent() draws. At least 1, so that a page is never empty.
int ByteMemo::visibleRows() const
{
    return std::max(1, viewport()->height() / m_lineHeight);
}

void ByteMemo::scrollRows(int rows)
{
    // QScrollBar keeps the value within its range, so scrolling past either end stops there.
    verticalScrollBar()->setValue(verticalScrollBar()->value() + rows);
}

QRect ByteMemo::viewRect() const
{
    return viewport()->rect();
}

void ByteMemo::updateView()
{
    viewport()->update();
}

// Has to run before relayout() after a font change, which divides by the cell width and uses the
// renderer's byte widths.
void ByteMemo::updateMetrics()
{
    m_renderer.setFont(font());
    m_cellWidth = m_renderer.cellWidth();
    m_lineHeight = m_renderer.lineHeight();
}

RowRenderer::View ByteMemo::rowView() const
{
    // The first column counts cells, not pixels, and is 0 while wrapping. The view is a snapshot,
    // to be taken anew after scrolling sideways.
    return RowRenderer::View{m_wrap, m_wrap ? 0 : std::size_t(horizontalScrollBar()->value()), columns(),
                             Margin};
}

void ByteMemo::updateScrollBars()
{
    const int pageRows = visibleRows();
    const auto rows = qint64(m_editor.rows().count());
    verticalScrollBar()->setPageStep(pageRows);
    verticalScrollBar()->setSingleStep(1);
    // The value is the first visible row: 100 rows with 30 visible give a maximum of 70, which
    // shows rows 70 to 99. A text shorter than the page gives 0.
    verticalScrollBar()->setRange(0, int(std::min<qint64>(INT_MAX, std::max<qint64>(0, rows - pageRows))));
    if (m_wrap) {
        horizontalScrollBar()->setRange(0, 0);
    } else {
        const int cols = columns();
        horizontalScrollBar()->setPageStep(cols);
        horizontalScrollBar()->setSingleStep(1);
        // Capped one below INT_MAX, so that the column added for the caret still fits an int.
        const auto longest = qint64(std::min<std::size_t>(m_editor.rows().longest(), INT_MAX - 1));
        // One column more than the longest row leaves room for the caret behind its last byte: 120
        // bytes in 80 columns give a maximum of 41, which shows columns 41 to 120.
        horizontalScrollBar()->setRange(0, int(std::max<qint64>(0, longest + 1 - cols)));
    }
}

// Needs current scroll ranges, since setValue() cuts to them: after an edit or a new layout,
// updateScrollBars() comes first. Vertically it scrolls no further than needed: with row 10 on top
// and 20 visible, row 35 brings row 16 to the top.
void ByteMemo::ensureCaretVisible()
{
    const auto row = qint64(m_editor.rows().rowOf(m_editor.caret()));
    QScrollBar *v = verticalScrollBar();
    if (row < v->value())
        v->setValue(int(row));
    else if (row >= v->value() + visibleRows())
        v->setValue(int(row - visibleRows() + 1));
    if (!m_wrap) {
        QScrollBar *h = horizontalScrollBar();
        // caretX() counts from the view's left edge, so the scrolled columns are added back for a
        // shaped row. Rounding is downwards: a caret at x = -3 with cells of 8 gives floor(-5 / 8)
        // = -1, left of the view, where cutting towards zero would call it visible.
        const RowRenderer::View view = rowView();
        // A shaped row puts the caret where its layout does (a right-to-left line ends at the right). A cell
        // row's column is counted, not measured: far along a long line its x is beyond what caretX() gives.
        const auto col =
            m_renderer.isShaped(view, std::size_t(row))
                ? h->value() + qint64(std::floor(double(m_renderer.caretX(view, m_editor.caret()) - Margin) /
                                                 m_cellWidth))
                : qint64(m_editor.caret() - m_editor.rows().start(std::size_t(row)));
        // With 80 columns scrolled to 0, a caret at column 80 scrolls to 80 - 80 + 1 + 20 = 21.
        // Scrolled to 60, a caret at column 50 scrolls back to 50 - 20 = 30.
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
    // Only wrapped rows depend on the width; otherwise the rows stay and just the pages and ranges
    // change.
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
    // Qt calls this when a scroll bar moves. The view is painted afresh rather than shifted, so
    // setting a bar's value is enough to show the new place.
    viewport()->update();
}

// ---- Editing

// After an edit of the model: the view, screen readers, the owner.
void ByteMemo::edited(const ByteEditor::Change &change, bool byUser)
{
    // As in contentReplaced(), a copy of the same range must not find the source from before the
    // edit.
    m_clipboard.contentChanged();
    updateScrollBars();
    viewport()->update();
    // The change carries only the number of inserted bytes, so they are read back from the model,
    // no more than one event can carry and only when a screen reader is active.
    m_accessibleNotes.textChanged(
        change.pos, change.removed,
        QAccessible::isActive()
            ? m_editor.read(change.pos, std::min(change.inserted, AccessibleNotes::MaxEventText))
            : ByteString());
    // The scroll bars were updated above, so the caret can be reached even on a row that this edit
    // added.
    if (byUser) {
        ensureCaretVisible();
        restartBlink();
    }
    notifyCaret();
    emit changed();
}

void ByteMemo::insertText(std::string_view bytes)
{
    if (const ByteEditor::Change change = m_editor.replaceSelection(bytes, false); change.happened)
        edited(change, true);
}

// Hands the string itself to the editor, rather than a view of it as insertText() does, so the
// caller must not count on its contents afterwards.
void ByteMemo::insertTaking(ByteString &&bytes)
{
    if (const ByteEditor::Change change = m_editor.replaceSelection(std::move(bytes)); change.happened)
        edited(change, true);
}

void ByteMemo::deleteSelection()
{
    // Deleting is replacing the selection with nothing, so it takes the same way through edited()
    // as typing.
    if (hasSelection())
        insertText({});
}

// With nothing to undo, no change is reported and nobody is notified; redo() works the same way.
void ByteMemo::undo()
{
    if (const ByteEditor::Change change = m_editor.undo(); change.happened)
        edited(change, true);
}

void ByteMemo::redo()
{
    if (const ByteEditor::Change change = m_editor.redo(); change.happened)
        edited(change, true);
}

void ByteMemo::selectAll()
{
    m_editor.selectAll();
    ensureCaretVisible();
    updateSelectionClipboard();
    viewport()->update();
    notifyCaret();
}

void ByteMemo::setCaretPosition(std::size_t pos, bool keepAnchor)
{
    moveCaret(pos, keepAnchor);
}

void ByteMemo::moveCaret(std::size_t pos, bool keepAnchor, bool keepGoal)
{
    m_editor.moveCaret(pos, keepAnchor, keepGoal);
    ensureCaretVisible();
    restartBlink();
    viewport()->update();
    notifyCaret();
    // While the mouse is still selecting, the primary selection is not claimed anew at every move.
    // A move that does not extend the selection leaves the last offer as it is.
    if (keepAnchor && !m_mouseNavigator.isSelecting())
        updateSelectionClipboard();
}

// ---- Clipboard

void ByteMemo::copy()
{
    if (!hasSelection())
        return;
    // The range counts bytes of the current content, so it is taken together with the source and
    // before any edit.
    const auto [from, to] = m_editor.selection();
    m_clipboard.own(ByteClipboard::Which::Clipboard, m_editor.source(), from, to);
}

void ByteMemo::cut()
{
    if (!hasSelection())
        return;
    // Copying comes first, because the deletion removes both the selection that copy() reads and
    // the bytes it offers.
    copy();
    deleteSelection();
}

void ByteMemo::paste()
{
    pasteFrom(ByteClipboard::Which::Clipboard, std::nullopt);
}

// Returns without waiting for the text. `at` is the byte position to insert at; without one, the
// bytes go to the selection or caret found when they are inserted.
void ByteMemo::pasteFrom(ByteClipboard::Which which, std::optional<std::size_t> at)
{
    // An empty or non-text clipboard changes nothing. Another program's text comes in the background where
    // the platform lets it: the owner is asked for the best text it has, in whichever type it comes, and
    // given up on once it is silent.
    if (std::unique_ptr<BackgroundRead> read = ByteClipboard::startReading(which))
        m_pasteWait.start(std::move(read), at);
}

void ByteMemo::insertPasted(ByteString &&bytes, std::optional<std::size_t> at)
{
    // The text may have become shorter since the position was chosen: 500 in a text of now 300
    // bytes becomes 300. Moving the caret without the anchor also drops the selection, so the
    // pasted bytes do not replace it.
    if (at)
        moveCaret(std::min(*at, byteCount()), false);
    insertTaking(std::move(bytes));
}

QFont ByteMemo::pasteNoteFont()
{
    QFont small = QApplication::font();
    small.setPixelSize(10);
    return small;
}

// A small note over the area's lower edge while a paste waits: how much came so far, and how to stop.
void ByteMemo::paintPasteWait(QPainter &painter, const QString &note)
{
    const QFont small = pasteNoteFont();
    painter.setFont(small);
    const QFontMetrics metrics(small);
    // Leaves 4 pixels at each side of the note and 2 above and below it.
    QRect box(0, 0, metrics.horizontalAdvance(note) + 8, metrics.height() + 4);
    box.moveBottomRight(viewport()->rect().bottomRight() - QPoint(2, 2));
    painter.fillRect(box, palette().color(QPalette::ToolTipBase).darker(110));
    painter.setPen(palette().color(QPalette::ToolTipText));
    // A one pixel outline reaches a pixel beyond the rectangle's width and height, so it is drawn
    // one smaller to stay on the filled box.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.drawText(box, Qt::AlignCenter, note);
    painter.setFont(font());
}

void ByteMemo::updateSelectionClipboard()
{
    // Without a selection the earlier offer stays, so text selected before can still be pasted
    // elsewhere.
    if (!hasSelection())
        return;
    const auto [from, to] = m_editor.selection();
    m_clipboard.own(ByteClipboard::Which::Primary, m_editor.source(), from, to);
}

// ---- Painting

QRect ByteMemo::cellRect(std::size_t pos) const
{
    // The end of the text is a valid position here, and anything beyond it is treated as the end.
    pos = std::min(pos, byteCount());
    // Counted from the first visible row, so it is negative above the view: row 12 with row 10 on
    // top and rows of 16 pixels starts at y = 32.
    const auto line = qint64(m_editor.rows().rowOf(pos)) - verticalScrollBar()->value();
    return m_renderer.characterRect(rowView(), pos, int(line * m_lineHeight));
}

QRect ByteMemo::caretRect() const
{
    const std::size_t pos = caretPosition();
    const auto line = qint64(m_editor.rows().rowOf(pos)) - verticalScrollBar()->value();
    return QRect(m_renderer.caretX(rowView(), pos), int(line * m_lineHeight), 2, m_lineHeight);
}

void ByteMemo::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QPalette &pal = palette();
    const QRect area = event->rect();
    const bool focused = hasFocus();
    RowRenderer::Pens pens;
    // The selection's colours follow the focus, the plain text's colour whether the area is
    // enabled.
    pens.selectedBack = pal.color(focused ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
    pens.selectedText = pal.color(focused ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText);
    pens.text = pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text);
    const RowRenderer::View view = rowView();

    const std::size_t firstRow = std::size_t(verticalScrollBar()->value());
    const int lastLine = std::min<int>(area.bottom() / m_lineHeight + 1, visibleRows() + 1);
    // Starting at the first line the event touches keeps a blink cheap, since it repaints only the
    // rows around the caret.
    for (int line = area.top() / m_lineHeight; line <= lastLine; ++line) {
        const std::size_t row = firstRow + std::size_t(line);
        if (row >= m_editor.rows().count())
            break;
        m_renderer.paintRow(painter, view, row, line * m_lineHeight, pens);
    }

    // The text being composed is not in the model, so it is painted over the rows from the caret
    // on instead of moving them, and the caret is left out meanwhile.
    if (!m_preedit.isEmpty()) {
        const QRect at = cellRect(m_editor.caret());
        const QRect box(at.topLeft(), QSize(int(m_preedit.size()) * m_cellWidth, m_lineHeight));
        painter.fillRect(box, pal.color(QPalette::Base));
        QFont underlined = font();
        underlined.setUnderline(true);
        painter.setFont(underlined);
        painter.setPen(pens.text);
        for (qsizetype i = 0; i < m_preedit.size(); ++i)
            painter.drawText(box.left() + int(i) * m_cellWidth, box.top() + m_renderer.ascent(),
                             QString(m_preedit.at(i)));
        painter.setFont(font());
    } else if (focused && m_caretShown && !hasSelection()) {
        painter.fillRect(caretRect(), pens.text);
    }
    // The mark for a drop does not depend on the focus, since a drag may come from another window.
    if (const std::optional<std::size_t> drop = m_dropper.position()) {
        const auto line = qint64(m_editor.rows().rowOf(*drop)) - verticalScrollBar()->value();
        painter.fillRect(QRect(m_renderer.caretX(view, *drop), int(line * m_lineHeight), 2, m_lineHeight),
                         pens.text);
    }
    // Painted last, so that the note lies over the text.
    if (const QString note = m_pasteWait.note(); !note.isEmpty())
        paintPasteWait(painter, note);
}

void ByteMemo::restartBlink()
{
    m_caretShown = true;
    // Qt's flash time is a whole cycle, shown and hidden, so the timer runs at half of it: 1000 ms
    // gives a change every 500 ms. With 0 or less the caret stays shown without a timer. Starting
    // a running timer begins its interval again, which keeps the caret visible while keys follow
    // each other.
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
        // Only the caret's place is repainted, with a pixel more at each side.
        viewport()->update(caretRect().adjusted(-1, 0, 1, 0));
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
    // The whole view, not just the caret, because the selection changes to its inactive colours.
    viewport()->update();
}

void ByteMemo::takeFocus()
{
    setFocus(Qt::MouseFocusReason);
}

// ---- Keys: the edit actions here, the rest in the controllers

namespace {

// The standard editing actions: their keys, what they do, and their entries in the context menu, in menu
// order. The keys are claimed before any shortcut of the window can take them.
struct EditAction
{
    QKeySequence::StandardKey key;
    void (ByteMemo::*run)();
    const char *menuText; // Qt's own words for a text field's menu, so its translations give the system's
    // Asked only when the menu is built. A key runs its action without asking, so the actions
    // themselves must cope with having nothing to do.
    bool (*enabled)(const ByteMemo &);
    bool byKey; // false: the menu entry only (the Delete key deletes forward, a step or a selection)
    bool separatorBefore;
};

const EditAction editActions[] = {
    {QKeySequence::Undo, &ByteMemo::undo, "&Undo", [](const ByteMemo &m) { return m.isUndoAvailable(); },
     true, false},
    {QKeySequence::Redo, &ByteMemo::redo, "&Redo", [](const ByteMemo &m) { return m.isRedoAvailable(); },
     true, false},
    {QKeySequence::Cut, &ByteMemo::cut, "Cu&t", [](const ByteMemo &m) { return m.hasSelection(); }, true,
     true},
    {QKeySequence::Copy, &ByteMemo::copy, "&Copy", [](const ByteMemo &m) { return m.hasSelection(); }, true,
     false},
    {QKeySequence::Paste, &ByteMemo::paste, "&Paste",
     [](const ByteMemo &) { return ByteClipboard::canPaste(); }, true, false},
    {QKeySequence::Delete, &ByteMemo::deleteSelection, "Delete",
     [](const ByteMemo &m) { return m.hasSelection(); }, false, false},
    {QKeySequence::SelectAll, &ByteMemo::selectAll, "Select All",
     [](const ByteMemo &m) { return m.byteCount() > 0; }, true, true},
};

// Used both for claiming a key and for running its action, so the two agree. The Delete key yields
// null here and goes on to the controllers.
const EditAction *editActionFor(QKeyEvent *key)
{
    for (const EditAction &action : editActions)
        if (action.byKey && key->matches(action.key))
            return &action;
    return nullptr;
}

} // namespace

bool ByteMemo::event(QEvent *event)
{
    // Qt sends this before it tries a key as a shortcut; accepting it makes the key arrive in
    // keyPressEvent() instead. Keys that type text are claimed too, so a shortcut on a single
    // letter cannot swallow typing.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (KeyEditor::typesText(key) || editActionFor(key)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void ByteMemo::keyPressEvent(QKeyEvent *event)
{
    if (const EditAction *action = editActionFor(event))
        return (this->*action->run)();
    if (m_keyNavigator.handleKeyPress(event) || m_keyEditor.handleKeyPress(event))
        return;
    event->ignore(); // Tab, Escape and the rest belong to the window
}

void ByteMemo::inputMethodEvent(QInputMethodEvent *event)
{
    const ByteString bytes = KeyEditor::typedBytes(event->commitString());
    // Events that only update the composition commit nothing. Inserting their empty text would
    // delete the selection.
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
        // caretRect() is relative to the viewport, while Qt asks in the widget's own coordinates.
        return QRectF(caretRect().translated(viewport()->pos()));
    case Qt::ImFont:
        return font();
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorPosition:
        // Counted from the start of the caret's row, not of the text: caret 207 in a row that
        // starts at 200 gives 7.
        return int(m_editor.caret() - m_editor.rows().start(m_editor.rows().rowOf(m_editor.caret())));
    case Qt::ImSurroundingText: {
        const std::size_t from = m_editor.rowUnitAt(m_editor.caret(), 0, byteCount()).first;
        // The text handed over ends with the caret's row, so a query does not convert the whole
        // content.
        const std::size_t end = m_editor.rows().endBeforeBreak(m_editor.rows().rowOf(m_editor.caret()));
        return ByteText::toPlatformText(m_editor.read(from, end - from));
    }
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- Mouse

std::size_t ByteMemo::positionAt(const QPoint &point) const
{
    const qint64 line = std::max(0, point.y()) / m_lineHeight;
    // Points below the text land on the last row. The clamp needs at least one row, for an empty
    // text too.
    const auto row = std::size_t(
        std::clamp<qint64>(verticalScrollBar()->value() + line, 0, qint64(m_editor.rows().count()) - 1));
    return m_renderer.positionAt(rowView(), row, point.x());
}

void ByteMemo::mousePressEvent(QMouseEvent *event)
{
    m_mouseNavigator.handleMousePress(event);
}

void ByteMemo::mouseMoveEvent(QMouseEvent *event)
{
    m_mouseNavigator.handleMouseMove(event);
}

void ByteMemo::mouseReleaseEvent(QMouseEvent *event)
{
    m_mouseNavigator.handleMouseRelease(event);
}

void ByteMemo::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_mouseNavigator.handleMouseDoubleClick(event);
}

// ---- Context menu and drops

QMenu *ByteMemo::createContextMenu()
{
    auto *menu = new QMenu(this);
    for (const EditAction &entry : editActions) {
        if (entry.separatorBefore)
            menu->addSeparator();
        QAction *action = menu->addAction(QCoreApplication::translate("QWidgetTextControl", entry.menuText),
                                          this, entry.run);
        action->setShortcut(entry.key);
        // Set once from the present state, so a menu is built anew each time it opens.
        action->setEnabled(entry.enabled(*this));
    }
    return menu;
}

void ByteMemo::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu();
    // popup() returns while the menu is still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void ByteMemo::dragEnterEvent(QDragEnterEvent *event)
{
    // The dropper keeps the position under the drag, which paintEvent() marks with a second caret.
    m_dropper.handleDragEnter(event);
}

void ByteMemo::dragMoveEvent(QDragMoveEvent *event)
{
    m_dropper.handleDragMove(event);
}

void ByteMemo::dragLeaveEvent(QDragLeaveEvent *)
{
    m_dropper.handleDragLeave();
}

void ByteMemo::dropEvent(QDropEvent *event)
{
    m_dropper.handleDrop(event);
}
