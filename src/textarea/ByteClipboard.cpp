#include "ByteClipboard.h"

#include "ByteText.h"
#include "ClipboardText.h"
#include "CompositorFocus.h"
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
#include <QPointer>
#include <chrono>

namespace {

constexpr const char *BytesMime = ZeroneBytesType;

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
            m_ascii =
                (m_source && m_source->plain()) ||
                ClipboardText::isPlain(std::string_view(bytes().constData(), std::size_t(bytes().size())));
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
                return ascii ? raw : QByteArray::fromStdString(ClipboardText::fromBytes(bytes));
            return ascii ? QString::fromLatin1(raw) : ByteText::toPlatformText(bytes);
        }
        return QMimeData::retrieveData(mime, type);
    }

private:
    std::shared_ptr<const OfferedBytes> m_offer;
};

} // namespace

namespace {

// The toolkit's clipboard, where the platform's own cannot be reached: Qt holds the offer (its text made
// only when asked for) and reads another program's text on the window's thread, as Qt must.
class ToolkitRoute final : public ClipboardRoute
{
public:
    bool own(Which which, std::shared_ptr<const ByteSource> source, std::size_t from, std::size_t to) override
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (which == Which::Primary && !clipboard->supportsSelection())
            return false;
        // The clipboard and the primary selection share one copy of the same bytes of the same content,
        // for as long as one of them still holds it.
        const bool same =
            m_copied.mime && m_copied.source.lock() == source && m_copied.from == from && m_copied.to == to;
        auto *mime = new ByteMimeData(same ? static_cast<const ByteMimeData *>(m_copied.mime.data())->offer()
                                           : std::make_shared<const OfferedBytes>(source, from, to));
        m_copied = {mime, source, from, to};
        clipboard->setMimeData(mime, mode(which));
        return true;
    }
    std::unique_ptr<BackgroundRead> startReading(Which which) override
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (which == Which::Primary && !clipboard->supportsSelection())
            return nullptr;
        // Qt reads on this thread, and gives up by itself: the read has ended when it starts.
        return std::make_unique<BackgroundRead>(ByteClipboard::bytesOf(clipboard->mimeData(mode(which))));
    }
    bool hasText(Which which) override
    {
        return ByteClipboard::holdsText(QGuiApplication::clipboard()->mimeData(mode(which)));
    }
    bool hasPrimary() const override { return QGuiApplication::clipboard()->supportsSelection(); }
    // Qt answers on this thread and gives up by itself.
    std::chrono::milliseconds silenceLimit() const override { return std::chrono::seconds(5); }

private:
    static QClipboard::Mode mode(Which which)
    {
        return which == Which::Clipboard ? QClipboard::Clipboard : QClipboard::Selection;
    }

    struct Copied
    {
        QPointer<const QMimeData> mime; // gone once no clipboard holds it
        std::weak_ptr<const ByteSource> source;
        std::size_t from = 0, to = 0;
    } m_copied; // the bytes last put on Qt's clipboard
};

// The platform's own route where it can be reached, else the toolkit's.
std::unique_ptr<ClipboardRoute> chosenRoute()
{
    const QString platform = QGuiApplication::platformName();
#ifdef Q_OS_WIN
    if (platform == QLatin1String("windows"))
        return WindowsClipboard::route();
#endif
    if (platform == QLatin1String("xcb"))
        if (std::unique_ptr<ClipboardRoute> x11 = X11Selection::route())
            return x11;
#ifdef ZERONE_WAYLAND
    if (platform.startsWith(QLatin1String("wayland")) &&
        WaylandSelection::start(CompositorFocus::qtWaylandConnection())) {
        qAddPostRoutine(WaylandSelection::stop); // before Qt closes its connection
        return WaylandSelection::route();
    }
#endif
    return std::make_unique<ToolkitRoute>();
}

} // namespace

ClipboardRoute &ByteClipboard::route()
{
    static const std::unique_ptr<ClipboardRoute> chosen = chosenRoute();
    return *chosen;
}

void ByteClipboard::chooseRoute()
{
    route();
}

bool ByteClipboard::own(Which which, std::shared_ptr<const ByteSource> source, std::size_t from,
                        std::size_t to)
{
    // The same bytes of the same content go out as the same source, which a route may then share between
    // the clipboard and the primary selection.
    if (m_offered.generation == m_generation && m_offered.from == from && m_offered.to == to)
        if (std::shared_ptr<const ByteSource> same = m_offered.source.lock())
            source = std::move(same);
    m_offered = {source, m_generation, from, to};
    return route().own(which, std::move(source), from, to);
}

std::unique_ptr<BackgroundRead> ByteClipboard::startReading(Which which)
{
    return route().startReading(which);
}

bool ByteClipboard::canPaste()
{
    return route().hasText(Which::Clipboard);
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
        return ClipboardText::toBytes(std::string_view(utf8.constData(), std::size_t(utf8.size())));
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
