#include "ByteClipboard.h"

#include "ByteText.h"
#include "Utf8Bytes.h"
#include "X11Selection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

constexpr const char *BytesMime = "application/x-zerone-bytes";

// Bytes that become clipboard text only when someone asks for it. The bytes are shared (the clipboard and
// the X11 selection hold one copy), and a request for UTF-8 text of plain ASCII is answered with them as
// they are: no conversion, no copy, however often another program reads.
class ByteMimeData : public QMimeData
{
public:
    explicit ByteMimeData(QByteArray bytes)
        : m_bytes(std::move(bytes)),
          m_ascii(Utf8Bytes::isPlain(std::string_view(m_bytes.constData(), std::size_t(m_bytes.size()))))
    {
    }
    QStringList formats() const override
    {
        return {QStringLiteral("text/plain"), QStringLiteral("text/plain;charset=utf-8"),
                QString::fromLatin1(BytesMime)};
    }
    bool hasFormat(const QString &mime) const override { return formats().contains(mime); }

protected:
    QVariant retrieveData(const QString &mime, QMetaType type) const override
    {
        if (mime == QLatin1String(BytesMime))
            return m_bytes;
        if (mime.startsWith(QLatin1String("text/plain"))) {
            const std::string_view bytes(m_bytes.constData(), std::size_t(m_bytes.size()));
            if (type.id() == QMetaType::QByteArray)
                return m_ascii ? m_bytes : QByteArray::fromStdString(Utf8Bytes::fromBytes(bytes));
            return m_ascii ? QString::fromLatin1(m_bytes) : ByteText::toPlatformText(bytes);
        }
        return QMimeData::retrieveData(mime, type);
    }

private:
    QByteArray m_bytes;
    bool m_ascii;
};

} // namespace

namespace {

// On X11 the selections serve the area's own bytes from a thread of their own (X11Selection); elsewhere
// the toolkit's clipboard holds a copy.
bool onX11()
{
    static const bool x11 =
        QGuiApplication::platformName() == QLatin1String("xcb") && X11Selection::available();
    return x11;
}

X11Selection::Which x11Selection(ByteClipboard::Which which)
{
    return which == ByteClipboard::Which::Clipboard ? X11Selection::Which::Clipboard
                                                    : X11Selection::Which::Primary;
}

QClipboard::Mode qtMode(ByteClipboard::Which which)
{
    return which == ByteClipboard::Which::Clipboard ? QClipboard::Clipboard : QClipboard::Selection;
}

QByteArray sharedBytes(const QMimeData *data)
{
    return data->data(QLatin1String(BytesMime));
}

} // namespace

bool ByteClipboard::own(Which which, std::shared_ptr<const ByteSource> source, std::size_t from,
                        std::size_t to)
{
    if (onX11())
        return X11Selection::own(x11Selection(which), std::move(source), from, to);
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (which == Which::Selection && !clipboard->supportsSelection())
        return false;
    // The clipboard and the selection clipboard of one selection share one copy of its bytes, for as long
    // as one of them still holds it.
    const bool same =
        m_copied.mime && m_copied.generation == m_generation && m_copied.from == from && m_copied.to == to;
    QByteArray bytes;
    if (same) {
        bytes = sharedBytes(m_copied.mime);
    } else {
        bytes = QByteArray(qsizetype(to - from), Qt::Uninitialized);
        source->read(from, to - from, bytes.data());
    }
    QMimeData *mime = mimeData(bytes);
    m_copied = {mime, m_generation, from, to};
    clipboard->setMimeData(mime, qtMode(which));
    return true;
}

std::unique_ptr<X11Selection::Reading> ByteClipboard::startReading(Which which)
{
    if (!onX11())
        return nullptr;
    return std::make_unique<X11Selection::Reading>(x11Selection(which));
}

std::optional<ByteString> ByteClipboard::read(Which which)
{
    if (onX11())
        return X11Selection::read(x11Selection(which));
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (which == Which::Selection && !clipboard->supportsSelection())
        return std::nullopt;
    return bytesOf(clipboard->mimeData(qtMode(which)));
}

bool ByteClipboard::canPaste()
{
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
    return new ByteMimeData(std::move(bytes));
}

bool ByteClipboard::holdsText(const QMimeData *data)
{
    return data && (data->hasText() || data->hasFormat(QLatin1String(BytesMime)));
}
