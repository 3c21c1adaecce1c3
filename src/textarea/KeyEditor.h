#pragma once
// The keys that edit: Backspace and Delete (Ctrl: a word), Enter, Shift+Insert and Ctrl+Insert, and typed
// characters, which go through the character set and merge into one undo step while typing goes on at
// the caret.

#include "ByteString.h"

#include <QString>

class MemoView;
class QKeyEvent;

class KeyEditor
{
public:
    explicit KeyEditor(MemoView &view) : m_view(view) {}
    // Edits for an editing key or a typed character and returns true; false for any other key (Tab,
    // Escape, Shift+Delete, Enter where the area leaves it to the window, characters with Ctrl or Alt).
    bool handleKeyPress(const QKeyEvent *event);
    // Whether `key` types a printable character (no Ctrl, no Alt): the area claims it before any shortcut
    // of the window can take it.
    static bool typesText(const QKeyEvent *key);

    // Typed text as bytes: control characters that keys produce (Backspace, Escape, ...) are dropped, every
    // other character goes through the set.
    static ByteString typedBytes(const QString &text);

private:
    MemoView &m_view;
};
