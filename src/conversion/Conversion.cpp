#include "Conversion.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

// The SIMD paths; building with ZERONE_NO_SIMD takes the scalar ones everywhere (the tests run both).
#if defined(__SSE2__) && !defined(ZERONE_NO_SIMD)
#define ZERONE_SSE2 1
#include <emmintrin.h>
#endif

namespace {

// For each byte value, its 8 digits laid out in memory in reading order.
constexpr std::array<std::array<char, 8>, 256> makeDigitTable()
{
    std::array<std::array<char, 8>, 256> table{};
    for (int value = 0; value < 256; ++value)
        for (int bit = 0; bit < 8; ++bit)
            table[value][bit] = (value >> (7 - bit)) & 1 ? '1' : '0';
    return table;
}

constexpr auto DigitTable = makeDigitTable();

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "the conversion reads eight characters as one integer and needs a plain byte order");

// Eight characters as one integer, the first character in the low byte, whatever the machine's order.
std::uint64_t load64(const char *p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

// Eight characters (as load64 gives them, first character in the low byte) to the byte they spell:
// 0x80 in each lane that holds '1', then the eight flags gathered into one byte, first lane topmost.
// The multiplier puts lane i's flag at bit 63 - i; no two partial products meet, so nothing carries.
std::uint8_t groupValue(std::uint64_t chars)
{
    constexpr std::uint64_t ones = 0x3131313131313131ULL;
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    constexpr std::uint64_t high = 0x8080808080808080ULL;
    const std::uint64_t diff = chars ^ ones; // lane is 0 exactly where the character is '1'
    const std::uint64_t nonzero = ((diff & low7) + low7) | diff; // high bit set in every non-zero lane
    const std::uint64_t isOne = ~nonzero & high;
    return static_cast<std::uint8_t>(((isOne >> 7) * 0x8040201008040201ULL) >> 56);
}

#if defined(ZERONE_SSE2)
constexpr std::array<std::uint8_t, 256> makeBitReversal()
{
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v)
        for (int bit = 0; bit < 8; ++bit)
            if (v & (1 << bit))
                table[v] |= static_cast<std::uint8_t>(0x80 >> bit);
    return table;
}

constexpr auto BitReversal = makeBitReversal();
#endif

#if defined(ZERONE_SSE2)
// Sixteen bytes to their 128 digits: each byte is spread over eight lanes, each lane keeps one bit
// (most significant first), and a set bit becomes '1', a clear one '0'.
void encodeSixteen(const char *src, char *dst)
{
    const __m128i bits = _mm_set_epi8(1, 2, 4, 8, 16, 32, 64, char(128), 1, 2, 4, 8, 16, 32, 64, char(128));
    const __m128i zeros = _mm_set1_epi8('0');
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
    const __m128i pairs[2] = {_mm_unpacklo_epi8(bytes, bytes), _mm_unpackhi_epi8(bytes, bytes)};
    for (int p = 0; p < 2; ++p) {
        const __m128i quads[2] = {_mm_unpacklo_epi16(pairs[p], pairs[p]),
                                  _mm_unpackhi_epi16(pairs[p], pairs[p])};
        for (int q = 0; q < 2; ++q) {
            const __m128i eights[2] = {_mm_unpacklo_epi32(quads[q], quads[q]),
                                       _mm_unpackhi_epi32(quads[q], quads[q])};
            for (int e = 0; e < 2; ++e) {
                const __m128i set = _mm_cmpeq_epi8(_mm_and_si128(eights[e], bits), bits); // 0xFF where set
                _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_sub_epi8(zeros, set));
                dst += 16;
            }
        }
    }
}
#endif

// Decodes `digits` (no spaces, a multiple of 8 long) into `dst`, dropping zero groups; returns the count.
std::size_t decodeGroups(const char *digits, std::size_t length, char *dst)
{
    std::size_t written = 0;
    std::size_t i = 0;
#if defined(ZERONE_SSE2)
    // Sixteen characters at once: one flag bit per '1', first character in bit 0, so each byte of the
    // mask is a group with its bits in reverse order.
    const __m128i one = _mm_set1_epi8('1');
    for (; i + 16 <= length; i += 16) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(digits + i));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, one)));
        const std::uint8_t first = BitReversal[mask & 0xFF];
        const std::uint8_t second = BitReversal[mask >> 8];
        dst[written] = static_cast<char>(first);
        written += first != 0;
        dst[written] = static_cast<char>(second);
        written += second != 0;
    }
#endif
    for (; i < length; i += 8) {
        const std::uint8_t v = groupValue(load64(digits + i));
        dst[written] = static_cast<char>(v);
        written += v != 0;
    }
    return written;
}

// Writes the digits of `count` bytes from `src` to `dst`.
void encodeInto(const char *src, std::size_t count, char *dst)
{
    std::size_t i = 0;
#if defined(ZERONE_SSE2)
    for (; i + 16 <= count; i += 16)
        encodeSixteen(src + i, dst + i * 8);
#endif
    for (; i < count; ++i)
        std::memcpy(dst + i * 8, DigitTable[static_cast<unsigned char>(src[i])].data(), 8);
}

// True when `input` lies, even partly, in the storage of `out`.
bool overlaps(std::string_view input, const ByteString &out)
{
    const auto inBegin = reinterpret_cast<std::uintptr_t>(input.data());
    const auto outBegin = reinterpret_cast<std::uintptr_t>(out.data());
    return inBegin < outBegin + out.capacity() + 1 && outBegin < inBegin + input.size();
}

} // namespace

namespace {

// Appends the digits of `input` to `out`, which has room for them. Digits go to a small buffer that stays
// in cache and then to the result in large appends: the result is written once, never zero-filled first.
void appendDigits(std::string_view input, ByteString &out)
{
    constexpr std::size_t ChunkBytes = 4096;
    char chunk[ChunkBytes * 8];
    for (std::size_t done = 0; done < input.size(); done += ChunkBytes) {
        const std::size_t count = std::min(ChunkBytes, input.size() - done);
        encodeInto(input.data() + done, count, chunk);
        out.append(chunk, count * 8);
    }
}

} // namespace

ByteString encodeDigits(std::string_view input)
{
    ByteString out;
    out.reserve(input.size() * 8);
    appendDigits(input, out);
    return out;
}

void encodeDigits(std::string_view input, ByteString &out)
{
    // Storage far larger than the result is given back rather than kept.
    constexpr std::size_t KeptSlack = std::size_t{1} << 20;
    const std::size_t needed = input.size() * 8;
    const bool fits = needed <= out.capacity() && out.capacity() - needed <= std::max(needed, KeptSlack);
    if (!fits || overlaps(input, out)) {
        ByteString fresh = encodeDigits(input);
        out.swap(fresh);
        return;
    }
    if (out.size() < needed) {
        // Storage that held less (or that nothing has touched yet) is written once, not zero-filled first.
        out.clear();
        appendDigits(input, out);
        return;
    }
    out.resize(needed); // within capacity and the old content: cannot fail, fills nothing
    encodeInto(input.data(), input.size(), out.data());
}

void encodedDigitsAt(std::string_view input, std::size_t pos, std::size_t count, char *out)
{
    // A partial byte at either end is taken from its eight digits; whole bytes in between go straight.
    while (count > 0 && pos % 8 != 0) {
        *out++ = DigitTable[static_cast<unsigned char>(input[pos / 8])][pos % 8];
        ++pos;
        --count;
    }
    const std::size_t whole = count / 8;
    encodeInto(input.data() + pos / 8, whole, out);
    out += whole * 8;
    pos += whole * 8;
    for (count -= whole * 8; count > 0; --count, ++pos)
        *out++ = DigitTable[static_cast<unsigned char>(input[pos / 8])][pos % 8];
}

std::optional<ByteString> decodeDigits(std::string_view input)
{
    // Typical input has no spaces at all; memchr finds that out far faster than counting.
    const bool hasSpaces = std::memchr(input.data(), ' ', input.size()) != nullptr;
    if (!hasSpaces) {
        if (input.size() % 8 != 0)
            return std::nullopt;
        ByteString out(input.size() / 8, '\0');
        out.resize(decodeGroups(input.data(), input.size(), out.data()));
        return out;
    }

    const auto spaces = static_cast<std::size_t>(std::count(input.begin(), input.end(), ' '));
    const std::size_t digits = input.size() - spaces;
    if (digits % 8 != 0)
        return std::nullopt;
    ByteString out(digits / 8, '\0');
    std::size_t written = 0;
    unsigned value = 0;
    int filled = 0;
    for (char c : input) {
        if (c == ' ')
            continue;
        value = (value << 1) | (c == '1');
        if (++filled == 8) {
            if (value != 0)
                out[written++] = static_cast<char>(value);
            value = 0;
            filled = 0;
        }
    }
    out.resize(written);
    return out;
}

void convertText(int kind, std::string_view input, ByteString &out)
{
    if (kind == KindText) {
        encodeDigits(input, out);
        return;
    }
    ByteString decoded = decodeDigits(input).value_or(ByteString{});
    out.swap(decoded);
}

ByteString convertText(int kind, std::string_view input)
{
    ByteString out;
    convertText(kind, input, out);
    return out;
}
