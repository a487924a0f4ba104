#include "rtl/HugePages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace HugePages {

std::size_t Rounded(std::size_t bytes)
{
    static const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    return bytes <= kHugePageBytes ? kHugePageBytes : (bytes + page - 1) / page * page;
}

void *Map(std::size_t bytes)
{
    const std::size_t size = Rounded(bytes);
    // One huge page more than needed, then the part before the boundary and
    // the rest after the block are given back.
    void *const mapped = mmap(nullptr, size + kHugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    char *const wide = static_cast<char *>(mapped);
    const std::size_t skip = (kHugePageBytes - std::uintptr_t(wide) % kHugePageBytes) % kHugePageBytes;
    char *const aligned = wide + skip;
    if (skip > 0)
        munmap(wide, skip);
    if (skip < kHugePageBytes)
        munmap(aligned + size, kHugePageBytes - skip);
    madvise(aligned, size, MADV_HUGEPAGE);
    return aligned;
}

void Unmap(void *data, std::size_t bytes)
{
    if (data)
        munmap(data, Rounded(bytes));
}

void *Remap(void *data, std::size_t bytes, std::size_t newBytes)
{
    const std::size_t size = Rounded(bytes);
    const std::size_t newSize = Rounded(newBytes);
    if (void *const resized = mremap(data, size, newSize, 0); resized != MAP_FAILED)
        return resized;
    void *const target = Map(newSize);
    void *const moved = mremap(data, size, newSize, MREMAP_MAYMOVE | MREMAP_FIXED, target);
    if (moved == MAP_FAILED) {
        munmap(target, newSize);
        throw std::bad_alloc();
    }
    // The moved mapping takes the old one's settings: huge pages are asked anew.
    madvise(moved, newSize, MADV_HUGEPAGE);
    return moved;
}

} // namespace HugePages
