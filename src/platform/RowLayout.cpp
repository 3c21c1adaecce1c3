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
    m_rows.clear();
    update(0, 0, 0);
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

void RowLayout::update(std::size_t pos, std::size_t removed, std::size_t inserted)
{
    std::vector<std::size_t> old;
    old.swap(m_rows);
    // A row's end can depend on the byte after it (whether a CR there begins a line break), so the row
    // before the one holding pos - 1 is the first that an edit at pos can change.
    std::size_t first = 0;
    if (!old.empty()) {
        const std::size_t probe = pos > 0 ? pos - 1 : 0;
        const auto row = std::size_t(std::upper_bound(old.begin(), old.end(), probe) - old.begin()) - 1;
        first = row > 0 ? row - 1 : 0;
    }
    m_rows.reserve(old.size() + 1);
    m_rows.assign(old.begin(), old.begin() + std::ptrdiff_t(first));

    const auto delta = std::ptrdiff_t(inserted) - std::ptrdiff_t(removed);
    const std::size_t n = m_text.size();
    std::size_t start = old.empty() ? 0 : old[first];
    Scan scan;
    for (;;) {
        m_rows.push_back(start);
        bool hardBreak = false;
        const std::size_t end = rowEnd(start, scan, hardBreak);
        if (end == n) {
            if (hardBreak)
                m_rows.push_back(n);
            break;
        }
        start = end;
        if (!old.empty() && start >= pos + inserted) {
            const auto oldStart = std::size_t(std::ptrdiff_t(start) - delta);
            const auto it = std::lower_bound(old.begin() + std::ptrdiff_t(first), old.end(), oldStart);
            if (it != old.end() && *it == oldStart && oldStart >= pos + removed) {
                for (auto k = it; k != old.end(); ++k)
                    m_rows.push_back(std::size_t(std::ptrdiff_t(*k) + delta));
                break;
            }
        }
    }

    if (m_width == NoWrap) {
        m_longest = 0;
        for (std::size_t r = 0; r < m_rows.size(); ++r)
            m_longest = std::max(m_longest, stop(r) - m_rows[r]);
    }
}
