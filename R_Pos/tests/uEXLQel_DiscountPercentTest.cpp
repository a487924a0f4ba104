// Discount report on a demo database, through a stand-in main window: the
// workbook (its cells named with the field sign "_") read back with openpyxl,
// its totals per percent line, object and report against direct sums over
// SERVICING_LINE; the service split and its bands; the amount column G under
// the two options; the rounding sent; service names cut to twenty characters.

#include "PosReportTestFixture.h"

#include "uEXLQel_DiscountPercent.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "xls/BandReport.h"

#include <numeric>

namespace {

using TReport = TEXLQelRep_DiscountPercent;

// The fixture builds the SQL source over SERVICING_LINE in the report period, optionally joined to
// groups 1 and 2, and counts its distinct key combinations.
class DiscountPercentTest : public PosReportTest {
public:
    QString Lines(bool group) const
    {
        // In group mode a line of a point of service that belongs to both groups appears twice,
        // once under each group.
        return group ? QStringLiteral("FROM SERVICING_LINE L JOIN POS_GROUP_ITEM G ON G.ID_POS = L.ID_POS "
                                      "AND G.ID_GROUP IN (1, 2) WHERE %1")
                           .arg(kReportPeriodSql)
                     : QStringLiteral("FROM SERVICING_LINE L WHERE %1").arg(kReportPeriodSql);
    }
    int Count(bool group, const QString &keys) const
    {
        // Counts distinct combinations of the given key list. For example, "L.ID_POS,
        // ROUND(L.DISCOUNT_PERCENT, 1)" gives the number of percent lines over all points of
        // service.
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 %1 GROUP BY %2)").arg(Lines(group), keys)).toInt();
    }
};

TEST_F(DiscountPercentTest, WorkbookTotalsByPercentServiceAndObjectEqualTheLines)
{
    struct Case {
        bool Group;
        bool Detail;
        int Round;
    };
    // The four cases cover both modes with and without the service split, with rounding at 0, 1
    // and 2 digits spread across them.
    for (const Case c : {Case{false, false, 1}, Case{false, true, 0}, Case{true, false, 2}, Case{true, true, 1}}) {
        SCOPED_TRACE(QStringLiteral("group %1 detail %2 round %3").arg(c.Group).arg(c.Detail).arg(c.Round).toStdString());
        m_window.SetGroup(c.Group);
        m_window.Set("SRVDetail", c.Detail);
        m_window.Set("SUMAmount", true);
        // DSCNTRound is the number of digits percents are rounded to. The report must show it as
        // the dictionary value RoundPercent.
        m_window.Set("DSCNTRound", c.Round);
        const auto objects = c.Group ? GroupList({1, 2}) : PosList({1, 2, 3, 4, 5, 6});
        const auto report = Prepared<TReport>(objects.get(), QStringLiteral("Отчет по скидкам"));
        const QString object = c.Group ? QStringLiteral("G.ID_GROUP") : QStringLiteral("L.ID_POS");
        // The same rounding is applied on the SQL side, so percents that round alike form one row.
        // With 0 digits, 5.2 and 4.9 on one object both fall on the row for 5.
        const QString percent = QStringLiteral("ROUND(L.DISCOUNT_PERCENT, %1)").arg(c.Round);
        // DS holds one row per object, service when split, and rounded percent.
        EXPECT_EQ(report->DS->RecordCount(),
                  Count(c.Group, object + (c.Detail ? QStringLiteral(", L.ID_SERVICE, ") : QStringLiteral(", ")) + percent));
        // Service bands 2 exist only with the split.
        EXPECT_EQ(report->ExlRep->Bands().FindBand(QStringLiteral("GroupHeader2")) != nullptr, c.Detail);
        EXPECT_EQ(report->ExlRep->Bands().FindBand(QStringLiteral("GroupFooter2")) != nullptr, c.Detail);
        EXPECT_EQ(report->ExlRep->Dictionary().Find(QStringLiteral("RoundPercent"))->Text(), QString::number(c.Round));
        // The after-discount total and the amount are summed directly over the same lines the
        // report covers.
        const double total = Scalar(QStringLiteral("SELECT SUM(L.AFTER_SUMPRICE) %1").arg(Lines(c.Group))).toDouble();
        const double amount = Scalar(QStringLiteral("SELECT SUM(L.AMOUNT) %1").arg(Lines(c.Group))).toDouble();

        QTemporaryDir out;
        const QString fileName = out.filePath(QStringLiteral("discount.xlsx"));
        ASSERT_TRUE(report->Save(fileName));
        const QJsonObject cells = ReadBack(fileName).value(QStringLiteral("cells")).toObject();
        ExpectFinishedSheet(*report, cells);
        ASSERT_FALSE(cells.isEmpty());
        // References written with "_" are resolved, none is left as text.
        EXPECT_EQ(cells.value(QStringLiteral("A1")).toString(), QStringLiteral("Отчет по скидкам"));
        // A3 holds the Russian resource text for the object kind of the mode.
        EXPECT_EQ(cells.value(QStringLiteral("A3")).toString(), ResStrRu(c.Group ? rrstr_ToPOSGroup : rrstr_abr_POS));
        // A4 states the rounding as the digit count followed by " зн.".
        EXPECT_TRUE(cells.value(QStringLiteral("A4")).toString().contains(QString::number(c.Round) + QStringLiteral(" зн.")));
        // A cell still holding "_DS." or "_res" would be a reference written with "_" that was
        // never resolved.
        for (auto it = cells.begin(); it != cells.end(); ++it)
            EXPECT_FALSE(it.value().toString().contains(QStringLiteral("_DS.")) || it.value().toString().contains(QStringLiteral("_res")))
                << it.key().toStdString();
        const auto text = [&report](const char *key) { return report->ExlRep->Dictionary().Find(QLatin1String(key))->Text(); };
        // There is one J-column total per object, as many as the distinct objects, and together
        // they give the report total.
        const QList<double> objectsTotals = RowsLabelled(cells, text("resTotal"), QStringLiteral("J"));
        EXPECT_EQ(objectsTotals.size(), Count(c.Group, object));
        EXPECT_NEAR(std::accumulate(objectsTotals.begin(), objectsTotals.end(), 0.0), total, 0.02);
        const QList<double> services = RowsLabelled(cells, text("resTotalService"), QStringLiteral("J"));
        // Service footers come one per object and service, and only with the split.
        EXPECT_EQ(services.size(), c.Detail ? Count(c.Group, object + QStringLiteral(", L.ID_SERVICE")) : 0);
        if (c.Detail) {
            EXPECT_NEAR(std::accumulate(services.begin(), services.end(), 0.0), total, 0.02);
        }
        // value(0) yields 0 when no summary row exists, so a missing row fails the comparison
        // instead of crashing.
        EXPECT_NEAR(RowsLabelled(cells, text("resTotalReport"), QStringLiteral("J")).value(0), total, 0.02);
        // The summary amount in G is checked in every case, because SUMAmount is on throughout
        // this test.
        EXPECT_NEAR(RowsLabelled(cells, text("resTotalReport"), QStringLiteral("G")).value(0), amount, 0.01);
        // Group mode: no emitent or filial.
        if (c.Group) {
            // Group mode carries no emitent, so EMITENT_ID must read 0 on every row.
            for (report->DS->First(); !report->DS->Eof(); report->DS->Next())
                EXPECT_EQ(report->DS->FieldByName(QStringLiteral("EMITENT_ID"))->AsInteger(), 0);
        }
        EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
    }
}

TEST_F(DiscountPercentTest, AmountColumnGUnderTheServiceSplitAndTheAmountOption)
{
    struct Case {
        bool Detail;
        bool SumAmount;
        bool Hidden;       // column G
        bool FooterAmount; // the footers' and summary's amount written
    };
    // Column G is hidden only when both the split and the amount option are off. The footer and
    // summary amounts are written exactly when SumAmount is set.
    const Case cases[] = {
        {false, false, true, false}, {false, true, false, true}, {true, false, false, false}, {true, true, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("detail %1 amount %2").arg(c.Detail).arg(c.SumAmount).toStdString());
        m_window.Set("SRVDetail", c.Detail);
        m_window.Set("SUMAmount", c.SumAmount);
        const auto objects = PosList({1, 2});
        const auto report = Prepared<TReport>(objects.get(), QStringLiteral("Отчет по скидкам"));
        QTemporaryDir out;
        const QString fileName = out.filePath(QStringLiteral("discount.xlsx"));
        ASSERT_TRUE(report->Save(fileName));
        const QJsonObject book = ReadBack(fileName);
        ExpectFinishedSheet(*report, book.value(QStringLiteral("cells")).toObject());
        const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
        const QJsonObject widths = book.value(QStringLiteral("widths")).toObject();
        // As elsewhere, a column is hidden only when it has a width entry equal to zero.
        EXPECT_EQ(widths.contains(QStringLiteral("G")) && widths.value(QStringLiteral("G")).toDouble() == 0, c.Hidden);
        const auto text = [&report](const char *key) { return report->ExlRep->Dictionary().Find(QLatin1String(key))->Text(); };
        // For each row labelled as an object total or as the report total, the G cell of that row
        // exists only with SumAmount.
        for (const char *label : {"resTotal", "resTotalReport"}) {
            for (auto it = cells.begin(); it != cells.end(); ++it) {
                if (it.key().startsWith(u'A') && it.value().toString() == text(label)) {
                    EXPECT_EQ(cells.contains(QStringLiteral("G") + it.key().mid(1)), c.FooterAmount) << label;
                }
            }
        }
        // The percent lines keep their amounts.
        bool lineAmount = false;
        // A positive G value in any row past 9 shows that the percent lines keep their amounts
        // even when the footers lose theirs.
        for (auto it = cells.begin(); it != cells.end(); ++it)
            lineAmount = lineAmount || (it.key().startsWith(u'G') && it.key().mid(1).toInt() > 9 && it.value().toDouble() > 0);
        EXPECT_TRUE(lineAmount);
        // The marker column is cleared.
        for (auto it = cells.begin(); it != cells.end(); ++it)
            EXPECT_FALSE(it.key().startsWith(u'M')) << it.key().toStdString();
    }
}

TEST_F(DiscountPercentTest, ServiceNamesAreCutToTwentyCharacters)
{
    m_session->StartTransaction();
    // Service 6 gets a name longer than twenty characters, changed inside a transaction started
    // just before.
    m_session->Execute(QStringLiteral("UPDATE SERVICE SET NAME = 'Масло моторное синтетическое 5W-40' WHERE ID = 6"), {});
    m_window.Set("SRVDetail", true);
    const auto objects = PosList({1, 2, 3, 4, 5, 6});
    const auto report = Prepared<TReport>(objects.get(), QStringLiteral("Отчет по скидкам"));
    bool found = false;
    for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
        if (report->DS->FieldByName(QStringLiteral("SERVICE_ID"))->AsInteger() != 6)
            continue;
        found = true;
        // Only the first twenty characters of the name remain.
        EXPECT_EQ(report->DS->FieldByName(QStringLiteral("SERVICE_NAME"))->AsString(), QStringLiteral("Масло моторное синте"));
    }
    // found fails the test if service 6 never appears, which would otherwise pass the loop
    // unchecked.
    EXPECT_TRUE(found);
}

} // namespace
