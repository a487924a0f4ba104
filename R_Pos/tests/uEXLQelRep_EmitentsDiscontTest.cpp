// Turnover at emitents and turnover by prices and discount types on a demo
// database, through a stand-in main window: the workbooks (read back with
// openpyxl) against direct sums over SERVICING_LINE, the groups by the card's
// emitent, the bonus column, the inner level of group mode and the discount
// text.

#include "PosReportTestFixture.h"

#include "uEXLQelRep_TrnDiscont.h"
#include "uEXLQelRep_TurnOver_Emitents.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "rtl/Format.h"
#include "xls/BandReport.h"

#include <QRegularExpression>

#include <numeric>

namespace {

// Fixture helpers that rebuild from SERVICING_LINE what each report should show. The results are
// then compared with the report's dataset and with its saved workbook.
class EmitentsDiscontTest : public PosReportTest {
public:
    // The inner join with CARD keeps only lines whose card name has a CARD row, and it is that row
    // that supplies K.EMITENT_ID. In group mode the join with POS_GROUP_ITEM limited to groups 1
    // and 2 counts a point of service's lines once for each of those groups it belongs to.
    QString Lines(bool group) const
    {
        return group ? QStringLiteral("FROM SERVICING_LINE L JOIN POS_GROUP_ITEM G ON G.ID_POS = L.ID_POS "
                                      "AND G.ID_GROUP IN (1, 2) JOIN CARD K ON K.NAME = L.CARD WHERE %1")
                           .arg(kReportPeriodSql)
                     : QStringLiteral("FROM SERVICING_LINE L JOIN CARD K ON K.NAME = L.CARD WHERE %1").arg(kReportPeriodSql);
    }
    // Counts the distinct combinations of the given keys among the lines. For example, keys
    // "L.ID_POS, K.EMITENT_ID" give the number of object and emitent pairs, which should equal the
    // number of emitent total rows in the sheet.
    int Count(bool group, const QString &keys) const
    {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 %1 GROUP BY %2)").arg(Lines(group), keys)).toInt();
    }
    // The temporary directory is removed when out leaves scope at the return, so the workbook must
    // be read back into JSON before that. ExpectFinishedSheet checks the cells while the file
    // still exists.
    QJsonObject Book(TEXLBaseQelRep_POS &report)
    {
        QTemporaryDir out;
        const QString fileName = out.filePath(QStringLiteral("book.xlsx"));
        EXPECT_TRUE(report.Save(fileName));
        const QJsonObject book = ReadBack(fileName);
        ExpectFinishedSheet(report, book.value(QStringLiteral("cells")).toObject());
        return book;
    }
};

TEST_F(EmitentsDiscontTest, TurnoverAtEmitentsGroupsByTheCardsEmitent)
{
    // All four combinations of group mode and bonus detail run against the same demo data.
    for (const bool group : {false, true}) {
        for (const bool bonus : {false, true}) {
            SCOPED_TRACE(QStringLiteral("group %1 bonus %2").arg(group).arg(bonus).toStdString());
            m_window.SetGroup(group);
            m_window.Set("BNSDetail", bonus);
            const auto objects = group ? GroupList({1, 2}) : PosList({1, 2, 3, 4, 5, 6});
            const auto report = Prepared<TEXLQelRep_TurnOver_Emitents>(objects.get(), QStringLiteral("Оборот у эмитентов"));
            const QString object = group ? QStringLiteral("G.ID_GROUP") : QStringLiteral("L.ID_POS");
            // The dataset holds one record per joined line, with no aggregation, so its size
            // equals the plain line count.
            EXPECT_EQ(report->DS->RecordCount(), Scalar(QStringLiteral("SELECT COUNT(*) %1").arg(Lines(group))).toInt());
            // Each emitent's name is the emitent resource text followed by its id in brackets. For
            // example, emitent 7 gives "<text> [7]".
            for (report->DS->First(); !report->DS->Eof(); report->DS->Next())
                EXPECT_EQ(report->DS->FieldByName(QStringLiteral("NAME_CARD_EMITENT"))->AsString(),
                          ResStrRu(rrstrEmitent) + QStringLiteral(" [")
                              + QString::number(report->DS->FieldByName(QStringLiteral("CARD_EMITENT"))->AsInteger()) + u']');
            const double total = Scalar(QStringLiteral("SELECT SUM(L.AFTER_SUMPRICE) %1").arg(Lines(group))).toDouble();
            const double bonuses = Scalar(QStringLiteral("SELECT SUM(L.BONUS_ACCRUED) %1").arg(Lines(group))).toDouble();
            const QJsonObject book = Book(*report);
            const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
            // Labels are taken from the report's own dictionary, so total rows are found by
            // exactly the text the report wrote.
            const auto text = [&report](const char *key) { return report->ExlRep->Dictionary().Find(QLatin1String(key))->Text(); };
            const QList<double> emitents = RowsLabelled(cells, text("resTotal"), QStringLiteral("M"));
            // There is one emitent total row for each object and emitent pair, and together those
            // rows add up to the whole turnover. The 0.02 tolerance allows for rounding.
            EXPECT_EQ(emitents.size(), Count(group, object + QStringLiteral(", K.EMITENT_ID")));
            EXPECT_NEAR(std::accumulate(emitents.begin(), emitents.end(), 0.0), total, 0.02);
            const QList<double> objectsTotals = RowsLabelled(cells, text("resTotalPOS"), QStringLiteral("M"));
            EXPECT_EQ(objectsTotals.size(), Count(group, object));
            EXPECT_NEAR(RowsLabelled(cells, text("resTotalReport"), QStringLiteral("M")).value(0), total, 0.02);
            // The report total row holds the turnover in column M and the accrued bonuses in
            // column N.
            EXPECT_NEAR(RowsLabelled(cells, text("resTotalReport"), QStringLiteral("N")).value(0), bonuses, 0.02);
            const QJsonObject widths = book.value(QStringLiteral("widths")).toObject();
            // Column N is hidden (present with width 0) exactly when bonus detail is off.
            EXPECT_EQ(widths.contains(QStringLiteral("N")) && widths.value(QStringLiteral("N")).toDouble() == 0, !bonus);
            // No message may reach the sink; on failure the collected texts are printed.
            EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
        }
    }
}

TEST_F(EmitentsDiscontTest, TurnoverByPricesAndDiscountTypesInBothModes)
{
    for (const bool group : {false, true}) {
        SCOPED_TRACE(group ? "group" : "pos");
        m_window.SetGroup(group);
        const auto objects = group ? GroupList({1, 2}) : PosList({1, 2, 3, 4, 5, 6});
        // The percent range 0 to 3 is set before the report is prepared and is mirrored by range
        // in every direct query below.
        const auto report = Prepared<TEXLQelRep_TrnDiscont>(objects.get(), QStringLiteral("Оборот по ценам в разрезе типов скидок"),
                                                            [](TEXLQelRep_TrnDiscont &r) {
                                                                r.FPercentFrom = 0;
                                                                r.FPercentTo = 3;
                                                            });
        const QString range = QStringLiteral(" AND L.DISCOUNT_PERCENT BETWEEN 0 AND 3");
        // In group mode the point of service is the inner level, so the dataset key holds both the
        // group and the point.
        const QString object = group ? QStringLiteral("G.ID_GROUP, L.ID_POS") : QStringLiteral("L.ID_POS");
        EXPECT_EQ(report->DS->RecordCount(),
                  Scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 %1%2 GROUP BY %3, L.ID_SERVICE, L.BASE_PRICE, "
                                        "L.DISCOUNT_TYPE, L.DISCOUNT_PERCENT)")
                             .arg(Lines(group), range, object))
                      .toInt());
        // The GroupHeader2 band is kept only in group mode.
        EXPECT_EQ(report->EXLRep->Bands().FindBand(QStringLiteral("GroupHeader2")) != nullptr, group);
        // The discount text: the percent in two decimals in the system's form, its
        // unit directly after it ("%", or the server's " " + currency for sums).
        const QString point = Format(QStringLiteral("%.2f"), {0.5}).mid(1, 1);
        // Matches text such as "3.00%" or "500.00 " followed by a currency word. The separator is
        // escaped so that a "." is taken literally.
        const QRegularExpression discount(QStringLiteral("^\\d+\\%1\\d\\d(%|\\s\\S+)$").arg(point));
        for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
            const QString type = report->DS->FieldByName(QStringLiteral("TYPE_DISCOUNT"))->AsString();
            EXPECT_TRUE(discount.match(type).hasMatch()) << type.toStdString();
        }
        const double total = Scalar(QStringLiteral("SELECT SUM(L.AFTER_SUMPRICE) %1%2").arg(Lines(group), range)).toDouble();
        const QJsonObject book = Book(*report);
        const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
        const auto text = [&report](const char *key) { return report->EXLRep->Dictionary().Find(QLatin1String(key))->Text(); };
        // The object total label switches between the group and point of service resource texts.
        EXPECT_EQ(text("TotalPOS"), ResStrRu(group ? rrstrTotalPOSGroup : rrstrTotalPOS));
        const QList<double> objectsTotals = RowsLabelled(cells, text("TotalPOS"), QStringLiteral("L"));
        EXPECT_NEAR(std::accumulate(objectsTotals.begin(), objectsTotals.end(), 0.0), total, 0.02);
        EXPECT_NEAR(RowsLabelled(cells, text("resTotalReport"), QStringLiteral("L")).value(0), total, 0.02);
        const QList<double> members = RowsLabelled(cells, text("resTotal"), QStringLiteral("L"));
        // Member total rows appear only in group mode, one for each group and point pair.
        EXPECT_EQ(members.size(), group ? Count(true, QStringLiteral("G.ID_GROUP, L.ID_POS")) : 0);
        const QJsonObject widths = book.value(QStringLiteral("widths")).toObject();
        // Column E is hidden only in point of service mode.
        EXPECT_EQ(widths.contains(QStringLiteral("E")) && widths.value(QStringLiteral("E")).toDouble() == 0, !group);
        EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
    }
    // This guards the assumption behind point: the integer part prints as a single leading digit,
    // so index 1 is the decimal separator.
    EXPECT_TRUE(Format(QStringLiteral("%.2f"), {5.0}).startsWith(u'5'));
}

} // namespace
