#pragma once
// The language-file reader: standard C++ over the file's bytes in memory.
// A file that begins with a byte-order mark is Unicode text, as editors mark it (UTF-8, UTF-16 LE or BE):
// it is read as UTF-8 without its mark, and must be valid in its encoding. Every other file is bytes of the
// system's code page, as they stand (a multi-byte letter is then several characters). The rules, in order:
//  1. The bytes split into lines at CR, at LF and at CR LF; a byte 0 ends the text.
//  2. Nothing is trimmed anywhere: section names, keys and values are used exactly as they stand.
//  3. Empty lines and lines whose first character is ";" are ignored.
//  4. A line whose first character is "[" and last is "]" begins a section named by what lies between.
//  5. Every other line belongs to the latest section; lines before the first section are ignored.
//  6. In a section, the first "=" divides a line into key (before) and value (after, possibly empty or
//     holding more "="). A line without "=" is never found.
// A lookup takes the first section whose name matches, then the first entry in it whose key matches, under
// the caller's case folding (letter case is ignored as the user's locale does); later duplicates are never
// consulted. The file is read once into an index of the sections and, in each, its keys, so that a lookup
// costs the same however long the file is; values stay where they are in the file's text.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What a reader keeps: the sections and entries that some lookup may ask for, so that a large file of
// things nobody asks for costs no memory beyond its text. Names are as the caller asks for them, folded
// by the file's fold. By default everything is kept.
struct LanguageFileKeep
{
    // The sections asked for; empty: every section.
    std::vector<std::string> sections;
    // The keys asked for in them, and the stems of numbered keys asked for (stem, an index in decimal
    // without leading zeros, "]"); both empty: every key.
    std::vector<std::string> keys, numbered;
    // No section name or key longer than this many bytes as written in the file is asked for: such a
    // name is skipped without being folded.
    std::size_t longestName = std::string_view::npos;
};

class LanguageFile
{
public:
    // Maps a name to the form in which names that count as equal are identical (e.g. lower case).
    using Fold = std::function<std::string(std::string_view)>;
    // What the texts of the file are: bytes of the code page, or UTF-8.
    enum class Encoding { CodePage, Utf8 };

    using Keep = LanguageFileKeep;

    // `fold` compares names of a code-page file, `unicodeFold` those of a Unicode one; both default to
    // ASCII lower case. The bytes are copied.
    explicit LanguageFile(std::string_view bytes, Fold fold = {}, Fold unicodeFold = {}, Keep keep = {});
    explicit LanguageFile(const char *bytes, Fold fold = {}, Fold unicodeFold = {}, Keep keep = {})
        : LanguageFile(std::string_view(bytes), std::move(fold), std::move(unicodeFold), std::move(keep))
    {
    }
    // The same over bytes it takes and keeps (its values are read from them where they stand). When `stop`
    // is set while it reads them (it is looked at after each mebibyte), the rest is not read.
    explicit LanguageFile(std::string &&bytes, Fold fold = {}, Fold unicodeFold = {}, Keep keep = {},
                          const std::atomic<bool> *stop = nullptr);

    Encoding encoding() const { return m_encoding; }
    // False for a file marked as Unicode that is not valid in its encoding: then it holds nothing.
    bool isText() const { return m_isText; }

    // The value of `key` in `section`, or `fallback` when the section or the key is not there.
    std::string lookup(std::string_view section, std::string_view key, std::string_view fallback) const;
    // The same without a copy: the value as it stands in the file, or none.
    std::optional<std::string_view> find(std::string_view section, std::string_view key) const;

    // The keys kept of the first section named `section`, in file order (duplicates included).
    std::vector<std::string> keys(std::string_view section) const;
    // Each folded key of the first section named `section` once, with its first value; none when there is
    // no such section.
    using Entries = std::unordered_map<std::string, std::string_view>;
    const Entries *entries(std::string_view section) const;

    const Fold &fold() const { return m_fold; }

private:
    struct Section
    {
        std::vector<std::string_view> keys; // as written, in file order
        Entries first;
    };
    class Wanted;
    void read(std::string_view text, const Keep &keep, const std::atomic<bool> *stop);
    const Section *findSection(std::string_view name) const;

    Fold m_fold;
    Encoding m_encoding = Encoding::CodePage;
    bool m_isText = true;
    std::shared_ptr<const std::string> m_text;           // what the index's names and values point into
    std::unordered_map<std::string, Section> m_sections; // by folded name: the first of each
};

std::string asciiLower(std::string_view text);
