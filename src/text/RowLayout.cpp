#include "RowLayout.h"

#include "CodePage.h"

#include <algorithm>

void RowLayout::setWidth(std::size_t cells, Widths widths)
{
    m_width = cells;
    if (widths.size() != 256 || std::all_of(widths.begin(), widths.end(), [](auto w) { return w == Cell; }))
        widths.clear();
    m_widths = std::move(widths);
    m_asciiCells = m_widths.empty() ||
                   std::all_of(m_widths.begin(), m_widths.begin() + 0x80, [](auto w) { return w == Cell; });
    m_marks.reset();
    for (std::size_t b = 0; b < 256; ++b)
        m_marks[b] = CodePage::traits(static_cast<std::uint8_t>(b)) & CodePage::Extends;
    m_widest = Cell;
    for (const std::uint16_t w : m_widths)
        m_widest = std::max<std::size_t>(m_widest, w);
    layout();
}

void RowLayout::setRunsPerBlock(std::size_t runs)
{
    m_rows.setRunsPerBlock(runs);
    layout();
}

void RowLayout::layout()
{
    // The runs go into blocks as they are laid out: the text's runs are never in one piece.
    RowRuns::Rows rows(m_rows.runsPerBlock());
    Scan scan;
    layRows(0, Scan::Unknown, scan, rows);
    m_rows.assign(std::move(rows), m_text->size());
    for (std::size_t b = 0; b < m_rows.blockCount(); ++b)
        measureLongest(b);
    gatherLongest();
}

bool RowLayout::endsWithBreak(std::size_t row) const
{
    return hasBreakAtEnd(start(row), endAfterBreak(row));
}

bool RowLayout::hasBreakAtEnd(std::size_t start, std::size_t end) const
{
    return end - start >= 2 && m_text->at(end - 1) == '\n' && m_text->at(end - 2) == '\r';
}

std::size_t RowLayout::lastCaretPos(std::size_t row) const
{
    const std::size_t s = endBeforeBreak(row);
    const bool wrapped = row + 1 < count() && !endsWithBreak(row);
    return wrapped && s > start(row) ? s - 1 : s;
}

std::size_t RowLayout::findBreak(std::size_t from) const
{
    const std::size_t n = m_text->size();
    while (from < n) {
        const std::size_t pos = m_text->find(from, n, ByteClass::CarriageReturn);
        if (pos + 1 < n && m_text->at(pos + 1) == '\n')
            return pos;
        from = pos + 1;
    }
    return n;
}

std::size_t RowLayout::fitEnd(std::size_t start, std::size_t lineEnd) const
{
    if (m_width == NoWrap)
        return lineEnd;
    if (m_widths.empty())
        return std::min(lineEnd, start + m_width);
    return fit(start, lineEnd, m_width * Cell).end;
}

RowLayout::Fit RowLayout::fit(std::size_t from, std::size_t to, std::size_t room) const
{
    std::size_t pos = from, used = 0, marks = 0;
    bool afterControl = true; // a mark at a row's start stands alone
    if (m_asciiCells) {
        // ASCII bytes are a cell each: a run of them at once, as digits are.
        const std::size_t cells =
            m_text->find(from, from + std::min(to - from, room / Cell), ByteClass::High) - from;
        if (cells > 0) {
            pos += cells;
            used = cells * Cell;
            afterControl = CodePage::isControlByte(static_cast<unsigned char>(m_text->at(pos - 1)));
        }
    }
    char piece[256];
    const char *const stored = m_text->stored();
    while (pos < to) {
        const std::size_t n = std::min(sizeof piece, to - pos);
        const char *bytes = stored ? stored + pos : piece;
        if (!stored)
            m_text->read(pos, n, piece);
        for (std::size_t k = 0; k < n; ++k) {
            const auto b = static_cast<unsigned char>(bytes[k]);
            std::size_t w = m_widths[b];
            // A mark after a control byte, or past the most marks a cluster takes in, stands alone.
            const bool mark = m_marks[b];
            const bool alone = mark && (afterControl || marks >= CodePage::MaxClusterMarks);
            if (alone)
                w = std::max<std::size_t>(w, Cell);
            if ((used > room || w > room - used) && pos + k > from) // the first byte always goes
                return Fit{pos + k, used};
            used += w;
            marks = mark && !alone ? marks + 1 : 0;
            afterControl = CodePage::isControlByte(b);
        }
        pos += n;
    }
    return Fit{pos, used};
}

std::size_t RowLayout::cellsOf(std::size_t from, std::size_t to) const
{
    if (m_widths.empty())
        return to - from;
    const std::size_t used = fit(from, to, std::size_t(-1)).used;
    return (used + Cell - 1) / Cell;
}

// The end of the row that starts at `start`: after its line break when it has one (`hardBreak`), else where
// it wraps or where the text ends. `scan` caches the next line break and space between calls.
std::size_t RowLayout::rowEnd(std::size_t start, Scan &scan, bool &hardBreak) const
{
    const std::size_t n = m_text->size();
    if (scan.breakAt == Scan::Unknown || scan.breakAt < start) {
        scan.breakAt = findBreak(start);
        scan.spaceAt = Scan::Unknown;
    }
    const std::size_t lineEnd = scan.breakAt;
    const std::size_t fits = fitEnd(start, lineEnd);
    std::size_t end = lineEnd;
    if (fits < lineEnd) {
        if (scan.spaceAt == Scan::Unknown || scan.spaceAt < start)
            scan.spaceAt = m_text->find(start, lineEnd, ByteClass::Space);
        end = fits;
        if (scan.spaceAt <= fits) // after the last space that fits; it may hang past the edge
            end = m_text->afterLast(start, fits + 1, ByteClass::Space);
    }
    hardBreak = end == lineEnd && lineEnd < n;
    return hardBreak ? lineEnd + 2 : end;
}

// How many rows from `start` on are cut at the width with no choice: the line goes on past them and no
// space reaches into them. Needs `scan` as rowEnd() has just left it for the row at `start`.
std::size_t RowLayout::fullRows(std::size_t start, Scan &scan) const
{
    if (m_width == NoWrap || scan.spaceAt == Scan::Unknown || scan.spaceAt < start || !m_asciiCells)
        return 0;
    const std::size_t w = m_width;
    const auto rowsBefore = [&](std::size_t edge) {
        return edge - start > w ? (edge - start - w + w - 1) / w : 0;
    };
    const std::size_t rows = std::min(rowsBefore(scan.breakAt), rowsBefore(scan.spaceAt));
    if (m_widths.empty() || rows == 0)
        return rows;
    // Only rows of ASCII bytes are exactly the width.
    return std::min(rows, rowsBefore(m_text->find(start, start + rows * w + 1, ByteClass::High)));
}

// Appends the rows from the one that starts at `start` to `rows`, up to the end of the text or, with a
// `known` position, up to the first row at or after it that starts where an old row did (it is not
// appended); returns that row's index among the old rows, or the number of old rows when none matched.
std::size_t RowLayout::layRows(std::size_t start, std::size_t known, Scan &scan, RowRuns::Rows &rows,
                               std::size_t firstOld, std::ptrdiff_t delta, std::size_t oldEdge) const
{
    const std::size_t n = m_text->size();
    const auto resumes = [&](std::size_t at) {
        if (known == Scan::Unknown || at < known)
            return count();
        const auto oldStart = std::size_t(std::ptrdiff_t(at) - delta);
        return oldStart >= oldEdge ? m_rows.rowStartingAt(oldStart, firstOld) : count();
    };
    for (;;) {
        bool hardBreak = false;
        const std::size_t end = rowEnd(start, scan, hardBreak);
        std::size_t full = fullRows(start, scan);
        // Rows of exactly the width are laid out at once; the first one at or after `known` still gets its
        // chance to meet an old row.
        if (full > 1 && known != Scan::Unknown && start < known)
            full = std::min(full, (known - start + m_width - 1) / m_width);
        if (full > 1) {
            rows.append(start, m_width, full);
            start += full * m_width;
        } else {
            rows.append(start, 0, 1);
            if (end == n) {
                if (hardBreak)
                    rows.append(n, 0, 1);
                return count();
            }
            start = end;
        }
        if (const std::size_t old = resumes(start); old < count())
            return old;
    }
}

void RowLayout::update(std::size_t pos, std::size_t removed, std::size_t inserted)
{
    // A row's end can depend on the byte after it (whether a CR there begins a line break), so the row
    // before the one holding pos - 1 is the first that an edit at pos can change.
    const std::size_t probe = pos > 0 ? pos - 1 : 0;
    const std::size_t row = rowOf(probe);
    const std::size_t first = row > 0 ? row - 1 : 0;
    const auto delta = std::ptrdiff_t(inserted) - std::ptrdiff_t(removed);

    // The rows from `first` are laid out again until one starts where an old one did; the old rows from
    // there on only move by `delta`.
    RowRuns::Rows fresh;
    Scan scan;
    const std::size_t resume =
        layRows(start(first), pos + inserted, scan, fresh, first, delta, pos + removed);
    const RowRuns::Written written = m_rows.replace(first, resume, fresh, delta);
    for (std::size_t b = written.first; b < written.end; ++b)
        measureLongest(b);
    gatherLongest();
}

// The longest row of a block without wrapping, in cells: every row but the last ends with a line break, so
// the rows inside a run are `step` - 2 bytes long, and as many cells when they hold only ASCII; a run's
// last row, and rows with wider bytes, are measured.
void RowLayout::measureLongest(std::size_t block)
{
    if (m_width != NoWrap)
        return;
    std::size_t longest = 0;
    m_rows.eachRun(block, [&](const RowRuns::Run &r, std::size_t rows, std::size_t end) {
        const std::size_t last = r.start + (rows - 1) * r.step;
        if (rows > 1) {
            if (m_widths.empty() || (m_asciiCells && m_text->find(r.start, last, ByteClass::High) == last))
                longest = std::max(longest, r.step - 2);
            else if (rows > MeasuredRowsInRun) // as wide as its widest bytes make it, at most
                longest = std::max(longest, ((r.step - 2) * m_widest + Cell - 1) / Cell);
            else
                for (std::size_t row = r.start; row < last; row += r.step)
                    longest = std::max(longest, cellsOf(row, row + r.step - 2));
        }
        longest = std::max(longest, cellsOf(last, end - (hasBreakAtEnd(last, end) ? 2 : 0)));
    });
    m_rows.setBlockValue(block, longest);
}

void RowLayout::gatherLongest()
{
    if (m_width != NoWrap)
        return;
    m_longest = 0;
    for (std::size_t b = 0; b < m_rows.blockCount(); ++b)
        m_longest = std::max(m_longest, m_rows.blockValue(b));
}
