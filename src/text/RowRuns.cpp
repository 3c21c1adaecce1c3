#include "RowRuns.h"

void RowRuns::Rows::append(std::size_t start, std::size_t step, std::size_t rows)
{
    if (rows == 0)
        return;
    if (!m_runs.empty()) {
        Run &last = m_runs.back();
        const std::size_t held = m_count - last.row;
        // The first new row continues the last run when it is as far from the run's last row as the run's
        // rows are apart (a run of one row takes any distance).
        if (held == 1 || start == last.start + held * last.step) {
            if (held == 1)
                last.step = start - last.start;
            if (rows == 1 || step == last.step) {
                m_count += rows;
                return;
            }
            ++m_count;
            start += step;
            --rows;
        }
    }
    m_runs.push_back(Run{start, m_count, rows > 1 ? step : 0});
    m_count += rows;
    // Only the last run can still grow: the ones before it go into blocks as soon as they fill one.
    if (m_perBlock > 0 && m_runs.size() > m_perBlock) {
        addBlocks(m_runs.data(), m_perBlock);
        m_runs.erase(m_runs.begin(), m_runs.begin() + std::ptrdiff_t(m_perBlock));
    }
}

// Blocks of equal size, none above the most a block holds, after the ones there are.
void RowRuns::Rows::addBlocks(const Run *runs, std::size_t n)
{
    const std::size_t count = std::max<std::size_t>(1, (n + m_perBlock - 1) / m_perBlock);
    for (std::size_t b = 0, from = 0; b < count; ++b) {
        const std::size_t to = n * (b + 1) / count;
        const Run &head = runs[from];
        m_bases.push_back(Base{head.start, head.row});
        std::vector<Run> &block = m_blocks.emplace_back();
        block.reserve(to - from);
        for (std::size_t k = from; k < to; ++k)
            block.push_back(Run{runs[k].start - head.start, runs[k].row - head.row, runs[k].step});
        from = to;
    }
}

void RowRuns::assign(Rows &&rows, std::size_t end)
{
    rows.m_perBlock = m_runsPerBlock;
    rows.addBlocks(rows.m_runs.data(), rows.m_runs.size());
    std::vector<Block> blocks; // in storage of their size: what the rows before kept is given back
    blocks.reserve(rows.m_blocks.size());
    m_runCount = 0;
    for (std::vector<Run> &runs : rows.m_blocks) {
        m_runCount += runs.size();
        blocks.push_back(Block{std::move(runs), 0});
    }
    m_blocks = std::move(blocks);
    m_bases = std::move(rows.m_bases);
    m_count = rows.m_count;
    m_end = end;
}

void RowRuns::shrink()
{
    // Blocks are made to the size of their runs; what a large text leaves is the list of blocks.
    if (m_blocks.capacity() > 2 * m_blocks.size() + 16) {
        m_blocks.shrink_to_fit();
        m_bases.shrink_to_fit();
    }
}

std::size_t RowRuns::storage() const
{
    // A block and its place cost about two records.
    std::size_t records = 2 * m_blocks.capacity();
    for (const Block &block : m_blocks)
        records += block.runs.capacity();
    return records;
}

std::size_t RowRuns::replaceBlocks(std::size_t first, std::size_t last, const std::vector<Run> &runs)
{
    Rows made(m_runsPerBlock);
    made.addBlocks(runs.data(), runs.size());
    const auto at = std::ptrdiff_t(first), end = std::ptrdiff_t(last + 1);
    m_blocks.erase(m_blocks.begin() + at, m_blocks.begin() + end);
    m_bases.erase(m_bases.begin() + at, m_bases.begin() + end);
    std::vector<Block> blocks;
    blocks.reserve(made.m_blocks.size());
    for (std::vector<Run> &block : made.m_blocks)
        blocks.push_back(Block{std::move(block), 0});
    m_blocks.insert(m_blocks.begin() + at, std::make_move_iterator(blocks.begin()),
                    std::make_move_iterator(blocks.end()));
    m_bases.insert(m_bases.begin() + at, made.m_bases.begin(), made.m_bases.end());
    return blocks.size();
}

RowRuns::Run RowRuns::run(RunAt at) const
{
    const Run &r = m_blocks[at.block].runs[at.index];
    const Base &base = m_bases[at.block];
    return Run{base.start + r.start, base.row + r.row, r.step};
}

bool RowRuns::next(RunAt &at) const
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
template <std::size_t RowRuns::Base::*InBase, std::size_t RowRuns::Run::*InRun>
RowRuns::RunAt RowRuns::lastRunFrom(std::size_t value) const
{
    const auto blockAfter = std::upper_bound(m_bases.begin(), m_bases.end(), value,
                                             [](std::size_t v, const Base &b) { return v < b.*InBase; });
    const auto block = std::size_t(blockAfter - m_bases.begin()) - 1;
    const auto &runs = m_blocks[block].runs;
    const auto runAfter = std::upper_bound(runs.begin(), runs.end(), value - m_bases[block].*InBase,
                                           [](std::size_t v, const Run &run) { return v < run.*InRun; });
    return RunAt{block, std::size_t(runAfter - runs.begin()) - 1};
}

RowRuns::RunAt RowRuns::runOfRow(std::size_t row) const
{
    return lastRunFrom<&Base::row, &Run::row>(row);
}

RowRuns::RunAt RowRuns::runOfPos(std::size_t pos) const
{
    return lastRunFrom<&Base::start, &Run::start>(pos);
}

std::size_t RowRuns::runLength(RunAt at) const
{
    const std::size_t row = run(at).row;
    return (next(at) ? run(at).row : m_count) - row;
}

std::size_t RowRuns::nextStart(RunAt at) const
{
    return next(at) ? run(at).start : m_end;
}

std::size_t RowRuns::start(std::size_t row) const
{
    const Run r = run(runOfRow(row));
    return r.start + (row - r.row) * r.step;
}

std::size_t RowRuns::rowOf(std::size_t pos) const
{
    const RunAt at = runOfPos(pos);
    const Run r = run(at);
    if (r.step == 0)
        return r.row;
    return r.row + std::min((pos - r.start) / r.step, runLength(at) - 1);
}

std::size_t RowRuns::rowStartingAt(std::size_t pos, std::size_t firstRow) const
{
    if (pos < m_bases.front().start)
        return m_count;
    const RunAt at = runOfPos(pos);
    const Run r = run(at);
    const std::size_t offset = pos - r.start;
    std::size_t row = r.row;
    if (offset > 0) {
        if (r.step == 0 || offset % r.step != 0 || offset / r.step >= runLength(at))
            return m_count;
        row += offset / r.step;
    }
    return row >= firstRow ? row : m_count;
}

RowRuns::Written RowRuns::replace(std::size_t first, std::size_t resume, const Rows &fresh,
                                  std::ptrdiff_t delta)
{
    // The blocks from the one holding the run before `first`'s (the fresh rows may continue it) are
    // written anew: their runs up to `first`'s, then its rows before `first`, the fresh rows, and the old
    // rows from `resume` on, moved.
    const RunAt head = runOfRow(first);
    const std::size_t firstBlock = head.index == 0 && head.block > 0 ? head.block - 1 : head.block;
    Rows next;
    for (RunAt at{firstBlock, 0}; at.block < head.block || at.index < head.index; this->next(at))
        next.m_runs.push_back(run(at));
    const Run headRun = run(head);
    next.m_count = headRun.row;
    if (headRun.row < first)
        next.append(headRun.start, headRun.step, first - headRun.row);
    for (std::size_t k = 0; k < fresh.m_runs.size(); ++k) {
        const std::size_t length =
            (k + 1 < fresh.m_runs.size() ? fresh.m_runs[k + 1].row : fresh.m_count) - fresh.m_runs[k].row;
        next.append(fresh.m_runs[k].start, fresh.m_runs[k].step, length);
    }
    const auto moved = [delta](std::size_t start) { return std::size_t(std::ptrdiff_t(start) + delta); };
    std::size_t lastBlock = m_blocks.size() - 1;
    std::size_t count = next.m_count;
    std::ptrdiff_t rowShift = 0;
    if (resume < m_count) {
        RunAt at = runOfRow(resume);
        const Run tail = run(at);
        const std::size_t skipped = resume - tail.row;
        next.append(moved(tail.start + skipped * tail.step), tail.step, runLength(at) - skipped);
        // The old runs after it go through append() too while their first row joins the run before (which
        // may leave a run of one row, which takes the next row in), until one stays as it was.
        while (this->next(at)) {
            const Run r = run(at);
            const std::size_t before = next.m_runs.size();
            next.append(moved(r.start), r.step, runLength(at));
            if (next.m_runs.size() > before && next.m_runs.back().start == moved(r.start))
                break;
        }
        // The runs after that one were apart before and stay apart: they only move, by as many bytes as the
        // edit added and as many rows as the runs before them gained. The rest of this block is written
        // anew with them; the blocks after it only move.
        lastBlock = at.block;
        RunAt after = at;
        rowShift =
            std::ptrdiff_t(next.m_count) - std::ptrdiff_t(this->next(after) ? run(after).row : m_count);
        const auto takeRest = [&](std::size_t block, std::size_t from) {
            for (std::size_t k = from; k < m_blocks[block].runs.size(); ++k) {
                const Run r = run(RunAt{block, k});
                next.m_runs.push_back(
                    Run{moved(r.start), std::size_t(std::ptrdiff_t(r.row) + rowShift), r.step});
            }
        };
        takeRest(lastBlock, at.index + 1);
        // A block left small takes the one after it in, so that blocks do not crumble.
        while (next.m_runs.size() < m_runsPerBlock / 4 && lastBlock + 1 < m_blocks.size())
            takeRest(++lastBlock, 0);
        count = std::size_t(std::ptrdiff_t(m_count) + rowShift);
    }
    std::size_t oldRuns = 0;
    for (std::size_t b = firstBlock; b <= lastBlock; ++b)
        oldRuns += m_blocks[b].runs.size();
    const std::size_t madeEnd = firstBlock + replaceBlocks(firstBlock, lastBlock, next.m_runs);
    for (std::size_t b = madeEnd; b < m_bases.size(); ++b) {
        m_bases[b].start = moved(m_bases[b].start);
        m_bases[b].row = std::size_t(std::ptrdiff_t(m_bases[b].row) + rowShift);
    }
    m_count = count;
    m_runCount = m_runCount - oldRuns + next.m_runs.size();
    m_end = moved(m_end);
    return Written{firstBlock, madeEnd};
}
