// The card plug-in's server procedures (QEL_CARD_PACK): the report cursors over
// the cards of the "card_sel" list that the card window sends before each
// report, computed from the servicing lines, the bonus movements and the cards.

#include "server/ServerPackages.h"
#include "server/packages/PackageUtil.h"
#include "server/packages/ReportScope.h"

#include <QByteArray>
#include <QMap>

#include <vector>

namespace ServerPkg {
namespace {

const QString kPack = QStringLiteral("QEL_CARD_PACK");
const QString kCardSel = QStringLiteral("card_sel");

// `column` is one of the cards the window chose for the report.
TSqlCondition ChosenCard(const QString &column)
{
    return {QStringLiteral("%1 IN (SELECT ID FROM X$ARRAY WHERE DATA_TYPE = ?)").arg(column), {kCardSel}};
}

// GET_CARD_TURN_GOODS_AND_OIL: per chosen card with a line of the period, the
// turnover of the services of the "oil" list and of the "good" list (an empty
// list stands for every service) and of both together. A line of a service in
// both lists counts once in the total. *_AMOUNT_TRN counts servicings,
// OIL_AMOUNT sums quantities; *_DIS_PERCENT is the discount's share of the sum
// before discount in percent (null without a sum).
void GetCardTurnGoodsAndOil(TOraCall &call)
{
    const TPeriod period = CallPeriod(call);
    TSqlCondition where = ChosenCard(QStringLiteral("L.CARD"));
    where.And({QStringLiteral("L.DATEOF BETWEEN ? AND ?"), {period.Start, period.End}});
    const TSqlCondition oil = InListOrAll(QStringLiteral("L.ID_SERVICE"), QStringLiteral("oil"));
    const TSqlCondition good = InListOrAll(QStringLiteral("L.ID_SERVICE"), QStringLiteral("good"));
    QVariantList binds;
    binds << oil.Binds << good.Binds << where.Binds;
    const QString percent = QStringLiteral("CASE WHEN SUM(%1BEFORE) <> 0 THEN ROUND(SUM(%1DISCOUNT) * 100.0 / SUM(%1BEFORE), 2) END");
    const QString sql = QStringLiteral(
        "WITH T AS ("
        "  SELECT L.CARD, L.ID_SERVICING, L.AMOUNT, L.BEFORE_SUMPRICE, L.DISCOUNT, "
        "         CASE WHEN %1 THEN 1 ELSE 0 END AS IS_OIL, CASE WHEN %2 THEN 1 ELSE 0 END AS IS_GOOD "
        "    FROM SERVICING_LINE L WHERE %3), "
        "U AS (SELECT CARD, ID_SERVICING, IS_OIL, IS_GOOD, "
        "             CASE WHEN IS_OIL = 1 THEN AMOUNT END AS OIL_AMOUNT, "
        "             CASE WHEN IS_OIL = 1 THEN BEFORE_SUMPRICE END AS OIL_BEFORE, "
        "             CASE WHEN IS_OIL = 1 THEN DISCOUNT END AS OIL_DISCOUNT, "
        "             CASE WHEN IS_GOOD = 1 THEN BEFORE_SUMPRICE END AS GOOD_BEFORE, "
        "             CASE WHEN IS_GOOD = 1 THEN DISCOUNT END AS GOOD_DISCOUNT, "
        "             BEFORE_SUMPRICE AS ALL_BEFORE, DISCOUNT AS ALL_DISCOUNT "
        "        FROM T WHERE IS_OIL = 1 OR IS_GOOD = 1) "
        "SELECT CARD AS GRAPH_NUM, "
        "       COUNT(DISTINCT CASE WHEN IS_OIL = 1 THEN ID_SERVICING END) AS OIL_AMOUNT_TRN, "
        "       ROUND(NVL(SUM(OIL_AMOUNT), 0), 3) AS OIL_AMOUNT, ROUND(NVL(SUM(OIL_BEFORE), 0), 2) AS OIL_BEFORE_SUMPRICE, "
        "       ROUND(NVL(SUM(OIL_DISCOUNT), 0), 2) AS OIL_DISCOUNT, %4 AS OIL_DIS_PERCENT, "
        "       COUNT(DISTINCT CASE WHEN IS_GOOD = 1 THEN ID_SERVICING END) AS GOOD_AMOUNT_TRN, "
        "       ROUND(NVL(SUM(GOOD_BEFORE), 0), 2) AS GOOD_BEFORE_SUMPRICE, ROUND(NVL(SUM(GOOD_DISCOUNT), 0), 2) AS GOOD_DISCOUNT, "
        "       %5 AS GOOD_DIS_PERCENT, "
        "       COUNT(DISTINCT ID_SERVICING) AS ALL_AMOUNT_TRN, ROUND(SUM(ALL_BEFORE), 2) AS ALL_BEFORE_SUMPRICE, "
        "       ROUND(SUM(ALL_DISCOUNT), 2) AS ALL_DISCOUNT, %6 AS ALL_DIS_PERCENT "
        "  FROM U GROUP BY CARD ORDER BY CARD")
                            .arg(oil.Sql, good.Sql, where.Sql, percent.arg(QStringLiteral("OIL_")),
                                 percent.arg(QStringLiteral("GOOD_")), percent.arg(QStringLiteral("ALL_")));
    call.SetCursor(QStringLiteral("DATASET"), call.Query(sql, binds));
}

// GET_CARDS_BONUS: the bonus state of every chosen card, ordered by P_ORDER_BY:
// "GRAPH_NUM" by card number, "QEL_TYPE" by bonus scheme and then card; any
// other order fails the call. BONUS_REMAINED is what the card may still
// collect: MAX_BONUS less CURRENT_BONUS, never below 0.
void GetCardsBonus(TOraCall &call)
{
    static const QMap<QString, QString> kOrders = {{QStringLiteral("GRAPH_NUM"), QStringLiteral("K.NAME")},
                                                   {QStringLiteral("QEL_TYPE"), QStringLiteral("K.QEL_TYPE, K.NAME")}};
    const QString order = call.In(QStringLiteral("P_ORDER_BY")).toString();
    if (!kOrders.contains(order))
        call.Fail(QStringLiteral("%1: no order \"%2\"").arg(call.ProcName(), order));
    const TSqlCondition chosen = ChosenCard(QStringLiteral("K.NAME"));
    call.SetCursor(QStringLiteral("DATASET"),
                   call.Query(QStringLiteral("SELECT K.NAME AS GRAPH_NUM, K.QEL_TYPE, T.NAME AS QEL_TYPE_NAME, K.MAX_BONUS, "
                                             "       K.CURRENT_BONUS, K.OLD_BONUS, K.DISCONT_PERCENT, "
                                             "       MAX(0, ROUND(K.MAX_BONUS - K.CURRENT_BONUS, 2)) AS BONUS_REMAINED "
                                             "  FROM CARD K JOIN QEL_TYPE T ON T.ID = K.QEL_TYPE "
                                             " WHERE %1 ORDER BY %2")
                                  .arg(chosen.Sql, kOrders.value(order)),
                              chosen.Binds));
}

// WRITTEN_OF_BONUS: the bonus write-offs of the chosen cards in the period, one
// row per write-off, with the card's balance before and after it (the running
// sum of its movements: accruals and corrections add, write-offs take away)
// and the signed change in added_bonus; the point of service of the servicing
// that wrote the bonus off (of the prize terminal for a prize), the card's
// bonus of the previous month and its bonus scheme.
void WrittenOfBonus(TOraCall &call)
{
    const TPeriod period = CallPeriod(call);
    TSqlCondition chosen = ChosenCard(QStringLiteral("B.CARD"));
    QVariantList binds = chosen.Binds;
    binds << period.Start << period.End;
    call.SetResultCursor(call.Query(
        QStringLiteral("WITH M AS ("
                       "  SELECT B.ID, B.CARD, B.DATEOF, B.KIND, B.ID_SERVICING, "
                       "         CASE B.KIND WHEN 2 THEN -B.AMOUNT ELSE B.AMOUNT END AS CHANGE, "
                       "         SUM(CASE B.KIND WHEN 2 THEN -B.AMOUNT ELSE B.AMOUNT END) "
                       "             OVER (PARTITION BY B.CARD ORDER BY B.DATEOF, B.ID) AS AFTER "
                       "    FROM BONUS_MOVE B WHERE %1) "
                       "SELECT M.CARD AS GRAPH_NUM, ROUND(M.AFTER - M.CHANGE, 2) AS before_bonus, "
                       "       ROUND(M.CHANGE, 2) AS added_bonus, ROUND(M.AFTER, 2) AS current_bonus, "
                       "       NVL(P.NAME, '') AS pos_name, K.OLD_BONUS AS bonus_for_prmes, M.DATEOF AS date_of, "
                       "       T.NAME AS discont_type "
                       "  FROM M JOIN CARD K ON K.NAME = M.CARD JOIN QEL_TYPE T ON T.ID = K.QEL_TYPE "
                       "  LEFT JOIN SERVICING S ON S.ID = M.ID_SERVICING LEFT JOIN BONUS_MOVE BM ON BM.ID = M.ID "
                       "  LEFT JOIN TERMINAL TT ON TT.ID = NVL(S.TERMINAL, BM.TERMINAL) "
                       "  LEFT JOIN POS P ON P.ID = NVL(S.ID_POS, TT.ID_POS) "
                       " WHERE M.KIND = 2 AND M.DATEOF BETWEEN ? AND ? "
                       " ORDER BY M.CARD, M.DATEOF, M.ID")
            .arg(chosen.Sql),
        binds));
}

// The servicing lines of the chosen cards in the period: lines L with their
// servicing V, service S, point of service P (V_QEL_POS, or the statement's
// own table `pos` of its rows), card K and the card's client C, within the
// card scope `scopeParam` (the card's emitent and filial against the line's
// point of service).
struct TCardLines {
    QString From;
    TSqlCondition Where;
};

TCardLines CardLines(TOraCall &call, const QString &scopeParam, const QString &pos = QStringLiteral("V_QEL_POS"))
{
    const TPeriod period = CallPeriod(call);
    TCardLines lines;
    lines.From = QStringLiteral("SERVICING_LINE L JOIN SERVICING V ON V.ID = L.ID_SERVICING "
                                "JOIN SERVICE S ON S.ID = L.ID_SERVICE JOIN %1 P ON P.ID = L.ID_POS "
                                "JOIN CARD K ON K.NAME = L.CARD JOIN CLIENT C ON C.ID = K.CLIENT_ID "
                                "JOIN QEL_TYPE T ON T.ID = K.QEL_TYPE")
                     .arg(pos);
    lines.Where = ChosenCard(QStringLiteral("L.CARD"));
    lines.Where.And({QStringLiteral("L.DATEOF BETWEEN ? AND ?"), {period.Start, period.End}});
    lines.Where.And(CardScopeCondition(call, scopeParam, QStringLiteral("K"), QStringLiteral("P")));
    return lines;
}

// The unit of a line's discount: "%" for the percent types, else a blank and
// the currency measure (bound first in the statement).
const QString kTypeDiscount =
    QStringLiteral("CASE WHEN L.DISCOUNT_TYPE IN (0, 1) THEN '%' ELSE ' ' || NVL(?, '') END AS TYPE_DISCOUNT");
const QString kClientColumns =
    QStringLiteral("K.CLIENT_ID, C.WHO, C.WHO || '-' || C.ID AS %1, C.NAME AS CLIENT_NAME, K.NAME AS GRAPH_NUM");

// GET_CARD_TRN: one row per servicing line of the chosen cards, ordered by card
// and date; bonus is the line's accrual, owner the card's holder. The points of
// service are few and every line shows one's full name, which the view builds
// from several texts: the statement builds it once per point of service.
void GetCardTrn(TOraCall &call)
{
    TCardLines lines = CardLines(call, QStringLiteral("PTYPETRN"), QStringLiteral("POS_SHOWN"));
    lines.Where.And(SeparateIbsCondition(call, QStringLiteral("P_SEPARATE_IBS_TRN"), QStringLiteral("S")));
    QVariantList binds{Setting(call, QStringLiteral("CURRENCY_MEASURE"))};
    binds += lines.Where.Binds;
    call.SetCursor(QStringLiteral("DATASET"),
                   call.Query(QStringLiteral("WITH POS_SHOWN AS MATERIALIZED "
                                             "  (SELECT ID, EMITENT_ID, FILIAL_ID, FULLNAME, ADDRESS FROM V_QEL_POS) "
                                             "SELECT %1, L.DATEOF, P.FULLNAME AS POS_FULLNAME, L.ID_SERVICE, "
                                             "       S.NAME AS SERVICE, L.AMOUNT, L.BASE_PRICE, L.BEFORE_SUMPRICE, L.AFTER_PRICE, "
                                             "       L.AFTER_SUMPRICE, L.DISCOUNT, L.DISCOUNT_PERCENT, %2, V.TERMINAL, "
                                             "       L.BONUS_ACCRUED AS bonus, K.CURRENT_BONUS, K.CARRIER AS owner, "
                                             "       NVL(P.ADDRESS, '') AS POS_ADDRESS "
                                             "  FROM %3 WHERE %4 ORDER BY L.CARD, L.DATEOF, L.ID")
                                  .arg(kClientColumns.arg(QStringLiteral("CLNT_FIELD_FOR_FIND")), kTypeDiscount, lines.From,
                                       lines.Where.Sql),
                              binds));
}

// GET_CARD_TRN_1: the lines of the chosen cards whose bonus scheme is in the
// scheme list (empty: all) and whose discount percent lies in P_DIS_PER_FROM..
// P_DIS_PER_TO, with the card's scheme; ordered by card and date.
void GetCardTrn1(TOraCall &call)
{
    TCardLines lines = CardLines(call, QStringLiteral("PTYPETRN"));
    lines.Where.And(InListOrAll(QStringLiteral("K.QEL_TYPE"), ServerConst::dtSHEM));
    const QVariant from = call.In(QStringLiteral("P_DIS_PER_FROM"));
    const QVariant to = call.In(QStringLiteral("P_DIS_PER_TO"));
    lines.Where.And({QStringLiteral("? IS NULL OR L.DISCOUNT_PERCENT >= ?"), {from, from}});
    lines.Where.And({QStringLiteral("? IS NULL OR L.DISCOUNT_PERCENT <= ?"), {to, to}});
    QVariantList binds{Setting(call, QStringLiteral("CURRENCY_MEASURE"))};
    binds += lines.Where.Binds;
    call.SetCursor(QStringLiteral("DATASET"),
                   call.Query(QStringLiteral("SELECT %1, K.QEL_TYPE, T.NAME AS QEL_TYPE_NAME, L.DATEOF AS DATE_FORMAT, "
                                             "       L.BONUS_ACCRUED AS bonus, K.CURRENT_BONUS, L.DISCOUNT_PERCENT, %2, "
                                             "       L.DISCOUNT, L.BEFORE_SUMPRICE, L.AFTER_SUMPRICE "
                                             "  FROM %3 WHERE %4 ORDER BY L.CARD, L.DATEOF, L.ID")
                                  .arg(kClientColumns.arg(QStringLiteral("CLNT_FIELD_FOR_FIND")), kTypeDiscount, lines.From,
                                       lines.Where.Sql),
                              binds));
}

// GET_CARD_BALANSE: per chosen card with lines in the period, the number of
// servicings and the sums of its lines, its group as the window sent it (the
// list's sub-ID and name) and its accrued bonus. The goods lines are left
// out, as the detail form of the same report (GET_CARD_TRN with
// P_SEPARATE_IBS_TRN 0) leaves them out: both forms give one total.
void GetCardBalanse(TOraCall &call)
{
    TCardLines lines = CardLines(call, QStringLiteral("PTYPETRN"));
    lines.Where.And(WithoutGoods(QStringLiteral("S")));
    call.SetResultCursor(call.Query(
        QStringLiteral("SELECT %1, COUNT(DISTINCT L.ID_SERVICING) AS TRN_COUNT, ROUND(SUM(L.AMOUNT), 3) AS AMOUNT, "
                       "       ROUND(SUM(L.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE, ROUND(SUM(L.DISCOUNT), 2) AS DISCOUNT, "
                       "       ROUND(SUM(L.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE, "
                       "       (SELECT MIN(X.SUB_ID) FROM X$ARRAY X WHERE X.DATA_TYPE = 'card_sel' AND X.ID = K.NAME) AS ID_GROUP, "
                       "       (SELECT MIN(X.NAME) FROM X$ARRAY X WHERE X.DATA_TYPE = 'card_sel' AND X.ID = K.NAME) AS GROUP_NAME, "
                       "       ROUND(SUM(L.BONUS_ACCRUED), 2) AS BONUS, K.CARRIER AS owner "
                       "  FROM %2 WHERE %3 GROUP BY K.NAME ORDER BY K.NAME")
            .arg(kClientColumns.arg(QStringLiteral("FIELD_FOR_FIND")), lines.From, lines.Where.Sql),
        lines.Where.Binds));
}

// WRITTEN_BONUS_TRN: the bonus write-offs of the chosen cards in the period
// within the card scope P_TYPE_EMITENT (against the point of service of the
// servicing that wrote the bonus off, or of the prize terminal), bonus
// negative. P_IS_GROUPPING 0 gives
// one row per write-off, 1 one row per card (TRN_COUNT write-offs, their sum).
// A write-off carries its card's client.
void WrittenBonusTrn(TOraCall &call)
{
    const TPeriod period = CallPeriod(call);
    TSqlCondition where = ChosenCard(QStringLiteral("B.CARD"));
    where.And({QStringLiteral("B.KIND = 2 AND B.DATEOF BETWEEN ? AND ?"), {period.Start, period.End}});
    where.And(CardScopeCondition(call, QStringLiteral("P_TYPE_EMITENT"), QStringLiteral("K"), QStringLiteral("P")));
    // A prize write-off has no servicing: its terminal gives the point of service.
    const QString from = QStringLiteral("BONUS_MOVE B JOIN CARD K ON K.NAME = B.CARD JOIN CLIENT C ON C.ID = K.CLIENT_ID "
                                        "LEFT JOIN SERVICING V ON V.ID = B.ID_SERVICING "
                                        "LEFT JOIN TERMINAL TT ON TT.ID = NVL(V.TERMINAL, B.TERMINAL) "
                                        "JOIN V_QEL_POS P ON P.ID = NVL(V.ID_POS, TT.ID_POS)");
    const QString group = QStringLiteral("(SELECT MIN(X.SUB_ID) FROM X$ARRAY X WHERE X.DATA_TYPE = 'card_sel' AND X.ID = K.NAME) "
                                         "AS ID_GROUP, (SELECT MIN(X.NAME) FROM X$ARRAY X WHERE X.DATA_TYPE = 'card_sel' "
                                         "AND X.ID = K.NAME) AS GROUP_NAME");
    const QString clients = kClientColumns.arg(QStringLiteral("FIELD_FOR_FIND"));
    const bool grouped = call.In(QStringLiteral("P_IS_GROUPPING")).toInt() == 1;
    const QString sql =
        grouped ? QStringLiteral("SELECT %1, COUNT(*) AS TRN_COUNT, %2, -ROUND(SUM(B.AMOUNT), 2) AS BONUS, "
                                 "       K.CURRENT_BONUS, K.CARRIER AS owner "
                                 "  FROM %3 WHERE %4 GROUP BY K.NAME ORDER BY K.NAME")
                : QStringLiteral("SELECT %1, B.DATEOF AS date_of, P.FULLNAME AS pos_fullname, NVL(V.TERMINAL, B.TERMINAL) AS terminal, %2, "
                                 "       -B.AMOUNT AS bonus, K.CURRENT_BONUS, K.CARRIER AS owner, "
                                 "       NVL(P.ADDRESS, '') AS POS_ADDRESS "
                                 "  FROM %3 WHERE %4 ORDER BY K.NAME, B.DATEOF, B.ID");
    call.SetResultCursor(call.Query(sql.arg(clients, group, from, where.Sql), where.Binds));
}

// The turnover sums of the chosen cards' lines in the period, per card and the
// given key columns: TRN_COUNT the distinct servicings, SUMBONUS (bonus
// variants) the accrued bonus. `scoped` adds the card scope PTYPETRN and the
// goods switch P_SEPARATE_IBS_TRN; `posList` keeps the points of service of
// the POS list (empty: all).
void CardTurnover(TOraCall &call, const QString &keys, const QString &groupBy, bool scoped, bool posList, bool bonus)
{
    TCardLines lines;
    if (scoped) {
        lines = CardLines(call, QStringLiteral("PTYPETRN"));
        lines.Where.And(SeparateIbsCondition(call, QStringLiteral("P_SEPARATE_IBS_TRN"), QStringLiteral("S")));
    } else {
        const TPeriod period = CallPeriod(call);
        lines.From = QStringLiteral("SERVICING_LINE L JOIN SERVICE S ON S.ID = L.ID_SERVICE JOIN V_QEL_POS P ON P.ID = L.ID_POS");
        lines.Where = ChosenCard(QStringLiteral("L.CARD"));
        lines.Where.And({QStringLiteral("L.DATEOF BETWEEN ? AND ?"), {period.Start, period.End}});
    }
    if (posList)
        lines.Where.And(InListOrAll(QStringLiteral("L.ID_POS"), ServerConst::dtPOS));
    const QString sql = QStringLiteral(
        "SELECT L.CARD AS GRAPH_NUM, %1, COUNT(DISTINCT L.ID_SERVICING) AS TRN_COUNT, ROUND(SUM(L.AMOUNT), 3) AS AMOUNT, "
        "       ROUND(SUM(L.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE, ROUND(SUM(L.DISCOUNT), 2) AS DISCOUNT, "
        "       ROUND(SUM(L.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE%2 "
        "  FROM %3 WHERE %4 GROUP BY L.CARD, %5 ORDER BY L.CARD, %5")
                            .arg(keys, bonus ? QStringLiteral(", ROUND(SUM(L.BONUS_ACCRUED), 2) AS SUMBONUS") : QString(),
                                 lines.From, lines.Where.Sql, groupBy);
    call.SetCursor(QStringLiteral("DATASET"), call.Query(sql, lines.Where.Binds));
}

const QString kServiceKeys = QStringLiteral("L.ID_SERVICE, S.NAME AS SERVICE");
const QString kPosKeys = QStringLiteral("P.FIELD_FOR_FIND AS POS_FIELD_FOR_FIND, P.FULLNAME AS POS_FULLNAME");

// The decimals of PROUND, 0 to 5; anything else fails the call.
int RoundDigits(TOraCall &call)
{
    const QVariant value = call.In(QStringLiteral("PROUND"));
    const int digits = value.toInt();
    if (value.isNull() || digits < 0 || digits > 5)
        call.Fail(QStringLiteral("%1: PROUND \"%2\" is not 0..5").arg(call.ProcName(), value.toString()));
    return digits;
}

// GET_CARD_DISCOUNT_BALANSE: the sums of the chosen cards' lines in the period
// per card and discount percent rounded to PROUND decimals (half away from
// zero), with IS_DETAILSERVICE 1 also per service (of the service list, empty:
// all); only lines whose percent lies in P_DIS_PER_FROM..P_DIS_PER_TO.
void GetCardDiscountBalanse(TOraCall &call)
{
    const TPeriod period = CallPeriod(call);
    const int digits = RoundDigits(call);
    const bool detail = call.In(QStringLiteral("IS_DETAILSERVICE")).toInt() == 1;
    TSqlCondition where = ChosenCard(QStringLiteral("L.CARD"));
    where.And({QStringLiteral("L.DATEOF BETWEEN ? AND ?"), {period.Start, period.End}});
    const QVariant from = call.In(QStringLiteral("P_DIS_PER_FROM"));
    const QVariant to = call.In(QStringLiteral("P_DIS_PER_TO"));
    where.And({QStringLiteral("? IS NULL OR L.DISCOUNT_PERCENT >= ?"), {from, from}});
    where.And({QStringLiteral("? IS NULL OR L.DISCOUNT_PERCENT <= ?"), {to, to}});
    if (detail)
        where.And(InListOrAll(QStringLiteral("L.ID_SERVICE"), ServerConst::dtSERVICE));
    QVariantList binds{digits};
    binds += where.Binds;
    const QString service = detail ? QStringLiteral("L.ID_SERVICE AS Service_ID, S.NAME AS Service_Name")
                                   : QStringLiteral("NULL AS Service_ID, NULL AS Service_Name");
    call.SetCursor(QStringLiteral("DATASET"),
                   call.Query(QStringLiteral("SELECT GRAPH_NUM, Service_ID, Service_Name, DISCOUNT_PERCENT, ROUND(SUM(AMOUNT), 3) AS AMOUNT, "
                                             "       ROUND(SUM(BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE, ROUND(SUM(DISCOUNT), 2) AS DISCOUNT, "
                                             "       ROUND(SUM(AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE "
                                             "  FROM (SELECT L.CARD AS GRAPH_NUM, %1, ROUND(L.DISCOUNT_PERCENT, ?) AS DISCOUNT_PERCENT, "
                                             "               L.AMOUNT, L.BEFORE_SUMPRICE, L.DISCOUNT, L.AFTER_SUMPRICE "
                                             "          FROM SERVICING_LINE L JOIN SERVICE S ON S.ID = L.ID_SERVICE WHERE %2) "
                                             " GROUP BY GRAPH_NUM, Service_ID, DISCOUNT_PERCENT "
                                             " ORDER BY GRAPH_NUM, Service_ID, DISCOUNT_PERCENT")
                                  .arg(service, where.Sql),
                              binds));
}

// The digits of a phone text as stored ("+7 (851) 241-41-87" gives
// "78512414187"): the report lays them out itself.
QByteArray PhoneDigits(QStringView phone)
{
    QByteArray digits;
    digits.reserve(phone.size());
    for (const QChar ch : phone)
        if (ch >= u'0' && ch <= u'9')
            digits += char(ch.unicode());
    return digits;
}

// Column `phone` of `rows` as PhoneDigits of its values, rewritten in the
// column form the fetch keeps (the row form is never made for it).
void KeepPhoneDigits(TOraRows &rows, int phone)
{
    if (!rows.IsColumnWise()) {
        for (QVariantList &row : rows)
            row[phone] = QString::fromLatin1(PhoneDigits(row.at(phone).toString()));
        return;
    }
    const qsizetype count = rows.size();
    std::vector<TOraColumnValues> columns = rows.TakeColumnValues();
    const TOraColumnValues &from = columns[std::size_t(phone)];
    TOraColumnValues digits;
    digits.Reserve(count);
    for (qsizetype r = 0; r < count; ++r) {
        const QByteArray text = from.KindAt(r) == TOraColumnValues::Kind::Text ? PhoneDigits(from.TextAt(r))
                                                                               : PhoneDigits(from.ValueAt(r).toString());
        digits.AppendUtf8(text.constData(), text.size());
    }
    columns[std::size_t(phone)] = std::move(digits);
    rows = TOraRows(std::move(columns), count);
}

// GET_CARD_DISCOUNT_BALANSE_1: every line of the chosen cards in the period with
// its percent rounded to PROUND decimals and the card's client (the phone's
// digits, address "" when none), ordered by card and date.
void GetCardDiscountBalanse1(TOraCall &call)
{
    const TPeriod period = CallPeriod(call);
    const int digits = RoundDigits(call);
    TSqlCondition where = ChosenCard(QStringLiteral("L.CARD"));
    where.And({QStringLiteral("L.DATEOF BETWEEN ? AND ?"), {period.Start, period.End}});
    QVariantList binds{digits};
    binds += where.Binds;
    const QString sql = QStringLiteral(
        "SELECT L.CARD AS GRAPH_NUM, C.WHO || '-' || C.ID AS CLIENT_FIELD_FOR_FIND, "
        "       C.ID AS CLIENT_ID, C.NAME AS CLIENT_NAME, NVL(C.PHONE, '') AS PHONE, "
        "       NVL(C.ADDRESS, '') AS ADDRESS, L.DATEOF, L.AMOUNT, L.BEFORE_SUMPRICE, "
        "       L.AFTER_SUMPRICE, L.DISCOUNT, ROUND(L.DISCOUNT_PERCENT, ?) AS DISCOUNT_PERCENT "
        "  FROM SERVICING_LINE L JOIN CARD K ON K.NAME = L.CARD JOIN CLIENT C ON C.ID = K.CLIENT_ID "
        " WHERE %1 ORDER BY L.CARD, L.DATEOF, L.ID");
    TOraRowSet rows = call.Query(sql.arg(where.Sql), binds);
    KeepPhoneDigits(rows.Rows, rows.ColumnIndex(QStringLiteral("PHONE")));
    call.SetCursor(QStringLiteral("DATASET"), std::move(rows));
}

// CARD_MONTH_TURNOVER_SERVICES: per chosen card (and, with P_SERVICE 1, per
// service of the service list) the turnover after discount of each calendar
// month of the period's lines at the points of service of the POS list (empty
// lists: all), AMOUNT_1..AMOUNT_12 (null for a month without turnover), and
// each month's share of the row's total in percent_1..percent_12 (0 without).
void CardMonthTurnoverServices(TOraCall &call)
{
    const TPeriod period = CallPeriod(call);
    const bool detail = call.In(QStringLiteral("P_SERVICE")).toInt() == 1;
    TSqlCondition where = ChosenCard(QStringLiteral("L.CARD"));
    where.And({QStringLiteral("L.DATEOF BETWEEN ? AND ?"), {period.Start, period.End}});
    where.And(InListOrAll(QStringLiteral("L.ID_POS"), ServerConst::dtPOS));
    if (detail)
        where.And(InListOrAll(QStringLiteral("L.ID_SERVICE"), ServerConst::dtSERVICE));
    QString months;
    for (int m = 1; m <= 12; ++m)
        months += QStringLiteral(", ROUND(SUM(CASE WHEN CAST(strftime('%m', L.DATEOF) AS INTEGER) = %1 THEN L.AFTER_SUMPRICE END), 2) "
                                 "AS AMOUNT_%1").arg(m);
    QString percents;
    for (int m = 1; m <= 12; ++m)
        percents += QStringLiteral(", CASE WHEN NVL(TOTAL, 0) <> 0 AND AMOUNT_%1 IS NOT NULL "
                                   "THEN ROUND(AMOUNT_%1 * 100.0 / TOTAL, 2) ELSE 0 END AS percent_%1").arg(m);
    const QString service = detail ? QStringLiteral("L.ID_SERVICE AS SERVICE_ID, S.NAME AS SERVICE")
                                   : QStringLiteral("0 AS SERVICE_ID, '' AS SERVICE");
    const QString sql = QStringLiteral(
        "SELECT T.*%1 FROM ("
        "  SELECT L.CARD AS GRAPH_NUM, NVL(K.CARRIER, '') AS OWNER, C.NAME AS CLIENT_NAME, %2%3, "
        "         ROUND(SUM(L.AFTER_SUMPRICE), 2) AS TOTAL "
        "    FROM SERVICING_LINE L JOIN SERVICE S ON S.ID = L.ID_SERVICE JOIN CARD K ON K.NAME = L.CARD "
        "    JOIN CLIENT C ON C.ID = K.CLIENT_ID WHERE %4 GROUP BY L.CARD%5) T ORDER BY GRAPH_NUM, SERVICE_ID")
                            .arg(percents, service, months, where.Sql, detail ? QStringLiteral(", L.ID_SERVICE") : QString());
    call.SetCursor(QStringLiteral("P_RESULT"), call.Query(sql, where.Binds));
}

// get_cards_groups_history: every group membership of the chosen cards, with
// the card's membership before it (by start date) as the old group.
void GetCardsGroupsHistory(TOraCall &call)
{
    const TSqlCondition chosen = ChosenCard(QStringLiteral("I.CARD"));
    call.SetCursor(QStringLiteral("P_CURSOR"),
                   call.Query(QStringLiteral("SELECT I.CARD AS gr_number, G.ID_SUPERGROUP AS id_supergroup, "
                                             "       SG.NAME AS NAME_supergroup, I.ID_SUBGROUP AS group_id, "
                                             "       P.ID_SUBGROUP AS old_group_id, I.DATE_FROM AS membership_date, "
                                             "       G.NAME AS group_name, PG.NAME AS old_group_name "
                                             "  FROM CARD_SUBGROUP_ITEM I JOIN CARD_SUBGROUP G ON G.ID_SUBGROUP = I.ID_SUBGROUP "
                                             "  JOIN CARD_SUPERGROUP SG ON SG.ID_SUPERGROUP = G.ID_SUPERGROUP "
                                             "  LEFT JOIN CARD_SUBGROUP_ITEM P ON P.CARD = I.CARD AND P.DATE_FROM = "
                                             "       (SELECT MAX(Q.DATE_FROM) FROM CARD_SUBGROUP_ITEM Q "
                                             "         WHERE Q.CARD = I.CARD AND Q.DATE_FROM < I.DATE_FROM) "
                                             "  LEFT JOIN CARD_SUBGROUP PG ON PG.ID_SUBGROUP = P.ID_SUBGROUP "
                                             " WHERE %1 ORDER BY I.CARD, I.DATE_FROM")
                                  .arg(chosen.Sql),
                              chosen.Binds));
}

// get_not_served_cards: the chosen cards that are unserved in the period
// (UnservedCard); EXPIRY_DATE as "dd.MM.yyyy", the client's fax.
void GetNotServedCards(TOraCall &call)
{
    const TPeriod period = CallPeriod(call);
    TSqlCondition where = ChosenCard(QStringLiteral("K.NAME"));
    where.And(UnservedCard(QStringLiteral("K"), period.Start, period.End));
    call.SetCursor(QStringLiteral("DATASET"),
                   call.Query(QStringLiteral("SELECT K.NAME AS GRAPH_NUM, NVL(K.CARRIER, '') AS OWNER, ST.NAME AS CARD_STATE, "
                                             "       strftime('%d.%m.%Y', K.EXPIRY_DATE) AS EXPIRY_DATE, K.CURRENT_BONUS, "
                                             "       MAX(0, ROUND(K.MAX_BONUS - K.CURRENT_BONUS, 2)) AS BONUS_REMAINED, "
                                             "       NVL(C.FAX, '') AS FAX "
                                             "  FROM CARD K JOIN CARD_STATE ST ON ST.ID = K.ID_CARD_STATE "
                                             "  JOIN CLIENT C ON C.ID = K.CLIENT_ID WHERE %1 ORDER BY K.NAME")
                                  .arg(where.Sql),
                              where.Binds));
}

// GET_CARDS_LIST: the cards of the register's card list (dtCARD) of the type
// PCARD_TYPE: FREE not handed out (no DATE_DELIVERY), NOTFREE handed out,
// IN_WORK in state 1, BLACKLIST state 2, LOST state 3; any other type fails
// the call. One row per card with its state and its client's data.
void GetCardsList(TOraCall &call)
{
    static const QMap<QString, QString> kTypes = {
        {QStringLiteral("FREE"), QStringLiteral("K.DATE_DELIVERY IS NULL")},
        {QStringLiteral("NOTFREE"), QStringLiteral("K.DATE_DELIVERY IS NOT NULL")},
        {QStringLiteral("IN_WORK"), QStringLiteral("K.ID_CARD_STATE = 1")},
        {QStringLiteral("BLACKLIST"), QStringLiteral("K.ID_CARD_STATE = 2")},
        {QStringLiteral("LOST"), QStringLiteral("K.ID_CARD_STATE = 3")}};
    const QString type = call.In(QStringLiteral("PCARD_TYPE")).toString();
    if (!kTypes.contains(type))
        call.Fail(QStringLiteral("%1: no card type \"%2\"").arg(call.ProcName(), type));
    call.SetResultCursor(call.Query(
        QStringLiteral("SELECT K.NAME AS GRAPH_NUM, ST.NAME AS CARD_STATE, C.NAME AS CLIENT_NAME, C.IN_WORK AS CLIENT_IN_WORK, "
                       "       NVL(C.ADDRESS, '') AS ADDRESS, C.PHONE AS CLIENT_PHONE, C.INN AS VATNUMBER, C.FAX "
                       "  FROM CARD K JOIN CARD_STATE ST ON ST.ID = K.ID_CARD_STATE JOIN CLIENT C ON C.ID = K.CLIENT_ID "
                       " WHERE K.NAME IN (SELECT ID FROM X$ARRAY WHERE DATA_TYPE = ?) AND %1 ORDER BY K.NAME")
            .arg(kTypes.value(type)),
        {ServerConst::dtCARD}));
}

} // namespace

void RegisterCardReportPacks()
{
    auto &r = TOraProcRegistry::Instance();
    r.Register({kPack, QStringLiteral("GET_CARD_TURN_GOODS_AND_OIL"),
                {In(QStringLiteral("PDATEOFSTART"), TOraDataType::Date), In(QStringLiteral("PDATEOFEND"), TOraDataType::Date),
                 Out(QStringLiteral("DATASET"), TOraDataType::Cursor)},
                GetCardTurnGoodsAndOil});
    r.Register({kPack, QStringLiteral("GET_CARDS_BONUS"),
                {In(QStringLiteral("P_ORDER_BY"), TOraDataType::String), Out(QStringLiteral("DATASET"), TOraDataType::Cursor)},
                GetCardsBonus});
    r.Register(TProcDecl::Function(kPack, QStringLiteral("WRITTEN_OF_BONUS"), TOraDataType::Cursor,
                                   {In(QStringLiteral("P_BEGINNING"), TOraDataType::Date),
                                    In(QStringLiteral("P_ENDING"), TOraDataType::Date)},
                                   WrittenOfBonus));
    const QList<TProcParamDecl> trnParams = {
        In(QStringLiteral("PTYPETRN"), TOraDataType::String), In(QStringLiteral("PGROUP_OF_CLIENT"), TOraDataType::Float),
        In(QStringLiteral("PDATEOFSTART"), TOraDataType::Date), In(QStringLiteral("PDATEOFEND"), TOraDataType::Date)};
    r.Register({kPack, QStringLiteral("GET_CARD_TRN"),
                trnParams + QList<TProcParamDecl>{In(QStringLiteral("P_SEPARATE_IBS_TRN"), TOraDataType::Float),
                                                  Out(QStringLiteral("DATASET"), TOraDataType::Cursor)},
                GetCardTrn});
    r.Register(TProcDecl::Function(kPack, QStringLiteral("GET_CARD_BALANSE"), TOraDataType::Cursor, trnParams, GetCardBalanse));
    r.Register({kPack, QStringLiteral("GET_CARD_TRN_1"),
                {In(QStringLiteral("PTYPETRN"), TOraDataType::String), In(QStringLiteral("PDATEOFSTART"), TOraDataType::Date),
                 In(QStringLiteral("PDATEOFEND"), TOraDataType::Date), In(QStringLiteral("P_DIS_PER_FROM"), TOraDataType::Float),
                 In(QStringLiteral("P_DIS_PER_TO"), TOraDataType::Float), Out(QStringLiteral("DATASET"), TOraDataType::Cursor)},
                GetCardTrn1});
    const QList<TProcParamDecl> period = {In(QStringLiteral("PDATEOFSTART"), TOraDataType::Date),
                                          In(QStringLiteral("PDATEOFEND"), TOraDataType::Date)};
    const QList<TProcParamDecl> cursor = {Out(QStringLiteral("DATASET"), TOraDataType::Cursor)};
    const QList<TProcParamDecl> scoped = QList<TProcParamDecl>{In(QStringLiteral("PTYPETRN"), TOraDataType::String)} + period
                                         + QList<TProcParamDecl>{In(QStringLiteral("P_SEPARATE_IBS_TRN"), TOraDataType::Float)}
                                         + cursor;
    for (const bool bonus : {false, true}) {
        r.Register({kPack, bonus ? QStringLiteral("GET_CARD_SERVICE_BONUS_BLNS") : QStringLiteral("GET_CARD_SERVICE_BALANSE"), scoped,
                    [bonus](TOraCall &call) {
                        CardTurnover(call, kServiceKeys, QStringLiteral("L.ID_SERVICE"), true, false, bonus);
                    }});
        r.Register({kPack, bonus ? QStringLiteral("GET_CARD_POS_BONUS_BLNS") : QStringLiteral("GET_CARD_POS_BALANSE"), period + cursor,
                    [bonus](TOraCall &call) { CardTurnover(call, kPosKeys, QStringLiteral("L.ID_POS"), false, true, bonus); }});
        r.Register({kPack, bonus ? QStringLiteral("GET_CARD_POSSERVICE_BONUS_BLNS") : QStringLiteral("GET_CARD_POSSERVICE_BALANSE"),
                    period + cursor, [bonus](TOraCall &call) {
                        CardTurnover(call, kPosKeys + QStringLiteral(", ") + kServiceKeys, QStringLiteral("L.ID_POS, L.ID_SERVICE"),
                                     false, true, bonus);
                    }});
    }
    r.Register({kPack, QStringLiteral("GET_CARD_DISCOUNT_BALANSE"),
                QList<TProcParamDecl>{In(QStringLiteral("IS_DETAILSERVICE"), TOraDataType::Float)} + period
                    + QList<TProcParamDecl>{In(QStringLiteral("PROUND"), TOraDataType::Float),
                                            In(QStringLiteral("P_DIS_PER_FROM"), TOraDataType::Float),
                                            In(QStringLiteral("P_DIS_PER_TO"), TOraDataType::Float)}
                    + cursor,
                GetCardDiscountBalanse});
    r.Register({kPack, QStringLiteral("GET_CARD_DISCOUNT_BALANSE_1"),
                period + QList<TProcParamDecl>{In(QStringLiteral("PROUND"), TOraDataType::Float)} + cursor, GetCardDiscountBalanse1});
    r.Register({kPack, QStringLiteral("CARD_MONTH_TURNOVER_SERVICES"),
                {In(QStringLiteral("P_DATE_BEGIN"), TOraDataType::Date), In(QStringLiteral("P_DATE_END"), TOraDataType::Date),
                 In(QStringLiteral("P_SERVICE"), TOraDataType::Float), Out(QStringLiteral("P_RESULT"), TOraDataType::Cursor)},
                CardMonthTurnoverServices});
    r.Register({kPack, QStringLiteral("get_cards_groups_history"), {Out(QStringLiteral("P_CURSOR"), TOraDataType::Cursor)},
                GetCardsGroupsHistory});
    r.Register({kPack, QStringLiteral("get_not_served_cards"),
                {In(QStringLiteral("P_DATE_OF_START"), TOraDataType::Date), In(QStringLiteral("P_DATE_OF_END"), TOraDataType::Date),
                 Out(QStringLiteral("DATASET"), TOraDataType::Cursor)},
                GetNotServedCards});
    r.Register(TProcDecl::Function(kPack, QStringLiteral("GET_CARDS_LIST"), TOraDataType::Cursor,
                                   {In(QStringLiteral("PCARD_TYPE"), TOraDataType::String)}, GetCardsList));
    r.Register(TProcDecl::Function(kPack, QStringLiteral("WRITTEN_BONUS_TRN"), TOraDataType::Cursor,
                                   {In(QStringLiteral("P_BEGINNING"), TOraDataType::Date),
                                    In(QStringLiteral("P_ENDING"), TOraDataType::Date),
                                    In(QStringLiteral("P_IS_GROUPPING"), TOraDataType::Float),
                                    In(QStringLiteral("P_TYPE_EMITENT"), TOraDataType::String)},
                                   WrittenBonusTrn));
}

} // namespace ServerPkg
