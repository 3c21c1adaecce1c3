#pragma once
// What screen readers see of a ByteMemo: an editable multi-line text whose character offsets are the byte
// positions (each byte is one character of CodePage, so a line break is the two characters CR and LF).
// Every answer is read from the area's bytes as they are, and holds at most MaxAnswerText characters: asking
// for the line at the caret in 400 MB of digits that Convert never stored reads a window of them, stores
// nothing and builds no string of the whole.

#include <QAccessibleWidget>
#include <algorithm>
#include <climits>
#include <cstddef>
#include <utility>

class ByteMemo;

class ByteMemoAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit ByteMemoAccessible(QWidget *widget);
    // Makes the interface of a ByteMemo, for QAccessible::installFactory(); the program installs it once
    // at start-up.
    static QAccessibleInterface *factory(const QString &className, QObject *object);

    static constexpr std::size_t MaxAnswerText = 65536;
    // A position in the area's bytes as a screen reader's offset, which cannot go past INT_MAX.
    static int offsetOf(std::size_t pos) { return int(std::min<std::size_t>(pos, INT_MAX)); }

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    // Characters [startOffset, endOffset) (-1: to the end), at most MaxAnswerText of them.
    QString text(int startOffset, int endOffset) const override;
    // The character, word or line (a row as the area shows it, its line break included) at, before or after
    // `offset`; a longer one is cut to MaxAnswerText characters around `offset`. A word is a run of word
    // characters with the spaces after it; any other character is a word of its own. Sentences and
    // paragraphs are lines here; no boundary is the whole text, cut.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    ByteMemo *memo() const;
    // The bounds of the unit of `boundary` that holds byte `pos` (< the size), cut around `pos`.
    std::pair<std::size_t, std::size_t> unitAt(std::size_t pos, QAccessible::TextBoundaryType boundary) const;
    QString answer(std::pair<std::size_t, std::size_t> range, int *startOffset, int *endOffset) const;
};
