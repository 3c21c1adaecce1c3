#pragma once
// The program's one character set: the system's 8-bit code page, chosen once at start-up from the locale's
// language (Windows-1251 for Cyrillic languages, 1250 Central European, 1253 Greek, 1254 Turkish, 1255
// Hebrew, 1256 Arabic, 1257 Baltic, 1258 Vietnamese, 874 Thai, Windows-1252 for every other language).
// A byte n that the set leaves undefined stands for U+00nn, so every byte 0-255 is exactly one character and
// back. Nothing else in the program converts between bytes and characters. Standard C++ only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace CodePage {

enum class Set : std::uint16_t {
    Windows874 = 874,
    Windows1250 = 1250,
    Windows1251 = 1251,
    Windows1252 = 1252,
    Windows1253 = 1253,
    Windows1254 = 1254,
    Windows1255 = 1255,
    Windows1256 = 1256,
    Windows1257 = 1257,
    Windows1258 = 1258,
};

// The set of a locale name such as "ru_RU.UTF-8" or "sr_RS@latin": its language decides, whether or not the
// system has that locale installed. "C", "POSIX", an empty name and every language without a set of its own
// (those whose system code page is multi-byte among them) give Windows-1252.
Set setForLocale(std::string_view locale);
// The set of a Windows ANSI code page: that code page when it is one of the sets, else Windows-1252 (as for
// 65001, UTF-8, and the double-byte pages of Chinese, Japanese and Korean).
Set setForCodePage(unsigned codePage);
// The locale name in force: the first of LC_ALL, LC_CTYPE and LANG that is set and not empty, else "".
std::string localeFromEnvironment();
// "Windows-1251", "Windows-874", ...
std::string name(Set set);

// The set that every conversion below uses from now on; Windows-1252 until one is selected.
void select(Set set);
Set selected();

// The character (a UTF-16 code unit; every character of every set is in the BMP) that byte `b` stands for.
char16_t toChar(std::uint8_t b);

// True when `c` is a character of the set.
bool contains(char32_t c);

// The byte of character `c`, or '?' when the set has no such character.
std::uint8_t toByte(char32_t c);

// True when byte `b` stands for a letter or a digit (of any script the set holds) or "_": a word character.
bool isWordByte(std::uint8_t b);

// What the text engine needs to know of a byte's character, as bits.
enum Trait : std::uint8_t {
    Extends = 1,     // a combining mark: one character cluster with the character before it
    RightToLeft = 2, // a strong right-to-left character (Hebrew, Arabic)
    LeftToRight = 4, // a strong left-to-right character (Latin, Thai, ...)
    NeedsEngine = 8, // must be ordered, joined or shaped: a right-to-left letter, a mark, a format character
};
std::uint8_t traits(std::uint8_t b);
// The most combining marks that one character cluster takes in: a longer run of marks is cut into clusters
// of this many, so that a step never reads far.
constexpr std::size_t MaxClusterMarks = 64;
// True for the control bytes, 0x00-0x1F and 0x7F, the same in every set: a mark after one starts a cluster
// of its own.
constexpr bool isControlByte(std::uint8_t b)
{
    return b < 0x20 || b == 0x7F;
}
// Whether any byte of the set needs the text engine: false for the sets of Latin, Cyrillic and Greek
// letters with no combining marks, whose text is always drawn a cell a byte.
bool anyNeedsEngine();

// Appends what character `c` becomes: its byte; else, when a short sequence of the set's characters is
// canonically equivalent to it, that sequence (a base letter precomposed as far as the set holds it, then
// combining marks: Vietnamese "ờ" becomes "ơ" and a combining grave under Windows-1258); else '?'.
void appendBytes(char32_t c, std::string &out);

} // namespace CodePage
