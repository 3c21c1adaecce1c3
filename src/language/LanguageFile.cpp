/*
 * Turns the bytes of a language file into sections of key and value entries held in memory, then
 * answers lookups from them. The constructor does the parsing: it settles the encoding, picks the
 * matching fold, cuts the text at a zero byte and splits it into lines. Names are folded once as
 * they are stored, and a lookup folds its argument with the same function, so plain equality
 * decides a match. After construction the public methods only read, and their results are copies,
 * apart from the reference to the fold.
 */
#include "LanguageFile.h"

#include <algorithm>
#include <cstring>

// Bytes outside A to Z pass through unchanged, so the multi-byte letters of UTF-8 text stay
// intact.
std::string asciiLower(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

std::optional<std::string> utf16ToUtf8(std::string_view bytes, bool bigEndian)
{
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? char32_t(a << 8 | b) : char32_t(b << 8 | a);
    };
    std::string out;
    // A two-byte unit gives at most three bytes and a surrogate pair four, so the string never
    // outgrows this.
    out.reserve(bytes.size() / 2 * 3);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xDC00 && c <= 0xDFFF)
            return std::nullopt; // a low surrogate first
        if (c >= 0xD800 && c <= 0xDBFF) {
            // The low half occupies bytes i + 2 and i + 3, so both must exist before it is read.
            if (i + 3 >= bytes.size())
                return std::nullopt;
            const char32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return std::nullopt;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600,
            // written below as F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool isUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The number of continuation bytes, and the smallest and largest second byte, by the lead byte.
        std::size_t more;
        unsigned char low = 0x80, high = 0xBF;
        // C0 and C1 could only start overlong forms, so they fall through to the refusal, as do
        // stray continuation bytes and leads above F4.
        if (lead >= 0xC2 && lead <= 0xDF)
            more = 1;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            if (lead == 0xE0)
                low = 0xA0; // shortest form
            if (lead == 0xED)
                high = 0x9F; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F; // nothing past U+10FFFF
        } else
            return false;
        // Since i is below the size, the subtraction cannot wrap.
        if (more >= bytes.size() - i)
            return false; // cut short at the end
        for (std::size_t k = 1; k <= more; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + k]);
            // Only the second byte has the narrowed range; later ones take the full 80 to BF.
            if (k == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF))
                return false;
        }
        i += more + 1;
    }
    return true;
}

LanguageFile::LanguageFile(std::string_view bytes, Fold fold, Fold unicodeFold)
{
    // Declared out here because `bytes` may view its content until parsing ends.
    std::optional<std::string> decoded;
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        m_encoding = Encoding::Utf8;
        bytes.remove_prefix(3);
        m_isText = isUtf8(bytes);
    } else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        m_encoding = Encoding::Utf8;
        decoded = utf16ToUtf8(bytes.substr(2), bytes[0] == '\xFE');
        m_isText = decoded.has_value();
        bytes = decoded ? std::string_view(*decoded) : std::string_view();
    }
    // A file that fails validation keeps the Utf8 encoding and its fold but yields no sections.
    if (!m_isText)
        bytes = {};
    Fold &chosen = m_encoding == Encoding::Utf8 ? unicodeFold : fold;
    m_fold = chosen ? std::move(chosen) : Fold(asciiLower);

    // This runs after decoding, since plain letters in UTF-16 contain zero bytes. Validation has
    // already covered the whole file, including what is cut off here.
    if (const void *nul = bytes.empty() ? nullptr : std::memchr(bytes.data(), '\0', bytes.size()))
        bytes = bytes.substr(0, std::size_t(static_cast<const char *>(nul) - bytes.data()));

    // Points into `m_sections`, whose growth may move the elements, so it is set again right after
    // every push_back.
    Section *current = nullptr;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = bytes.size();
        const std::string_view line = bytes.substr(pos, end - pos);
        // For "a\r\nb" the line ends at 1 and the next starts at 3, so CR LF makes no extra empty
        // line.
        pos = end + (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n' ? 2 : 1);

        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            m_sections.push_back({m_fold(line.substr(1, line.size() - 2)), {}});
            current = &m_sections.back();
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!current || eq == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, eq);
        // "a=b=c" is stored as key "a" and value "b=c". The unfolded key is kept for `keys`, which
        // returns the file's own spelling.
        current->entries.push_back({m_fold(key), std::string(key), std::string(line.substr(eq + 1))});
    }
}

// The pointer refers to an element of `m_sections` and is null when no name matches.
const LanguageFile::Section *LanguageFile::findSection(std::string_view name) const
{
    const std::string folded = m_fold(name);
    const auto it = std::find_if(m_sections.begin(), m_sections.end(),
                                 [&](const Section &s) { return s.name == folded; });
    return it == m_sections.end() ? nullptr : &*it;
}

std::string LanguageFile::lookup(std::string_view section, std::string_view key,
                                 std::string_view fallback) const
{
    const Section *s = findSection(section);
    if (!s)
        return std::string(fallback);
    const std::string folded = m_fold(key);
    const auto it =
        std::find_if(s->entries.begin(), s->entries.end(), [&](const Entry &e) { return e.key == folded; });
    // A key present with an empty value returns the empty string, not the fallback.
    return it == s->entries.end() ? std::string(fallback) : it->value;
}

std::vector<std::string> LanguageFile::keys(std::string_view section) const
{
    std::vector<std::string> out;
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            out.push_back(e.originalKey);
    return out;
}
