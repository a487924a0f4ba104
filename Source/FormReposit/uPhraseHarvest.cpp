/*
 * Records the Russian phrases of one form in a local SQLite translation database named in the
 * settings file. HarvestPhrases creates the file when it is missing or empty, opens a session on
 * it as schema LANG and makes sure the three tables exist. It then finds or adds the library's row
 * and, under it, the form's row. Each non-empty phrase is inserted once for that form, and the
 * form row is marked with IS_TRANSLIT = 1.
 */
#include "uPhraseHarvest.h"

#include <sqlite3.h>

#include "ora/OraSession.h"
#include "rtl/HostPaths.h"
#include "rtl/IniFile.h"
#include "uINIConfig.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString Schema = QStringLiteral("LANG");

void EnsureTables(TOraSession &session)
{
    const QString where = QStringLiteral("HarvestPhrases");
    // IF NOT EXISTS lets every harvest run this; the UNIQUE pair of form and text is what lets the
    // phrase insert ignore repeats.
    session.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS LANG.DPR (ID_DPR INTEGER PRIMARY KEY, NAME TEXT NOT NULL)"),
                    {}, where);
    session.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS LANG.DFM (ID_DFM INTEGER PRIMARY KEY, "
                                   "FK_DPR INTEGER NOT NULL, NAME TEXT NOT NULL, IS_TRANSLIT INTEGER NOT NULL)"),
                    {}, where);
    session.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS LANG.RUSSIAN_PHRASE (FK_DFM INTEGER NOT NULL, "
                                   "TEXT TEXT NOT NULL, COMMENTS TEXT, UNIQUE (FK_DFM, TEXT))"),
                    {}, where);
    session.Commit();
}

// The id of the row of that name (and parent), inserted with the next free id
// when missing.
qint64 FindOrAddDpr(TOraSession &session, const QString &name)
{
    const QString where = QStringLiteral("HarvestPhrases.DPR");
    TOraRowSet found = session.Select(QStringLiteral("SELECT ID_DPR FROM LANG.DPR WHERE NAME = ?"), {name}, where);
    if (!found.Rows.isEmpty())
        return found.Rows.first().first().toLongLong();
    // New ids are one above the largest, so an empty table gives 1 and a largest id of 7 gives 8.
    const qint64 next = session.Select(QStringLiteral("SELECT NVL(MAX(ID_DPR), 0) + 1 FROM LANG.DPR"), {}, where)
                            .Rows.first().first().toLongLong();
    session.Execute(QStringLiteral("INSERT INTO LANG.DPR (ID_DPR, NAME) VALUES (?, ?)"), {next, name}, where);
    session.Commit();
    return next;
}

qint64 FindOrAddDfm(TOraSession &session, qint64 dpr, const QString &name)
{
    const QString where = QStringLiteral("HarvestPhrases.DFM");
    // Forms are looked up under their library, so the same form class in two libraries gets two
    // rows; new rows start with IS_TRANSLIT 0.
    TOraRowSet found = session.Select(QStringLiteral("SELECT ID_DFM FROM LANG.DFM WHERE FK_DPR = ? AND NAME = ?"),
                                      {dpr, name}, where);
    if (!found.Rows.isEmpty())
        return found.Rows.first().first().toLongLong();
    const qint64 next = session.Select(QStringLiteral("SELECT NVL(MAX(ID_DFM), 0) + 1 FROM LANG.DFM"), {}, where)
                            .Rows.first().first().toLongLong();
    session.Execute(QStringLiteral("INSERT INTO LANG.DFM (FK_DPR, NAME, ID_DFM, IS_TRANSLIT) VALUES (?, ?, ?, 0)"),
                    {dpr, name, next}, where);
    session.Commit();
    return next;
}

} // namespace

QString TranslationDbFile()
{
    // The file name comes from COM_SETTINGS/LangDb, "Lang.db" by default, joined to the host
    // executable's folder.
    const QString name =
        GetSettingsIni().ReadString(QStringLiteral("COM_SETTINGS"), QStringLiteral("LangDb"), QStringLiteral("Lang.db"));
    return JoinPath({HostExeDir(), name});
}

void HarvestPhrases(const QString &libraryFile, const QString &formClass, const QStringList &phrases)
{
    const QString file = TranslationDbFile();
    if (!QFileInfo::exists(file) || QFileInfo(file).size() == 0) {
        // A new translation database: SQLite writes the file's header (the
        // session refuses an empty file as no database).
        sqlite3 *db = nullptr;
        // Setting user_version makes SQLite write to the file. The handle is closed whether or not
        // opening succeeded, and either failure raises.
        const bool made = sqlite3_open_v2(QFile::encodeName(file).constData(), &db,
                                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
                          sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        if (!made)
            throw Exception(QStringLiteral("HarvestPhrases: cannot create \"%1\"").arg(file));
    }
    TOraSession session;
    session.SetServer(file);
    session.SetUsername(Schema);
    session.Connect();
    EnsureTables(session);
    // The library file's name with its extension changed to .dpr names the row; for example,
    // "Qel_Pos.dll" becomes "Qel_Pos.dpr".
    QString dprName = ExtractFileName(libraryFile);
    dprName = ChangeFileExt(dprName, QStringLiteral(".dpr"));
    const qint64 dpr = FindOrAddDpr(session, dprName);
    const qint64 dfm = FindOrAddDfm(session, dpr, formClass);
    for (const QString &phrase : phrases) {
        // Empty phrases are skipped; a phrase already stored for the form is left as it is.
        if (phrase.isEmpty())
            continue;
        session.Execute(QStringLiteral("INSERT OR IGNORE INTO LANG.RUSSIAN_PHRASE (FK_DFM, TEXT, COMMENTS) "
                                       "VALUES (?, ?, NULL)"),
                        {dfm, phrase}, QStringLiteral("HarvestPhrases.SAVE_RUSSIAN_PHRASE"));
    }
    // The form is marked once all its phrases are in; everything since the last commit is
    // committed together.
    session.Execute(QStringLiteral("UPDATE LANG.DFM SET IS_TRANSLIT = 1 WHERE ID_DFM = ?"), {dfm},
                    QStringLiteral("HarvestPhrases.DFM"));
    session.Commit();
}
