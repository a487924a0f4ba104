#pragma once
// Large blocks of memory that the system may back by huge pages. A large
// column of values (a fetched result, a data set's store) is written whole
// right after it is made; in small pages that costs a fault for every 4 KiB,
// which in a virtual machine costs more than filling the page. A large block
// is mapped on a huge-page boundary and asks for huge pages (a hint: where the
// system gives none on request it is an ordinary mapping); only its whole huge
// pages can be huge, so a block of three quarters of a huge page or more is
// made one huge page long (at most a third more than asked), and a longer one
// ends in small pages. Smaller blocks come from the heap.

#include <cstddef>
#include <memory>
#include <new>

namespace HugePages {

inline constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

inline bool Large(std::size_t bytes)
{
    return bytes >= kHugePageBytes / 4 * 3;
}

// The length of the mapping of a large block of `bytes`: at least a huge
// page, else whole small pages.
std::size_t Rounded(std::size_t bytes);

// A mapping of Rounded(bytes) on a huge-page boundary; throws std::bad_alloc.
void *Map(std::size_t bytes);
void Unmap(void *data, std::size_t bytes);
// A mapping from Map grown or shrunk to Rounded(bytes), its contents kept: in
// place where the addresses after it are free, else its pages move to a new
// mapping (nothing is copied). Throws std::bad_alloc (the old mapping stays).
void *Remap(void *data, std::size_t bytes, std::size_t newBytes);

} // namespace HugePages

// The allocator of containers whose large blocks come from HugePages.
template <typename T>
class THugePageAllocator {
public:
    using value_type = T;

    THugePageAllocator() = default;
    template <typename U>
    THugePageAllocator(const THugePageAllocator<U> &) noexcept
    {
    }

    T *allocate(std::size_t count)
    {
        const std::size_t bytes = count * sizeof(T);
        if (HugePages::Large(bytes))
            return static_cast<T *>(HugePages::Map(bytes));
        return std::allocator<T>().allocate(count);
    }
    void deallocate(T *data, std::size_t count) noexcept
    {
        const std::size_t bytes = count * sizeof(T);
        if (HugePages::Large(bytes))
            return HugePages::Unmap(data, bytes);
        std::allocator<T>().deallocate(data, count);
    }

    template <typename U>
    bool operator==(const THugePageAllocator<U> &) const noexcept
    {
        return true;
    }
};
