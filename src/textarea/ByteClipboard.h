#pragma once
// Bytes on the clipboard. The clipboard speaks the platform's text, the text areas speak bytes: out, each
// CR LF becomes the platform's line break "\n" and every other byte its CodePage character; in, LF and
// CR LF become CR LF, a lone CR stays, every other character goes through CodePage (ByteText). Between
// Zerone's own areas the bytes also travel as they are, so nothing at all is lost.

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

class QMimeData;

namespace ByteClipboard {

// Clipboard data for `bytes` (shared, not copied); its text is made only when something asks for it, and
// plain ASCII is served as it is.
QMimeData *mimeData(QByteArray bytes);
// The bytes that mimeData() was given, shared, not copied.
QByteArray sharedBytes(const QMimeData *data);
// True when `data` holds text (or bytes) to paste or drop.
bool holdsText(const QMimeData *data);
// The bytes `data` holds; false when it is null or holds no text.
bool bytesFromMimeData(const QMimeData *data, std::string &bytes);

} // namespace ByteClipboard
