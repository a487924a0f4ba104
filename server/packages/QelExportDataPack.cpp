// The data-export plug-in's server procedures (QEL_EXPORT_DATA_PACK): the three
// export cursors, whose columns are the layout rows of their report in
// EXPORT_DATA_FIELD (marked or not, in FIELD_POS order, each named by FIELD_NAME),
// and the two writers of that layout.
//
// Every cursor reads the client, point-of-service and service lists of X$ARRAY
// (an empty list stands for all) and the period P_DATE_OF_START..P_DATE_OF_END.

#include "server/ServerPackages.h"
#include "server/packages/PackageUtil.h"
#include "server/packages/ReportScope.h"

#include <QHash>
#include <QStringList>

namespace ServerPkg {
namespace {

const QString kPack = QStringLiteral("QEL_EXPORT_DATA_PACK");
const QString kGuidBonusCard = QStringLiteral("E16A2B49-93CC-41C2-8D64-45429C08F20E");
const QString kGuidBonusWrOff = QStringLiteral("9743831E-E61D-4C04-843B-3B58D142F8C3");
const QString kGuidBonusTrn = QStringLiteral("6063A77D-6710-49B2-8C32-47AAA330D0C4");

using TColumnMap = QHash<QString, QString>;

// The select list of the layout of `guid`: each layout name through `columns`
// (name -> SQL expression). A layout name the procedure cannot compute fails the
// call naming it; only the fixed expressions of `columns` reach the SQL text.
QString SelectList(TOraCall &call, const QString &guid, const TColumnMap &columns)
{
    const TOraRowSet layout = call.Query(
        QStringLiteral("SELECT FIELD_NAME FROM EXPORT_DATA_FIELD WHERE GUID_REPORT = ? ORDER BY FIELD_POS"), {guid});
    QStringList items;
    for (const QVariantList &row : layout.Rows) {
        const QString name = row.value(0).toString().trimmed().toUpper();
        const auto found = columns.constFind(name);
        if (found == columns.constEnd())
            call.Fail(QStringLiteral("%1: the layout column %2 is not known").arg(call.ProcName(), name));
        items << found.value() + QStringLiteral(" AS ") + name;
    }
    if (items.isEmpty())
        call.Fail(QStringLiteral("%1: the report %2 has no layout").arg(call.ProcName(), guid));
    return items.join(QStringLiteral(", "));
}

// BONUS_CARD: one row per card of the listed clients that has a balance at the
// start or a bonus move in the period. BONUS_BEG is the card's balance before the
// period (accruals and corrections less write-offs), BONUS_ACC its accruals and
// corrections in the period, BNS_WROFF its write-offs in the period, BONUS_END the
// balance at the end; these are the card's whatever the point-of-service and
// service lists say. Those lists, when either is not empty, keep only the cards
// with a servicing line in the period at a listed point of service and of a
// listed service.
void BonusCard(TOraCall &call)
{
    const TPeriod period = CallPeriod(call);
    const TColumnMap columns = {
        {QStringLiteral("CARD_NUM"), QStringLiteral("K.NAME")},
        {QStringLiteral("CLIENT_ID"), QStringLiteral("K.CLIENT_ID")},
        {QStringLiteral("CLIENT"), QStringLiteral("C.NAME")},
        {QStringLiteral("CARRIER"), QStringLiteral("K.CARRIER")},
        {QStringLiteral("BONUS_BEG"), QStringLiteral("ROUND(M.BEG, 2)")},
        {QStringLiteral("BONUS_ACC"), QStringLiteral("ROUND(M.ACC, 2)")},
        {QStringLiteral("BNS_WROFF"), QStringLiteral("ROUND(M.WROFF, 2)")},
        {QStringLiteral("BONUS_END"), QStringLiteral("ROUND(M.BEG + M.ACC - M.WROFF, 2)")},
    };
    const QString select = SelectList(call, kGuidBonusCard, columns);

    TSqlCondition where{QStringLiteral("ROUND(M.BEG, 2) <> 0 OR M.MOVES > 0"), {}};
    where.And(InListOrAll(QStringLiteral("K.CLIENT_ID"), ServerConst::dtCLIENT));
    TSqlCondition lines{QStringLiteral("L.CARD = K.NAME AND L.DATEOF BETWEEN ? AND ?"), {period.Start, period.End}};
    lines.And(InListOrAll(QStringLiteral("L.ID_POS"), ServerConst::dtPOS));
    lines.And(InListOrAll(QStringLiteral("L.ID_SERVICE"), ServerConst::dtSERVICE));
    where.And({QStringLiteral("NOT EXISTS (SELECT 1 FROM X$ARRAY WHERE DATA_TYPE IN (?, ?)) "
                              "OR EXISTS (SELECT 1 FROM SERVICING_LINE L WHERE %1)")
                   .arg(lines.Sql),
               QVariantList{ServerConst::dtPOS, ServerConst::dtSERVICE} + lines.Binds});

    QVariantList binds{period.Start, period.Start, period.End, period.Start, period.End, period.Start, period.End,
                       period.End};
    binds += where.Binds;
    call.SetCursor(QStringLiteral("P_DATA_SET"),
                   call.Query(QStringLiteral(
                                  "WITH M AS ("
                                  " SELECT CARD,"
                                  "  SUM(CASE WHEN DATEOF < ? THEN (CASE KIND WHEN 2 THEN -AMOUNT ELSE AMOUNT END) ELSE 0 END) AS BEG,"
                                  "  SUM(CASE WHEN DATEOF BETWEEN ? AND ? AND KIND <> 2 THEN AMOUNT ELSE 0 END) AS ACC,"
                                  "  SUM(CASE WHEN DATEOF BETWEEN ? AND ? AND KIND = 2 THEN AMOUNT ELSE 0 END) AS WROFF,"
                                  "  SUM(CASE WHEN DATEOF BETWEEN ? AND ? THEN 1 ELSE 0 END) AS MOVES"
                                  "  FROM BONUS_MOVE WHERE DATEOF <= ? GROUP BY CARD) "
                                  "SELECT %1 FROM M "
                                  "  JOIN CARD K ON K.NAME = M.CARD "
                                  "  JOIN CLIENT C ON C.ID = K.CLIENT_ID "
                                  " WHERE %2 ORDER BY K.NAME")
                                  .arg(select, where.Sql),
                              binds));
}

// BONUS_CARD_WR_OFF: one row per write-off in the period of a card of the listed
// clients, so that a card's rows add up to the BNS_WROFF of BONUS_CARD (every
// write-off move of the period): each servicing line with bonuses written off,
// at a listed point of service and of a listed service; and each write-off move
// that no such line carries, that is the prizes taken at prize terminals and the
// cancellations of the bonus of a returned sale (any other write-off move
// alike). Such a move is at the point of service of its servicing or of its
// terminal, which must be listed; it passes the service list when it has no
// servicing or its servicing has a line of a listed service.
void BonusCardWrOff(TOraCall &call)
{
    const TPeriod period = CallPeriod(call);
    const TColumnMap columns = {
        {QStringLiteral("CARD_NUM"), QStringLiteral("K.NAME")},
        {QStringLiteral("CLIENT_ID"), QStringLiteral("K.CLIENT_ID")},
        {QStringLiteral("CLIENT"), QStringLiteral("C.NAME")},
        {QStringLiteral("CARRIER"), QStringLiteral("K.CARRIER")},
        {QStringLiteral("DATEOF"), QStringLiteral("W.DATEOF")},
        {QStringLiteral("POS"), QStringLiteral("W.POS")},
        {QStringLiteral("BNS_WROFF"), QStringLiteral("ROUND(W.WROFF, 2)")},
    };
    const QString select = SelectList(call, kGuidBonusWrOff, columns);

    TSqlCondition lines{QStringLiteral("L.BONUS_WRITTEN_OFF > 0 AND L.DATEOF BETWEEN ? AND ?"), {period.Start, period.End}};
    lines.And(InListOrAll(QStringLiteral("L.ID_POS"), ServerConst::dtPOS));
    lines.And(InListOrAll(QStringLiteral("L.ID_SERVICE"), ServerConst::dtSERVICE));
    TSqlCondition moves{QStringLiteral("B.KIND = 2 AND B.DATEOF BETWEEN ? AND ? AND NOT EXISTS (SELECT 1 FROM SERVICING_LINE WL "
                                       "WHERE WL.ID_SERVICING = B.ID_SERVICING AND WL.BONUS_WRITTEN_OFF > 0)"),
                        {period.Start, period.End}};
    moves.And(InListOrAll(QStringLiteral("NVL(SV.ID_POS, T.ID_POS)"), ServerConst::dtPOS));
    moves.And({QStringLiteral("B.ID_SERVICING IS NULL OR NOT EXISTS (SELECT 1 FROM X$ARRAY WHERE DATA_TYPE = ?) "
                              "OR EXISTS (SELECT 1 FROM SERVICING_LINE SL WHERE SL.ID_SERVICING = B.ID_SERVICING "
                              "AND SL.ID_SERVICE IN (SELECT ID FROM X$ARRAY WHERE DATA_TYPE = ?))"),
               {ServerConst::dtSERVICE, ServerConst::dtSERVICE}});
    const TSqlCondition clients = InListOrAll(QStringLiteral("K.CLIENT_ID"), ServerConst::dtCLIENT);

    const QVariantList binds = lines.Binds + moves.Binds + clients.Binds;
    call.SetCursor(QStringLiteral("P_DATA_SET"),
                   call.Query(QStringLiteral(
                                  "SELECT %1 FROM ("
                                  " SELECT L.ID AS ID, 1 AS SRC, L.CARD AS CARD, L.DATEOF AS DATEOF, L.ID_POS AS POS,"
                                  "        L.BONUS_WRITTEN_OFF AS WROFF"
                                  "   FROM SERVICING_LINE L WHERE %2"
                                  " UNION ALL"
                                  " SELECT B.ID, 2, B.CARD, B.DATEOF, NVL(SV.ID_POS, T.ID_POS), B.AMOUNT"
                                  "   FROM BONUS_MOVE B LEFT JOIN SERVICING SV ON SV.ID = B.ID_SERVICING"
                                  "   LEFT JOIN TERMINAL T ON T.ID = B.TERMINAL WHERE %3) W "
                                  "  JOIN CARD K ON K.NAME = W.CARD "
                                  "  JOIN CLIENT C ON C.ID = K.CLIENT_ID "
                                  " WHERE %4 ORDER BY W.DATEOF, W.SRC, W.ID")
                                  .arg(select, lines.Sql, moves.Sql, clients.Sql),
                              binds));
}

// True when the list of `dataType` holds every ID of `table`: a condition on
// a column that the statement joins to that table then lets every row pass.
bool ListHoldsAll(TOraCall &call, const QString &dataType, const QString &table)
{
    const QVariant missing = call.Scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 T WHERE T.ID NOT IN "
                                                        "(SELECT ID FROM X$ARRAY WHERE DATA_TYPE = ?))")
                                             .arg(table),
                                         {dataType});
    return missing.toInt() == 0;
}

// InListOrAll for a `column` that the statement joins to the ID of `table`: no
// condition at all when the list holds every ID of the table, since every row
// then passes; the list is looked at once instead of once a line.
TSqlCondition JoinedInListOrAll(TOraCall &call, const QString &column, const QString &dataType, const QString &table)
{
    if (ListHoldsAll(call, dataType, table))
        return {};
    return InListOrAll(column, dataType);
}

// GET_BONUS_TRN: one row per servicing line in the period of a card of the listed
// clients, at a listed point of service and of a listed service, with the line's
// amount, price before discount, sum after discount, discount and bonuses.
//
// The lines are read off the table in the order of their numbers, each table
// page once, between the lowest and the highest number of a line of the period
// (and of the listed points of service and services): those two are read off
// the point-of-service index alone, which holds the day, the point of service
// and the service of every line. Lines are numbered as they are recorded, so
// the lines of a period lie together; each line read is checked against the
// period and the lists again, so a line recorded out of turn is still found or
// left out as it should be. Read in the index's order instead, the lines of each
// point of service in turn, they would walk the whole table once per point of
// service, far more pages than the page cache holds; and a list of the period's
// line numbers, looked up one by one, costs a temporary index of every line
// exported. The client and service lists, which the window sends whole when
// nothing is chosen (a client list of every client), are left out of the
// statement when they hold every client or service: the line's joined client
// and service are then listed anyway.
void GetBonusTrn(TOraCall &call)
{
    const TPeriod period = CallPeriod(call);
    const TColumnMap columns = {
        {QStringLiteral("CARD_NUM"), QStringLiteral("L.CARD")},
        {QStringLiteral("CLIENT_ID"), QStringLiteral("K.CLIENT_ID")},
        {QStringLiteral("CLIENT"), QStringLiteral("C.NAME")},
        {QStringLiteral("CARRIER"), QStringLiteral("K.CARRIER")},
        {QStringLiteral("DATEOF"), QStringLiteral("L.DATEOF")},
        {QStringLiteral("POS"), QStringLiteral("L.ID_POS")},
        {QStringLiteral("SERVICE"), QStringLiteral("S.NAME")},
        {QStringLiteral("AMOUNT"), QStringLiteral("L.AMOUNT")},
        {QStringLiteral("PRICE"), QStringLiteral("L.BASE_PRICE")},
        {QStringLiteral("SUMPRICE"), QStringLiteral("L.AFTER_SUMPRICE")},
        {QStringLiteral("DISCOUNT"), QStringLiteral("L.DISCOUNT")},
        {QStringLiteral("BONUS_ACC"), QStringLiteral("L.BONUS_ACCRUED")},
        {QStringLiteral("BNS_WROFF"), QStringLiteral("L.BONUS_WRITTEN_OFF")},
    };
    const QString select = SelectList(call, kGuidBonusTrn, columns);

    const bool everyService = ListHoldsAll(call, ServerConst::dtSERVICE, QStringLiteral("SERVICE"));
    // The period and the point-of-service and service lists on the line `alias`.
    const auto linesOf = [&](const QString &alias) {
        TSqlCondition lines{QStringLiteral("%1.DATEOF BETWEEN ? AND ?").arg(alias), {period.Start, period.End}};
        lines.And(InListOrAll(alias + QStringLiteral(".ID_POS"), ServerConst::dtPOS));
        if (!everyService)
            lines.And(InListOrAll(alias + QStringLiteral(".ID_SERVICE"), ServerConst::dtSERVICE));
        return lines;
    };
    const TSqlCondition indexed = linesOf(QStringLiteral("IL"));
    const TOraRowSet span = call.Query(
        QStringLiteral("SELECT MIN(IL.ID), MAX(IL.ID) FROM SERVICING_LINE IL WHERE %1").arg(indexed.Sql), indexed.Binds);
    const QVariantList &bounds = span.Rows.at(0);
    // No line of the period: the null bounds let no line through.
    TSqlCondition where{QStringLiteral("L.ID BETWEEN ? AND ?"), {bounds.value(0), bounds.value(1)}};
    where.And(linesOf(QStringLiteral("L")));
    where.And(JoinedInListOrAll(call, QStringLiteral("K.CLIENT_ID"), ServerConst::dtCLIENT, QStringLiteral("CLIENT")));
    // NOT INDEXED: the numbers bound the read, never the point-of-service index.
    call.SetCursor(QStringLiteral("DATASET"),
                   call.Query(QStringLiteral("SELECT %1 FROM SERVICING_LINE L NOT INDEXED "
                                             "  JOIN SERVICE S ON S.ID = L.ID_SERVICE "
                                             "  JOIN CARD K ON K.NAME = L.CARD "
                                             "  JOIN CLIENT C ON C.ID = K.CLIENT_ID "
                                             " WHERE %2 ORDER BY L.DATEOF, L.ID")
                                  .arg(select, where.Sql),
                              where.Binds));
}

// The layout row (GUID, position); fails naming it when there is none.
void RequireLayoutRow(TOraCall &call, const QVariant &guid, const QVariant &pos)
{
    const QVariant found = call.Scalar(
        QStringLiteral("SELECT COUNT(*) FROM EXPORT_DATA_FIELD WHERE GUID_REPORT = ? AND FIELD_POS = ?"), {guid, pos});
    if (guid.isNull() || pos.isNull() || found.toInt() == 0)
        call.Fail(QStringLiteral("%1: no layout row %2, %3").arg(call.ProcName(), guid.toString(), pos.toString()));
}

// The export flag: 1 or 0; anything else fails naming it.
int ExportFlag(TOraCall &call, const QString &name)
{
    const QVariant value = call.In(name);
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (value.isNull() || !ok || (number != 0 && number != 1))
        call.Fail(QStringLiteral("%1: %2 \"%3\" is neither 1 nor 0").arg(call.ProcName(), name, value.toString()));
    return int(number);
}

// SET_TO_EXPORT: marks (1) or unmarks (0) one layout row.
void SetToExport(TOraCall &call)
{
    const QVariant guid = call.In(QStringLiteral("P_GUID"));
    const QVariant pos = call.In(QStringLiteral("P_FIELD_POS"));
    const int flag = ExportFlag(call, QStringLiteral("P_TO_EXPORT"));
    RequireLayoutRow(call, guid, pos);
    call.Exec(QStringLiteral("UPDATE EXPORT_DATA_FIELD SET TO_EXPORT = ? WHERE GUID_REPORT = ? AND FIELD_POS = ?"),
              {flag, guid, pos});
}

// UPD_FIELD_EXPORT_DATA_FILE: type, length, description and export flag of one
// layout row. The type is N, C or D; anything else fails naming it.
void UpdFieldExportDataFile(TOraCall &call)
{
    const QVariant guid = call.In(QStringLiteral("P_GUID"));
    const QVariant pos = call.In(QStringLiteral("P_FIELD_POS"));
    const QString type = call.In(QStringLiteral("P_FIELD_TYPE")).toString().trimmed();
    if (type != QLatin1String("N") && type != QLatin1String("C") && type != QLatin1String("D"))
        call.Fail(QStringLiteral("%1: field type \"%2\" is not N, C or D").arg(call.ProcName(), type));
    const int flag = ExportFlag(call, QStringLiteral("P_TO_EXPORT"));
    RequireLayoutRow(call, guid, pos);
    call.Exec(QStringLiteral("UPDATE EXPORT_DATA_FIELD SET FIELD_TYPE = ?, FIELD_LENGTH = ?, FIELD_DESC = ?, TO_EXPORT = ? "
                             " WHERE GUID_REPORT = ? AND FIELD_POS = ?"),
              {type, call.In(QStringLiteral("P_FIELD_LENGTH")), call.In(QStringLiteral("P_FIELD_DESC")), flag, guid, pos});
}

QList<TProcParamDecl> PeriodCursor(const QString &cursor)
{
    return {In(QStringLiteral("P_DATE_OF_START"), TOraDataType::Date), In(QStringLiteral("P_DATE_OF_END"), TOraDataType::Date),
            Out(cursor, TOraDataType::Cursor)};
}

} // namespace

void RegisterQelExportDataPack()
{
    auto &r = TOraProcRegistry::Instance();
    r.Register({kPack, QStringLiteral("BONUS_CARD"), PeriodCursor(QStringLiteral("P_DATA_SET")), BonusCard});
    r.Register({kPack, QStringLiteral("BONUS_CARD_WR_OFF"), PeriodCursor(QStringLiteral("P_DATA_SET")), BonusCardWrOff});
    r.Register({kPack, QStringLiteral("GET_BONUS_TRN"), PeriodCursor(QStringLiteral("DATASET")), GetBonusTrn});
    r.Register({kPack, QStringLiteral("SET_TO_EXPORT"),
                {In(QStringLiteral("P_GUID"), TOraDataType::String), In(QStringLiteral("P_FIELD_POS"), TOraDataType::Integer),
                 In(QStringLiteral("P_TO_EXPORT"), TOraDataType::Integer)},
                SetToExport});
    r.Register({kPack, QStringLiteral("UPD_FIELD_EXPORT_DATA_FILE"),
                {In(QStringLiteral("P_GUID"), TOraDataType::String), In(QStringLiteral("P_FIELD_POS"), TOraDataType::Float),
                 In(QStringLiteral("P_FIELD_TYPE"), TOraDataType::String),
                 In(QStringLiteral("P_FIELD_LENGTH"), TOraDataType::String),
                 In(QStringLiteral("P_FIELD_DESC"), TOraDataType::String), In(QStringLiteral("P_TO_EXPORT"), TOraDataType::Float)},
                UpdFieldExportDataFile});
}

} // namespace ServerPkg
