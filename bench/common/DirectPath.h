#pragma once
// The direct path the report benchmarks measure against: the demo database
// read through the SQLite C API and the cells written straight through
// libxlsxwriter, without the report chain.

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <initializer_list>

namespace QelBench {

// A read-only connection to a database and one prepared statement.
class TDirectSqlite {
public:
    explicit TDirectSqlite(const QString &file);
    ~TDirectSqlite();
    TDirectSqlite(const TDirectSqlite &) = delete;
    TDirectSqlite &operator=(const TDirectSqlite &) = delete;

    // Prepares the statement; false with Error() saying why.
    bool Prepare(const char *sql);
    const char *Error() const { return sqlite3_errmsg(m_db); }
    sqlite3 *Db() const { return m_db; }
    sqlite3_stmt *Stmt() const { return m_stmt; }
    // The session's list of chosen services, empty (every service), as the
    // server's session has it.
    void CreateEmptyServiceList();
    // A column of the current row.
    const char *Text(int column) const { return reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)); }
    double Number(int column) const { return sqlite3_column_double(m_stmt, column); }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

// A cell format of the report templates: Arial of `Size` points, framed all
// round or above and below, filled, aligned.
struct TDirectStyle {
    enum TLines { NoLines, Frame, TopBottom };
    double Size = 9;
    bool Bold = false;
    bool Italic = false;
    const char *NumFormat = nullptr;
    TLines Lines = NoLines;
    lxw_color_t Fill = 0; // 0: none
    uint8_t Align = LXW_ALIGN_NONE;
    bool Caption = false; // a column caption: centred both ways and wrapped
    bool TopWrapped = false; // at the top of the cell and wrapped
};

// A workbook of one sheet written in constant memory, with a money format
// ("#,##0.00") and, when asked for, a date format.
class TDirectWorkbook {
public:
    TDirectWorkbook(const QByteArray &path, const char *sheet, const char *dateFormat = nullptr);
    ~TDirectWorkbook();
    TDirectWorkbook(const TDirectWorkbook &) = delete;
    TDirectWorkbook &operator=(const TDirectWorkbook &) = delete;

    // A new format of the workbook.
    lxw_format *Add(const TDirectStyle &style);
    // The sheet's column widths from column A on (a negative width: that width,
    // hidden), its default row height and the templates' page (A4 landscape,
    // one page wide).
    void Layout(std::initializer_list<double> widths, double defaultRowHeight);
    // A row's height, hidden when asked for.
    void RowHeight(lxw_row_t row, double height, bool hidden = false);

    // Writes the file out; the workbook takes no more cells.
    void Close();
    // Writes the file out and sets the counters rows and file_bytes_per_row;
    // the file is kept as "direct-<name>" (KeepFile).
    void Finish(benchmark::State &state, int rows);

    lxw_workbook *Book = nullptr;
    lxw_worksheet *Sheet = nullptr;
    lxw_format *Money = nullptr;
    lxw_format *Date = nullptr;

private:
    QByteArray m_path;
};

// The formats the report templates give their sheets: title, bold line and
// note, column captions, group headers, framed detail cells (date, plain,
// left-aligned, money) and totals.
struct TTemplateFormats {
    explicit TTemplateFormats(TDirectWorkbook &book);
    lxw_format *title, *bold, *note, *caption, *header, *date, *cell, *left, *money, *total, *totalMoney;
};

// "yyyy-MM-dd HH:mm:ss" read digit by digit.
lxw_datetime DateTimeOf(const char *text);

} // namespace QelBench
