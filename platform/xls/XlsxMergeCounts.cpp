#include "xls/XlsxMergeCounts.h"

#include <QFile>

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

namespace {

// The library's modulus.
constexpr size_t kLibraryCounts = size_t(1) << 16;
// The deflate level of a mended part: zlib's default, the library's own.
constexpr zip_uint32_t kLevel = 6;
// Bytes read from the old part at a time.
constexpr size_t kChunkBytes = size_t(1) << 16;

// One part of an archive copied with the first appearance of `from` replaced
// by `to`: a libzip source that reads the old part, through a second handle
// on the same file, as the archive being written asks for its bytes. A part
// without `from`, or of another size than promised, fails the write.
class TReplacingSource {
public:
    TReplacingSource(zip_t *reading, zip_uint64_t index, zip_uint64_t size, time_t mtime, std::string from,
                     std::string to)
        : m_reading(reading), m_index(index), m_size(size), m_mtime(mtime), m_from(std::move(from)),
          m_to(std::move(to)), m_chunk(kChunkBytes)
    {
        zip_error_init(&m_error);
    }
    ~TReplacingSource()
    {
        Close();
        zip_error_fini(&m_error);
    }
    TReplacingSource(const TReplacingSource &) = delete;
    TReplacingSource &operator=(const TReplacingSource &) = delete;

    static zip_int64_t Callback(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        return static_cast<TReplacingSource *>(state)->Command(data, length, command);
    }

private:
    zip_int64_t Command(void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            return Open();
        case ZIP_SOURCE_READ:
            return Read(static_cast<char *>(data), length);
        case ZIP_SOURCE_CLOSE:
            Close();
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *stat = static_cast<zip_stat_t *>(data);
            zip_stat_init(stat);
            stat->size = m_size;
            stat->mtime = m_mtime;
            stat->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&m_error, data, length);
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    zip_int64_t Open()
    {
        Close();
        m_file = zip_fopen_index(m_reading, m_index, 0);
        if (!m_file) {
            zip_error_set(&m_error, ZIP_ER_OPEN, 0);
            return -1;
        }
        m_pending.clear();
        m_pos = m_searchFrom = 0;
        m_given = 0;
        m_ended = m_replaced = false;
        return 0;
    }

    void Close()
    {
        if (m_file)
            zip_fclose(m_file);
        m_file = nullptr;
    }

    // Bytes that may be handed on: before the place a replacement could
    // still begin at.
    size_t Ready() const { return (m_replaced || m_ended ? m_pending.size() : m_searchFrom) - m_pos; }

    bool Fill()
    {
        const zip_int64_t got = zip_fread(m_file, m_chunk.data(), m_chunk.size());
        if (got < 0) {
            zip_error_set(&m_error, ZIP_ER_READ, 0);
            return false;
        }
        if (got == 0) {
            m_ended = true;
            return true;
        }
        m_pending.append(m_chunk.data(), size_t(got));
        if (m_replaced)
            return true;
        const size_t at = m_pending.find(m_from, m_searchFrom);
        if (at != std::string::npos) {
            m_pending.replace(at, m_from.size(), m_to);
            m_replaced = true;
            return true;
        }
        const size_t keep = std::min(m_pending.size(), m_from.size() - 1);
        m_searchFrom = std::max(m_searchFrom, m_pending.size() - keep);
        return true;
    }

    zip_int64_t Read(char *data, zip_uint64_t length)
    {
        while (Ready() < length && !m_ended)
            if (!Fill())
                return -1;
        if (m_ended && !m_replaced) {
            zip_error_set(&m_error, ZIP_ER_INCONS, 0);
            return -1;
        }
        const size_t n = std::min(size_t(length), Ready());
        std::memcpy(data, m_pending.data() + m_pos, n);
        m_pos += n;
        m_given += n;
        if (n == 0 && m_given != m_size) {
            zip_error_set(&m_error, ZIP_ER_INCONS, 0);
            return -1;
        }
        if (m_pos >= kChunkBytes * 16) {
            m_pending.erase(0, m_pos);
            m_searchFrom -= m_pos;
            m_pos = 0;
        }
        return zip_int64_t(n);
    }

    zip_t *m_reading;
    zip_uint64_t m_index;
    zip_uint64_t m_size;
    time_t m_mtime;
    std::string m_from;
    std::string m_to;
    std::vector<char> m_chunk;
    zip_file_t *m_file = nullptr;
    zip_error_t m_error;
    std::string m_pending;   // read and not yet handed on, from m_pos
    size_t m_pos = 0;
    size_t m_searchFrom = 0;
    zip_uint64_t m_given = 0;
    bool m_ended = false;
    bool m_replaced = false;
};

std::string CountElement(size_t count)
{
    return "<mergeCells count=\"" + std::to_string(count) + "\">";
}

// The library's text for the areas: the element it writes when it counts right.
std::string WholeElement(const TSheetMerges &sheet)
{
    std::string text = CountElement(sheet.count);
    for (const TCellRange &area : sheet.areas)
        text += "<mergeCell ref=\"" + RangeName(area).toStdString() + "\"/>";
    return text + "</mergeCells>";
}

struct TArchive {
    zip_t *archive = nullptr;
    ~TArchive()
    {
        if (archive)
            zip_discard(archive);
    }
};

} // namespace

QString TXlsxMergeCounts::Mend(const QString &path, const std::vector<TSheetMerges> &sheets)
{
    const QByteArray name = QFile::encodeName(path);
    int error = 0;
    TArchive reading{zip_open(name.constData(), ZIP_RDONLY, &error)};
    TArchive writing{zip_open(name.constData(), 0, &error)};
    if (!reading.archive || !writing.archive)
        return QStringLiteral("cannot reopen the written file to correct its merged areas");
    std::vector<std::unique_ptr<TReplacingSource>> sources;
    for (const TSheetMerges &sheet : sheets) {
        if (!Needed(sheet.count))
            continue;
        const std::string part = "xl/worksheets/sheet" + std::to_string(sheet.sheet) + ".xml";
        const zip_int64_t index = zip_name_locate(reading.archive, part.c_str(), 0);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (index < 0 || zip_stat_index(reading.archive, zip_uint64_t(index), 0, &stat) != 0
            || !(stat.valid & ZIP_STAT_SIZE))
            return QStringLiteral("the written file has no part %1").arg(QString::fromStdString(part));
        // The library's element with its wrapped count, or, at a multiple of
        // its modulus, none: then the whole element follows the sheet's data.
        const bool none = LibraryWritesNone(sheet.count);
        std::string from = none ? std::string("</sheetData>") : CountElement(sheet.count % kLibraryCounts);
        std::string to = none ? from + WholeElement(sheet) : CountElement(sheet.count);
        const zip_uint64_t size = stat.size - from.size() + to.size();
        const time_t mtime = (stat.valid & ZIP_STAT_MTIME) ? stat.mtime : std::time(nullptr);
        sources.push_back(std::make_unique<TReplacingSource>(reading.archive, zip_uint64_t(index), size, mtime,
                                                             std::move(from), std::move(to)));
        zip_source_t *source = zip_source_function(writing.archive, TReplacingSource::Callback, sources.back().get());
        if (!source)
            return QStringLiteral("cannot correct the merged areas of %1").arg(QString::fromStdString(part));
        // The part is taken out and added anew, not replaced in its place:
        // libzip keeps no compression level for a replaced entry whose method
        // stays deflate, and then compresses at its slowest level (about five
        // times the time of the library's own level for a sheet of 60 MB).
        if (zip_delete(writing.archive, zip_uint64_t(index)) < 0) {
            zip_source_free(source);
            return QStringLiteral("cannot correct the merged areas of %1").arg(QString::fromStdString(part));
        }
        const zip_int64_t added = zip_file_add(writing.archive, part.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (added < 0) {
            zip_source_free(source);
            return QStringLiteral("cannot correct the merged areas of %1").arg(QString::fromStdString(part));
        }
        if (zip_set_file_compression(writing.archive, zip_uint64_t(added), ZIP_CM_DEFLATE, kLevel) < 0)
            return QStringLiteral("cannot correct the merged areas of %1").arg(QString::fromStdString(part));
    }
    if (sources.empty())
        return {};
    if (zip_close(writing.archive) < 0)
        return QStringLiteral("cannot correct the merged areas: %1").arg(QString::fromUtf8(zip_strerror(writing.archive)));
    writing.archive = nullptr;
    return {};
}
