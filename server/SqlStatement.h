#pragma once
// A prepared SQLite statement with values bound by position and read back as
// QVariant; the server's packages and the demo generator run their SQL through it.

#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

class TSqlStatement {
public:
    // Prepares exactly one statement; trailing text other than blanks, comments
    // and one semicolon is an error.
    TSqlStatement(sqlite3 *db, const QString &sql);
    ~TSqlStatement();
    TSqlStatement(const TSqlStatement &) = delete;
    TSqlStatement &operator=(const TSqlStatement &) = delete;

    // Binds by position from 1: null, integer, real, text or bytes by the variant's type.
    void Bind(int index, const QVariant &value);
    void BindAll(const QVariantList &values);
    // Runs one step; true while a row is available.
    bool Step();
    // Rewinds the statement so that it can be run again with new values.
    void Reset();
    // Runs a statement that returns no rows (after binding).
    void Exec();

    int ColumnCount() const;
    QString ColumnName(int index) const;
    QVariant Column(int index) const;
    bool IsReadOnly() const;
    sqlite3_stmt *Handle() const { return m_stmt; }

private:
    [[noreturn]] void Fail(const QString &what) const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_sql;
};

// Runs a script of several statements (DDL); stops at the first error.
void ExecScript(sqlite3 *db, const QString &script);
// Runs one statement with bound values; returns the number of rows changed.
int ExecSql(sqlite3 *db, const QString &sql, const QVariantList &values = {});
// The first column of the first row, or a null variant when there is no row.
QVariant QueryValue(sqlite3 *db, const QString &sql, const QVariantList &values = {});
// Every row of a query as lists of column values.
QList<QVariantList> QueryRows(sqlite3 *db, const QString &sql, const QVariantList &values = {});
// Runs the body inside a savepoint: released on success, rolled back and re-raised on error.
template <typename Body>
void InSavepoint(sqlite3 *db, const char *name, Body &&body)
{
    ExecScript(db, QStringLiteral("SAVEPOINT ") + QLatin1String(name));
    try {
        body();
    } catch (...) {
        ExecScript(db, QStringLiteral("ROLLBACK TO ") + QLatin1String(name) + QStringLiteral("; RELEASE ")
                           + QLatin1String(name));
        throw;
    }
    ExecScript(db, QStringLiteral("RELEASE ") + QLatin1String(name));
}
