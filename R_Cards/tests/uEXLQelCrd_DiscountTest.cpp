// Discount reports: rounding half away from zero, the percent picture, the
// totals per card and percent against the lines, the service headers and the
// quantity column by options, and the rows at a change of percent per card
// (each card on its own) through a scripted cursor.

#include "CardsServerTest.h"

#include "uEXLQelCrd_DiscountPercent.h"
#include "uEXLQelCrd_TrnOfLevelDiscount.h"

#include "ora/OraStoredProc.h"
#include "rtl/Format.h"
#include "server/packages/PackageUtil.h"
#include "xls/BandReport.h"

TEST(QelCardsRoundPercent, HalfAwayFromZero)
{
    const struct {
        double In;
        int Digits;
        double Out;
    } cases[] = {{4.96, 1, 5.0}, {4.94, 1, 4.9}, {4.5, 0, 5.0}, {-4.96, 1, -5.0}, {-4.5, 0, -5.0}, {12.345, 2, 12.35}, {7, 3, 7}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(RoundPercent(c.In, c.Digits), c.Out) << c.In << " " << c.Digits;
    EXPECT_EQ(PercentPicture(0), QStringLiteral("#,##0."));
    EXPECT_EQ(PercentPicture(2), QStringLiteral("#,##0.00"));
}

class CardDiscountTest : public CardsServerTest {};

TEST_F(CardDiscountTest, PerCardAndPercentWithAndWithoutServiceDetail)
{
    SendCards(AllCards());
    m_window.SetControl("numedtDscntRange1", 100.0);
    m_window.SetControl("numedtDscntRange2", 0.0);
    const QString lines = QStringLiteral("FROM SERVICING_LINE L WHERE L.DATEOF BETWEEN '2026-11-01 00:00:00' AND '2026-11-03 23:59:59' "
                                         "AND L.CARD IN (SELECT ID FROM X$ARRAY WHERE DATA_TYPE = 'card_sel')");
    for (const bool detail : {false, true}) {
        SCOPED_TRACE(detail);
        m_window.Set("SRVDetail", detail);
        m_window.Set("SUMAmount", false);
        m_window.Set("DSCNTRound", 1);
        const auto report = Prepared<TEXLQelCrd_DiscountPercent>();
        EXPECT_EQ(report->FPercentFrom, 0.0);
        EXPECT_EQ(report->FPercentTo, 100.0);
        const QString keys = detail ? QStringLiteral("L.CARD, L.ID_SERVICE, ROUND(L.DISCOUNT_PERCENT, 1)")
                                    : QStringLiteral("L.CARD, ROUND(L.DISCOUNT_PERCENT, 1)");
        EXPECT_EQ(report->DS->RecordCount(),
                  Scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 %1 GROUP BY %2)").arg(lines, keys)).toInt());
        EXPECT_EQ(report->ExlRep->Bands().FindBand(QStringLiteral("GroupHeader2")) != nullptr, detail);
        EXPECT_EQ(report->ExlRep->Bands().FindBand(QStringLiteral("GroupFooter2")) != nullptr, detail);
        for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
            EXPECT_EQ(report->DS->FieldByName(QStringLiteral("SERVICE_ID"))->AsInteger() > 0, detail);
            const QString percent = report->DS->FieldByName(QStringLiteral("DISCOUNT_PERCENT"))->AsString();
            EXPECT_EQ(percent.size() - percent.indexOf(FormatSettings().DecimalSeparator), 2) << percent.toStdString();
        }
        QTemporaryDir out;
        ASSERT_TRUE(report->Save(out.filePath(QStringLiteral("dp.xlsx"))));
        const QJsonObject book = ReadBack(out.filePath(QStringLiteral("dp.xlsx")));
        const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
        for (auto it = cells.begin(); it != cells.end(); ++it)
            EXPECT_FALSE(it.value().toString().contains(QLatin1String("_DS.")) || it.value().toString().startsWith(u'_'))
                << it.key().toStdString() << it.value().toString().toStdString();
        const int totals = report->ExlRep->RowInReport(20);
        EXPECT_NEAR(cells.value(QStringLiteral("J%1").arg(totals)).toDouble(),
                    Scalar(QStringLiteral("SELECT SUM(L.AFTER_SUMPRICE) ") + lines).toDouble(), 0.02);
        // Without detail and the quantity total column G is hidden; with detail it stays with empty totals.
        EXPECT_EQ(book.value(QStringLiteral("widths")).toObject().value(QStringLiteral("G")).toDouble() == 0, !detail);
        EXPECT_FALSE(cells.contains(QStringLiteral("G%1").arg(totals)));
        EXPECT_EQ(cells.value(QStringLiteral("C6")).toString(), QStringLiteral("N=1"));
    }
}

// Replaces GET_CARD_DISCOUNT_BALANSE_1 by a cursor of given cards and percents.
class TLevelCursor {
public:
    explicit TLevelCursor(QList<QPair<int, double>> rows)
        : m_double({QStringLiteral("QEL_CARD_PACK"), QStringLiteral("GET_CARD_DISCOUNT_BALANSE_1"),
                    {ServerPkg::In(QStringLiteral("PDATEOFSTART"), TOraDataType::Date),
                     ServerPkg::In(QStringLiteral("PDATEOFEND"), TOraDataType::Date),
                     ServerPkg::In(QStringLiteral("PROUND"), TOraDataType::Float),
                     ServerPkg::Out(QStringLiteral("DATASET"), TOraDataType::Cursor)},
                    [rows](TOraCall &call) {
                        QString sql;
                        QVariantList binds;
                        int i = 0;
                        for (const auto &[card, percent] : rows) {
                            sql += (sql.isEmpty() ? QString() : QStringLiteral(" UNION ALL "))
                                   + QStringLiteral("SELECT ? AS GRAPH_NUM, '1-1' AS CLIENT_FIELD_FOR_FIND, 1 AS CLIENT_ID, "
                                                    "'C' AS CLIENT_NAME, '84951234567' AS PHONE, '' AS ADDRESS, "
                                                    "'2026-11-01 10:00:0' || ? AS DATEOF, 1.0 AS AMOUNT, 10.0 AS BEFORE_SUMPRICE, "
                                                    "9.0 AS AFTER_SUMPRICE, 1.0 AS DISCOUNT, ? AS DISCOUNT_PERCENT");
                            binds << card << i++ << percent;
                        }
                        call.SetCursor(QStringLiteral("DATASET"), call.Query(sql, binds));
                    }})
    {
    }

private:
    TProcDouble m_double;
};

TEST_F(CardDiscountTest, ChangesOfPercentPerCardEachCardOnItsOwn)
{
    const struct {
        const char *Name;
        QList<QPair<int, double>> Rows;
        QList<QPair<int, QString>> Expected;
    } cases[] = {
        {"0, 5, 5, 7", {{1, 0}, {1, 5}, {1, 5}, {1, 7}}, {{1, QStringLiteral("5")}, {1, QStringLiteral("7")}}},
        {"all 5: one level, no change", {{1, 5}, {1, 5}, {1, 5}}, {}},
        // The second card starts from 0 again: its 7, 9 show though the first
        // card ended at 7; the first card's lone level is dropped on its own.
        {"cards apart", {{1, 7}, {2, 7}, {2, 9}}, {{2, QStringLiteral("7")}, {2, QStringLiteral("9")}}},
    };
    m_window.Set("DSCNTRound", 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TLevelCursor cursor(c.Rows);
        const auto report = Prepared<TEXLQelCrd_TrnOfLevelDiscount>();
        ASSERT_EQ(report->DS->RecordCount(), c.Expected.size());
        report->DS->First();
        for (const auto &[card, percent] : c.Expected) {
            EXPECT_EQ(report->DS->FieldByName(QStringLiteral("GRAPH_NUM"))->AsInteger(), card);
            EXPECT_EQ(report->DS->FieldByName(QStringLiteral("DISCOUNT_PERCENT"))->AsString(), percent);
            EXPECT_EQ(report->DS->FieldByName(QStringLiteral("PHONE"))->AsString(), FormatPhoneNumber(QStringLiteral("84951234567")));
            EXPECT_EQ(report->DS->FieldByName(QStringLiteral("CLIENT_FULLNAME"))->AsString(), QStringLiteral("[1] C"));
            report->DS->Next();
        }
        EXPECT_EQ(report->IsEmpty(), c.Expected.isEmpty());
    }
}

TEST_F(CardDiscountTest, ChangesOfPercentOnTheDemoDataWithoutTheQuantityColumn)
{
    SendCards(AllCards());
    m_window.Set("SUMAmount", false);
    m_window.Set("DSCNTRound", 2);
    const auto report = Prepared<TEXLQelCrd_TrnOfLevelDiscount>();
    if (report->IsEmpty())
        GTEST_SKIP() << "no card changed its percent in the demo period";
    QTemporaryDir out;
    ASSERT_TRUE(report->Save(out.filePath(QStringLiteral("lvl.xlsx"))));
    const QJsonObject cells = ReadBack(out.filePath(QStringLiteral("lvl.xlsx"))).value(QStringLiteral("cells")).toObject();
    ExpectAllResolved(cells);
    // Column H went: the sum before discount moved into it.
    const int totals = report->ExlRep->RowInReport(20);
    double before = 0;
    for (report->DS->First(); !report->DS->Eof(); report->DS->Next())
        before += report->DS->FieldByName(QStringLiteral("BEFORE_SUMPRICE"))->AsFloat();
    EXPECT_NEAR(cells.value(QStringLiteral("H%1").arg(totals)).toDouble(), before, 0.01);
}
