// TEMP_SELECT_PACK: the server store of grid row marks (X$ORDER_LINES_REPORT),
// marking all rows of a query at once, and the act's object selections.

#include "server/ServerPackages.h"
#include "server/SelectText.h"
#include "server/packages/PackageUtil.h"

#include <sqlite3.h>

#include <QSet>

namespace ServerPkg {
namespace {

const QString kPack = QStringLiteral("TEMP_SELECT_PACK");

void InsOrderLinesReport(TOraCall &call)
{
    call.Exec(QStringLiteral("INSERT OR IGNORE INTO X$ORDER_LINES_REPORT (GUID_SERVICE, NAME_QUERY, ROWID_QUERY) "
                             "VALUES (?, ?, ?)"),
              {call.In(QStringLiteral("PGUID_SERVICE")), call.In(QStringLiteral("PNAME_QUERY")),
               call.In(QStringLiteral("PROWID_QUERY"))});
}

void DelOrderLinesReport(TOraCall &call)
{
    call.Exec(QStringLiteral("DELETE FROM X$ORDER_LINES_REPORT WHERE GUID_SERVICE = ? AND NAME_QUERY = ? "
                             "AND ROWID_QUERY = ?"),
              {call.In(QStringLiteral("PGUID_SERVICE")), call.In(QStringLiteral("PNAME_QUERY")),
               call.In(QStringLiteral("PROWID_QUERY"))});
}

// Marks (cnstALL), unmarks (cnstNOT) or inverts (cnstINVERT) every row of the
// query text PSQL: the rows' ROWID_QUERY values are read first, then the store is
// changed. Only a single SELECT is run; its values were filled in by the caller.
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

    const int changesBefore = sqlite3_total_changes(call.Db());
    const TOraRowSet rows = call.Query(QStringLiteral("SELECT DISTINCT Q.ROWID_QUERY FROM (%1) Q WHERE Q.ROWID_QUERY IS NOT NULL")
                                           .arg(WithoutTrailingSemicolon(sql)));
    if (sqlite3_total_changes(call.Db()) != changesBefore)
        call.Fail(QStringLiteral("TEMP_SELECT_PACK.RCHECK_ALL: refused (the query changed data)"));

    QSet<QString> marked;
    if (kind == ServerConst::cnstINVERT) {
        const TOraRowSet present = call.Query(
            QStringLiteral("SELECT ROWID_QUERY FROM X$ORDER_LINES_REPORT WHERE GUID_SERVICE = ? AND NAME_QUERY = ?"),
            {guid, query});
        for (const QVariantList &row : present.Rows)
            marked.insert(row.value(0).toString());
    }
    for (const QVariantList &row : rows.Rows) {
        const QString rowId = row.value(0).toString();
        const bool mark = kind == ServerConst::cnstALL || (kind == ServerConst::cnstINVERT && !marked.contains(rowId));
        if (mark)
            call.Exec(QStringLiteral("INSERT OR IGNORE INTO X$ORDER_LINES_REPORT (GUID_SERVICE, NAME_QUERY, ROWID_QUERY) "
                                     "VALUES (?, ?, ?)"),
                      {guid, query, rowId});
        else
            call.Exec(QStringLiteral("DELETE FROM X$ORDER_LINES_REPORT WHERE GUID_SERVICE = ? AND NAME_QUERY = ? "
                                     "AND ROWID_QUERY = ?"),
                      {guid, query, rowId});
    }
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
    r.Register({kPack, QStringLiteral("INS_ORDER_LINES_REPORT"), markParams, InsOrderLinesReport});
    r.Register({kPack, QStringLiteral("DEL_ORDER_LINES_REPORT"), markParams, DelOrderLinesReport});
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
