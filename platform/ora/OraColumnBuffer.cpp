#include "ora/OraColumnBuffer.h"

#include "rtl/HugePages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

namespace OraColumnMemory {

namespace {

// Rooms from this size on are mapped: below it the heap serves them well and
// a mapping would cost more than the copies it saves. From a huge page on
// they are whole huge pages (see HugePages).
constexpr std::size_t kMappedBytes = std::size_t(256) << 10;

bool Mapped(std::size_t room)
{
    return room >= kMappedBytes;
}

std::size_t PageRounded(std::size_t bytes)
{
    static const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

void *Map(std::size_t bytes)
{
    void *data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        throw std::bad_alloc();
    return data;
}

} // namespace

void *Resize(void *data, std::size_t used, std::size_t room, std::size_t &bytes)
{
    if (!Mapped(bytes)) {
        if (Mapped(room)) {
            // Smaller than mapped rooms are: back to the heap.
            void *smaller = std::malloc(bytes);
            if (!smaller)
                throw std::bad_alloc();
            std::memcpy(smaller, data, std::min(used, bytes));
            Free(data, room);
            return smaller;
        }
        void *resized = std::realloc(data, bytes);
        if (!resized)
            throw std::bad_alloc();
        return resized;
    }
    if (HugePages::Large(bytes)) {
        bytes = HugePages::Rounded(bytes);
        if (HugePages::Large(room))
            return HugePages::Remap(data, room, bytes);
        // The values so far are copied into the first huge room: moved, their
        // small pages would keep that room from taking huge ones.
        void *const huge = HugePages::Map(bytes);
        if (used > 0)
            std::memcpy(huge, data, used);
        Free(data, room);
        return huge;
    }
    bytes = PageRounded(bytes);
    if (Mapped(room)) {
        // The kernel moves the pages to the new room: nothing is copied.
        void *moved = mremap(data, room, bytes, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED)
            throw std::bad_alloc();
        return moved;
    }
    void *mapped = Map(bytes);
    if (used > 0)
        std::memcpy(mapped, data, used);
    std::free(data);
    return mapped;
}

void Free(void *data, std::size_t room)
{
    if (!data)
        return;
    if (HugePages::Large(room))
        HugePages::Unmap(data, room);
    else if (Mapped(room))
        munmap(data, room);
    else
        std::free(data);
}

void GiveBack(void *data, std::size_t used, std::size_t room)
{
    if (!data || !HugePages::Large(room))
        return;
    const std::size_t kept = PageRounded(used);
    if (kept < room)
        madvise(static_cast<char *>(data) + kept, room - kept, MADV_DONTNEED);
}

} // namespace OraColumnMemory
