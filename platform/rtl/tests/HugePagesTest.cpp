#include "rtl/HugePages.h"
#include "rtl/testing/HugePageAdvice.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <vector>

namespace {

bool OnHugePageBoundary(const void *data)
{
    return std::uintptr_t(data) % HugePages::kHugePageBytes == 0;
}

void ExpectAskedForHugePages(const void *data)
{
    EXPECT_TRUE(OnHugePageBoundary(data));
    if (const std::optional<bool> asked = AskedForHugePages(data)) {
        EXPECT_TRUE(*asked);
    }
}

void Fill(std::uint64_t *data, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i)
        data[i] = i * 2654435761u;
}

void ExpectFilled(const std::uint64_t *data, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(data[i], i * 2654435761u) << i;
}

constexpr std::size_t kMiB = std::size_t(1) << 20;

// A block keeps what it holds when it grows (in place where it can, or its
// pages move when the addresses after it are taken) and when it shrinks; every block
// starts on a huge-page boundary and asks for huge pages.
TEST(HugePages, RemappedBlocksKeepTheirValues)
{
    for (const bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "the addresses after the block taken" : "free addresses after the block");
        const std::size_t bytes = 3 * kMiB;
        auto *data = static_cast<std::uint64_t *>(HugePages::Map(bytes));
        ExpectAskedForHugePages(data);
        Fill(data, 0, bytes / 8);
        void *wall = MAP_FAILED;
        if (blocked) {
            wall = mmap(reinterpret_cast<char *>(data) + HugePages::Rounded(bytes), 4096, PROT_READ,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
            ASSERT_NE(wall, MAP_FAILED);
        }
        auto *grown = static_cast<std::uint64_t *>(HugePages::Remap(data, bytes, 9 * kMiB));
        if (blocked) {
            EXPECT_NE(grown, data);
        }
        ExpectAskedForHugePages(grown);
        ExpectFilled(grown, bytes / 8);
        Fill(grown, bytes / 8, 9 * kMiB / 8);
        auto *shrunk = static_cast<std::uint64_t *>(HugePages::Remap(grown, 9 * kMiB, kMiB * 5 / 2));
        ExpectFilled(shrunk, kMiB * 5 / 2 / 8);
        HugePages::Unmap(shrunk, kMiB * 5 / 2);
        if (wall != MAP_FAILED)
            munmap(wall, 4096);
    }
}

// Containers on the allocator hold what a plain vector holds through growth
// from the heap into huge-page blocks and back; only the large blocks are
// mapped. Block lengths: three quarters of a huge page is large and is made
// a whole huge page; a longer block ends in small pages.
TEST(HugePages, AllocatorKeepsWhatAVectorKeeps)
{
    std::vector<std::uint64_t, THugePageAllocator<std::uint64_t>> values;
    std::vector<std::uint64_t> want;
    for (std::uint64_t i = 0; i < 700000; ++i) { // 5.6 MB
        values.push_back(i * 31);
        want.push_back(i * 31);
    }
    ASSERT_TRUE(std::equal(want.begin(), want.end(), values.begin(), values.end()));
    ExpectAskedForHugePages(values.data());
    values.resize(1000);
    values.shrink_to_fit();
    want.resize(1000);
    ASSERT_TRUE(std::equal(want.begin(), want.end(), values.begin(), values.end()));
    EXPECT_FALSE(OnHugePageBoundary(values.data()) && AskedForHugePages(values.data()).value_or(false));

    EXPECT_FALSE(HugePages::Large(HugePages::kHugePageBytes / 4 * 3 - 1));
    EXPECT_TRUE(HugePages::Large(HugePages::kHugePageBytes / 4 * 3));
    EXPECT_EQ(HugePages::Rounded(HugePages::kHugePageBytes / 4 * 3), HugePages::kHugePageBytes);
    EXPECT_EQ(HugePages::Rounded(HugePages::kHugePageBytes + 1), HugePages::kHugePageBytes + 4096);
}

} // namespace
