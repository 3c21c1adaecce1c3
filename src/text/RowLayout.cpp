#include "RowLayout.h"

#include "CodePage.h"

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
    // Only the last run can still grow: the ones before it go into blocks as soon as they fill one.
    if (blocks && runs.size() > blocks->perBlock) {
        blocks->add(runs.data(), blocks->perBlock);
        runs.erase(runs.begin(), runs.begin() + std::ptrdiff_t(blocks->perBlock));
    }
}

// Blocks of equal size, none above the most a block holds, after the ones there are.
void RowLayout::Blocks::add(const Run *runs, std::size_t n)
{
    const std::size_t count = std::max<std::size_t>(1, (n + perBlock - 1) / perBlock);
    for (std::size_t b = 0, from = 0; b < count; ++b) {
        const std::size_t to = n * (b + 1) / count;
        const Run &head = runs[from];
        bases.push_back(Base{head.start, head.row});
        Block &block = blocks.emplace_back();
        block.runs.reserve(to - from);
        for (std::size_t k = from; k < to; ++k)
            block.runs.push_back(Run{runs[k].start - head.start, runs[k].row - head.row, runs[k].step});
        from = to;
    }
}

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
    m_runsPerBlock = std::max<std::size_t>(runs, 2);
    layout();
}

void RowLayout::layout()
{
    // The runs go into blocks as they are laid out: the text's runs are never in one piece.
    Blocks made{{}, {}, m_runsPerBlock};
    Rows rows;
    rows.blocks = &made;
    Scan scan;
    layRows(0, Scan::Unknown, scan, rows);
    made.add(rows.runs.data(), rows.runs.size());
    m_blocks = std::move(made.blocks);
    m_bases = std::move(made.bases);
    m_count = rows.count;
    m_runCount = 0;
    for (const Block &block : m_blocks)
        m_runCount += block.runs.size();
    for (std::size_t b = 0; b < m_blocks.size(); ++b)
        measureLongest(b);
    gatherLongest();
}

void RowLayout::shrink()
{
    // Blocks are made to the size of their runs; what a large text leaves is the list of blocks.
    if (m_blocks.capacity() > 2 * m_blocks.size() + 16) {
        m_blocks.shrink_to_fit();
        m_bases.shrink_to_fit();
    }
}

std::size_t RowLayout::storage() const
{
    // A block and its place cost about two records.
    std::size_t records = 2 * m_blocks.capacity();
    for (const Block &block : m_blocks)
        records += block.runs.capacity();
    return records;
}

std::size_t RowLayout::replaceBlocks(std::size_t first, std::size_t last, const std::vector<Run> &runs)
{
    Blocks made{{}, {}, m_runsPerBlock};
    made.add(runs.data(), runs.size());
    const auto at = std::ptrdiff_t(first), end = std::ptrdiff_t(last + 1);
    m_blocks.erase(m_blocks.begin() + at, m_blocks.begin() + end);
    m_bases.erase(m_bases.begin() + at, m_bases.begin() + end);
    m_blocks.insert(m_blocks.begin() + at, std::make_move_iterator(made.blocks.begin()),
                    std::make_move_iterator(made.blocks.end()));
    m_bases.insert(m_bases.begin() + at, made.bases.begin(), made.bases.end());
    return made.blocks.size();
}

RowLayout::Run RowLayout::run(RunAt at) const
{
    const Run &r = m_blocks[at.block].runs[at.index];
    const Base &base = m_bases[at.block];
    return Run{base.start + r.start, base.row + r.row, r.step};
}

bool RowLayout::next(RunAt &at) const
{
    if (at.index + 1 < m_blocks[at.block].runs.size()) {
        ++at.index;
        return true;
    }
    if (at.block + 1 < m_blocks.size()) {
        at = RunAt{at.block + 1, 0};
        return true;
    }
    return false;
}

// The last run whose first row (or start) is at or before `value`: the block by the blocks' first runs,
// then the run within it.
template <std::size_t RowLayout::Base::*InBase, std::size_t RowLayout::Run::*InRun>
RowLayout::RunAt RowLayout::lastRunFrom(std::size_t value) const
{
    const auto blockAfter = std::upper_bound(m_bases.begin(), m_bases.end(), value,
                                             [](std::size_t v, const Base &b) { return v < b.*InBase; });
    const auto block = std::size_t(blockAfter - m_bases.begin()) - 1;
    const auto &runs = m_blocks[block].runs;
    const auto runAfter = std::upper_bound(runs.begin(), runs.end(), value - m_bases[block].*InBase,
                                           [](std::size_t v, const Run &run) { return v < run.*InRun; });
    return RunAt{block, std::size_t(runAfter - runs.begin()) - 1};
}

RowLayout::RunAt RowLayout::runOfRow(std::size_t row) const
{
    return lastRunFrom<&Base::row, &Run::row>(row);
}

RowLayout::RunAt RowLayout::runOfPos(std::size_t pos) const
{
    return lastRunFrom<&Base::start, &Run::start>(pos);
}

std::size_t RowLayout::runLength(RunAt at) const
{
    const std::size_t row = run(at).row;
    return (next(at) ? run(at).row : m_count) - row;
}

std::size_t RowLayout::nextStart(RunAt at) const
{
    return next(at) ? run(at).start : m_text->size();
}

std::size_t RowLayout::start(std::size_t row) const
{
    const Run r = run(runOfRow(row));
    return r.start + (row - r.row) * r.step;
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
    const bool wrapped = row + 1 < m_count && !endsWithBreak(row);
    return wrapped && s > start(row) ? s - 1 : s;
}

std::size_t RowLayout::rowOf(std::size_t pos) const
{
    const RunAt at = runOfPos(pos);
    const Run r = run(at);
    if (r.step == 0)
        return r.row;
    return r.row + std::min((pos - r.start) / r.step, runLength(at) - 1);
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

// The old row (at or after `firstOld`) that started at `oldStart`, or count() when none did.
std::size_t RowLayout::oldRowAt(std::size_t oldStart, std::size_t firstOld) const
{
    if (oldStart < m_bases.front().start)
        return m_count;
    const RunAt at = runOfPos(oldStart);
    const Run r = run(at);
    const std::size_t offset = oldStart - r.start;
    std::size_t row = r.row;
    if (offset > 0) {
        if (r.step == 0 || offset % r.step != 0 || offset / r.step >= runLength(at))
            return m_count;
        row += offset / r.step;
    }
    return row >= firstOld ? row : m_count;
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
            return m_count;
        const auto oldStart = std::size_t(std::ptrdiff_t(at) - delta);
        return oldStart >= oldEdge ? oldRowAt(oldStart, firstOld) : m_count;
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
                return m_count;
            }
            start = end;
        }
        if (const std::size_t old = resumes(start); old < m_count)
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

    // The blocks from the one holding the run before `first`'s (the fresh rows may continue it) are
    // written anew: their runs up to `first`'s, then its rows before `first`, the fresh rows, and the old
    // rows from `resume` on, moved.
    const RunAt head = runOfRow(first);
    const std::size_t firstBlock = head.index == 0 && head.block > 0 ? head.block - 1 : head.block;
    Rows next;
    for (RunAt at{firstBlock, 0}; at.block < head.block || at.index < head.index; this->next(at))
        next.runs.push_back(run(at));
    const Run headRun = run(head);
    next.count = headRun.row;
    if (headRun.row < first)
        next.append(headRun.start, headRun.step, first - headRun.row);
    for (std::size_t k = 0; k < fresh.runs.size(); ++k) {
        const std::size_t length =
            (k + 1 < fresh.runs.size() ? fresh.runs[k + 1].row : fresh.count) - fresh.runs[k].row;
        next.append(fresh.runs[k].start, fresh.runs[k].step, length);
    }
    const auto moved = [delta](std::size_t start) { return std::size_t(std::ptrdiff_t(start) + delta); };
    std::size_t lastBlock = m_blocks.size() - 1;
    std::size_t count = next.count;
    std::ptrdiff_t rowShift = 0;
    if (resume < m_count) {
        RunAt at = runOfRow(resume);
        const Run tail = run(at);
        const std::size_t skipped = resume - tail.row;
        next.append(moved(tail.start + skipped * tail.step), tail.step, runLength(at) - skipped);
        if (this->next(at))
            next.append(moved(run(at).start), run(at).step, runLength(at));
        // The runs after those were apart before and stay apart: they only move, by as many bytes as the
        // edit added and as many rows as the runs before them gained. The rest of this block is written
        // anew with them; the blocks after it only move.
        lastBlock = at.block;
        RunAt after = at;
        rowShift = std::ptrdiff_t(next.count) - std::ptrdiff_t(this->next(after) ? run(after).row : m_count);
        const auto takeRest = [&](std::size_t block, std::size_t from) {
            for (std::size_t k = from; k < m_blocks[block].runs.size(); ++k) {
                const Run r = run(RunAt{block, k});
                next.runs.push_back(
                    Run{moved(r.start), std::size_t(std::ptrdiff_t(r.row) + rowShift), r.step});
            }
        };
        takeRest(lastBlock, at.index + 1);
        // A block left small takes the one after it in, so that blocks do not crumble.
        while (next.runs.size() < m_runsPerBlock / 4 && lastBlock + 1 < m_blocks.size())
            takeRest(++lastBlock, 0);
        count = std::size_t(std::ptrdiff_t(m_count) + rowShift);
    }
    std::size_t oldRuns = 0;
    for (std::size_t b = firstBlock; b <= lastBlock; ++b)
        oldRuns += m_blocks[b].runs.size();
    const std::size_t madeEnd = firstBlock + replaceBlocks(firstBlock, lastBlock, next.runs);
    for (std::size_t b = madeEnd; b < m_bases.size(); ++b) {
        m_bases[b].start = moved(m_bases[b].start);
        m_bases[b].row = std::size_t(std::ptrdiff_t(m_bases[b].row) + rowShift);
    }
    m_count = count;
    m_runCount = m_runCount - oldRuns + next.runs.size();
    for (std::size_t b = firstBlock; b < madeEnd; ++b)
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
    for (std::size_t k = 0; k < m_blocks[block].runs.size(); ++k) {
        const RunAt at{block, k};
        const Run r = run(at);
        const std::size_t length = runLength(at);
        const std::size_t last = r.start + (length - 1) * r.step;
        if (length > 1) {
            if (m_widths.empty() || (m_asciiCells && m_text->find(r.start, last, ByteClass::High) == last))
                longest = std::max(longest, r.step - 2);
            else if (length > MeasuredRowsInRun) // as wide as its widest bytes make it, at most
                longest = std::max(longest, ((r.step - 2) * m_widest + Cell - 1) / Cell);
            else
                for (std::size_t row = r.start; row < last; row += r.step)
                    longest = std::max(longest, cellsOf(row, row + r.step - 2));
        }
        const std::size_t end = nextStart(at);
        longest = std::max(longest, cellsOf(last, end - (hasBreakAtEnd(last, end) ? 2 : 0)));
    }
    m_blocks[block].longest = longest;
}

void RowLayout::gatherLongest()
{
    if (m_width != NoWrap)
        return;
    m_longest = 0;
    for (const Block &block : m_blocks)
        m_longest = std::max(m_longest, block.longest);
}
