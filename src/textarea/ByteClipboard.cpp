#include "ByteClipboard.h"

#include "ByteText.h"
#include "CompositorFocus.h"
#include "Utf8Bytes.h"
#include "X11Selection.h"
#ifdef ZERONE_WAYLAND
#include "WaylandSelection.h"
#endif
#ifdef Q_OS_WIN
#include "WindowsClipboard.h"
#endif

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>

namespace {

constexpr const char *BytesMime = "application/x-zerone-bytes";

// Bytes [from, to) of a source that a clipboard offers, read the first time someone asks for them: copying
// costs nothing however large the selection, and the clipboard and the selection clipboard share them.
class OfferedBytes
{
public:
    OfferedBytes(std::shared_ptr<const ByteSource> source, std::size_t from, std::size_t to)
        : m_source(std::move(source)), m_from(from), m_to(to)
    {
    }
    explicit OfferedBytes(QByteArray bytes) : m_bytes(std::move(bytes)), m_read(true) {}

    const QByteArray &bytes() const
    {
        if (!m_read) {
            m_bytes = QByteArray(qsizetype(m_to - m_from), Qt::Uninitialized);
            m_source->read(m_from, m_to - m_from, m_bytes.data());
            m_source = nullptr;
            m_read = true;
        }
        return m_bytes;
    }
    // Plain ASCII, the same as UTF-8 text; digits are known to be without reading them.
    bool ascii() const
    {
        if (!m_ascii)
            m_ascii = (m_source && m_source->plain()) ||
                      Utf8Bytes::isPlain(std::string_view(bytes().constData(), std::size_t(bytes().size())));
        return *m_ascii;
    }

private:
    mutable std::shared_ptr<const ByteSource> m_source;
    std::size_t m_from = 0, m_to = 0;
    mutable QByteArray m_bytes;
    mutable bool m_read = false;
    mutable std::optional<bool> m_ascii;
};

// Bytes that become clipboard text only when someone asks for it. A request for UTF-8 text of plain ASCII
// is answered with the bytes as they are: no conversion, no copy, however often another program reads.
class ByteMimeData : public QMimeData
{
public:
    explicit ByteMimeData(std::shared_ptr<const OfferedBytes> offer) : m_offer(std::move(offer)) {}
    QStringList formats() const override
    {
        return {QStringLiteral("text/plain"), QStringLiteral("text/plain;charset=utf-8"),
                QString::fromLatin1(BytesMime)};
    }
    bool hasFormat(const QString &mime) const override { return formats().contains(mime); }
    const std::shared_ptr<const OfferedBytes> &offer() const { return m_offer; }

protected:
    QVariant retrieveData(const QString &mime, QMetaType type) const override
    {
        if (mime == QLatin1String(BytesMime))
            return m_offer->bytes();
        if (mime.startsWith(QLatin1String("text/plain"))) {
            const QByteArray &raw = m_offer->bytes();
            const std::string_view bytes(raw.constData(), std::size_t(raw.size()));
            const bool ascii = m_offer->ascii();
            if (type.id() == QMetaType::QByteArray)
                return ascii ? raw : QByteArray::fromStdString(Utf8Bytes::fromBytes(bytes));
            return ascii ? QString::fromLatin1(raw) : ByteText::toPlatformText(bytes);
        }
        return QMimeData::retrieveData(mime, type);
    }

private:
    std::shared_ptr<const OfferedBytes> m_offer;
};

} // namespace

namespace {

// The route the clipboard takes, chosen once: on X11 and on Wayland our own selections serve the area's
// bytes from threads of their own and read another program's text in the background; on Windows our own
// owner renders the text when it is asked for and a thread reads; elsewhere (a display we cannot reach
// directly) the toolkit's clipboard holds a copy.
enum class Route { Toolkit, X11, Wayland, Windows };

Route route()
{
    static const Route chosen = [] {
        const QString platform = QGuiApplication::platformName();
#ifdef Q_OS_WIN
        if (platform == QLatin1String("windows"))
            return Route::Windows;
#endif
        if (platform == QLatin1String("xcb") && X11Selection::available())
            return Route::X11;
#ifdef ZERONE_WAYLAND
        if (platform.startsWith(QLatin1String("wayland"))) {
            if (WaylandSelection::start(CompositorFocus::qtDisplay())) {
                qAddPostRoutine(WaylandSelection::stop); // before Qt closes its connection
                return Route::Wayland;
            }
        }
#endif
        return Route::Toolkit;
    }();
    return chosen;
}

X11Selection::Which x11Selection(ByteClipboard::Which which)
{
    return which == ByteClipboard::Which::Clipboard ? X11Selection::Which::Clipboard
                                                    : X11Selection::Which::Primary;
}

#ifdef ZERONE_WAYLAND
WaylandSelection::Which waylandSelection(ByteClipboard::Which which)
{
    return which == ByteClipboard::Which::Clipboard ? WaylandSelection::Which::Clipboard
                                                    : WaylandSelection::Which::Primary;
}
#endif

QClipboard::Mode qtMode(ByteClipboard::Which which)
{
    return which == ByteClipboard::Which::Clipboard ? QClipboard::Clipboard : QClipboard::Selection;
}

} // namespace

bool ByteClipboard::own(Which which, std::shared_ptr<const ByteSource> source, std::size_t from,
                        std::size_t to)
{
    switch (route()) {
    case Route::X11:
        return X11Selection::own(x11Selection(which), std::move(source), from, to);
#ifdef ZERONE_WAYLAND
    case Route::Wayland:
        return WaylandSelection::own(waylandSelection(which), std::move(source), from, to);
#endif
#ifdef Q_OS_WIN
    case Route::Windows:
        return which == Which::Clipboard && WindowsClipboard::own(std::move(source), from, to);
#endif
    default:
        break;
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (which == Which::Selection && !clipboard->supportsSelection())
        return false;
    // The clipboard and the selection clipboard of one selection share one copy of its bytes, for as long
    // as one of them still holds it.
    const bool same =
        m_copied.mime && m_copied.generation == m_generation && m_copied.from == from && m_copied.to == to;
    auto *mime = new ByteMimeData(same ? static_cast<const ByteMimeData *>(m_copied.mime.data())->offer()
                                       : std::make_shared<const OfferedBytes>(std::move(source), from, to));
    m_copied = {mime, m_generation, from, to};
    clipboard->setMimeData(mime, qtMode(which));
    return true;
}

void ByteClipboard::prepare()
{
    // Elsewhere the route is chosen at the first copy or paste, which keeps start-up free of it.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        route();
}

std::unique_ptr<BackgroundRead> ByteClipboard::startReading(Which which)
{
    switch (route()) {
    case Route::X11:
        return X11Selection::startReading(x11Selection(which));
#ifdef ZERONE_WAYLAND
    case Route::Wayland:
        return WaylandSelection::startReading(waylandSelection(which));
#endif
#ifdef Q_OS_WIN
    case Route::Windows:
        return which == Which::Clipboard ? WindowsClipboard::startReading() : nullptr;
#endif
    default:
        return nullptr;
    }
}

std::optional<ByteString> ByteClipboard::read(Which which)
{
    if (route() == Route::X11)
        return X11Selection::read(x11Selection(which));
#ifdef Q_OS_WIN
    if (route() == Route::Windows)
        return which == Which::Clipboard ? WindowsClipboard::read() : std::nullopt;
#endif
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (which == Which::Selection && !clipboard->supportsSelection())
        return std::nullopt;
    return bytesOf(clipboard->mimeData(qtMode(which)));
}

bool ByteClipboard::canPaste()
{
#ifdef ZERONE_WAYLAND
    if (route() == Route::Wayland)
        return WaylandSelection::hasText(WaylandSelection::Which::Clipboard);
#endif
#ifdef Q_OS_WIN
    if (route() == Route::Windows)
        return WindowsClipboard::hasText();
#endif
    return holdsText(QGuiApplication::clipboard()->mimeData());
}

std::optional<ByteString> ByteClipboard::bytesOf(const QMimeData *data)
{
    if (!data)
        return std::nullopt;
    if (data->hasFormat(QLatin1String(BytesMime))) {
        const QByteArray raw = data->data(QLatin1String(BytesMime));
        return ByteString(raw.constData(), std::size_t(raw.size()));
    }
    if (!data->hasText())
        return std::nullopt;
    const QString utf8Text = QStringLiteral("text/plain;charset=utf-8");
    if (data->hasFormat(utf8Text)) {
        const QByteArray utf8 = data->data(utf8Text);
        return Utf8Bytes::toBytes(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    }
    return ByteText::fromPlatformText(data->text());
}

QMimeData *ByteClipboard::mimeData(QByteArray bytes)
{
    return new ByteMimeData(std::make_shared<const OfferedBytes>(std::move(bytes)));
}

bool ByteClipboard::holdsText(const QMimeData *data)
{
    return data && (data->hasText() || data->hasFormat(QLatin1String(BytesMime)));
}
