#pragma once
// The server schema: its tables, views and settings in a database file, and the
// temporary lists that each session creates for itself.

#include <QStringList>

struct sqlite3;

// Creates the tables and views of the schema and its starting settings in the
// database "main" of db. The database must be empty.
void CreateServerSchema(sqlite3 *db);

// Creates the temporary lists (TEMP tables and views) of one session on db.
// Safe to run again on the same connection.
void CreateSessionObjects(sqlite3 *db);

// Names of the session's temporary objects, as the system's SQL writes them
// (X$ARRAY, X$ORDER_LINES_REPORT, ...).
QStringList TempObjectNames();
// The TEMP tables and views that session.sql creates (the same names).
QStringList SessionScriptObjectNames();

// Names of the schema's tables, in creation order.
QStringList ServerTableNames();

// The tables by which a file is known as a server database (every one of
// them has been in the schema since its first version); a fixed list, as
// TempObjectNames is.
QStringList ServerMarkTableNames();

// The text of one schema script compiled into the library ("tables.sql", ...).
QString SchemaScript(const QString &name);
