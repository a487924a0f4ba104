// Bonus reports on the demo database: current bonuses in both orders (bands,
// hidden scheme column, the sort code the server gets, an unknown order
// refused) and written-off bonuses (sign reversed, balances against the bonus
// movements), read back with openpyxl.

#include "CardsServerTest.h"

#include "uEXLQelCrd_CurrentBonus.h"
#include "uEXLWrittenOfBonus.h"

#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"

#include <cmath>

class CardBonusTest : public CardsServerTest {};

TEST_F(CardBonusTest, CurrentBonusByCardOrBySchemeShapesTheSheet)
{
    const QList<qint64> cards = AllCards();
    SendCards(cards);
    // Every card is sent, so the report's overall total must equal the sum of CURRENT_BONUS over
    // the whole CARD table.
    const double current = Scalar(QStringLiteral("SELECT SUM(CURRENT_BONUS) FROM CARD")).toDouble();
    // Option 0 orders by card and sends GRAPH_NUM; option 1 orders by scheme and then card and
    // sends QEL_TYPE.
    for (const int order : {0, 1}) {
        SCOPED_TRACE(order);
        m_window.SetControl("RG_CrdOrderBy_Rep3", order);
        const auto report = Prepared<TEXLQelCrd_CurrentBonus>();
        EXPECT_EQ(report->FOrderBy, order ? QStringLiteral("QEL_TYPE") : QStringLiteral("GRAPH_NUM"));
        ASSERT_EQ(report->DS->RecordCount(), cards.size());
        // The server's order: by card, or by scheme and then card.
        double previousType = -1;
        // Both previous values start at -1 and are updated on every row, so each row is compared
        // with the one just before it.
        double previousCard = -1;
        for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
            const double type = report->DS->FieldByName(QStringLiteral("QEL_TYPE"))->AsFloat();
            const double card = report->DS->FieldByName(QStringLiteral("GRAPH_NUM"))->AsFloat();
            if (order == 1) {
                // By scheme, the type rises, or stays the same while the card number rises; a
                // repeated card within a scheme fails.
                EXPECT_TRUE(type > previousType || (type == previousType && card > previousCard));
            } else {
                EXPECT_GT(card, previousCard);
            }
            const double max = report->DS->FieldByName(QStringLiteral("MAX_BONUS"))->AsFloat();
            const double cur = report->DS->FieldByName(QStringLiteral("CURRENT_BONUS"))->AsFloat();
            // The remainder is the maximum less the current bonus, never below zero. MAX 500 and
            // CURRENT 120.5 give 379.5, and MAX 100 and CURRENT 150 give 0, within half a cent.
            EXPECT_NEAR(report->DS->FieldByName(QStringLiteral("BONUS_REMAINED"))->AsFloat(), std::max(0.0, max - cur), 0.005);
            previousType = type;
            previousCard = card;
        }
        // Group header and footer bands exist only in the scheme order.
        EXPECT_EQ(report->ExlRep->Bands().FindBand(QStringLiteral("GroupHeader1")) != nullptr, order == 1);
        EXPECT_EQ(report->ExlRep->Bands().FindBand(QStringLiteral("GroupFooter1")) != nullptr, order == 1);

        QTemporaryDir out;
        const QString fileName = out.filePath(QStringLiteral("bonus.xlsx"));
        ASSERT_TRUE(report->Save(fileName));
        const QJsonObject book = ReadBack(fileName);
        const QJsonObject widths = book.value(QStringLiteral("widths")).toObject();
        // Column F reads back with width 0, hidden, exactly in the scheme order.
        EXPECT_EQ(widths.value(QStringLiteral("F")).toDouble() == 0, order == 1);
        const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
        ExpectAllResolved(cells);
        const QString overall = report->ExlRep->Dictionary().Find(QStringLiteral("resTotalReport"))->Text();
        double reported = -1;
        int schemeTotals = 0;
        const QString footer = report->ExlRep->Dictionary().Find(QStringLiteral("resTotal"))->Text();
        // Only column B is searched for the captions. The overall total is read from column H of
        // the row that holds resTotalReport, and each resTotal caption counts as one scheme
        // footer.
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            if (!it.key().startsWith(u'B'))
                continue;
            if (it.value().toString() == overall)
                reported = cells.value(QStringLiteral("H") + it.key().mid(1)).toDouble();
            if (it.value().toString() == footer)
                ++schemeTotals;
        }
        EXPECT_NEAR(reported, current, 0.01);
        // The scheme order must show one footer per distinct QEL_TYPE, and the card order none.
        EXPECT_EQ(schemeTotals, order == 1 ? Scalar(QStringLiteral("SELECT COUNT(DISTINCT QEL_TYPE) FROM CARD")).toInt() : 0);
    }
    // m_sink must have collected no message over both passes; any texts it holds are printed
    // joined with bars.
    EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
}

TEST_F(CardBonusTest, CurrentBonusRunsWithoutAPeriodAndTheServerRefusesAnUnknownOrder)
{
    SendCards(AllCards());
    m_window.SetControl("RG_CrdOrderBy_Rep3", 0);
    const auto report = Prepared<TEXLQelCrd_CurrentBonus>();
    // Only two parameters reach the server, so no period is among them.
    EXPECT_EQ(report->ospGetCardBonus->Params().Count(), 2);
    TOraStoredProc proc;
    proc.SetSession(m_session.get());
    proc.SetStoredProcName(kSchema + QStringLiteral(".QEL_CARD_PACK.GET_CARDS_BONUS"));
    proc.Prepare();
    // The sort value is neither GRAPH_NUM nor QEL_TYPE; Open must throw Exception instead of
    // running it.
    proc.ParamByName(QStringLiteral("P_ORDER_BY")).SetValue(QStringLiteral("NAME; DROP TABLE CARD"));
    EXPECT_THROW(proc.Open(), Exception);
}

TEST_F(CardBonusTest, WrittenOfBonusShowsEachWriteOffWithItsSignReversedAndTheBalances)
{
    const qint64 card = AddWriteOffs();
    SendCards(AllCards());
    const auto report = Prepared<TEXLWrittenOfBonus>();
    // Write-offs are BONUS_MOVE rows of KIND 2 inside the report period. At least one must exist,
    // or the checks below would prove nothing.
    const int writeOffs = Scalar(QStringLiteral("SELECT COUNT(*) FROM BONUS_MOVE WHERE KIND = 2 AND DATEOF BETWEEN ? AND ?"),
                                 {kReportFromText, kReportToText})
                              .toInt();
    ASSERT_GT(writeOffs, 0);
    ASSERT_EQ(report->DS->RecordCount(), writeOffs);
    double total = 0;
    for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
        const auto f = [&](const char *name) { return report->DS->FieldByName(QLatin1String(name))->AsFloat(); };
        EXPECT_GT(f("added_bonus"), 0);
        // Each row's balance before, less the amount written off, gives the balance after: before
        // 300 and added 50 must give current 250.
        EXPECT_NEAR(f("before_bonus") - f("added_bonus"), f("current_bonus"), 0.005);
        total += f("added_bonus");
    }
    const double expected = Scalar(QStringLiteral("SELECT SUM(AMOUNT) FROM BONUS_MOVE WHERE KIND = 2 AND DATEOF BETWEEN ? AND ?"),
                                   {kReportFromText, kReportToText})
                                .toDouble();
    EXPECT_NEAR(total, expected, 0.01);
    // The card's last write-off leaves its current bonus; the first one starts
    // from the balance before it.
    double lastBalance = -1;
    // A firstBefore of -1 counts as unset, so only the card's first row fills it, while every row
    // of the card overwrites lastBalance.
    double firstBefore = -1;
    for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
        if (report->DS->FieldByName(QStringLiteral("card_number"))->AsFloat() != double(card))
            continue;
        if (firstBefore < 0)
            firstBefore = report->DS->FieldByName(QStringLiteral("before_bonus"))->AsFloat();
        lastBalance = report->DS->FieldByName(QStringLiteral("current_bonus"))->AsFloat();
    }
    EXPECT_NEAR(lastBalance, Scalar(QStringLiteral("SELECT CURRENT_BONUS FROM CARD WHERE NAME = ?"), {card}).toDouble(), 0.01);
    // The balance before the first write-off is every earlier movement, with write-offs counted
    // negative. Added to it are the non-write-off movements dated at that same moment.
    const double before = Scalar(QStringLiteral("SELECT SUM(CASE KIND WHEN 2 THEN -AMOUNT ELSE AMOUNT END) FROM BONUS_MOVE "
                                                "WHERE CARD = ? AND (DATEOF < (SELECT MIN(DATEOF) FROM BONUS_MOVE WHERE CARD = ? AND KIND = 2) "
                                                "OR (KIND <> 2 AND DATEOF = (SELECT MIN(DATEOF) FROM BONUS_MOVE WHERE CARD = ? AND KIND = 2)))"),
                                 {card, card, card})
                              .toDouble();
    EXPECT_NEAR(firstBefore, before, 0.01);

    QTemporaryDir out;
    const QString fileName = out.filePath(QStringLiteral("written.xlsx"));
    ASSERT_TRUE(report->Save(fileName));
    const QJsonObject cells = ReadBack(fileName).value(QStringLiteral("cells")).toObject();
    ExpectAllResolved(cells);
    // The total caption comes from exlrptMain's dictionary. Its row is found in column A, and the
    // total is read from column D of that row.
    const auto *entry = report->exlrptMain->Dictionary().Find(QStringLiteral("resTotal"));
    ASSERT_NE(entry, nullptr);
    const QString overall = entry->Text();
    double reported = -1;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        if (it.key().startsWith(u'A') && it.value().toString() == overall)
            reported = cells.value(QStringLiteral("D") + it.key().mid(1)).toDouble();
    }
    EXPECT_NEAR(reported, expected, 0.01);
}
