// The point-of-service procedures on a demo database: the servicing lines of a
// point of service or group against direct sums over SERVICING_LINE, the card
// scope, the discount range, the goods rule, the period names, and the edits.

#include "DemoDbTest.h"
#include "server/ServerDatabase.h"
#include "server/ServerPackages.h"
#include "server/packages/PackageUtil.h"

#include "ora/OraObject.h"
#include "ora/OraSession.h"
#include "ora/ProcRegistry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Calls the procedures through its own helpers rather than PosPackFixture, on the same demo scale.
class PosReportPacksTest : public DemoSessionTest<PosReportPacksTest> {
public:
    static constexpr const char *kDemoScale = "cards=120,pos=14,days=20";

protected:
    // Finds the declaration and binds each non-Out parameter by name. A name missing from args is
    // bound as a null QVariant. Throws EOraError for an unregistered procedure, and returns the
    // call so that outs can be read.
    std::unique_ptr<TOraCall> Call(const QString &package, const QString &name, const QVariantMap &args)
    {
        const TProcDecl *decl = TOraProcRegistry::Instance().Find(package, name);
        if (!decl)
            throw EOraError(QStringLiteral("no procedure %1.%2").arg(package, name));
        auto call = std::make_unique<TOraCall>(*m_session, decl->FullName());
        for (const TProcParamDecl &p : decl->Params)
            if (p.Direction != TParamDirection::Out)
                call->SetArg(p.Name, args.value(p.Name));
        m_session->RunProcedure(*decl, *call, decl->FullName());
        return call;
    }

    // First column of the first row, or a null QVariant when the query returns nothing.
    QVariant Value(const QString &sql, const QVariantList &binds = {})
    {
        const TOraRowSet rows = m_session->Select(sql, binds);
        return rows.Rows.isEmpty() ? QVariant() : rows.Rows.first().value(0);
    }

    // GET_POS_TRN over the whole demo period with the given overrides.
    TOraRowSetPtr PosTrn(const QVariantMap &overrides)
    {
        // The range 0 to 100 admits every percent, so by default only the point, period and card
        // scope restrict the lines.
        QVariantMap args{{QStringLiteral("IS_GROUP"), 0},
                         {QStringLiteral("PID_POS"), 1},
                         {QStringLiteral("PTYPECRD"), QStringLiteral("1")},
                         {QStringLiteral("PDATEOFSTART"), QDateTime(QDate(2026, 11, 1), QTime(0, 0))},
                         {QStringLiteral("PDATEOFEND"), QDateTime(QDate(2026, 11, 20), QTime(23, 59, 59))},
                         {QStringLiteral("P_PERCENT_FROM"), 0},
                         {QStringLiteral("P_PERCENT_TO"), 100},
                         {QStringLiteral("P_SEPARATE_IBS_TRN"), 1}};
        for (auto it = overrides.begin(); it != overrides.end(); ++it)
            args.insert(it.key(), it.value());
        return Call(QStringLiteral("QEL_REPORT_PACK"), QStringLiteral("GET_POS_TRN"), args)->OutCursor(QStringLiteral("DATASET"));
    }

    // A missing column gives index -1, and QList::value then yields an invalid QVariant, so the
    // sum is 0 rather than a crash.
    static double Sum(const TOraRowSet &rows, const QString &column)
    {
        const int c = rows.ColumnIndex(column);
        double total = 0;
        for (const QVariantList &row : rows.Rows)
            total += row.value(c).toDouble();
        return total;
    }
};

// Count and after-sum of the period's lines. The joins let conditions use K for the card, P for
// the point of service and S for the service.
const QString kLines = QStringLiteral(
    "SELECT COUNT(*), ROUND(SUM(L.AFTER_SUMPRICE), 2) FROM SERVICING_LINE L JOIN CARD K ON K.NAME = L.CARD "
    " JOIN POS P ON P.ID = L.ID_POS JOIN SERVICE S ON S.ID = L.ID_SERVICE "
    " WHERE L.DATEOF BETWEEN '2026-11-01' AND '2026-11-20 23:59:59' AND %1");

TEST_F(PosReportPacksTest, LinesOfAPointOfServiceAndOfAGroupMatchTheTable)
{
    const TOraRowSetPtr pos = PosTrn({});
    ASSERT_TRUE(pos);
    const TOraRowSet direct = m_session->Select(kLines.arg(QStringLiteral("L.ID_POS = 1")), {});
    EXPECT_EQ(pos->Rows.size(), direct.Rows.first().value(0).toInt());
    // The after-discount total must match within half a cent.
    EXPECT_NEAR(Sum(*pos, QStringLiteral("AFTER_SUMPRICE")), direct.Rows.first().value(1).toDouble(), 0.005);
    for (const char *column : {"TYPE_DISCOUNT", "DISCOUNT_PERCENT", "DATEOF", "ID_SERVICE", "SERVICE", "AMOUNT", "BASE_PRICE",
                               "BEFORE_SUMPRICE", "AFTER_PRICE", "AFTER_SUMPRICE", "DISCOUNT", "GRAPH_NUM", "FULL_DISCOUNT"})
        EXPECT_GE(pos->ColumnIndex(QLatin1String(column)), 0) << column;
    // A single point has FULL_DISCOUNT but no member name; the group call below has the reverse.
    EXPECT_LT(pos->ColumnIndex(QStringLiteral("SUBPOS_FULLNAME")), 0);

    const TOraRowSetPtr group = PosTrn({{QStringLiteral("IS_GROUP"), 1}});
    const TOraRowSet groupDirect =
        m_session->Select(kLines.arg(QStringLiteral("L.ID_POS IN (SELECT ID_POS FROM POS_GROUP_ITEM WHERE ID_GROUP = 1)")), {});
    EXPECT_EQ(group->Rows.size(), groupDirect.Rows.first().value(0).toInt());
    ASSERT_GE(group->ColumnIndex(QStringLiteral("SUBPOS_FULLNAME")), 0);
    EXPECT_LT(group->ColumnIndex(QStringLiteral("FULL_DISCOUNT")), 0);
    // The group's member name is expected to begin with a bracket.
    EXPECT_TRUE(group->Rows.first().value(group->ColumnIndex(QStringLiteral("SUBPOS_FULLNAME"))).toString().startsWith(u'['));
}

TEST_F(PosReportPacksTest, CardScopeIsRelativeToTheLinesPointOfService)
{
    // Point of service 5 belongs to the other emitent; 1 and 2 to the own one, in two filials.
    struct Case {
        const char *Code;
        const char *Condition;
    };
    // Scope codes and the card condition each stands for, relative to the line's point of service:
    // 1 all, 3 own emitent, 4 other emitent, 6 own emitent and filial, 5 own emitent, other
    // filial.
    const Case cases[] = {
        {"1", "1 = 1"},
        {"3", "K.EMITENT_ID = P.EMITENT_ID"},
        {"4", "K.EMITENT_ID <> P.EMITENT_ID"},
        {"6", "K.EMITENT_ID = P.EMITENT_ID AND K.FILIAL_ID = P.FILIAL_ID"},
        {"5", "K.EMITENT_ID = P.EMITENT_ID AND K.FILIAL_ID <> P.FILIAL_ID"},
    };
    // Points 1 and 2 are own-emitent points in different filials, and 5 is the other emitent's, so
    // every scope is seen from each side.
    for (int pos : {1, 2, 5}) {
        for (const Case &c : cases) {
            const TOraRowSetPtr rows = PosTrn({{QStringLiteral("PID_POS"), pos}, {QStringLiteral("PTYPECRD"), QLatin1String(c.Code)}});
            const int expected =
                Value(kLines.arg(QStringLiteral("L.ID_POS = %1 AND %2").arg(pos).arg(QLatin1String(c.Condition)))).toInt();
            EXPECT_EQ(rows->Rows.size(), expected) << "pos " << pos << " scope " << c.Code;
        }
    }
    // Every scope occurs on the demo data.
    EXPECT_GT(Value(kLines.arg(QStringLiteral("K.EMITENT_ID <> P.EMITENT_ID"))).toInt(), 0);
    EXPECT_GT(Value(kLines.arg(QStringLiteral("K.EMITENT_ID = P.EMITENT_ID AND K.FILIAL_ID <> P.FILIAL_ID"))).toInt(), 0);

    // Codes outside the five are refused, with the parameter and the quoted code in the message.
    for (const char *bad : {"2", "7", "ALL_EM"}) {
        try {
            PosTrn({{QStringLiteral("PTYPECRD"), QLatin1String(bad)}});
            ADD_FAILURE() << bad;
        } catch (const std::exception &e) {
            EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("PTYPECRD \"%1\"").arg(QLatin1String(bad))), -1)
                << e.what();
        }
    }
}

TEST_F(PosReportPacksTest, ServiceListDiscountRangeAndGoodsRuleRestrictTheLines)
{
    // An empty service list is all; a list of one service keeps its lines.
    m_session->Execute(QStringLiteral("INSERT INTO QEL.X$ARRAY (DATA_TYPE, ID, FIELD_FOR_FIND) VALUES ('SERVICE', 5, '5')"), {});
    const TOraRowSetPtr gas = PosTrn({});
    EXPECT_EQ(gas->Rows.size(), Value(kLines.arg(QStringLiteral("L.ID_POS = 1 AND L.ID_SERVICE = 5"))).toInt());
    // Every row must carry the name of service 5.
    for (const QVariantList &row : gas->Rows)
        EXPECT_EQ(row.value(gas->ColumnIndex(QStringLiteral("SERVICE"))).toString(), QStringLiteral("Газ пропан"));
    // Clears the list before the next calls, which would otherwise also be restricted to service
    // 5.
    m_session->Execute(QStringLiteral("DELETE FROM QEL.X$ARRAY"), {});

    const TOraRowSetPtr range = PosTrn({{QStringLiteral("P_PERCENT_FROM"), 1}, {QStringLiteral("P_PERCENT_TO"), 3}});
    EXPECT_EQ(range->Rows.size(),
              Value(kLines.arg(QStringLiteral("L.ID_POS = 1 AND L.DISCOUNT_PERCENT BETWEEN 1 AND 3"))).toInt());
    // Without goods transactions the goods lines are left out.
    const TOraRowSetPtr noGoods = PosTrn({{QStringLiteral("P_SEPARATE_IBS_TRN"), 0}});
    EXPECT_EQ(noGoods->Rows.size(), Value(kLines.arg(QStringLiteral("L.ID_POS = 1 AND S.SERVICE_TYPE <> 'good'"))).toInt());
    // Strictly fewer rows than with goods, so the goods rule removed something.
    EXPECT_LT(noGoods->Rows.size(), Value(kLines.arg(QStringLiteral("L.ID_POS = 1"))).toInt());
}

TEST_F(PosReportPacksTest, ContractDiscountOfTheLine)
{
    struct Case {
        int Type;
        double Percent;
        const char *Expected; // per line, over SERVICING_LINE L
    };
    // Per discount type, the expected line discount: 0 is a share of amount times base price, 1 a
    // share of the sum before discount, 2 a rate per unit of amount, and 3 a fixed 10 per line.
    const Case cases[] = {{0, 0.05, "L.AMOUNT * L.BASE_PRICE * 0.05"},
                          {1, 0.05, "L.BEFORE_SUMPRICE * 0.05"},
                          {2, 1.5, "L.AMOUNT * 1.5"},
                          {3, 10, "10"}};
    for (const Case &c : cases) {
        const TOraRowSetPtr rows =
            PosTrn({{QStringLiteral("P_DISCOUNT_TYPE"), c.Type}, {QStringLiteral("P_PERCENT"), c.Percent}});
        // Each line's value is rounded to cents before summing. For example, type 2 with 3 units
        // gives 4.5 for that line.
        const double expected =
            Value(QStringLiteral("SELECT SUM(ROUND(%1, 2)) FROM SERVICING_LINE L WHERE L.ID_POS = 1 "
                                 " AND L.DATEOF BETWEEN '2026-11-01' AND '2026-11-20 23:59:59'")
                      .arg(QLatin1String(c.Expected)))
                .toDouble();
        EXPECT_NEAR(Sum(*rows, QStringLiteral("FULL_DISCOUNT")), expected, 0.01) << c.Type;
    }
}

// Every pair of names must give one period, and only a bare day as the end covers that whole day.
TEST_F(PosReportPacksTest, EveryPairOfPeriodNamesIsOnePeriodAndOnlyABareDayCoversItsDay)
{
    const QList<QPair<QString, QString>> pairs = {
        {QStringLiteral("PDATEOFSTART"), QStringLiteral("PDATEOFEND")},
        {QStringLiteral("P_DATE_OF_START"), QStringLiteral("P_DATE_OF_END")},
        {QStringLiteral("P_DATE_BEGIN"), QStringLiteral("P_DATE_END")},
        {QStringLiteral("P_BEGINNING"), QStringLiteral("P_ENDING")},
        {QStringLiteral("P_DATE_FROM"), QStringLiteral("P_DATE_END")}};
    // For each pair of parameter names, a throwaway procedure is registered that takes two dates
    // and returns the period CallPeriod reads as start..end text.
    for (const auto &[start, end] : pairs) {
        const QString name = QStringLiteral("PERIOD_OF_") + start;
        TOraProcRegistry::Instance().Register(
            {QStringLiteral("TEST_PERIOD_PACK"), name,
             {{start, TOraDataType::Date}, {end, TOraDataType::Date}, {QStringLiteral("P_OUT"), TOraDataType::String, TParamDirection::Out}},
             [](TOraCall &call) {
                 const ServerPkg::TPeriod period = ServerPkg::CallPeriod(call);
                 call.SetOut(QStringLiteral("P_OUT"), period.Start.toString() + QStringLiteral("..") + period.End.toString());
             }});
        // Bare days are sent, so the start must be taken at midnight and the end at the day's last
        // second, whichever pair is declared.
        auto call = Call(QStringLiteral("TEST_PERIOD_PACK"), name,
                         {{start, QDate(2026, 11, 3)}, {end, QDate(2026, 11, 4)}});
        EXPECT_EQ(call->OutValue(QStringLiteral("P_OUT")).toString(),
                  QStringLiteral("2026-11-03 00:00:00..2026-11-04 23:59:59"))
            << start.toStdString();
    }
    // An end with a time is that moment, midnight too; a bare day in text is its whole day.
    struct TEndCase {
        QVariant End;
        const char *Expected;
    };
    // A date-time end, even at midnight, is kept as that moment, and so is text with a time. A
    // bare day, as QDate or as text, extends to 23:59:59.
    const TEndCase ends[] = {{QDateTime(QDate(2026, 12, 1), QTime(0, 0)), "2026-12-01 00:00:00"},
                             {QStringLiteral("2026-12-01 00:00:00"), "2026-12-01 00:00:00"},
                             {QStringLiteral("2026-12-01T00:00:00"), "2026-12-01 00:00:00"},
                             {QStringLiteral("2026-12-01"), "2026-12-01 23:59:59"},
                             {QDate(2026, 12, 1), "2026-12-01 23:59:59"},
                             {QDateTime(QDate(2026, 11, 30), QTime(23, 59, 59)), "2026-11-30 23:59:59"}};
    for (const TEndCase &c : ends) {
        auto call = Call(QStringLiteral("TEST_PERIOD_PACK"), QStringLiteral("PERIOD_OF_PDATEOFSTART"),
                         {{QStringLiteral("PDATEOFSTART"), QDate(2026, 11, 1)}, {QStringLiteral("PDATEOFEND"), c.End}});
        EXPECT_EQ(call->OutValue(QStringLiteral("P_OUT")).toString(),
                  QStringLiteral("2026-11-01 00:00:00..") + QLatin1String(c.Expected))
            << c.End.toString().toStdString();
    }
    // Bounds with a time keep it to the second, whatever form they come in.
    struct TCase {
        QVariant Start;
        QVariant End;
        const char *Expected;
    };
    // Milliseconds are dropped, so 07:05:09.250 gives 07:05:09. Year 999 prints as 0999. An end
    // before the start is returned as it is.
    const TCase cases[] = {
        {QDateTime(QDate(2026, 11, 3), QTime(7, 5, 9, 250)), QStringLiteral("2026-11-04T18:30:00"),
         "2026-11-03 07:05:09..2026-11-04 18:30:00"},
        {QStringLiteral("2026-01-02 03:04:05"), QDateTime(QDate(999, 12, 31), QTime(23, 0)),
         "2026-01-02 03:04:05..0999-12-31 23:00:00"}};
    for (const TCase &c : cases) {
        auto call = Call(QStringLiteral("TEST_PERIOD_PACK"), QStringLiteral("PERIOD_OF_PDATEOFSTART"),
                         {{QStringLiteral("PDATEOFSTART"), c.Start}, {QStringLiteral("PDATEOFEND"), c.End}});
        EXPECT_EQ(call->OutValue(QStringLiteral("P_OUT")).toString(), QLatin1String(c.Expected));
    }
}

// "Up to 10.11 00:00" is the lines before that moment, not the whole of the
// tenth; "up to the tenth" given as a bare day is the whole of it.
TEST_F(PosReportPacksTest, AReportUpToMidnightHoldsTheLinesBeforeThatMoment)
{
    // Direct count and after-sum of point-1 lines from the demo start up to the given moment,
    // inclusive.
    const auto direct = [this](const char *end) {
        return m_session
            ->Select(QStringLiteral("SELECT COUNT(*), ROUND(SUM(L.AFTER_SUMPRICE), 2) FROM SERVICING_LINE L "
                                    "WHERE L.ID_POS = 1 AND L.DATEOF >= '2026-11-01 00:00:00' AND L.DATEOF <= ?"),
                     {QLatin1String(end)})
            .Rows.first();
    };
    struct TCase {
        QVariant End;
        const char *Moment;
    };
    // A midnight date-time must stop at that moment, while the same bare day must reach its last
    // second.
    const TCase cases[] = {{QDateTime(QDate(2026, 11, 10), QTime(0, 0)), "2026-11-10 00:00:00"},
                           {QDate(2026, 11, 10), "2026-11-10 23:59:59"}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Moment);
        const TOraRowSetPtr rows = PosTrn({{QStringLiteral("PDATEOFEND"), c.End}});
        const QVariantList expected = direct(c.Moment);
        EXPECT_EQ(rows->Rows.size(), expected.value(0).toInt());
        EXPECT_NEAR(Sum(*rows, QStringLiteral("AFTER_SUMPRICE")), expected.value(1).toDouble(), 0.005);
    }
    // Lines exist on the tenth, so the two cases really differ.
    EXPECT_LT(direct("2026-11-10 00:00:00").value(0).toInt(), direct("2026-11-10 23:59:59").value(0).toInt());
}

TEST_F(PosReportPacksTest, EditsChangeWhatTheViewsShow)
{
    const QString pos = QStringLiteral("QEL_POS_PACK");
    // Point 5 under emitent 2 and filial 1 is the record edited below.
    const QVariantMap key{{QStringLiteral("P_ID_POS"), 5}, {QStringLiteral("P_EMITENT_ID"), 2}, {QStringLiteral("P_FILIAL_ID"), 1}};
    // Builds the update arguments from the key plus a value and a discount type.
    auto with = [&key](double value, int type) {
        QVariantMap args = key;
        args.insert(QStringLiteral("P_VALUE"), value);
        args.insert(QStringLiteral("P_DISCOUNT_TYPE"), type);
        return args;
    };
    // After the edit the view must show value and type as 7.5/1.
    Call(pos, QStringLiteral("upd_perc_of_disc_on_pos"), with(7.5, 1));
    EXPECT_EQ(Value(QStringLiteral("SELECT DISCOUNT_PERSENT || '/' || DISCOUNT_TYPE FROM V_QEL_POS WHERE ID = 5")).toString(),
              QStringLiteral("7.5/1"));
    // Type 3 accepts a value of 150.
    Call(pos, QStringLiteral("upd_perc_of_disc_on_pos"), with(150, 3)); // a sum may exceed 100
    // Each pair must be refused: a negative value for types 0 and 2, 150 for type 0, and the
    // unknown type 4.
    for (const auto &[value, type] : QList<QPair<double, int>>{{-1, 0}, {150, 0}, {5, 4}, {-0.01, 2}})
        EXPECT_THROW(Call(pos, QStringLiteral("upd_perc_of_disc_on_pos"), with(value, type)), std::exception) << value;
    // The refused edits left the accepted 150 in place.
    EXPECT_EQ(Value(QStringLiteral("SELECT DISCOUNT_PERSENT FROM POS WHERE ID = 5")).toDouble(), 150.0);

    // An agent percent of 2.5 is stored and shown through the group view; -1 is refused.
    Call(pos, QStringLiteral("UPD_POSGROUP_AGENT_PERCENT"), {{QStringLiteral("P_ID_GROUP"), 1}, {QStringLiteral("P_AGENT_PERCENT"), 2.5}});
    EXPECT_EQ(Value(QStringLiteral("SELECT AGENT_PERCENT FROM V_QEL_POSGROUP WHERE ID = 1")).toDouble(), 2.5);
    EXPECT_THROW(Call(pos, QStringLiteral("UPD_POSGROUP_AGENT_PERCENT"),
                      {{QStringLiteral("P_ID_GROUP"), 1}, {QStringLiteral("P_AGENT_PERCENT"), -1}}),
                 std::exception);

    // The first group, by ID, that has a firm.
    const QVariant firm = Value(QStringLiteral("SELECT ID_FIRM FROM V_QEL_POSGROUP WHERE ID_FIRM IS NOT NULL ORDER BY ID"));
    ASSERT_FALSE(firm.isNull());
    // P_MNG_JOB_RP is sent as an empty QString.
    Call(QStringLiteral("QEL_CLIENT_PACK"), QStringLiteral("UPD_BANK_ATTRIBUTE"),
         {{QStringLiteral("P_ID_FIRM"), firm}, {QStringLiteral("P_MANAGER"), QStringLiteral("Орлов И. И.")},
          {QStringLiteral("P_MNG_JOB"), QStringLiteral("Директор")}, {QStringLiteral("P_MNG_DGVR"), QStringLiteral("Устава")},
          {QStringLiteral("P_MANAGER_RP"), QStringLiteral("Орлова И. И.")}, {QStringLiteral("P_MNG_JOB_RP"), QString()}});
    // The empty job name must be stored as null, so COALESCE shows a dash.
    EXPECT_EQ(Value(QStringLiteral("SELECT MANAGER || '|' || MNG_JOB || '|' || MNG_DGVR || '|' || MANAGER_RP || '|' || "
                                   "COALESCE(MNG_JOB_RP, '-') FROM V_QEL_POSGROUP WHERE ID_FIRM = ?"),
                    {firm})
                  .toString(),
              QStringLiteral("Орлов И. И.|Директор|Устава|Орлова И. И.|-"));
}

TEST_F(PosReportPacksTest, DemoCardsHaveIssuersAndEveryDiscountTypeOccurs)
{
    // The demo cards fall into three emitent-filial pairs.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(DISTINCT EMITENT_ID || '-' || FILIAL_ID) FROM CARD")).toInt(), 3);
    // The demo points of service use four distinct discount types.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(DISTINCT DISCOUNT_TYPE) FROM POS")).toInt(), 4);
}

} // namespace
