#pragma once
// The rows of a byte text as a text area shows them. A CR LF pair ends a row (and belongs to it); with a
// width, a longer line wraps after the last space that fits (a space may hang past the edge), otherwise at
// the width. A text that ends with a line break has one more, empty row, where the caret can go.
//
// These are the rules; the rows are kept as runs of equally spaced rows (RowRuns), so the thousands of rows
// that a line of digits wraps into are one record, and laying them out costs one step, not one per row.
// After an edit only the rows from the one before the edit are laid out again, until a row starts where an
// old one did: a row depends only on the text from its start on. Line breaks and spaces are found through
// the text's own searches, which skip what is known to hold none (digits). Standard C++ only.
//
// Bytes are a cell wide each unless the rows are given the bytes' widths: the text engine draws some letters
// wider than a cell (an Arabic letter joined to its neighbours, a Vietnamese letter from another face) and
// puts a mark on its letter, taking no room. A row then holds the bytes that fit its width, with the marks
// of its last letter; ASCII bytes stay a cell each, so rows of digits keep their runs.

#include "ByteSource.h"
#include "RowRuns.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RowLayout
{
public:
    static constexpr std::size_t NoWrap = 0;

    // Lays out `text`, which must outlive the layout and be reported through update() whenever it changes.
    explicit RowLayout(const ByteSource &text) : m_text(&text) {}
    explicit RowLayout(const std::string &text)
        : m_ownText(std::make_unique<StringBytes>(text)), m_text(m_ownText.get())
    {
    }

    // How wide each byte is drawn, in sixty-fourths of a cell: 256 entries, or none when every byte is a
    // cell.
    using Widths = std::vector<std::uint16_t>;
    static constexpr std::uint16_t Cell = 64;

    // Width in cells, or NoWrap, and the bytes' widths; lays the text out anew.
    void setWidth(std::size_t cells, Widths widths = {});
    std::size_t width() const { return m_width; }

    // Lays the text out anew.
    void layout();
    // Gives back storage far larger than the rows need.
    void shrink() { m_rows.shrink(); }
    // The text changed at `pos`: `removed` bytes gave way to `inserted` bytes.
    void update(std::size_t pos, std::size_t removed, std::size_t inserted);

    std::size_t count() const { return m_rows.count(); }
    std::size_t start(std::size_t row) const { return m_rows.start(row); }
    // Past the row's line break, if it has one.
    std::size_t endAfterBreak(std::size_t row) const
    {
        return row + 1 < count() ? start(row + 1) : m_text->size();
    }
    bool endsWithBreak(std::size_t row) const;
    // The end of the row's characters, before any line break.
    std::size_t endBeforeBreak(std::size_t row) const
    {
        return endsWithBreak(row) ? endAfterBreak(row) - 2 : endAfterBreak(row);
    }
    // The last caret position that shows on the row: the end of a wrapped row is the next row's start.
    std::size_t lastCaretPos(std::size_t row) const;
    std::size_t rowOf(std::size_t pos) const { return m_rows.rowOf(pos); }
    // Rows as a translator counts lines: without the empty row after a final line break.
    std::size_t lineCount() const { return count() - (start(count() - 1) == m_text->size() ? 1 : 0); }
    // The most cells any row needs (without wrapping), with the bytes' widths.
    std::size_t longest() const { return m_longest; }
    // How many records hold the rows: what they cost.
    std::size_t runCount() const { return m_rows.runCount(); }
    // How many records the rows' storage has room for, in use or not: the memory they keep.
    std::size_t storage() const { return m_rows.storage(); }
    // Runs in a block, at most; a few make tests cross block borders often.
    void setRunsPerBlock(std::size_t runs);

private:
    struct Scan
    {
        static constexpr std::size_t Unknown = std::size_t(-1);
        std::size_t breakAt = Unknown; // first line break at or after the row being laid out
        std::size_t spaceAt = Unknown; // first space at or after it, within its line
    };
    std::size_t findBreak(std::size_t from) const;
    // Where the bytes from `start` that fit the width end (at most `lineEnd`).
    std::size_t fitEnd(std::size_t start, std::size_t lineEnd) const;
    // How far the bytes of [from, to) go before their widths pass `room`, and how wide they are up to there.
    struct Fit
    {
        std::size_t end, used;
    };
    Fit fit(std::size_t from, std::size_t to, std::size_t room) const;
    // How many cells the bytes of [from, to) take (a part of a cell counts whole).
    std::size_t cellsOf(std::size_t from, std::size_t to) const;
    std::size_t rowEnd(std::size_t start, Scan &scan, bool &hardBreak) const;
    std::size_t fullRows(std::size_t start, Scan &scan) const;
    std::size_t layRows(std::size_t start, std::size_t known, Scan &scan, RowRuns::Rows &rows,
                        std::size_t firstOld = 0, std::ptrdiff_t delta = 0, std::size_t oldEdge = 0) const;
    // Whether the row from `start` to `end` ends with CR LF.
    bool hasBreakAtEnd(std::size_t start, std::size_t end) const;
    void measureLongest(std::size_t block);
    void gatherLongest();

    std::unique_ptr<const ByteSource> m_ownText;
    const ByteSource *m_text;
    std::size_t m_width = NoWrap;
    Widths m_widths;          // empty: every byte a cell
    bool m_asciiCells = true; // every ASCII byte is a cell in m_widths
    std::bitset<256> m_marks; // the combining marks of the set the widths are for
    std::size_t m_widest = Cell;
    // Rows of a run that are measured one by one to find the longest without wrapping: an edit measures
    // its block's runs again, and a run of a million equal lines of wide letters is given the width its
    // widest letters would make instead, an upper bound.
    static constexpr std::size_t MeasuredRowsInRun = 64;
    RowRuns m_rows;
    std::size_t m_longest = 0;
};
