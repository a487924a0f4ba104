// Oil and goods turnover on the demo database: per-card figures against a
// direct computation over the servicing lines for the same cards, period and
// typed service lists; a line of a service in both lists counted once in the
// total; empty lists standing for every service; the workbook read back.

#include "CardsServerTest.h"

#include "uEXLQelCrd_TurnOilGoods.h"

#include "xls/BandReport.h"

#include <QSet>

#include <cmath>
#include <map>

namespace {

// Per-card accumulator that Expected fills. The sets hold servicing ids, so a servicing with
// several qualifying lines counts as one transaction, while the doubles are plain sums of line
// columns.
struct TTurnover {
    // AllTrn takes every line that passed either list. A line whose service is in both lists adds
    // once to Oil, once to Good and once to All, not twice to All.
    QSet<qint64> OilTrn, GoodTrn, AllTrn;
    // Only the oil side tracks AMOUNT; goods and the total compare only the sums before discount
    // and the discounts.
    double OilAmount = 0, OilBefore = 0, OilDiscount = 0;
    double GoodBefore = 0, GoodDiscount = 0;
    double AllBefore = 0, AllDiscount = 0;
};

} // namespace

class TurnOilGoodsTest : public CardsServerTest {
public:
    // Ids of SERVICE rows of the given type, ascending by ID. An empty result, passed on as a
    // list, makes Expected treat that list as every service.
    QList<qint64> ServicesOfType(const char *type) const
    {
        QList<qint64> ids;
        for (const QVariantList &row :
             m_session->Select(QStringLiteral("SELECT ID FROM SERVICE WHERE SERVICE_TYPE = ? ORDER BY ID"), {QLatin1String(type)}).Rows)
            ids << row.at(0).toLongLong();
        return ids;
    }
    void SendServices(const QString &dataType, const QList<qint64> &ids) const
    {
        // Deleting first replaces the whole list, so ids sent by an earlier case cannot linger. An
        // empty ids leaves the list empty.
        m_session->Execute(QStringLiteral("DELETE FROM X$ARRAY WHERE DATA_TYPE = ?"), {dataType});
        for (const qint64 id : ids)
            SendToList(dataType, double(id));
    }

    // The turnover per card, walked line by line (an empty list: every service).
    std::map<qint64, TTurnover> Expected(const QList<qint64> &cards, const QList<qint64> &oil, const QList<qint64> &good) const
    {
        std::map<qint64, TTurnover> result;
        // The same period bounds the report is prepared with; the card filter is applied below in
        // C++, not in SQL.
        const TOraRowSet lines = m_session->Select(
            QStringLiteral("SELECT CARD, ID_SERVICING, ID_SERVICE, AMOUNT, BEFORE_SUMPRICE, DISCOUNT FROM SERVICING_LINE "
                           "WHERE DATEOF BETWEEN ? AND ?"),
            {kReportFromText, kReportToText});
        for (const QVariantList &l : lines.Rows) {
            const qint64 card = l.at(0).toLongLong();
            // Lines of cards that were not sent are ignored, as the report must ignore them.
            if (!cards.contains(card))
                continue;
            const qint64 service = l.at(2).toLongLong();
            // An empty list matches every service, so with both lists empty each line counts as
            // oil, as goods and in the total.
            const bool isOil = oil.isEmpty() || oil.contains(service);
            const bool isGood = good.isEmpty() || good.contains(service);
            // A line in neither list adds nothing and creates no map entry, so a card with only
            // such lines expects no report row.
            if (!isOil && !isGood)
                continue;
            // operator[] creates a zeroed entry on first use; std::map keeps cards ascending, the
            // order ExpectRowsEqual compares in.
            TTurnover &t = result[card];
            const qint64 servicing = l.at(1).toLongLong();
            const double before = l.at(4).toDouble();
            const double discount = l.at(5).toDouble();
            if (isOil) {
                t.OilTrn << servicing;
                t.OilAmount += l.at(3).toDouble();
                t.OilBefore += before;
                t.OilDiscount += discount;
            }
            if (isGood) {
                t.GoodTrn << servicing;
                t.GoodBefore += before;
                t.GoodDiscount += discount;
            }
            // Reached once per line, so the total never doubles a line that is both oil and goods.
            t.AllTrn << servicing;
            t.AllBefore += before;
            t.AllDiscount += discount;
        }
        return result;
    }

    // Compares report rows in dataset order with the map in ascending card order, so the report
    // must list cards ascending by id, numbered from 1.
    static void ExpectRowsEqual(TDataSet *ds, const std::map<qint64, TTurnover> &expected)
    {
        // A count mismatch stops the check before any row is read, since the row-by-row walk would
        // misalign.
        ASSERT_EQ(ds->RecordCount(), int(expected.size()));
        int number = 1;
        ds->First();
        for (const auto &[card, t] : expected) {
            SCOPED_TRACE(card);
            const auto f = [ds](const char *name) { return ds->FieldByName(QLatin1String(name))->AsFloat(); };
            EXPECT_EQ(f("GRAPH_NUM"), double(card));
            EXPECT_EQ(f("NUM"), double(number));
            EXPECT_EQ(f("OIL_AMOUNT_TRN"), double(t.OilTrn.size()));
            // Quantities are allowed 0.0005, money 0.005, half a cent.
            EXPECT_NEAR(f("OIL_AMOUNT"), t.OilAmount, 0.0005);
            EXPECT_NEAR(f("OIL_BEFORE_SUMPRICE"), t.OilBefore, 0.005);
            EXPECT_NEAR(f("OIL_DISCOUNT"), t.OilDiscount, 0.005);
            EXPECT_EQ(f("GOOD_AMOUNT_TRN"), double(t.GoodTrn.size()));
            EXPECT_NEAR(f("GOOD_BEFORE_SUMPRICE"), t.GoodBefore, 0.005);
            EXPECT_NEAR(f("GOOD_DISCOUNT"), t.GoodDiscount, 0.005);
            EXPECT_EQ(f("ALL_AMOUNT_TRN"), double(t.AllTrn.size()));
            EXPECT_NEAR(f("ALL_BEFORE_SUMPRICE"), t.AllBefore, 0.005);
            EXPECT_NEAR(f("ALL_DISCOUNT"), t.AllDiscount, 0.005);
            // The percentage is checked only when its base is nonzero, e.g. discount 12.5 on 250
            // before discount gives 5.
            if (t.AllBefore != 0) {
                EXPECT_NEAR(f("ALL_DIS_PERCENT"), t.AllDiscount * 100 / t.AllBefore, 0.006);
            }
            // With no goods turnover the goods percentage must be null, not a division by zero.
            if (t.GoodBefore == 0) {
                EXPECT_TRUE(ds->FieldByName(QStringLiteral("GOOD_DIS_PERCENT"))->IsNull());
            }
            // Next and number advance together, so NUM is checked against the row's position.
            ds->Next();
            ++number;
        }
    }
};

TEST_F(TurnOilGoodsTest, PerCardFiguresAndWorkbookTotalsEqualTheServicingLines)
{
    const QList<qint64> all = AllCards();
    // The first half of the cards, e.g. 7 cards give mid(0, 3). The other half must stay out of
    // the report.
    const QList<qint64> cards = all.mid(0, all.size() / 2);
    const QList<qint64> oil = ServicesOfType("oil");
    const QList<qint64> good = ServicesOfType("good");
    SendCards(cards);
    SendServices(QStringLiteral("oil"), oil);
    SendServices(QStringLiteral("good"), good);
    const auto report = Prepared<TEXLQelCrd_TurnOilGoods>();
    const auto expected = Expected(cards, oil, good);
    // At least three cards with lines, so ordering and numbering are checked over several rows.
    ASSERT_GE(expected.size(), 3u);
    ExpectRowsEqual(report->DS, expected);

    // Column totals for comparison with the workbook's summary row.
    double allBefore = 0;
    double oilAmount = 0;
    for (const auto &[card, t] : expected) {
        allBefore += t.AllBefore;
        oilAmount += t.OilAmount;
    }
    QTemporaryDir out;
    const QString fileName = out.filePath(QStringLiteral("oil.xlsx"));
    ASSERT_TRUE(report->Save(fileName));
    const QJsonObject book = ReadBack(fileName);
    const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
    const QJsonObject formats = book.value(QStringLiteral("formats")).toObject();
    EXPECT_EQ(cells.value(QStringLiteral("A1")).toString(), QStringLiteral("Отчет"));
    ExpectAllResolved(cells);
    // One numbered detail row per card, then the summary.
    const int n = int(expected.size());
    // The last row built from the detail band, and the summary's.
    const int first = report->ExlRep->RowInReport(11) - n + 1;
    // Template row 13 yields the summary, directly below the last detail row built from template
    // row 11. E.g. n = 4 and a last detail row of 11 gives first = 8 and summary = 12.
    const int summary = report->ExlRep->RowInReport(13);
    EXPECT_EQ(first, 8);
    EXPECT_EQ(summary, first + n);
    const auto cell = [&cells](const char *col, int row) { return cells.value(QLatin1String(col) + QString::number(row)); };
    EXPECT_EQ(cell("A", first).toDouble(), 1);
    EXPECT_EQ(cell("A", first + n - 1).toDouble(), n);
    EXPECT_EQ(cell("B", first).toDouble(), double(expected.begin()->first));
    // Column O holds the total before discount, F the oil quantity.
    EXPECT_NEAR(cell("O", summary).toDouble(), allBefore, 0.01);
    EXPECT_NEAR(cell("F", summary).toDouble(), oilAmount, 0.001);
    // Quantities with the amount digits, sums with the cost digits.
    EXPECT_EQ(formats.value(QStringLiteral("G%1").arg(first)).toString(), report->NumberFormatOf(nfkCost));
    EXPECT_EQ(formats.value(QStringLiteral("F%1").arg(first)).toString(), report->NumberFormatOf(nfkAmount));
    EXPECT_EQ(formats.value(QStringLiteral("P%1").arg(summary)).toString(), report->NumberFormatOf(nfkCost));
    // No message may reach the sink; on failure the joined texts are printed.
    EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
}

TEST_F(TurnOilGoodsTest, AServiceInBothListsCountsOnceInTheTotalAndEmptyListsMeanEveryService)
{
    const QList<qint64> cards = AllCards();
    SendCards(cards);
    const struct {
        const char *Name;
        QList<qint64> Oil;
        QList<qint64> Good;
    } cases[] = {
        {"overlapping lists", ServicesOfType("oil"), ServicesOfType("oil").mid(0, 2) + ServicesOfType("good")},
        {"empty lists", {}, {}},
    };
    // Each case resends both lists before preparing, so neither case sees the other's ids.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        SendServices(QStringLiteral("oil"), c.Oil);
        SendServices(QStringLiteral("good"), c.Good);
        const auto report = Prepared<TEXLQelCrd_TurnOilGoods>();
        ExpectRowsEqual(report->DS, Expected(cards, c.Oil, c.Good));
    }
    // With every service in both lists the total is every line once.
    const double lines = Scalar(QStringLiteral("SELECT ROUND(SUM(BEFORE_SUMPRICE), 2) FROM SERVICING_LINE WHERE DATEOF BETWEEN ? AND ?"),
                                {kReportFromText, kReportToText})
                             .toDouble();
    // The last case left both lists empty, so this report counts every service.
    const auto report = Prepared<TEXLQelCrd_TurnOilGoods>();
    double total = 0;
    // Sums the per-card totals; 0.05 allows for their differing from one rounded SQL total.
    for (report->DS->First(); !report->DS->Eof(); report->DS->Next())
        total += report->DS->FieldByName(QStringLiteral("ALL_BEFORE_SUMPRICE"))->AsFloat();
    EXPECT_NEAR(total, lines, 0.05);
}

TEST_F(TurnOilGoodsTest, NoChosenCardGivesAnEmptyReport)
{
    // An empty card list.
    SendCards({});
    const auto report = Prepared<TEXLQelCrd_TurnOilGoods>();
    EXPECT_EQ(report->DS->RecordCount(), 0);
    // Both the dataset and the report must show as empty.
    EXPECT_TRUE(report->IsEmpty());
}
