#include "DirectPath.h"

#include <QFile>
#include <QFileInfo>

namespace QelBench {

TDirectSqlite::TDirectSqlite(const QString &file)
{
    sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
    // Read the file as the report's session does (through a memory map), so the
    // two paths differ only in what lies above SQLite.
    sqlite3_exec(m_db, "PRAGMA mmap_size = 1073741824", nullptr, nullptr, nullptr);
}

TDirectSqlite::~TDirectSqlite()
{
    sqlite3_finalize(m_stmt);
    sqlite3_close(m_db);
}

bool TDirectSqlite::Prepare(const char *sql)
{
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    return sqlite3_prepare_v2(m_db, sql, -1, &m_stmt, nullptr) == SQLITE_OK;
}

TDirectWorkbook::TDirectWorkbook(const QByteArray &path, const char *sheet, const char *dateFormat) : m_path(path)
{
    lxw_workbook_options options{};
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

TDirectWorkbook::~TDirectWorkbook()
{
    Close();
}

void TDirectWorkbook::Close()
{
    if (!Book)
        return;
    workbook_close(Book);
    Book = nullptr;
    Sheet = nullptr;
}

void TDirectWorkbook::Finish(benchmark::State &state, int rows)
{
    Close();
    state.counters["rows"] = rows;
    state.counters["file_bytes_per_row"] = double(QFileInfo(QFile::decodeName(m_path)).size()) / rows;
}

lxw_datetime DateTimeOf(const char *text)
{
    const auto number = [text](int at, int digits) {
        int value = 0;
        for (int i = 0; i < digits; ++i)
            value = value * 10 + (text[at + i] - '0');
        return value;
    };
    return lxw_datetime{number(0, 4), number(5, 2), number(8, 2), number(11, 2), number(14, 2), double(number(17, 2))};
}

} // namespace QelBench
