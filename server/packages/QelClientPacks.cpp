// QEL_CLIENT_PACK: the client window's own server calls (the e-mail addresses
// of a client) and the procedures of the bonus and questionnaire reports;
// QEL_REPORT_PACK: the client reports' servicings and totals;
// QEL_REPORT_TEMP_PACK.GET_QUESTION_ALL: the questions of the sent list.

#include "server/ServerPackages.h"
#include "server/packages/PackageUtil.h"
#include "server/packages/ReportScope.h"

#include <QHash>

namespace ServerPkg {
namespace {

// The longest address text the E_MAIL column keeps.
constexpr int kEMailLength = 100;

// Replaces the client's address text; an unknown client or a text over the
// column's length is an error (nothing changes).
void UpdEmail(TOraCall &call)
{
    const QVariant id = call.In(QStringLiteral("PID_CLIENT"));
    const QVariant email = call.In(QStringLiteral("PEMAIL"));
    const QString text = email.toString();
    if (text.size() > kEMailLength)
        call.Refuse(QStringLiteral("Адреса клиента не помещаются: %1 знаков, допустимо не более %2")
                        .arg(text.size())
                        .arg(kEMailLength),
                    QStringLiteral("The client's addresses do not fit: %1 characters, at most %2 are allowed")
                        .arg(text.size())
                        .arg(kEMailLength));
    if (id.isNull())
        call.Fail(QStringLiteral("%1: no client number").arg(call.ProcName()));
    call.Exec(QStringLiteral("UPDATE CLIENT SET E_MAIL = ? WHERE ID = ?"),
              {text.isEmpty() ? QVariant() : QVariant(text), id});
    if (call.RowsAffected() == 0)
        call.Refuse(QStringLiteral("Клиент %1 не найден").arg(id.toString()),
                    QStringLiteral("Client %1 is not found").arg(id.toString()));
}

// The servicing lines of one client (PID_CLIENT of kind PWHO) in the period;
// the goods lines only with P_SEPARATE_IBS_TRN 1. A procedure without that
// parameter (GET_CLIENT_BALANSE, GET_CLIENT_CARD_BALANSE,
// GET_CLIENT_POS_BALANSE) is the totals form of a report whose detail form
// takes the goods choice, and its window offers the box unticked: it leaves
// the goods lines out too, so that both forms give one total. `S` is the
// service, `SV` the servicing, `L` the line.
TSqlCondition ClientLines(TOraCall &call)
{
    const TPeriod period = CallPeriod(call);
    const QVariant client = call.In(QStringLiteral("PID_CLIENT"));
    if (client.isNull())
        call.Fail(QStringLiteral("%1: PID_CLIENT is null").arg(call.ProcName()));
    TSqlCondition where{QStringLiteral("SV.CLIENT_ID = ? AND C.WHO = ?"), {client, call.In(QStringLiteral("PWHO"))}};
    where.And({QStringLiteral("L.DATEOF BETWEEN ? AND ?"), {period.Start, period.End}});
    where.And(call.HasArg(QStringLiteral("P_SEPARATE_IBS_TRN"))
                  ? SeparateIbsCondition(call, QStringLiteral("P_SEPARATE_IBS_TRN"), QStringLiteral("S"))
                  : WithoutGoods(QStringLiteral("S")));
    return where;
}

const QString kClientLinesFrom = QStringLiteral(
    "  FROM SERVICING_LINE L "
    "  JOIN SERVICING SV ON SV.ID = L.ID_SERVICING "
    "  JOIN CLIENT C ON C.ID = SV.CLIENT_ID "
    "  JOIN SERVICE S ON S.ID = L.ID_SERVICE "
    "  JOIN V_QEL_POS P ON P.ID = L.ID_POS ");

// The client reports' lines show the currency measure: the statement reads the
// setting itself, in the same read as its rows (a call per client would read it
// with a statement of its own each time).
const QString kCurrencyMeasure = QStringLiteral("CURRENCY_MEASURE");

// GET_CLIENT_TRN: one row per servicing line of the client in the period, in
// time order. TYPE_DISCOUNT is the unit of the line's discount ("%" for the
// percent types 0 and 1, " " + the currency measure for the sum types).
void GetClientTrn(TOraCall &call)
{
    const TSqlCondition where = ClientLines(call);
    // A report calls this once per client: the statement, which differs only by
    // the few forms of its condition, is written once per form.
    static thread_local QHash<QString, QString> statements;
    auto statement = statements.constFind(where.Sql);
    if (statement == statements.constEnd()) {
        if (statements.size() >= 16)
            statements.clear();
        statement = statements.insert(
            where.Sql, QStringLiteral("SELECT L.DATEOF, L.CARD AS GRAPH_NUM, P.FULLNAME AS POS_FULLNAME, "
                                      "       L.ID_SERVICE, S.NAME AS SERVICE, L.AMOUNT, L.BASE_PRICE, "
                                      "       L.BEFORE_SUMPRICE, L.AFTER_PRICE, L.AFTER_SUMPRICE, L.DISCOUNT, "
                                      "       L.DISCOUNT_PERCENT, "
                                      "       CASE WHEN L.DISCOUNT_TYPE IN (0, 1) THEN '%' ELSE ' ' || "
                                      "       NVL((SELECT VALUE FROM SRV_PARAM WHERE NAME = ?), '') END "
                                      "       AS TYPE_DISCOUNT, SV.TERMINAL, P.ADDRESS AS POS_ADDRESS "
                                      "%1 WHERE %2 ORDER BY L.DATEOF, L.ID")
                           .arg(kClientLinesFrom, where.Sql));
    }
    QVariantList binds{kCurrencyMeasure};
    binds += where.Binds;
    call.SetCursor(QStringLiteral("DATASET"), call.Query(*statement, binds));
}

// GET_CLIENT_BALANSE: one row of the client's totals in the period (null sums
// without servicings), goods lines left out; AMOUNT_TRN counts the servicings.
void GetClientBalanse(TOraCall &call)
{
    const TSqlCondition where = ClientLines(call);
    call.SetResultCursor(call.Query(QStringLiteral("SELECT ROUND(SUM(L.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE, "
                                                   "       ROUND(SUM(L.DISCOUNT), 2) AS DISCOUNT, "
                                                   "       ROUND(SUM(L.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE, "
                                                   "       ROUND(SUM(L.AMOUNT), 3) AS AMOUNT, "
                                                   "       COUNT(DISTINCT L.ID_SERVICING) AS AMOUNT_TRN "
                                                   "%1 WHERE %2")
                                        .arg(kClientLinesFrom, where.Sql),
                                    where.Binds));
}

const QString kSums = QStringLiteral("ROUND(SUM(L.AMOUNT), 3) AS AMOUNT, ROUND(SUM(L.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE, "
                                      "ROUND(SUM(L.DISCOUNT), 2) AS DISCOUNT, "
                                      "ROUND(SUM(L.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE");

// The client's lines summed per group: `columns` before the sums, `group` and
// `order` as SQL over the aliases of kClientLinesFrom, `extra` a further
// condition (a sent list).
void ClientSums(TOraCall &call, const QString &columns, const QString &group, const QString &order,
                const TSqlCondition &extra = {})
{
    TSqlCondition where = ClientLines(call);
    if (!extra.Sql.isEmpty())
        where.And(extra);
    call.SetCursor(QStringLiteral("DATASET"),
                   call.Query(QStringLiteral("SELECT %1, %2 %3 WHERE %4 GROUP BY %5 ORDER BY %6")
                                  .arg(columns, kSums, kClientLinesFrom, where.Sql, group, order),
                              where.Binds));
}

// GET_CLIENT_SERVICE_BALANSE: the client's totals per service.
void GetClientServiceBalanse(TOraCall &call)
{
    ClientSums(call, QStringLiteral("L.ID_SERVICE, S.NAME AS SERVICE"), QStringLiteral("L.ID_SERVICE"),
               QStringLiteral("S.NAME, L.ID_SERVICE"));
}

// GET_CLIENT_CARD_BALANSE: the client's totals per card over the sent services,
// goods lines left out.
void GetClientCardBalanse(TOraCall &call)
{
    ClientSums(call, QStringLiteral("L.CARD AS GRAPH_NUM"), QStringLiteral("L.CARD"), QStringLiteral("L.CARD"),
               InListOrAll(QStringLiteral("L.ID_SERVICE"), ServerConst::dtSERVICE));
}

// GET_CLIENT_CARDSERVICE_BALANSE: the client's totals per card and service over
// the sent services.
void GetClientCardServiceBalanse(TOraCall &call)
{
    ClientSums(call, QStringLiteral("L.CARD AS GRAPH_NUM, L.ID_SERVICE, S.NAME AS SERVICE"),
               QStringLiteral("L.CARD, L.ID_SERVICE"), QStringLiteral("L.CARD, S.NAME, L.ID_SERVICE"),
               InListOrAll(QStringLiteral("L.ID_SERVICE"), ServerConst::dtSERVICE));
}

// GET_CLIENT_POS_BALANSE: the client's totals per point of service of the sent
// list, goods lines left out; TRN_COUNT counts the servicings.
void GetClientPosBalanse(TOraCall &call)
{
    ClientSums(call, QStringLiteral("P.FULLNAME AS POS_FULLNAME, COUNT(DISTINCT L.ID_SERVICING) AS TRN_COUNT"),
               QStringLiteral("L.ID_POS"), QStringLiteral("L.ID_POS"),
               InListOrAll(QStringLiteral("L.ID_POS"), ServerConst::dtPOS));
}

// GET_CLIENT_POSSERVICE_BALANSE: the client's totals per point of service of
// the sent list and service.
void GetClientPosServiceBalanse(TOraCall &call)
{
    ClientSums(call,
               QStringLiteral("P.FIELD_FOR_FIND AS POS_FIELD_FOR_FIND, P.FULLNAME AS POS_FULLNAME, L.ID_SERVICE, "
                              "S.NAME AS SERVICE, COUNT(DISTINCT L.ID_SERVICING) AS TRN_COUNT"),
               QStringLiteral("L.ID_POS, L.ID_SERVICE"), QStringLiteral("L.ID_POS, S.NAME, L.ID_SERVICE"),
               InListOrAll(QStringLiteral("L.ID_POS"), ServerConst::dtPOS));
}

// The client's cards (PID_CLIENT of kind PWHO) in V_QEL_CARD as `V`.
TSqlCondition ClientCards(TOraCall &call)
{
    const QVariant client = call.In(QStringLiteral("PID_CLIENT"));
    if (client.isNull())
        call.Fail(QStringLiteral("%1: PID_CLIENT is null").arg(call.ProcName()));
    return {QStringLiteral("V.CLIENT_ID = ? AND V.WHO = ?"), {client, call.In(QStringLiteral("PWHO"))}};
}

// GET_CLIENT_CARDS: the client's cards ordered by ORDERBY ("GRAPH_NUM" or
// "QEL_TYPE"; any other value fails); DELTA_BONUS is the bonus still open to
// accrue, MAX_BONUS - CURRENT_BONUS and never below 0.
void GetClientCards(TOraCall &call)
{
    const QString orderBy = call.In(QStringLiteral("ORDERBY")).toString();
    QString order;
    if (orderBy == QLatin1String("GRAPH_NUM"))
        order = QStringLiteral("V.NAME");
    else if (orderBy == QLatin1String("QEL_TYPE"))
        order = QStringLiteral("V.QEL_TYPE, V.NAME");
    else
        call.Fail(QStringLiteral("%1: ORDERBY \"%2\" is neither GRAPH_NUM nor QEL_TYPE").arg(call.ProcName(), orderBy));
    const TSqlCondition where = ClientCards(call);
    call.SetResultCursor(call.Query(
        QStringLiteral("SELECT V.NAME AS GRAPH_NUM, V.QEL_TYPE, V.QEL_TYPE_NAME, V.CARD_STATE, V.MAX_BONUS, "
                       "       V.CURRENT_BONUS, MAX(0, ROUND(V.MAX_BONUS - V.CURRENT_BONUS, 2)) AS DELTA_BONUS, V.DISCONT_PERCENT, "
                       "       V.EXPIRY_DATE, V.CARRIER "
                       "  FROM V_QEL_CARD V WHERE %1 ORDER BY %2")
            .arg(where.Sql, order),
        where.Binds));
}

// GET_CLIENT_NOTCARD: the client's cards that are unserved in the period
// (UnservedCard), as the card reports list them.
void GetClientNotCard(TOraCall &call)
{
    const TPeriod period = CallPeriod(call);
    TSqlCondition where = ClientCards(call);
    where.And(UnservedCard(QStringLiteral("V"), period.Start, period.End));
    call.SetCursor(QStringLiteral("DATASET"),
                   call.Query(QStringLiteral("SELECT V.NAME AS GRAPH_NUM, V.CARRIER AS OWNER, V.CARD_STATE, V.EXPIRY_DATE, "
                                             "       V.CURRENT_BONUS, MAX(0, ROUND(V.MAX_BONUS - V.CURRENT_BONUS, 2)) AS BONUS_REMAINED "
                                             "  FROM V_QEL_CARD V WHERE %1 ORDER BY V.NAME")
                                  .arg(where.Sql),
                              where.Binds));
}

// ACTIVITY_CARDS: the client's cards issued by the period end (a delivery date
// on or before it), the cards served in the period and its servicings.
void ActivityCards(TOraCall &call)
{
    const TPeriod period = CallPeriod(call);
    const TSqlCondition cards = ClientCards(call);
    call.SetOut(QStringLiteral("P_RES_DIS_CRD"),
                call.Scalar(QStringLiteral("SELECT COUNT(*) FROM V_QEL_CARD V WHERE %1 AND V.DATE_DELIVERY <= ?").arg(cards.Sql),
                            cards.Binds + QVariantList{period.End}));
    const QVariantList binds = cards.Binds + QVariantList{period.Start, period.End};
    const QString served = QStringLiteral("FROM SERVICING SV JOIN V_QEL_CARD V ON V.NAME = SV.CARD "
                                          "WHERE %1 AND SV.DATEOF BETWEEN ? AND ?")
                               .arg(cards.Sql);
    call.SetOut(QStringLiteral("P_RES_SRV_CRD"), call.Scalar(QStringLiteral("SELECT COUNT(DISTINCT SV.CARD) ") + served, binds));
    call.SetOut(QStringLiteral("P_RES_SRV_TRN"), call.Scalar(QStringLiteral("SELECT COUNT(*) ") + served, binds));
}

// The client's servicings in the period; `cancelled` false leaves the returns out.
TSqlCondition ClientServicings(TOraCall &call, bool cancelled)
{
    const TPeriod period = CallPeriod(call);
    const QVariant client = call.In(QStringLiteral("PID_CLIENT"));
    if (client.isNull())
        call.Fail(QStringLiteral("%1: PID_CLIENT is null").arg(call.ProcName()));
    TSqlCondition where{QStringLiteral("SV.CLIENT_ID = ? AND C.WHO = ? AND SV.DATEOF BETWEEN ? AND ?"),
                        {client, call.In(QStringLiteral("PWHO")), period.Start, period.End}};
    if (!cancelled)
        where.And({QStringLiteral("SV.ID_OPERATION <> 2"), {}});
    return where;
}

const QString kServicingsFrom = QStringLiteral("FROM SERVICING SV JOIN CLIENT C ON C.ID = SV.CLIENT_ID ");

// GET_CLIENT_TRNCOUNT: one row, the number of the client's servicings in the
// period, cancelled ones included.
void GetClientTrnCount(TOraCall &call)
{
    const TSqlCondition where = ClientServicings(call, true);
    call.SetCursor(QStringLiteral("DATASET"),
                   call.Query(QStringLiteral("SELECT COUNT(*) AS TRN_COUNT %1 WHERE %2").arg(kServicingsFrom, where.Sql),
                              where.Binds));
}

// EXIST_TRN_QEL: 1 and "Есть" when the client has a servicing in the period
// (returns counted only with P_ALLOW_CNCL_TRN_QEL 1), else 0 and "Нет".
void ExistTrnQel(TOraCall &call)
{
    const TSqlCondition where = ClientServicings(call, call.In(QStringLiteral("P_ALLOW_CNCL_TRN_QEL")).toInt() == 1);
    const bool exists =
        call.Scalar(QStringLiteral("SELECT EXISTS (SELECT 1 %1 WHERE %2)").arg(kServicingsFrom, where.Sql), where.Binds).toInt() == 1;
    call.SetOut(QStringLiteral("PEXIST_TRN_QEL"), exists ? 1 : 0);
    call.SetOut(QStringLiteral("PEXIST_TRN_QEL_STR"), exists ? QStringLiteral("Есть") : QStringLiteral("Нет"));
}

// GET_Current_Bonus: one row per card of the client: the client's name split
// at its first two blanks into FAM, NAME and OTCHESTVO, INN, the card's
// current bonus, TRN_EXISTS 1 when the card was served since PDATE, and the
// client's contract.
void GetCurrentBonus(TOraCall &call)
{
    const QVariant client = call.In(QStringLiteral("PID_CLIENT"));
    if (client.isNull())
        call.Fail(QStringLiteral("%1: PID_CLIENT is null").arg(call.ProcName()));
    const QVariant since = call.In(QStringLiteral("PDATE"));
    const QString from = since.isNull()                                 ? QString()
                         : since.typeId() == QMetaType::QDateTime ? since.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                         : since.typeId() == QMetaType::QDate
                             ? since.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"))
                             : since.toString();
    call.SetResultCursor(call.Query(
        QStringLiteral(
            "WITH N AS (SELECT C.ID, C.INN, C.DOGOVOR, TRIM(C.NAME) AS FULL, "
            "                  INSTR(TRIM(C.NAME) || ' ', ' ') AS P1 FROM CLIENT C WHERE C.ID = ? AND C.WHO = ?), "
            "     R AS (SELECT N.*, SUBSTR(FULL, 1, P1 - 1) AS FAM, LTRIM(SUBSTR(FULL, P1 + 1)) AS REST FROM N) "
            "SELECT R.ID AS CLIENT_ID, R.FAM, "
            "       SUBSTR(R.REST, 1, INSTR(R.REST || ' ', ' ') - 1) AS NAME, "
            "       LTRIM(SUBSTR(R.REST, INSTR(R.REST || ' ', ' ') + 1)) AS OTCHESTVO, "
            "       R.INN, K.NAME AS CARD_NUMBER, K.CURRENT_BONUS, "
            "       CASE WHEN EXISTS (SELECT 1 FROM SERVICING SV WHERE SV.CARD = K.NAME AND SV.DATEOF >= ?) "
            "            THEN 1 ELSE 0 END AS TRN_EXISTS, "
            "       R.DOGOVOR AS CONTRACT "
            "  FROM R JOIN CARD K ON K.CLIENT_ID = R.ID ORDER BY K.NAME"),
        {client, call.In(QStringLiteral("PWHO")), from.isEmpty() ? QVariant() : QVariant(from)}));
}

// get_client_month_avg: per card, service and calendar month of the period, the
// quantity (AMOUNT) and the number of servicings (AVG_CNT) of the client's
// cards; PWHO 2 takes the client of any kind.
void GetClientMonthAvg(TOraCall &call)
{
    const TPeriod period = CallPeriod(call);
    const QVariant client = call.In(QStringLiteral("PID_CLIENT"));
    const QVariant who = call.In(QStringLiteral("PWHO"));
    call.SetResultCursor(call.Query(
        QStringLiteral("SELECT L.CARD AS CARD_NUMBER, L.ID_SERVICE AS SERVICE_ID, S.NAME AS SERV_NAME, "
                       "       ROUND(SUM(L.AMOUNT), 3) AS AMOUNT, COUNT(DISTINCT L.ID_SERVICING) AS AVG_CNT "
                       "  FROM SERVICING_LINE L JOIN CARD K ON K.NAME = L.CARD JOIN CLIENT C ON C.ID = K.CLIENT_ID "
                       "  JOIN SERVICE S ON S.ID = L.ID_SERVICE "
                       " WHERE C.ID = ? AND (? = 2 OR C.WHO = ?) AND L.DATEOF BETWEEN ? AND ? "
                       " GROUP BY L.CARD, L.ID_SERVICE, SUBSTR(L.DATEOF, 1, 7) "
                       " ORDER BY L.CARD, S.NAME, SUBSTR(L.DATEOF, 1, 7)"),
        {client, who.toInt(), who, period.Start, period.End}));
}

// The client (PID_CLIENT of kind PWHO) as a condition on `C`, a CLIENT row.
TSqlCondition TheClient(TOraCall &call)
{
    const QVariant client = call.In(QStringLiteral("PID_CLIENT"));
    if (client.isNull())
        call.Fail(QStringLiteral("%1: PID_CLIENT is null").arg(call.ProcName()));
    return {QStringLiteral("C.ID = ? AND C.WHO = ?"), {client, call.In(QStringLiteral("PWHO"))}};
}

// A card's bonus balance after a move or servicing: the accruals and
// corrections less the write-offs of every move of the card up to `moment`
// (moves of that same moment with an ID up to `lastId`, when given).
QString BalanceAfter(const QString &card, const QString &moment, const QString &lastId = QString())
{
    const QString upTo = lastId.isEmpty()
                             ? QStringLiteral("M.DATEOF <= %1").arg(moment)
                             : QStringLiteral("(M.DATEOF < %1 OR (M.DATEOF = %1 AND M.ID <= %2))").arg(moment, lastId);
    return QStringLiteral("(SELECT ROUND(COALESCE(SUM(CASE M.KIND WHEN 2 THEN -M.AMOUNT ELSE M.AMOUNT END), 0), 2) "
                          "   FROM BONUS_MOVE M WHERE M.CARD = %1 AND %2)")
        .arg(card, upTo);
}

// QEL_CLIENT_PACK.GET_CLIENT_TRN: one row per servicing line of the client's
// cards in the period, in time order. With PBONUS_INFO 1, TERMINALBONUS is the
// bonus the line accrued (the servicing's accrual spread over its lines) and
// CURRENTBONUS the card's balance after the servicing; otherwise both are null.
void GetClientBonusTrn(TOraCall &call)
{
    const TPeriod period = CallPeriod(call);
    TSqlCondition where = TheClient(call);
    where.And({QStringLiteral("L.DATEOF BETWEEN ? AND ?"), {period.Start, period.End}});
    const bool bonus = call.In(QStringLiteral("PBONUS_INFO")).toInt() == 1;
    QVariantList binds{kCurrencyMeasure};
    binds += where.Binds;
    call.SetCursor(
        QStringLiteral("DATASET"),
        call.Query(QStringLiteral("SELECT L.DATEOF, L.CARD AS GRAPH_NUM, P.FIELD_FOR_FIND AS POS_FIELD_FOR_FIND, "
                                  "       P.FULLNAME AS POS_FULLNAME, SV.TERMINAL, L.ID_SERVICE, S.NAME AS SERVICE, "
                                  "       L.AMOUNT, L.BASE_PRICE, L.BEFORE_SUMPRICE, L.DISCOUNT_PERCENT, "
                                  "       CASE WHEN L.DISCOUNT_TYPE IN (0, 1) THEN '%' ELSE ' ' || "
                                  "       NVL((SELECT VALUE FROM SRV_PARAM WHERE NAME = ?), '') END "
                                  "       AS TYPE_DISCOUNT, L.AFTER_PRICE, L.AFTER_SUMPRICE, L.DISCOUNT, "
                                  "       %1 AS TERMINALBONUS, %2 AS CURRENTBONUS "
                                  "%3 WHERE %4 ORDER BY L.DATEOF, L.ID")
                       .arg(bonus ? QStringLiteral("L.BONUS_ACCRUED") : QStringLiteral("NULL"),
                            bonus ? BalanceAfter(QStringLiteral("L.CARD"), QStringLiteral("SV.DATEOF"))
                                  : QStringLiteral("NULL"),
                            kClientLinesFrom, where.Sql),
                   binds));
}

// QEL_CLIENT_PACK.GET_CLIENT_PRIZETRN: the prizes the client's cards took for
// bonuses in the period: write-off moves (KIND 2) without a servicing at a
// prize terminal, in time order. TERMINALBONUS is the bonus written off,
// CURRENTBONUS the card's balance after it.
void GetClientPrizeTrn(TOraCall &call)
{
    const TPeriod period = CallPeriod(call);
    TSqlCondition where = TheClient(call);
    where.And({QStringLiteral("B.DATEOF BETWEEN ? AND ?"), {period.Start, period.End}});
    call.SetCursor(
        QStringLiteral("DATASET"),
        call.Query(QStringLiteral("SELECT B.DATEOF, B.CARD AS GRAPH_NUM, P.FULLNAME AS POS_FULLNAME, B.PRIZE_NAME, "
                                  "       B.TERMINAL, B.AMOUNT AS TERMINALBONUS, %1 AS CURRENTBONUS "
                                  "  FROM BONUS_MOVE B "
                                  "  JOIN TERMINAL T ON T.ID = B.TERMINAL AND T.IS_PRIZE = 1 "
                                  "  JOIN V_QEL_POS P ON P.ID = T.ID_POS "
                                  "  JOIN CARD K ON K.NAME = B.CARD "
                                  "  JOIN CLIENT C ON C.ID = K.CLIENT_ID "
                                  " WHERE B.KIND = 2 AND B.ID_SERVICING IS NULL AND %2 ORDER BY B.DATEOF, B.ID")
                       .arg(BalanceAfter(QStringLiteral("B.CARD"), QStringLiteral("B.DATEOF"), QStringLiteral("B.ID")),
                            where.Sql),
                   where.Binds));
}

// QEL_CLIENT_PACK.GET_CLIENT_CARDS: every card of the client with the bonus
// accrued to it in the period (TERMINALBONUS, 0 without accruals), by number.
void GetClientBonusCards(TOraCall &call)
{
    const TPeriod period = CallPeriod(call);
    const TSqlCondition where = TheClient(call);
    QVariantList binds{period.Start, period.End};
    binds += where.Binds;
    call.SetCursor(QStringLiteral("DATASET"),
                   call.Query(QStringLiteral("SELECT K.NAME AS GRAPH_NUMBER, "
                                             "       (SELECT ROUND(COALESCE(SUM(B.AMOUNT), 0), 2) FROM BONUS_MOVE B "
                                             "         WHERE B.CARD = K.NAME AND B.KIND = 1 AND B.DATEOF BETWEEN ? AND ?) "
                                             "       AS TERMINALBONUS "
                                             "  FROM CARD K JOIN CLIENT C ON C.ID = K.CLIENT_ID WHERE %1 ORDER BY K.NAME")
                                  .arg(where.Sql),
                              binds));
}

// A question's number in both question cursors: question numbers repeat across
// forms, so the form makes it unique.
const QString kQuestionKey = QStringLiteral("(%1.ID_FORM * 1000 + %1.ID_QUESTION)");

// The question `Q` (a QUESTION or QUESTION_ANSWER row) is in the sent question
// list (question id in ID, form in SUB_ID), or that list is empty (all).
TSqlCondition InQuestionList(const QString &alias)
{
    return {QStringLiteral("NOT EXISTS (SELECT 1 FROM X$ARRAY WHERE DATA_TYPE = ?) "
                           "OR EXISTS (SELECT 1 FROM X$ARRAY X WHERE X.DATA_TYPE = ? AND X.ID = %1.ID_QUESTION "
                           "AND X.SUB_ID = %1.ID_FORM)")
                .arg(alias),
            {ServerConst::dtQUESTIONS, ServerConst::dtQUESTIONS}};
}

// QEL_REPORT_TEMP_PACK.GET_QUESTION_ALL: the questions of the sent list (all
// when it is empty) by form and number; ID_QUESTION is one number per form and
// question.
void GetQuestionAll(TOraCall &call)
{
    const TSqlCondition where = InQuestionList(QStringLiteral("Q"));
    call.SetCursor(QStringLiteral("DATASET"),
                   call.Query(QStringLiteral("SELECT %1 AS ID_QUESTION, Q.QUESTION AS NAME FROM QUESTION Q "
                                             " WHERE %2 ORDER BY Q.ID_FORM, Q.QUESTION_NUMBER, Q.ID_QUESTION")
                                  .arg(kQuestionKey.arg(QStringLiteral("Q")), where.Sql),
                              where.Binds));
}

// QEL_CLIENT_PACK.GET_CLIENT_FROMS: the client's answers to the questions of
// the sent list (all when it is empty), by form, question number and date;
// ID_QUESTION as GET_QUESTION_ALL gives it.
void GetClientFroms(TOraCall &call)
{
    TSqlCondition where = TheClient(call);
    where.And(InQuestionList(QStringLiteral("A")));
    call.SetCursor(QStringLiteral("DATASET"),
                   call.Query(QStringLiteral("SELECT %1 AS ID_QUESTION, A.ANSWER "
                                             "  FROM QUESTION_ANSWER A "
                                             "  JOIN QUESTION Q ON Q.ID_FORM = A.ID_FORM AND Q.ID_QUESTION = A.ID_QUESTION "
                                             "  JOIN CLIENT C ON C.ID = A.CLIENT_ID "
                                             " WHERE %2 ORDER BY A.ID_FORM, Q.QUESTION_NUMBER, A.DATEOF")
                                  .arg(kQuestionKey.arg(QStringLiteral("A")), where.Sql),
                              where.Binds));
}

} // namespace

void RegisterQelClientPacks()
{
    auto &r = TOraProcRegistry::Instance();
    const QString pack = QStringLiteral("QEL_CLIENT_PACK");
    r.Register({pack, QStringLiteral("UPD_EMAIL"),
                {In(QStringLiteral("PID_CLIENT"), TOraDataType::Float), In(QStringLiteral("PEMAIL"), TOraDataType::String)},
                UpdEmail});
    QList<TProcParamDecl> count{In(QStringLiteral("PID_CLIENT"), TOraDataType::Float),
                                In(QStringLiteral("PWHO"), TOraDataType::Float),
                                In(QStringLiteral("PDATEOFSTART"), TOraDataType::Date),
                                In(QStringLiteral("PDATEOFEND"), TOraDataType::Date),
                                Out(QStringLiteral("DATASET"), TOraDataType::Cursor)};
    r.Register({pack, QStringLiteral("GET_CLIENT_TRNCOUNT"), count, GetClientTrnCount});
    r.Register({pack, QStringLiteral("GET_CLIENT_TRN"),
                {In(QStringLiteral("PID_CLIENT"), TOraDataType::Float), In(QStringLiteral("PWHO"), TOraDataType::Float),
                 In(QStringLiteral("PBONUS_INFO"), TOraDataType::Float), In(QStringLiteral("PDATEOFSTART"), TOraDataType::Date),
                 In(QStringLiteral("PDATEOFEND"), TOraDataType::Date), Out(QStringLiteral("DATASET"), TOraDataType::Cursor)},
                GetClientBonusTrn});
    r.Register({pack, QStringLiteral("GET_CLIENT_PRIZETRN"), count, GetClientPrizeTrn});
    r.Register({pack, QStringLiteral("GET_CLIENT_CARDS"), count, GetClientBonusCards});
    r.Register({pack, QStringLiteral("GET_CLIENT_FROMS"),
                {In(QStringLiteral("PID_CLIENT"), TOraDataType::Float), In(QStringLiteral("PWHO"), TOraDataType::Float),
                 Out(QStringLiteral("DATASET"), TOraDataType::Cursor)},
                GetClientFroms});
    r.Register({QStringLiteral("QEL_REPORT_TEMP_PACK"), QStringLiteral("GET_QUESTION_ALL"),
                {Out(QStringLiteral("DATASET"), TOraDataType::Cursor)}, GetQuestionAll});

    const QString report = QStringLiteral("QEL_REPORT_PACK");
    const QList<TProcParamDecl> client{In(QStringLiteral("PID_CLIENT"), TOraDataType::Float),
                                       In(QStringLiteral("PWHO"), TOraDataType::Float),
                                       In(QStringLiteral("PDATEOFSTART"), TOraDataType::Date),
                                       In(QStringLiteral("PDATEOFEND"), TOraDataType::Date)};
    QList<TProcParamDecl> trn{In(QStringLiteral("P_ITEM_ID"), TOraDataType::Float),
                              In(QStringLiteral("P_CAPTION"), TOraDataType::String),
                              In(QStringLiteral("P_FIELD_FOR_FIND"), TOraDataType::String),
                              In(QStringLiteral("P_ADDRESS"), TOraDataType::String),
                              In(QStringLiteral("P_PHONE"), TOraDataType::String),
                              In(QStringLiteral("P_FAX"), TOraDataType::String)};
    trn += client;
    trn << In(QStringLiteral("P_SEPARATE_IBS_TRN"), TOraDataType::Float) << Out(QStringLiteral("DATASET"), TOraDataType::Cursor);
    r.Register({report, QStringLiteral("GET_CLIENT_TRN"), trn, GetClientTrn});
    QList<TProcParamDecl> plain = client;
    plain << Out(QStringLiteral("DATASET"), TOraDataType::Cursor);
    QList<TProcParamDecl> goods = client;
    goods << In(QStringLiteral("P_SEPARATE_IBS_TRN"), TOraDataType::Float) << Out(QStringLiteral("DATASET"), TOraDataType::Cursor);
    r.Register({report, QStringLiteral("GET_CLIENT_SERVICE_BALANSE"), goods, GetClientServiceBalanse});
    r.Register({report, QStringLiteral("GET_CLIENT_CARDSERVICE_BALANSE"), goods, GetClientCardServiceBalanse});
    r.Register({report, QStringLiteral("GET_CLIENT_CARD_BALANSE"), plain, GetClientCardBalanse});
    r.Register({report, QStringLiteral("GET_CLIENT_POS_BALANSE"), plain, GetClientPosBalanse});
    r.Register({report, QStringLiteral("GET_CLIENT_POSSERVICE_BALANSE"), goods, GetClientPosServiceBalanse});
    r.Register(TProcDecl::Function(report, QStringLiteral("GET_CLIENT_CARDS"), TOraDataType::Cursor,
                                   {In(QStringLiteral("ORDERBY"), TOraDataType::String),
                                    In(QStringLiteral("PID_CLIENT"), TOraDataType::Float),
                                    In(QStringLiteral("PWHO"), TOraDataType::Float)},
                                   GetClientCards));
    r.Register({report, QStringLiteral("GET_CLIENT_NOTCARD"), plain, GetClientNotCard});
    QList<TProcParamDecl> activity = client;
    activity << Out(QStringLiteral("P_RES_DIS_CRD"), TOraDataType::Float)
             << Out(QStringLiteral("P_RES_SRV_CRD"), TOraDataType::Float)
             << Out(QStringLiteral("P_RES_SRV_TRN"), TOraDataType::Float);
    r.Register({report, QStringLiteral("ACTIVITY_CARDS"), activity, ActivityCards});
    r.Register({report, QStringLiteral("EXIST_TRN_QEL"),
                {In(QStringLiteral("PID_CLIENT"), TOraDataType::Float), In(QStringLiteral("PWHO"), TOraDataType::Integer),
                 In(QStringLiteral("PDATEOFSTART"), TOraDataType::Date), In(QStringLiteral("PDATEOFEND"), TOraDataType::Date),
                 In(QStringLiteral("P_ALLOW_CNCL_TRN_QEL"), TOraDataType::Float),
                 Out(QStringLiteral("PEXIST_TRN_QEL"), TOraDataType::Float),
                 Out(QStringLiteral("PEXIST_TRN_QEL_STR"), TOraDataType::String)},
                ExistTrnQel});
    r.Register(TProcDecl::Function(report, QStringLiteral("GET_Current_Bonus"), TOraDataType::Cursor,
                                   {In(QStringLiteral("PID_CLIENT"), TOraDataType::Float),
                                    In(QStringLiteral("PWHO"), TOraDataType::Float),
                                    In(QStringLiteral("PDATE"), TOraDataType::Date),
                                    In(QStringLiteral("PDATEOFSTART"), TOraDataType::Date),
                                    In(QStringLiteral("PDATEOFEND"), TOraDataType::Date)},
                                   GetCurrentBonus));
    r.Register(TProcDecl::Function(report, QStringLiteral("get_client_month_avg"), TOraDataType::Cursor, client,
                                   GetClientMonthAvg));
    r.Register(TProcDecl::Function(report, QStringLiteral("GET_CLIENT_BALANSE"), TOraDataType::Cursor, client,
                                   GetClientBalanse));
}

} // namespace ServerPkg
