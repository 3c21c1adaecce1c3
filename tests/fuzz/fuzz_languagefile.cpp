// libFuzzer target for the language-file reader: any bytes are read without a crash or a sanitizer report,
// and lookups agree with what the reader listed.
#include "LanguageFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const LanguageFile file(bytes);
    for (const char *section : {"frmMain", "", "a"}) {
        for (const std::string &key : file.keys(section)) {
            // Every listed key is found: two different fallbacks cannot both come back.
            if (file.lookup(section, key, "\x01") == "\x01" && file.lookup(section, key, "\x02") == "\x02")
                std::abort();
        }
        (void)file.lookup(section, "frmMain.Button1.Caption", "");
    }
    return 0;
}
