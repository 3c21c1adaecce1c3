#include "ByteText.h"

#include "CodePage.h"
#include "LineBreak.h"

namespace {

// The bytes of `text`, every character through the set; with `platform`, line breaks as the platform's text
// writes them become CR LF. Sized for the common case (one byte per character, two per line feed); grows
// only for a character that becomes a sequence.
std::string convert(QStringView text, bool platform)
{
    const qsizetype n = text.size();
    const char16_t *in = text.utf16();
    std::string bytes(std::size_t(n + (platform ? text.count(QLatin1Char('\n')) : 0)), '\0');
    std::size_t written = 0;
    std::string sequence;
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = in[i];
        if (platform && c == u'\n') {
            const std::string_view lineFeed = LineBreak::forLineFeedAt(in, std::size_t(i));
            bytes.replace(written, lineFeed.size(), lineFeed);
            written += lineFeed.size();
            continue;
        }
        if (CodePage::contains(c)) {
            bytes[written++] = static_cast<char>(CodePage::toByte(c));
            continue;
        }
        std::size_t budget = 1; // the bytes the buffer holds for these code units
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
            c = QChar::surrogateToUcs4(char16_t(c), in[++i]);
            budget = 2;
        }
        sequence.clear();
        CodePage::appendBytes(c, sequence);
        if (sequence.size() > budget)
            bytes.resize(bytes.size() + sequence.size() - budget);
        bytes.replace(written, sequence.size(), sequence);
        written += sequence.size();
    }
    bytes.resize(written);
    return bytes;
}

QString characters(std::string_view bytes, bool platform)
{
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar *out = text.data();
    qsizetype written = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (platform && LineBreak::isCrLfAt(bytes.data(), bytes.size(), i)) {
            out[written++] = QLatin1Char('\n');
            ++i;
        } else {
            out[written++] = QChar(CodePage::toChar(static_cast<unsigned char>(bytes[i])));
        }
    }
    text.truncate(written);
    return text;
}

} // namespace

namespace ByteText {

QString toText(std::string_view bytes)
{
    return characters(bytes, false);
}

std::string toBytes(QStringView text)
{
    return convert(text, false);
}

QString toPlatformText(std::string_view bytes)
{
    return characters(bytes, true);
}

std::string fromPlatformText(QStringView text)
{
    return convert(text, true);
}

} // namespace ByteText
