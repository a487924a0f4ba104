// The transaction reports on the demo database: rows against the servicing
// lines of the same cards, period and scope; client detail and its header;
// write-offs among their card's servicings; the percent text under the
// process's decimal separator; workbook totals per card and overall read back.

#include "CardsServerTest.h"

#include "uEXLQelCrd_TrnNotFlat.h"

#include "Pelmora/Pelmora.h"
#include "rtl/FormatSettings.h"
#include "xls/BandReport.h"

#include <QRegularExpression>

#include <map>

namespace {

// The lines of the chosen cards in the period, by scope code (the own
// emitent of the demo is 1; a card's emitent and filial follow its number).
QString LinesSql(const QString &scope)
{
    QString sql = QStringLiteral("FROM SERVICING_LINE L JOIN POS P ON P.ID = L.ID_POS JOIN CARD K ON K.NAME = L.CARD "
                                 "WHERE L.DATEOF BETWEEN '2026-11-01 00:00:00' AND '2026-11-03 23:59:59' "
                                 "AND L.CARD IN (SELECT ID FROM X$ARRAY WHERE DATA_TYPE = 'card_sel')");
    if (scope == QLatin1String("3"))
        sql += QStringLiteral(" AND K.EMITENT_ID = P.EMITENT_ID");
    return sql;
}

} // namespace

class CardTrnTest : public CardsServerTest {
public:
    std::map<qint64, double> SumsPerCard(const QString &scope, const char *column) const
    {
        std::map<qint64, double> sums;
        for (const QVariantList &row :
             m_session->Select(QStringLiteral("SELECT L.CARD, SUM(L.%1) %2 GROUP BY L.CARD").arg(QLatin1String(column), LinesSql(scope)), {})
                 .Rows)
            sums[row.at(0).toLongLong()] = row.at(1).toDouble();
        return sums;
    }
};

TEST_F(CardTrnTest, TurnoverByServicingPerCardAndOverallEqualsTheLinesInEveryScope)
{
    SendCards(AllCards());
    for (const char *scope : {"1", "3"}) {
        SCOPED_TRACE(scope);
        m_window.Set("AllowPOSType", QLatin1String(scope));
        m_window.Set("SUMAmount", true);
        m_window.SetControl("ChBoxClientDetail1", false);
        m_window.SetControl("chkRealizedTurnoverBonus", false);
        const auto report = Prepared<TEXLQelCrd_TrnNotFlat>();
        const int lines = Scalar(QStringLiteral("SELECT COUNT(*) ") + LinesSql(QLatin1String(scope))).toInt();
        ASSERT_GT(lines, 0);
        EXPECT_EQ(report->DS->RecordCount(), lines);
        EXPECT_EQ(report->ExlRep->Bands().FindBand(QStringLiteral("GroupHeader2")), nullptr);
        for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
            EXPECT_EQ(report->DS->FieldByName(QStringLiteral("CLIENT_ID"))->AsFloat(), 0.0);
            EXPECT_TRUE(report->DS->FieldByName(QStringLiteral("CLIENT_NAME"))->AsString().isEmpty());
        }
        const auto perCard = SumsPerCard(QLatin1String(scope), "AFTER_SUMPRICE");
        double total = 0;
        for (const auto &[card, sum] : perCard)
            total += sum;

        QTemporaryDir out;
        const QString fileName = out.filePath(QStringLiteral("trn.xlsx"));
        ASSERT_TRUE(report->Save(fileName));
        const QJsonObject book = ReadBack(fileName);
        const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
        ExpectAllResolved(cells);
        const QString cardCaption = report->ExlRep->Dictionary().Find(QStringLiteral("resCardGNum"))->Text();
        const QString footer = report->ExlRep->Dictionary().Find(QStringLiteral("resTotalCard"))->Text();
        const QString overall = report->ExlRep->Dictionary().Find(QStringLiteral("resTotalReport"))->Text();
        // Each card's header is followed by its lines and its footer.
        std::map<qint64, double> reported;
        qint64 current = -1;
        double reportedTotal = -1;
        for (int row = 1; row < 10000; ++row) {
            const QString a = cells.value(QStringLiteral("A%1").arg(row)).toString();
            if (a == cardCaption)
                current = qint64(cells.value(QStringLiteral("B%1").arg(row)).toDouble());
            else if (a == footer)
                reported[current] = cells.value(QStringLiteral("Q%1").arg(row)).toDouble();
            else if (a == overall) {
                reportedTotal = cells.value(QStringLiteral("Q%1").arg(row)).toDouble();
                break;
            }
        }
        ASSERT_EQ(reported.size(), perCard.size());
        for (const auto &[card, sum] : perCard)
            EXPECT_NEAR(reported[card], sum, 0.01) << card;
        EXPECT_NEAR(reportedTotal, total, 0.02);
        // The point-of-service address column is hidden, the markers cleared.
        EXPECT_EQ(book.value(QStringLiteral("widths")).toObject().value(QStringLiteral("H")).toDouble(), 0);
        for (auto it = cells.begin(); it != cells.end(); ++it)
            EXPECT_FALSE(it.key().startsWith(u'U')) << it.key().toStdString();
    }
}

TEST_F(CardTrnTest, ClientDetailWriteOffsAndThePercentText)
{
    const qint64 card = AddWriteOffs();
    SendCards(AllCards());
    m_window.SetControl("ChBoxClientDetail1", true);
    m_window.SetControl("chkRealizedTurnoverBonus", true);
    const auto report = Prepared<TEXLQelCrd_TrnNotFlat>([](TEXLQelCrd_TrnNotFlat &r) { r.FShowHolders = true; });
    EXPECT_NE(report->ExlRep->Bands().FindBand(QStringLiteral("GroupHeader2")), nullptr);
    EXPECT_EQ(report->DS->RecordCount(), Scalar(QStringLiteral("SELECT COUNT(*) ") + LinesSql(QStringLiteral("1"))).toInt() + 2);
    const QChar point = FormatSettings().DecimalSeparator;
    // Rows in card and date order; the write-offs (no service) among their card's.
    double previousCard = -1;
    QDateTime previousDate;
    int writeOffs = 0;
    for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
        const auto field = [&](const char *name) { return report->DS->FieldByName(QLatin1String(name)); };
        const double number = field("GRAPH_NUM")->AsFloat();
        const QDateTime date = field("DATEOF")->AsDateTime();
        EXPECT_TRUE(number > previousCard || (number == previousCard && date >= previousDate));
        EXPECT_GT(field("CLIENT_ID")->AsFloat(), 0);
        if (field("ID_SERVICE")->IsNull()) {
            ++writeOffs;
            EXPECT_EQ(number, double(card));
            EXPECT_EQ(field("bonus")->AsFloat(), -120.0);
            EXPECT_TRUE(field("AFTER_SUMPRICE")->IsNull());
        } else {
            const QString type = field("TYPE_DISCOUNT")->AsString();
            EXPECT_TRUE(type.contains(point)) << type.toStdString();
            EXPECT_EQ(type.indexOf(point), type.indexOf(QRegularExpression(QStringLiteral("[^0-9]"))));
        }
        previousCard = number;
        previousDate = date;
    }
    EXPECT_EQ(writeOffs, 2);
    EXPECT_TRUE(report->LegendFlags & lgBonusMinusPlus);
}
