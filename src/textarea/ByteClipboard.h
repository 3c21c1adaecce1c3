#pragma once
// The clipboard and the primary selection of the text areas, for bytes. The clipboard speaks the
// platform's text, the text areas speak bytes: out, each CR LF becomes the platform's line break "\n" and
// every other byte its CodePage character; in, LF and CR LF become CR LF, a lone CR stays, every other
// character goes through CodePage (ByteText). Between Zerone's own areas the bytes also travel as they are,
// so nothing at all is lost.
//
// The way to the platform is a ClipboardRoute, chosen once for the program (X11, Wayland, Windows, or the
// toolkit's clipboard): every route serves the areas' bytes from their source, read only when another
// program asks for them (the platform's own routes piece by piece, the toolkit's whole at the first ask),
// and reads another program's text without holding up the window.

#include "ByteSource.h"
#include "ByteString.h"
#include "ClipboardRoute.h"

#include <QByteArray>
#include <cstddef>
#include <memory>
#include <optional>

class BackgroundRead;
class QMimeData;

class ByteClipboard
{
public:
    using Which = ClipboardRoute::Which;

    // Makes `which` offer bytes [from, to) of `source`, served from `source` itself (bytes not stored are
    // made piece by piece as they are read). Whether it took them: false where the platform has no primary
    // selection, or named another owner.
    bool own(Which which, std::shared_ptr<const ByteSource> source, std::size_t from, std::size_t to);
    // The content that the offered bytes come from has changed: the next own() offers a source of its own.
    void contentChanged() { ++m_generation; }

    // Chooses the platform's route now rather than at the first copy or paste: on Wayland, taking ownership
    // needs an input event, which our clipboard only sees once it is running.
    static void chooseRoute();
    // A read of `which` in the background, so that an owner that does not answer never holds up the window;
    // null where the platform has no such selection.
    static std::unique_ptr<BackgroundRead> startReading(Which which);
    // Whether the clipboard seems to hold something to paste, answered at once whatever its owner does.
    static bool canPaste();

    // Clipboard data for `bytes` (shared, not copied); its text is made only when something asks for it,
    // and plain ASCII is served as it is.
    static QMimeData *mimeData(QByteArray bytes);
    // True when `data` holds text (or bytes) to paste or drop.
    static bool holdsText(const QMimeData *data);
    // The bytes `data` holds, or nothing when it is null or holds no text.
    static std::optional<ByteString> bytesOf(const QMimeData *data);

private:
    static ClipboardRoute &route();

    std::size_t m_generation = 0; // counts the changes of the content
    struct Offered
    {
        std::weak_ptr<const ByteSource> source;
        std::size_t generation = 0, from = 0, to = 0;
    } m_offered; // the source last offered, while a clipboard still holds it
};
