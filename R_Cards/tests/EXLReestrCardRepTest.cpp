// The card register on the demo database: the cards of the sent card list of
// each type against the card table, no period, the INN and fax columns by the
// flags, an unknown type refused by the server.

#include "CardsServerTest.h"

#include "EXLReestrCardRep.h"

#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"

class CardRegisterTest : public CardsServerTest {
public:
    // The register's card list, as the card-list sender leaves it.
    void SendRegisterCards(const QList<qint64> &cards) const
    {
        m_session->Execute(QStringLiteral("DELETE FROM X$ARRAY WHERE DATA_TYPE = 'CARD'"), {});
        for (const qint64 card : cards)
            SendToList(QStringLiteral("CARD"), double(card));
    }
};

TEST_F(CardRegisterTest, EveryTypeListsTheChosenCardsOfThatType)
{
    const QList<qint64> cards = AllCards();
    SendRegisterCards(cards);
    const QStringList conditions = {QStringLiteral("DATE_DELIVERY IS NOT NULL"), QStringLiteral("ID_CARD_STATE = 1"),
                                    QStringLiteral("ID_CARD_STATE = 2"), QStringLiteral("ID_CARD_STATE = 3"),
                                    QStringLiteral("DATE_DELIVERY IS NULL")};
    ASSERT_EQ(CardTypes().size(), kCardTypeCount);
    for (int index = 0; index < kCardTypeCount; ++index) {
        SCOPED_TRACE(CardTypes().at(index).Code.toStdString());
        m_window.SetControl("CmBoxTypeCard", index);
        const auto report = Prepared<TEXLReestrCard>();
        EXPECT_EQ(report->FCardType, CardTypes().at(index).Code);
        const int expected = Scalar(QStringLiteral("SELECT COUNT(*) FROM CARD WHERE ") + conditions.at(index)).toInt();
        EXPECT_EQ(report->ospGET_CARDS_LIST->RecordCount(), expected);
        EXPECT_EQ(report->IsEmpty(), expected == 0);
        // No period reaches the server: the function has only the card type.
        EXPECT_EQ(report->ospGET_CARDS_LIST->Params().Count(), 2);
    }
}

TEST_F(CardRegisterTest, InnAndFaxColumnsFollowTheFlags)
{
    SendRegisterCards(AllCards());
    m_window.SetControl("CmBoxTypeCard", 0);
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        const auto report = Prepared<TEXLReestrCard>([on](TEXLReestrCard &r) {
            r.FShowINN = on;
            r.FShowFax = on;
        });
        QTemporaryDir out;
        ASSERT_TRUE(report->Save(out.filePath(QStringLiteral("reg.xlsx"))));
        const QJsonObject book = ReadBack(out.filePath(QStringLiteral("reg.xlsx")));
        ExpectAllResolved(book.value(QStringLiteral("cells")).toObject());
        const QJsonObject widths = book.value(QStringLiteral("widths")).toObject();
        EXPECT_EQ(widths.value(QStringLiteral("H")).toDouble() == 0, !on);
        EXPECT_EQ(widths.value(QStringLiteral("I")).toDouble() == 0, !on);
        const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
        EXPECT_EQ(cells.value(QStringLiteral("A7")).toDouble(), double(AllCards().first()));
    }
}

TEST_F(CardRegisterTest, TheServerRefusesAnUnknownCardType)
{
    TOraStoredProc proc;
    proc.SetSession(m_session.get());
    proc.SetStoredProcName(kSchema + QStringLiteral(".QEL_CARD_PACK.GET_CARDS_LIST"));
    proc.Prepare();
    proc.ParamByName(QStringLiteral("PCARD_TYPE")).SetValue(QStringLiteral("ALL"));
    EXPECT_THROW(proc.Open(), Exception);
}
