/*
 * Checks that reserveLarge leaves sufficient storage alone, replaces smaller storage without
 * keeping its content, and on Linux marks big storage for huge pages. The last is read back from
 * the kernel's list of the process's mappings.
 */
#include "LargeBuffer.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

TEST(reserveLarge, KeepsStorageThatIsLargeEnough)
{
    std::string buffer(1000, 'x');
    // The capacity is well above the length, so the request must be measured against the capacity.
    buffer.reserve(5000);
    const char *storage = buffer.data();
    reserveLarge(buffer, 5000);
    EXPECT_EQ(buffer.data(), storage);
    EXPECT_EQ(buffer, std::string(1000, 'x'));
}

TEST(reserveLarge, ReplacesStorageThatIsTooSmall)
{
    std::string buffer = "old content";
    reserveLarge(buffer, 100000);
    EXPECT_GE(buffer.capacity(), 100000u);
    EXPECT_TRUE(buffer.empty());
}

// The flags of the mapping that holds `address`, from /proc/self/smaps ("hg": marked for huge pages).
std::string mappingFlags(const void *address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t begin = 0, end = 0;
        char dash = 0;
        std::istringstream range(line);
        // A heading starts with a range such as 7f00-7f10 and has its first colon, if any, after a
        // space. In a field line such as "Size: 4 kB" the colon comes first.
        if (range >> std::hex >> begin >> dash >> end && dash == '-' && line.find(':') > line.find(' '))
            inside = begin <= at && at < end;
        else if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return {};
}

TEST(reserveLarge, MarksLargeStorageForHugePages)
{
#ifndef __linux__
    GTEST_SKIP() << "huge pages are asked for on Linux only";
#endif
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage"))
        GTEST_SKIP() << "this system has no transparent huge pages";
    std::string buffer;
    reserveLarge(buffer, std::size_t{64} << 20);
    // Looks 32 MiB in, since the ends of the storage need not fall on page borders.
    const std::string flags = mappingFlags(buffer.data() + (std::size_t{32} << 20));
    ASSERT_FALSE(flags.empty());
    EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;

    std::string small;
    reserveLarge(small, std::size_t{1} << 20); // too small to be worth it
    EXPECT_EQ(mappingFlags(small.data()).find(" hg"), std::string::npos);
}

} // namespace
