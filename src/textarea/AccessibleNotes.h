#pragma once
// What screen readers hear of a text area's changes, as Qt's accessibility events: an edit (what went and
// what came, cut to MaxEventText characters), the caret, and the selection when it differs from what they
// heard last. Offsets are byte positions, as ByteMemoAccessible answers them.

#include <QWidget>
#include <cstddef>
#include <string_view>
#include <utility>

class AccessibleNotes
{
public:
    // Screen readers hear at most this many characters of a change in its event; they ask for more through
    // the accessible text interface.
    static constexpr std::size_t MaxEventText = 65536;

    explicit AccessibleNotes(QWidget *area) : m_area(area) {}

    // At `pos`, `removed` gave way to `inserted` (each at most MaxEventText bytes are read).
    void textChanged(std::size_t pos, std::string_view removed, std::string_view inserted) const;
    // The caret is at `caret`, the selection [selection.first, selection.second).
    void caretMoved(std::size_t caret, std::pair<std::size_t, std::size_t> selection);

private:
    QWidget *m_area;
    std::pair<std::size_t, std::size_t> m_heardSelection{0, 0};
};
