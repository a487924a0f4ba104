#include "ora/OraColumnBuffer.h"

#include "rtl/HugePages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

namespace OraColumnMemory {

namespace {

// Rooms from this size on are mapped: below it the heap serves them well and
// a mapping would cost more than the copies it saves. A mapped room is whole
// huge pages (see HugePages), at least one: a column that has come this far
// is usually a large result's, and growing it through rooms of small pages
// first (256 KB, 512 KB, 1 MB) cost a fault for every 4 KiB of them, about
// 450 a column. A room of this size that stays short gives back its empty
// pages once complete (GiveBack).
constexpr std::size_t kMappedBytes = std::size_t(256) << 10;

bool Mapped(std::size_t room)
{
    return room >= kMappedBytes;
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
    bytes = HugePages::Rounded(bytes);
    // The kernel moves the pages to the new room: nothing is copied.
    if (Mapped(room))
        return HugePages::Remap(data, room, bytes);
    // The values so far are copied into the first mapped room: moved, their
    // small pages would keep that room from taking huge ones.
    void *const huge = HugePages::Map(bytes);
    if (used > 0)
        std::memcpy(huge, data, used);
    std::free(data);
    return huge;
}

void Free(void *data, std::size_t room)
{
    if (!data)
        return;
    if (Mapped(room))
        HugePages::Unmap(data, room);
    else
        std::free(data);
}

void GiveBack(void *data, std::size_t used, std::size_t room)
{
    if (!data || !Mapped(room))
        return;
    static const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t kept = (used + page - 1) / page * page;
    if (kept < room)
        madvise(static_cast<char *>(data) + kept, room - kept, MADV_DONTNEED);
}

} // namespace OraColumnMemory
