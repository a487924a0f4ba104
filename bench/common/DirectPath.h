#pragma once
// The direct path the report benchmarks measure against: the demo database
// read through the SQLite C API and the cells written straight through
// libxlsxwriter, without the report chain.

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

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
    // A column of the current row.
    const char *Text(int column) const { return reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)); }
    double Number(int column) const { return sqlite3_column_double(m_stmt, column); }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

// A workbook of one sheet written in constant memory, with a money format
// ("#,##0.00") and, when asked for, a date format.
class TDirectWorkbook {
public:
    TDirectWorkbook(const QByteArray &path, const char *sheet, const char *dateFormat = nullptr);
    ~TDirectWorkbook();
    TDirectWorkbook(const TDirectWorkbook &) = delete;
    TDirectWorkbook &operator=(const TDirectWorkbook &) = delete;

    // Writes the file out; the workbook takes no more cells.
    void Close();
    // Writes the file out and sets the counters rows and file_bytes_per_row.
    void Finish(benchmark::State &state, int rows);

    lxw_workbook *Book = nullptr;
    lxw_worksheet *Sheet = nullptr;
    lxw_format *Money = nullptr;
    lxw_format *Date = nullptr;

private:
    QByteArray m_path;
};

// "yyyy-MM-dd HH:mm:ss" read digit by digit.
lxw_datetime DateTimeOf(const char *text);

} // namespace QelBench
