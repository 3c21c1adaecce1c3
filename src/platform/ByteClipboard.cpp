#include "ByteClipboard.h"

#include "ByteText.h"

#include <QMimeData>

namespace {

constexpr const char *BytesMime = "application/x-zerone-bytes";

// Plain ASCII without CR is the same bytes as the platform's UTF-8 text: digits never need converting.
bool isPlainAscii(const char *data, std::size_t size)
{
    unsigned char any = 0;
    bool cr = false;
    for (std::size_t i = 0; i < size; ++i) {
        any |= static_cast<unsigned char>(data[i]);
        cr |= data[i] == '\r';
    }
    return any < 0x80 && !cr;
}

// Bytes that become clipboard text only when someone asks for it. The bytes are shared (the clipboard and
// the X11 selection hold one copy), and a request for UTF-8 text of plain ASCII is answered with them as
// they are: no conversion, no copy, however often another program reads.
class ByteMimeData : public QMimeData
{
public:
    explicit ByteMimeData(QByteArray bytes)
        : m_bytes(std::move(bytes)), m_ascii(isPlainAscii(m_bytes.constData(), std::size_t(m_bytes.size())))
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
                return m_ascii ? m_bytes : ByteText::toPlatformText(bytes).toUtf8();
            return m_ascii ? QString::fromLatin1(m_bytes) : ByteText::toPlatformText(bytes);
        }
        return QMimeData::retrieveData(mime, type);
    }

private:
    QByteArray m_bytes;
    bool m_ascii;
};

// From the platform's UTF-8 text: plain ASCII needs only its line feeds made CR LF; anything else goes
// through the characters.
std::string bytesFromUtf8(const QByteArray &utf8)
{
    const char *in = utf8.constData();
    const auto n = std::size_t(utf8.size());
    unsigned char any = 0;
    std::size_t feeds = 0;
    for (std::size_t i = 0; i < n; ++i) {
        any |= static_cast<unsigned char>(in[i]);
        feeds += in[i] == '\n';
    }
    if (any >= 0x80)
        return ByteText::fromPlatformText(QString::fromUtf8(utf8));
    std::string bytes(n + feeds, '\0');
    std::size_t written = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (in[i] == '\n' && !(i > 0 && in[i - 1] == '\r'))
            bytes[written++] = '\r';
        bytes[written++] = in[i];
    }
    bytes.resize(written);
    return bytes;
}

} // namespace

namespace ByteClipboard {

bool bytesFromMimeData(const QMimeData *data, std::string &bytes)
{
    if (!data)
        return false;
    if (data->hasFormat(QLatin1String(BytesMime))) {
        const QByteArray raw = data->data(QLatin1String(BytesMime));
        bytes.assign(raw.constData(), std::size_t(raw.size()));
        return true;
    }
    if (!data->hasText())
        return false;
    const QString utf8Text = QStringLiteral("text/plain;charset=utf-8");
    bytes = data->hasFormat(utf8Text) ? bytesFromUtf8(data->data(utf8Text))
                                      : ByteText::fromPlatformText(data->text());
    return true;
}

QMimeData *mimeData(QByteArray bytes)
{
    return new ByteMimeData(std::move(bytes));
}

QByteArray sharedBytes(const QMimeData *data)
{
    return data->data(QLatin1String(BytesMime));
}

bool holdsText(const QMimeData *data)
{
    return data && (data->hasText() || data->hasFormat(QLatin1String(BytesMime)));
}

} // namespace ByteClipboard
