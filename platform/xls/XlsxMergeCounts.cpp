#include "xls/XlsxMergeCounts.h"

#include "xls/DeflateSplice.h"
#include "xls/XlsTypes.h"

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
// The deflate level of a mended part's new tail: zlib's default, the
// library's own.
constexpr int kLevel = 6;

// A sheet part mended in its deflated form: the old part's compressed bytes
// up to the splice, read through a second handle on the same file as the
// archive being written asks for them, then the new tail. Its stat names the
// deflate method, the compressed size and the CRC, so libzip copies the
// bytes as they are instead of deflating the part again.
class TSplicedPartSource {
public:
    TSplicedPartSource(zip_t *reading, zip_uint64_t index, time_t mtime, TDeflateSplice splice)
        : m_reading(reading), m_index(index), m_mtime(mtime), m_splice(std::move(splice))
    {
        zip_error_init(&m_error);
    }
    ~TSplicedPartSource()
    {
        Close();
        zip_error_fini(&m_error);
    }
    TSplicedPartSource(const TSplicedPartSource &) = delete;
    TSplicedPartSource &operator=(const TSplicedPartSource &) = delete;

    static zip_int64_t Callback(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        return static_cast<TSplicedPartSource *>(state)->Command(data, length, command);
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
        case ZIP_SOURCE_STAT:
            Stat(*static_cast<zip_stat_t *>(data));
            return sizeof(zip_stat_t);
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

    void Stat(zip_stat_t &stat) const
    {
        zip_stat_init(&stat);
        stat.size = m_splice.Size();
        stat.comp_size = m_splice.CompressedSize();
        stat.crc = m_splice.Crc();
        stat.comp_method = ZIP_CM_DEFLATE;
        stat.encryption_method = ZIP_EM_NONE;
        stat.mtime = m_mtime;
        stat.valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD
                     | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_MTIME;
    }

    zip_int64_t Open()
    {
        Close();
        m_file = zip_fopen_index(m_reading, m_index, ZIP_FL_COMPRESSED);
        if (!m_file) {
            zip_error_set(&m_error, ZIP_ER_OPEN, 0);
            return -1;
        }
        m_given = 0;
        return 0;
    }

    void Close()
    {
        if (m_file)
            zip_fclose(m_file);
        m_file = nullptr;
    }

    zip_int64_t Read(char *data, zip_uint64_t length)
    {
        const zip_uint64_t kept = m_splice.KeptBytes();
        if (m_given < kept) {
            const zip_int64_t got = zip_fread(m_file, data, std::min(length, kept - m_given));
            if (got <= 0) {
                zip_error_set(&m_error, got < 0 ? ZIP_ER_READ : ZIP_ER_INCONS, 0);
                return -1;
            }
            m_given += zip_uint64_t(got);
            return got;
        }
        const std::string &tail = m_splice.Tail();
        const size_t from = size_t(m_given - kept);
        const size_t n = std::min(size_t(length), tail.size() - from);
        std::memcpy(data, tail.data() + from, n);
        m_given += n;
        return zip_int64_t(n);
    }

    zip_t *m_reading;
    zip_uint64_t m_index;
    time_t m_mtime;
    TDeflateSplice m_splice;
    zip_file_t *m_file = nullptr;
    zip_error_t m_error;
    zip_uint64_t m_given = 0;
};

// The old part's compressed bytes, as a splice reads them.
TDeflateSplice SplicePart(zip_t *reading, zip_uint64_t index, const std::string &from, const std::string &to)
{
    std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> file(zip_fopen_index(reading, index, ZIP_FL_COMPRESSED),
                                                           zip_fclose);
    if (!file)
        throw EWorkbookError(QStringLiteral("TXlsxMergeCounts.Mend: the written part cannot be opened"));
    return TDeflateSplice(
        [&file](char *data, size_t length) { return int64_t(zip_fread(file.get(), data, length)); }, from, to,
        kLevel);
}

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
    std::vector<std::unique_ptr<TSplicedPartSource>> sources;
    for (const TSheetMerges &sheet : sheets) {
        if (!Needed(sheet.count))
            continue;
        const std::string part = "xl/worksheets/sheet" + std::to_string(sheet.sheet) + ".xml";
        const QString partName = QString::fromStdString(part);
        const zip_int64_t index = zip_name_locate(reading.archive, part.c_str(), 0);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (index < 0 || zip_stat_index(reading.archive, zip_uint64_t(index), 0, &stat) != 0)
            return QStringLiteral("the written file has no part %1").arg(partName);
        if (!(stat.valid & ZIP_STAT_COMP_METHOD) || stat.comp_method != ZIP_CM_DEFLATE)
            return QStringLiteral("the part %1 of the written file is not deflated").arg(partName);
        // The library's element with its wrapped count, or, at a multiple of
        // its modulus, none: then the whole element follows the sheet's data.
        const bool none = LibraryWritesNone(sheet.count);
        const std::string from = none ? std::string("</sheetData>") : CountElement(sheet.count % kLibraryCounts);
        const std::string to = none ? from + WholeElement(sheet) : CountElement(sheet.count);
        const time_t mtime = (stat.valid & ZIP_STAT_MTIME) ? stat.mtime : std::time(nullptr);
        try {
            sources.push_back(std::make_unique<TSplicedPartSource>(reading.archive, zip_uint64_t(index), mtime,
                                                                   SplicePart(reading.archive, zip_uint64_t(index), from, to)));
        } catch (const EWorkbookError &e) {
            return QStringLiteral("cannot correct the merged areas of %1: %2").arg(partName, e.message());
        }
        zip_source_t *source = zip_source_function(writing.archive, TSplicedPartSource::Callback, sources.back().get());
        if (!source)
            return QStringLiteral("cannot correct the merged areas of %1").arg(partName);
        // Replaced by a new entry of the same name: the source names its own
        // (deflate) method, which a new entry takes as it is.
        if (zip_delete(writing.archive, zip_uint64_t(index)) < 0
            || zip_file_add(writing.archive, part.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            return QStringLiteral("cannot correct the merged areas of %1").arg(partName);
        }
    }
    if (sources.empty())
        return {};
    if (zip_close(writing.archive) < 0)
        return QStringLiteral("cannot correct the merged areas: %1").arg(QString::fromUtf8(zip_strerror(writing.archive)));
    writing.archive = nullptr;
    return {};
}
