#include "LargeBuffer.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr std::uintptr_t HugePage = std::uintptr_t{2} << 20;

void adviseHugePages([[maybe_unused]] char *data, [[maybe_unused]] std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only whole huge pages inside the storage; the advice is a hint, so a refusal changes nothing.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + HugePage - 1) & ~(HugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(HugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

} // namespace

void reserveLarge(std::string &buffer, std::size_t size)
{
    if (buffer.capacity() >= size)
        return;
    std::string fresh;
    fresh.reserve(size);
    if (size >= 2 * HugePage)
        adviseHugePages(fresh.data(), fresh.capacity());
    buffer.swap(fresh);
}
