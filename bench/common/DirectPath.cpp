/*
 * Implements the direct path that the report benchmarks measure against. TDirectSqlite opens the
 * database read-only with the same page-cache settings as the report's session and keeps one
 * prepared statement, replacing it on each Prepare. TDirectWorkbook wraps a one-sheet
 * libxlsxwriter workbook in constant-memory mode: formats come from TDirectStyle through Add,
 * Layout and RowHeight shape the sheet, cells are written through Sheet, and Finish closes the
 * file and sets the per-row counters. After Close, Book and Sheet are null and the workbook takes
 * no more cells. TTemplateFormats builds the templates' formats once per workbook, and DateTimeOf
 * turns the server's date text into a libxlsxwriter datetime.
 */
#include "DirectPath.h"

#include "BenchWorld.h"

#include <QFile>
#include <QFileInfo>

namespace QelBench {

TDirectSqlite::TDirectSqlite(const QString &file)
{
    sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
    // Read the file as the report's session does (through SQLite's page cache
    // of 16 MB, no memory map: TOraSession::MapServerFile), so the two paths
    // differ only in what lies above SQLite.
    sqlite3_exec(m_db, "PRAGMA mmap_size = 0", nullptr, nullptr, nullptr);
    // A negative cache_size is in kibibytes, so -16384 asks for 16 MB of pages rather than 16384
    // pages.
    sqlite3_exec(m_db, "PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);
}

TDirectSqlite::~TDirectSqlite()
{
    // The statement is finalized before the connection closes, because sqlite3_close refuses to
    // close while statements are still open. Finalizing null is harmless when Prepare never ran.
    sqlite3_finalize(m_stmt);
    sqlite3_close(m_db);
}

void TDirectSqlite::CreateEmptyServiceList()
{
    // TEMP puts the table in the connection's temporary schema, so the read-only file is never
    // written. The table goes away with the connection.
    sqlite3_exec(m_db,
                 "CREATE TEMP TABLE X$ARRAY (DATA_TYPE TEXT NOT NULL, ID REAL NOT NULL, SUB_ID REAL, NAME TEXT, "
                 "CAPTION TEXT, FIELD_FOR_FIND TEXT NOT NULL)",
                 nullptr, nullptr, nullptr);
}

bool TDirectSqlite::Prepare(const char *sql)
{
    // The old statement is finalized and the pointer cleared first, so after a failed prepare
    // Stmt() is null rather than a freed statement.
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    return sqlite3_prepare_v2(m_db, sql, -1, &m_stmt, nullptr) == SQLITE_OK;
}

TDirectWorkbook::TDirectWorkbook(const QByteArray &path, const char *sheet, const char *dateFormat) : m_path(path)
{
    lxw_workbook_options options{};
    // In constant memory, libxlsxwriter writes each row out once a later row begins. Cells must
    // therefore come row by row in ascending order, and cells of a row already written out are
    // dropped.
    options.constant_memory = LXW_TRUE;
    Book = workbook_new_opt(m_path.constData(), &options);
    Sheet = workbook_add_worksheet(Book, sheet);
    Money = workbook_add_format(Book);
    format_set_num_format(Money, "#,##0.00");
    if (dateFormat) {
        Date = workbook_add_format(Book);
        format_set_num_format(Date, dateFormat);
    }
}

lxw_format *TDirectWorkbook::Add(const TDirectStyle &style)
{
    // Each call makes a new format even for an equal style, so callers build their formats once
    // rather than per cell.
    lxw_format *format = workbook_add_format(Book);
    format_set_font_name(format, "Arial");
    format_set_font_size(format, style.Size);
    if (style.Bold)
        format_set_bold(format);
    if (style.Italic)
        format_set_italic(format);
    if (style.NumFormat)
        format_set_num_format(format, style.NumFormat);
    if (style.Lines == TDirectStyle::Frame)
        format_set_border(format, LXW_BORDER_THIN);
    if (style.Lines == TDirectStyle::TopBottom) {
        format_set_top(format, LXW_BORDER_THIN);
        format_set_bottom(format, LXW_BORDER_THIN);
    }
    if (style.Fill) {
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_bg_color(format, style.Fill);
    }
    if (style.Align != LXW_ALIGN_NONE)
        format_set_align(format, style.Align);
    // Caption comes after Align and sets the horizontal alignment again, so it overrides Align.
    // With TopWrapped also set, the vertical top alignment wins.
    if (style.Caption) {
        format_set_align(format, LXW_ALIGN_CENTER);
        format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
        format_set_text_wrap(format);
    }
    if (style.TopWrapped) {
        format_set_align(format, LXW_ALIGN_VERTICAL_TOP);
        format_set_text_wrap(format);
    }
    return format;
}

void TDirectWorkbook::Layout(std::initializer_list<double> widths, double defaultRowHeight)
{
    // LXW_FALSE leaves the rows that are never written visible at the default height.
    worksheet_set_default_row(Sheet, defaultRowHeight, LXW_FALSE);
    worksheet_set_landscape(Sheet);
    worksheet_set_paper(Sheet, 9);
    // 1, 0 means one page wide and as many pages tall as the rows need.
    worksheet_fit_to_pages(Sheet, 1, 0);
    lxw_col_t col = 0;
    for (const double width : widths) {
        lxw_row_col_options hidden{};
        hidden.hidden = LXW_TRUE;
        // A negative width carries the hidden flag. For example, {12, -5} makes column A 12 wide
        // and column B 5 wide but hidden.
        worksheet_set_column_opt(Sheet, col, col, width < 0 ? -width : width, nullptr, width < 0 ? &hidden : nullptr);
        ++col;
    }
}

void TDirectWorkbook::RowHeight(lxw_row_t row, double height, bool hidden)
{
    lxw_row_col_options options{};
    options.hidden = LXW_TRUE;
    // Options are passed only for a hidden row. No row format is given, so the row's cells keep
    // their own formats.
    worksheet_set_row_opt(Sheet, row, height, nullptr, hidden ? &options : nullptr);
}

TDirectWorkbook::~TDirectWorkbook()
{
    Close();
}

void TDirectWorkbook::Close()
{
    // Book is null after the first close, so Close, Finish and the destructor may all run and the
    // file is written once.
    if (!Book)
        return;
    workbook_close(Book);
    Book = nullptr;
    Sheet = nullptr;
}

void TDirectWorkbook::Finish(benchmark::State &state, int rows)
{
    // The file is written only by workbook_close, so it must be closed before it is copied or its
    // size is read. For example, 2,000,000 bytes over 10,000 rows gives 200 bytes per row.
    Close();
    KeepFile(QFile::decodeName(m_path), QStringLiteral("direct-") + QFileInfo(QFile::decodeName(m_path)).fileName());
    state.counters["rows"] = rows;
    state.counters["file_bytes_per_row"] = double(QFileInfo(QFile::decodeName(m_path)).size()) / rows;
}

TTemplateFormats::TTemplateFormats(TDirectWorkbook &book)
{
    const lxw_color_t grey = 0xF2F2F2;
    // Fields left out keep TDirectStyle's defaults. So caption, date, cell, left, money, total and
    // totalMoney are 9-point Arial.
    title = book.Add({.Size = 12, .Bold = true});
    bold = book.Add({.Size = 10, .Bold = true});
    note = book.Add({.Size = 8, .Italic = true});
    caption = book.Add({.Bold = true, .Lines = TDirectStyle::Frame, .Fill = 0xD9D9D9, .Caption = true});
    header = book.Add({.Size = 10, .Bold = true, .Lines = TDirectStyle::TopBottom, .Fill = grey});
    date = book.Add({.NumFormat = "dd.mm.yyyy hh:mm:ss", .Lines = TDirectStyle::Frame});
    cell = book.Add({.Lines = TDirectStyle::Frame});
    left = book.Add({.Lines = TDirectStyle::Frame, .Align = LXW_ALIGN_LEFT});
    money = book.Add({.NumFormat = "#,##0.00", .Lines = TDirectStyle::Frame});
    total = book.Add({.Bold = true, .Lines = TDirectStyle::Frame, .Fill = grey});
    totalMoney = book.Add({.Bold = true, .NumFormat = "#,##0.00", .Lines = TDirectStyle::Frame, .Fill = grey});
}

lxw_datetime DateTimeOf(const char *text)
{
    // Reads `digits` characters from position `at`, each as (character - '0'); the digits "0" then
    // "7" give 0 and then 0*10+7 = 7. The text must hold at least 19 characters in the fixed
    // layout, and the offsets skip the separators at positions 4, 7, 10, 13 and 16.
    const auto number = [text](int at, int digits) {
        int value = 0;
        for (int i = 0; i < digits; ++i)
            value = value * 10 + (text[at + i] - '0');
        return value;
    };
    // Only two digits of seconds are read, so any fraction after them is ignored.
    return lxw_datetime{number(0, 4), number(5, 2), number(8, 2), number(11, 2), number(14, 2), double(number(17, 2))};
}

} // namespace QelBench
