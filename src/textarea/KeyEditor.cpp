/*
 * Turns key presses into edits of the view's ByteEditor. Backspace, Delete and typed characters
 * edit it directly and report through editedByUser only if something changed, while Enter and
 * Insert use the view's own actions. The result says whether the key was consumed, so a Backspace
 * that finds nothing to delete still returns true.
 */
#include "KeyEditor.h"

#include "ByteText.h"
#include "MemoView.h"

#include <QKeyEvent>

namespace {

bool withCtrlOrAlt(const QKeyEvent *key)
{
    return key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
}

} // namespace

bool KeyEditor::typesText(const QKeyEvent *key)
{
    return !key->text().isEmpty() && key->text().at(0).isPrint() && !withCtrlOrAlt(key);
}

ByteString KeyEditor::typedBytes(const QString &text)
{
    QString typed = text;
    // Filtering runs on Unicode values before conversion, since a byte from 0x80 to 0x9F can be a
    // printable character in a code page. U+0085 goes, but the euro sign, U+20AC, passes on.
    typed.removeIf([](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0);
    });
    return ByteText::toBytes(typed);
}

bool KeyEditor::handleKeyPress(const QKeyEvent *event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    ByteEditor &editor = m_view.editor();
    switch (event->key()) {
    case Qt::Key_Backspace:
        if (const ByteEditor::Change change = editor.backspace(ctrl); change.happened)
            m_view.editedByUser(change);
        return true;
    case Qt::Key_Delete:
        if (shift && !ctrl)
            return false; // Shift+Delete is Cut, an edit action on platforms that say so
        if (const ByteEditor::Change change = editor.deleteForward(ctrl); change.happened)
            m_view.editedByUser(change);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!m_view.acceptsReturn() || withCtrlOrAlt(event))
            return false; // the window's default action
        m_view.insertText("\r\n");
        return true;
    case Qt::Key_Insert:
        if (shift && !ctrl)
            m_view.pasteFrom(ByteClipboard::Which::Clipboard, std::nullopt);
        else if (ctrl && !shift)
            m_view.copy();
        // True for exactly one of the two modifiers: plain Insert and Ctrl+Shift+Insert stay
        // unhandled.
        return shift != ctrl;
    default:
        break;
    }
    if (withCtrlOrAlt(event))
        return false;
    const ByteString bytes = typedBytes(event->text());
    if (bytes.empty())
        return false;
    if (const ByteEditor::Change change = editor.replaceSelection(bytes, !editor.hasSelection());
        change.happened)
        m_view.editedByUser(change);
    return true;
}
