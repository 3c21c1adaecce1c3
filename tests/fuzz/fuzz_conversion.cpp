// libFuzzer target for the conversion: any bytes encode to eight digits each and decode back (zero bytes
// dropped), and any bytes read as digits decode exactly as a plain group-by-group reading does.
#include "Conversion.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// The rules without any speed: spaces out, groups of eight, a group of value 0 adds nothing.
std::optional<ByteString> plainDecode(std::string_view input)
{
    ByteString digits;
    for (char c : input)
        if (c != ' ')
            digits += c;
    if (digits.size() % 8 != 0)
        return std::nullopt;
    ByteString out;
    for (std::size_t i = 0; i < digits.size(); i += 8) {
        unsigned value = 0;
        for (std::size_t k = 0; k < 8; ++k) // the first the most significant; anything but "1" is a 0
            value = value * 2 + (digits[i + k] == '1' ? 1 : 0);
        if (value != 0)
            out += static_cast<char>(value);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);

    const ByteString digits = encodeDigits(bytes);
    check(digits.size() == 8 * size);
    check(digits.find_first_not_of("01") == ByteString::npos);
    ByteString withoutZeros;
    for (char c : bytes)
        if (c != '\0')
            withoutZeros += c;
    check(decodeDigits(digits) == withoutZeros);

    // Into storage that held something else, of every size relation the fuzzer finds.
    ByteString reused(bytes.substr(0, size / 2));
    reused.reserve(size * 8 + size % 97);
    encodeDigits(bytes, reused);
    check(reused == digits);

    check(decodeDigits(bytes) == plainDecode(bytes));
    check(decodeDigits(digits.substr(0, digits.size() / 2)) ==
          plainDecode(digits.substr(0, digits.size() / 2)));
    return 0;
}
