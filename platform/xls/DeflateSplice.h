#pragma once
// One text replaced in a raw deflate stream (a zip part) without deflating
// the whole stream again. The stream is inflated once; the compressed bytes
// up to the last block boundary before the text are kept as they stand, and
// only what follows is deflated anew: a new deflate stream that starts with
// the kept bits of the boundary's byte, with the 32 KiB of text before the
// boundary as its dictionary. A text near the end of a large part (a sheet's
// list of merged areas after its rows) then costs an inflate of the part and
// a deflate of its tail, not a deflate of the whole part.
//
// The kept bytes are read again from the old stream when the part is
// written; the new tail is held in memory.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class TDeflateSplice {
public:
    // Reads up to `length` bytes of the old stream into `data`: the count
    // read, 0 at its end, -1 on an error.
    using TReader = std::function<int64_t(char *data, size_t length)>;

    // Scans the old stream from `read` and replaces the first `from` by `to`,
    // deflating the tail at `level`. Raises EWorkbookError when the stream is
    // broken, ends early or holds no `from`.
    TDeflateSplice(const TReader &read, const std::string &from, const std::string &to, int level);

    // The bytes at the start of the old stream that the new one keeps.
    uint64_t KeptBytes() const { return m_kept; }
    // The new stream's bytes after the kept ones.
    const std::string &Tail() const { return m_tail; }
    uint64_t CompressedSize() const { return m_kept + m_tail.size(); }
    // The new text's size and CRC-32.
    uint64_t Size() const { return m_size; }
    uint32_t Crc() const { return m_crc; }

private:
    uint64_t m_kept = 0;
    std::string m_tail;
    uint64_t m_size = 0;
    uint32_t m_crc = 0;
};
