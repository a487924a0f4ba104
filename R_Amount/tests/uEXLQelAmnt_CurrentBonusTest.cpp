// The current bonus on cards on a demo database: one row per card without the
// service detail, the services of each card with it (each row with its own
// card's bonus, not the first card's), the halves rounded to even, and the
// server's name split.

#include "AmountReportTestFixture.h"

#include "uEXLQelAmnt_CurrentBonus.h"

#include "xls/BandReport.h"

namespace {

const QDateTime kFrom(QDate(2026, 11, 2), QTime(0, 0));

class AmountCurrentBonusTest : public AmountReportTest {
public:
    // Clients with at least two cards (the window offers the report for private
    // persons; the module serves any client it is given).
    QList<int> PersonsWithTwoCards()
    {
        QList<int> ids;
        // Returns, in ascending order, every client owning at least two cards, with no filter on
        // the client's WHO.
        const TOraRowSet rows = m_session->Select(
            QStringLiteral("SELECT C.ID FROM CLIENT C JOIN CARD K ON K.CLIENT_ID = C.ID "
                           "GROUP BY C.ID HAVING COUNT(*) >= 2 ORDER BY C.ID"),
            {});
        for (const QVariantList &row : rows.Rows)
            ids << row.value(0).toInt();
        return ids;
    }
    std::unique_ptr<TEXLQelAmnt_CurrentBonus, TDataModuleFree> Run(TDataSet *objects, bool details)
    {
        // Sets the service-detail switch, the start moment for presence of transactions and the
        // report period before the report is prepared.
        return Prepared<TEXLQelAmnt_CurrentBonus>(objects, QStringLiteral("Текущий остаток"),
                                                  [details](TEXLQelAmnt_CurrentBonus &r) {
                                                      r.FServiceDetails = details;
                                                      r.FTrnPresentFrom = kFrom;
                                                      r.FBeginDate = kReportFrom;
                                                      r.FEndDate = kReportTo;
                                                  });
    }
};

TEST_F(AmountCurrentBonusTest, WithoutDetailEveryCardIsOneRowWithItsBonus)
{
    const QList<int> persons = PersonsWithTwoCards();
    const auto objects = Clients(persons);
    const auto report = Run(objects.get(), false);
    const int cards = Scalar(QStringLiteral("SELECT COUNT(*) FROM CARD K WHERE K.CLIENT_ID IN (SELECT CLIENT_ID FROM CARD "
                                            "GROUP BY CLIENT_ID HAVING COUNT(*) >= 2)"))
                          .toInt();
    ASSERT_GT(cards, 0);
    EXPECT_EQ(report->DS->RecordCount(), cards);
    for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
        // Without detail each card row carries the fixed placeholders: ID_SERV 1, SERV_NAME "-",
        // SERV_AVG 1 and SERV_CNT 1.
        EXPECT_EQ(report->DS->FieldByName(QStringLiteral("ID_SERV"))->AsInteger(), 1);
        EXPECT_EQ(report->DS->FieldByName(QStringLiteral("SERV_NAME"))->AsString(), QStringLiteral("-"));
        EXPECT_EQ(report->DS->FieldByName(QStringLiteral("SERV_AVG"))->AsInteger(), 1);
        EXPECT_EQ(report->DS->FieldByName(QStringLiteral("SERV_CNT"))->AsInteger(), 1);
        const QVariant card = report->DS->FieldByName(QStringLiteral("CARD_NUMBER"))->Value();
        // Every row's bonus must be its own card's CURRENT_BONUS, found in CARD by the card
        // number.
        EXPECT_NEAR(report->DS->FieldByName(QStringLiteral("CURRENT_BONUS"))->AsFloat(),
                    Scalar(QStringLiteral("SELECT CURRENT_BONUS FROM CARD WHERE NAME = %1").arg(card.toLongLong())).toDouble(), 1e-6);
        const int served = Scalar(QStringLiteral("SELECT COUNT(*) FROM SERVICING WHERE CARD = %1 AND DATEOF >= '2026-11-02 00:00:00'")
                                      .arg(card.toLongLong()))
                               .toInt();
        // TRN_EXISTS is 1 exactly when the card has at least one servicing from kFrom on.
        EXPECT_EQ(report->DS->FieldByName(QStringLiteral("TRN_EXISTS"))->AsInteger(), served > 0 ? 1 : 0);
    }
    QTemporaryDir out;
    const QString fileName = out.filePath(QStringLiteral("b.xlsx"));
    ASSERT_TRUE(report->Save(fileName));
    const QJsonObject cells = ReadBack(fileName).value(QStringLiteral("cells")).toObject();
    EXPECT_EQ(UnresolvedReferences(cells), QStringList());
    int cardRows = 0;
    // Counts the column E cells below the header row 7 that hold a positive number. A key such as
    // "EA10" is left out, because mid(1) gives "A10", which toInt reads as 0.
    for (auto it = cells.begin(); it != cells.end(); ++it)
        if (it.key().startsWith(u'E') && it.key().mid(1).toInt() > 7 && it.value().toDouble() > 0)
            ++cardRows;
    // The count depends on each card's row showing a positive value in column E.
    EXPECT_EQ(cardRows, cards) << "one built row per card";
}

TEST_F(AmountCurrentBonusTest, WithDetailEachServiceRowCarriesItsOwnCardsBonus)
{
    const QList<int> persons = PersonsWithTwoCards();
    const auto objects = Clients(persons);
    const auto report = Run(objects.get(), true);
    ASSERT_GT(report->DS->RecordCount(), 0);
    QSet<double> cards;
    for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
        const QVariant card = report->DS->FieldByName(QStringLiteral("CARD_NUMBER"))->Value();
        // Collects the distinct card numbers, so the test can show that rows from more than one
        // card appear.
        cards << card.toDouble();
        EXPECT_NEAR(report->DS->FieldByName(QStringLiteral("CURRENT_BONUS"))->AsFloat(),
                    Scalar(QStringLiteral("SELECT CURRENT_BONUS FROM CARD WHERE NAME = %1").arg(card.toLongLong())).toDouble(), 1e-6)
            << card.toLongLong();
        // With detail every row names a real service instead of the "-" placeholder.
        EXPECT_NE(report->DS->FieldByName(QStringLiteral("SERV_NAME"))->AsString(), QStringLiteral("-"));
    }
    // More than one distinct card is expected only when there is a client with two cards;
    // otherwise any non-negative count passes.
    EXPECT_GT(cards.size(), persons.isEmpty() ? 0 : 1) << "several cards per client among the rows";
    QTemporaryDir out;
    ASSERT_TRUE(report->Save(out.filePath(QStringLiteral("d.xlsx"))));
}

TEST_F(AmountCurrentBonusTest, HalvesRoundToEvenAndNamesSplitIntoThreeParts)
{
    // Traced: 12.5 goes down to the even 12, 3.5 goes up to 4, -0.5 goes to 0, 2.4 rounds normally
    // to 2, and 7 stays 7.
    const QPair<double, qint64> cases[] = {{12.5, 12}, {3.5, 4}, {2.4, 2}, {-0.5, 0}, {7, 7}};
    for (const auto &[value, rounded] : cases)
        EXPECT_EQ(TEXLQelAmnt_CurrentBonus::RoundHalfEven(value), rounded) << value;
    // A private person with a card, under a name of four words: the first two
    // blanks split it, the rest stays with the patronymic.
    const QVariant person = Scalar(QStringLiteral("SELECT MIN(C.ID) FROM CLIENT C JOIN CARD K ON K.CLIENT_ID = C.ID WHERE C.WHO = 0"));
    ASSERT_FALSE(person.isNull()) << "the demo data hold no private person with a card";
    // The stored name has blanks at both ends and a doubled blank after the first word. The test
    // expects neither to produce an empty part, and the third and fourth words together to form
    // the patronymic.
    m_session->Execute(QStringLiteral("UPDATE CLIENT SET NAME = '  Петров-Водкин  Кузьма Сергеевич Старший ' WHERE ID = ?"),
                       {person});
    const auto objects = Clients({person.toInt()});
    const auto report = Run(objects.get(), false);
    ASSERT_GT(report->DS->RecordCount(), 0);
    for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
        EXPECT_EQ(report->DS->FieldByName(QStringLiteral("FAM"))->AsString(), QStringLiteral("Петров-Водкин"));
        EXPECT_EQ(report->DS->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Кузьма"));
        EXPECT_EQ(report->DS->FieldByName(QStringLiteral("OTCHESTVO"))->AsString(), QStringLiteral("Сергеевич Старший"));
    }
}

} // namespace
