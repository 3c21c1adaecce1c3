// Times encodeDigits and decodeDigits on a file's bytes, in memory, and writes both results so a script
// can compare them with other tools. Usage: bench_conversion TEXT DIGITS_OUT TEXT_OUT [repeats]
// Prints the median of the repeats, in seconds, of:
//   encode_seconds        encoding into the previous result's storage, as the window's Convert does
//   encode_fresh_seconds  encoding into a new string (every page of the result touched for the first time)
//   decode_seconds        decoding into a new string

#include "Conversion.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

namespace {

ByteString readFile(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const char *path, const ByteString &bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

template <typename F> double medianSeconds(int repeats, F work)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::cerr << "usage: bench_conversion TEXT DIGITS_OUT TEXT_OUT [repeats]\n";
        return 2;
    }
    const int repeats = argc > 4 ? std::atoi(argv[4]) : 5;
    const ByteString text = readFile(argv[1]);
    ByteString digits, decoded;
    const double fresh = medianSeconds(repeats, [&] { digits = encodeDigits(text); });
    const double encode = medianSeconds(repeats, [&] { encodeDigits(text, digits); });
    const double decode = medianSeconds(repeats, [&] { decoded = decodeDigits(digits).value_or(""); });
    writeFile(argv[2], digits);
    writeFile(argv[3], decoded);
    std::printf("encode_seconds %.6f\nencode_fresh_seconds %.6f\ndecode_seconds %.6f\n", encode, fresh,
                decode);
    return decoded == text ? 0 : 1;
}
