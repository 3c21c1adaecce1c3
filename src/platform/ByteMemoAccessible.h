#pragma once
// What screen readers see of a ByteMemo: an editable multi-line text whose character offsets are the byte
// positions (each byte is one character of CodePage, so a line break is the two characters CR and LF).

#include <QAccessibleWidget>

class ByteMemo;

class ByteMemoAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit ByteMemoAccessible(QWidget *widget);
    // Registers the interface for every ByteMemo; harmless to call more than once.
    static void install();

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
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    ByteMemo *memo() const;
};
