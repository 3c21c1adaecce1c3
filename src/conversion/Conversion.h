#pragma once
// Text <-> binary digits. Every byte of a text is eight digits "0"/"1", most significant first.
// Pure functions over bytes: no allocation per character, no state, no failures but running out of memory.

#include "ByteString.h"

#include <optional>
#include <string>
#include <string_view>

// Kind selector indexes: 0 encodes; anything else (1, or -1 for no selection) decodes.
constexpr int KindText = 0;
constexpr int KindBinary = 1;

// Every byte of `input`, line-break bytes included, as 8 digits. Result length is 8 * input.size().
ByteString encodeDigits(std::string_view input);

// The same, written into `out` in place of its content. Storage `out` already has is reused when it is
// large enough (and not far too large), so converting again touches no fresh memory. Either `out` then
// holds the whole result, or (when memory runs out) it is left as it was. `input` may view `out` itself.
void encodeDigits(std::string_view input, ByteString &out);
// Digits [pos, pos + count) of the encoding of `input`, written to `out`; nothing is stored.
void encodedDigitsAt(std::string_view input, std::size_t pos, std::size_t count, char *out);

// Spaces (code 32, and only those) are removed first. If what remains is not a multiple of 8 long there is
// no result. Otherwise each group of 8 becomes one byte, its first character the most significant bit;
// every character but "1" reads as a zero bit, and groups of value 0 add nothing.
std::optional<ByteString> decodeDigits(std::string_view input);

// What Convert puts into the output area: the encoding for KindText, otherwise the decoding (empty when
// there is none).
ByteString convertText(int kind, std::string_view input);
// The same, into `out` as encodeDigits does.
void convertText(int kind, std::string_view input, ByteString &out);
