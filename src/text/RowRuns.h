#pragma once
// The rows of a text as a partition of its bytes, kept as runs: a run is rows whose starts are equally far
// apart, so the thousands of rows that a line of digits wraps into are one record. The runs are kept in
// blocks of about a thousand, each block's runs counted from the block's first: an edit rewrites the blocks
// it touches and moves the blocks after it by their first run alone, so it costs the rows it changes and a
// step per block, however many rows follow. Where the rows end is not decided here (RowLayout's rules
// decide it); this is only where they are kept. Standard C++ only.
//
// What always holds, before and after replace():
// - the rows cover the text [0, end()): row 0 starts at 0, each row starts after the one before it, and the
//   last one starts at or before end() (at end() for the empty row after a final line break); a row ends
//   where the next one starts, the last where the text ends;
// - a run of one row has step 0, a run of more rows a step above 0; the runs are the ones that appending
//   the rows one at a time gives (Rows::append: a row joins the run before it when it is as far from that
//   run's last row as the run's rows are apart, and a run of one row takes the next row in), so an edit
//   leaves no more records than laying the rows out anew would;
// - there is at least one block, none is empty, none holds more than runsPerBlock() runs, and every block
//   but the last holds at least a quarter of that, so that edits never crumble the blocks into many small
//   ones; each block's runs count from the block's own start and row, which increase from block to block;
// - count() is the rows, runCount() the runs of all blocks.

#include <algorithm>
#include <cstddef>
#include <vector>

class RowRuns
{
public:
    struct Run
    {
        std::size_t start; // of its first row
        std::size_t row;   // its first row
        std::size_t step;  // between its rows' starts; 0 while it has one row
    };

    // Rows laid out in order, from the first, as runs: what replace() and assign() take. With `blocks`,
    // the runs that can no longer grow go into blocks of that many runs as soon as they fill one, so that a
    // whole text's rows are never one list of runs.
    class Rows
    {
    public:
        explicit Rows(std::size_t perBlock = 0) : m_perBlock(perBlock) {}
        // Appends `rows` rows, the first at `start`, each `step` after the one before.
        void append(std::size_t start, std::size_t step, std::size_t rows);
        std::size_t count() const { return m_count; }

    private:
        friend class RowRuns;
        struct Base
        {
            std::size_t start, row;
        };
        std::vector<Run> m_runs; // the runs not in a block yet, counted from the text's start
        std::size_t m_count = 0;
        std::size_t m_perBlock;
        std::vector<std::vector<Run>> m_blocks;
        std::vector<Base> m_bases;
        // Puts `n` runs, counted from the text's start, into blocks of equal size after the ones there are.
        void addBlocks(const Run *runs, std::size_t n);
    };

    // The rows of an empty text: one, at 0.
    RowRuns() = default;

    // Takes `rows` as the rows of a text of `end` bytes.
    void assign(Rows &&rows, std::size_t end);
    // The blocks [first, end) that replace() wrote anew, the others only moved.
    struct Written
    {
        std::size_t first, end;
    };
    // The text changed: rows [first, resume) give way to `fresh`, whose first row starts where row `first`
    // did, and the rows from `resume` on (none when `resume` is count()) stay, each start moved by `delta`
    // bytes. The moved row `resume` must start after `fresh`'s last row; when none stay, `fresh`'s last
    // row starts at or before the text's new end, `end() + delta`. The runs where they meet are made anew,
    // as above.
    Written replace(std::size_t first, std::size_t resume, const Rows &fresh, std::ptrdiff_t delta);

    std::size_t count() const { return m_count; }
    std::size_t end() const { return m_end; }
    std::size_t start(std::size_t row) const;
    // Where the row ends: the next row's start, or the text's end.
    std::size_t endOf(std::size_t row) const { return row + 1 < m_count ? start(row + 1) : m_end; }
    // The row that holds `pos` (the last row for end()).
    std::size_t rowOf(std::size_t pos) const;
    // The row at or after `firstRow` that starts exactly at `pos`, or count() when none does.
    std::size_t rowStartingAt(std::size_t pos, std::size_t firstRow) const;

    // How many records hold the rows: what they cost.
    std::size_t runCount() const { return m_runCount; }
    // How many records the rows' storage has room for, in use or not: the memory they keep.
    std::size_t storage() const;
    // Gives back storage far larger than the rows need.
    void shrink();
    // Runs in a block, at most; from the next assign() on.
    void setRunsPerBlock(std::size_t runs) { m_runsPerBlock = std::max<std::size_t>(runs, 2); }
    std::size_t runsPerBlock() const { return m_runsPerBlock; }

    // The blocks, and a value of each that the layer above keeps (RowLayout: its longest row); a block that
    // assign() or replace() writes anew starts at 0.
    std::size_t blockCount() const { return m_blocks.size(); }
    std::size_t blockValue(std::size_t block) const { return m_blocks[block].value; }
    void setBlockValue(std::size_t block, std::size_t value) { m_blocks[block].value = value; }
    // Calls `each(run, rows, next)` for every run of `block`, in order: the run counted from the text's
    // start, its number of rows, and where the run after it starts (or the text's end).
    template <class Each> void eachRun(std::size_t block, const Each &each) const
    {
        for (std::size_t k = 0; k < m_blocks[block].runs.size(); ++k) {
            const RunAt at{block, k};
            each(run(at), runLength(at), nextStart(at));
        }
    }

private:
    struct Block
    {
        std::vector<Run> runs; // counted from its base
        std::size_t value = 0;
    };
    using Base = Rows::Base;
    // A run: its block, and its place in the block.
    struct RunAt
    {
        std::size_t block, index;
    };
    Run run(RunAt at) const;
    bool next(RunAt &at) const;
    template <std::size_t Base::*InBase, std::size_t Run::*InRun> RunAt lastRunFrom(std::size_t value) const;
    RunAt runOfRow(std::size_t row) const;
    // The last run that starts at or before `pos`.
    RunAt runOfPos(std::size_t pos) const;
    std::size_t runLength(RunAt at) const;
    // Where the run after `at` starts, or the text's end.
    std::size_t nextStart(RunAt at) const;
    // Puts `runs` (counted from the text's start) in place of blocks [first, last]; returns how many blocks
    // they took.
    std::size_t replaceBlocks(std::size_t first, std::size_t last, const std::vector<Run> &runs);

    std::vector<Block> m_blocks{Block{{Run{0, 0, 0}}, 0}};
    std::vector<Base> m_bases{Base{0, 0}};
    std::size_t m_count = 1;    // rows
    std::size_t m_runCount = 1; // runs
    std::size_t m_end = 0;      // the text's size
    std::size_t m_runsPerBlock = 1024;
};
