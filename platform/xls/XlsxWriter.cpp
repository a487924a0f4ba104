#include "xls/XlsxWriter.h"

#include "rtl/Exception.h"
#include "rtl/LongWork.h"
#include "xls/CNumericLocale.h"
#include "xls/FormulaValues.h"
#include "xls/NumberFormat.h"
#include "xls/Workbook.h"
#include "xls/XlsxMergeCounts.h"
#include "xls/XlsxWriterInternals.h"

#include "rtl/SafeFile.h"

#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sheet rows written between two beats of the long work.
constexpr size_t kRowsPerBeat = 512;

// Closes of cancelled saves still packing on their own: the process waits
// for them as it exits, so none leaves its part file behind.
struct TLeftCloses {
    std::mutex lock;
    std::condition_variable none;
    int running = 0;
};

TLeftCloses &LeftCloses()
{
    // Never destroyed: the workers and the exit use it to the end.
    static TLeftCloses *left = [] {
        auto *made = new TLeftCloses;
        std::atexit([] {
            TLeftCloses &l = LeftCloses();
            std::unique_lock guard(l.lock);
            l.none.wait_for(guard, std::chrono::minutes(1), [&l] { return l.running == 0; });
        });
        return made;
    }();
    return *left;
}

// Set on the thread whose save waits for its packing.
thread_local bool t_packing = false;

// One close on its worker thread.
struct TClosing {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    bool left = false; // the save was cancelled: the worker removes the part file
    lxw_error closed = LXW_NO_ERROR;
    int error = 0;
    QByteArray part;
    // The row files' buffers: the packing reads through them, so they live
    // as long as the worker does.
    std::vector<std::unique_ptr<char[]>> rowBuffers;
    // Sheets whose merged areas the library miscounts, and what mending them
    // found wrong.
    std::vector<TSheetMerges> merges;
    QString mendProblem;
};

// Closing a workbook packs its parts into the file, a long call for a large
// sheet: it runs on one worker thread while this one keeps beating, so the
// windows repaint. A cancel meanwhile does not wait for the packing: the
// worker finishes it alone and removes the part file, and the save ends with
// the user break at once. The sheets of more merged areas than the library
// counts are mended there too (`mendProblem` says what went wrong). A
// failure's system error, when there is one, replaces `systemError`.
lxw_error CloseOnWorker(lxw_workbook *lxw, const QString &partName, std::shared_ptr<THeldFileLock> partLock,
                        std::vector<std::unique_ptr<char[]>> rowBuffers, std::vector<TSheetMerges> merges,
                        int &systemError, QString &mendProblem)
{
    auto closing = std::make_shared<TClosing>();
    closing->part = QFile::encodeName(partName);
    closing->rowBuffers = std::move(rowBuffers);
    closing->merges = std::move(merges);
    // The worker keeps the part file's lock until it is done with the file.
    std::thread([closing, lxw, partName, partLock] {
        const TCNumericLocale invariant;
        errno = 0;
        const lxw_error closed = workbook_close(lxw);
        const int error = errno;
        QString problem;
        if constexpr (XlsxWriterInternals::MergesCountedIn16Bits)
            if (closed == LXW_NO_ERROR && !closing->merges.empty())
                problem = TXlsxMergeCounts::Mend(partName, closing->merges);
        // The packed file goes to the disk here as well, off the windows'
        // thread: the commit's own sync then finds little left to write.
        if (closed == LXW_NO_ERROR) {
            if (const int fd = ::open(closing->part.constData(), O_RDONLY | O_CLOEXEC); fd >= 0) {
                ::fsync(fd);
                ::close(fd);
            }
        }
        const std::lock_guard guard(closing->lock);
        closing->closed = closed;
        closing->error = error;
        closing->mendProblem = problem;
        closing->done = true;
        closing->ended.notify_all();
        if (!closing->left)
            return;
        std::remove(closing->part.constData());
        TLeftCloses &left = LeftCloses();
        const std::lock_guard leftGuard(left.lock);
        if (--left.running == 0)
            left.none.notify_all();
    }).detach();
    struct TPackingNow {
        TPackingNow() { t_packing = true; }
        ~TPackingNow() { t_packing = false; }
    } packingNow;
    std::unique_lock guard(closing->lock);
    while (!closing->done) {
        guard.unlock();
        LongWorkBeat();
        const bool stop = TakeLongWorkStop();
        guard.lock();
        if (stop) {
            if (closing->done) {
                QFile::remove(partName);
            } else {
                closing->left = true;
                TLeftCloses &left = LeftCloses();
                const std::lock_guard leftGuard(left.lock);
                ++left.running;
            }
            throw ETerminated(QStringLiteral("user break"));
        }
        closing->ended.wait_for(guard, std::chrono::milliseconds(20), [&] { return closing->done; });
    }
    if (closing->error != 0)
        systemError = closing->error;
    mendProblem = closing->mendProblem;
    return closing->closed;
}

[[noreturn]] void Fail(const QString &fileName, const QString &what)
{
    throw EWorkbookError(QStringLiteral("TXlsxWriter.Write: %1: %2").arg(fileName, what));
}

// A new "<folder>/.<name>.<random>.part" beside the target, made by an
// exclusive create with the mode the target has (an owner-only temporary
// workbook stays owner-only), or the umask's for a new file. It is locked
// while it is written, so that no sweep of leftovers removes it.
QString NewPartFile(const QString &fileName, THeldFileLock *lock)
{
    const QFileInfo target(fileName);
    struct stat info{};
    const bool exists = ::stat(QFile::encodeName(fileName).constData(), &info) == 0 && S_ISREG(info.st_mode);
    const unsigned mode = exists ? unsigned(info.st_mode & 0777) : 0666u;
    QString reason;
    const QString part = CreateUniqueFile(target.absolutePath(), u'.' + target.fileName() + u'.',
                                          QStringLiteral(".part"), mode, &reason, lock);
    if (part.isEmpty())
        Fail(fileName, reason);
    return part;
}

lxw_color_t LxwColor(uint32_t color)
{
    const uint32_t rgb = color & 0xFFFFFFu;
    return rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : lxw_color_t(rgb);
}

uint8_t LxwHAlign(THAlign align)
{
    switch (align) {
    case THAlign::Left: return LXW_ALIGN_LEFT;
    case THAlign::Center: return LXW_ALIGN_CENTER;
    case THAlign::Right: return LXW_ALIGN_RIGHT;
    case THAlign::Fill: return LXW_ALIGN_FILL;
    case THAlign::Justify: return LXW_ALIGN_JUSTIFY;
    case THAlign::CenterAcross: return LXW_ALIGN_CENTER_ACROSS;
    case THAlign::Distributed: return LXW_ALIGN_DISTRIBUTED;
    case THAlign::General: break;
    }
    return LXW_ALIGN_NONE;
}

uint8_t LxwVAlign(TVAlign align)
{
    switch (align) {
    case TVAlign::Top: return LXW_ALIGN_VERTICAL_TOP;
    case TVAlign::Center: return LXW_ALIGN_VERTICAL_CENTER;
    case TVAlign::Justify: return LXW_ALIGN_VERTICAL_JUSTIFY;
    case TVAlign::Distributed: return LXW_ALIGN_VERTICAL_DISTRIBUTED;
    case TVAlign::Bottom: break;
    }
    return LXW_ALIGN_NONE;
}

// The code a style's number format is written with: a date or time format
// without a locale of its own takes the workbook's date locale.
QString WrittenNumberFormat(const QString &code, const QString &dateLocale)
{
    if (dateLocale.isEmpty() || code.contains(u"[$") || !IsDateFormat(code))
        return code;
    return dateLocale + code;
}

lxw_format *MakeFormat(lxw_workbook *book, const TCellStyle &style, const QString &dateLocale)
{
    lxw_format *format = workbook_add_format(book);
    if (!style.numberFormat.isEmpty())
        format_set_num_format(format, WrittenNumberFormat(style.numberFormat, dateLocale).toUtf8().constData());
    if (style.fontName != u"Calibri")
        format_set_font_name(format, style.fontName.toUtf8().constData());
    if (style.fontSize != 11)
        format_set_font_size(format, style.fontSize);
    if (style.bold)
        format_set_bold(format);
    if (style.italic)
        format_set_italic(format);
    if (style.underline)
        format_set_underline(format, LXW_UNDERLINE_SINGLE);
    if (style.strikeout)
        format_set_font_strikeout(format);
    if (style.fontColor != ColorAuto)
        format_set_font_color(format, LxwColor(style.fontColor));
    if (style.fillColor != ColorAuto) {
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_bg_color(format, LxwColor(style.fillColor));
    }
    using SetLine = void (*)(lxw_format *, uint8_t);
    using SetColor = void (*)(lxw_format *, lxw_color_t);
    const SetLine lines[BorderEdgeCount] = {format_set_left, format_set_top, format_set_bottom, format_set_right};
    const SetColor colors[BorderEdgeCount] = {format_set_left_color, format_set_top_color, format_set_bottom_color,
                                              format_set_right_color};
    for (int edge = 0; edge < BorderEdgeCount; ++edge) {
        const TBorderLine &line = style.borders[edge];
        if (line.style == TBorderStyle::None)
            continue;
        lines[edge](format, uint8_t(line.style));
        if (line.color != ColorAuto)
            colors[edge](format, LxwColor(line.color));
    }
    if (const uint8_t h = LxwHAlign(style.hAlign))
        format_set_align(format, h);
    if (const uint8_t v = LxwVAlign(style.vAlign))
        format_set_align(format, v);
    if (style.wrap)
        format_set_text_wrap(format);
    if (style.indent > 0)
        format_set_indent(format, uint8_t(std::min(style.indent, 250)));
    if (style.rotation != 0)
        format_set_rotation(format, int16_t(style.rotation));
    return format;
}

// Changes the workbook part's content type to the macro-enabled kind.
QString MarkMacroEnabled(const QString &path)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), 0, &error);
    if (!archive)
        return QStringLiteral("cannot reopen the written file");
    const char *name = "[Content_Types].xml";
    const zip_int64_t index = zip_name_locate(archive, name, 0);
    QByteArray types;
    if (index >= 0) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(index), 0, &stat);
        if (zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(index), 0)) {
            types.resize(qsizetype(stat.size));
            const zip_int64_t got = zip_fread(file, types.data(), stat.size);
            zip_fclose(file);
            if (got != zip_int64_t(stat.size))
                types.clear();
        }
    }
    const QByteArray plain = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
    if (!types.contains(plain)) {
        zip_discard(archive);
        return QStringLiteral("the written file has no workbook content type");
    }
    types.replace(plain, "application/vnd.ms-excel.sheet.macroEnabled.main+xml");
    zip_source_t *source = zip_source_buffer(archive, types.constData(), zip_uint64_t(types.size()), 0);
    if (!source || zip_file_replace(archive, zip_uint64_t(index), source, ZIP_FL_ENC_UTF_8) < 0) {
        if (source)
            zip_source_free(source);
        zip_discard(archive);
        return QStringLiteral("cannot mark the file as macro-enabled");
    }
    if (zip_close(archive) < 0) {
        const QString why = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        return QStringLiteral("cannot mark the file as macro-enabled: %1").arg(why);
    }
    return {};
}

// Whose calls write the rows of the sheets: TXlsxSheetRows' where the
// library is of a known version, unless QEL_XLSX_LIBRARY_ROWS is set (to
// measure what the own rows save).
bool OwnRowsAllowed()
{
    static const bool allowed = TXlsxSheetRows::LibraryFits() && qEnvironmentVariableIsEmpty("QEL_XLSX_LIBRARY_ROWS");
    return allowed;
}

// The packed sheet's XML (empty when it cannot be read).
QByteArray PackedSheet(zip_t *archive, const QByteArray &part)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, part.constData(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return {};
    zip_file_t *file = zip_fopen(archive, part.constData(), 0);
    if (!file)
        return {};
    QByteArray xml(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t got = zip_fread(file, xml.data(), stat.size);
    zip_fclose(file);
    return got == zip_int64_t(stat.size) ? xml : QByteArray();
}

// Whether the sheet's XML holds row `row` (from 1) whole, as the last of
// its data: a row file cut short keeps a beginning of its rows only.
bool LastRowWhole(const QByteArray &xml, int row)
{
    const qsizetype at = xml.lastIndexOf("<row r=\"" + QByteArray::number(row) + '"');
    const qsizetype end = at < 0 ? -1 : xml.indexOf("</sheetData>", at);
    if (end < 0)
        return false;
    const QByteArrayView rows = QByteArrayView(xml).sliced(at, end - at);
    return rows.endsWith("</row>") || rows.endsWith("/>");
}

// Closing packs each sheet from a second temporary file, again unchecked: a
// sheet packed shorter than the rows written for it was cut short. Where the
// row files are the library's own (`rowBytes` unknown), a sheet whose last
// written row (`lastRows`, from 1; 0: none) is missing from the packed XML
// was cut short. The name of the first such sheet, empty when every sheet is
// whole.
QString SheetCutShort(const QString &path, const TWorkbook &book, const std::vector<qint64> &rowBytes,
                      const std::vector<int> &lastRows)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return book.Sheet(0)->Name();
    const bool bytesKnown = TXlsxSheetRows::LibraryFits();
    QString cut;
    for (size_t s = 0; s < rowBytes.size() && cut.isEmpty(); ++s) {
        const QByteArray part = "xl/worksheets/sheet" + QByteArray::number(qulonglong(s + 1)) + ".xml";
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(archive, part.constData(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)
            || qint64(stat.size) < rowBytes[s])
            cut = book.Sheet(int(s))->Name();
        else if (!bytesKnown && lastRows[s] > 0 && !LastRowWhole(PackedSheet(archive, part), lastRows[s]))
            cut = book.Sheet(int(s))->Name();
    }
    zip_discard(archive);
    return cut;
}

} // namespace

struct TXlsxWriter::TState {
    TState(lxw_workbook *lxw, const TWorkbook &book, std::vector<lxw_format *> &formats)
        : m_lxw(lxw), m_book(book), m_formats(formats)
    {
    }

    lxw_format *Format(uint32_t style)
    {
        if (style == 0)
            return nullptr;
        lxw_format *&format = m_formats[style];
        if (!format)
            format = MakeFormat(m_lxw, m_book.Styles().At(int(style)), m_book.DateFormatLocale());
        return format;
    }

    lxw_error m_error = LXW_NO_ERROR;
    QString m_where;
    // The last row (from 1) of the sheet being written that the library was
    // given: a height, hiding or a cell; 0 while none.
    int m_lastLibraryRow = 0;
    // The page break lists handed to the library, kept while the book is written.
    std::deque<std::vector<lxw_row_t>> rowBreaks;

    // `where` gives the place for the error text; it runs only for the first
    // failure, so that the cells written fine build no text.
    template <typename Where>
    void Check(lxw_error error, const Where &where)
    {
        if (error != LXW_NO_ERROR && m_error == LXW_NO_ERROR) {
            m_error = error;
            m_where = where();
        }
    }

private:
    lxw_workbook *m_lxw;
    const TWorkbook &m_book;
    std::vector<lxw_format *> &m_formats;
};

bool XlsxPackingNow()
{
    return t_packing;
}

bool WaitForLeftXlsxPackings(int ms)
{
    TLeftCloses &left = LeftCloses();
    std::unique_lock guard(left.lock);
    return left.none.wait_for(guard, std::chrono::milliseconds(ms), [&left] { return left.running == 0; });
}

void TXlsxWriter::Write(const QString &fileName)
{
    if (m_book.SheetCount() == 0)
        Fail(fileName, QStringLiteral("a workbook needs at least one sheet"));
    if (!QFileInfo(QFileInfo(fileName).absolutePath()).isDir())
        Fail(fileName, QStringLiteral("the folder %1 does not exist").arg(QFileInfo(fileName).absolutePath()));
    const auto partLock = std::make_shared<THeldFileLock>();
    const QString partName = NewPartFile(fileName, partLock.get());
    TCNumericLocale invariant;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray path = QFile::encodeName(partName);
    errno = 0;  // what the system says of a failed write, kept for the error text
    lxw_workbook *lxw = workbook_new_opt(path.constData(), &options);
    if (!lxw)
        Fail(fileName, QStringLiteral("cannot start a workbook"));
    std::vector<lxw_format *> formats(size_t(m_book.Styles().Count()), nullptr);
    TState out(lxw, m_book, formats);
    std::vector<qint64> rowBytes;
    std::vector<int> lastRows;
    // Outlive the close, which reads the row files back.
    std::vector<std::unique_ptr<char[]>> rowBuffers;
    std::vector<lxw_worksheet *> sheets;
    std::vector<TSheetMerges> miscounted;
    try {
        for (int s = 0; s < m_book.SheetCount(); ++s) {
            const TWorksheet &sheet = *m_book.Sheet(s);
            lxw_worksheet *ws = workbook_add_worksheet(lxw, sheet.Name().toUtf8().constData());
            if (!ws) {
                workbook_close(lxw);
                QFile::remove(partName);
                Fail(fileName, QStringLiteral("cannot add sheet \"%1\"").arg(sheet.Name()));
            }
            sheets.push_back(ws);
            if (std::unique_ptr<char[]> buffer = XlsxWriterInternals::GiveLargeBuffer(ws, sheet.RowCount()))
                rowBuffers.push_back(std::move(buffer));
            out.m_lastLibraryRow = 0;
            WriteSheet(sheet, ws, out);
            lastRows.push_back(out.m_lastLibraryRow);
            const qint64 written = XlsxWriterInternals::FlushedRowBytes(ws);
            if (written < 0) {
                const int error = errno;
                workbook_close(lxw);
                QFile::remove(partName);
                Fail(fileName, QStringLiteral("cannot write the rows of sheet \"%1\" (%2)").arg(sheet.Name(), qt_error_string(error)));
            }
            rowBytes.push_back(written);
            if constexpr (XlsxWriterInternals::MergesCountedIn16Bits)
                if (TXlsxMergeCounts::Needed(sheet.m_merges.size()))
                    miscounted.push_back(TXlsxMergeCounts::Miscounted(s + 1, sheet.m_merges));
        }
    } catch (const ETerminated &) {
        // Cancelled while the rows were written: the workbook goes unwritten.
        XlsxWriterInternals::DropWorkbook(lxw, sheets);
        QFile::remove(partName);
        throw;
    }
    int systemError = errno;
    QString mendProblem;
    const lxw_error closed =
        CloseOnWorker(lxw, partName, partLock, std::move(rowBuffers), std::move(miscounted), systemError, mendProblem);
    if (closed == LXW_NO_ERROR && out.m_error == LXW_NO_ERROR && !mendProblem.isEmpty()) {
        QFile::remove(partName);
        Fail(fileName, mendProblem);
    }
    if (out.m_error != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        QFile::remove(partName);
        const lxw_error error = out.m_error != LXW_NO_ERROR ? out.m_error : closed;
        const QString reason = systemError != 0 ? QStringLiteral(" (%1)").arg(qt_error_string(systemError)) : QString();
        Fail(fileName, QString::fromUtf8(lxw_strerror(error)) + out.m_where + reason);
    }
    if (const QString cut = SheetCutShort(partName, m_book, rowBytes, lastRows); !cut.isEmpty()) {
        QFile::remove(partName);
        const QString reason = systemError != 0 ? QStringLiteral(" (%1)").arg(qt_error_string(systemError)) : QString();
        Fail(fileName, QStringLiteral("sheet \"%1\" was cut short while the file was packed%2").arg(cut, reason));
    }
    if (QFileInfo(fileName).suffix().compare(u"xlsm", Qt::CaseInsensitive) == 0) {
        const QString problem = MarkMacroEnabled(partName);
        if (!problem.isEmpty()) {
            QFile::remove(partName);
            Fail(fileName, problem);
        }
    }
    // Flushed and renamed over the target: the name holds the old file until the new one is whole.
    QString reason;
    if (!CommitFileOver(partName, fileName, &reason))
        Fail(fileName, reason);
}

void TXlsxWriter::WritePageSetup(const TWorksheet &sheet, lxw_worksheet *ws, TState &out)
{
    const TPageSetup &page = sheet.PageSetup();
    if (page.orientation == TPageOrientation::Landscape)
        worksheet_set_landscape(ws);
    else if (page.orientation == TPageOrientation::Portrait)
        worksheet_set_portrait(ws);
    if (page.paperSize > 0)
        worksheet_set_paper(ws, uint8_t(std::min(page.paperSize, 255)));
    if (page.fitToPage)
        worksheet_fit_to_pages(ws, uint16_t(std::clamp(page.fitToWidth, 0, 32767)),
                               uint16_t(std::clamp(page.fitToHeight, 0, 32767)));
    if (page.repeatFirstRow > 0 && page.repeatLastRow >= page.repeatFirstRow)
        out.Check(worksheet_repeat_rows(ws, lxw_row_t(page.repeatFirstRow - 1), lxw_row_t(page.repeatLastRow - 1)),
                  [&] { return QStringLiteral(" (sheet \"%1\", heading rows)").arg(sheet.Name()); });
    if (!page.rowBreaks.empty()) {
        // The library keeps the list (ended by a 0) until the book is closed.
        std::vector<lxw_row_t> &breaks = out.rowBreaks.emplace_back();
        for (const int row : page.rowBreaks)
            if (row > 1)
                breaks.push_back(lxw_row_t(row - 1));
        breaks.push_back(0);
        out.Check(worksheet_set_h_pagebreaks(ws, breaks.data()),
                  [&] { return QStringLiteral(" (sheet \"%1\", page breaks)").arg(sheet.Name()); });
    }
}

void TXlsxWriter::WriteSheet(const TWorksheet &sheet, lxw_worksheet *ws, TState &out)
{
    const TStringPool &strings = m_book.Strings();
    if (sheet.DefaultRowHeight() != LXW_DEF_ROW_HEIGHT)
        worksheet_set_default_row(ws, sheet.DefaultRowHeight(), LXW_FALSE);
    WritePageSetup(sheet, ws, out);
    for (size_t c = 0; c < sheet.m_columns.size(); ++c) {
        const TWorksheet::TColumnData &column = sheet.m_columns[c];
        if (column.width < 0 && !column.hidden && column.style == 0)
            continue;
        lxw_row_col_options hidden{};
        hidden.hidden = LXW_TRUE;
        const double width = column.width < 0 ? sheet.DefaultColumnWidth() : column.width;
        out.Check(worksheet_set_column_opt(ws, lxw_col_t(c), lxw_col_t(c), width, out.Format(column.style),
                                           column.hidden ? &hidden : nullptr),
                  [&] { return QStringLiteral(" (sheet \"%1\", column %2)").arg(sheet.Name(), ColumnLetters(int(c + 1))); });
    }
    // Merged areas in the order of their first rows; a built report adds them
    // in that order already, and then the sheet's own list serves.
    const auto byFirstRow = [](const TCellRange &a, const TCellRange &b) { return a.row1 < b.row1; };
    std::vector<TCellRange> sorted;
    if (!std::is_sorted(sheet.m_merges.begin(), sheet.m_merges.end(), byFirstRow)) {
        sorted = sheet.m_merges;
        std::sort(sorted.begin(), sorted.end(), byFirstRow);
    }
    const std::vector<TCellRange> &merges = sorted.empty() ? sheet.m_merges : sorted;
    size_t nextMerge = 0;
    const auto mergeUpTo = [&](size_t r) {
        while (nextMerge < merges.size() && merges[nextMerge].row1 <= int(r + 1)) {
            const TCellRange &m = merges[nextMerge++];
            out.Check(worksheet_merge_range(ws, lxw_row_t(m.row1 - 1), lxw_col_t(m.col1 - 1), lxw_row_t(m.row2 - 1),
                                            lxw_col_t(m.col2 - 1), nullptr, nullptr),
                      [&] { return QStringLiteral(" (sheet \"%1\", merged area %2)").arg(sheet.Name(), RangeName(m)); });
        }
    };
    // Whether the library's call for a cell writes one: a blank or an empty
    // text without a format of its own writes none.
    const auto libraryWritesCell = [&](const TWorksheet::TCellData &cell) {
        if (out.Format(cell.style))
            return true;
        if (cell.kind == TCellKind::Empty)
            return false;
        if (cell.kind != TCellKind::Text)
            return true;
        const QStringView text = strings.At(cell.index);
        return !text.isEmpty() && text.front() != QChar(0);
    };
    TXlsxSheetRows fast(ws);
    const bool ownRows = m_rows == TRows::Own && OwnRowsAllowed();
    TFormulaValues formulas(sheet);
    std::vector<TWorksheet::TCellData> unpacked;
    for (size_t r = 0; r < sheet.m_rows.size(); ++r) {
        if (r % kRowsPerBeat == 0)
            LongWorkCheckpoint();
        const TWorksheet::TRowData &row = sheet.m_rows[r];
        const std::vector<TWorksheet::TCellData> &cells = sheet.RowCells(row, unpacked);
        const bool options = row.height >= 0 || row.hidden;
        const double height = row.height >= 0 ? double(row.height) : sheet.DefaultRowHeight();
        if (ownRows && !WrittenByLibrary(r, cells, strings)) {
            fast.BeginRow(lxw_row_t(r), options, height, row.hidden);
            mergeUpTo(r);
            WriteRowCells(r, cells, fast, formulas, strings, out);
            fast.EndRow();
            continue;
        }
        if (!fast.Flush())
            break;
        if (options) {
            lxw_row_col_options hidden{};
            hidden.hidden = LXW_TRUE;
            out.Check(worksheet_set_row_opt(ws, lxw_row_t(r), height, nullptr, row.hidden ? &hidden : nullptr),
                      [&] { return QStringLiteral(" (sheet \"%1\", row %2)").arg(sheet.Name()).arg(r + 1); });
        }
        mergeUpTo(r);
        WriteLibraryCells(sheet, r, cells, ws, formulas, strings, out);
        // Kept for the read back of the packed sheet where the row file's
        // size cannot be known (SheetCutShort).
        if (!TXlsxSheetRows::LibraryFits() && (options || std::any_of(cells.begin(), cells.end(), libraryWritesCell)))
            out.m_lastLibraryRow = int(r + 1);
        fast.LibraryRow();
    }
    mergeUpTo(size_t(std::numeric_limits<int>::max() - 1));   // areas below the last row
    if (!fast.Flush())
        errno = fast.Error();   // for the check of the row file that follows
}

bool TXlsxWriter::WrittenByLibrary(size_t r, const TCells &cells, const TStringPool &strings)
{
    if (r >= LXW_ROW_MAX || cells.size() > LXW_COL_MAX)
        return true;
    for (const TWorksheet::TCellData &cell : cells)
        if (cell.kind == TCellKind::Text && strings.At(cell.index).size() > TXlsxSheetRows::MaxText)
            return true;
    return false;
}

void TXlsxWriter::WriteRowCells(size_t r, const TCells &cells, TXlsxSheetRows &rows, TFormulaValues &formulas,
                                const TStringPool &strings, TState &out)
{
    for (size_t c = 0; c < cells.size(); ++c) {
        const TWorksheet::TCellData &cell = cells[c];
        const lxw_col_t col = lxw_col_t(c);
        lxw_format *format = out.Format(cell.style);
        switch (cell.kind) {
        case TCellKind::Empty:
            rows.Blank(col, format);
            break;
        case TCellKind::Number:
        case TCellKind::Date:
            rows.Number(col, cell.number, format);
            break;
        case TCellKind::Text:
            rows.Text(col, strings.At(cell.index), format);
            break;
        case TCellKind::Boolean:
            rows.Boolean(col, cell.index != 0, format);
            break;
        case TCellKind::Error: {
            const QString text = ErrorText(TXlsError(cell.index));
            rows.FormulaText(col, text, text, format);
            break;
        }
        case TCellKind::Formula: {
            // As the library's rows store it (WriteLibraryCells).
            const std::optional<double> value = formulas.ValueAt(int(r + 1), int(c + 1));
            if (value)
                rows.Formula(col, strings.At(cell.index), *value, format);
            else
                rows.FormulaText(col, strings.At(cell.index), QStringView(), format);
            break;
        }
        }
    }
}

void TXlsxWriter::WriteLibraryCells(const TWorksheet &sheet, size_t r, const TCells &cells, lxw_worksheet *ws,
                                    TFormulaValues &formulas, const TStringPool &strings, TState &out)
{
    const lxw_row_t lxwRow = lxw_row_t(r);
    QByteArray utf8;
    for (size_t c = 0; c < cells.size(); ++c) {
        const TWorksheet::TCellData &cell = cells[c];
        const lxw_col_t col = lxw_col_t(c);
        lxw_format *format = out.Format(cell.style);
        lxw_error error = LXW_NO_ERROR;
        switch (cell.kind) {
        case TCellKind::Empty:
            if (format)
                error = worksheet_write_blank(ws, lxwRow, col, format);
            break;
        case TCellKind::Number:
        case TCellKind::Date:
            error = worksheet_write_number(ws, lxwRow, col, cell.number, format);
            break;
        case TCellKind::Text:
            utf8 = strings.At(cell.index).toUtf8();
            error = worksheet_write_string(ws, lxwRow, col, utf8.constData(), format);
            break;
        case TCellKind::Boolean:
            error = worksheet_write_boolean(ws, lxwRow, col, cell.index != 0, format);
            break;
        case TCellKind::Error:
            utf8 = ErrorText(TXlsError(cell.index)).toUtf8();
            error = worksheet_write_formula_str(ws, lxwRow, col, utf8.constData(), format, utf8.constData());
            break;
        case TCellKind::Formula: {
            // The result stored beside the formula is what spreadsheets show
            // until they recalculate; where it cannot be told here none is
            // stored, and the reader calculates the cell.
            utf8 = strings.At(cell.index).toUtf8();
            const std::optional<double> value = formulas.ValueAt(int(r + 1), int(c + 1));
            error = value ? worksheet_write_formula_num(ws, lxwRow, col, utf8.constData(), format, *value)
                          : worksheet_write_formula_str(ws, lxwRow, col, utf8.constData(), format, "");
            break;
        }
        }
        if (error != LXW_NO_ERROR)
            out.Check(error, [&] {
                return QStringLiteral(" (sheet \"%1\", cell %2)").arg(sheet.Name(), CellName(int(r + 1), int(c + 1)));
            });
    }
}
