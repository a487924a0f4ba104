// Turnover by services and by points of service on the demo database: the
// sums per card and key against the servicing lines, the bonus variants, the
// block of totals per service, and the columns hidden, deleted or kept.

#include "CardsServerTest.h"

#include "uEXLQelCrd_TurnOver_POS.h"
#include "uEXLQelCrd_TurnOver_POS_Services.h"
#include "uEXLQelCrd_TurnOver_Services.h"

#include "xls/BandReport.h"

namespace {

// Lines of the fixed period for the cards listed under card_sel in X$ARRAY. It is a FROM/WHERE
// tail that is appended to SELECT texts.
const QString kLines = QStringLiteral("FROM SERVICING_LINE L WHERE L.DATEOF BETWEEN '2026-11-01 00:00:00' AND '2026-11-03 23:59:59' "
                                      "AND L.CARD IN (SELECT ID FROM X$ARRAY WHERE DATA_TYPE = 'card_sel')");
// The same lines without goods transactions.
const QString kLinesNoGoods = kLines + QStringLiteral(" AND L.ID_SERVICE NOT IN (SELECT ID FROM SERVICE WHERE SERVICE_TYPE = 'good')");

} // namespace

class CardTurnOverTest : public CardsServerTest {
public:
    // Sums of the lines per card and key, in the report's order.
    QList<QVariantList> Expected(const QString &keys, const QString &lines = kLines) const
    {
        // keys goes into the select list, GROUP BY and ORDER BY; lines supplies the FROM/WHERE.
        // Each row holds card, key(s), distinct servicings, rounded sum after discount and rounded
        // bonus.
        return m_session
            ->Select(QStringLiteral("SELECT L.CARD, %1, COUNT(DISTINCT L.ID_SERVICING), ROUND(SUM(L.AFTER_SUMPRICE), 2), "
                                    "ROUND(SUM(L.BONUS_ACCRUED), 2) %2 GROUP BY L.CARD, %1 ORDER BY L.CARD, %1")
                         .arg(keys, lines),
                     {})
            .Rows;
    }
    // key names the dataset field that shows the key. With bonus false, SUMBONUS must be 0
    // whatever the lines accrued.
    static void ExpectRows(TDataSet *ds, const QList<QVariantList> &expected, const char *key, bool bonus)
    {
        ASSERT_EQ(ds->RecordCount(), expected.size());
        ds->First();
        for (const QVariantList &row : expected) {
            EXPECT_EQ(ds->FieldByName(QStringLiteral("GRAPH_NUM"))->AsFloat(), row.at(0).toDouble());
            // A point of service shows as "emitent-filial-id".
            const QString shown = ds->FieldByName(QLatin1String(key))->AsString();
            // Accepts either the bare id or a suffix, e.g. id 15 shown as "3-2-15" passes.
            EXPECT_TRUE(shown == row.at(1).toString() || shown.endsWith(u'-' + row.at(1).toString())) << shown.toStdString();
            EXPECT_EQ(ds->FieldByName(QStringLiteral("TRN_COUNT"))->AsFloat(), row.at(2).toDouble());
            EXPECT_NEAR(ds->FieldByName(QStringLiteral("AFTER_SUMPRICE"))->AsFloat(), row.at(3).toDouble(), 0.005);
            EXPECT_NEAR(ds->FieldByName(QStringLiteral("SUMBONUS"))->AsFloat(), bonus ? row.at(4).toDouble() : 0.0, 0.005);
            ds->Next();
        }
    }
};

TEST_F(CardTurnOverTest, ByServicesPerCardWithAndWithoutBonusesAndServiceTotals)
{
    SendCards(AllCards());
    // Both options off first, then on, each with its own report and workbook.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        m_window.Set("BNSDetail", on);
        m_window.Set("SUMAmount", on);
        // Goods transactions counted with the options on, left out with them off.
        const auto report = Prepared<TEXLQelCrd_TurnOver_Services>([on](TEXLQelCrd_TurnOver_Services &r) {
            // Set through the callback before the report is prepared.
            r.FShowTotalOfService = on;
            r.FUseIBSTrn = on;
        });
        // With the options off, goods lines are left out of every expected figure.
        const QString lines = on ? kLines : kLinesNoGoods;
        ExpectRows(report->DS, Expected(QStringLiteral("L.ID_SERVICE"), lines), "ID_SERVICE", on);
        const int services = Scalar(QStringLiteral("SELECT COUNT(DISTINCT L.ID_SERVICE) ") + lines).toInt();
        // DS_2 holds one row per service only when totals per service are on.
        EXPECT_EQ(report->DS_2->RecordCount(), on ? services : 0);

        QTemporaryDir out;
        ASSERT_TRUE(report->Save(out.filePath(QStringLiteral("srv.xlsx"))));
        const QJsonObject book = ReadBack(out.filePath(QStringLiteral("srv.xlsx")));
        const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
        ExpectAllResolved(cells);
        // Column K has zero width exactly when the options are off.
        EXPECT_EQ(book.value(QStringLiteral("widths")).toObject().value(QStringLiteral("K")).toDouble() == 0, !on);
        // The totals row is the one built from template row 16; J holds the sum after discount.
        const int totals = report->ExlRep->RowInReport(16);
        EXPECT_NEAR(cells.value(QStringLiteral("J%1").arg(totals)).toDouble(),
                    Scalar(QStringLiteral("SELECT SUM(L.AFTER_SUMPRICE) ") + lines).toDouble(), 0.02);
        EXPECT_EQ(cells.contains(QStringLiteral("G%1").arg(totals)), on);
        // The block per service: one line per service summing every card.
        const QString block = report->ExlRep->Dictionary().Find(QStringLiteral("resTotalOfService"))->Text();
        bool found = false;
        for (auto it = cells.begin(); it != cells.end(); ++it)
            found = found || it.value().toString() == block;
        EXPECT_EQ(found, on);
        if (on) {
            double sum = 0;
            // The per-service rows start four rows below the totals, e.g. totals at 20 with 3
            // services gives rows 24 to 26.
            for (int row = totals + 4; row < totals + 4 + services; ++row)
                sum += cells.value(QStringLiteral("J%1").arg(row)).toDouble();
            EXPECT_NEAR(sum, Scalar(QStringLiteral("SELECT SUM(L.AFTER_SUMPRICE) ") + lines).toDouble(), 0.05);
        }
        // In neither case may column M hold any cell.
        for (auto it = cells.begin(); it != cells.end(); ++it)
            EXPECT_FALSE(it.key().startsWith(u'M')) << it.key().toStdString();
    }
}

TEST_F(CardTurnOverTest, ByPointsOfServiceDeletesTheBonusAndQuantityColumnsWhenOff)
{
    SendCards(AllCards());
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        m_window.Set("BNSDetail", on);
        m_window.Set("SUMAmount", on);
        const auto report = Prepared<TEXLQelCrd_TurnOver_POS>();
        // Rows are keyed by point of service and read from POS_FIELD_FOR_FIND.
        ExpectRows(report->DS, Expected(QStringLiteral("L.ID_POS")), "POS_FIELD_FOR_FIND", on);
        QTemporaryDir out;
        ASSERT_TRUE(report->Save(out.filePath(QStringLiteral("pos.xlsx"))));
        const QJsonObject cells = ReadBack(out.filePath(QStringLiteral("pos.xlsx"))).value(QStringLiteral("cells")).toObject();
        ExpectAllResolved(cells);
        // The sum after discount stands in I, or in G once two columns left of it went.
        const int totals = report->ExlRep->RowInReport(16);
        // With the options off the total is read from H, one column left of I.
        const QString column = on ? QStringLiteral("I") : QStringLiteral("H");
        EXPECT_NEAR(cells.value(column + QString::number(totals)).toDouble(),
                    Scalar(QStringLiteral("SELECT SUM(L.AFTER_SUMPRICE) ") + kLines).toDouble(), 0.02);
        // J6 exists only with the options on; with them off the columns are deleted, not hidden.
        EXPECT_EQ(cells.contains(QStringLiteral("J6")), on);
    }
}

TEST_F(CardTurnOverTest, ByPointsOfServiceAndServicesKeepsTheQuantityColumnWithEmptyTotals)
{
    SendCards(AllCards());
    m_window.Set("BNSDetail", false);
    m_window.Set("SUMAmount", false);
    const auto report = Prepared<TEXLQelCrd_TurnOver_POS_Services>();
    // One dataset row per card, point of service and service.
    EXPECT_EQ(report->DS->RecordCount(),
              Scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 ") + kLines + QStringLiteral(" GROUP BY L.CARD, L.ID_POS, L.ID_SERVICE)")).toInt());
    QTemporaryDir out;
    ASSERT_TRUE(report->Save(out.filePath(QStringLiteral("ps.xlsx"))));
    const QJsonObject book = ReadBack(out.filePath(QStringLiteral("ps.xlsx")));
    const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
    ExpectAllResolved(cells);
    // Here the totals come from template row 20.
    const int totals = report->ExlRep->RowInReport(20);
    // The quantity total in G stays empty while column K remains with zero width.
    EXPECT_FALSE(cells.contains(QStringLiteral("G%1").arg(totals)));
    EXPECT_NEAR(cells.value(QStringLiteral("J%1").arg(totals)).toDouble(),
                Scalar(QStringLiteral("SELECT SUM(L.AFTER_SUMPRICE) ") + kLines).toDouble(), 0.02);
    EXPECT_EQ(book.value(QStringLiteral("widths")).toObject().value(QStringLiteral("K")).toDouble(), 0);
    // The legend must include the point-of-service part.
    EXPECT_TRUE(report->LegendFlags & lgPOS);
}
