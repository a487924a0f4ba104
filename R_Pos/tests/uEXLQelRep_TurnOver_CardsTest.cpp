// Turnover by cards on a demo database, through a stand-in main window: both
// modules in both modes give a workbook (read back with openpyxl) whose inner
// group, object and report totals equal direct sums over SERVICING_LINE; the
// grouping each sends and the placeholder of an object without servicings.

#include "PosReportTestFixture.h"

#include "uEXLQelRep_TurnOver_Cards_HighServices.h"
#include "uEXLQelRep_TurnOver_Cards_LowServices.h"

#include "data/ClientDataSet.h"
#include "xls/BandReport.h"

#include <numeric>

namespace {

// Runs either cards module through one helper so that each test can loop over both.
class TurnOverCardsTest : public PosReportTest {
public:
    // Both modules are returned as the shared base type. release() hands ownership to a pointer of
    // the base type that uses the same TDataModuleFree deleter, so the module is freed exactly
    // once.
    std::unique_ptr<TEXLQelRep_TurnOver_Cards, TDataModuleFree> Run(bool high, TDataSet *objects,
                                                                     const std::function<void(TEXLQelRep_TurnOver_Cards &)> &options = {})
    {
        if (high) {
            auto r = Prepared<TEXLQelRep_TurnOver_Cards_HighServices>(
                objects, QStringLiteral("Отчет по обслуженным на ТО картам"),
                [&options](TEXLQelRep_TurnOver_Cards_HighServices &m) {
                    // options defaults to an empty std::function, and calling an empty one throws
                    // std::bad_function_call, so it is invoked only when set.
                    if (options)
                        options(m);
                });
            return std::unique_ptr<TEXLQelRep_TurnOver_Cards, TDataModuleFree>(r.release());
        }
        auto r = Prepared<TEXLQelRep_TurnOver_Cards_LowServices>(
            objects, QStringLiteral("Отчет по обслуженным на ТО картам"), [&options](TEXLQelRep_TurnOver_Cards_LowServices &m) {
                if (options)
                    options(m);
            });
        return std::unique_ptr<TEXLQelRep_TurnOver_Cards, TDataModuleFree>(r.release());
    }
};

TEST_F(TurnOverCardsTest, BothOrdersInBothModesTotalTheLines)
{
    struct Case {
        bool High;
        bool Group;
    };
    // Each module runs in point of service mode and in group mode.
    for (const Case c : {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}}) {
        SCOPED_TRACE(QStringLiteral("high %1 group %2").arg(c.High).arg(c.Group).toStdString());
        m_window.SetGroup(c.Group);
        const auto objects = c.Group ? GroupList({1, 2}) : PosList({1, 2, 3, 4, 5, 6});
        const auto report = Run(c.High, objects.get());
        // The lines of the chosen objects, a point of service in two groups counting in each.
        const QString lines = c.Group ? QStringLiteral("FROM SERVICING_LINE L JOIN POS_GROUP_ITEM G ON G.ID_POS = L.ID_POS "
                                                       "AND G.ID_GROUP IN (1, 2) WHERE %1")
                                            .arg(kReportPeriodSql)
                                      : QStringLiteral("FROM SERVICING_LINE L WHERE %1").arg(kReportPeriodSql);
        const QString object = c.Group ? QStringLiteral("G.ID_GROUP") : QStringLiteral("L.ID_POS");
        const auto count = [&](const QString &keys) {
            return Scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 %1 GROUP BY %2)").arg(lines, keys)).toInt();
        };
        // The dataset holds one record for each object, card and service.
        EXPECT_EQ(report->DS->RecordCount(), count(object + QStringLiteral(", L.CARD, L.ID_SERVICE")));
        const double total = Scalar(QStringLiteral("SELECT SUM(L.AFTER_SUMPRICE) %1").arg(lines)).toDouble();
        // Servicings are counted distinctly within each object, card and service, then summed. A
        // servicing with two lines of the same service at the same object therefore counts once.
        const int servicings =
            Scalar(QStringLiteral("SELECT SUM(N) FROM (SELECT COUNT(DISTINCT L.ID_SERVICING) AS N %1 GROUP BY %2, L.CARD, "
                                  "L.ID_SERVICE)")
                       .arg(lines, object))
                .toInt();
        EXPECT_EQ(int(DsSum(report->DS, "TRN_COUNT")), servicings);

        // Inside each object the inner key never goes back (the rows come grouped).
        QString previousObject;
        QVariant previousKey;
        // previousObject starts empty, so the first record of each object is never compared. The
        // high module orders by service name, the low one by GRAPH_NUM.
        for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
            const QString obj = report->DS->FieldByName(QStringLiteral("FIELD_FOR_FIND"))->AsString();
            const QVariant key = c.High ? QVariant(report->DS->FieldByName(QStringLiteral("SERVICE"))->AsString())
                                        : QVariant(report->DS->FieldByName(QStringLiteral("GRAPH_NUM"))->AsFloat());
            if (obj == previousObject) {
                EXPECT_FALSE(QVariant::compare(key, previousKey) < 0) << key.toString().toStdString();
            }
            previousObject = obj;
            previousKey = key;
        }

        QTemporaryDir out;
        const QString fileName = out.filePath(QStringLiteral("cards.xlsx"));
        ASSERT_TRUE(report->Save(fileName));
        const QJsonObject cells = ReadBack(fileName).value(QStringLiteral("cells")).toObject();
        ExpectFinishedSheet(*report, cells);
        ASSERT_FALSE(cells.isEmpty());
        const auto text = [&report](const char *key) {
            return report->ExlRep->Dictionary().Find(QLatin1String(key))->Text();
        };
        // The inner level in column J is the service for the high module and the card for the low
        // one. Its rows must number one per object and inner key and add up to the whole turnover.
        const QList<double> inner = RowsLabelled(cells, text(c.High ? "resTotalService" : "resTotalCard"), QStringLiteral("J"));
        EXPECT_EQ(inner.size(), count(object + (c.High ? QStringLiteral(", L.ID_SERVICE") : QStringLiteral(", L.CARD"))));
        EXPECT_NEAR(std::accumulate(inner.begin(), inner.end(), 0.0), total, 0.02);
        const QList<double> objects_ = RowsLabelled(cells, text("resTotal"), QStringLiteral("J"));
        EXPECT_EQ(objects_.size(), count(object));
        EXPECT_NEAR(std::accumulate(objects_.begin(), objects_.end(), 0.0), total, 0.02);
        const QList<double> summary = RowsLabelled(cells, text("resTotalReport"), QStringLiteral("J"));
        ASSERT_EQ(summary.size(), 1);
        EXPECT_NEAR(summary.first(), total, 0.02);
        // Column F of the summary row holds the number of servicings.
        EXPECT_EQ(int(RowsLabelled(cells, text("resTotalReport"), QStringLiteral("F")).value(0)), servicings);
        // The marker column is cleared.
        for (auto it = cells.begin(); it != cells.end(); ++it)
            EXPECT_FALSE(it.key().startsWith(u'M')) << it.key().toStdString();
        EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
    }
}

TEST_F(TurnOverCardsTest, AnObjectWithoutServicingsGetsADashLineOnlyWhenAsked)
{
    for (const bool allow : {false, true}) {
        m_window.Set("AllowNullPOS", allow);
        const auto objects = PosList({1, 2});
        // A one-day period in 2020 gives these objects no lines, so any record can only be a
        // placeholder.
        const auto report = Run(false, objects.get(), [](TEXLQelRep_TurnOver_Cards &r) {
            r.SetPeriod(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QDateTime(QDate(2020, 1, 2), QTime(0, 0)));
        });
        // A placeholder is made only with AllowNullPOS set, one for each of the two points.
        ASSERT_EQ(report->DS->RecordCount(), allow ? 2 : 0);
        for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
            EXPECT_EQ(report->DS->FieldByName(QStringLiteral("SERVICE"))->AsString(), QStringLiteral("-"));
            EXPECT_EQ(report->DS->FieldByName(QStringLiteral("ID_SERVICE"))->AsString(), QStringLiteral("-"));
            EXPECT_TRUE(report->DS->FieldByName(QStringLiteral("GRAPH_NUM"))->IsNull());
            EXPECT_EQ(report->DS->FieldByName(QStringLiteral("TRN_COUNT"))->AsInteger(), 0);
        }
    }
}

TEST_F(TurnOverCardsTest, EachModuleSendsItsGroupingAndTheGoodsRule)
{
    struct Case {
        bool High;
        const char *GroupBy;
    };
    for (const Case c : {Case{true, "ID_SERVICE"}, Case{false, "GRAPH_NUM"}}) {
        // The spy records the parameters of each call to QEL_REPORT_PACK.GET_POS_CARD_BALANSE.
        TProcSpy spy(QStringLiteral("QEL_REPORT_PACK"), QStringLiteral("GET_POS_CARD_BALANSE"));
        const auto objects = PosList({1});
        // FUseIBSTrn is expected to come through as P_SEPARATE_IBS_TRN = 1.
        Run(c.High, objects.get(), [](TEXLQelRep_TurnOver_Cards &r) { r.FUseIBSTrn = true; });
        // With a single point of service the procedure is called exactly once.
        ASSERT_EQ(spy.Calls.size(), 1);
        EXPECT_EQ(spy.Calls.first().value(QStringLiteral("GROUPBY")).toString(), QLatin1String(c.GroupBy));
        EXPECT_EQ(spy.Calls.first().value(QStringLiteral("P_SEPARATE_IBS_TRN")).toInt(), 1);
        EXPECT_EQ(spy.Calls.first().value(QStringLiteral("PTYPECRD")).toString(), QStringLiteral("1"));
    }
}

} // namespace
