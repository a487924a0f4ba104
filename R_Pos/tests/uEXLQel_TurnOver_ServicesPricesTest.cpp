// Turnover by services and by prices on a demo database, through a stand-in
// main window: the workbook's object and report totals and the table per
// service against direct sums over SERVICING_LINE (read back with openpyxl);
// the table's geometry (fifteen rows, then the overflow row), services sharing
// a name, the placeholder rules and the amount option.

#include "PosReportTestFixture.h"

#include "uEXLQel_TurnOver_Prices.h"
#include "uEXLQel_TurnOver_Services.h"
#include "uServiceSummaryTable.h"

#include "data/ClientDataSet.h"
#include "rtl/FormatSettings.h"
#include "xls/BandReport.h"

#include <numeric>

namespace {

using TSrvPtr = std::unique_ptr<TEXLQelRep_TurnOver_SrvBase, TDataModuleFree>;

// Fixture that runs either turnover report through one base-class pointer, so the cases share
// their checks.
class TurnOverServicesPricesTest : public PosReportTest {
public:
    // Chooses the prices or services report by the flag and gives each its own title. It wraps
    // options in a callback of the concrete type, then release() hands ownership to a TSrvPtr
    // freed with TDataModuleFree.
    TSrvPtr Run(bool prices, TDataSet *objects, const std::function<void(TEXLQelRep_TurnOver_SrvBase &)> &options = {})
    {
        if (prices)
            return TSrvPtr(Prepared<TEXLQelRep_TurnOver_Prices>(objects, QStringLiteral("Отчет по ценам ТО"),
                                                                [&](TEXLQelRep_TurnOver_Prices &r) {
                                                                    // Checked because calling an empty std::function
                                                                    // throws bad_function_call; options is empty by
                                                                    // default.
                                                                    if (options)
                                                                        options(r);
                                                                })
                               .release());
        return TSrvPtr(Prepared<TEXLQelRep_TurnOver_Services>(objects, QStringLiteral("Отчет по услугам ТО"),
                                                              [&](TEXLQelRep_TurnOver_Services &r) {
                                                                  if (options)
                                                                      options(r);
                                                              })
                           .release());
    }
};

TEST_F(TurnOverServicesPricesTest, WorkbookTotalsAndTheServiceTableEqualTheLines)
{
    struct Case {
        bool Prices;
        bool Group;
    };
    // Both reports are run in both object modes, four cases in all.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(QStringLiteral("prices %1 group %2").arg(c.Prices).arg(c.Group).toStdString());
        m_window.SetGroup(c.Group);
        m_window.Set("SRVTotal", true);
        m_window.Set("SUMAmount", true);
        const auto objects = c.Group ? GroupList({1, 2}) : PosList({1, 2, 3, 4, 5, 6});
        const TSrvPtr report = Run(c.Prices, objects.get());
        const QString lines = c.Group ? QStringLiteral("FROM SERVICING_LINE L JOIN POS_GROUP_ITEM G ON G.ID_POS = L.ID_POS "
                                                       "AND G.ID_GROUP IN (1, 2) WHERE %1")
                                            .arg(kReportPeriodSql)
                                      : QStringLiteral("FROM SERVICING_LINE L WHERE %1").arg(kReportPeriodSql);
        // The object key is the group in group mode and the point otherwise, and it drives both
        // the row count and the footer count.
        const QString object = c.Group ? QStringLiteral("G.ID_GROUP") : QStringLiteral("L.ID_POS");
        // The prices report has one row per service and price pair (base and after price), while
        // the services report has one row per service.
        const QString keys = c.Prices ? QStringLiteral(", L.ID_SERVICE, L.BASE_PRICE, L.AFTER_PRICE") : QStringLiteral(", L.ID_SERVICE");
        // Expected rows are the count of distinct object and key combinations, for example a
        // group, service and price triple in prices group mode.
        EXPECT_EQ(report->DS->RecordCount(),
                  Scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 %1 GROUP BY %2%3)").arg(lines, object, keys)).toInt());
        const double total = Scalar(QStringLiteral("SELECT SUM(L.AFTER_SUMPRICE) %1").arg(lines)).toDouble();

        QTemporaryDir out;
        const QString fileName = out.filePath(QStringLiteral("services.xlsx"));
        ASSERT_TRUE(report->Save(fileName));
        const QJsonObject cells = ReadBack(fileName).value(QStringLiteral("cells")).toObject();
        ExpectFinishedSheet(*report, cells);
        ASSERT_FALSE(cells.isEmpty());
        // The prices layout puts its sum one column further right, in J instead of I.
        const QString sumCol = c.Prices ? QStringLiteral("J") : QStringLiteral("I");
        const auto text = [&report](const char *key) { return report->ExlRep->Dictionary().Find(QLatin1String(key))->Text(); };
        const QList<double> footers = RowsLabelled(cells, text("resTotal"), sumCol);
        // One footer per distinct object that has lines in the period.
        EXPECT_EQ(footers.size(), Scalar(QStringLiteral("SELECT COUNT(DISTINCT %1) %2").arg(object, lines)).toInt());
        EXPECT_NEAR(std::accumulate(footers.begin(), footers.end(), 0.0), total, 0.02);
        const QList<double> summary = RowsLabelled(cells, text("resTotalReport"), sumCol);
        ASSERT_EQ(summary.size(), 1);
        EXPECT_NEAR(summary.first(), total, 0.02);

        // The table: one row per service used, each with its own total, in the workbook.
        const TOraRowSet services = m_session->Select(
            QStringLiteral("SELECT S.NAME || ' (' || S.MEASUREMENT || ')', ROUND(SUM(L.AFTER_SUMPRICE), 2) %1 "
                           "GROUP BY L.ID_SERVICE ORDER BY 1")
                .arg(QString(lines).replace(QStringLiteral("FROM SERVICING_LINE L"),
                                            QStringLiteral("FROM SERVICING_LINE L JOIN SERVICE S ON S.ID = L.ID_SERVICE"))),
            {});
        // The comparison assumes no overflow, so at most the fifteen table rows may be needed.
        ASSERT_LE(services.Rows.size(), 15);
        const TServiceSummaryTable &table = report->ServiceSummary();
        const int nameCol = table.FirstCol();
        const int sumIndex = c.Prices ? 10 : 9;
        for (int i = 0; i < services.Rows.size(); ++i) {
            // Table rows start at row 19, so the i-th service is compared at row 19 + i.
            EXPECT_EQ(table.Cell(19 + i, nameCol).toString(), services.Rows[i].value(0).toString());
            EXPECT_NEAR(table.Cell(19 + i, sumIndex).toDouble(), services.Rows[i].value(1).toDouble(), 0.01);
        }
        // The row just after the last service must be empty, so the table has no extra rows.
        EXPECT_TRUE(table.Cell(19 + int(services.Rows.size()), nameCol).isNull());
        EXPECT_EQ(report->FOverflowCount, 0);
        // In the workbook, the service names stand in the table's name column with their totals beside.
        const QString nameLetter(QChar(u'A' + nameCol - 1));
        for (const QVariantList &row : services.Rows) {
            bool found = false;
            // Every cell in the name column with the service's text is checked, because services
            // sharing a name may appear on several rows.
            for (auto it = cells.begin(); it != cells.end(); ++it) {
                if (!it.key().startsWith(nameLetter) || it.value().toString() != row.value(0).toString())
                    continue;
                // The key's tail after its one letter is the row number, so the sum is looked up
                // on the same row in the sum column.
                const double cell = cells.value(sumCol + it.key().mid(1)).toDouble();
                // One matching row with the right total is enough for the service to count as
                // found.
                found = found || std::abs(cell - row.value(1).toDouble()) < 0.01;
            }
            EXPECT_TRUE(found) << row.value(0).toString().toStdString();
        }
        EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
    }
}

TEST(ServiceSummaryTable, FifteenRowsThenTheOverflowRowAndNamesSharedByTwoServices)
{
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("ID_SERVICE"), ftString, 10);
    ds.FieldDefs().Add(QStringLiteral("SERVICE"), ftString, 40);
    ds.FieldDefs().Add(QStringLiteral("AMOUNT"), ftFloat);
    ds.FieldDefs().Add(QStringLiteral("PRICE"), ftFloat);
    ds.CreateDataSet();
    // Services 1..17 named "S01".."S17", two rows each; service 18 shares the name of 1.
    for (int i = 1; i <= 17; ++i)
        for (int k = 0; k < 2; ++k)
            ds.AppendRecord({QString::number(i), QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')), double(i), 10.0 + k * 2});
    ds.AppendRecord({QStringLiteral("18"), QStringLiteral("S01"), 1000.0, QVariant()});
    // A placeholder row is no service.
    ds.AppendRecord({QString(), QString(), 0.0, QVariant()});
    using T = TServiceSummaryTable;
    // The table spans rows 19 to 33 (fifteen rows), overflows into row 34 and starts at column 5.
    // The four kinds fill columns 5 to 8: name, sum of AMOUNT, average of PRICE, and an empty
    // column.
    T table(19, 33, 34, 5,
            {{T::skName, {}}, {T::skSum, QStringLiteral("AMOUNT"), true}, {T::skAvg, QStringLiteral("PRICE")}, {T::skEmpty, {}}});
    // English settings are fixed so the overflow texts below use a dot and three or two decimals.
    const TFormatSettingsScope english(EnglishFormatSettings());
    // The 3 appears as three decimals in the overflow quantities, for example 30.000.
    table.Build(&ds, 3);

    EXPECT_EQ(table.Cell(19, 5).toString(), QStringLiteral("S01"));
    // S01 has amounts 1 and 1, which sum to 2, and prices 10 and 12, which average to 11.
    EXPECT_DOUBLE_EQ(table.Cell(19, 6).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(table.Cell(19, 7).toDouble(), 11.0);
    // Service 18 of the same name keeps its own row, after service 1; its price is null.
    EXPECT_EQ(table.Cell(20, 5).toString(), QStringLiteral("S01"));
    EXPECT_DOUBLE_EQ(table.Cell(20, 6).toDouble(), 1000.0);
    EXPECT_TRUE(table.Cell(20, 7).isNull());
    // Row 33 is the fifteenth row: S01, the second S01, then S02 to S14 fill rows 19 to 33.
    EXPECT_EQ(table.Cell(33, 5).toString(), QStringLiteral("S14"));
    // S15, S16, S17 overflow into row 34, one line each, quantities with the
    // quantity digits, prices with two.
    EXPECT_EQ(table.OverflowCount(), 3);
    // Each overflow name ends with its own newline, including the last.
    EXPECT_EQ(table.Cell(34, 5).toString(), QStringLiteral("S15\nS16\nS17\n"));
    // Sums are i times 2: 15, 16 and 17 give 30, 32 and 34.
    EXPECT_EQ(table.Cell(34, 6).toString(), QStringLiteral("30.000\n32.000\n34.000\n"));
    EXPECT_EQ(table.Cell(34, 7).toString(), QStringLiteral("11.00\n11.00\n11.00\n"));
    // The skEmpty column stays null even in the overflow row.
    EXPECT_TRUE(table.Cell(34, 8).isNull());
    // Row 35 lies past the overflow row, and column 9 lies past the four columns 5 to 8.
    EXPECT_FALSE(table.InTable(35, 5));
    EXPECT_FALSE(table.InTable(19, 9));

    // A rebuild starts afresh.
    ds.First();
    ds.Delete();
    table.Build(&ds, 3);
    EXPECT_EQ(table.OverflowCount(), 3);
}

// The overflow row is a text: its numbers show the user's separators, as a
// number cell would, at the scale of their column.
TEST(ServiceSummaryTable, OverflowNumbersTakeTheUsersSeparatorsAndTheirColumnsScale)
{
    // Each case gives a value, its column's decimals and the expected text under Russian and
    // English settings.
    const struct {
        double Value;
        int Decimals;
        const char *Russian;
        const char *English;
    } cases[] = {{1234.56, 2, "1_234,56", "1,234.56"},
                 {24205.4905, 4, "24_205,4905", "24,205.4905"},
                 {1234567.125, 3, "1_234_567,125", "1,234,567.125"},
                 {-0.5, 2, "-0,50", "-0.50"},
                 {12.0, 0, "12", "12"}};
    for (const auto &c : cases) {
        {
            const TFormatSettingsScope russian(RussianFormatSettings());
            // The underscore marks the thousands separator and is replaced by the one the Russian
            // settings actually hold, so no particular separator character is hard-coded.
            const QString expected = QString::fromUtf8(c.Russian).replace(u'_', FormatSettings().ThousandSeparator);
            EXPECT_EQ(TServiceSummaryTable::OverflowNumber(c.Value, c.Decimals), expected) << c.Value;
        }
        const TFormatSettingsScope english(EnglishFormatSettings());
        // With zero decimals no decimal separator is printed, for example 12.0 becomes "12".
        EXPECT_EQ(TServiceSummaryTable::OverflowNumber(c.Value, c.Decimals), QString::fromUtf8(c.English)) << c.Value;
    }
}

// A service's sum keeps the kopecks of its small lines beside a line of
// billions, and neither the sum nor the average carries binary noise.
TEST(ServiceSummaryTable, SumsKeepTheirKopecksBesideALargeLine)
{
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("ID_SERVICE"), ftString, 10);
    ds.FieldDefs().Add(QStringLiteral("SERVICE"), ftString, 40);
    ds.FieldDefs().Add(QStringLiteral("AMOUNT"), ftFloat);
    ds.FieldDefs().Add(QStringLiteral("PRICE"), ftFloat);
    ds.CreateDataSet();
    ds.AppendRecord({QStringLiteral("1"), QStringLiteral("АИ-92"), 12345678901.23, 52.69});
    ds.AppendRecord({QStringLiteral("1"), QStringLiteral("АИ-92"), 0.01, 52.7});
    ds.AppendRecord({QStringLiteral("1"), QStringLiteral("АИ-92"), 0.1, 52.71});
    using T = TServiceSummaryTable;
    T table(19, 33, 34, 5, {{T::skName, {}}, {T::skSum, QStringLiteral("AMOUNT")}, {T::skAvg, QStringLiteral("PRICE")}});
    table.Build(&ds, 3);
    // 12345678901.23 + 0.01 + 0.1 must equal 12345678901.34 exactly, so the sum is compared
    // without tolerance and the kopecks must survive beside the large line.
    EXPECT_EQ(table.Cell(19, 6).toDouble(), 12345678901.34);
    // (52.69 + 52.7 + 52.71) / 3 must come out as exactly 52.7, with no trailing binary digits.
    EXPECT_EQ(table.Cell(19, 7).toDouble(), 52.7);
}

TEST_F(TurnOverServicesPricesTest, OnlyTheServicesReportHasAPlaceholderAndTheAmountOption)
{
    // With placeholders allowed and an empty period, only the services report produces rows, one
    // per listed point; the prices report produces none.
    m_window.Set("AllowNullPOS", true);
    for (const bool prices : {false, true}) {
        const auto objects = PosList({1, 2});
        const TSrvPtr report = Run(prices, objects.get(), [](TEXLQelRep_TurnOver_SrvBase &r) {
            r.SetPeriod(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QDateTime(QDate(2020, 1, 2), QTime(0, 0)));
        });
        EXPECT_EQ(report->DS->RecordCount(), prices ? 0 : 2) << prices;
    }

    // Without the amount option the services report leaves its footer's and
    // summary's amount empty; the lines keep theirs.
    m_window.Set("AllowNullPOS", false);
    m_window.Set("SUMAmount", false);
    const auto objects = PosList({1});
    const TSrvPtr report = Run(false, objects.get());
    QTemporaryDir out;
    const QString fileName = out.filePath(QStringLiteral("services.xlsx"));
    ASSERT_TRUE(report->Save(fileName));
    const QJsonObject cells = ReadBack(fileName).value(QStringLiteral("cells")).toObject();
    ExpectFinishedSheet(*report, cells);
    const auto text = [&report](const char *key) { return report->ExlRep->Dictionary().Find(QLatin1String(key))->Text(); };
    // For each footer or summary label in column A, column F on that row must have no cell at all.
    for (const char *label : {"resTotal", "resTotalReport"}) {
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            if (it.key().startsWith(u'A') && it.value().toString() == text(label)) {
                EXPECT_FALSE(cells.contains(QStringLiteral("F") + it.key().mid(1))) << label;
            }
        }
    }
    // The service total flag is expected off here, since this test does not set SRVTotal.
    EXPECT_EQ(report->FSrvTotal, false);
    // The summary band must keep its fixed range in the saved template.
    EXPECT_EQ(report->ExlRep->Bands().FindBand(QStringLiteral("Summary"))->Range(), QStringLiteral("A35:L48"));
}

} // namespace
