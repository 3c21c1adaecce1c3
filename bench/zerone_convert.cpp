// Zerone's conversion as a whole process, for comparing with basenc like with like: reads standard input,
// writes its digits (or with -d the text they decode to) to standard output. Not installed.
// Usage: zerone_convert [-d] < in > out

#include "Conversion.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char **argv)
{
    const bool decode = argc > 1 && std::strcmp(argv[1], "-d") == 0;
#ifdef _WIN32
    // Bytes as they are: no line-break translation on either side.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    ByteString input;
    struct stat st{};
    if (fstat(0, &st) == 0 && S_ISREG(st.st_mode))
        input.reserve(std::size_t(st.st_size));
    char chunk[1 << 16];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0;)
        input.append(chunk, n);
    ByteString output;
    convertText(decode ? 1 : 0, input, output);
    return std::fwrite(output.data(), 1, output.size(), stdout) == output.size() ? 0 : 1;
}
