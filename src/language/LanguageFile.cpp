#include "LanguageFile.h"

#include <algorithm>
#include <cstring>

std::string asciiLower(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

LanguageFile::LanguageFile(std::string_view bytes, Fold fold)
    : m_fold(fold ? std::move(fold) : Fold(asciiLower))
{
    if (const void *nul = std::memchr(bytes.data(), '\0', bytes.size()))
        bytes = bytes.substr(0, std::size_t(static_cast<const char *>(nul) - bytes.data()));

    Section *current = nullptr;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = bytes.size();
        const std::string_view line = bytes.substr(pos, end - pos);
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
        current->entries.push_back({m_fold(key), std::string(key), std::string(line.substr(eq + 1))});
    }
}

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
