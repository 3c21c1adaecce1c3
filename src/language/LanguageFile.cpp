/*
 * Turns the bytes of a language file into an index of sections and keys and answers lookups from
 * it. The constructor settles the encoding from the leading bytes, picks the fold and passes the
 * text to read(), which fills m_sections in one pass. The index holds views into m_text and names
 * folded by m_fold, so both must be set before read() runs and stay unchanged afterwards. A stop
 * seen while the encoding is checked leaves m_isText false; one seen in read() leaves a partial
 * index with m_isText true.
 */
#include "LanguageFile.h"

#include "Unicode.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

// Only A to Z change, whatever the locale. Bytes from 0x80 up stay as they are, so UTF-8 sequences
// come through intact.
std::string asciiLower(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

namespace {

// Must stay even: utf16ToUtf8 steps by it, and a piece may not end inside a two-byte unit.
constexpr std::size_t LookEvery = std::size_t(1) << 20; // bytes between two looks at a stop

bool stopped(const std::atomic<bool> *stop)
{
    // Relaxed order is enough because the flag only ends the work; no other data is read on the
    // strength of it.
    return stop && stop->load(std::memory_order_relaxed);
}

// Whether `text` is well-formed UTF-8; false once `stop` is set.
bool isUtf8(std::string_view text, const std::atomic<bool> *stop)
{
    for (std::size_t at = 0; at < text.size();) {
        if (stopped(stop))
            return false;
        // A piece of about a mebibyte, ending where a character ends.
        std::size_t end = std::min(text.size(), at + LookEvery);
        // Bytes of the form 10xxxxxx continue a character. If the cut falls after the first byte
        // of E2 82 AC, end moves on by two, so a valid letter is not rejected for being split.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        if (!Unicode::isUtf8(text.substr(at, end - at)))
            return false;
        at = end;
    }
    return true;
}

// UTF-16 as UTF-8, as Unicode::utf16ToUtf8 gives it; none once `stop` is set.
std::optional<std::string> utf16ToUtf8(std::string_view units, bool bigEndian, const std::atomic<bool> *stop)
{
    if (units.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    // Three bytes per unit is the most UTF-8 needs (a pair takes four for its two units), so
    // appending never reallocates: 10 bytes are 5 units and reserve 15.
    out.reserve(units.size() / 2 * 3); // untouched, the room beyond what is written costs no memory
    for (std::size_t at = 0; at < units.size();) {
        if (stopped(stop))
            return std::nullopt;
        // A piece of about a mebibyte, not ending between the two halves of a pair.
        std::size_t end = std::min(units.size(), at + LookEvery);
        if (end < units.size()) {
            // The high byte of the last unit in the piece, which comes first in big-endian order.
            // D8 to DB marks the first half of a pair, so the next unit is taken too; the even
            // size guarantees that it is there.
            const auto last = static_cast<unsigned char>(units[end - (bigEndian ? 2 : 1)]);
            if (last >= 0xD8 && last <= 0xDB)
                end += 2;
        }
        const std::optional<std::string> piece = Unicode::utf16ToUtf8(units.substr(at, end - at), bigEndian);
        if (!piece)
            return std::nullopt;
        out += *piece;
        at = end;
    }
    return out;
}

} // namespace

LanguageFile::LanguageFile(std::string_view bytes, Fold fold, Fold unicodeFold, Keep keep)
    : LanguageFile(std::string(bytes), std::move(fold), std::move(unicodeFold), std::move(keep))
{
}

LanguageFile::LanguageFile(std::string &&bytes, Fold fold, Fold unicodeFold, Keep keep,
                           const std::atomic<bool> *stop)
{
    std::string_view text = bytes;
    // A UTF-8 mark stays in the stored text and is skipped when reading; a UTF-16 mark is cut off
    // before conversion, so the size stays 0 there.
    std::size_t markSize = 0;
    if (text.starts_with("\xEF\xBB\xBF")) {
        m_encoding = Encoding::Utf8;
        markSize = 3;
        m_isText = isUtf8(text.substr(markSize), stop);
    } else if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        m_encoding = Encoding::Utf8;
        std::optional<std::string> decoded = utf16ToUtf8(text.substr(2), text[0] == '\xFE', stop);
        m_isText = decoded.has_value();
        // From here `text` no longer matches `bytes` and must not be used.
        bytes = decoded ? std::move(*decoded) : std::string();
    }
    Fold &chosen = m_encoding == Encoding::Utf8 ? unicodeFold : fold;
    m_fold = chosen ? std::move(chosen) : Fold(asciiLower);
    // The fold is already set, so lookups in a rejected file still work and find nothing.
    if (!m_isText)
        return;
    // Copies of this object share the one string, so the views in their copied indexes stay valid.
    m_text = std::make_shared<const std::string>(std::move(bytes));
    read(std::string_view(*m_text).substr(markSize), keep, stop);
}

// What of the file to keep, its names folded as the file's names are.
class LanguageFile::Wanted
{
public:
    Wanted(const Keep &keep, const Fold &fold) : m_longest(keep.longestName)
    {
        for (const std::string &name : keep.sections)
            m_sections.insert(fold(name));
        for (const std::string &key : keep.keys)
            m_keys.insert(fold(key));
        for (const std::string &stem : keep.numbered)
            m_stems.push_back(fold(stem));
        // Stems alone still restrict the keys; only when both lists are empty does every key pass.
        m_everyKey = m_keys.empty() && m_stems.empty();
    }
    bool fits(std::string_view name) const { return name.size() <= m_longest; }
    bool section(const std::string &folded) const
    {
        return m_sections.empty() || m_sections.contains(folded);
    }
    bool key(const std::string &folded) const
    {
        if (m_everyKey || m_keys.contains(folded))
            return true;
        for (const std::string &stem : m_stems) {
            // The 2 stands for at least one digit and the "]". With stem "item[", "item[12]"
            // leaves the digits "12" and "item[0]" passes, while "item[]" is too short and
            // "item[07]" fails on its leading zero.
            if (folded.size() < stem.size() + 2 || !folded.starts_with(stem) || folded.back() != ']')
                continue;
            const std::string_view digits(folded.data() + stem.size(), folded.size() - stem.size() - 1);
            if ((digits.size() == 1 || digits.front() != '0') &&
                std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return true;
        }
        return false;
    }

private:
    std::size_t m_longest;
    std::unordered_set<std::string> m_sections, m_keys;
    std::vector<std::string> m_stems;
    bool m_everyKey;
};

void LanguageFile::read(std::string_view bytes, const Keep &keep, const std::atomic<bool> *stop)
{
    const Wanted wanted(keep, m_fold);
    if (const void *nul = bytes.empty() ? nullptr : std::memchr(bytes.data(), '\0', bytes.size()))
        bytes = bytes.substr(0, std::size_t(static_cast<const char *>(nul) - bytes.data()));

    Section *current = nullptr;
    std::size_t pos = 0, nextLook = 0;
    while (pos < bytes.size()) {
        // Looked at only where a line starts, the first time before the first line. What is
        // indexed by then stays.
        if (stop && pos >= nextLook) {
            if (stop->load(std::memory_order_relaxed))
                return;
            nextLook = pos + LookEvery;
        }
        std::size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = bytes.size();
        const std::string_view line = bytes.substr(pos, end - pos);
        // In "a\r\nb" the line ends at 1 and the next starts at 3; a lone CR or LF moves on by
        // one. Without a final break pos ends one past the size, which ends the loop.
        pos = end + (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n' ? 2 : 1);

        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            // Cleared before the checks, so entries under a skipped or repeated section are
            // dropped rather than added to the section before it.
            current = nullptr;
            const std::string_view name = line.substr(1, line.size() - 2);
            if (!wanted.fits(name))
                continue; // never asked for: its entries are skipped
            std::string folded = m_fold(name);
            if (!wanted.section(folded))
                continue;
            const auto [it, isNew] = m_sections.try_emplace(std::move(folded));
            // The pointer survives later insertions, since an unordered_map does not move its
            // elements when it grows.
            if (isNew) // a later section of the same name is never consulted
                current = &it->second;
            continue;
        }
        if (!current)
            continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, eq);
        if (!wanted.fits(key))
            continue;
        std::string folded = m_fold(key);
        if (!wanted.key(folded))
            continue;
        // Duplicates are listed here, but only the first value is stored: under the ASCII fold,
        // "a=1" then "A=2" lists both keys and maps "a" to "1".
        current->keys.push_back(key);
        current->first.try_emplace(std::move(folded), line.substr(eq + 1));
    }
}

const LanguageFile::Section *LanguageFile::findSection(std::string_view name) const
{
    const auto it = m_sections.find(m_fold(name));
    return it == m_sections.end() ? nullptr : &it->second;
}

// A key with nothing after its "=" gives an empty view, not none, so lookup() returns an empty
// string for it instead of the fallback.
std::optional<std::string_view> LanguageFile::find(std::string_view section, std::string_view key) const
{
    const Section *s = findSection(section);
    if (!s)
        return std::nullopt;
    const auto it = s->first.find(m_fold(key));
    if (it == s->first.end())
        return std::nullopt;
    return it->second;
}

std::string LanguageFile::lookup(std::string_view section, std::string_view key,
                                 std::string_view fallback) const
{
    return std::string(find(section, key).value_or(fallback));
}

std::vector<std::string> LanguageFile::keys(std::string_view section) const
{
    std::vector<std::string> out;
    if (const Section *s = findSection(section))
        out.assign(s->keys.begin(), s->keys.end());
    return out;
}

// The map belongs to this object. A section that is there but has no kept entries gives an empty
// map, not null.
const LanguageFile::Entries *LanguageFile::entries(std::string_view section) const
{
    const Section *s = findSection(section);
    return s ? &s->first : nullptr;
}
