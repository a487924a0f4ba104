#pragma once
// The console's database session: the server database file attached under
// the schema, the shared packages registered in this process. A missing file
// is made with the demo data only when the caller allows it; an existing one
// is never overwritten.

#include "ora/OraSession.h"

#include <QString>

#include <memory>

// Makes the demo database at path when no file is there (its folder too);
// true when it made one.
bool EnsureDemoDatabase(const QString &path);

// An existing file: false. A missing one: the demo database made there when
// makeDemo is set (true), else EOraError naming the file.
bool EnsureDatabase(const QString &path, bool makeDemo);

// A connected session on the file for the user and schema.
std::unique_ptr<TOraSession> OpenHostSession(const QString &databaseFile, const QString &user, const QString &schema);
