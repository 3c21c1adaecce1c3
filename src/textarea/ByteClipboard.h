#pragma once
// The clipboard and the selection clipboard of the text areas, for bytes. The clipboard speaks the
// platform's text, the text areas speak bytes: out, each CR LF becomes the platform's line break "\n" and
// every other byte its CodePage character; in, LF and CR LF become CR LF, a lone CR stays, every other
// character goes through CodePage (ByteText). Between Zerone's own areas the bytes also travel as they are,
// so nothing at all is lost.
//
// The route is chosen here alone. On X11 and on Wayland our own selections serve the areas' own bytes from
// threads of their own and read another program's text in the background; elsewhere Qt's clipboard holds a
// copy.

#include "ByteSource.h"
#include "ByteString.h"

#include <QByteArray>
#include <QPointer>
#include <cstddef>
#include <memory>
#include <optional>

class BackgroundRead;
class QMimeData;

class ByteClipboard
{
public:
    enum class Which { Clipboard, Selection };

    // Makes `which` offer bytes [from, to) of `source`: on X11 served from `source` itself (bytes not
    // stored are made piece by piece as they are read), elsewhere a copy, one for both clipboards while they
    // offer the same bytes of the same content. Whether it took them: false where the platform has no
    // selection clipboard, or the X server named another owner.
    bool own(Which which, std::shared_ptr<const ByteSource> source, std::size_t from, std::size_t to);
    // The content that the offered bytes come from has changed: the next own() makes a copy of its own.
    void contentChanged() { ++m_generation; }

    // On Wayland, chooses the route now rather than at the first copy or paste: taking ownership there needs
    // an input event, which our clipboard only sees once it is running.
    static void prepare();
    // On X11 and Wayland, a read of `which` under way in the background, so that an owner that does not
    // answer never holds up the window. Null elsewhere, where read() answers at once.
    static std::unique_ptr<BackgroundRead> startReading(Which which);
    // The bytes of the text that `which` holds, or nothing: it is empty, holds no text, or the platform has
    // no selection clipboard.
    static std::optional<ByteString> read(Which which);
    // Whether the clipboard holds something to paste.
    static bool canPaste();

    // Clipboard data for `bytes` (shared, not copied); its text is made only when something asks for it,
    // and plain ASCII is served as it is.
    static QMimeData *mimeData(QByteArray bytes);
    // True when `data` holds text (or bytes) to paste or drop.
    static bool holdsText(const QMimeData *data);
    // The bytes `data` holds, or nothing when it is null or holds no text.
    static std::optional<ByteString> bytesOf(const QMimeData *data);

private:
    std::size_t m_generation = 0; // counts the changes of the content
    struct Copied
    {
        QPointer<const QMimeData> mime; // gone once no clipboard holds it
        std::size_t generation = 0, from = 0, to = 0;
    } m_copied; // the bytes last put on Qt's clipboard
};
