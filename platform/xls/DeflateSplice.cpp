#include "xls/DeflateSplice.h"

#include "xls/XlsTypes.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Raw deflate (no zlib header) with zlib's largest window, as zip parts are.
constexpr int kRawWindowBits = -15;
constexpr size_t kDictionaryBytes = size_t(1) << 15;
constexpr int kMemLevel = 8;
constexpr size_t kChunkBytes = size_t(1) << 16;

[[noreturn]] void Fail(const QString &what)
{
    throw EWorkbookError(QStringLiteral("TDeflateSplice.TDeflateSplice: %1").arg(what));
}

const Bytef *Bytes(const char *data)
{
    return reinterpret_cast<const Bytef *>(data);
}

// Whether `text` ends with the start of `from`: `from` may then begin before
// a block boundary and end after it.
bool EndsWithStartOf(const std::string &text, const std::string &from)
{
    for (size_t k = std::min(text.size(), from.size() - 1); k > 0; --k)
        if (text.compare(text.size() - k, k, from, 0, k) == 0)
            return true;
    return false;
}

// The last 32 KiB of `dictionary` followed by `more`.
void KeepLast(std::string &dictionary, const std::string &more)
{
    if (more.size() >= kDictionaryBytes) {
        dictionary.assign(more, more.size() - kDictionaryBytes, kDictionaryBytes);
        return;
    }
    dictionary += more;
    if (dictionary.size() > kDictionaryBytes)
        dictionary.erase(0, dictionary.size() - kDictionaryBytes);
}

// inflate() stopped after the end of a block that is not the stream's last:
// a new block starts here.
bool AtBoundary(const z_stream &stream)
{
    return (stream.data_type & 128) && !(stream.data_type & 64);
}

class TInflater {
public:
    TInflater()
    {
        if (inflateInit2(&m_stream, kRawWindowBits) != Z_OK)
            Fail(QStringLiteral("no memory to inflate the old part"));
    }
    ~TInflater() { inflateEnd(&m_stream); }
    TInflater(const TInflater &) = delete;
    TInflater &operator=(const TInflater &) = delete;

    z_stream &Stream() { return m_stream; }

private:
    z_stream m_stream{};
};

// The new tail: a raw deflate stream that begins with the bits the kept
// bytes leave in the boundary's byte and refers back into the text before
// the boundary.
class TTailDeflater {
public:
    TTailDeflater(int level, int primeBits, int primeValue, const std::string &dictionary, std::string &out)
        : m_out(out)
    {
        if (deflateInit2(&m_stream, level, Z_DEFLATED, kRawWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
            Fail(QStringLiteral("no memory to deflate the new tail"));
        if (primeBits > 0 && deflatePrime(&m_stream, primeBits, primeValue) != Z_OK)
            Fail(QStringLiteral("the boundary's bits cannot be kept"));
        if (!dictionary.empty()
            && deflateSetDictionary(&m_stream, Bytes(dictionary.data()), uInt(dictionary.size())) != Z_OK)
            Fail(QStringLiteral("the text before the boundary cannot be referred to"));
    }
    ~TTailDeflater() { deflateEnd(&m_stream); }
    TTailDeflater(const TTailDeflater &) = delete;
    TTailDeflater &operator=(const TTailDeflater &) = delete;

    void Add(const char *data, size_t size) { Run(data, size, Z_NO_FLUSH); }
    void Finish() { Run(nullptr, 0, Z_FINISH); }

private:
    void Run(const char *data, size_t size, int flush)
    {
        m_stream.next_in = Bytes(data);
        m_stream.avail_in = uInt(size);
        int rc = Z_OK;
        do {
            m_stream.next_out = m_buffer.data();
            m_stream.avail_out = uInt(m_buffer.size());
            rc = deflate(&m_stream, flush);
            if (rc == Z_STREAM_ERROR)
                Fail(QStringLiteral("the new tail cannot be deflated"));
            m_out.append(reinterpret_cast<const char *>(m_buffer.data()), m_buffer.size() - m_stream.avail_out);
        } while (m_stream.avail_out == 0);
        if (flush == Z_FINISH && rc != Z_STREAM_END)
            Fail(QStringLiteral("the new tail does not end"));
    }

    z_stream m_stream{};
    std::vector<Bytef> m_buffer = std::vector<Bytef>(kChunkBytes);
    std::string &m_out;
};

// Inflates the new tail on its own, as a reader of the new stream would
// after the kept bytes (the bits of the boundary's byte that the kept stream
// uses skipped, the text before the boundary as its window), and checks that
// it gives `size` bytes of CRC-32 `crc`.
void CheckTail(const std::string &tail, int primeBits, const std::string &dictionary, uint64_t size, uint32_t crc)
{
    TInflater inflater;
    z_stream &in = inflater.Stream();
    if (!dictionary.empty() && inflateSetDictionary(&in, Bytes(dictionary.data()), uInt(dictionary.size())) != Z_OK)
        Fail(QStringLiteral("the new tail cannot be checked"));
    size_t start = 0;
    if (primeBits > 0) {
        if (tail.empty() || inflatePrime(&in, 8 - primeBits, (unsigned char)tail[0] >> primeBits) != Z_OK)
            Fail(QStringLiteral("the new tail cannot be checked"));
        start = 1;
    }
    in.next_in = Bytes(tail.data() + start);
    in.avail_in = uInt(tail.size() - start);
    std::vector<Bytef> output(kChunkBytes);
    uint64_t gotSize = 0;
    uint32_t gotCrc = uint32_t(crc32_z(0, nullptr, 0));
    int rc = Z_OK;
    while (rc == Z_OK) {
        in.next_out = output.data();
        in.avail_out = uInt(output.size());
        rc = inflate(&in, Z_NO_FLUSH);
        const size_t produced = output.size() - in.avail_out;
        gotCrc = uint32_t(crc32_z(gotCrc, output.data(), produced));
        gotSize += produced;
    }
    if (rc != Z_STREAM_END || in.avail_in != 0 || gotSize != size || gotCrc != crc)
        Fail(QStringLiteral("the new tail does not inflate to the new text"));
}

} // namespace

TDeflateSplice::TDeflateSplice(const TReader &read, const std::string &from, const std::string &to, int level)
{
    if (from.empty())
        Fail(QStringLiteral("no text to replace"));
    TInflater inflater;
    z_stream &in = inflater.Stream();
    std::vector<char> input(kChunkBytes);
    std::vector<char> output(kChunkBytes);
    std::string since;        // inflated after the boundary at m_kept, while `from` is not found
    std::string dictionary;   // the text just before that boundary
    size_t searchFrom = 0;
    int primeBits = 0;
    int primeValue = 0;
    unsigned char lastTaken = 0;
    bool ended = false;
    uint64_t tailSize = 0;    // the text after the boundary, as the tail holds it
    uint32_t tailCrc = uint32_t(crc32_z(0, nullptr, 0));
    m_crc = uint32_t(crc32_z(0, nullptr, 0));
    std::optional<TTailDeflater> tail;
    // The new text so far: the kept text up to the boundary, then the tail.
    const auto count = [this](const char *data, size_t size) {
        m_crc = uint32_t(crc32_z(m_crc, Bytes(data), size));
        m_size += size;
    };
    const auto feed = [&](const char *data, size_t size) {
        count(data, size);
        tailCrc = uint32_t(crc32_z(tailCrc, Bytes(data), size));
        tailSize += size;
        tail->Add(data, size);
    };
    for (;;) {
        if (in.avail_in == 0 && !ended) {
            const int64_t got = read(input.data(), input.size());
            if (got < 0)
                Fail(QStringLiteral("the old part cannot be read"));
            ended = got == 0;
            in.next_in = Bytes(input.data());
            in.avail_in = uInt(got);
        }
        in.next_out = reinterpret_cast<Bytef *>(output.data());
        in.avail_out = uInt(output.size());
        const int rc = inflate(&in, Z_BLOCK);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            Fail(QStringLiteral("the old part is not a deflate stream"));
        // No progress (zlib's Z_BUF_ERROR): with no input left the stream
        // ended early; with input left and room for output (always given in
        // full here) it is broken.
        if (rc == Z_BUF_ERROR)
            Fail(in.avail_in == 0 ? QStringLiteral("the old part ends before its last block")
                                  : QStringLiteral("the old part is not a deflate stream"));
        if (in.next_in > Bytes(input.data()))
            lastTaken = in.next_in[-1];
        const size_t produced = output.size() - in.avail_out;
        if (tail) {
            feed(output.data(), produced);
        } else {
            since.append(output.data(), produced);
            const size_t at = since.find(from, searchFrom);
            if (at != std::string::npos) {
                since.replace(at, from.size(), to);
                tail.emplace(level, primeBits, primeValue, dictionary, m_tail);
                feed(since.data(), since.size());
                std::string().swap(since);
            } else if (AtBoundary(in) && !EndsWithStartOf(since, from)) {
                // The kept stream grows to this boundary: its whole bytes,
                // and the bits of the last byte taken that are in use (the
                // low ones; the unused high bits belong to the next block).
                count(since.data(), since.size());
                KeepLast(dictionary, since);
                since.clear();
                searchFrom = 0;
                const int unused = in.data_type & 7;
                m_kept = in.total_in - (unused ? 1 : 0);
                primeBits = unused ? 8 - unused : 0;
                primeValue = lastTaken & ((1 << primeBits) - 1);
            } else {
                searchFrom = since.size() - std::min(since.size(), from.size() - 1);
            }
        }
        if (rc == Z_STREAM_END)
            break;
    }
    if (!tail)
        Fail(QStringLiteral("the old part holds no \"%1\"").arg(QString::fromStdString(from)));
    tail->Finish();
    CheckTail(m_tail, primeBits, dictionary, tailSize, tailCrc);
}
