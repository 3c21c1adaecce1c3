#include "ByteEditor.h"

#include "CodePage.h"
#include "LargeBuffer.h"

#include <algorithm>

namespace {

bool isWordByte(char b)
{
    return CodePage::isWordByte(static_cast<unsigned char>(b));
}

} // namespace

bool ByteEditor::isBreakAt(std::size_t pos) const
{
    if (m_source)
        return false; // what is not stored is plain: no line breaks
    return pos + 1 < m_store->size() && (*m_store)[pos] == '\r' && (*m_store)[pos + 1] == '\n';
}

void ByteEditor::store() const
{
    if (!m_source)
        return;
    auto bytes = std::make_shared<ByteString>();
    const std::size_t n = m_source->size();
    reserveLarge(*bytes, n);
    constexpr std::size_t Chunk = 64 * 1024;
    char chunk[Chunk];
    for (std::size_t done = 0; done < n; done += Chunk) {
        const std::size_t count = std::min(Chunk, n - done);
        m_source->read(done, count, chunk);
        bytes->append(chunk, count);
    }
    newStorage(std::move(bytes));
    m_source = nullptr;
    m_rows.rebind(*m_store); // the same bytes: the rows stay
}

void ByteEditor::newStorage(std::shared_ptr<ByteString> bytes) const
{
    m_store = std::move(bytes);
    m_readers = std::make_shared<std::atomic<long>>(0);
}

namespace {

// A reader's hold on the editor's bytes, counted: while one lives, edits go to a copy. Letting go is a
// release, so that everything the reader did with the bytes comes before the editor's next write to them.
struct Hold
{
    Hold(std::shared_ptr<std::string> held, std::shared_ptr<std::atomic<long>> readers)
        : bytes(std::move(held)), count(std::move(readers))
    {
        count->fetch_add(1, std::memory_order_relaxed);
    }
    ~Hold() { count->fetch_sub(1, std::memory_order_release); }
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;

    std::shared_ptr<std::string> bytes;
    std::shared_ptr<std::atomic<long>> count;
};

} // namespace

std::shared_ptr<const ByteString> ByteEditor::share() const
{
    store();
    const auto hold = std::make_shared<const Hold>(m_store, m_readers);
    return std::shared_ptr<const ByteString>(hold, hold->bytes.get());
}

std::shared_ptr<const ByteSource> ByteEditor::source() const
{
    if (m_source)
        return m_source;
    return std::make_shared<StoredBytes>(share());
}

ByteString ByteEditor::read(std::size_t pos, std::size_t count) const
{
    if (!m_source)
        return m_store->substr(pos, count);
    count = std::min(count, size() - pos);
    ByteString out(count, '\0');
    m_source->read(pos, count, out.data());
    return out;
}

void ByteEditor::setSource(std::shared_ptr<const ByteSource> source)
{
    takeText();
    m_source = std::move(source);
    if (m_source->plain()) {
        m_rows.layoutPlain(m_source->size());
    } else { // only plain bytes are laid out unread
        store();
        m_rows.layout();
    }
    m_rows.shrink();
}

ByteString &ByteEditor::mutableText()
{
    store();
    if (isShared()) { // someone still reads these bytes: they stay as they are
        newStorage(std::make_shared<ByteString>(*m_store));
        m_rows.rebind(*m_store);
    }
    return *m_store;
}

ByteString ByteEditor::takeText()
{
    ByteString taken;
    if (m_source) {
        m_source = nullptr;
        newStorage(std::make_shared<ByteString>());
        m_rows.rebind(*m_store);
    } else if (isShared()) {
        newStorage(std::make_shared<ByteString>());
        m_rows.rebind(*m_store);
    } else {
        taken.swap(*m_store);
    }
    m_undo.clear();
    m_redo.clear();
    m_caret = m_anchor = 0;
    m_goalColumn = -1;
    m_rows.layout();
    return taken;
}

ByteString ByteEditor::setText(ByteString bytes)
{
    ByteString old = takeText();
    mutableText().swap(bytes);
    m_rows.layout();
    m_rows.shrink();
    return old;
}

ByteString ByteEditor::selectedText() const
{
    const auto [from, to] = selection();
    return read(from, to - from);
}

void ByteEditor::moveCaret(std::size_t pos, bool keepAnchor, bool keepGoal)
{
    pos = std::min(pos, size());
    if (pos > 0 && pos < size() && isBreakAt(pos - 1))
        --pos; // never between CR and LF
    m_caret = pos;
    if (!keepAnchor)
        m_anchor = pos;
    if (!keepGoal)
        m_goalColumn = -1;
}

void ByteEditor::select(std::size_t from, std::size_t to)
{
    moveCaret(from, false);
    moveCaret(to, true);
}

std::size_t ByteEditor::stepLeft(std::size_t pos) const
{
    if (pos == 0)
        return 0;
    return pos >= 2 && isBreakAt(pos - 2) ? pos - 2 : pos - 1;
}

std::size_t ByteEditor::stepRight(std::size_t pos) const
{
    if (pos >= size())
        return size();
    return isBreakAt(pos) ? pos + 2 : pos + 1;
}

std::size_t ByteEditor::leftTarget(bool word, bool extend) const
{
    if (hasSelection() && !extend && !word)
        return selection().first;
    return word ? wordLeft(m_caret) : stepLeft(m_caret);
}

std::size_t ByteEditor::rightTarget(bool word, bool extend) const
{
    if (hasSelection() && !extend && !word)
        return selection().second;
    return word ? wordRight(m_caret) : stepRight(m_caret);
}

std::size_t ByteEditor::wordRight(std::size_t pos) const
{
    const std::size_t n = size();
    if (pos >= n)
        return n;
    if (isBreakAt(pos))
        return pos + 2;
    if (isWordByte(at(pos)))
        while (pos < n && isWordByte(at(pos)))
            ++pos;
    else if (at(pos) != ' ')
        ++pos;
    while (pos < n && at(pos) == ' ')
        ++pos;
    return pos;
}

std::size_t ByteEditor::wordLeft(std::size_t pos) const
{
    if (pos == 0)
        return 0;
    if (pos >= 2 && isBreakAt(pos - 2))
        return pos - 2;
    while (pos > 0 && at(pos - 1) == ' ')
        --pos;
    if (pos > 0 && isWordByte(at(pos - 1)))
        while (pos > 0 && isWordByte(at(pos - 1)))
            --pos;
    else if (pos > 0 && !(pos >= 2 && isBreakAt(pos - 2)))
        --pos;
    return pos;
}

std::pair<std::size_t, std::size_t> ByteEditor::wordAt(std::size_t pos) const
{
    const std::size_t n = size();
    if (pos < n && isWordByte(at(pos))) {
        std::size_t from = pos, to = pos;
        while (from > 0 && isWordByte(at(from - 1)))
            --from;
        while (to < n && isWordByte(at(to)))
            ++to;
        return {from, to};
    }
    if (pos > 0 && isWordByte(at(pos - 1)))
        return wordAt(pos - 1);
    return {pos, stepRight(pos)};
}

std::size_t ByteEditor::verticalTarget(long long rowsDown)
{
    const std::size_t row = m_rows.rowOf(m_caret);
    if (m_goalColumn < 0)
        m_goalColumn = static_cast<long long>(m_caret - m_rows.start(row));
    const long long last = static_cast<long long>(m_rows.count()) - 1;
    const long long target = std::clamp(static_cast<long long>(row) + rowsDown, 0LL, last);
    if (target == static_cast<long long>(row) && rowsDown < 0)
        return 0;
    if (target == static_cast<long long>(row) && rowsDown > 0)
        return size();
    const auto t = static_cast<std::size_t>(target);
    return std::min(m_rows.start(t) + static_cast<std::size_t>(m_goalColumn), m_rows.limit(t));
}

void ByteEditor::apply(std::size_t pos, std::size_t count, std::string_view bytes)
{
    mutableText().replace(pos, count, bytes.data(), bytes.size());
    m_rows.update(pos, count, bytes.size());
    m_rows.shrink();
}

ByteEditor::Change ByteEditor::replace(std::size_t pos, std::size_t count, std::string_view bytes,
                                       bool typing)
{
    if (count == 0 && bytes.empty())
        return {};
    const bool merge = typing && count == 0 && !m_undo.empty() && m_undo.back().typing &&
                       m_undo.back().removed.empty() && m_undo.back().pos + m_undo.back().insertedSize == pos;
    if (merge)
        m_undo.back().insertedSize += bytes.size();
    else
        m_undo.push_back(Edit{pos, text().substr(pos, count), bytes.size(), {}, m_caret, m_anchor, typing});
    m_redo.clear();
    apply(pos, count, bytes);
    m_caret = m_anchor = pos + bytes.size();
    m_goalColumn = -1;
    return {true, pos, merge ? std::string_view() : std::string_view(m_undo.back().removed), bytes.size()};
}

ByteEditor::Change ByteEditor::replaceSelection(std::string_view bytes, bool typing)
{
    const auto [from, to] = selection();
    return replace(from, to - from, bytes, typing);
}

ByteEditor::Change ByteEditor::replaceSelection(ByteString &&bytes)
{
    if (size() != 0 || bytes.empty() || isShared())
        return replaceSelection(std::string_view(bytes), false);
    store();
    m_undo.push_back(Edit{0, {}, bytes.size(), {}, m_caret, m_anchor, false});
    m_redo.clear();
    m_store->swap(bytes);
    m_rows.update(0, 0, size());
    m_caret = m_anchor = size();
    m_goalColumn = -1;
    return {true, 0, {}, size()};
}

ByteEditor::Change ByteEditor::backspace(bool word)
{
    if (hasSelection())
        return replaceSelection({}, false);
    if (m_caret == 0)
        return {};
    const std::size_t from = word ? wordLeft(m_caret) : stepLeft(m_caret);
    return replace(from, m_caret - from, {}, false);
}

ByteEditor::Change ByteEditor::deleteForward(bool word)
{
    if (hasSelection())
        return replaceSelection({}, false);
    if (m_caret >= size())
        return {};
    const std::size_t to = word ? wordRight(m_caret) : stepRight(m_caret);
    return replace(m_caret, to - m_caret, {}, false);
}

ByteEditor::Change ByteEditor::undo()
{
    if (m_undo.empty())
        return {};
    m_redo.push_back(std::move(m_undo.back()));
    m_undo.pop_back();
    Edit &edit = m_redo.back();
    edit.inserted.assign(text(), edit.pos, edit.insertedSize); // kept for redo only from now on
    apply(edit.pos, edit.insertedSize, edit.removed);
    m_caret = edit.caretBefore;
    m_anchor = edit.anchorBefore;
    m_goalColumn = -1;
    return {true, edit.pos, edit.inserted, edit.removed.size()};
}

ByteEditor::Change ByteEditor::redo()
{
    if (m_redo.empty())
        return {};
    m_undo.push_back(std::move(m_redo.back()));
    m_redo.pop_back();
    Edit &edit = m_undo.back();
    edit.typing = false; // a redone step never absorbs new typing
    apply(edit.pos, edit.removed.size(), edit.inserted);
    ByteString().swap(edit.inserted); // the text holds them again
    m_caret = m_anchor = edit.pos + edit.insertedSize;
    m_goalColumn = -1;
    return {true, edit.pos, edit.removed, edit.insertedSize};
}

ByteString ByteEditor::line(std::size_t i) const
{
    if (i >= lineCount())
        return {};
    return read(m_rows.start(i), m_rows.stop(i) - m_rows.start(i));
}

ByteEditor::Change ByteEditor::replaceLine(std::size_t i, std::string_view bytes)
{
    if (i >= lineCount())
        return {};
    const std::size_t start = m_rows.start(i);
    const std::size_t count = m_rows.stop(i) - start;
    m_undo.clear();
    m_redo.clear();
    m_lineRemoved.assign(text(), start, count);
    m_caret = m_anchor = std::min(m_caret, size() - count + bytes.size());
    apply(start, count, bytes);
    if (m_caret > 0 && isBreakAt(m_caret - 1)) // never inside a line break
        m_caret = m_anchor = m_caret - 1;
    m_goalColumn = -1;
    return {true, start, m_lineRemoved, bytes.size()};
}

LinesReplaced ByteEditor::replaceLines(std::span<const LineReplacement> lines)
{
    const LinesReplaced done = replaceLinesIn(mutableText(), m_rows, lines);
    if (done.count == 0)
        return done;
    m_rows.update(done.from, done.removed, done.inserted);
    m_rows.shrink();
    m_undo.clear();
    m_redo.clear();
    m_caret = m_anchor = std::min(m_caret, done.smallest);
    if (m_caret > 0 && isBreakAt(m_caret - 1))
        m_caret = m_anchor = m_caret - 1;
    m_goalColumn = -1;
    return done;
}
