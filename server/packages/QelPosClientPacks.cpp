// The point-of-service plug-in's client turnover procedures of QEL_REPORT_PACK:
// the turnover of each client of the client list whose cards were served at the
// point of service PID_POS (IS_GROUP 0) or at the members of the group PID_POS
// (IS_GROUP 1) over the period, in total (GET_POS_CLIENT_BALANSE) or per service
// (GET_POS_CLIENT_SERVICE_BALANSE); and the turnover of the point of service's
// emitent's other clients, those not in the list, as one line
// (GET_POS_NOTSELCLIENT_BALANSE) or one line per service
// (GET_POS_NOTSELCLIENT_SRV_BLNS). "All clients" comes as the list of every
// client (sent with its all-records flag), so the other clients' procedures then
// return nothing; an empty list is a choice of no client, and every client's
// turnover is then the other clients'.

#include "server/ServerPackages.h"
#include "server/packages/PackageUtil.h"
#include "server/packages/QelPosLines.h"
#include "server/packages/ReportScope.h"

namespace ServerPkg {
namespace {

const QString kFrom = QStringLiteral("  FROM SERVICING_LINE L "
                                     "  JOIN SERVICE S ON S.ID = L.ID_SERVICE "
                                     "  JOIN V_QEL_POS P ON P.ID = L.ID_POS "
                                     "  JOIN CARD K ON K.NAME = L.CARD "
                                     "  JOIN CLIENT C ON C.ID = K.CLIENT_ID ");

// The client of a line is in the client list (ID and WHO as ID and SUB_ID).
const QString kInClientList = QStringLiteral("EXISTS (SELECT 1 FROM X$ARRAY A WHERE A.DATA_TYPE = ? AND A.ID = C.ID "
                                             "AND (A.SUB_ID IS NULL OR A.SUB_ID = C.WHO))");

const QString kSums = QStringLiteral("ROUND(SUM(L.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE, ROUND(SUM(L.DISCOUNT), 2) AS DISCOUNT, "
                                     "ROUND(SUM(L.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE, "
                                     "COUNT(DISTINCT L.ID_SERVICING) AS TRN_COUNT");

// The selected clients' lines: those of the clients in the list.
TSqlCondition SelectedClients(TOraCall &call)
{
    TSqlCondition where = PosObjectAndPeriod(call);
    where.And({kInClientList, {ServerConst::dtCLIENT}});
    return where;
}

// The other clients' lines: cards of the line's point of service's emitent whose
// client is not in the list.
TSqlCondition OtherClients(TOraCall &call)
{
    TSqlCondition where = PosObjectAndPeriod(call);
    where.And({QStringLiteral("NOT ") + kInClientList, {ServerConst::dtCLIENT}});
    where.And({QStringLiteral("K.EMITENT_ID = P.EMITENT_ID"), {}});
    return where;
}

const QString kClientColumns = QStringLiteral("C.ID AS CLIENT_ID, C.WHO AS CLIENT_TYPE, C.ADDRESS, C.PHONE, C.FAX, "
                                              "C.NAME AS CLIENT_NAME");
// The other clients' line names the emitent and filial of the lines' cards.
const QString kOtherColumns =
    QStringLiteral("NULL AS ADDRESS, NULL AS PHONE, NULL AS FAX, "
                   "'Клиенты эмитента [' || MIN(K.EMITENT_ID) || ', ' || MIN(P.FILIAL_ID) || ']' AS CLIENT_NAME");
const QString kServiceColumns = QStringLiteral("L.ID_SERVICE, S.NAME AS SERVICE, ROUND(SUM(L.AMOUNT), 3) AS AMOUNT");

void GetPosClientBalanse(TOraCall &call)
{
    const TSqlCondition where = SelectedClients(call);
    call.SetCursor(QStringLiteral("DATASET"),
                   call.Query(QStringLiteral("SELECT %1, %2 %3 WHERE %4 GROUP BY C.ID, C.WHO ORDER BY C.NAME, C.ID")
                                  .arg(kClientColumns, kSums, kFrom, where.Sql),
                              where.Binds));
}

void GetPosClientServiceBalanse(TOraCall &call)
{
    const TSqlCondition where = SelectedClients(call);
    call.SetCursor(QStringLiteral("DATASET"),
                   call.Query(QStringLiteral("SELECT %1, %2, %3 %4 WHERE %5 GROUP BY C.ID, C.WHO, L.ID_SERVICE "
                                             "ORDER BY C.NAME, C.ID, S.NAME, L.ID_SERVICE")
                                  .arg(kClientColumns, kServiceColumns, kSums, kFrom, where.Sql),
                              where.Binds));
}

void GetPosNotSelClientBalanse(TOraCall &call)
{
    const TSqlCondition where = OtherClients(call);
    call.SetCursor(QStringLiteral("DATASET"),
                   call.Query(QStringLiteral("SELECT %1, %2 %3 WHERE %4 HAVING COUNT(*) > 0").arg(kOtherColumns, kSums, kFrom, where.Sql),
                              where.Binds));
}

void GetPosNotSelClientSrvBlns(TOraCall &call)
{
    const TSqlCondition where = OtherClients(call);
    call.SetCursor(QStringLiteral("DATASET"),
                   call.Query(QStringLiteral("SELECT %1, %2, %3 %4 WHERE %5 GROUP BY L.ID_SERVICE ORDER BY S.NAME, L.ID_SERVICE")
                                  .arg(kOtherColumns, kServiceColumns, kSums, kFrom, where.Sql),
                              where.Binds));
}

} // namespace

void RegisterPosClientPacks()
{
    auto &r = TOraProcRegistry::Instance();
    const QString pack = QStringLiteral("QEL_REPORT_PACK");
    const QList<TProcParamDecl> params{In(QStringLiteral("IS_GROUP"), TOraDataType::Float),
                                       In(QStringLiteral("PID_POS"), TOraDataType::Float),
                                       In(QStringLiteral("PID_POS_EMT"), TOraDataType::Float),
                                       In(QStringLiteral("PID_POS_FIL"), TOraDataType::Float),
                                       In(QStringLiteral("PDATEOFSTART"), TOraDataType::Date),
                                       In(QStringLiteral("PDATEOFEND"), TOraDataType::Date),
                                       Out(QStringLiteral("DATASET"), TOraDataType::Cursor)};
    r.Register({pack, QStringLiteral("GET_POS_CLIENT_BALANSE"), params, GetPosClientBalanse});
    r.Register({pack, QStringLiteral("GET_POS_CLIENT_SERVICE_BALANSE"), params, GetPosClientServiceBalanse});
    r.Register({pack, QStringLiteral("GET_POS_NOTSELCLIENT_BALANSE"), params, GetPosNotSelClientBalanse});
    r.Register({pack, QStringLiteral("GET_POS_NOTSELCLIENT_SRV_BLNS"), params, GetPosNotSelClientSrvBlns});
}

} // namespace ServerPkg
