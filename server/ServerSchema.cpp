#include "server/ServerSchema.h"

#include "server/ServerError.h"
#include "server/SqlStatement.h"

#include <QFile>
#include <QRegularExpression>

#include <sqlite3.h>

QString SchemaScript(const QString &name)
{
    QFile file(QStringLiteral(":/server/schema/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw EServerError(QStringLiteral("SchemaScript: no script \"%1\"").arg(name));
    return QString::fromUtf8(file.readAll());
}

namespace {

QStringList CreatedNames(const QString &script, const QString &kind)
{
    static const QString pattern = QStringLiteral("CREATE\\s+%1\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?([A-Za-z0-9_$]+)");
    const QRegularExpression re(pattern.arg(kind), QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (auto it = re.globalMatch(script); it.hasNext();)
        names << it.next().captured(1).toUpper();
    return names;
}

} // namespace

void CreateServerSchema(sqlite3 *db)
{
    InSavepoint(db, "create_schema", [db] {
        ExecScript(db, SchemaScript(QStringLiteral("tables.sql")));
        ExecScript(db, SchemaScript(QStringLiteral("views.sql")));
        ExecScript(db, SchemaScript(QStringLiteral("settings.sql")));
        ExecScript(db, SchemaScript(QStringLiteral("export_layout.sql")));
    });
}

void CreateSessionObjects(sqlite3 *db)
{
    ExecScript(db, SchemaScript(QStringLiteral("session.sql")));
    // The lists hold up to a row per card (the marks of 100,000 cards and their
    // keys): their pages stay in memory instead of spilling to a temporary file.
    ExecScript(db, QStringLiteral("PRAGMA temp.cache_size = -65536"));
}

QStringList TempObjectNames()
{
    // Kept in step with session.sql (a test compares them); a fixed list, so that the
    // procedure registry can be filled while the library loads, before its resources.
    return {QStringLiteral("X$ORDER_LINES_REPORT"), QStringLiteral("X$RCHECK_ROWS"), QStringLiteral("X$ARRAY"), QStringLiteral("X$QEL_WORKLINE_TERMINAL"),
            QStringLiteral("X$SERVICE"), QStringLiteral("X$POSGRPITEM"), QStringLiteral("X$CARD"),
            QStringLiteral("X$METRICS")};
}

QStringList SessionScriptObjectNames()
{
    const QString script = SchemaScript(QStringLiteral("session.sql"));
    return CreatedNames(script, QStringLiteral("TEMP\\s+TABLE")) + CreatedNames(script, QStringLiteral("TEMP\\s+VIEW"));
}

QStringList ServerMarkTableNames()
{
    return {QStringLiteral("SRV_PARAM"), QStringLiteral("SRV_USER"), QStringLiteral("CLIENT"), QStringLiteral("CARD"),
            QStringLiteral("POS"), QStringLiteral("SERVICING")};
}

QStringList ServerTableNames()
{
    return CreatedNames(SchemaScript(QStringLiteral("tables.sql")), QStringLiteral("TABLE"));
}
