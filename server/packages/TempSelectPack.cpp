// TEMP_SELECT_PACK: the server store of grid row marks (X$ORDER_LINES_REPORT),
// marking all rows of a query at once, and the act's object selections.

#include "server/ServerPackages.h"
#include "server/SelectText.h"
#include "server/packages/PackageUtil.h"

#include <sqlite3.h>

namespace ServerPkg {
namespace {

const QString kPack = QStringLiteral("TEMP_SELECT_PACK");

// The statements of one marking kind, each a single set-based statement over
// the store. Their two placeholders are the service and the query name, and %1 is
// the rows' keys: the query text itself, or the inverted rows' list.
const char *const kMarkRows = "INSERT OR IGNORE INTO X$ORDER_LINES_REPORT (GUID_SERVICE, NAME_QUERY, ROWID_QUERY) "
                              "SELECT ?, ?, R.ROWID_QUERY FROM (%1) R WHERE R.ROWID_QUERY IS NOT NULL";
const char *const kUnmarkRows = "DELETE FROM X$ORDER_LINES_REPORT WHERE GUID_SERVICE = ? AND NAME_QUERY = ? "
                                "AND ROWID_QUERY IN (SELECT R.ROWID_QUERY FROM (%1) R)";

// Runs a statement that holds the caller's query text and refuses the call when
// anything but the store's rows changed (the text reached data it may not).
void ExecMarking(TOraCall &call, const QString &sql, const QVariantList &binds)
{
    const int changesBefore = sqlite3_total_changes(call.Db());
    call.Exec(sql, binds);
    if (sqlite3_total_changes(call.Db()) - changesBefore != call.RowsAffected())
        call.Fail(QStringLiteral("TEMP_SELECT_PACK.RCHECK_ALL: refused (the query changed data)"));
}

// Marks (cnstALL), unmarks (cnstNOT) or inverts (cnstINVERT) every row of the
// query text PSQL in one statement over the store. Only a single SELECT is run;
// its values were filled in by the caller.
void RcheckAll(TOraCall &call)
{
    const QString guid = call.In(QStringLiteral("PGUID_SERVICE")).toString();
    const QString query = call.In(QStringLiteral("PNAME_QUERY")).toString().trimmed();
    const QString sql = call.In(QStringLiteral("PSQL")).toString();
    const QString kind = call.In(QStringLiteral("PTYPERCHECK")).toString();
    if (kind != ServerConst::cnstALL && kind != ServerConst::cnstNOT && kind != ServerConst::cnstINVERT)
        call.Fail(QStringLiteral("TEMP_SELECT_PACK.RCHECK_ALL: unknown marking kind \"%1\"").arg(kind));
    QString why;
    if (!IsSingleSelect(sql, &why))
        call.Fail(QStringLiteral("TEMP_SELECT_PACK.RCHECK_ALL: refused (%1)").arg(why));
    const QString rows = WithoutTrailingSemicolon(sql);
    const QVariantList keys = {guid, query};
    if (kind == ServerConst::cnstALL) {
        ExecMarking(call, QLatin1String(kMarkRows).arg(rows), keys);
        return;
    }
    if (kind == ServerConst::cnstNOT) {
        ExecMarking(call, QLatin1String(kUnmarkRows).arg(rows), keys);
        return;
    }
    // Inverting: the rows and their marks are noted first, then the marked
    // ones are unmarked and the others marked.
    call.Exec(QStringLiteral("DELETE FROM X$RCHECK_ROWS"));
    ExecMarking(call,
                QStringLiteral("INSERT OR IGNORE INTO X$RCHECK_ROWS (ROWID_QUERY, MARKED) "
                               "SELECT R.ROWID_QUERY, EXISTS (SELECT 1 FROM X$ORDER_LINES_REPORT X "
                               "WHERE X.GUID_SERVICE = ? AND X.NAME_QUERY = ? AND X.ROWID_QUERY = R.ROWID_QUERY) "
                               "FROM (%1) R WHERE R.ROWID_QUERY IS NOT NULL")
                    .arg(rows),
                keys);
    const QString marked = QStringLiteral("SELECT ROWID_QUERY FROM X$RCHECK_ROWS WHERE MARKED = %1");
    call.Exec(QLatin1String(kUnmarkRows).arg(marked.arg(1)), keys);
    call.Exec(QLatin1String(kMarkRows).arg(marked.arg(0)), keys);
    call.Exec(QStringLiteral("DELETE FROM X$RCHECK_ROWS"));
}

void GetRcheckQueryList(TOraCall &call)
{
    call.SetResultCursor(call.Query(QStringLiteral("SELECT DISTINCT NAME_QUERY FROM X$ORDER_LINES_REPORT "
                                                   "WHERE GUID_SERVICE = ? ORDER BY NAME_QUERY"),
                                    {call.In(QStringLiteral("PGUID_SERVICE"))}));
}

void ClearSelectObject(TOraCall &call)
{
    call.Exec(QStringLiteral("DELETE FROM X$ARRAY WHERE DATA_TYPE = ?"), {call.In(QStringLiteral("PTYPE"))});
}

void TempSelectObject(TOraCall &call)
{
    const QVariant id = call.In(QStringLiteral("PID"));
    if (id.isNull())
        call.Fail(QStringLiteral("TEMP_SELECT_PACK.TEMP_SELECT_OBJECT: PID is null"));
    call.Exec(QStringLiteral("INSERT INTO X$ARRAY (DATA_TYPE, ID, SUB_ID, FIELD_FOR_FIND) VALUES (?, ?, ?, ?)"),
              {call.In(QStringLiteral("PTYPE")), id, call.In(QStringLiteral("PSUB_ID")), id.toString()});
}

} // namespace

void RegisterTempSelectPack()
{
    auto &r = TOraProcRegistry::Instance();
    const QList<TProcParamDecl> markParams = {In(QStringLiteral("PGUID_SERVICE"), TOraDataType::String),
                                              In(QStringLiteral("PNAME_QUERY"), TOraDataType::String),
                                              In(QStringLiteral("PROWID_QUERY"), TOraDataType::String)};
    // A marking click runs one of these: each is one statement, atomic alone,
    // and a click that repeats it binds its texts to the statement directly.
    r.Register(TProcDecl::Statement(kPack, QStringLiteral("INS_ORDER_LINES_REPORT"), markParams,
                                    QStringLiteral("INSERT OR IGNORE INTO X$ORDER_LINES_REPORT (GUID_SERVICE, NAME_QUERY, "
                                                   "ROWID_QUERY) VALUES (?, ?, ?)")));
    r.Register(TProcDecl::Statement(kPack, QStringLiteral("DEL_ORDER_LINES_REPORT"), markParams,
                                    QStringLiteral("DELETE FROM X$ORDER_LINES_REPORT WHERE GUID_SERVICE = ? AND "
                                                   "NAME_QUERY = ? AND ROWID_QUERY = ?")));
    r.Register({kPack, QStringLiteral("RCHECK_ALL"),
                {In(QStringLiteral("PGUID_SERVICE"), TOraDataType::String),
                 In(QStringLiteral("PNAME_QUERY"), TOraDataType::String),
                 In(QStringLiteral("PSQL"), TOraDataType::String),
                 In(QStringLiteral("PTYPERCHECK"), TOraDataType::String)},
                RcheckAll});
    r.Register(TProcDecl::Function(kPack, QStringLiteral("GET_RCHECK_QUERYLIST"), TOraDataType::Cursor,
                                   {In(QStringLiteral("PGUID_SERVICE"), TOraDataType::String)}, GetRcheckQueryList));
    r.Register({kPack, QStringLiteral("CLEAR_SELECT_OBJECT"), {In(QStringLiteral("PTYPE"), TOraDataType::String)},
                ClearSelectObject});
    r.Register({kPack, QStringLiteral("TEMP_SELECT_OBJECT"),
                {In(QStringLiteral("PID"), TOraDataType::Float), In(QStringLiteral("PSUB_ID"), TOraDataType::Float),
                 In(QStringLiteral("PTYPE"), TOraDataType::String)},
                TempSelectObject});
    r.RegisterVariable(kPack, QStringLiteral("cnstALL"), TOraDataType::String, QVariant(ServerConst::cnstALL));
    r.RegisterVariable(kPack, QStringLiteral("cnstNOT"), TOraDataType::String, QVariant(ServerConst::cnstNOT));
    r.RegisterVariable(kPack, QStringLiteral("cnstINVERT"), TOraDataType::String, QVariant(ServerConst::cnstINVERT));
    r.RegisterVariable(kPack, QStringLiteral("cstPOS_QEL_CLIENTS"), TOraDataType::String,
                       QVariant(ServerConst::cstPOS_QEL_CLIENTS));
    r.RegisterVariable(kPack, QStringLiteral("cstPOS_QEL_CARDS"), TOraDataType::String,
                       QVariant(ServerConst::cstPOS_QEL_CARDS));
}

} // namespace ServerPkg
