/*
 * Checks for the database file, makes the demo one when allowed, and opens the host session on it.
 * EnsureDatabase chooses between an error and making the demo file. EnsureDemoDatabase creates the
 * folder, registers the server packages and initialises the file. OpenHostSession registers the
 * packages again before connecting, so it works whether or not a database was just made.
 */
#include "HostDatabase.h"

#include "Pelmora/Pelmora.h"
#include "server/ServerDatabase.h"
#include "server/ServerPackages.h"

#include <QDir>
#include <QFileInfo>

bool EnsureDemoDatabase(const QString &path)
{
    if (QFileInfo::exists(path))
        return false;
    const QFileInfo info(path);
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be made
    // raises EOraError.
    if (!QDir().mkpath(info.absolutePath()))
        throw EOraError(QStringLiteral("EnsureDemoDatabase: cannot create the folder %1").arg(info.absolutePath()));
    RegisterServerPackages();
    InitServerDatabase(path, true);
    return true;
}

bool EnsureDatabase(const QString &path, bool makeDemo)
{
    if (QFileInfo::exists(path))
        return false;
    if (!makeDemo)
        throw EHostDatabaseMissing(QStringLiteral("EnsureDatabase: the database file %1 does not exist "
                                                  "(--demo makes a demo database there)")
                                       .arg(path),
                                   path);
    return EnsureDemoDatabase(path);
}

QString MadeDemoDatabaseText(const QString &path)
{
    return RusEng(QStringLiteral("создана демонстрационная база данных %1"), QStringLiteral("made the demo database %1"))
        .arg(path);
}

std::unique_ptr<TOraSession> OpenHostSession(const QString &databaseFile, const QString &user, const QString &schema)
{
    RegisterServerPackages();
    auto session = std::make_unique<TOraSession>();
    session->SetName(QStringLiteral("HostSession"));
    session->SetServer(databaseFile);
    session->SetUsername(user);
    session->SetSchema(schema);
    session->Connect();
    return session;
}
