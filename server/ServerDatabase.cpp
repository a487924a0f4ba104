#include "server/ServerDatabase.h"

#include "server/ServerError.h"
#include "server/ServerSchema.h"
#include "server/SqlStatement.h"

#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <memory>

namespace {

struct TDbCloser {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using TDbHandle = std::unique_ptr<sqlite3, TDbCloser>;

TDbHandle OpenFile(const QString &path, int flags, const char *who)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    TDbHandle db(raw);
    if (rc != SQLITE_OK)
        throw EServerError(QStringLiteral("%1: cannot open \"%2\": %3")
                               .arg(QLatin1String(who), path,
                                    QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc))));
    // A double-quoted text is a name, never a string.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    return db;
}

bool StartsAsQuery(const QString &sql)
{
    const QString head = sql.trimmed().section(QRegularExpression(QStringLiteral("\\s|\\(")), 0, 0).toUpper();
    return head == QLatin1String("SELECT") || head == QLatin1String("WITH");
}

// Leaves the new file in write-ahead log mode, so that users' edits go on
// beside other users' reports. Where the file system keeps no such log, the
// file stays in the rollback journal mode, and that is said once.
void UseWriteAheadLog(sqlite3 *db, const QString &path)
{
    TSqlStatement statement(db, QStringLiteral("PRAGMA journal_mode=WAL"));
    const QString mode = statement.Step() ? statement.Column(0).toString().toLower() : QString();
    if (mode != QLatin1String("wal"))
        qWarning("InitServerDatabase: the file system keeps no write-ahead log for \"%s\": "
                 "it stays in the rollback journal mode",
                 qPrintable(path));
}

} // namespace

TDemoCounts InitServerDatabase(const QString &path, bool demo, const TDemoScale &scale,
                               TDemoCardNumbers cardNumbers)
{
    if (QFileInfo::exists(path))
        throw EServerError(QStringLiteral("InitServerDatabase: \"%1\" already exists; it is not overwritten").arg(path));
    TDbHandle db = OpenFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "InitServerDatabase");
    // A new file: no journal is needed while it is being filled; a failure leaves a file
    // that is removed below.
    try {
        ExecScript(db.get(), QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-65536;"));
        ExecScript(db.get(), QStringLiteral("BEGIN"));
        CreateServerSchema(db.get());
        TDemoCounts counts;
        if (demo) {
            counts = GenerateDemoData(db.get(), scale);
            RenumberDemoCards(db.get(), cardNumbers);
        }
        ExecScript(db.get(), QStringLiteral("COMMIT"));
        ExecScript(db.get(), QStringLiteral("ANALYZE"));
        UseWriteAheadLog(db.get(), path);
        return counts;
    } catch (...) {
        db.reset();
        QFile::remove(path);
        throw;
    }
}

QString InspectionCellText(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15); // QString::number is locale-free
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("x'%1'").arg(QString::fromLatin1(value.toByteArray().toHex()));
    return value.toString();
}

qint64 RunInspectionQuery(const QString &path, const QString &sql, QTextStream &out)
{
    if (!QFileInfo::exists(path))
        throw EServerError(QStringLiteral("RunInspectionQuery: \"%1\" does not exist").arg(path));
    if (!StartsAsQuery(sql))
        throw EServerError(QStringLiteral("RunInspectionQuery: only a SELECT is run"));
    TDbHandle db = OpenFile(path, SQLITE_OPEN_READONLY, "RunInspectionQuery");
    TSqlStatement statement(db.get(), sql);
    if (!statement.IsReadOnly())
        throw EServerError(QStringLiteral("RunInspectionQuery: only a read-only SELECT is run"));
    QStringList header;
    for (int i = 0; i < statement.ColumnCount(); ++i)
        header << statement.ColumnName(i);
    out << header.join(QLatin1Char('|')) << '\n';
    qint64 rows = 0;
    while (statement.Step()) {
        QStringList cells;
        for (int i = 0; i < statement.ColumnCount(); ++i)
            cells << InspectionCellText(statement.Column(i));
        out << cells.join(QLatin1Char('|')) << '\n';
        ++rows;
    }
    out.flush();
    return rows;
}
