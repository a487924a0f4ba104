#pragma once
// The growing storage of a fetched column (kinds, values, characters): an
// array of plain values that grows without copying once it is large. A
// result's size is known only at its end, so its columns grow as rows come;
// a vector doubling its room copies all it holds and touches fresh pages for
// the copy each time. Past a few hundred kilobytes the room is mapped memory
// in huge pages, whose pages the kernel moves to the larger room as they are
// (no copy, and a fault for each 2 MiB written rather than each 4 KiB).

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>

namespace OraColumnMemory {

// Room of `bytes` bytes for a buffer of `room` bytes at `data` (null when
// none) whose first `used` bytes are kept; `bytes` becomes the room actually
// given (a mapped room is at least a huge page, and page-rounded). Throws std::bad_alloc when out of memory.
void *Resize(void *data, std::size_t used, std::size_t room, std::size_t &bytes);
void Free(void *data, std::size_t room);
// Gives the memory of a mapped room's pages past its first `used` bytes back
// to the system (the room stays; those pages read as zeros if written again).
void GiveBack(void *data, std::size_t used, std::size_t room);

} // namespace OraColumnMemory

template <typename T>
class TOraColumnBuffer {
    static_assert(std::is_trivially_copyable_v<T>, "the buffer moves its values as bytes");

public:
    TOraColumnBuffer() = default;
    TOraColumnBuffer(const TOraColumnBuffer &other) { append(other.begin(), other.end()); }
    TOraColumnBuffer(TOraColumnBuffer &&other) noexcept { swap(other); }
    TOraColumnBuffer &operator=(TOraColumnBuffer other) noexcept
    {
        swap(other);
        return *this;
    }
    ~TOraColumnBuffer() { OraColumnMemory::Free(m_data, m_room * sizeof(T)); }

    void swap(TOraColumnBuffer &other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_room, other.m_room);
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T *data() { return m_data; }
    const T *data() const { return m_data; }
    T *begin() { return m_data; }
    T *end() { return m_data + m_size; }
    const T *begin() const { return m_data; }
    const T *end() const { return m_data + m_size; }
    T &operator[](std::size_t i) { return m_data[i]; }
    const T &operator[](std::size_t i) const { return m_data[i]; }
    T &back() { return m_data[m_size - 1]; }

    void reserve(std::size_t count)
    {
        if (count > m_room)
            setRoom(count);
    }
    void push_back(T value)
    {
        if (m_size == m_room)
            grow(m_size + 1);
        m_data[m_size++] = value;
    }
    // Appends [first, last), each value converted to T (bytes widened to
    // characters, say).
    template <typename It>
    void append(It first, It last)
    {
        const std::size_t count = std::size_t(last - first);
        if (m_size + count > m_room)
            grow(m_size + count);
        std::copy(first, last, m_data + m_size);
        m_size += count;
    }
    // Values from `at` on move up to make room for `values`.
    void insert(std::size_t at, std::initializer_list<T> values)
    {
        const std::size_t count = values.size();
        if (m_size + count > m_room)
            grow(m_size + count);
        std::memmove(m_data + at + count, m_data + at, (m_size - at) * sizeof(T));
        std::copy(values.begin(), values.end(), m_data + at);
        m_size += count;
    }
    // Room for `count` more values at the end, not yet set: the caller writes
    // them (and may give back what it did not use with resize).
    T *extend(std::size_t count)
    {
        if (m_size + count > m_room)
            grow(m_size + count);
        T *room = m_data + m_size;
        m_size += count;
        return room;
    }
    // New values are zero.
    void resize(std::size_t count)
    {
        if (count > m_room)
            grow(count);
        if (count > m_size)
            std::memset(static_cast<void *>(m_data + m_size), 0, (count - m_size) * sizeof(T));
        m_size = count;
    }
    // Every value `value`, `count` of them.
    void assign(std::size_t count, T value)
    {
        m_size = 0;
        reserve(count);
        std::fill(m_data, m_data + count, value);
        m_size = count;
    }
    // Frees the room too.
    void release() { TOraColumnBuffer().swap(*this); }
    // Lets the system have the memory of the room past the values (a huge
    // page is backed whole once written into; the last one is mostly empty).
    void giveBackRoom() { OraColumnMemory::GiveBack(m_data, m_size * sizeof(T), m_room * sizeof(T)); }

private:
    void grow(std::size_t needed) { setRoom(std::max({needed, 2 * m_room, std::size_t(16)})); }
    void setRoom(std::size_t count)
    {
        std::size_t bytes = count * sizeof(T);
        m_data = static_cast<T *>(OraColumnMemory::Resize(m_data, m_size * sizeof(T), m_room * sizeof(T), bytes));
        m_room = bytes / sizeof(T);
    }

    T *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_room = 0;
};
