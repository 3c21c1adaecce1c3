#include "LineReplacement.h"

#include <algorithm>

// Replacing line j changes no row before row j - 2 and keeps that row's start (a row depends only on the
// text from its start on), and the lines come in ascending order. So the text before row j - 2 is final
// once line j is replaced: only a short stretch, `work`, is edited and laid out, fed from the old text in
// front of it and handed on behind it.
LinesReplaced replaceLinesIn(std::string &text, const RowLayout &layout,
                             std::span<const LineReplacement> lines, std::size_t step)
{
    std::string replaced;
    const LinesReplaced done = replaceLinesIn(StringBytes(text), layout, lines, replaced, step);
    if (done.count > 0)
        text.swap(replaced);
    return done;
}

namespace {

void appendFrom(std::string &to, const ByteSource &text, std::size_t pos, std::size_t count)
{
    const std::size_t size = to.size();
    to.resize(size + count);
    text.read(pos, count, to.data() + size);
}

} // namespace

LinesReplaced replaceLinesIn(const ByteSource &text, const RowLayout &layout,
                             std::span<const LineReplacement> lines, std::string &replaced, std::size_t step)
{
    LinesReplaced result;
    result.smallest = text.size();
    auto next = lines.begin();
    while (next != lines.end() && next->line >= layout.lineCount())
        ++next; // nothing has changed yet, so the old lines are the lines
    if (next == lines.end())
        return result;

    const std::size_t width = layout.width();
    const std::size_t firstRow = next->line >= 2 ? next->line - 2 : 0;
    result.from = layout.start(firstRow);
    std::size_t src = result.from;     // old bytes before this are in `done` or `work`
    std::size_t rowsBefore = firstRow; // rows in front of `work`
    std::string done;                  // final new bytes from `from` on
    std::string work;                  // the stretch being edited; it begins with a row
    RowLayout rows(work);
    rows.setWidth(width);

    const std::size_t chunk =
        step > 0 ? step : std::max<std::size_t>(4096, width == RowLayout::NoWrap ? 0 : 4 * (width + 2));
    const auto pull = [&] {
        const std::size_t n = std::min(chunk, text.size() - src);
        appendFrom(work, text, src, n);
        src += n;
        rows.update(work.size() - n, 0, n);
    };
    // A row is final when the bytes that decide where it ends are all in `work`.
    const auto known = [&](std::size_t r) {
        if (src == text.size())
            return true;
        if (width == RowLayout::NoWrap)
            return r + 1 < rows.count() && rows.endsWithBreak(r);
        return rows.start(r) + width + 2 <= work.size();
    };

    for (; next != lines.end(); ++next) {
        const std::size_t r = next->line - rowsBefore;
        while (!(r < rows.count() && known(r)) && src < text.size())
            pull();
        if (src == text.size() && r >= rows.lineCount())
            continue; // an earlier replacement took this line away
        const std::size_t start = rows.start(r);
        const std::size_t length = rows.endBeforeBreak(r) - start;
        work.replace(start, length, next->bytes);
        rows.update(start, length, next->bytes.size());
        ++result.count;
        result.smallest =
            std::min(result.smallest, result.from + done.size() + work.size() + (text.size() - src));
        if (r > 2) {
            const std::size_t keep = rows.start(r - 2);
            done.append(work, 0, keep);
            work.erase(0, keep);
            rowsBefore += r - 2;
            rows.layout();
        }
    }

    result.removed = src - result.from;
    result.inserted = done.size() + work.size();
    replaced.clear();
    replaced.reserve(text.size() - result.removed + result.inserted);
    appendFrom(replaced, text, 0, result.from);
    replaced += done;
    replaced += work;
    appendFrom(replaced, text, src, text.size() - src);
    return result;
}
