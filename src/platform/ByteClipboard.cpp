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
    // Written straight into place: only a line feed can become two bytes.
    const qsizetype n = text.size();
    const QChar *in = text.constData();
    std::string bytes(std::size_t(n + text.count(QLatin1Char('\n'))), '\0');
    char *out = bytes.data();
    std::size_t written = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i].unicode();
        if (c == u'\n' || (c == u'\r' && i + 1 < n && in[i + 1] == QLatin1Char('\n'))) {
            out[written++] = '\r';
            out[written++] = '\n';
            i += c == u'\r';
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && in[i + 1].isLowSurrogate()) {
            out[written++] = '?'; // outside the BMP, so outside the set
            ++i;
        } else {
            out[written++] = static_cast<char>(CodePage::toByte(c));
        }
    }
    bytes.resize(written);
    return bytes;
}

QString textFromBytes(std::string_view bytes)
{
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar *out = text.data();
    qsizetype written = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            out[written++] = QLatin1Char('\n');
            ++i;
        } else {
            out[written++] = QChar(CodePage::toChar(static_cast<unsigned char>(bytes[i])));
        }
    }
    text.truncate(written);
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

QMimeData *mimeData(std::string bytes)
{
    return new ByteMimeData(std::move(bytes));
}

bool holdsText(const QMimeData *data)
{
    return data && (data->hasText() || data->hasFormat(QLatin1String(BytesMime)));
}

} // namespace ByteClipboard
