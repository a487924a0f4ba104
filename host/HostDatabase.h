#pragma once
// The console's database session: the server database file attached under
// the schema, the shared packages registered in this process. A missing file
// is made with the demo data only when the caller allows it; an existing one
// is never overwritten.

#include "ora/OraSession.h"

#include <QString>

#include <memory>
#include <utility>

// No database file where the settings or --db point; FileName names the path.
class EHostDatabaseMissing : public EOraError {
public:
    EHostDatabaseMissing(const QString &message, QString fileName)
        : EOraError(message), m_fileName(std::move(fileName))
    {
    }
    QString className() const override { return QStringLiteral("EHostDatabaseMissing"); }
    bool inheritsFrom(const QString &name) const override
    {
        return name.compare(QStringLiteral("EHostDatabaseMissing"), Qt::CaseInsensitive) == 0 ||
               EOraError::inheritsFrom(name);
    }
    const QString &FileName() const { return m_fileName; }

private:
    QString m_fileName;
};

// Makes the demo database at path when no file is there (its folder too);
// true when it made one.
bool EnsureDemoDatabase(const QString &path);

// An existing file: false. A missing one: the demo database made there when
// makeDemo is set (true), else EHostDatabaseMissing naming the file.
bool EnsureDatabase(const QString &path, bool makeDemo);

// The note that the console made the demo database at path, in the user's
// language.
QString MadeDemoDatabaseText(const QString &path);

// A connected session on the file for the user and schema.
std::unique_ptr<TOraSession> OpenHostSession(const QString &databaseFile, const QString &user, const QString &schema);
