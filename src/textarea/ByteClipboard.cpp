#include "ByteClipboard.h"

#include "ByteText.h"
#include "Utf8Bytes.h"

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
    if (data->hasFormat(utf8Text)) {
        const QByteArray utf8 = data->data(utf8Text);
        bytes = Utf8Bytes::toBytes(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    } else {
        bytes = ByteText::fromPlatformText(data->text());
    }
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
