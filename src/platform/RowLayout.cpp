#include "RowLayout.h"

#include <algorithm>
#include <cstring>

void RowLayout::setWidth(std::size_t cells)
{
    m_width = cells;
    layout();
}

void RowLayout::layout()
{
    m_rows.clear(); // its storage is kept for the rows to come
    m_rows.reserve(expectedRows());
    Scan scan;
    layRows(0, Scan::Unknown, scan, m_rows);
    measureLongest();
}

std::size_t RowLayout::expectedRows() const
{
    // Every wrapped row but the last holds up to `width` bytes, so there are at least size / width rows.
    return m_width == NoWrap ? 1 : m_text.size() / m_width + 2;
}

void RowLayout::shrink()
{
    if (m_rows.capacity() > 4 * std::max(expectedRows(), m_rows.size()) + 4096)
        std::vector<std::size_t>(m_rows).swap(m_rows);
}

bool RowLayout::endsWithBreak(std::size_t row) const
{
    const std::size_t e = end(row);
    return e - m_rows[row] >= 2 && m_text[e - 2] == '\r' && m_text[e - 1] == '\n';
}

std::size_t RowLayout::limit(std::size_t row) const
{
    const std::size_t s = stop(row);
    const bool wrapped = row + 1 < m_rows.size() && !endsWithBreak(row);
    return wrapped && s > m_rows[row] ? s - 1 : s;
}

std::size_t RowLayout::rowOf(std::size_t pos) const
{
    return std::size_t(std::upper_bound(m_rows.begin(), m_rows.end(), pos) - m_rows.begin()) - 1;
}

std::size_t RowLayout::findBreak(std::size_t from) const
{
    const char *data = m_text.data();
    const std::size_t n = m_text.size();
    while (from < n) {
        const void *cr = std::memchr(data + from, '\r', n - from);
        if (!cr)
            return n;
        const auto pos = static_cast<std::size_t>(static_cast<const char *>(cr) - data);
        if (pos + 1 < n && data[pos + 1] == '\n')
            return pos;
        from = pos + 1;
    }
    return n;
}

// The end of the row that starts at `start`: after its line break when it has one (`hardBreak`), else where
// it wraps or where the text ends. `scan` caches the next line break and space between calls.
std::size_t RowLayout::rowEnd(std::size_t start, Scan &scan, bool &hardBreak) const
{
    const std::size_t n = m_text.size();
    if (scan.breakAt == Scan::Unknown || scan.breakAt < start) {
        scan.breakAt = findBreak(start);
        scan.spaceAt = Scan::Unknown;
    }
    const std::size_t lineEnd = scan.breakAt;
    const std::size_t width = m_width == NoWrap ? std::size_t(-1) : m_width;
    std::size_t end = lineEnd;
    if (lineEnd - start > width) {
        if (scan.spaceAt == Scan::Unknown || scan.spaceAt < start) {
            const void *sp = std::memchr(m_text.data() + start, ' ', lineEnd - start);
            scan.spaceAt = sp ? std::size_t(static_cast<const char *>(sp) - m_text.data()) : lineEnd;
        }
        end = start + width;
        if (scan.spaceAt <= start + width) {
            for (std::size_t k = start + width + 1; k-- > start;) {
                if (m_text[k] == ' ') {
                    end = k + 1;
                    break;
                }
            }
        }
    }
    hardBreak = end == lineEnd && lineEnd < n;
    return hardBreak ? lineEnd + 2 : end;
}

// Appends the rows from the one that starts at `start` to `rows`, up to the end of the text or, with a
// `known` position, up to the first row at or after it that starts where an old row did (it is not
// appended); returns that row's index among the old rows, or the number of old rows when none matched.
std::size_t RowLayout::layRows(std::size_t start, std::size_t known, Scan &scan,
                               std::vector<std::size_t> &rows, std::size_t firstOld, std::ptrdiff_t delta,
                               std::size_t oldEdge) const
{
    const std::size_t n = m_text.size();
    for (;;) {
        rows.push_back(start);
        bool hardBreak = false;
        const std::size_t end = rowEnd(start, scan, hardBreak);
        if (end == n) {
            if (hardBreak)
                rows.push_back(n);
            return m_rows.size();
        }
        start = end;
        if (known != Scan::Unknown && start >= known) {
            const auto oldStart = std::size_t(std::ptrdiff_t(start) - delta);
            const auto it =
                std::lower_bound(m_rows.begin() + std::ptrdiff_t(firstOld), m_rows.end(), oldStart);
            if (it != m_rows.end() && *it == oldStart && oldStart >= oldEdge)
                return std::size_t(it - m_rows.begin());
        }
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
    // there on only move by `delta`. The new rows take the place of the old ones in between, in place.
    std::vector<std::size_t> fresh;
    Scan scan;
    const std::size_t resume =
        layRows(m_rows[first], pos + inserted, scan, fresh, first, delta, pos + removed);
    for (std::size_t k = resume; k < m_rows.size(); ++k)
        m_rows[k] = std::size_t(std::ptrdiff_t(m_rows[k]) + delta);
    const std::size_t replaced = resume - first;
    const std::size_t common = std::min(replaced, fresh.size());
    std::copy_n(fresh.begin(), common, m_rows.begin() + std::ptrdiff_t(first));
    const auto at = m_rows.begin() + std::ptrdiff_t(first + common);
    if (fresh.size() > replaced)
        m_rows.insert(at, fresh.begin() + std::ptrdiff_t(common), fresh.end());
    else
        m_rows.erase(at, at + std::ptrdiff_t(replaced - common));
    measureLongest();
}

void RowLayout::measureLongest()
{
    if (m_width != NoWrap)
        return;
    m_longest = 0;
    for (std::size_t r = 0; r < m_rows.size(); ++r)
        m_longest = std::max(m_longest, stop(r) - m_rows[r]);
}
