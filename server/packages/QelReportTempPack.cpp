// QEL_REPORT_TEMP_PACK: the temporary lists that the windows fill before a report
// (X$ARRAY by data type, the work lines of the chosen points of service) and the
// condition dialog's restrictions and activity figures (X$SERVICE, X$POSGRPITEM,
// X$CARD, X$METRICS).

#include "server/ServerPackages.h"
#include "server/packages/PackageUtil.h"

#include "ora/OraObject.h"
#include "rtl/LongWork.h"

namespace ServerPkg {
namespace {

// The package name under which every procedure of this file is registered; each one is addressed
// as QEL_REPORT_TEMP_PACK.<name>.
const QString kPack = QStringLiteral("QEL_REPORT_TEMP_PACK");

// One TDBITEM of a TARRAYOBJECT parameter.
struct TDbItemRow {
    // The attributes of one array element as read, each possibly null; SendList fails on a null Id
    // and gives an empty FieldForFind the Id's text instead.
    QVariant Id;
    QVariant SubId;
    QVariant Name;
    QVariant Caption;
    QVariant FieldForFind;
};

// Reads the MYARRAY attribute of the object parameter `param`, one row per element in array order.
// When the caller passes no object, the list is empty, so SendList then only clears the data
// type's list.
QList<TDbItemRow> ReadDbItems(TOraCall &call, const QString &param)
{
    QList<TDbItemRow> items;
    const std::shared_ptr<TOraObject> object = call.Object(param);
    if (!object)
        return items;
    // Elements are read by index from 0 to Size() - 1, so the rows keep the order the window put
    // them in, which X$ARRAY's rowid order later preserves.
    const TOraArray &array = object->AttrAsArray(QStringLiteral("MYARRAY"));
    for (int i = 0; i < array.Size(); ++i) {
        const TOraObject &item = array.ItemAsObject(i);
        items.append({item.AttrValue(QStringLiteral("ID")), item.AttrValue(QStringLiteral("SUB_ID")),
                      item.AttrValue(QStringLiteral("NAME")), item.AttrValue(QStringLiteral("CAPTION")),
                      item.AttrValue(QStringLiteral("FIELD_FOR_FIND"))});
    }
    return items;
}

// Every object of a kind as X$ARRAY rows: a SELECT of (ID, SUB_ID, NAME, CAPTION, FIELD_FOR_FIND);
// ?1 in it is the list's data type.
struct TListKind {
    // The in/out TARRAYOBJECT parameter whose items are written and which is handed back to the
    // caller.
    QString Param;
    // The X$ARRAY.DATA_TYPE key the list is stored under; it is also bound as ?1 inside
    // AllObjects.
    QString DataType;
    // A SELECT of five columns in the order ID, SUB_ID, NAME, CAPTION, FIELD_FOR_FIND; they are
    // inserted by position, not by name.
    QString AllObjects;
};

// Replaces the list of the data type by the items of the object parameter, or by
// every object of the kind when ALL_RECORD is 1; the cursor DATASET gives the list.
void SendList(TOraCall &call, const TListKind &kind)
{
    // The old list of this data type goes first, so every call replaces the list rather than
    // adding to it, even when the object is empty or missing.
    call.Exec(QStringLiteral("DELETE FROM X$ARRAY WHERE DATA_TYPE = ?"), {kind.DataType});
    // ALL_RECORD 1 ignores whatever items the object holds.
    if (call.In(QStringLiteral("ALL_RECORD")).toInt() == 1) {
        // The only bind is number 1, so both the leading ? and any ?1 inside AllObjects take the
        // data type; lists of other data types stay as they are.
        call.Exec(QStringLiteral("INSERT INTO X$ARRAY (DATA_TYPE, ID, SUB_ID, NAME, CAPTION, FIELD_FOR_FIND) "
                                 "SELECT ?, A.* FROM (%1) A")
                      .arg(kind.AllObjects),
                  {kind.DataType});
    } else {
        // One INSERT per item, in array order.
        for (const TDbItemRow &item : ReadDbItems(call, kind.Param)) {
            if (item.Id.isNull())
                call.Fail(QStringLiteral("%1: an item of %2 has no ID").arg(call.ProcName(), kind.Param));
            // An item with ID 42 and a null or empty FIELD_FOR_FIND is stored with FIELD_FOR_FIND
            // "42".
            const QVariant find = item.FieldForFind.isNull() || item.FieldForFind.toString().isEmpty()
                                      ? QVariant(item.Id.toString())
                                      : item.FieldForFind;
            call.Exec(QStringLiteral("INSERT INTO X$ARRAY (DATA_TYPE, ID, SUB_ID, NAME, CAPTION, FIELD_FOR_FIND) "
                                     "VALUES (?, ?, ?, ?, ?, ?)"),
                      {kind.DataType, item.Id, item.SubId, item.Name, item.Caption, find});
        }
    }
    // Passes the object received back as the parameter's out value, as the InOutObject declaration
    // requires.
    call.SetObject(kind.Param, call.Object(kind.Param));
    // A caller that only fills the list (a window before its report) reads
    // no rows back: the list of every client is 33,000 rows.
    if (!call.CursorWanted(QStringLiteral("DATASET")))
        return;
    // The list in the order it was written, read off the table in that order:
    // through the data-type index it would be looked up row by row and then
    // sorted again.
    call.SetCursor(QStringLiteral("DATASET"),
                   call.Query(QStringLiteral("SELECT DATA_TYPE, ID, SUB_ID, NAME, CAPTION, FIELD_FOR_FIND FROM X$ARRAY "
                                             "NOT INDEXED WHERE DATA_TYPE = ? ORDER BY rowid"),
                              {kind.DataType}));
}

// SUB_ID is QUILLOR_WHO; the caption puts the id in brackets before the name, so id 7 named
// "North" gives "[7] North".
const QString kAllClients = QStringLiteral(
    "SELECT ID, QUILLOR_WHO, NAME, '[' || ID || '] ' || NAME, FIELD_FOR_FIND FROM V_QEL_CLIENT");
// "All" services: the active ones and every service that was ever sold, so that the
// turnover of a service taken out of use still counts in the reports.
const QString kAllServices = QStringLiteral(
    "SELECT ID, NULL, NAME, '[' || ID || '] ' || NAME, FIELD_FOR_FIND FROM V_QEL_SERVICE "
    " WHERE ACTIVNOST = 1 OR EXISTS (SELECT 1 FROM SERVICING_LINE L WHERE L.ID_SERVICE = V_QEL_SERVICE.ID)");
// SUB_ID is POS_DEPARTMENT and the caption is the full name.
const QString kAllPos = QStringLiteral(
    "SELECT ID, POS_DEPARTMENT, NAME, FULLNAME, FIELD_FOR_FIND FROM V_QEL_POS");
// SUB_ID repeats the group's ID.
const QString kAllGroups = QStringLiteral(
    "SELECT ID, ID, NAME, FULLNAME, FIELD_FOR_FIND FROM V_QEL_POSGROUP");
// A card is keyed by its name: ID and NAME are the card name, SUB_ID the owning client, and the
// caption a fixed prefix followed by the name.
const QString kAllCards = QStringLiteral(
    "SELECT NAME, CLIENT_ID, CAST(NAME AS TEXT), 'карта: ' || NAME, FIELD_FOR_FIND FROM V_QEL_CARD");
// The find text is the scheme's ID as text, not a column of the view.
const QString kAllSchemes = QStringLiteral(
    "SELECT ID, NULL, NAME, '[' || ID || '] ' || NAME, CAST(ID AS TEXT) FROM V_QEL_TYPES");
// The services of one type ('oil', 'good', ...), active or sold; every such service when no
// service has that type.
const QString kAllServicesOfType = QStringLiteral(
    "SELECT ID, NULL, NAME, '[' || ID || '] ' || NAME, FIELD_FOR_FIND FROM V_QEL_SERVICE "
    " WHERE (ACTIVNOST = 1 OR EXISTS (SELECT 1 FROM SERVICING_LINE L WHERE L.ID_SERVICE = V_QEL_SERVICE.ID)) AND (lower(SERVICE_TYPE) = lower(?1) "
    "   OR NOT EXISTS (SELECT 1 FROM SERVICE WHERE lower(SERVICE_TYPE) = lower(?1)))");

// Empties the list of one data type (PDATA_TYPE) and leaves the lists of every other type.
void ClearOfDataType(TOraCall &call)
{
    call.Exec(QStringLiteral("DELETE FROM X$ARRAY WHERE DATA_TYPE = ?"), {call.In(QStringLiteral("PDATA_TYPE"))});
}

// The work lines of the listed points of service (or of the members of the listed
// groups) and the terminals that served them within the period, clipped to it.
void FillWorkLines(TOraCall &call, bool groups)
{
    // The period bounds are bound as ?1 and ?2 and the list's data type as ?3.
    const TPeriod period = CallPeriod(call);
    // Group mode expands each listed group to its members; DISTINCT keeps a point of service that
    // belongs to two listed groups to one set of rows. The point-of-service list casts the stored
    // ID to an integer before it is compared with P.ID.
    const QString source = groups ? QStringLiteral("SELECT DISTINCT I.ID_POS FROM X$ARRAY X "
                                                   "JOIN POS_GROUP_ITEM I ON I.ID_GROUP = X.ID WHERE X.DATA_TYPE = ?3")
                                  : QStringLiteral("SELECT DISTINCT CAST(X.ID AS INTEGER) FROM X$ARRAY X WHERE X.DATA_TYPE = ?3");
    // The whole table is emptied, so only the last fill, of points of service or of groups, is
    // what the work-line reports read.
    call.Exec(QStringLiteral("DELETE FROM X$QEL_WORKLINE_TERMINAL"));
    // Shifts are kept when they overlap the period and are clipped to it; an open shift (null end)
    // ends at the period's end. With the period 1st to 31st, a shift from the 28th of the month
    // before to the 3rd is stored as 1st to 3rd, and one from the 25th with no end as 25th to
    // 31st.
    call.Exec(QStringLiteral(
                  "INSERT INTO X$QEL_WORKLINE_TERMINAL "
                  " (POS, POS_FULLNAME, TERMINAL, ID_WORKLINE, WORKLINE_NAME, MOMENTOFSTART, MOMENTOFEND) "
                  "SELECT P.ID, P.FULLNAME, WT.TERMINAL, W.ID, W.NAME, "
                  "       max(WT.MOMENTOFSTART, ?1), min(COALESCE(WT.MOMENTOFEND, ?2), ?2) "
                  "  FROM V_QEL_POS P "
                  "  JOIN WORKLINE W ON W.ID_POS = P.ID "
                  "  JOIN WORKLINE_TERMINAL WT ON WT.ID_WORKLINE = W.ID "
                  " WHERE P.ID IN (%1) "
                  "   AND WT.MOMENTOFSTART <= ?2 AND COALESCE(WT.MOMENTOFEND, ?2) >= ?1 "
                  " ORDER BY P.ID, W.ID, WT.MOMENTOFSTART")
                  .arg(source),
              {period.Start, period.End, groups ? ServerConst::dtGRPOS : ServerConst::dtPOS});
}

// The multi-row insert's prefix; kArrayRow is appended once per row.
const QString kInsertArray =
    QStringLiteral("INSERT INTO X$ARRAY (DATA_TYPE, ID, SUB_ID, NAME, CAPTION, FIELD_FOR_FIND) VALUES ");
const QString kArrayRow = QStringLiteral("(?, ?, ?, ?, ?, ?)");
// Must equal the placeholders of kArrayRow and the values AddArrayRow appends: InsXArrayList
// divides its bind count by it to know how many rows to write.
constexpr int kArrayColumns = 6;

// The values of one object of a window's list, in the order of kArrayRow; it
// is found by its number.
void AddArrayRow(QVariantList &binds, const QVariant &dataType, const QVariant &id, const QVariant &subId,
                 const QVariant &name, const QVariant &caption)
{
    // FIELD_FOR_FIND is always the id as text, whatever the caller sends.
    binds << dataType << id << subId << name << caption << id.toString();
}

// Adds one row to a window's list; a null PID fails the call, while sub-id, name and caption may
// be null. The list is not cleared first, so repeated calls accumulate rows.
void InsXArray(TOraCall &call)
{
    const QVariant id = call.In(QStringLiteral("PID"));
    if (id.isNull())
        call.Fail(QStringLiteral("QEL_REPORT_TEMP_PACK.INS_X$ARRAY: PID is null"));
    QVariantList binds;
    AddArrayRow(binds, call.In(QStringLiteral("PDATA_TYPE")), id, call.In(QStringLiteral("PSUB_ID")),
                call.In(QStringLiteral("PNAME")), call.In(QStringLiteral("PCAPTION")));
    call.Exec(kInsertArray + kArrayRow, binds);
}

// A whole list in one call: each item of PID_LIST as INS_X$ARRAY adds one (its
// FIELD_FOR_FIND is not read), in the list's order, a few hundred rows a
// statement. An item without a number fails the call, and the call adds nothing.
void InsXArrayList(TOraCall &call)
{
    // A full statement carries 256 × 6 = 1536 binds.
    constexpr int kRowsPerStatement = 256;
    // Without a list object, nothing is written.
    const std::shared_ptr<TOraObject> list = call.Object(QStringLiteral("PID_LIST"));
    if (!list)
        return;
    const TOraArray &items = list->AttrAsArray(QStringLiteral("MYARRAY"));
    const QVariant dataType = call.In(QStringLiteral("PDATA_TYPE"));
    const auto number = [](const QVariant &value) { return ExactNumber(value); };
    // Names and captions go in as text; a null stays null rather than becoming an empty string.
    const auto text = [](const QVariant &value) { return value.isNull() ? QVariant() : QVariant(value.toString()); };
    // Each batch becomes one INSERT with as many row placeholders as it holds rows: 600 items give
    // statements of 256, 256 and 88 rows.
    const auto insert = [&call](const QVariantList &binds) {
        // A long list is long work: a cancel ends the call between two statements, and the call adds nothing.
        LongWorkCheckpoint();
        // QStringList(n, value) holds n copies of the row placeholder, joined below with commas.
        QStringList rows(binds.size() / kArrayColumns, kArrayRow);
        call.Exec(kInsertArray + rows.join(QStringLiteral(", ")), binds);
    };
    QVariantList binds;
    // Reserves exactly one full batch, the most binds held at once.
    binds.reserve(kRowsPerStatement * kArrayColumns);
    for (int i = 0; i < items.Size(); ++i) {
        const TOraObject &item = items.ItemAsObject(i);
        const QVariant id = item.AttrValue(QStringLiteral("ID"));
        if (id.isNull())
            call.Fail(QStringLiteral("QEL_REPORT_TEMP_PACK.INS_X$ARRAY_LIST: item %1 has no ID").arg(i + 1));
        AddArrayRow(binds, dataType, number(id), number(item.AttrValue(QStringLiteral("SUB_ID"))),
                    text(item.AttrValue(QStringLiteral("NAME"))), text(item.AttrValue(QStringLiteral("CAPTION"))));
        // A full batch is written and emptied at once, so binds never grow beyond one statement.
        if (binds.size() == kRowsPerStatement * kArrayColumns) {
            insert(binds);
            binds.clear();
        }
    }
    // The remainder is written only when present: 512 items make two full statements and no third,
    // which would have no rows in its VALUES.
    if (!binds.isEmpty())
        insert(binds);
}

// SUB_ID IS ? matches null with null, so a null PSUB_ID removes the rows of that id whose SUB_ID
// is null; with = it would remove nothing. Every row with the same key goes.
void DelIdXArray(TOraCall &call)
{
    call.Exec(QStringLiteral("DELETE FROM X$ARRAY WHERE DATA_TYPE = ? AND ID = ? AND SUB_ID IS ?"),
              {call.In(QStringLiteral("PDATA_TYPE")), call.In(QStringLiteral("PID")), call.In(QStringLiteral("PSUB_ID"))});
}

// The condition dialog's restrictions: a row with a null key stands for "all".
void InsXService(TOraCall &call)
{
    // A null PID_SERVICE inserts the null row that LineFilter reads as "all services".
    call.Exec(QStringLiteral("INSERT INTO X$SERVICE (ID_SERVICE) VALUES (?)"), {call.In(QStringLiteral("PID_SERVICE"))});
}

// Rows accumulate across calls; only CLEAR_X$POSGRPITEM empties the table.
void InsXPosGrpItem(TOraCall &call)
{
    const QVariant group = call.In(QStringLiteral("PID_GROUP"));
    if (group.isNull()) {
        // The null row marks "all", and every membership is added alongside it.
        call.Exec(QStringLiteral("INSERT INTO X$POSGRPITEM (ID_GROUP, ID_POS) VALUES (NULL, NULL)"));
        call.Exec(QStringLiteral("INSERT INTO X$POSGRPITEM (ID_GROUP, ID_POS) SELECT ID_GROUP, ID_POS FROM POS_GROUP_ITEM"));
        return;
    }
    // A chosen group adds the points of service it holds; a group with no members adds nothing.
    call.Exec(QStringLiteral("INSERT INTO X$POSGRPITEM (ID_GROUP, ID_POS) SELECT ID_GROUP, ID_POS FROM POS_GROUP_ITEM "
                             "WHERE ID_GROUP = ?"),
              {group});
}

// The card-group twin of InsXPosGrpItem, built on card sub-groups: a null group adds the "all" row
// and every sub-group member.
void InsXCard(TOraCall &call)
{
    const QVariant group = call.In(QStringLiteral("PID_GROUP"));
    if (group.isNull()) {
        call.Exec(QStringLiteral("INSERT INTO X$CARD (ID_GROUP, CARD) VALUES (NULL, NULL)"));
        call.Exec(QStringLiteral("INSERT INTO X$CARD (ID_GROUP, CARD) SELECT ID_SUBGROUP, NAME FROM V_QEL_CARD_SUBGROUP_ITEMS"));
        return;
    }
    call.Exec(QStringLiteral("INSERT INTO X$CARD (ID_GROUP, CARD) SELECT ID_SUBGROUP, NAME FROM V_QEL_CARD_SUBGROUP_ITEMS "
                             "WHERE ID_SUBGROUP = ?"),
              {group});
}

// The servicing lines the figures count: within the period, of the chosen services,
// at the chosen groups of points of service (cards and clients) or with the cards of
// the chosen card groups (points of service). An empty list restricts nothing, as
// its null row does.
QString LineFilter(bool byPosGroups, bool byCardGroups)
{
    // Each restriction passes a line when its table has no non-null key, when its null "all" row
    // is present, or when the line's key is listed. ?1 and ?2 are the period bounds, so every
    // caller binds exactly those two.
    QString where = QStringLiteral(
        "L.DATEOF BETWEEN ?1 AND ?2 "
        " AND (NOT EXISTS (SELECT 1 FROM X$SERVICE WHERE ID_SERVICE IS NOT NULL) "
        "      OR EXISTS (SELECT 1 FROM X$SERVICE WHERE ID_SERVICE IS NULL) "
        "      OR L.ID_SERVICE IN (SELECT ID_SERVICE FROM X$SERVICE))");
    // Card and client figures restrict by the points of service of the chosen groups.
    if (byPosGroups)
        where += QStringLiteral(" AND (NOT EXISTS (SELECT 1 FROM X$POSGRPITEM WHERE ID_POS IS NOT NULL) "
                                "      OR EXISTS (SELECT 1 FROM X$POSGRPITEM WHERE ID_POS IS NULL) "
                                "      OR L.ID_POS IN (SELECT ID_POS FROM X$POSGRPITEM))");
    // Point-of-service figures restrict by the cards of the chosen card groups.
    if (byCardGroups)
        where += QStringLiteral(" AND (NOT EXISTS (SELECT 1 FROM X$CARD WHERE CARD IS NOT NULL) "
                                "      OR EXISTS (SELECT 1 FROM X$CARD WHERE CARD IS NULL) "
                                "      OR L.CARD IN (SELECT CARD FROM X$CARD))");
    return where;
}

// The seven figures in the column order of kInsertMetrics from TRN_CARD to SUM_AFTER_SUMPRISE:
// distinct servicings, distinct services and distinct cards, then the amount rounded to 3 places
// and the money sums to 2.
const QString kFigures = QStringLiteral(
    "COUNT(DISTINCT L.ID_SERVICING), COUNT(DISTINCT L.ID_SERVICE), COUNT(DISTINCT L.CARD), "
    "ROUND(SUM(L.AMOUNT), 3), ROUND(SUM(L.BEFORE_SUMPRICE), 2), ROUND(SUM(L.DISCOUNT), 2), ROUND(SUM(L.AFTER_SUMPRICE), 2)");
// Fourteen columns: every SELECT below must give the four level columns, ID, NAME, the seven
// figures and FIELD_FOR_FIND in this order.
const QString kInsertMetrics = QStringLiteral(
    "INSERT INTO X$METRICS (SUB_ID_1, SUB_NAME_1, SUB_ID_2, SUB_NAME_2, ID, NAME, TRN_CARD, COUNT_TYPE_SERVICE, "
    "CARD_COUNT, SUM_AMOUNT, SUM_BEFORE_SUMPRICE, SUM_DISCOUNT, SUM_AFTER_SUMPRISE, FIELD_FOR_FIND) ");

// Appends to X$METRICS without clearing it; CLEAR_X$METRICS comes first when a fresh set is
// needed.
void InsCardsMetrics(TOraCall &call)
{
    const TPeriod period = CallPeriod(call);
    const bool isGroup = call.In(QStringLiteral("IS_GROUP")).toInt() == 1;
    const bool detail = call.In(QStringLiteral("P_DETAILCARD")).toInt() == 1;
    // The chosen card groups play no part in this filter; in group mode they decide the grouping
    // instead.
    const QString where = LineFilter(true, false);
    // Card mode: one row per card, with its name as ID, NAME and find text, and the level columns
    // null.
    if (!isGroup) {
        call.Exec(kInsertMetrics + QStringLiteral(
                      "SELECT NULL, NULL, NULL, NULL, L.CARD, CAST(L.CARD AS TEXT), %1, CAST(L.CARD AS TEXT) "
                      "  FROM SERVICING_LINE L WHERE %2 GROUP BY L.CARD")
                      .arg(kFigures, where),
                  {period.Start, period.End});
        return;
    }
    // Card groups: super-group and sub-group levels; one row per card or per sub-group.
    // Without chosen card groups the sub-groups' current members count.
    const QString groupSource = QStringLiteral(
        "FROM SERVICING_LINE L "
        "JOIN (SELECT DISTINCT ID_GROUP, CARD FROM X$CARD WHERE CARD IS NOT NULL "
        "      UNION SELECT ID_SUBGROUP, NAME FROM V_QEL_CARD_SUBGROUP_ITEMS "
        "             WHERE NOT EXISTS (SELECT 1 FROM X$CARD WHERE CARD IS NOT NULL)) X ON X.CARD = L.CARD "
        "JOIN CARD_SUBGROUP S ON S.ID_SUBGROUP = X.ID_GROUP "
        "JOIN CARD_SUPERGROUP G ON G.ID_SUPERGROUP = S.ID_SUPERGROUP ");
    // The super-group and sub-group as id and "[id] name", as SUB_ID_1/SUB_NAME_1 and
    // SUB_ID_2/SUB_NAME_2.
    const QString levels = QStringLiteral(
        "G.ID_SUPERGROUP, '[' || G.ID_SUPERGROUP || '] ' || G.NAME, S.ID_SUBGROUP, '[' || S.ID_SUBGROUP || '] ' || S.NAME");
    // Detail gives one row per sub-group and card; a card in two sub-groups appears, with its
    // figures, under each.
    if (detail)
        call.Exec(kInsertMetrics + QStringLiteral("SELECT %1, L.CARD, CAST(L.CARD AS TEXT), %2, CAST(L.CARD AS TEXT) "
                                                  "%3 WHERE %4 GROUP BY S.ID_SUBGROUP, L.CARD")
                                       .arg(levels, kFigures, groupSource, where),
                  {period.Start, period.End});
    else
        call.Exec(kInsertMetrics + QStringLiteral("SELECT %1, S.ID_SUBGROUP, S.NAME, %2, CAST(S.ID_SUBGROUP AS TEXT) "
                                                  "%3 WHERE %4 GROUP BY S.ID_SUBGROUP")
                                       .arg(levels, kFigures, groupSource, where),
                  {period.Start, period.End});
}

// Lines are tied to clients through their card; a line whose card has no CARD row, or whose client
// is not in V_QEL_CLIENT, drops out of the inner joins.
void InsClientsMetrics(TOraCall &call)
{
    const TPeriod period = CallPeriod(call);
    call.Exec(kInsertMetrics + QStringLiteral(
                  "SELECT NULL, NULL, NULL, NULL, C.ID, C.NAME, %1, C.FIELD_FOR_FIND "
                  "  FROM SERVICING_LINE L JOIN CARD K ON K.NAME = L.CARD JOIN V_QEL_CLIENT C ON C.ID = K.CLIENT_ID "
                  " WHERE %2 GROUP BY C.ID")
                  .arg(kFigures, LineFilter(true, false)),
              {period.Start, period.End});
}

void InsPosMetrics(TOraCall &call)
{
    const TPeriod period = CallPeriod(call);
    const bool isGroup = call.In(QStringLiteral("IS_GROUP")).toInt() == 1;
    // Here X$CARD restricts the lines, and X$POSGRPITEM does not.
    const QString where = LineFilter(false, true);
    if (!isGroup) {
        call.Exec(kInsertMetrics + QStringLiteral(
                      "SELECT NULL, NULL, NULL, NULL, P.ID, P.FULLNAME, %1, P.FIELD_FOR_FIND "
                      "  FROM SERVICING_LINE L JOIN V_QEL_POS P ON P.ID = L.ID_POS WHERE %2 GROUP BY P.ID")
                      .arg(kFigures, where),
                  {period.Start, period.End});
        return;
    }
    // A point of service in two groups adds its lines to both groups' figures.
    call.Exec(kInsertMetrics + QStringLiteral(
                  "SELECT NULL, NULL, NULL, NULL, G.ID, G.FULLNAME, %1, G.FIELD_FOR_FIND "
                  "  FROM SERVICING_LINE L JOIN POS_GROUP_ITEM I ON I.ID_POS = L.ID_POS "
                  "  JOIN V_QEL_POSGROUP G ON G.ID = I.ID_GROUP WHERE %2 GROUP BY G.ID")
                  .arg(kFigures, where),
              {period.Start, period.End});
}

// The figures within the given ranges; a null bound does not restrict.
void GetWhereMetrics(TOraCall &call)
{
    // One figure column with the names of its lower and upper bound parameters.
    struct TRange {
        const char *Column;
        const char *Min;
        const char *Max;
    };
    static const TRange ranges[] = {
        {"TRN_CARD", "TRN_CARD_MIN", "TRN_CARD_MAX"},
        {"COUNT_TYPE_SERVICE", "COUNT_TYPE_SERVICE_MIN", "COUNT_TYPE_SERVICE_MAX"},
        {"SUM_AMOUNT", "SUM_AMOUNT_MIN", "SUM_AMOUNT_MAX"},
        {"SUM_BEFORE_SUMPRICE", "SUM_BEFORE_SUMPRICE_MIN", "SUM_BEFORE_SUMPRICE_MAX"},
        {"SUM_DISCOUNT", "SUM_DISCOUNT_MIN", "SUM_DISCOUNT_MAX"},
        {"SUM_AFTER_SUMPRISE", "SUM_AFTER_SUMPRISE_MIN", "SUM_AFTER_SUMPRISE_MAX"},
        {"CARD_COUNT", "P_CARD_COUNT_FROM", "P_CARD_COUNT_TO"},
    };
    // A constant true start lets each range be appended with AND alike.
    QString where = QStringLiteral("1 = 1");
    QVariantList binds;
    for (const TRange &range : ranges) {
        const QString column = QLatin1String(range.Column);
        where += QStringLiteral(" AND (? IS NULL OR %1 >= ?) AND (? IS NULL OR %1 <= ?)").arg(column);
        const QVariant low = call.In(QLatin1String(range.Min));
        const QVariant high = call.In(QLatin1String(range.Max));
        binds << low << low << high << high;
    }
    // Reads whatever the INS_X$..._METRICS calls have left in X$METRICS, ordered by the level
    // names and then the name.
    call.SetCursor(QStringLiteral("DATASET"),
                   call.Query(QStringLiteral("SELECT SUB_ID_1, SUB_NAME_1, SUB_ID_2, SUB_NAME_2, ID, NAME, TRN_CARD, "
                                             "COUNT_TYPE_SERVICE, CARD_COUNT, SUM_AMOUNT, SUM_BEFORE_SUMPRICE, "
                                             "SUM_DISCOUNT, SUM_AFTER_SUMPRISE, FIELD_FOR_FIND FROM X$METRICS "
                                             "WHERE %1 ORDER BY SUB_NAME_1, SUB_NAME_2, NAME")
                                  .arg(where),
                              binds));
}

void Clear(TOraCall &call, const QString &table)
{
    // The table name is formatted into the SQL; the callers here pass only fixed names.
    call.Exec(QStringLiteral("DELETE FROM %1").arg(table));
}

} // namespace

void RegisterQelReportTempPack()
{
    auto &r = TOraProcRegistry::Instance();
    // The inner lambda captures its TListKind by value, so each registered procedure keeps its own
    // parameter, data type and source.
    const auto listSender = [&r](const QString &proc, const QString &param, const QString &dataType,
                                 const QString &allObjects) {
        const TListKind kind{param, dataType, allObjects};
        r.Register({kPack, proc,
                    {InOutObject(param, QStringLiteral("TARRAYOBJECT")), In(QStringLiteral("ALL_RECORD"), TOraDataType::Float),
                     Out(QStringLiteral("DATASET"), TOraDataType::Cursor)},
                    [kind](TOraCall &call) { SendList(call, kind); }});
    };
    listSender(QStringLiteral("GET_SELECT_CLIENTLIST"), QStringLiteral("PID_CLIENTLIST"), ServerConst::dtCLIENT, kAllClients);
    listSender(QStringLiteral("GET_SELECT_SERVICELIST"), QStringLiteral("PID_SERVICELIST"), ServerConst::dtSERVICE, kAllServices);
    listSender(QStringLiteral("GET_SELECT_POSLIST"), QStringLiteral("PID_POSLIST"), ServerConst::dtPOS, kAllPos);
    // Shares the parameter, data type and source of GET_SELECT_POSLIST, so both fill the same
    // list.
    listSender(QStringLiteral("GET_SELECT_INTPOSLIST"), QStringLiteral("PID_POSLIST"), ServerConst::dtPOS, kAllPos);
    listSender(QStringLiteral("GET_SELECT_GRPOSLIST"), QStringLiteral("PID_GRPOSLIST"), ServerConst::dtGRPOS, kAllGroups);
    listSender(QStringLiteral("GET_SELECT_CARDLIST"), QStringLiteral("PID_CARDLIST"), ServerConst::dtCARD, kAllCards);
    listSender(QStringLiteral("GET_SELECT_SHEM_LIST"), QStringLiteral("PID_SHEM_LIST"), ServerConst::dtSHEM, kAllSchemes);
    // DATA_TYPE is both the X$ARRAY key of the list and ?1 of kAllServicesOfType, the service type
    // it selects.
    r.Register({kPack, QStringLiteral("GET_SELECT_SERVICELIST_TYPE"),
                {InOutObject(QStringLiteral("PID_SERVICELIST"), QStringLiteral("TARRAYOBJECT")),
                 In(QStringLiteral("ALL_RECORD"), TOraDataType::Float), In(QStringLiteral("DATA_TYPE"), TOraDataType::String),
                 Out(QStringLiteral("DATASET"), TOraDataType::Cursor)},
                [](TOraCall &call) {
                    const QString dataType = call.In(QStringLiteral("DATA_TYPE")).toString();
                    // An empty DATA_TYPE or one of more than 10 characters fails before anything
                    // is deleted.
                    if (dataType.isEmpty() || dataType.size() > 10)
                        call.Fail(QStringLiteral("QEL_REPORT_TEMP_PACK.GET_SELECT_SERVICELIST_TYPE: DATA_TYPE \"%1\" "
                                                 "must have 1 to 10 characters")
                                      .arg(dataType));
                    SendList(call, {QStringLiteral("PID_SERVICELIST"), dataType, kAllServicesOfType});
                }});
    r.Register({kPack, QStringLiteral("CLEAR_OF_DATATYPE"), {In(QStringLiteral("PDATA_TYPE"), TOraDataType::String)},
                ClearOfDataType});

    // Both work-line fills and all three metrics procedures take the same two moments.
    const QList<TProcParamDecl> period = {In(QStringLiteral("PDATEOFSTART"), TOraDataType::DateTime),
                                          In(QStringLiteral("PDATEOFEND"), TOraDataType::DateTime)};
    r.Register({kPack, QStringLiteral("INS_X$QEL_WRKLNTRM_OF_POS"), period,
                [](TOraCall &call) { FillWorkLines(call, false); }});
    r.Register({kPack, QStringLiteral("INS_X$QEL_WRKLNTRM_OF_GRPOS"), period,
                [](TOraCall &call) { FillWorkLines(call, true); }});
    r.Register({kPack, QStringLiteral("CLEAR_X$QEL_WRKLNTRM"), {},
                [](TOraCall &call) { Clear(call, QStringLiteral("X$QEL_WORKLINE_TERMINAL")); }});

    r.Register({kPack, QStringLiteral("INS_X$ARRAY"),
                {In(QStringLiteral("PID"), TOraDataType::Float), In(QStringLiteral("PSUB_ID"), TOraDataType::Float),
                 In(QStringLiteral("PNAME"), TOraDataType::String), In(QStringLiteral("PCAPTION"), TOraDataType::String),
                 In(QStringLiteral("PDATA_TYPE"), TOraDataType::String)},
                InsXArray});
    // PID_LIST is an In object, so nothing is handed back, unlike the list senders' InOutObject.
    r.Register({kPack, QStringLiteral("INS_X$ARRAY_LIST"),
                {{QStringLiteral("PID_LIST"), TOraDataType::Object, TParamDirection::In, QStringLiteral("TARRAYOBJECT")},
                 In(QStringLiteral("PDATA_TYPE"), TOraDataType::String)},
                InsXArrayList});
    r.Register({kPack, QStringLiteral("DEL_ID_X$ARRAY"),
                {In(QStringLiteral("PID"), TOraDataType::Float), In(QStringLiteral("PSUB_ID"), TOraDataType::Float),
                 In(QStringLiteral("PDATA_TYPE"), TOraDataType::String)},
                DelIdXArray});

    r.Register({kPack, QStringLiteral("CLEAR_X$SERVICE"), {}, [](TOraCall &call) { Clear(call, QStringLiteral("X$SERVICE")); }});
    r.Register({kPack, QStringLiteral("INS_X$SERVICE"), {In(QStringLiteral("PID_SERVICE"), TOraDataType::Float)}, InsXService});
    r.Register({kPack, QStringLiteral("CLEAR_X$POSGRPITEM"), {},
                [](TOraCall &call) { Clear(call, QStringLiteral("X$POSGRPITEM")); }});
    r.Register({kPack, QStringLiteral("INS_X$POSGRPITEM"), {In(QStringLiteral("PID_GROUP"), TOraDataType::Float)},
                InsXPosGrpItem});
    r.Register({kPack, QStringLiteral("CLEAR_X$CARD"), {}, [](TOraCall &call) { Clear(call, QStringLiteral("X$CARD")); }});
    r.Register({kPack, QStringLiteral("INS_X$CARD"), {In(QStringLiteral("PID_GROUP"), TOraDataType::Float)}, InsXCard});
    r.Register({kPack, QStringLiteral("CLEAR_X$METRICS"), {}, [](TOraCall &call) { Clear(call, QStringLiteral("X$METRICS")); }});
    // IS_GROUP and P_DETAILCARD come before the two period moments.
    r.Register({kPack, QStringLiteral("INS_X$CARDS_METRICS"),
                QList<TProcParamDecl>{In(QStringLiteral("IS_GROUP"), TOraDataType::Float),
                                      In(QStringLiteral("P_DETAILCARD"), TOraDataType::Integer)}
                    + period,
                InsCardsMetrics});
    r.Register({kPack, QStringLiteral("INS_X$CLIENTS_METRICS"), period, InsClientsMetrics});
    r.Register({kPack, QStringLiteral("INS_X$POS_METRICS"),
                QList<TProcParamDecl>{In(QStringLiteral("IS_GROUP"), TOraDataType::Float)} + period, InsPosMetrics});
    // DATASET first, then the fourteen bounds; their names must match those GetWhereMetrics reads,
    // or the lookups would find no such parameter.
    QList<TProcParamDecl> whereParams = {Out(QStringLiteral("DATASET"), TOraDataType::Cursor)};
    for (const char *name : {"TRN_CARD_MIN", "TRN_CARD_MAX", "COUNT_TYPE_SERVICE_MIN", "COUNT_TYPE_SERVICE_MAX",
                             "SUM_AMOUNT_MIN", "SUM_AMOUNT_MAX", "SUM_BEFORE_SUMPRICE_MIN", "SUM_BEFORE_SUMPRICE_MAX",
                             "SUM_DISCOUNT_MIN", "SUM_DISCOUNT_MAX", "SUM_AFTER_SUMPRISE_MIN", "SUM_AFTER_SUMPRISE_MAX",
                             "P_CARD_COUNT_FROM", "P_CARD_COUNT_TO"})
        whereParams << In(QLatin1String(name), TOraDataType::Float);
    r.Register({kPack, QStringLiteral("GET_WHERE_METRICS"), whereParams, GetWhereMetrics});
}

} // namespace ServerPkg
