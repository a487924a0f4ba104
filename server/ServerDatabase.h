#pragma once
// The server database file: creating it (schema, settings, demo data) and
// inspecting it with read-only queries.

#include "server/DemoCardNumbers.h"
#include "server/DemoData.h"

#include <QString>
#include <QTextStream>
#include <QVariant>

// Creates a new server database file at path with the schema and, when demo is
// set, the demo data of scale. An existing file is never overwritten: that is an
// error, as is a folder that does not exist. The demo cards are renumbered
// under cardNumbers (the demo's own 8-digit numbers by default).
TDemoCounts InitServerDatabase(const QString &path, bool demo, const TDemoScale &scale = TDemoScale(),
                               TDemoCardNumbers cardNumbers = TDemoCardNumbers::Demo);

// Runs one read-only statement (SELECT, WITH ... SELECT, read-only PRAGMA is refused)
// on the file opened read-only and writes a header line and one line per row, values
// separated by "|", nulls as "NULL", numbers in invariant form. Returns the row count.
qint64 RunInspectionQuery(const QString &path, const QString &sql, QTextStream &out);

// A value as the inspection commands print it: "NULL", numbers in invariant
// form, dates as "YYYY-MM-DD HH:MM:SS", bytes as x'..'.
QString InspectionCellText(const QVariant &value);
