// Helper for the full-disk test: saves N bytes under a small file-size limit, as a full disk would stop
// the write, and prints the failure's message. Usage: savebytes_child PATH BYTES LIMIT
#include "SaveBytes.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    std::signal(SIGXFSZ, SIG_IGN); // the write then fails with EFBIG instead of killing the process
    const rlimit limit{rlim_t(std::atoll(argv[3])), rlim_t(std::atoll(argv[3]))};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
        saveBytes(QString::fromLocal8Bit(argv[1]), std::string(std::size_t(std::atoll(argv[2])), 'x'));
    } catch (const SaveError &failure) {
        std::puts(failure.what());
        return 1;
    }
    std::puts("saved");
    return 0;
}
