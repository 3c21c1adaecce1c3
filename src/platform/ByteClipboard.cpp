#include "ByteClipboard.h"

#include "CodePage.h"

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
            const QString text = ByteClipboard::textFromBytes(m_bytes);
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

std::string bytesFromText(const QString &text)
{
    std::string bytes;
    bytes.reserve(std::size_t(text.size()));
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n')) {
            bytes += "\r\n";
        } else if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) {
            bytes += "\r\n";
            ++i;
        } else if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            bytes += '?'; // outside the BMP, so outside the set
            ++i;
        } else {
            bytes += static_cast<char>(CodePage::toByte(c.unicode()));
        }
    }
    return bytes;
}

QString textFromBytes(std::string_view bytes)
{
    QString text;
    text.reserve(qsizetype(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            text += QLatin1Char('\n');
            ++i;
        } else {
            text += QChar(CodePage::toChar(static_cast<unsigned char>(bytes[i])));
        }
    }
    return text;
}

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
    bytes = bytesFromText(data->text());
    return true;
}

QMimeData *mimeData(std::string_view bytes)
{
    return new ByteMimeData(std::string(bytes));
}

bool holdsText(const QMimeData *data)
{
    return data && (data->hasText() || data->hasFormat(QLatin1String(BytesMime)));
}

} // namespace ByteClipboard
