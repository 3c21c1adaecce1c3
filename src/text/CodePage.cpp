/*
 * Chooses one 8-bit character set and converts bytes and characters through its tables. A locale
 * name or code page number is mapped to a Set, and select makes that the current one for every
 * conversion that follows. Bytes become characters by indexing the set's upper half; characters
 * become bytes through a reverse table built on first need. All conversions share the object
 * behind current(), so select has to come before other threads start converting.
 */
#include "CodePage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <span>

namespace {

// A character the set lacks, with the one to four bytes of the set that stand for it.
struct Equivalent
{
    char32_t character;
    std::uint8_t length;
    std::uint8_t bytes[4];
};

#include "CodePageTables.inc"

struct SetData
{
    CodePage::Set set;
    const char16_t *high; // bytes 0x80-0xFF; 0x00-0x7F are ASCII in every set
    // Must be sorted by character: appendBytes finds its entry by binary search.
    std::span<const Equivalent> equivalents;
    const std::uint8_t *word;   // one bit per byte
    const std::uint8_t *traits; // CodePage::Trait bits, per byte
};

// Windows1252 has to stay at index 3, which dataOf falls back on.
constexpr SetData Sets[] = {
    {CodePage::Set::Windows874, High874, Equivalents874, Word874, Traits874},
    {CodePage::Set::Windows1250, High1250, Equivalents1250, Word1250, Traits1250},
    {CodePage::Set::Windows1251, High1251, Equivalents1251, Word1251, Traits1251},
    {CodePage::Set::Windows1252, High1252, Equivalents1252, Word1252, Traits1252},
    {CodePage::Set::Windows1253, High1253, Equivalents1253, Word1253, Traits1253},
    {CodePage::Set::Windows1254, High1254, Equivalents1254, Word1254, Traits1254},
    {CodePage::Set::Windows1255, High1255, Equivalents1255, Word1255, Traits1255},
    {CodePage::Set::Windows1256, High1256, Equivalents1256, Word1256, Traits1256},
    {CodePage::Set::Windows1257, High1257, Equivalents1257, Word1257, Traits1257},
    {CodePage::Set::Windows1258, High1258, Equivalents1258, Word1258, Traits1258},
};

const SetData &dataOf(CodePage::Set set)
{
    for (const SetData &data : Sets)
        if (data.set == set)
            return data;
    return Sets[3];
}

// The selected set, with the reverse of its table for every BMP character: the byte plus one, 0 when the
// set lacks the character. Pasting megabytes looks up every character, so this is one index, no search; the
// table is made when first needed (start-up needs none), once, whichever thread asks.
class Current
{
public:
    const SetData *data = nullptr;
    bool needsEngine = false; // whether any byte of the set needs the text engine: asked for every row drawn

    explicit Current(const SetData &d)
        : data(&d), needsEngine(std::any_of(d.traits, d.traits + 256,
                                            [](std::uint8_t bits) { return bits & CodePage::NeedsEngine; }))
    {
    }
    // Storing the byte plus one keeps byte 0 apart from "not in the set": U+0000 holds 1 and "A"
    // (0x41) holds 0x42, while entries never written stay 0 from make_unique. The reference is
    // good only until select replaces this object.
    const std::array<std::uint16_t, 0x10000> &reverse() const
    {
        std::call_once(m_made, [this] {
            m_reverse = std::make_unique<std::array<std::uint16_t, 0x10000>>();
            auto &table = *m_reverse;
            for (unsigned b = 0; b < 0x80; ++b)
                table[b] = std::uint16_t(b + 1);
            for (unsigned b = 0x80; b < 0x100; ++b)
                table[data->high[b - 0x80]] = std::uint16_t(b + 1);
        });
        return *m_reverse;
    }

private:
    mutable std::once_flag m_made;
    mutable std::unique_ptr<std::array<std::uint16_t, 0x10000>> m_reverse;
};

// Made on first use, so a conversion that runs before any select already finds Windows-1252. It
// returns the pointer itself by reference so that select can replace what it holds.
std::unique_ptr<Current> &current()
{
    static std::unique_ptr<Current> set = std::make_unique<Current>(dataOf(CodePage::Set::Windows1252));
    return set;
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

namespace CodePage {

Set setForLocale(std::string_view locale)
{
    // language[_territory][.codeset][@modifier]
    const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
    std::string lang;
    for (char c : language)
        lang += lower(c);
    std::string modifier;
    if (const auto at = locale.find('@'); at != std::string_view::npos)
        for (char c : locale.substr(at + 1, locale.find('.', at) - at - 1))
            modifier += lower(c);

    struct Rule
    {
        const char *languages;
        Set set;
    };
    static constexpr Rule Rules[] = {
        {" ru uk be bg mk sr ", Set::Windows1251},
        {" pl cs sk hu hr sl ro sq bs ", Set::Windows1250},
        {" el ", Set::Windows1253},
        {" tr az ", Set::Windows1254},
        {" he iw ", Set::Windows1255},
        {" ar fa ur ", Set::Windows1256},
        {" et lv lt ", Set::Windows1257},
        {" vi ", Set::Windows1258},
        {" th ", Set::Windows874},
    };
    // Has to come before the table, which would send every "sr" to Windows-1251.
    if (lang == "sr" && modifier == "latin")
        return Set::Windows1250;
    if (lang.empty())
        return Set::Windows1252;
    // The spaces make only whole entries match. Without them the locale "C", lowered to "c", would
    // be found inside "cs" and get Windows-1250.
    const std::string word = ' ' + lang + ' ';
    for (const Rule &rule : Rules)
        if (std::string_view(rule.languages).find(word) != std::string_view::npos)
            return rule.set;
    return Set::Windows1252;
}

Set setForCodePage(unsigned codePage)
{
    switch (codePage) {
    case 874:
    case 1250:
    case 1251:
    case 1252:
    case 1253:
    case 1254:
    case 1255:
    case 1256:
    case 1257:
    case 1258:
        // The cast works because each Set has its code page number as its value; name relies on
        // the same.
        return Set(codePage);
    default:
        return Set::Windows1252;
    }
}

std::string localeFromEnvironment()
{
    for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char *value = std::getenv(variable); value && *value)
            return value;
    return {};
}

std::string name(Set set)
{
    return "Windows-" + std::to_string(unsigned(set));
}

void select(Set set)
{
    // Selecting the set already in use keeps its reverse table; any other choice destroys the old
    // object and leaves the new table to be built when first needed.
    if (current()->data->set != set)
        current() = std::make_unique<Current>(dataOf(set));
}

Set selected()
{
    return current()->data->set;
}

char16_t toChar(std::uint8_t b)
{
    return b < 0x80 ? char16_t(b) : current()->data->high[b - 0x80];
}

bool contains(char32_t c)
{
    // The range test comes first because the table ends at U+FFFF.
    return c < 0x10000 && current()->reverse()[c] != 0;
}

std::uint8_t toByte(char32_t c)
{
    return contains(c) ? std::uint8_t(current()->reverse()[c] - 1) : std::uint8_t('?');
}

bool isWordByte(std::uint8_t b)
{
    // Eight bytes share one entry, lowest bit first: "_" is 95, so its answer is bit 7 of entry
    // 11.
    return (current()->data->word[b / 8] >> (b % 8)) & 1;
}

std::uint8_t traits(std::uint8_t b)
{
    return current()->data->traits[b];
}

bool anyNeedsEngine()
{
    return current()->needsEngine;
}

void appendBytes(char32_t c, std::string &out)
{
    if (contains(c)) {
        out += char(current()->reverse()[c] - 1);
        return;
    }
    const auto equivalents = current()->data->equivalents;
    // lower_bound gives the first entry not below `c`, which may be a later character or the end,
    // so both are checked before its bytes are used.
    const auto it = std::lower_bound(equivalents.begin(), equivalents.end(), c,
                                     [](const Equivalent &e, char32_t key) { return e.character < key; });
    if (it != equivalents.end() && it->character == c)
        out.append(reinterpret_cast<const char *>(it->bytes), it->length);
    else
        out += '?';
}

} // namespace CodePage
