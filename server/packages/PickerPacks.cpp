// The packages behind the selection library's pickers: POSGROUPPACK (the
// members of a group of points of service) and QEL_R_DTARIF_PACK (the rows of
// a query text handed over by a caller of the generic picker).

#include "server/SelectText.h"
#include "server/packages/PackageUtil.h"

#include <sqlite3.h>

namespace ServerPkg {
namespace {

void GetPosInGroup(TOraCall &call)
{
    call.SetResultCursor(call.Query(QStringLiteral("SELECT P.NAME, P.ID AS ID_POS, P.EMITENT_ID AS ID_EMITENT, "
                                                   "P.FILIAL_ID AS ID_FILIAL "
                                                   "  FROM POS_GROUP_ITEM I JOIN POS P ON P.ID = I.ID_POS "
                                                   " WHERE I.ID_GROUP = ? "
                                                   " ORDER BY P.EMITENT_ID, P.FILIAL_ID, P.ID"),
                                    {call.In(QStringLiteral("PID_GROUP"))}));
}

// The rows of PSQL_TEXT, which must be one SELECT: anything else, or a text
// that changed data on its way, fails the call.
void GetDataset(TOraCall &call)
{
    const QString sql = call.In(QStringLiteral("PSQL_TEXT")).toString();
    QString why;
    if (!IsSingleSelect(sql, &why))
        call.Fail(QStringLiteral("QEL_R_DTARIF_PACK.GET_DATASET: refused (%1)").arg(why));
    const int changesBefore = sqlite3_total_changes(call.Db());
    TOraRowSet rows = call.Query(WithoutTrailingSemicolon(sql));
    if (sqlite3_total_changes(call.Db()) != changesBefore)
        call.Fail(QStringLiteral("QEL_R_DTARIF_PACK.GET_DATASET: refused (the query changed data)"));
    call.SetResultCursor(std::move(rows));
}

} // namespace

void RegisterPickerPacks()
{
    auto &r = TOraProcRegistry::Instance();
    r.Register(TProcDecl::Function(QStringLiteral("POSGROUPPACK"), QStringLiteral("GET_POS_IN_GROUP"),
                                   TOraDataType::Cursor, {In(QStringLiteral("PID_GROUP"), TOraDataType::Float)},
                                   GetPosInGroup));
    r.Register(TProcDecl::Function(QStringLiteral("QEL_R_DTARIF_PACK"), QStringLiteral("GET_DATASET"),
                                   TOraDataType::Cursor, {In(QStringLiteral("PSQL_TEXT"), TOraDataType::String)},
                                   GetDataset));
}

} // namespace ServerPkg
