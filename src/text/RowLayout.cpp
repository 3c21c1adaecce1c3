#include "RowLayout.h"

#include <algorithm>

void RowLayout::Rows::append(std::size_t start, std::size_t step, std::size_t rows)
{
    if (rows == 0)
        return;
    if (!runs.empty()) {
        Run &last = runs.back();
        const std::size_t held = count - last.row;
        // The first new row continues the last run when it is as far from the run's last row as the run's
        // rows are apart (a run of one row takes any distance).
        if (held == 1 || start == last.start + held * last.step) {
            if (held == 1)
                last.step = start - last.start;
            if (rows == 1 || step == last.step) {
                count += rows;
                return;
            }
            ++count;
            start += step;
            --rows;
        }
    }
    runs.push_back(Run{start, count, rows > 1 ? step : 0});
    count += rows;
}

void RowLayout::setWidth(std::size_t cells)
{
    m_width = cells;
    layout();
}

void RowLayout::layout()
{
    m_rows.clear(); // its storage is kept for the rows to come
    Scan scan;
    layRows(0, Scan::Unknown, scan, m_rows);
    measureLongest();
    // An update writes the rows anew into spare storage: it is made ready now, so that the first keystroke
    // after a large text arrives does not wait for fresh memory to be faulted in.
    if (m_spare.runs.capacity() < m_rows.runs.size()) {
        const std::size_t ready = m_rows.runs.size() + m_rows.runs.size() / 8;
        m_spare.runs.resize(ready);
        m_spare.runs.clear();
    }
}

void RowLayout::shrink()
{
    // The spare storage holds nothing anyone reads; the next update needs about as much as the rows have.
    const std::size_t need = 4 * m_rows.runs.size() + 4096;
    if (m_rows.runs.capacity() > need)
        std::vector<Run>(m_rows.runs).swap(m_rows.runs);
    if (m_spare.runs.capacity() > need)
        std::vector<Run>().swap(m_spare.runs);
}

std::size_t RowLayout::runOfRow(std::size_t row) const
{
    const auto &runs = m_rows.runs;
    const auto it = std::upper_bound(runs.begin(), runs.end(), row,
                                     [](std::size_t r, const Run &run) { return r < run.row; });
    return std::size_t(it - runs.begin()) - 1;
}

std::size_t RowLayout::runLength(std::size_t run) const
{
    const auto &runs = m_rows.runs;
    return (run + 1 < runs.size() ? runs[run + 1].row : m_rows.count) - runs[run].row;
}

std::size_t RowLayout::start(std::size_t row) const
{
    const Run &run = m_rows.runs[runOfRow(row)];
    return run.start + (row - run.row) * run.step;
}

bool RowLayout::endsWithBreak(std::size_t row) const
{
    const std::size_t s = start(row);
    const std::size_t e = endAfterBreak(row);
    return e - s >= 2 && m_text->at(e - 1) == '\n' && m_text->at(e - 2) == '\r';
}

std::size_t RowLayout::lastCaretPos(std::size_t row) const
{
    const std::size_t s = endBeforeBreak(row);
    const bool wrapped = row + 1 < m_rows.count && !endsWithBreak(row);
    return wrapped && s > start(row) ? s - 1 : s;
}

std::size_t RowLayout::rowOf(std::size_t pos) const
{
    const auto &runs = m_rows.runs;
    const auto it = std::upper_bound(runs.begin(), runs.end(), pos,
                                     [](std::size_t p, const Run &run) { return p < run.start; });
    const auto index = std::size_t(it - runs.begin()) - 1;
    const Run &run = runs[index];
    if (run.step == 0)
        return run.row;
    return run.row + std::min((pos - run.start) / run.step, runLength(index) - 1);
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
    const std::size_t width = m_width == NoWrap ? std::size_t(-1) : m_width;
    std::size_t end = lineEnd;
    if (lineEnd - start > width) {
        if (scan.spaceAt == Scan::Unknown || scan.spaceAt < start)
            scan.spaceAt = m_text->find(start, lineEnd, ByteClass::Space);
        end = start + width;
        if (scan.spaceAt <= start + width) // after the last space that fits; it may hang past the edge
            end = m_text->afterLast(start, start + width + 1, ByteClass::Space);
    }
    hardBreak = end == lineEnd && lineEnd < n;
    return hardBreak ? lineEnd + 2 : end;
}

// How many rows from `start` on are cut at the width with no choice: the line goes on past them and no
// space reaches into them. Needs `scan` as rowEnd() has just left it for the row at `start`.
std::size_t RowLayout::fullRows(std::size_t start, Scan &scan) const
{
    if (m_width == NoWrap || scan.spaceAt == Scan::Unknown || scan.spaceAt < start)
        return 0;
    const std::size_t w = m_width;
    const auto rowsBefore = [&](std::size_t edge) {
        return edge - start > w ? (edge - start - w + w - 1) / w : 0;
    };
    return std::min(rowsBefore(scan.breakAt), rowsBefore(scan.spaceAt));
}

// The old row (at or after `firstOld`) that started at `oldStart`, or count() when none did.
std::size_t RowLayout::oldRowAt(std::size_t oldStart, std::size_t firstOld) const
{
    const auto &runs = m_rows.runs;
    const auto it = std::upper_bound(runs.begin(), runs.end(), oldStart,
                                     [](std::size_t p, const Run &run) { return p < run.start; });
    if (it == runs.begin())
        return m_rows.count;
    const auto index = std::size_t(it - runs.begin()) - 1;
    const Run &run = runs[index];
    const std::size_t offset = oldStart - run.start;
    std::size_t row = run.row;
    if (offset > 0) {
        if (run.step == 0 || offset % run.step != 0 || offset / run.step >= runLength(index))
            return m_rows.count;
        row += offset / run.step;
    }
    return row >= firstOld ? row : m_rows.count;
}

// Appends the rows from the one that starts at `start` to `rows`, up to the end of the text or, with a
// `known` position, up to the first row at or after it that starts where an old row did (it is not
// appended); returns that row's index among the old rows, or the number of old rows when none matched.
std::size_t RowLayout::layRows(std::size_t start, std::size_t known, Scan &scan, Rows &rows,
                               std::size_t firstOld, std::ptrdiff_t delta, std::size_t oldEdge) const
{
    const std::size_t n = m_text->size();
    const auto resumes = [&](std::size_t at) {
        if (known == Scan::Unknown || at < known)
            return m_rows.count;
        const auto oldStart = std::size_t(std::ptrdiff_t(at) - delta);
        return oldStart >= oldEdge ? oldRowAt(oldStart, firstOld) : m_rows.count;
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
                return m_rows.count;
            }
            start = end;
        }
        if (const std::size_t old = resumes(start); old < m_rows.count)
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
    Rows fresh;
    Scan scan;
    const std::size_t resume =
        layRows(start(first), pos + inserted, scan, fresh, first, delta, pos + removed);

    // The rows before `first`, then the fresh ones, then the old ones from `resume` on, moved.
    Rows next;
    next.runs.swap(m_spare.runs);
    next.clear();
    const auto &runs = m_rows.runs;
    const std::size_t head = runOfRow(first);
    next.runs.assign(runs.begin(), runs.begin() + std::ptrdiff_t(head));
    next.count = runs[head].row;
    if (runs[head].row < first)
        next.append(runs[head].start, runs[head].step, first - runs[head].row);
    for (std::size_t k = 0; k < fresh.runs.size(); ++k) {
        const std::size_t length =
            (k + 1 < fresh.runs.size() ? fresh.runs[k + 1].row : fresh.count) - fresh.runs[k].row;
        next.append(fresh.runs[k].start, fresh.runs[k].step, length);
    }
    if (resume < m_rows.count) {
        const std::size_t tail = runOfRow(resume);
        const Run &run = runs[tail];
        const std::size_t skipped = resume - run.row;
        next.append(std::size_t(std::ptrdiff_t(run.start + skipped * run.step) + delta), run.step,
                    runLength(tail) - skipped);
        if (tail + 1 < runs.size())
            next.append(std::size_t(std::ptrdiff_t(runs[tail + 1].start) + delta), runs[tail + 1].step,
                        runLength(tail + 1));
        // The runs after those were apart before and stay apart: they only move, by as many bytes as the
        // edit added and as many rows as the runs before them gained.
        if (tail + 2 < runs.size()) {
            const auto rowShift = std::ptrdiff_t(next.count) - std::ptrdiff_t(runs[tail + 2].row);
            next.runs.reserve(next.runs.size() + runs.size() - (tail + 2));
            for (std::size_t k = tail + 2; k < runs.size(); ++k)
                next.runs.push_back(Run{std::size_t(std::ptrdiff_t(runs[k].start) + delta),
                                        std::size_t(std::ptrdiff_t(runs[k].row) + rowShift), runs[k].step});
            next.count = std::size_t(std::ptrdiff_t(m_rows.count) + rowShift);
        }
    }
    std::swap(m_rows, next);
    m_spare.runs.swap(next.runs); // the old rows' storage serves the next update
    measureLongest();
}

void RowLayout::measureLongest()
{
    if (m_width != NoWrap)
        return;
    // Without wrapping every row but the last ends with a line break, so the rows inside a run are
    // `step` - 2 cells long; a run's last row is measured.
    m_longest = 0;
    const auto &runs = m_rows.runs;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const std::size_t length = runLength(k);
        if (length > 1)
            m_longest = std::max(m_longest, runs[k].step - 2);
        const std::size_t last = runs[k].row + length - 1;
        m_longest = std::max(m_longest, endBeforeBreak(last) - start(last));
    }
}
