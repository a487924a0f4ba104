// The card main window on a demo database: options kept in step with the
// report parameters, the option values the modules read, the filters, the
// objects of a run ("card_sel"), the report start's refusals and clean-up,
// the client address past the client filter, and the no-clipping check.

#include "CardsWindowFixture.h"

#include "FakeConsoleHost.h"
#include "FormServerFixture.h"
#include "QuillorInterface.h"
#include "uFilesForEMail.h"
#include "uBaseFormSettings.h"
#include "uComFunctionsMarks.h"
#include "uItemID.h"

#include "OvxComponents/Edits.h"
#include "OvxComponents/ReportSettings.h"
#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "rtl/Format.h"
#include "ora/OraDataSet.h"
#include "ora/ProcRegistry.h"
#include "data/DataSource.h"
#include "vcl/Buttons.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/Graphics.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/WindowDriver.h"
#include "vcl/testing/GridChecks.h"
#include "outside/testing/ReportModeChecks.h"
#include "vcl/testing/WindowChecks.h"

#include <QImage>
#include <QTableView>
#include <QPainter>
#include <QTemporaryDir>

#include <set>

namespace {

class CardsWindowTest : public CardsWindowFixture {
protected:
    int Count(const QString &sql) { return Scalar(sql).toInt(); }
    // Marks (or unmarks) the card of the given number in a card list.
    static void MarkCard(TDataSet *cards, qint64 card, bool marked)
    {
        ASSERT_TRUE(cards->Locate(QStringLiteral("NAME"), double(card))) << card;
        SetCheckFldValue(cards->FieldByName(QStringLiteral("RCHECK")), marked);
    }
    // Four copies of every card under other numbers: a list is marked on the
    // server from 100 rows on.
    void CopyEveryCardFourTimes()
    {
        const QString columns = Scalar(QStringLiteral("SELECT group_concat(name) FROM pragma_table_info('CARD')")).toString();
        const qint64 last = Scalar(QStringLiteral("SELECT MAX(NAME) FROM CARD")).toLongLong();
        for (const int copy : {1, 2, 3, 4}) {
            m_session->Execute(
                QStringLiteral("CREATE TEMP TABLE CARD_COPY AS SELECT %1 FROM CARD WHERE NAME <= ?").arg(columns), {last});
            m_session->Execute(QStringLiteral("UPDATE CARD_COPY SET NAME = NAME + ?"), {copy * last});
            m_session->Execute(QStringLiteral("INSERT INTO CARD (%1) SELECT %1 FROM CARD_COPY").arg(columns), {});
            m_session->Execute(QStringLiteral("DROP TABLE CARD_COPY"), {});
        }
    }
    // Every value of every row the list holds, the current row last.
    static QList<QVariantList> ListContents(TDataSet *list)
    {
        QList<QVariantList> rows;
        for (int recNo = 1; recNo <= list->RecordCount(); ++recNo) {
            QVariantList row;
            for (const TField *field : list->Fields())
                row << list->FieldValueAt(recNo, field);
            rows << row;
        }
        rows << QVariantList{list->RecNo(), list->FieldByName(QStringLiteral("NAME"))->AsVariant()};
        return rows;
    }
};

// Wraps a server procedure so that each call first records the card numbers
// that a query of the temporary array gives at that moment; the procedure
// comes back at the end of the scope.
class TCardListSpy {
public:
    TCardListSpy(const char *package, const char *procedure, const char *dataType)
        : m_saved(*TOraProcRegistry::Instance().Find(QLatin1String(package), QLatin1String(procedure)))
    {
        TProcDecl spy = m_saved;
        const QString query = QStringLiteral("SELECT ID FROM X$ARRAY WHERE DATA_TYPE = '%1'").arg(QLatin1String(dataType));
        spy.Body = [this, query, body = m_saved.Body](TOraCall &call) {
            ++Calls;
            Cards.clear();
            for (const QVariantList &row : call.Query(query).Rows)
                Cards.insert(row.value(0).toLongLong());
            body(call);
        };
        TOraProcRegistry::Instance().Register(spy);
    }
    ~TCardListSpy() { TOraProcRegistry::Instance().Register(m_saved); }
    TCardListSpy(const TCardListSpy &) = delete;
    TCardListSpy &operator=(const TCardListSpy &) = delete;

    int Calls = 0;
    std::set<qint64> Cards;

private:
    TProcDecl m_saved;
};

// On first view, in both languages, the parameter page shown is the selected
// report's and the label over the report list names the page of objects.
TEST_F(CardsWindowTest, FirstViewShowsTheSelectedReportsPage)
{
    ForEachUserLanguage([this] {
        auto *w = Make();
        ExpectPagesFollowTheSelectedReport(w, w->PageControlCards);
        w->Free();
    });
}

// The two service pickers of the oil and goods turnover are each named by a
// label over them.
TEST_F(CardsWindowTest, TheServicePickersOfTheOilAndGoodsTurnoverAreLabelled)
{
    auto *w = Make();
    for (const auto &[label, picker] : {std::pair{"lblServiceOil", "edpnServiceOil"}, std::pair{"lblServiceGoods", "edpnServiceGoods"}}) {
        auto *caption = FindChildAs<TLabel>(w, QLatin1String(label));
        EXPECT_EQ(caption->FocusControl(), FindChildAs<TEditPanel>(w, QLatin1String(picker))) << label;
        EXPECT_FALSE(caption->Caption().trimmed().isEmpty());
    }
    EXPECT_NE(FindChildAs<TLabel>(w, QStringLiteral("lblServiceOil"))->Caption(),
              FindChildAs<TLabel>(w, QStringLiteral("lblServiceGoods"))->Caption());
    w->Free();
}

TEST_F(CardsWindowTest, OptionsFollowTheirParametersAcrossPages)
{
    auto *w = Make();
    EXPECT_FALSE(Param(w, "SUMAmount").toBool());
    EXPECT_EQ(Param(w, "AllowPOSType").toString(), QStringLiteral("1"));
    EXPECT_EQ(Param(w, "DSCNTRound").toInt(), 1);
    // One of the six sum boxes sets all six.
    w->ChBoxSumAmount2->SetChecked(true);
    w->ChBoxSumAmount2->OnClick(w->ChBoxSumAmount2);
    EXPECT_TRUE(Param(w, "SUMAmount").toBool());
    for (TCheckBox *box : {w->ChBoxSumAmount0, w->ChBoxSumAmount1, w->ChBoxSumAmount3, w->ChBoxSumAmount4,
                           w->ChBoxSumAmount5})
        EXPECT_TRUE(box->Checked()) << box->objectName().toStdString();
    // The second scope item on page 0 moves all four scope groups.
    w->RG_POS0->SetItemIndex(1);
    w->RG_POS0->OnClick(w->RG_POS0);
    EXPECT_EQ(Param(w, "AllowPOSType").toString(), QStringLiteral("3"));
    for (TRadioGroup *group : {w->RG_POS1, w->RG_POS2, w->RG_POS3})
        EXPECT_EQ(group->ItemIndex(), 1);
    // The rounding of page 6 reaches page 5 and the range edits' format.
    w->spnedtDscntRound2->SetValue(3);
    EXPECT_EQ(Param(w, "DSCNTRound").toInt(), 3);
    EXPECT_EQ(w->spnedtDscntRound1->Value(), 3);
    // Only totals: the address option is off limits.
    EXPECT_FALSE(w->chbTurnOverByServicingShowPOSAddress->Enabled());
    w->ChBoxTurnOverTotal->SetChecked(false);
    w->ChBoxTurnOverTotal->OnClick(w->ChBoxTurnOverTotal);
    EXPECT_TRUE(w->chbTurnOverByServicingShowPOSAddress->Enabled());
    // A range edit left above 100 keeps 100.
    w->numedtDscntRange2->SetValue(150);
    w->numedtDscntRange2->OnExit(w->numedtDscntRange2);
    EXPECT_DOUBLE_EQ(w->numedtDscntRange2->Value(), 100);
    w->Free();
}

TEST_F(CardsWindowTest, JunkInTheRoundingOfPageSixLeavesNoDecimals)
{
    auto *w = Make();
    ASSERT_TRUE(static_cast<bool>(w->spnedtDscntRound2->OnExit)) << "the page-6 rounding checks its text on exit";
    w->spnedtDscntRound2->SetValue(3);
    for (const char *text : {"", "abc"}) {
        w->spnedtDscntRound2->SetText(QLatin1String(text));
        w->spnedtDscntRound2->OnExit(w->spnedtDscntRound2);
        EXPECT_EQ(w->spnedtDscntRound2->Value(), 0) << text;
    }
    EXPECT_EQ(Param(w, "DSCNTRound").toInt(), 0);
    w->spnedtDscntRound2->SetValue(4);
    w->spnedtDscntRound2->OnExit(w->spnedtDscntRound2);
    EXPECT_EQ(w->spnedtDscntRound2->Value(), 4);
    w->Free();
}

TEST_F(CardsWindowTest, WithoutANameFieldOfItsOwnEachListNamesItsRowsByNumber)
{
    auto *w = Make();
    EXPECT_EQ(w->GetNameField(w->Q_CrdSubGroup), QStringLiteral("NAME")) << "the window's own name field first";
    w->NameField.clear();
    const std::pair<TDataSet *, QString> cases[] = {{w->OraQuery1, QStringLiteral("NAME")},
                                                    {w->OraQueryClientCards, QStringLiteral("NAME")},
                                                    {w->Q_SubGroupItems, QStringLiteral("NAME")},
                                                    {w->Q_CrdSubGroup, QStringLiteral("ID_SUBGROUP")},
                                                    {w->OraQueryClient, QString()},
                                                    {w->Q_CrdGroup, QString()}};
    for (const auto &[query, field] : cases)
        EXPECT_EQ(w->GetNameField(query), field) << query->objectName().toStdString();
    w->Free();
}

TEST_F(CardsWindowTest, TheClientListReportsEachClientsCardsUnderIt)
{
    auto *w = Make();
    w->PageControlCards->SelectPage(w->TS_CLNT);
    ASSERT_FALSE(w->OraQueryClientCards->IsEmpty());
    const QString client = w->OraQueryClient->FieldByName(QStringLiteral("Caption"))->AsString();
    const QString card = w->OraQueryClientCards->FieldByName(QStringLiteral("NAME"))->AsString();
    const QStringList clients = GridReportCells(w, w->DBGridClient);
    EXPECT_TRUE(clients.contains(client)) << clients.join(u'|').toStdString();
    EXPECT_TRUE(clients.contains(card)) << clients.join(u'|').toStdString();
    const QStringList cards = GridReportCells(w, w->DBGridCardClient);
    EXPECT_TRUE(cards.contains(card));
    EXPECT_FALSE(cards.contains(client)) << "the client cards report themselves";
    w->Free();
}

TEST_F(CardsWindowTest, EveryClientRowIsCaptionedByItsNumberAndName)
{
    auto *w = Make();
    TDataSet *clients = w->OraQueryClient;
    ASSERT_FALSE(clients->IsEmpty());
    const TField *caption = clients->FieldByName(QStringLiteral("Caption"));
    const TField *id = clients->FieldByName(QStringLiteral("ID"));
    const TField *name = clients->FieldByName(QStringLiteral("NAME"));
    for (int recNo = 1; recNo <= clients->RecordCount(); ++recNo) {
        const QString expected = QStringLiteral("[") + FloatToStr(clients->FieldValueAt(recNo, id).toDouble())
                                 + QStringLiteral("] ") + clients->FieldValueAt(recNo, name).toString();
        EXPECT_EQ(clients->FieldValueAt(recNo, caption).toString(), expected) << recNo;
    }
    w->Free();
}

TEST_F(CardsWindowTest, EveryCardItemOfARunCarriesItsCardsValues)
{
    auto *w = Make();
    TDataSet *cards = w->OraQuery1;
    w->PrepareReportObjects();
    ASSERT_EQ(w->FCardItems->Count(), cards->RecordCount());
    const auto at = [cards](int recNo, const char *name) {
        return cards->FieldValueAt(recNo, cards->FieldByName(QLatin1String(name)));
    };
    QSet<QString> schemes;
    for (int recNo = 1; recNo <= cards->RecordCount(); ++recNo) {
        SCOPED_TRACE(recNo);
        const QVariantList ids = w->FCardItems->GetItem(recNo - 1)->ID().toList();
        ASSERT_EQ(ids.size(), 11);
        EXPECT_EQ(ids.at(0).toDouble(), at(recNo, "NAME").toDouble());
        EXPECT_EQ(ids.at(1).toDouble(), at(recNo, "CLIENT_ID").toDouble());
        EXPECT_EQ(ids.at(2).toString(), at(recNo, "CARRIER").toString());
        EXPECT_EQ(ids.at(3).toString(), at(recNo, "QEL_TYPE").toString());
        EXPECT_EQ(ids.at(4).toString(), at(recNo, "QEL_TYPE_NAME").toString());
        EXPECT_EQ(ids.at(5).toDouble(), -1.0);
        EXPECT_EQ(ids.at(7).toDouble(), at(recNo, "MAX_BONUS").toDouble());
        EXPECT_EQ(ids.at(10).toDouble(), at(recNo, "DISCONT_PERCENT").toDouble());
        schemes.insert(ids.at(3).toString());
    }
    // Cards of several schemes, in no order of theirs.
    EXPECT_GE(schemes.size(), 2);
    w->Free();
}

TEST_F(CardsWindowTest, TheModulesReadTheOptionControlsByName)
{
    auto *w = Make();
    struct TCase {
        const char *Control;
        QVariant Expected;
    };
    w->CmBoxTypeCard->SetItemIndex(4);
    w->RG_CrdOrderBy_Rep3->SetItemIndex(1);
    const TCase cases[] = {{"CmBoxTypeCard", 4},           {"RG_CrdOrderBy_Rep3", 1},
                           {"ChBoxClientDetail1", false},  {"chkRealizedTurnoverBonus", false},
                           {"chkRealizedTurnoverBonus0", false}, {"chbDetailServices", false},
                           {"numedtDscntRange1", 0.0},     {"numedtDscntRange2", 100.0},
                           {"numedtDscntRangeB12", 0.0},   {"numedtDscntRangeE12", 100.0}};
    for (const TCase &c : cases)
        EXPECT_EQ(w->ControlValue(QLatin1String(c.Control)), c.Expected) << c.Control;
    EXPECT_EQ(w->GetCardTypeCode(), QStringLiteral("FREE"));
    try {
        w->ControlValue(QStringLiteral("NoSuchBox"));
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("TFrm_Cards.ControlValue"))) << e.what();
    }
    w->Free();
}

TEST_F(CardsWindowTest, FiltersJoinTheTermsOfTheirGroups)
{
    auto *w = Make();
    EXPECT_TRUE(w->OraQuery1->Filter().isEmpty());
    w->SelectionBox_Clnt->SetItemIndex(0);
    w->SelectionBoxClick(w->SelectionBox_Clnt);
    EXPECT_EQ(w->OraQuery1->Filter(), QStringLiteral("WHO = 1"));
    w->SelectionBox_Crd->SetItemIndex(1);
    w->SelectionBoxClick(w->SelectionBox_Crd);
    EXPECT_EQ(w->OraQuery1->Filter(), QStringLiteral("ID_CARD_STATE <> 1 AND WHO = 1"));
    // On the client page the client kind filters the clients, not their cards.
    w->PageControlCards->SelectPage(w->TS_CLNT);
    EXPECT_EQ(w->OraQueryClient->Filter(), QStringLiteral("WHO = 1"));
    EXPECT_EQ(w->OraQueryClientCards->Filter(), QStringLiteral("ID_CARD_STATE <> 1"));
    EXPECT_EQ(w->CurrentDataSet(), w->OraQueryClientCards);
    w->Free();
}

TEST_F(CardsWindowTest, TheObjectsOfARunAreSentAndClearedByTheNextOne)
{
    auto *w = Make();
    const int cards = Count(QStringLiteral("SELECT COUNT(*) FROM CARD"));
    TDataSet *objects = w->GetObjectsDataSet(w->OraQuery1, 1);
    EXPECT_EQ(objects, w->vtTempDS);
    EXPECT_EQ(w->vtTempDS->RecordCount(), cards);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QEL.X$ARRAY WHERE DATA_TYPE = 'card_sel'")), cards);
    w->vtTempDS->First();
    EXPECT_EQ(w->vtTempDS->FieldByName(QStringLiteral("RCHECK"))->AsString(), QStringLiteral("+"));
    EXPECT_DOUBLE_EQ(w->vtTempDS->FieldByName(QStringLiteral("ID_GROUP"))->AsFloat(), -1);
    EXPECT_TRUE(w->vtTempDS->FieldByName(QStringLiteral("Group_Name"))->AsString().isEmpty());
    // The current row alone.
    w->OraQuery1->First();
    w->GetObjectsDataSet(w->OraQuery1, 0);
    EXPECT_EQ(w->vtTempDS->RecordCount(), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QEL.X$ARRAY WHERE DATA_TYPE = 'card_sel'")), 1);
    w->Free();
}

// The objects of a run are gathered as a whole: the table and "card_sel"
// hold what a walk writing a card at a time wrote, value for value and in
// the list's order (a local order, a run's filter of the marked cards, the
// current card alone, the client page's cards), and the list neither moves
// nor runs its scroll handlers meanwhile.
TEST_F(CardsWindowTest, TheObjectsOfARunAreWhatACardByCardWalkWrote)
{
    const QList<qint64> cards = [this] {
        QList<qint64> numbers;
        for (const QVariantList &row :
             m_session->Select(QStringLiteral("SELECT NAME FROM CARD ORDER BY NAME LIMIT 3"), {}).Rows)
            numbers << row.at(0).toLongLong();
        return numbers;
    }();
    ASSERT_EQ(cards.size(), 3);
    // Expiry dates: none, and two different ones.
    m_session->Execute(QStringLiteral("UPDATE CARD SET EXPIRY_DATE = NULL WHERE NAME = ?"), {cards.at(0)});
    m_session->Execute(QStringLiteral("UPDATE CARD SET EXPIRY_DATE = '2027-05-31 00:00:00' WHERE NAME = ?"), {cards.at(1)});
    auto *w = Make();
    w->OraQuery1->Refresh();
    for (const qint64 card : cards)
        MarkCard(w->OraQuery1, card, true);
    int scrolls = 0;
    const TEvent<TDataSet *> scrolled = w->OraQuery1->AfterScroll;
    w->OraQuery1->AfterScroll = TEvent<TDataSet *>(w, [&scrolls, scrolled](TDataSet *dataSet) {
        ++scrolls;
        scrolled(dataSet);
    });
    struct TCase {
        const char *Name;
        std::function<TDataSet *()> Arrange;
        int AllRecords;
    };
    const TCase cases[] = {
        {"every card in a local order",
         [w] {
             w->OraQuery1->SetIndexFieldNames(QStringLiteral("CLIENT_ID;CARRIER"));
             w->OraQuery1->Locate(QStringLiteral("NAME"), double(1000));
             return w->OraQuery1;
         },
         1},
        {"the marked cards of a run",
         [w] {
             w->OraQuery1->SetFilter(QStringLiteral("RCHECK = '+'"));
             w->OraQuery1->SetFiltered(true);
             w->OraQuery1->Last();
             return w->OraQuery1;
         },
         1},
        {"the current card alone", [w] { return w->OraQuery1; }, 0},
        {"the cards of a client",
         [w] {
             w->PageControlCards->SelectPage(w->TS_CLNT);
             return w->OraQueryClientCards;
         },
         1},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TDataSet *list = c.Arrange();
        const TBookmark place = list->GetBookmark();
        scrolls = 0;
        w->GetObjectsDataSet(list, c.AllRecords);
        EXPECT_EQ(scrolls, 0);
        EXPECT_TRUE(list->GetBookmark() == place);
        ExpectObjectsAsCardByCard(w, [&](const TCardVisit &visit) {
            if (c.AllRecords)
                EveryShownCard(list, visit);
            else
                visit(list, -1, QString());
        });
    }
    w->Free();
    m_session->Rollback();
}

// Every list fetches all its rows, so the select-all tool, marking on the
// server, refreshes the card list in place: it stays on its card.
TEST_F(CardsWindowTest, TheSelectAllToolRefreshesTheCardListInPlace)
{
    CopyEveryCardFourTimes();
    auto *w = Make();
    for (TOraQuery *query : {w->OraQuery1, w->OraQueryClient, w->OraQueryClientCards, w->Q_CrdGroup, w->Q_CrdSubGroup,
                             w->Q_SubGroupItems})
        EXPECT_TRUE(query->FetchAll()) << query->Name().toStdString();
    ASSERT_GE(w->OraQuery1->RecordCount(), 100) << "the list is marked on the server from 100 rows on";
    w->OraQuery1->SetRecNo(50);
    const double card = w->OraQuery1->FieldByName(QStringLiteral("NAME"))->AsFloat();
    w->CheckAllRecords(w->DBGridCards);
    EXPECT_EQ(w->OraQuery1->FieldByName(QStringLiteral("NAME"))->AsFloat(), card);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QEL.X$ORDER_LINES_REPORT WHERE NAME_QUERY = 'OraQuery1'")),
              w->OraQuery1->RecordCount());
    w->OraQuery1->SetFilter(QStringLiteral("RCHECK = '-'"));
    w->OraQuery1->SetFiltered(true);
    EXPECT_TRUE(w->OraQuery1->IsEmpty());
    w->Free();
    m_session->Rollback();
}

// A marking statement on the server changes only the marks: the card list
// takes the marks a new fetch would give it without fetching again (select
// all, and invert over a list of mixed marks), or fetches again where its
// server selection is gone (unselect all). Either way it then equals the list
// fetched anew: the same rows, values and marks, the same current card.
TEST_F(CardsWindowTest, MarkingOnTheServerLeavesTheListAsAFetchGivesIt)
{
    CopyEveryCardFourTimes();
    auto *w = Make();
    TOraQuery *list = w->OraQuery1;
    ASSERT_GE(list->RecordCount(), 100);
    int fetches = 0;
    list->AfterRefresh = TEvent<TDataSet *>(&fetches, [&](TDataSet *) { ++fetches; });
    // Some cards lose their server mark behind the list's back; the list fetched again shows them unmarked.
    const auto unmarkSome = [&] {
        m_session->Execute(QStringLiteral("DELETE FROM QEL.X$ORDER_LINES_REPORT WHERE NAME_QUERY = 'OraQuery1' AND "
                                          "ROWID_QUERY IN (SELECT ROWID_QUERY FROM QEL.V_QEL_CARD WHERE NAME % 7 = 0)"),
                           {});
        list->Refresh();
    };
    struct TStep {
        const char *Name;
        std::function<void()> Arrange;
        std::function<void()> Mark;
        int Fetches;
    };
    const TStep steps[] = {
        {"select all", [] {}, [&] { w->CheckAllRecords(w->DBGridCards); }, 0},
        {"invert a list of mixed marks", unmarkSome, [&] { w->InvertCheckRecords(w->DBGridCards); }, 0},
        {"select all again", [] {}, [&] { w->CheckAllRecords(w->DBGridCards); }, 0},
        {"unselect all", [] {}, [&] { w->UnCheckAllRecords(w->DBGridCards); }, 1},
    };
    for (const TStep &step : steps) {
        SCOPED_TRACE(step.Name);
        step.Arrange();
        list->SetRecNo(57);
        const QList<QVariantList> before = ListContents(list);
        fetches = 0;
        step.Mark();
        EXPECT_EQ(fetches, step.Fetches);
        const QList<QVariantList> marked = ListContents(list);
        EXPECT_EQ(marked.last(), before.last()) << "the current card stays";
        list->Refresh();
        EXPECT_EQ(marked, ListContents(list));
        EXPECT_NE(marked, before) << "the marks changed";
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QEL.X$ORDER_LINES_REPORT WHERE NAME_QUERY = 'OraQuery1'")), 0);
    w->Free();
    m_session->Rollback();
}

TEST_F(CardsWindowTest, TheReportStartRefusesReversedRangesAndClearsItsListsAfterAFailure)
{
    auto *w = Make();
    w->GetObjectsDataSet(w->OraQuery1, 1);
    w->numedtDscntRange1->SetValue(10);
    w->numedtDscntRange2->SetValue(10);
    EXPECT_FALSE(RunEntry(w, 5));
    ASSERT_GE(m_sink.Count(), 1);
    EXPECT_TRUE(m_sink.Last().Text.startsWith(ResStr(rrstr_fmt_IncorrectSpan).section(u'%', 0, 0)));
    w->numedtDscntRangeB12->SetValue(50);
    w->numedtDscntRangeE12->SetValue(20);
    EXPECT_FALSE(RunEntry(w, 12));
    // A failing main procedure: the error passes on and the sent lists are cleared.
    TProcDecl failing = *TOraProcRegistry::Instance().Find(QStringLiteral("QEL_CARD_PACK"), QStringLiteral("GET_CARDS_LIST"));
    const TProcDecl saved = failing;
    failing.Body = [](TOraCall &call) { call.Fail(QStringLiteral("no cards today")); };
    TOraProcRegistry::Instance().Register(failing);
    w->CheckAllRecords(w->DBGridCards);
    EXPECT_ANY_THROW(RunEntry(w, 7));
    TOraProcRegistry::Instance().Register(saved);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QEL.X$ARRAY WHERE DATA_TYPE <> 'card_sel'")), 0);
    w->Free();
}

TEST_F(CardsWindowTest, TheClientAddressIsReadPastTheClientFilterWithoutMovingTheClients)
{
    auto *w = Make();
    const QVariant client = m_session->Select(QStringLiteral("SELECT MIN(CLIENT_ID) FROM CARD"), {}).Rows.value(0).value(0);
    m_session->Execute(QStringLiteral("UPDATE CLIENT SET E_MAIL = 'resting@example.org', IN_WORK = 0 WHERE ID = ?"), {client});
    w->OraQueryClient->Refresh();
    // The client list shows clients in work only; the resting client's card still gets its address.
    w->PageControlCards->SelectPage(w->TS_CLNT);
    w->SelectionBox_ClntInWork->SetItemIndex(0);
    w->SelectionBoxClick(w->SelectionBox_ClntInWork);
    w->PageControlCards->SelectPage(w->TS_CRD);
    const QVariant before = w->OraQueryClient->FieldByName(QStringLiteral("ID"))->AsVariant();
    ASSERT_TRUE(w->OraQuery1->Locate(QStringLiteral("CLIENT_ID"), client));
    QString address;
    w->GetEMailFromFields(w->OraQuery1, address);
    EXPECT_EQ(address, QStringLiteral("resting@example.org"));
    EXPECT_EQ(w->OraQueryClient->FieldByName(QStringLiteral("ID"))->AsVariant(), before);
    // The card's own address is not provided.
    w->rdgrpEMail->SetItemIndex(0);
    const int boxes = m_sink.Count();
    w->GetEMailFromFields(w->OraQuery1, address);
    EXPECT_TRUE(address.isEmpty());
    EXPECT_EQ(m_sink.Count(), boxes + 1);
    w->Free();
    m_session->Rollback();
}

// A per-record run (each marked card in turn, as the per-record e-mail runs
// do) sends the register only the card being run; a whole run sends every
// marked card.
TEST_F(CardsWindowTest, TheRegisterOfAPerRecordRunHoldsOnlyTheCardBeingRun)
{
    TProcDecl spy = *TOraProcRegistry::Instance().Find(QStringLiteral("QEL_CARD_PACK"), QStringLiteral("GET_CARDS_LIST"));
    const TProcDecl saved = spy;
    QList<qint64> sent;
    const TProcBody body = spy.Body;
    spy.Body = [&sent, body](TOraCall &call) {
        sent.clear();
        for (const QVariantList &row :
             call.Query(QStringLiteral("SELECT ID FROM X$ARRAY WHERE DATA_TYPE = 'CARD' ORDER BY ID")).Rows)
            sent << row.value(0).toLongLong();
        body(call);
    };
    TOraProcRegistry::Instance().Register(spy);
    auto *w = Make();
    w->CheckAllRecords(w->DBGridCards);
    const int cards = Count(QStringLiteral("SELECT COUNT(*) FROM CARD"));
    w->OraQuery1->Last();
    const qint64 last = qint64(w->OraQuery1->FieldByName(QStringLiteral("NAME"))->AsFloat());
    w->GetObjectsDataSet(w->OraQuery1, 0);
    EXPECT_TRUE(RunEntry(w, 7));
    EXPECT_EQ(sent, QList<qint64>{last});
    w->GetObjectsDataSet(w->OraQuery1, 1);
    EXPECT_TRUE(RunEntry(w, 7));
    EXPECT_EQ(sent.size(), cards);
    TOraProcRegistry::Instance().Register(saved);
    w->Free();
}

// A run from the client page reports the cards marked among the client's
// cards: the marked-cards test, "card_sel" and the register's card list all
// follow that list, whatever is marked on the card page.
TEST_F(CardsWindowTest, ARunFromTheClientPageReportsTheCardsMarkedThere)
{
    const TOraRowSet owner = m_session->Select(
        QStringLiteral("SELECT CLIENT_ID, MIN(NAME), MAX(NAME) FROM V_QEL_CARD GROUP BY CLIENT_ID, WHO "
                       "HAVING COUNT(*) >= 2 ORDER BY 1 LIMIT 1"),
        {});
    ASSERT_EQ(owner.Rows.size(), 1);
    const QVariant client = owner.Rows.at(0).at(0);
    const qint64 chosen = owner.Rows.at(0).at(1).toLongLong(), left = owner.Rows.at(0).at(2).toLongLong();
    QList<qint64> others;
    for (const QVariantList &row :
         m_session->Select(QStringLiteral("SELECT NAME FROM V_QEL_CARD WHERE CLIENT_ID <> ? ORDER BY NAME LIMIT 2"), {client})
             .Rows)
        others << row.at(0).toLongLong();
    ASSERT_EQ(others.size(), 2);

    auto *w = Make();
    // Each run starts well after the one before.
    w->Now = [at = QDateTime::currentDateTime()]() mutable { return at = at.addSecs(10); };
    for (const qint64 card : others)
        MarkCard(w->OraQuery1, card, true);
    w->PageControlCards->SelectPage(w->TS_CLNT);
    ASSERT_TRUE(w->OraQueryClient->Locate(QStringLiteral("ID"), client));
    MarkCard(w->OraQueryClientCards, chosen, true);
    MarkCard(w->OraQueryClientCards, left, false);
    // The window's caption names the current card of the client.
    EXPECT_EQ(w->sttxtTopPanel->Caption(), w->OraQueryClientCards->FieldByName(QStringLiteral("NAME"))->DisplayText());
    EXPECT_EQ(w->OraQueryClientCards->FieldByName(QStringLiteral("NAME"))->AsFloat(), double(left));

    QTemporaryDir out;
    w->ReportSettings1->SetMode(rmdSave);
    w->ReportSettings1->SetSaveFolder(out.path());
    w->MainPageControl->SetActivePageIndex(1);
    for (const int entry : {0, 7})
        w->RepItemBox->SetChecked(entry, true);
    TCardListSpy objects("QEL_CARD_PACK", "GET_CARD_TRN", "card_sel");
    TCardListSpy register_("QEL_CARD_PACK", "GET_CARDS_LIST", "CARD");
    w->RunReports();
    EXPECT_EQ(objects.Calls, 1);
    EXPECT_EQ(objects.Cards, std::set<qint64>{chosen});
    EXPECT_EQ(register_.Calls, 1);
    EXPECT_EQ(register_.Cards, std::set<qint64>{chosen});
    EXPECT_EQ(w->PageControlCards->ActivePage(), w->TS_CLNT);

    // Nothing marked among the client's cards: no run, though the card page has marked cards.
    MarkCard(w->OraQueryClientCards, chosen, false);
    const int boxes = m_sink.Count();
    w->RunReports();
    ASSERT_GT(m_sink.Count(), boxes);
    EXPECT_EQ(m_sink.Last().Text, ResStr(rstr_msg_RecForRepsIsNotSel));
    EXPECT_EQ(objects.Calls, 1);
    EXPECT_EQ(register_.Calls, 1);
    w->Free();
}

TEST_F(CardsWindowTest, NothingIsClipped)
{
    ForEachUserLanguage([this] {
        auto *w = Make();
        for (TTabSheet *page : {w->TS_CRD, w->TS_CLNT, w->TS_GRCRD}) {
            w->PageControlCards->SelectPage(page);
            ExpectNothingClipped(w);
        }
        w->MainPageControl->SetActivePageIndex(1);
        for (int page = 0; page < kCardsReportCount; ++page) {
            w->SetActiveParamPage(page);
            ExpectNothingClipped(w);
        }
        // Every output mode the window allows shows its own settings rows.
        ExpectNothingClippedInEveryMode(w, w->ReportSettings1);
        w->Free();
    });
}

// Every grid of the window shows the titles of its fields' labels, in the
// user's language, with the mark column first and in view at the opening size.
TEST_F(CardsWindowTest, GridTitlesAreReadableWithTheMarkColumnInView)
{
    struct TGridCase {
        TDBGrid *TFrm_Cards::*Grid;
        TTabSheet *TFrm_Cards::*Page;
        QStringList Ru;
        QStringList En;
    };
    const QStringList cardsRu{"В отчет", "Гр. номер", "№ Клиента", "Держатель", "Состояние", "Дата выдачи"};
    const QStringList cardsEn{"Report", "Card no.", "Client no.", "Holder", "State", "Issued on"};
    const TGridCase cases[] = {
        {&TFrm_Cards::DBGridCards, &TFrm_Cards::TS_CRD, cardsRu, cardsEn},
        {&TFrm_Cards::DBGridClient, &TFrm_Cards::TS_CLNT, {"[№ Клиента] Название", "Эл. адрес"},
         {"[Client no.] Name", "E-mail"}},
        {&TFrm_Cards::DBGridCardClient, &TFrm_Cards::TS_CLNT, cardsRu, cardsEn},
        {&TFrm_Cards::DBGrid_CrdGroup, &TFrm_Cards::TS_GRCRD, {"№ Группы", "Название"}, {"Group no.", "Name"}},
        {&TFrm_Cards::DBGrid_SubGroup, &TFrm_Cards::TS_GRCRD, {"В отчет", "№ Подгруппы", "Название подгруппы"},
         {"Report", "Subgroup no.", "Subgroup name"}},
        {&TFrm_Cards::DBGrid_SubGroupItems, &TFrm_Cards::TS_GRCRD,
         {"В отчет", "Гр. номер", "№ Клиента", "Состояние", "Держатель"},
         {"Report", "Card no.", "Client no.", "State", "Holder"}},
    };
    ForEachUserLanguage([this, &cases] {
        auto *w = Make();
        for (const TGridCase &c : cases) {
            w->PageControlCards->SelectPage(w->*c.Page);
            ExpectGridTitles(w->*c.Grid, c.Ru, c.En);
        }
        ExpectReadableGridTitles(w);
        w->Free();
    });
}

// The top strip keeps the objects' caption ("Гр. номер") apart from the current
// object's text: a line between them with a gap on each side.
TEST_F(CardsWindowTest, TopStripSeparatesTheCaptionFromTheValue)
{
    ForEachUserLanguage([this] {
        auto *w = Make();
        w->TopPanel->SetVisible(true);
        w->UpdateTopPanel();
        ASSERT_EQ(w->sttxtTopPanelL->Caption(), w->OraQuery1->FieldByName(QStringLiteral("NAME"))->DisplayName());
        ASSERT_FALSE(w->sttxtTopPanel->Caption().isEmpty());
        ASSERT_NE(w->bvlTopPanel, nullptr);
        const QRect label = w->sttxtTopPanelL->Widget()->geometry();
        const QRect line = w->bvlTopPanel->Widget()->geometry();
        const QRect value = w->sttxtTopPanel->Widget()->geometry();
        EXPECT_TRUE(w->bvlTopPanel->Widget()->isVisible());
        EXPECT_GT(line.left(), label.right() + 1) << "a gap between the caption and the line";
        EXPECT_GT(value.left(), line.right() + 1) << "a gap between the line and the value";
        w->Free();
    });
}

// --- grid colours and detail panels -----------------------------------------------------

// The brush a grid's drawing handler takes for a cell of the current row, and
// the colour the cell's corner gets.
struct TDrawnCell {
    QColor Brush;
    QColor Corner;
};
TDrawnCell DrawCell(TDBGrid *grid, const QString &fieldName, TGridDrawState state)
{
    TColumn *column = nullptr;
    for (int i = 0; i < grid->Columns()->Count() && !column; ++i)
        if (TColumn *c = grid->Columns()->Items(i); c->Field() && c->Field()->FieldName() == fieldName)
            column = c;
    EXPECT_NE(column, nullptr) << fieldName.toStdString();
    QImage image(40, 16, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    if (column && grid->OnDrawColumnCell)
        grid->OnDrawColumnCell(grid, &painter, QRect(0, 0, 40, 16), 0, column, state);
    const QColor brush = painter.brush().style() == Qt::NoBrush ? QColor() : painter.brush().color();
    painter.end();
    return {brush, image.pixelColor(39, 15)};
}

TEST(CardsGridColours, CardClientAndGroupRowsTakeTheirColours)
{
    TClientDataSet data;
    data.FieldDefs().Add(QStringLiteral("ID_CARD_STATE"), ftFloat);
    data.FieldDefs().Add(QStringLiteral("IN_WORK"), ftFloat);
    data.CreateDataSet();
    TDataSource source;
    source.SetDataSet(&data);
    TDBGrid grid;
    grid.SetDataSource(&source);
    const TColor pink = 0x00C7C7E9, beige = 0x00BECDD1;
    EXPECT_EQ(ColorToQColor(pink), QColor(233, 199, 199));
    EXPECT_EQ(ColorToQColor(beige), QColor(209, 205, 190));
    EXPECT_EQ(TFrm_Cards::CardCellBrush(&grid, 0), clBtnFace) << "empty";
    EXPECT_EQ(TFrm_Cards::ClientCellBrush(&grid, 0), clBtnFace) << "empty";
    EXPECT_EQ(TFrm_Cards::GroupCellBrush(&grid, 0), clBtnFace) << "empty";
    EXPECT_EQ(TFrm_Cards::CardCellBrush(&grid, gdSelected), clHighlight) << "a selected cell keeps the default";
    const struct {
        QVariant Value;
        TGridDrawState State;
        TColor Card;   // the value as a card's state
        TColor Client; // the value as a client's work state
    } cases[] = {
        {1, 0, clWindow, clWindow},          {2, 0, pink, clWindow},           {3, 0, beige, clWindow},
        {4, 0, clBtnFace, clWindow},         {100, 0, clBtnFace, clWindow},    {0, 0, clWindow, beige},
        {QVariant(), 0, clWindow, clWindow}, {2, gdSelected, clHighlight, clHighlight},
        {0, gdSelected | gdFocused, clHighlight, clHighlight},
    };
    for (const auto &c : cases) {
        data.EmptyDataSet();
        data.AppendRecord({c.Value, c.Value});
        EXPECT_EQ(TFrm_Cards::CardCellBrush(&grid, c.State), c.Card) << c.Value.toString().toStdString();
        EXPECT_EQ(TFrm_Cards::ClientCellBrush(&grid, c.State), c.Client) << c.Value.toString().toStdString();
        EXPECT_EQ(TFrm_Cards::GroupCellBrush(&grid, c.State), c.State ? clHighlight : clWindow);
    }
}

TEST_F(CardsWindowTest, ListGridsDrawTheirRowsOnTheirColours)
{
    auto *w = Make();
    // Card lists: each card of the demo data on the colour of its state.
    const QList<QVariantList> states =
        m_session->Select(QStringLiteral("SELECT DISTINCT ID_CARD_STATE FROM CARD ORDER BY 1"), {}).Rows;
    ASSERT_GE(states.size(), 3);
    for (const QVariantList &row : states) {
        ASSERT_TRUE(w->OraQuery1->Locate(QStringLiteral("ID_CARD_STATE"), row[0]));
        const TColor expected = TFrm_Cards::CardCellBrush(w->DBGridCards, 0);
        const TDrawnCell cell = DrawCell(w->DBGridCards, QStringLiteral("NAME"), 0);
        EXPECT_EQ(cell.Brush, ColorToQColor(expected)) << row[0].toInt();
        EXPECT_EQ(cell.Corner, ColorToQColor(expected)) << row[0].toInt();
    }
    ASSERT_TRUE(w->OraQuery1->Locate(QStringLiteral("ID_CARD_STATE"), 2));
    EXPECT_EQ(DrawCell(w->DBGridCards, QStringLiteral("NAME"), 0).Brush, QColor(233, 199, 199));
    EXPECT_EQ(DrawCell(w->DBGridCards, QStringLiteral("NAME"), gdSelected).Brush, ColorToQColor(clHighlight));
    // The mark column keeps the base form's check box.
    EXPECT_EQ(DrawCell(w->DBGridCards, QStringLiteral("RCHECK"), 0).Corner, ColorToQColor(clMainBackground));

    // The client list by the client's work state; the client cards as the cards.
    w->PageControlCards->SelectPage(w->TS_CLNT);
    ASSERT_TRUE(w->OraQueryClient->Locate(QStringLiteral("IN_WORK"), 0)) << "the demo data has a client out of work";
    EXPECT_EQ(DrawCell(w->DBGridClient, QStringLiteral("Caption"), 0).Brush, QColor(209, 205, 190));
    ASSERT_TRUE(w->OraQueryClient->Locate(QStringLiteral("IN_WORK"), 1));
    EXPECT_EQ(DrawCell(w->DBGridClient, QStringLiteral("Caption"), 0).Brush, ColorToQColor(clWindow));
    ASSERT_FALSE(w->OraQueryClientCards->IsEmpty()) << "the client in work holds cards";
    EXPECT_EQ(DrawCell(w->DBGridCardClient, QStringLiteral("NAME"), 0).Brush,
              ColorToQColor(TFrm_Cards::CardCellBrush(w->DBGridCardClient, 0)));
    w->OraQueryClientCards->SetFilter(QStringLiteral("NAME < 0"));
    w->OraQueryClientCards->SetFiltered(true);
    EXPECT_EQ(DrawCell(w->DBGridCardClient, QStringLiteral("NAME"), 0).Brush, ColorToQColor(clBtnFace));

    // The group page: groups and sub-groups plain, their cards as the cards.
    w->PageControlCards->SelectPage(w->TS_GRCRD);
    for (TDBGrid *grid : {w->DBGrid_CrdGroup, w->DBGrid_SubGroup}) {
        ASSERT_FALSE(grid->DataSet()->IsEmpty()) << grid->Name().toStdString();
        TColumn *shown = grid->Columns()->Count() > 1 ? grid->Columns()->Items(1) : nullptr;
        ASSERT_TRUE(shown && shown->Field());
        EXPECT_EQ(DrawCell(grid, shown->Field()->FieldName(), 0).Brush, ColorToQColor(clWindow)) << grid->Name().toStdString();
        EXPECT_EQ(DrawCell(grid, shown->Field()->FieldName(), gdSelected).Brush, ColorToQColor(clHighlight));
    }
    ASSERT_FALSE(w->Q_SubGroupItems->IsEmpty());
    EXPECT_EQ(DrawCell(w->DBGrid_SubGroupItems, QStringLiteral("NAME"), 0).Brush,
              ColorToQColor(TFrm_Cards::CardCellBrush(w->DBGrid_SubGroupItems, 0)));
    w->Free();
}

TEST_F(CardsWindowTest, DetailPanelsStartCollapsedAndFollowTheCard)
{
    ForEachUserLanguage([this] {
        auto *w = Make();
        const QList<QPair<TPanel *, TDBGrid *>> panels = {{w->PanelCrd_Detail1, w->DBGridCards},
                                                         {w->PanelCrd_Detail2, w->DBGridCardClient}};
        for (int number : {1, 2}) {
            const TCardDetailPanel &detail = w->DetailPanel(number);
            TTopControlPanel *strip = w->DetailStrip(number);
            ASSERT_NE(strip, nullptr);
            EXPECT_EQ(detail.Panel, panels[number - 1].first);
            EXPECT_EQ(detail.Panel->Parent(), panels[number - 1].second->Parent()) << "under its own card list";
            EXPECT_EQ(strip->Caption(), ResStr(rstr_Information));
            EXPECT_EQ(strip->Hint(), ResStr(rstr_DetailInfoToCard));
            EXPECT_FALSE(strip->Expanded()) << number;
            EXPECT_FALSE(detail.Body->Visible()) << number;
            strip->ControlButton->Click();
            EXPECT_TRUE(strip->Expanded());
            EXPECT_TRUE(detail.Body->Visible());
        }
        // The middle figure: the previous month's bonus for the scheme of
        // kind 3, the discount percent for the others.
        const TCardDetailPanel &cards = w->DetailPanel(1);
        for (const auto &[type, label, field] : {std::tuple{3, ResStr(rstr_BonusPrevMonth), "OLD_BONUS"},
                                                 std::tuple{2, ResStr(rstr_DiscountPercent), "DISCONT_PERCENT"}}) {
            ASSERT_TRUE(w->OraQuery1->Locate(QStringLiteral("QEL_TYPE"), type)) << type;
            EXPECT_EQ(cards.MiddleLabel->Caption(), label + QStringLiteral(" :"));
            EXPECT_EQ(cards.Middle->DataField(), QLatin1String(field));
            EXPECT_EQ(cards.SchemeName->Text(), w->OraQuery1->FieldByName(QStringLiteral("QEL_TYPE_NAME"))->DisplayText());
        }
        for (TTabSheet *page : {w->TS_CRD, w->TS_CLNT}) {
            w->PageControlCards->SelectPage(page);
            ExpectNothingClipped(w);
        }
        w->Free();
    });
}

// The middle caption of the detail panel follows the language variable
// switched while the window is open, at the list's next move.
TEST_F(CardsWindowTest, TheDetailPanelsMiddleCaptionFollowsALanguageSwitch)
{
    // The variable as it was, back at the end.
    struct TLanguageVariable {
        const bool WasSet = qEnvironmentVariableIsSet("QEL_LANG");
        const QByteArray Before = qgetenv("QEL_LANG");
        ~TLanguageVariable() { WasSet ? qputenv("QEL_LANG", Before) : qunsetenv("QEL_LANG"); }
    } const variable;
    qputenv("QEL_LANG", "ru");
    auto *w = Make();
    const TCardDetailPanel &cards = w->DetailPanel(1);
    TField *name = w->OraQuery1->FieldByName(QStringLiteral("NAME"));
    // Each step moves from the last card to the first of a kind: the same
    // kind as before in another language, too.
    const std::tuple<const char *, int, const TResString *> steps[] = {{"ru", 3, &rstr_BonusPrevMonth},
                                                                       {"en", 3, &rstr_BonusPrevMonth},
                                                                       {"en", 2, &rstr_DiscountPercent},
                                                                       {"ru", 2, &rstr_DiscountPercent}};
    for (const auto &[lang, type, middle] : steps) {
        SCOPED_TRACE(std::string(lang) + " " + std::to_string(type));
        qputenv("QEL_LANG", lang);
        w->OraQuery1->Last();
        ASSERT_TRUE(w->OraQuery1->Locate(QStringLiteral("QEL_TYPE"), type));
        ASSERT_NE(w->OraQuery1->RecNo(), w->OraQuery1->RecordCount());
        EXPECT_EQ(cards.MiddleLabel->Caption(), ResStr(*middle) + QStringLiteral(" :"));
        EXPECT_EQ(w->sttxtTopPanelL->Caption(), w->TranslateText(name->DisplayName()));
    }
    w->Free();
}

// A walk over the card list with its controls off (as the objects of a run
// are gathered) leaves the detail panel alone; when the controls are back the
// panel follows the card the list then stands on.
TEST_F(CardsWindowTest, TheDetailPanelWaitsForTheEndOfAWalkWithTheControlsOff)
{
    auto *w = Make();
    const TCardDetailPanel &cards = w->DetailPanel(1);
    ASSERT_TRUE(w->OraQuery1->Locate(QStringLiteral("QEL_TYPE"), 2));
    EXPECT_EQ(cards.Middle->DataField(), QStringLiteral("DISCONT_PERCENT"));
    w->OraQuery1->DisableControls();
    ASSERT_TRUE(w->OraQuery1->Locate(QStringLiteral("QEL_TYPE"), 3));
    EXPECT_EQ(cards.Middle->DataField(), QStringLiteral("DISCONT_PERCENT"));
    EXPECT_EQ(cards.MiddleLabel->Caption(), ResStr(rstr_DiscountPercent) + QStringLiteral(" :"));
    w->OraQuery1->EnableControls();
    EXPECT_EQ(cards.Middle->DataField(), QStringLiteral("OLD_BONUS"));
    EXPECT_EQ(cards.MiddleLabel->Caption(), ResStr(rstr_BonusPrevMonth) + QStringLiteral(" :"));
    EXPECT_EQ(w->sttxtTopPanel->Caption(), w->OraQuery1->FieldByName(QStringLiteral("NAME"))->DisplayText());
    w->Free();
}

} // namespace
