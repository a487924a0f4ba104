// Client turnover by service, card, card and service, point of service, and
// point of service and service on a demo database: the totals of each report's
// lines and of its workbook against direct sums over the servicing lines, the
// sent lists, the card report's view options and quantity totals.

#include "AmountReportTestFixture.h"

#include "uEXLQelAmnt_TurnOver.h"

#include "xls/BandReport.h"

#include <functional>
#include <numeric>

namespace {

// Checks the client turnover reports against direct SQL sums over the servicing lines of the
// report period. Each report is prepared on the demo clients, and its dataset and saved workbook
// must carry the same total as the lines. The workbook must also have one overall-total row, at
// least one footer row per client and number-formatted totals. kClientLines is the shared FROM and
// WHERE tail; every check query appends its own filter to it. The fixture's Groups counts the
// client-and-key groups a report should have as lines. Later tests reuse ExpectTotals after
// inserting sent lists.
const QString kClientLines = QStringLiteral(
    "FROM SERVICING_LINE L JOIN SERVICING SV ON SV.ID = L.ID_SERVICING WHERE %1").arg(kReportPeriodSql);

// Adds to the amount-report fixture the two checks that every turnover report shares, so each test
// only names the report type, its filter and its layout.
class AmountTurnOverTest : public AmountReportTest {
public:
    // T is the report module type and rows is its expected record count. footerColumnTotal is the
    // 1-based workbook column holding the totals. options is handed to Prepared along with the
    // objects and the name.
    template <class T>
    void ExpectTotals(const char *name, const QString &where, int rows, int footerColumnTotal,
                      const std::function<void(T &)> &options = {})
    {
        // Several reports run through this helper within one test, so the trace names which report
        // a failure belongs to.
        SCOPED_TRACE(name);
        const auto objects = Clients();
        const auto report = Prepared<T>(objects.get(), QString::fromLatin1(name), options);
        // where is appended after the period condition, so it must be empty or begin with AND, as
        // kNotGoodsSql and the callers' "AND L.ID_SERVICE = 2" do.
        const double total = Scalar(QStringLiteral("SELECT SUM(L.AFTER_SUMPRICE) %1 %2").arg(kClientLines, where)).toDouble();
        // A period with no lines would make every comparison below pass on zeros, so the test
        // stops here instead.
        ASSERT_GT(total, 0);
        // The report's lines summed field by field must reach the SQL total within five cents of
        // rounding.
        EXPECT_NEAR(DsSum(report->DS, "AFTER_SUMPRICE"), total, 0.05);
        EXPECT_EQ(report->DS->RecordCount(), rows);
        QTemporaryDir out;
        const QString fileName = out.filePath(QStringLiteral("r.xlsx"));
        ASSERT_TRUE(report->Save(fileName));
        const QJsonObject book = ReadBack(fileName);
        const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
        const QString overall = report->ExlRep->Dictionary().Find(QStringLiteral("resTotalReport"))->Text();
        // The column number becomes a single letter: 8 gives 'A' + 7 = "H" and 10 gives "J". Only
        // columns up to 26 can be named this way.
        const QString column = QString(QChar(u'A' + footerColumnTotal - 1));
        // The overall-total label is looked up in the report's own dictionary, so the check works
        // whatever language the label text is in.
        const QList<double> summary = RowsLabelled(cells, overall, column);
        // Exactly one row may carry the overall label; its value in the totals column must equal
        // the SQL total.
        ASSERT_EQ(summary.size(), 1);
        EXPECT_NEAR(summary.first(), total, 0.05);
        const QString footer = report->ExlRep->Dictionary().Find(QStringLiteral("resTotal"))->Text();
        const QList<double> footers = RowsLabelled(cells, footer, column);
        const int clients = Scalar(QStringLiteral("SELECT COUNT(DISTINCT SV.CLIENT_ID) %1 %2").arg(kClientLines, where)).toInt();
        // Each distinct client among the filtered lines needs at least one footer row, so the
        // bound is a minimum rather than an exact count.
        EXPECT_GE(footers.size(), clients);
        // Every cell in the overall and footer rows must carry a number format; the failure
        // message lists those that do not.
        const QStringList unformatted = UnformattedTotals(book, {overall, footer});
        EXPECT_TRUE(unformatted.isEmpty()) << "totals without a number format: " << unformatted.join(u' ').toStdString();
        // The run must raise no messages; on failure they are printed joined with " | ".
        EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
    }
    // Counts one row per client and group key among the lines. For example, "L.CARD, L.ID_SERVICE"
    // counts the distinct client, card and service triples. where follows the same AND rule as in
    // ExpectTotals.
    int Groups(const QString &group, const QString &where = QString())
    {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 %1 %2 GROUP BY SV.CLIENT_ID, %3)")
                          .arg(kClientLines, where, group))
            .toInt();
    }
};

TEST_F(AmountTurnOverTest, EachReportTotalsTheClientsLines)
{
    // Sets the window mask before the first report is prepared.
    m_window.Mask = 1;
    // The service report filters nothing, so its expected rows are the client-and-service groups
    // over all lines, with totals in column H.
    ExpectTotals<TEXLQelAmnt_TurnOver_Services>("services", QString(), Groups(QStringLiteral("L.ID_SERVICE")), 8);
    // The card report without service detail leaves out the goods lines, so both its total and its
    // row count use kNotGoodsSql. Its totals are in column I.
    ExpectTotals<TEXLQelAmnt_TurnOver_Cards>("cards", kNotGoodsSql, Groups(QStringLiteral("L.CARD"), kNotGoodsSql), 9);
    // The detail form counts goods lines by default, so here nothing is filtered.
    ExpectTotals<TEXLQelAmnt_TurnOver_Cards_Services>("cards and services", QString(),
                                                      Groups(QStringLiteral("L.CARD, L.ID_SERVICE")), 9);
    // Like the card report, the point-of-service report without detail is compared against the
    // lines without goods.
    ExpectTotals<TEXLQelAmnt_TurnOver_POS>("points of service", kNotGoodsSql, Groups(QStringLiteral("L.ID_POS"), kNotGoodsSql), 8);
    // This layout has one more column, so its totals are in column J.
    ExpectTotals<TEXLQelAmnt_TurnOver_POS_Services>("points of service and services", QString(),
                                                    Groups(QStringLiteral("L.ID_POS, L.ID_SERVICE")), 10);
}

// The card and point-of-service reports without the service detail have no
// goods choice: they leave the goods lines out, as the forms with the detail
// do with "Учитывать товарные транзакции" unticked (the window shows the box
// unticked and disabled without the detail), so that both forms give one
// total; ticked, the forms with the detail count the goods lines too.
TEST_F(AmountTurnOverTest, BothFormsOfTheCardAndPointOfServiceReportsGiveOneTotalWithoutTheGoodsLines)
{
    // Without a goods line in the period, the "lines" and "all" sums below would be equal, and the
    // test could not tell the two forms apart.
    ASSERT_GT(Scalar(QStringLiteral("SELECT COUNT(*) %1 AND L.ID_SERVICE IN (SELECT ID FROM SERVICE WHERE SERVICE_TYPE = 'good')")
                         .arg(kClientLines))
                  .toInt(),
              0)
        << "the demo period holds no goods line";
    const auto objects = Clients();
    // Given to the detail forms so they behave as the window does with the goods box unticked.
    const auto unticked = [](auto &r) { r.FUseIBSTrn = false; };
    const auto cards = Prepared<TEXLQelAmnt_TurnOver_Cards>(objects.get(), QStringLiteral("К"));
    const auto cardServices = Prepared<TEXLQelAmnt_TurnOver_Cards_Services>(objects.get(), QStringLiteral("К"), unticked);
    const auto cardServicesWithGoods = Prepared<TEXLQelAmnt_TurnOver_Cards_Services>(objects.get(), QStringLiteral("К"));
    const auto points = Prepared<TEXLQelAmnt_TurnOver_POS>(objects.get(), QStringLiteral("ТО"));
    const auto pointServices = Prepared<TEXLQelAmnt_TurnOver_POS_Services>(objects.get(), QStringLiteral("ТО"), unticked);
    const auto pointServicesWithGoods = Prepared<TEXLQelAmnt_TurnOver_POS_Services>(objects.get(), QStringLiteral("ТО"));
    // Each money and quantity column must agree, not only the final price.
    for (const char *field : {"AMOUNT", "BEFORE_SUMPRICE", "DISCOUNT", "AFTER_SUMPRICE"}) {
        SCOPED_TRACE(field);
        const double lines = Scalar(QStringLiteral("SELECT SUM(L.%1) %2 %3").arg(QLatin1String(field), kClientLines, kNotGoodsSql)).toDouble();
        const double all = Scalar(QStringLiteral("SELECT SUM(L.%1) %2").arg(QLatin1String(field), kClientLines)).toDouble();
        // The form without detail always leaves the goods out, with no option to set.
        EXPECT_NEAR(DsSum(cards->DS, field), lines, 0.01);
        EXPECT_NEAR(DsSum(cardServices->DS, field), lines, 0.01);
        EXPECT_NEAR(DsSum(cardServicesWithGoods->DS, field), all, 0.01);
        EXPECT_NEAR(DsSum(points->DS, field), lines, 0.01);
        EXPECT_NEAR(DsSum(pointServices->DS, field), lines, 0.01);
        EXPECT_NEAR(DsSum(pointServicesWithGoods->DS, field), all, 0.01);
    }
    // With goods counted, the detail form must exceed the form without detail by more than half a
    // cent; this proves the goods lines really entered that total.
    EXPECT_GT(DsSum(cardServicesWithGoods->DS, "AFTER_SUMPRICE"), DsSum(cards->DS, "AFTER_SUMPRICE") + 0.005);
    // TRN_COUNT summed over the lines must equal the number of distinct servicings. The tolerance
    // of 0.5 accepts only the exact whole number.
    EXPECT_NEAR(DsSum(points->DS, "TRN_COUNT"),
                Scalar(QStringLiteral("SELECT COUNT(DISTINCT L.ID_SERVICING) %1 %2").arg(kClientLines, kNotGoodsSql)).toDouble(), 0.5);
}

TEST_F(AmountTurnOverTest, SentListsRestrictTheCardAndPointOfServiceReports)
{
    // Sends a service list holding 2 and a point-of-service list holding 1 through the shared
    // array table. The reports read these lists when they are prepared.
    m_session->Execute(QStringLiteral("INSERT INTO X$ARRAY (DATA_TYPE, ID, FIELD_FOR_FIND) VALUES ('SERVICE', 2, '2'), ('POS', 1, '1')"), {});
    // The card report is limited to the sent service, so the SQL side adds the same service
    // condition to both the total and the group count.
    ExpectTotals<TEXLQelAmnt_TurnOver_Cards>("cards of service 2", QStringLiteral("AND L.ID_SERVICE = 2"),
                                             Groups(QStringLiteral("L.CARD"), QStringLiteral("AND L.ID_SERVICE = 2")), 9);
    // The point-of-service report keeps both its goods exclusion and the sent point, so both
    // conditions are chained after the period.
    ExpectTotals<TEXLQelAmnt_TurnOver_POS>("point of service 1", QStringLiteral("AND L.ID_POS = 1") + kNotGoodsSql,
                                           Groups(QStringLiteral("L.ID_POS"), QStringLiteral("AND L.ID_POS = 1") + kNotGoodsSql), 8);
    // The service report takes no list.
    ExpectTotals<TEXLQelAmnt_TurnOver_Services>("services", QString(), Groups(QStringLiteral("L.ID_SERVICE")), 8);
    // Clears the lists so later tests see none. A failed ASSERT inside ExpectTotals returns only
    // from the helper, so this line still runs.
    m_session->Execute(QStringLiteral("DELETE FROM X$ARRAY"), {});
}

TEST_F(AmountTurnOverTest, CardViewOptionsHideTheirColumnsAndQuantityTotalsFollowTheOption)
{
    const auto objects = Clients();
    struct Case {
        bool CostTO, Discount, CostDiscount;
    };
    // The two cases are complements, so each of the three columns is seen both shown and hidden.
    for (const Case &c : {Case{true, false, true}, Case{false, true, false}}) {
        // Each option set is tried on both the card report and the card-and-service report, which
        // share the TEXLQelAmnt_CardsBase options.
        for (const bool details : {false, true}) {
            SCOPED_TRACE(details);
            // Typed on the base class so that one lambda can be handed to both report types.
            const auto options = [&c](TEXLQelAmnt_CardsBase &r) {
                r.FShowCostTO = c.CostTO;
                r.FShowDiscount = c.Discount;
                r.FShowCostDiscount = c.CostDiscount;
            };
            // The base-typed owner keeps the TDataModuleFree deleter. Each typed pointer is
            // released into it, so the module is freed once at the end of the iteration.
            std::unique_ptr<TEXLQelAmnt_CardsBase, TDataModuleFree> report;
            if (details)
                report.reset(Prepared<TEXLQelAmnt_TurnOver_Cards_Services>(objects.get(), QStringLiteral("К"), options).release());
            else
                report.reset(Prepared<TEXLQelAmnt_TurnOver_Cards>(objects.get(), QStringLiteral("К"), options).release());
            QTemporaryDir out;
            const QString fileName = out.filePath(QStringLiteral("c.xlsx"));
            ASSERT_TRUE(report->Save(fileName));
            const QJsonObject book = ReadBack(fileName);
            const QJsonObject widths = book.value(QStringLiteral("widths")).toObject();
            EXPECT_EQ(widths.value(QStringLiteral("G")).toDouble() == 0, !c.CostTO);
            EXPECT_EQ(widths.value(QStringLiteral("H")).toDouble() == 0, !c.Discount);
            EXPECT_EQ(widths.value(QStringLiteral("I")).toDouble() == 0, !c.CostDiscount);
            // SUMAmount is off: the card report hides the quantity column, the
            // card-and-service report empties its quantity totals.
            const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
            const QString overall = report->ExlRep->Dictionary().Find(QStringLiteral("resTotalReport"))->Text();
            if (details) {
                // With details, the quantity total in column F of the overall row must read 0, or
                // be missing, which value(0) also gives as 0.
                EXPECT_EQ(RowsLabelled(cells, overall, QStringLiteral("F")).value(0), 0);
            } else {
                EXPECT_EQ(widths.value(QStringLiteral("F")).toDouble(), 0);
            }
        }
    }
}

TEST_F(AmountTurnOverTest, PointOfServiceReportsCountServicingsAsWholeNumbers)
{
    const auto objects = Clients();
    const auto report = Prepared<TEXLQelAmnt_TurnOver_POS>(objects.get(), QStringLiteral("ТО"));
    const int servicings =
        Scalar(QStringLiteral("SELECT COUNT(DISTINCT L.ID_SERVICING) %1 %2").arg(kClientLines, kNotGoodsSql)).toInt();
    int counted = 0;
    // Walks every line of the dataset, because each line's count must be whole on its own and not
    // only their sum.
    for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
        const QVariant count = report->DS->FieldByName(QStringLiteral("TRN_COUNT"))->Value();
        // The value must have no fractional part; comparing against its own rounding catches
        // values such as 2.0000001.
        EXPECT_EQ(count.toDouble(), std::round(count.toDouble()));
        counted += count.toInt();
    }
    // The whole counts together must equal the distinct servicings without goods. This is the same
    // figure the goods test sums with a tolerance.
    EXPECT_EQ(counted, servicings);
}

} // namespace

// Sales of 10.1 and 20.2 and a return of 30.3 of one service total a quantity
// of 0, as the decimal database gives it, not -3.5527136788005e-15.
TEST_F(AmountTurnOverTest, QuantitiesThatCancelTotalExactlyZero)
{
    // Takes the lowest client and service pair that has at least three lines. The ordering makes
    // the choice the same on every run, and value(0) gives an empty row when no pair qualifies.
    const QVariantList group = m_session
                                   ->Select(QStringLiteral("SELECT SV.CLIENT_ID, L.ID_SERVICE %1 GROUP BY SV.CLIENT_ID, "
                                                           "L.ID_SERVICE HAVING COUNT(*) >= 3 ORDER BY 1, 2 LIMIT 1")
                                                .arg(kClientLines),
                                            {})
                                   .Rows.value(0);
    // An empty row has size 0, so this stops the test when the demo data holds no such group.
    ASSERT_EQ(group.size(), 2);
    const QList<QVariantList> lines =
        m_session
            ->Select(QStringLiteral("SELECT L.ID %1 AND SV.CLIENT_ID = ? AND L.ID_SERVICE = ? ORDER BY L.ID").arg(kClientLines),
                     group)
            .Rows;
    ASSERT_GE(lines.size(), 3);
    for (int i = 0; i < lines.size(); ++i) {
        // The first three lines get 10.1, 20.2 and -30.3, and any further lines get 0, so the
        // group's quantity is the sum of those three alone.
        const double amount = i == 0 ? 10.1 : i == 1 ? 20.2 : i == 2 ? -30.3 : 0.0;
        m_session->Execute(QStringLiteral("UPDATE SERVICING_LINE SET AMOUNT = ? WHERE ID = ?"), {amount, lines.at(i).at(0)});
    }
    // Restricts the report to the chosen client, so only that client's lines are totalled.
    const auto objects = Clients({group.at(0).toInt()});
    const auto report = Prepared<TEXLQelAmnt_TurnOver_Services>(objects.get(), QStringLiteral("services"));
    bool found = false;
    for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
        // The service id is compared as text on both sides, so a numeric field and a numeric query
        // value still match.
        if (report->DS->FieldByName(QStringLiteral("ID_SERVICE"))->AsString() != group.at(1).toString())
            continue;
        found = true;
        const double amount = report->DS->FieldByName(QStringLiteral("AMOUNT"))->AsFloat();
        // The equality is exact, not a tolerance. On failure the value is printed to 17
        // significant digits, enough to show any leftover error.
        EXPECT_EQ(amount, 0.0) << QString::number(amount, 'g', 17).toStdString();
    }
    // Ensures the group was actually reported, and the loop did not pass because no line matched.
    EXPECT_TRUE(found);
}
