#pragma once
// The program's one character set: Windows-1252, with its five unassigned codes (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) given the C1 control characters of the same number, so every byte 0-255 is exactly one character
// and back. Nothing else in the program converts between bytes and characters.

#include <cstdint>

namespace CodePage {

// The character (a UTF-16 code unit; every character of the set is in the BMP) that byte `b` stands for.
char16_t toChar(std::uint8_t b);

// The byte for character `c`, or '?' when the set has no such character.
std::uint8_t toByte(char32_t c);

// True when `c` is a character of the set.
bool contains(char32_t c);

} // namespace CodePage
