#pragma once
// Values between the system and SQLite. Dates are stored as ISO text
// "YYYY-MM-DD HH:MM:SS" (a QDate as its midnight), numbers as SQLite numbers,
// Booleans as 0 and 1, so comparisons and sorting work on the stored form
// whatever the process locale.
//
// Column types of a fetched row set: by the declared type of the column when
// it has one (INT... integer; NUMBER, NUMERIC, DECIMAL, REAL, FLOAT, DOUBLE
// float; DATE, TIME, TIMESTAMP date-time; VARCHAR2, CHAR... text); for a
// computed column or one declared plain TEXT, by its values: all whole
// numbers integer, numbers float, all texts of the ISO date form date-time,
// otherwise text; with no value at all, a column whose name holds "DATE" is
// date-time, any other text. Date-time columns hold QDateTime values.

#include "ora/ProcRegistry.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVarLengthArray>
#include <QVariant>

#include <vector>

struct sqlite3_stmt;
struct sqlite3_value;
struct sqlite3_context;

QString OraDateTimeToText(const QDateTime &value);
// A QDateTime from "YYYY-MM-DD[ HH:MM[:SS[.fff]]]" (also with "T"); null when not a date.
QVariant OraTextToDateTime(const QString &text);
bool IsOraDateText(const QString &text);

// The bytes of bound texts and blobs, held by the caller until the statement
// is reset: SQLite reads them in place instead of copying each.
using TOraBoundBytes = QVarLengthArray<QByteArray, 8>;
// Binds values to ?1, ?2, ... in order; texts and blobs stay in `bytes`.
void BindOraValues(sqlite3_stmt *stmt, const QVariantList &values, const QString &where, TOraBoundBytes &bytes);
// The columns of a prepared statement's results as its declaration gives them
// (names, declared types and widths), read once and kept beside the statement:
// they change only when SQLite compiles the statement again (a changed schema),
// which the statement's count of recompilations tells.
struct TOraResultShape {
    int Recompiled = -1; // the statement's recompilations when read; -1: not read yet
    QList<TOraColumn> Columns;
    std::vector<bool> Declared; // per column: its type comes from its declaration
    qsizetype LastRows = 0;     // rows of the last result: room made for as many next time
};

// Steps the statement to its end and returns its columns and rows. With a
// shape, the columns are taken from it while it still describes the statement
// and read into it otherwise.
TOraRowSet FetchOraRows(sqlite3_stmt *stmt, const QString &where, TOraResultShape *shape = nullptr);

// SQL function helpers.
QVariant OraValueFromSqlite(sqlite3_value *value);
void SetOraResult(sqlite3_context *context, const QVariant &value);
