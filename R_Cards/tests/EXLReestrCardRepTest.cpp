// The card register on the demo database: the cards of the sent card list of
// each type against the card table, no period, the INN and fax columns by the
// flags, an unknown type refused by the server.

#include "CardsServerTest.h"

#include "EXLReestrCardRep.h"
#include "uEXLQelCrd_CardGroupHistory.h"
#include "uEXLQelCrd_CurrentBonus.h"

#include "Pelmora/Pelmora.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"

// Adds to the server fixture only the loading of the register's card list; the tests set window
// controls through m_window and build reports with Prepared.
class CardRegisterTest : public CardsServerTest {
public:
    // The register's card list, as the card-list sender leaves it.
    void SendRegisterCards(const QList<qint64> &cards) const
    {
        // Emptying the CARD list first makes each call replace the cards of the one before.
        // TheCardCountSpansEveryCardRow relies on this when it sends one, two and then three cards
        // in turn.
        m_session->Execute(QStringLiteral("DELETE FROM X$ARRAY WHERE DATA_TYPE = 'CARD'"), {});
        for (const qint64 card : cards)
            SendToList(QStringLiteral("CARD"), double(card));
    }
};

TEST_F(CardRegisterTest, EveryTypeListsTheChosenCardsOfThatType)
{
    const QList<qint64> cards = AllCards();
    SendRegisterCards(cards);
    // The conditions run in the order of the card types, so one index picks both the type the
    // combo box gives and the WHERE clause that counts its cards: index 0 expects every card with
    // a DATE_DELIVERY, index 4 every card without one.
    const QStringList conditions = {QStringLiteral("DATE_DELIVERY IS NOT NULL"), QStringLiteral("ID_CARD_STATE = 1"),
                                    QStringLiteral("ID_CARD_STATE = 2"), QStringLiteral("ID_CARD_STATE = 3"),
                                    QStringLiteral("DATE_DELIVERY IS NULL")};
    // Fails at once if the type table and kCardTypeCount disagree, so the loop cannot pair a type
    // with the wrong condition or read past either list.
    ASSERT_EQ(CardTypes().size(), kCardTypeCount);
    for (int index = 0; index < kCardTypeCount; ++index) {
        SCOPED_TRACE(CardTypes().at(index).Code.toStdString());
        m_window.SetControl("CmBoxTypeCard", index);
        const auto report = Prepared<TEXLReestrCard>();
        EXPECT_EQ(report->FCardType, CardTypes().at(index).Code);
        // Every card was sent, so the register must list exactly the cards of the CARD table that
        // meet the type's condition.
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
        // Row 6 holds the headings and row 7 the first card, here the first of AllCards.
        EXPECT_EQ(cells.value(QStringLiteral("A7")).toDouble(), double(AllCards().first()));
        // Every other column shows, the client's in-work flag under its heading
        // as a tick for 1 and nothing for 0; the fax and the INN stay in H and I.
        for (const char *column : {"A", "B", "C", "D", "E", "G"})
            EXPECT_NE(widths.value(QLatin1String(column)).toDouble(), 0) << column;
        EXPECT_EQ(cells.value(QStringLiteral("D6")).toString(), ResStr(rrstrInWork));
        EXPECT_EQ(cells.value(QStringLiteral("H6")).toString(), report->ExlRep->Dictionary().Find(QStringLiteral("resFax"))->Text());
        EXPECT_EQ(cells.value(QStringLiteral("I6")).toString(), report->ExlRep->Dictionary().Find(QStringLiteral("resINN"))->Text());
        const QJsonObject formats = book.value(QStringLiteral("formats")).toObject();
        const QVariant inWork =
            Scalar(QStringLiteral("SELECT C.IN_WORK FROM CARD K JOIN CLIENT C ON C.ID = K.CLIENT_ID WHERE K.NAME = ?"),
                   {AllCards().first()});
        EXPECT_EQ(cells.value(QStringLiteral("D7")).toDouble(), inWork.toDouble());
        // The cell holds the raw IN_WORK number and the format does the showing. In "✓";; the
        // first section shows a tick for a positive value, and the empty second and third sections
        // show nothing for negatives and zero. So 1 reads as a tick and 0 as a blank.
        EXPECT_EQ(formats.value(QStringLiteral("D7")).toString(), QStringLiteral("\"✓\";;"));
    }
}

TEST_F(CardRegisterTest, TheServerRefusesAnUnknownCardType)
{
    TOraStoredProc proc;
    proc.SetSession(m_session.get());
    proc.SetStoredProcName(kSchema + QStringLiteral(".QEL_CARD_PACK.GET_CARDS_LIST"));
    proc.Prepare();
    // The procedure is called directly with the type code ALL; Open must throw Exception rather
    // than give back a cursor.
    proc.ParamByName(QStringLiteral("PCARD_TYPE")).SetValue(QStringLiteral("ALL"));
    EXPECT_THROW(proc.Open(), Exception);
}

// The count under the register counts the rows the cards took: its formula
// over the detail row spans every card row of the built sheet.
TEST_F(CardRegisterTest, TheCardCountSpansEveryCardRow)
{
    QList<qint64> delivered;
    for (const QVariantList &row :
         m_session->Select(QStringLiteral("SELECT NAME FROM CARD WHERE DATE_DELIVERY IS NOT NULL ORDER BY NAME LIMIT 3"), {})
             .Rows)
        delivered << row.at(0).toLongLong();
    ASSERT_EQ(delivered.size(), 3);
    // Type index 0 lists delivered cards, so every card sent below stays in the register.
    m_window.SetControl("CmBoxTypeCard", 0);
    for (const int count : {1, 2, 3}) {
        SCOPED_TRACE(count);
        SendRegisterCards(delivered.mid(0, count));
        const auto report = Prepared<TEXLReestrCard>();
        QTemporaryDir out;
        ASSERT_TRUE(report->Save(out.filePath(QStringLiteral("reg.xlsx"))));
        const QJsonObject cells = ReadBack(out.filePath(QStringLiteral("reg.xlsx"))).value(QStringLiteral("cells")).toObject();
        QStringList counts;
        for (auto it = cells.begin(); it != cells.end(); ++it)
            if (it.value().toString().startsWith(QStringLiteral("=ROWS(")))
                counts << it.value().toString();
        // Cards start at row 7, so the last card row is 7 + count - 1. For three cards that is row
        // 9, and the only =ROWS formula must be =ROWS(A7:A9).
        const int last = 7 + count - 1;
        EXPECT_EQ(counts, QStringList{QStringLiteral("=ROWS(A7:A%1)").arg(last)});
        EXPECT_EQ(cells.value(QStringLiteral("A%1").arg(last)).toDouble(), double(delivered.at(count - 1)));
        // The row just past the span must not hold a card number, so the formula ends at the last
        // card and not short of it.
        EXPECT_FALSE(cells.contains(QStringLiteral("A%1").arg(last + 1)) &&
                     cells.value(QStringLiteral("A%1").arg(last + 1)).isDouble());
    }
}

// The card types read as the window's table gives them.
TEST_F(CardRegisterTest, CardTypeCaptionsAreTheTablesTexts)
{
    SetUserAppLangId(LANG_RUSSIAN);
    const QList<TCardTypeEntry> types = CardTypes();
    // Language id 0 is set again right after the read, so the Russian texts apply only to this one
    // call of CardTypes.
    SetUserAppLangId(0);
    const QStringList expected = {QString::fromUtf8("Все выданные"), QString::fromUtf8("В работе"), QString::fromUtf8("В ЧС"),
                                  QString::fromUtf8("Утерянные"), QString::fromUtf8("Не выданные")};
    ASSERT_EQ(types.size(), expected.size());
    for (int index = 0; index < expected.size(); ++index)
        EXPECT_EQ(types.at(index).Caption, expected.at(index)) << types.at(index).Code.toStdString();
}

// Reports without a period show no period line: the register, the current
// bonuses and the group history.
TEST_F(CardRegisterTest, ReportsWithoutAPeriodShowNoPeriodLine)
{
    SendRegisterCards(AllCards());
    // Both card lists are filled and both options set because the three reports are prepared one
    // after the other in the same test.
    SendCards(AllCards());
    m_window.SetControl("CmBoxTypeCard", 0);
    m_window.SetControl("RG_CrdOrderBy_Rep3", 0);
    const auto expectNoPeriod = [this](TEXLBaseReportDM &report, const char *name) {
        SCOPED_TRACE(name);
        const QString period = report.ExlReport->Dictionary().Find(QStringLiteral("DateCaption"))->Text();
        // The period caption must have text, since QString::contains with an empty string is true
        // for every cell and the check below would then fail on all of them.
        ASSERT_FALSE(period.isEmpty());
        QTemporaryDir out;
        const QString fileName = out.filePath(QStringLiteral("r.xlsx"));
        ASSERT_TRUE(report.Save(fileName));
        const QJsonObject cells = ReadBack(fileName).value(QStringLiteral("cells")).toObject();
        ASSERT_FALSE(cells.isEmpty());
        for (auto it = cells.begin(); it != cells.end(); ++it)
            EXPECT_FALSE(it.value().toString().contains(period)) << it.key().toStdString();
    };
    expectNoPeriod(*Prepared<TEXLReestrCard>(), "register");
    expectNoPeriod(*Prepared<TEXLQelCrd_CurrentBonus>(), "current bonuses");
    expectNoPeriod(*Prepared<TdmEXLQelCrd_CardGroupHistory>(), "group history");
}
