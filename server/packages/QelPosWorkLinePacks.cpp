// The point-of-service plug-in's procedures over servicings by time and by
// terminal shift, in QEL_REPORT_PACK: the lines of cards served often enough
// within one calendar interval or shift (GET_POS_CARD_TRN_ITEMS), and the
// turnover of the terminal shifts sent to X$QEL_WORKLINE_TERMINAL, totals or
// lines, of points of service (GET_INTPOS_BLNS_WORKLINE) or of the members of
// groups (GET_GROUPINTPOS_BLNS_WORKLINE).

#include "server/ServerPackages.h"
#include "server/packages/PackageUtil.h"
#include "server/packages/QelPosLines.h"
#include "server/packages/ReportScope.h"

#include "rtl/FormatSettings.h"

namespace ServerPkg {
namespace {

// Days from 1899-12-30 (the desktop date number) of a moment text.
const QString kDateNumber = QStringLiteral("(julianday(%1) - 2415018.5)");

// The start of the calendar interval of PTYPEINTERVAL holding the servicing
// moment `moment`; SHIFT is the start of the matching shift row W.
QString IntervalStart(TOraCall &call, const QString &code, const QString &moment)
{
    if (code.isEmpty())
        return QStringLiteral("?"); // the period's start: the whole period is one interval
    static const QList<QPair<QString, QString>> kIntervals = {
        {QStringLiteral("YAR"), QStringLiteral("strftime('%Y-01-01 00:00:00', %1)")},
        {QStringLiteral("MONTH"), QStringLiteral("strftime('%Y-%m-01 00:00:00', %1)")},
        {QStringLiteral("DAY"), QStringLiteral("strftime('%Y-%m-%d 00:00:00', %1)")},
        {QStringLiteral("HOUR"), QStringLiteral("strftime('%Y-%m-%d %H:00:00', %1)")},
        {QStringLiteral("TEN_MINUTE"), QStringLiteral("substr(%1, 1, 15) || '0:00'")},
        {QStringLiteral("MINUTE"), QStringLiteral("strftime('%Y-%m-%d %H:%M:00', %1)")},
        {QStringLiteral("SHIFT"), QStringLiteral("W.MOMENTOFSTART")}};
    for (const auto &[name, sql] : kIntervals)
        if (name == code)
            return sql.contains(QLatin1String("%1")) ? sql.arg(moment) : sql;
    call.Fail(QStringLiteral("%1: PTYPEINTERVAL \"%2\" is not an interval this report knows").arg(call.ProcName(), code));
}

QString CardTrnOrder(TOraCall &call)
{
    const QString order = call.In(QStringLiteral("ORDERBY")).toString().trimmed().toUpper();
    if (order == QLatin1String("GRAPH_NUM"))
        return QStringLiteral("N.CARD, N.ISTART, N.SHIFT_KEY, N.DATEOF, N.ID");
    if (order == QLatin1String("DATEOF"))
        return QStringLiteral("substr(N.DATEOF, 1, 10), N.CARD, N.ISTART, N.SHIFT_KEY, N.DATEOF, N.ID");
    call.Fail(QStringLiteral("%1: ORDERBY \"%2\" is not an order this report knows").arg(call.ProcName(), order));
}

double Threshold(TOraCall &call, const char *name)
{
    const QVariant value = call.In(QLatin1String(name));
    return value.isNull() ? 0.0 : value.toDouble();
}

// GET_POS_CARD_TRN_ITEMS: the lines, at the point of service PID_POS (IS_GROUP
// 0) or at the members of the group PID_POS (IS_GROUP 1) within the period, of
// the services of the service list (empty: all), goods lines only with
// P_SEPARATE_IBS_TRN 1, whose amount is at least PAMOUNT and whose sum after discount is
// at least PAFTER_SUMPRICE (a bound of 0 or null does not restrict), of every
// card that has, among those lines, at least PTRNCOUNT servicings in one
// interval of PTYPEINTERVAL: the calendar year, month, day, hour, ten minutes
// or minute (YAR, MONTH, DAY, HOUR, TEN_MINUTE, MINUTE), one shift of a work line
// on a terminal as X$QEL_WORKLINE_TERMINAL lists them (SHIFT; servicings outside
// every listed shift are left out), or the whole period (empty or null). Only
// the lines of the intervals that reach the count are returned.
// TIME_INTERVAL is the interval's start as a date number; TYPE_DISCOUNT the
// line's discount percent with its unit; TERMINALBONUS (only with PBONUS_INFO 1)
// the bonus the line accrued. ORDERBY GRAPH_NUM orders by card, interval and
// time, DATEOF by day, card, interval and time.
void GetPosCardTrnItems(TOraCall &call)
{
    const TPeriod period = CallPeriod(call);
    TSqlCondition where = PosLineCondition(call);
    const QString code = call.In(QStringLiteral("PTYPEINTERVAL")).toString().trimmed().toUpper();
    const bool shift = code == QLatin1String("SHIFT");
    const QString start = IntervalStart(call, code, QStringLiteral("L.DATEOF"));
    const QString order = CardTrnOrder(call);
    const bool bonus = call.In(QStringLiteral("PBONUS_INFO")).toInt() == 1;
    const double amount = Threshold(call, "PAMOUNT");
    const double afterSum = Threshold(call, "PAFTER_SUMPRICE");
    const double count = Threshold(call, "PTRNCOUNT");

    where.And({QStringLiteral("? <= 0 OR L.AMOUNT >= ?"), {amount, amount}});
    where.And({QStringLiteral("? <= 0 OR L.AFTER_SUMPRICE >= ?"), {afterSum, afterSum}});

    QVariantList binds;
    if (code.isEmpty())
        binds << period.Start;
    // The percent is text: it takes the decimal separator of the session's
    // language, as the numbers beside it show it.
    binds << QString(FormatSettings().DecimalSeparator) << Setting(call, QStringLiteral("CURRENCY_MEASURE"));
    binds += where.Binds;
    // A count of one or less holds for every card that has a line: no grouping.
    const bool counted = count > 1;
    if (counted)
        binds << count;
    const QString sql = QStringLiteral(
        "WITH N AS ("
        "  SELECT L.ID, L.ID_SERVICING, L.DATEOF, L.CARD, L.ID_SERVICE, S.NAME AS SERVICE, L.AMOUNT, L.BASE_PRICE, "
        "         L.BEFORE_SUMPRICE, L.AFTER_PRICE, L.AFTER_SUMPRICE, L.DISCOUNT, L.BONUS_ACCRUED, SV.TERMINAL, "
        "         %1 AS ISTART, %2 AS SHIFT_KEY, "
        "         REPLACE(printf('%.2f', L.DISCOUNT_PERCENT), '.', ?) || "
        "           CASE WHEN L.DISCOUNT_TYPE IN (0, 1) THEN '%' ELSE ' ' || NVL(?, '') END AS TYPE_DISCOUNT "
        "    FROM SERVICING_LINE L "
        "    JOIN SERVICING SV ON SV.ID = L.ID_SERVICING "
        "    JOIN SERVICE S ON S.ID = L.ID_SERVICE %3"
        "   WHERE %4) %9"
        "SELECT %5 AS TIME_INTERVAL, N.TERMINAL AS ID_TERMINAL, N.DATEOF, N.ID_SERVICE, N.SERVICE, N.AMOUNT, "
        "       N.BASE_PRICE, N.BEFORE_SUMPRICE, N.AFTER_PRICE, N.AFTER_SUMPRICE, N.DISCOUNT, N.CARD AS GRAPH_NUM, "
        "       C.NAME AS CARD_HOLDER, N.TYPE_DISCOUNT %6"
        "  FROM N %8"
        "  JOIN CARD K ON K.NAME = N.CARD "
        "  JOIN CLIENT C ON C.ID = K.CLIENT_ID "
        " ORDER BY %7")
        .arg(start,
             shift ? QStringLiteral("W.ID_WORKLINE || '/' || W.TERMINAL") : QStringLiteral("''"),
             shift ? QStringLiteral("JOIN X$QEL_WORKLINE_TERMINAL W ON W.ID_WORKLINE = SV.ID_WORKLINE "
                                    " AND W.TERMINAL = SV.TERMINAL AND L.DATEOF BETWEEN W.MOMENTOFSTART AND W.MOMENTOFEND ")
                   : QString(),
             where.Sql, kDateNumber.arg(QStringLiteral("N.ISTART")),
             bonus ? QStringLiteral(", N.BONUS_ACCRUED AS TERMINALBONUS ") : QString(), order,
             counted ? QStringLiteral("JOIN Q ON Q.CARD = N.CARD AND Q.ISTART = N.ISTART AND Q.SHIFT_KEY = N.SHIFT_KEY ")
                     : QString(),
             counted ? QStringLiteral(", Q AS (SELECT CARD, ISTART, SHIFT_KEY FROM N GROUP BY CARD, ISTART, SHIFT_KEY "
                                      "        HAVING COUNT(DISTINCT ID_SERVICING) >= ?) ")
                     : QString());
    call.SetCursor(QStringLiteral("DATASET"), call.Query(sql, binds));
}

// The shifts of X$QEL_WORKLINE_TERMINAL with their servicing lines (of the
// services of the service list, empty: all) when they have any: a shift without
// lines keeps one row with null line values. Group mode repeats the shifts of
// each member under every listed group the point of service belongs to.
QString ShiftLines(bool groups)
{
    return QStringLiteral(
               "SELECT %1 W.POS, W.POS_FULLNAME, W.TERMINAL, W.ID_WORKLINE, W.WORKLINE_NAME, X.* "
               "  FROM X$QEL_WORKLINE_TERMINAL W %2"
               "  LEFT JOIN (SELECT SV.ID_POS AS X_POS, SV.ID_WORKLINE AS X_WORKLINE, SV.TERMINAL AS X_TERMINAL, "
               "                    L.ID AS LINE_ID, L.DATEOF, L.CARD, L.ID_SERVICE, S.NAME AS SERVICE, L.AMOUNT, "
               "                    L.BASE_PRICE, L.AFTER_PRICE, L.BEFORE_SUMPRICE, L.AFTER_SUMPRICE, L.DISCOUNT, "
               "                    L.DISCOUNT_PERCENT, L.DISCOUNT_TYPE "
               "               FROM SERVICING SV "
               "               JOIN SERVICING_LINE L ON L.ID_SERVICING = SV.ID "
               "               JOIN SERVICE S ON S.ID = L.ID_SERVICE "
               "              WHERE %3) X "
               "    ON X.X_POS = W.POS AND X.X_WORKLINE = W.ID_WORKLINE AND X.X_TERMINAL = W.TERMINAL "
               "   AND X.DATEOF BETWEEN W.MOMENTOFSTART AND W.MOMENTOFEND %4")
        .arg(groups ? QStringLiteral("GI.ID_GROUP, G.FULLNAME AS GRPOS_FULLNAME,") : QString(),
             groups ? QStringLiteral("JOIN POS_GROUP_ITEM GI ON GI.ID_POS = W.POS "
                                     "JOIN V_QEL_POSGROUP G ON G.ID = GI.ID_GROUP ")
                    : QString(),
             InListOrAll(QStringLiteral("L.ID_SERVICE"), ServerConst::dtSERVICE).Sql,
             groups ? QStringLiteral("WHERE ") + InListOrAll(QStringLiteral("GI.ID_GROUP"), ServerConst::dtGRPOS).Sql
                    : QString());
}

QVariantList ShiftLineBinds(bool groups)
{
    QVariantList binds = InListOrAll(QString(), ServerConst::dtSERVICE).Binds;
    if (groups)
        binds += InListOrAll(QString(), ServerConst::dtGRPOS).Binds;
    return binds;
}

// GET_INTPOS_BLNS_WORKLINE / GET_GROUPINTPOS_BLNS_WORKLINE: IS_TOTALS 1 gives
// one row per (group,) point of service, work line and terminal (and service
// with IS_DETAILSERVICE 1) with the sums of its lines, null for a shift without
// lines; IS_TOTALS 0 one row per line, ordered by (group,) point of service, work
// line (service with IS_DETAILSERVICE 1) and time.
void GetBlnsWorkLine(TOraCall &call, bool groups)
{
    const bool totals = call.In(QStringLiteral("IS_TOTALS")).toInt() == 1;
    const bool byService = call.In(QStringLiteral("IS_DETAILSERVICE")).toInt() == 1;
    const QString groupColumns = groups ? QStringLiteral("T.ID_GROUP, T.GRPOS_FULLNAME, ") : QString();
    const QString groupOrder = groups ? QStringLiteral("T.ID_GROUP, ") : QString();
    QVariantList binds;
    QString sql;
    if (totals) {
        const QString service = byService ? QStringLiteral("T.ID_SERVICE, MIN(T.SERVICE) AS SERVICE, ") : QString();
        sql = QStringLiteral("SELECT %1 T.POS, MIN(T.POS_FULLNAME) AS POS_FULLNAME, T.TERMINAL, T.ID_WORKLINE, "
                             "       MIN(T.WORKLINE_NAME) AS WORKLINE_NAME, %2"
                             "       ROUND(SUM(T.AMOUNT), 3) AS AMOUNT, ROUND(SUM(T.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE, "
                             "       ROUND(SUM(T.DISCOUNT), 2) AS DISCOUNT, ROUND(SUM(T.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE "
                             "  FROM (%3) T "
                             " GROUP BY %4 T.POS, T.TERMINAL, T.ID_WORKLINE %5"
                             " ORDER BY %4 T.POS, MIN(T.WORKLINE_NAME), T.ID_WORKLINE, T.TERMINAL %6")
                  .arg(groupColumns, service, ShiftLines(groups), groupOrder,
                       byService ? QStringLiteral(", T.ID_SERVICE") : QString(),
                       byService ? QStringLiteral(", MIN(T.SERVICE), T.ID_SERVICE") : QString());
    } else {
        binds << Setting(call, QStringLiteral("CURRENCY_MEASURE"));
        sql = QStringLiteral("SELECT %1 T.DISCOUNT_PERCENT, "
                             "       CASE WHEN T.DISCOUNT_TYPE IS NULL THEN NULL WHEN T.DISCOUNT_TYPE IN (0, 1) THEN '%' "
                             "            ELSE ' ' || NVL(?, '') END AS TYPE_DISCOUNT, "
                             "       T.POS, T.POS_FULLNAME, T.TERMINAL, T.ID_WORKLINE, T.WORKLINE_NAME, T.AMOUNT, "
                             "       T.BEFORE_SUMPRICE, T.DISCOUNT, T.AFTER_SUMPRICE, T.ID_SERVICE, T.SERVICE, T.DATEOF, "
                             "       T.CARD AS GRAPH_NUM, T.BASE_PRICE, T.AFTER_PRICE "
                             "  FROM (%2) T "
                             " ORDER BY %3 T.POS, T.WORKLINE_NAME, T.ID_WORKLINE, %4 T.DATEOF, T.LINE_ID")
                  .arg(groupColumns, ShiftLines(groups), groupOrder,
                       byService ? QStringLiteral("T.SERVICE, T.ID_SERVICE, ") : QString());
    }
    binds += ShiftLineBinds(groups);
    call.SetResultCursor(call.Query(sql, binds));
}

} // namespace

void RegisterPosWorkLinePacks()
{
    auto &r = TOraProcRegistry::Instance();
    const QString pack = QStringLiteral("QEL_REPORT_PACK");
    r.Register({pack, QStringLiteral("GET_POS_CARD_TRN_ITEMS"),
                {In(QStringLiteral("ORDERBY"), TOraDataType::String), In(QStringLiteral("IS_GROUP"), TOraDataType::Float),
                 In(QStringLiteral("PID_POS"), TOraDataType::Float), In(QStringLiteral("PID_POS_EMT"), TOraDataType::Float),
                 In(QStringLiteral("PID_POS_FIL"), TOraDataType::Float), In(QStringLiteral("PBONUS_INFO"), TOraDataType::Float),
                 In(QStringLiteral("PTYPEINTERVAL"), TOraDataType::String), In(QStringLiteral("PTRNCOUNT"), TOraDataType::Float),
                 In(QStringLiteral("PAMOUNT"), TOraDataType::Float), In(QStringLiteral("PAFTER_SUMPRICE"), TOraDataType::Float),
                 In(QStringLiteral("PDATEOFSTART"), TOraDataType::Date), In(QStringLiteral("PDATEOFEND"), TOraDataType::Date),
                 In(QStringLiteral("P_SEPARATE_IBS_TRN"), TOraDataType::Float), Out(QStringLiteral("DATASET"), TOraDataType::Cursor)},
                GetPosCardTrnItems});
    const QList<TProcParamDecl> flags = {In(QStringLiteral("IS_TOTALS"), TOraDataType::Float),
                                         In(QStringLiteral("IS_DETAILSERVICE"), TOraDataType::Float)};
    r.Register(TProcDecl::Function(pack, QStringLiteral("GET_INTPOS_BLNS_WORKLINE"), TOraDataType::Cursor, flags,
                                   [](TOraCall &call) { GetBlnsWorkLine(call, false); }));
    r.Register(TProcDecl::Function(pack, QStringLiteral("GET_GROUPINTPOS_BLNS_WORKLINE"), TOraDataType::Cursor, flags,
                                   [](TOraCall &call) { GetBlnsWorkLine(call, true); }));
}

} // namespace ServerPkg
