#include "ByteClipboard.h"

#include "ByteText.h"

#include <QMimeData>

namespace {

constexpr const char *BytesMime = "application/x-zerone-bytes";

// A byte string that becomes clipboard text only when someone asks for it: a selection of many megabytes
// costs one copy, not a conversion, until it is pasted.
class ByteMimeData : public QMimeData
{
public:
    explicit ByteMimeData(std::string bytes) : m_bytes(std::move(bytes)) {}
    QStringList formats() const override
    {
        return {QStringLiteral("text/plain"), QString::fromLatin1(BytesMime)};
    }
    bool hasFormat(const QString &mime) const override { return formats().contains(mime); }

protected:
    QVariant retrieveData(const QString &mime, QMetaType type) const override
    {
        if (mime == QLatin1String(BytesMime))
            return QByteArray(m_bytes.data(), qsizetype(m_bytes.size()));
        if (mime == QLatin1String("text/plain")) {
            const QString text = ByteText::toPlatformText(m_bytes);
            if (type.id() == QMetaType::QByteArray)
                return text.toUtf8();
            return text;
        }
        return QMimeData::retrieveData(mime, type);
    }

private:
    std::string m_bytes;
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
    bytes = ByteText::fromPlatformText(data->text());
    return true;
}

QMimeData *mimeData(std::string bytes)
{
    return new ByteMimeData(std::move(bytes));
}

bool holdsText(const QMimeData *data)
{
    return data && (data->hasText() || data->hasFormat(QLatin1String(BytesMime)));
}

} // namespace ByteClipboard
