// The rows kept as runs in blocks, on their own: whatever rows replace() puts in place of whatever others,
// every row is where a plain list of row starts says, in no more records than the same rows laid out at
// once, and the blocks keep their sizes.
#include "RowRuns.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// The rows of `runs`, and what the header says always holds of its blocks.
std::vector<std::size_t> startsChecked(const RowRuns &runs, const std::string &where)
{
    std::vector<std::size_t> starts;
    for (std::size_t b = 0; b < runs.blockCount(); ++b) {
        std::size_t inBlock = 0;
        runs.eachRun(b, [&](const RowRuns::Run &run, std::size_t rows, std::size_t next) {
            ++inBlock;
            EXPECT_EQ(run.row, starts.size()) << where;
            EXPECT_EQ(run.step == 0, rows == 1)
                << where << ": a run of " << rows << " rows, step " << run.step;
            for (std::size_t k = 0; k < rows; ++k)
                starts.push_back(run.start + k * run.step);
            EXPECT_LE(starts.back(), next) << where;
        });
        EXPECT_GE(inBlock, 1u) << where;
        EXPECT_LE(inBlock, runs.runsPerBlock()) << where << ", block " << b;
        if (b + 1 < runs.blockCount()) {
            EXPECT_GE(inBlock, runs.runsPerBlock() / 4)
                << where << ", block " << b << " of " << runs.blockCount();
        }
    }
    EXPECT_EQ(starts.size(), runs.count()) << where;
    return starts;
}

// Rows at `starts` as they are laid out, one at a time.
RowRuns::Rows rowsAt(const std::vector<std::size_t> &starts, std::size_t perBlock = 0)
{
    RowRuns::Rows rows(perBlock);
    for (const std::size_t start : starts)
        rows.append(start, 0, 1);
    return rows;
}

// The starts of `count` rows two and one bytes apart in turn: runs of two rows.
std::vector<std::size_t> rowsInPairs(std::size_t count)
{
    std::vector<std::size_t> starts;
    for (std::size_t k = 0; k < count; ++k)
        starts.push_back(k / 2 * 3 + k % 2);
    return starts;
}

// Rows at `starts`, in a text that ends a byte after the last, in blocks of `perBlock` runs.
RowRuns laidOut(const std::vector<std::size_t> &starts, std::size_t perBlock)
{
    RowRuns runs;
    runs.setRunsPerBlock(perBlock);
    runs.assign(rowsAt(starts, perBlock), starts.back() + 1);
    return runs;
}

TEST(RowRuns, ReplacedRowsAreWhereAListOfStartsSays)
{
    std::mt19937 rng(11);
    for (const std::size_t perBlock :
         {std::size_t(2), std::size_t(3), std::size_t(8), std::size_t(16), std::size_t(1024)}) {
        RowRuns runs;
        runs.setRunsPerBlock(perBlock);
        std::vector<std::size_t> model{0};
        std::size_t end = 0;
        runs.assign(rowsAt(model, perBlock), end);
        for (int step = 0; step < 600; ++step) {
            const std::string where =
                "blocks of " + std::to_string(perBlock) + ", step " + std::to_string(step);
            // Rows [first, resume) give way to fresh ones, in runs of a few steps (so that runs form, and
            // meet the runs around them); the text grows or shrinks by `delta` there.
            const std::size_t count = model.size();
            const std::size_t first = rng() % count;
            const std::size_t resume = std::min(count, first + 1 + rng() % (step % 20 == 19 ? 60 : 4));
            std::vector<std::size_t> fresh{model[first]};
            const std::size_t steps[] = {1, 2, 3, 3, 3, 7};
            for (std::size_t gap = steps[rng() % 6], k = rng() % 9; k > 0; --k) {
                if (rng() % 4 == 0)
                    gap = steps[rng() % 6];
                fresh.push_back(fresh.back() + gap);
            }
            // The first row kept starts a few bytes after the last fresh one; or the text ends there.
            const std::size_t after = fresh.back() + (resume < count ? 1 : 0) + rng() % 7;
            const std::ptrdiff_t delta =
                std::ptrdiff_t(after) - std::ptrdiff_t(resume < count ? model[resume] : end);
            const std::size_t newEnd = std::size_t(std::ptrdiff_t(end) + delta);
            std::vector<std::size_t> next(model.begin(), model.begin() + std::ptrdiff_t(first));
            next.insert(next.end(), fresh.begin(), fresh.end());
            for (std::size_t r = resume; r < count; ++r)
                next.push_back(std::size_t(std::ptrdiff_t(model[r]) + delta));

            const RowRuns::Written written = runs.replace(first, resume, rowsAt(fresh), delta);
            model = std::move(next);
            end = newEnd;
            ASSERT_LE(written.first, written.end) << where;
            ASSERT_LE(written.end, runs.blockCount()) << where;
            ASSERT_EQ(startsChecked(runs, where), model) << where;
            ASSERT_EQ(runs.end(), end) << where;
            // Each row's start and end, and (every eighth edit) each position's row, as the list of starts
            // gives them.
            std::vector<std::size_t> got, expected;
            for (std::size_t r = 0; r < model.size(); ++r) {
                got.insert(got.end(), {runs.start(r), runs.endOf(r)});
                expected.insert(expected.end(), {model[r], r + 1 < model.size() ? model[r + 1] : end});
            }
            ASSERT_EQ(got, expected) << where;
            got.clear();
            expected.clear();
            for (std::size_t pos = 0, r = 0; pos <= end && step % 8 == 0; ++pos) {
                while (r + 1 < model.size() && model[r + 1] <= pos)
                    ++r;
                got.insert(got.end(),
                           {runs.rowOf(pos), runs.rowStartingAt(pos, 0), runs.rowStartingAt(pos, r + 1)});
                expected.insert(expected.end(), {r, model[r] == pos ? r : model.size(), model.size()});
            }
            ASSERT_EQ(got, expected) << where << " (row of each position, the row starting there)";
            // As many records as the same rows laid out at once.
            RowRuns once;
            once.setRunsPerBlock(perBlock);
            once.assign(rowsAt(model, perBlock), end);
            ASSERT_EQ(runs.runCount(), once.runCount()) << where;
        }
    }
}

// An edit that leaves a block with few runs writes the block after it anew with it: blocks never crumble
// into many small ones, which would cost a step each.
TEST(RowRuns, ABlockLeftSmallTakesTheNextIn)
{
    // Runs of two rows, sixteen runs a block.
    const std::vector<std::size_t> model = rowsInPairs(200);
    RowRuns runs = laidOut(model, 16);
    startsChecked(runs, "laid out");
    ASSERT_GT(runs.blockCount(), 3u);
    // Rows 2 to 27 of the first block (its second run to its fourteenth) give way to one row, which the
    // fifteenth run then continues: the block keeps three runs of its sixteen.
    const std::ptrdiff_t delta = std::ptrdiff_t(model[2] + 1) - std::ptrdiff_t(model[28]);
    runs.replace(2, 28, rowsAt({model[2]}), delta);
    std::vector<std::size_t> next(model.begin(), model.begin() + 3);
    for (std::size_t r = 28; r < model.size(); ++r)
        next.push_back(std::size_t(std::ptrdiff_t(model[r]) + delta));
    EXPECT_EQ(startsChecked(runs, "after the edit"), next);
}

// Rows that an edit makes few keep the list of blocks that many needed until shrink() gives it back.
TEST(RowRuns, ShrinkGivesBackTheListOfBlocks)
{
    RowRuns runs = laidOut(rowsInPairs(4000), 2);
    ASSERT_GE(runs.blockCount(), 1000u);
    runs.replace(0, runs.count(), rowsAt({0}), -std::ptrdiff_t(runs.end())); // everything deleted
    ASSERT_EQ(runs.count(), 1u);
    EXPECT_GE(runs.storage(), 2000u);
    runs.shrink();
    EXPECT_LT(runs.storage(), 100u);
    EXPECT_EQ(runs.start(0), 0u);
    EXPECT_EQ(runs.endOf(0), 0u);
}

} // namespace
