// Turnover totals on a demo database, through a stand-in main window: the band
// set of each variant, the placeholder rules, and the workbook's totals per
// object, per member and overall against direct sums over SERVICING_LINE (read
// back with openpyxl).

#include "PosReportTestFixture.h"

#include "uEXLQel_TrnResult.h"

#include "data/ClientDataSet.h"
#include "vcl/StdCtrls.h"
#include "xls/BandReport.h"

#include <numeric>

namespace {

using TReport = TEXLQelRep_TrnResult;

// Fixture for the turnover totals report; it adds the member detail box to the window and builds
// the SQL tail that the expected sums share.
class TrnResultTest : public PosReportTest {
public:
    TrnResultTest()
    {
        m_detail = new TCheckBox(&m_window);
        m_detail->setObjectName(QStringLiteral("chkDetailOfPos2"));
    }
    // The window's member detail box: checked, and enabled as in group mode.
    void SetDetail(bool checked, bool enabled)
    {
        m_detail->SetChecked(checked);
        m_detail->SetEnabled(enabled);
    }
    // Returns the FROM/WHERE tail shared by the expected counts and sums, always limited to
    // kReportPeriodSql. In group mode each line is joined to its memberships in groups 1 and 2, so
    // a point in both groups contributes its lines twice, once per group.
    QString Lines(bool group) const
    {
        return group ? QStringLiteral("FROM SERVICING_LINE L JOIN POS_GROUP_ITEM G ON G.ID_POS = L.ID_POS "
                                      "AND G.ID_GROUP IN (1, 2) WHERE %1")
                           .arg(kReportPeriodSql)
                     : QStringLiteral("FROM SERVICING_LINE L WHERE %1").arg(kReportPeriodSql);
    }

    TCheckBox *m_detail = nullptr;
};

// Collects the report's band names and sorts them, so the check does not depend on the order the
// report keeps its bands in.
QStringList BandNames(TEXLReport *report)
{
    QStringList names;
    for (int i = 0; i < report->Bands().Count(); ++i)
        names << report->Bands().Items(i)->Name();
    // Sorting is needed because the expected lists below are written in alphabetical order.
    names.sort();
    return names;
}

TEST_F(TrnResultTest, EachVariantKeepsItsBandsAndTheWorkbookTotalsEqualTheLines)
{
    struct Case {
        bool Group;
        bool Checked;
        bool Enabled;
        QStringList Bands;
    };
    // Band set for the per-object layout: one header and footer per object, with no detail band.
    const QStringList perObject{QStringLiteral("GroupFooter2"), QStringLiteral("GroupHeader2"), QStringLiteral("Summary"),
                                QStringLiteral("Title")};
    // Band set for the per-member layout, which adds the first group level and a MasterData band
    // for the members.
    const QStringList perMember{QStringLiteral("GroupFooter1"), QStringLiteral("GroupHeader1"), QStringLiteral("MasterData"),
                                QStringLiteral("Summary"), QStringLiteral("Title")};
    // Only group mode with the box both checked and enabled gives the per-member bands. Every
    // other combination, including a checked but disabled box, keeps the per-object bands.
    const Case cases[] = {
        {false, false, false, perObject},
        // The box keeps its check when the window leaves group mode, disabled.
        {false, true, false, perObject},
        {true, false, true, perObject},
        {true, true, true, perMember},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("group %1 checked %2 enabled %3").arg(c.Group).arg(c.Checked).arg(c.Enabled).toStdString());
        m_window.SetGroup(c.Group);
        m_window.Set("SUMAmount", true);
        SetDetail(c.Checked, c.Enabled);
        // Group mode lists groups 1 and 2 and the other mode lists points 1 to 6, matching the IN
        // (1, 2) in Lines(true) and the unfiltered Lines(false).
        const auto objects = c.Group ? GroupList({1, 2}) : PosList({1, 2, 3, 4, 5, 6});
        const auto report = Prepared<TReport>(objects.get(), QStringLiteral("Оборот по обслуживанию на ТО"));
        EXPECT_EQ(BandNames(report->ExlRep), c.Bands);
        // The report's detail flag must be set exactly when the per-member band set was chosen.
        EXPECT_EQ(report->FDetailOfPos, c.Bands == perMember);

        const double total = Scalar(QStringLiteral("SELECT SUM(L.AFTER_SUMPRICE) %1").arg(Lines(c.Group))).toDouble();
        const double amount = Scalar(QStringLiteral("SELECT SUM(L.AMOUNT) %1").arg(Lines(c.Group))).toDouble();
        EXPECT_NEAR(DsSum(report->DS, "AFTER_SUMPRICE"), total, 0.01);
        // Expected rows are one per group and point pair in group mode, so a point in both groups
        // gives two rows, and one per point with lines in the period otherwise.
        const int expectedRows =
            c.Group ? Scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 %1 GROUP BY G.ID_GROUP, L.ID_POS)").arg(Lines(true))).toInt()
                    : Scalar(QStringLiteral("SELECT COUNT(DISTINCT L.ID_POS) %1").arg(Lines(false))).toInt();
        EXPECT_EQ(report->DS->RecordCount(), expectedRows);

        QTemporaryDir out;
        const QString fileName = out.filePath(QStringLiteral("result.xlsx"));
        ASSERT_TRUE(report->Save(fileName));
        const QJsonObject cells = ReadBack(fileName).value(QStringLiteral("cells")).toObject();
        ExpectFinishedSheet(*report, cells);
        ASSERT_FALSE(cells.isEmpty());
        EXPECT_EQ(cells.value(QStringLiteral("A1")).toString(), QStringLiteral("Оборот по обслуживанию на ТО"));
        // The footer and summary labels are read from the report's dictionary rather than written
        // out, so the row search follows whatever text the report prints.
        const QString footer = report->ExlRep->Dictionary().Find(QStringLiteral("resTotal"))->Text();
        const QString overall = report->ExlRep->Dictionary().Find(QStringLiteral("resTotalReport"))->Text();
        const QList<double> footers = RowsLabelled(cells, footer, QStringLiteral("H"));
        // Group mode has one footer per listed group, two here. The other mode has one footer per
        // point, as many as the data rows.
        EXPECT_EQ(footers.size(), c.Group ? 2 : expectedRows);
        EXPECT_NEAR(std::accumulate(footers.begin(), footers.end(), 0.0), total, 0.01);
        const QList<double> summary = RowsLabelled(cells, overall, QStringLiteral("H"));
        // The overall label must appear on exactly one row; a second match would make the summary
        // ambiguous.
        ASSERT_EQ(summary.size(), 1);
        EXPECT_NEAR(summary.first(), total, 0.01);
        // The amount is read from column E of the same overall row. value(0) yields 0 when no such
        // cell exists, so a missing amount fails unless the true amount is zero.
        const QList<double> amounts = RowsLabelled(cells, overall, QStringLiteral("E"));
        EXPECT_NEAR(amounts.value(0), amount, 0.01);
        // No message may reach the sink during preparation or saving; on failure its texts are
        // printed joined by " | ".
        EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
    }
}

TEST_F(TrnResultTest, ObjectsWithoutServicingsGiveAZeroLineOnlyWhenAsked)
{
    // A period without servicings: each point of service's totals row has a null
    // BEFORE_SUMPRICE, so it counts as without servicings; a group's cursor is empty.
    struct Case {
        bool Group;
        bool AllowNull;
        int Rows;
        const char *SubName;
    };
    // Without AllowNullPOS the empty period yields no rows. With it, point mode gives one zero row
    // for each of the two points, and group mode gives a single row whose SUBPOS_FULLNAME is "-".
    const Case cases[] = {{false, false, 0, ""}, {false, true, 2, ""}, {true, false, 0, ""}, {true, true, 1, "-"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("group %1 allow %2").arg(c.Group).arg(c.AllowNull).toStdString());
        m_window.SetGroup(c.Group);
        m_window.Set("AllowNullPOS", c.AllowNull);
        const auto objects = c.Group ? GroupList({1}) : PosList({1, 2});
        // The period is set through the option callback, so it replaces the default report period
        // before the data is fetched.
        const auto report = Prepared<TReport>(objects.get(), QStringLiteral("Итоги"), [](TReport &r) {
            r.SetPeriod(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QDateTime(QDate(2020, 1, 2), QTime(0, 0)));
        });
        ASSERT_EQ(report->DS->RecordCount(), c.Rows);
        for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
            EXPECT_EQ(report->DS->FieldByName(QStringLiteral("BEFORE_SUMPRICE"))->AsFloat(), 0.0);
            EXPECT_EQ(report->DS->FieldByName(QStringLiteral("AFTER_SUMPRICE"))->AsFloat(), 0.0);
            EXPECT_EQ(report->DS->FieldByName(QStringLiteral("AMOUNT"))->AsFloat(), 0.0);
            EXPECT_EQ(report->DS->FieldByName(QStringLiteral("SUBPOS_FULLNAME"))->AsString(), QLatin1String(c.SubName));
            // A group placeholder carries the one listed group, 1, in FIELD_FOR_FIND; a point
            // placeholder carries a positive EMITENT_ID.
            if (c.Group)
                EXPECT_EQ(report->DS->FieldByName(QStringLiteral("FIELD_FOR_FIND"))->AsString(), QStringLiteral("1"));
            else
                EXPECT_GT(report->DS->FieldByName(QStringLiteral("EMITENT_ID"))->AsInteger(), 0);
        }
    }
}

TEST_F(TrnResultTest, ItemsSendTheCardScopeAndTheDiscountRange)
{
    // The card type value is passed through as given; its effect shows only in the expected sum
    // below.
    m_window.Set("AllowCRDType", QStringLiteral("3"));
    const auto objects = PosList({5});
    const auto report = Prepared<TReport>(objects.get(), QStringLiteral("Итоги"), [](TReport &r) {
        // FPercentFrom and FPercentTo are set before preparing, and the expected query uses them
        // as an inclusive BETWEEN 1 AND 3.
        r.FPercentFrom = 1;
        r.FPercentTo = 3;
    });
    // The expected sum spells out the scope: lines of point 5 whose card belongs to the point's
    // own emitent and whose discount percent lies within the range.
    const double expected =
        Scalar(QStringLiteral("SELECT SUM(L.AFTER_SUMPRICE) FROM SERVICING_LINE L JOIN CARD K ON K.NAME = L.CARD "
                              "JOIN POS P ON P.ID = L.ID_POS WHERE L.ID_POS = 5 AND K.EMITENT_ID = P.EMITENT_ID "
                              "AND L.DISCOUNT_PERCENT BETWEEN 1 AND 3 AND %1")
                   .arg(kReportPeriodSql))
            .toDouble();
    EXPECT_NEAR(DsSum(report->DS, "AFTER_SUMPRICE"), expected, 0.01);
}

} // namespace
