#pragma once
// The language-file reader: standard C++ over the file's bytes in memory. The rules, in order:
//  1. The bytes split into lines at CR, at LF and at CR LF; a byte 0 ends the text.
//  2. Nothing is trimmed anywhere: section names, keys and values are used exactly as they stand.
//  3. Empty lines and lines whose first character is ";" are ignored.
//  4. A line whose first character is "[" and last is "]" begins a section named by what lies between.
//  5. Every other line belongs to the latest section; lines before the first section are ignored.
//  6. In a section, the first "=" divides a line into key (before) and value (after, possibly empty or
//     holding more "="). A line without "=" is never found.
// A lookup takes the first section whose name matches, then the first entry in it whose key matches, under
// the caller's case folding (letter case is ignored as the user's locale does); later duplicates are never
// consulted. A byte-order mark is three ordinary bytes, so it spoils a first section line.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class LanguageFile
{
public:
    // Maps a name to the form in which names that count as equal are identical (e.g. lower case).
    using Fold = std::function<std::string(std::string_view)>;

    // `fold` defaults to ASCII lower case.
    explicit LanguageFile(std::string_view bytes, Fold fold = {});

    // The value of `key` in `section`, or `fallback` when the section or the key is not there.
    std::string lookup(std::string_view section, std::string_view key, std::string_view fallback) const;

    // The keys of the first section named `section`, in file order (duplicates included).
    std::vector<std::string> keys(std::string_view section) const;

    const Fold &fold() const { return m_fold; }

private:
    struct Entry
    {
        std::string key; // folded
        std::string originalKey;
        std::string value;
    };
    struct Section
    {
        std::string name; // folded
        std::vector<Entry> entries;
    };
    const Section *findSection(std::string_view name) const;

    Fold m_fold;
    std::vector<Section> m_sections;
};

std::string asciiLower(std::string_view text);
