// The card window's calls of ComDBForm_QEL and its list actions: each option
// panel calls its picker with its own list and shows the result by the picker
// rule; the condition actions hand their card list to the condition dialog
// and keep its period; going from a card to its client and back; the
// actions' enabling; the period panel per report; the e-mail address choice.
//
// The exports are stood in for by functions of this program of the same
// names and signatures (the program exports its symbols), so that the window
// finds them by name as it finds the library's in the host.

#include "CardsWindowFixture.h"

#include "uComDBFormCalls.h"
#include "uItemID.h"
#include "uPickerExports.h"

#include "OvxComponents/Edits.h"
#include "OvxComponents/ReportSettings.h"
#include "Pelmora/Pelmora.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <functional>
#include <type_traits>

static_assert(std::is_same_v<decltype(&GetTOList), ComDBForm::TListPicker>);
static_assert(std::is_same_v<decltype(&GetSRVList), ComDBForm::TListPicker>);
static_assert(std::is_same_v<decltype(&GetShemList), ComDBForm::TListPicker>);
static_assert(std::is_same_v<decltype(&GetCardCondition), ComDBForm::TConditionDialog>);

namespace {

struct TExportCall {
    QString Export;
    TOraSession *Session = nullptr;
    QString Shema;
    TDBItemList *List = nullptr;
    TDataSet *DataSet = nullptr;
    QString KeyField;
    QDateTime Begin, End;
};

// What the stand-in exports do: record the call, then answer as told.
struct TFakeExports {
    QList<TExportCall> Calls;
    bool Result = true;
    std::function<void(TDBItemList *)> Fill;
    std::function<void(TDataSet *, QDateTime &, QDateTime &)> Condition;
};

TFakeExports &Fake()
{
    static TFakeExports fake;
    return fake;
}

bool PickList(const char *name, TOraSession *session, const QString &shema, TDBItemList *list)
{
    Fake().Calls.append({QLatin1String(name), session, shema, list, nullptr, QString(), {}, {}});
    if (Fake().Fill)
        Fake().Fill(list);
    return Fake().Result;
}

// A picked item: `id` first, its point-of-service number (element 3) 1000 + id.
std::unique_ptr<TDBItem> Item(int id)
{
    return std::make_unique<TDBItem>(QVariant(QVariantList{double(id), 1, 2, double(1000 + id)}),
                                     QStringLiteral("item %1").arg(id));
}

} // namespace

extern "C" {
bool GetTOList(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    return PickList("GetTOList", Session, Shema, List);
}
bool GetSRVList(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    return PickList("GetSRVList", Session, Shema, List);
}
bool GetShemList(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    return PickList("GetShemList", Session, Shema, List);
}
bool GetCardCondition(TOraSession *Session, const QString &Shema, TDataSet *DataSet, const QString &KeyField,
                      QDateTime &DateBegin, QDateTime &DateEnd)
{
    Fake().Calls.append({QStringLiteral("GetCardCondition"), Session, Shema, nullptr, DataSet, KeyField, DateBegin, DateEnd});
    if (Fake().Condition)
        Fake().Condition(DataSet, DateBegin, DateEnd);
    return Fake().Result;
}
}

namespace {

class CardsActionsTest : public CardsWindowFixture {
protected:
    void SetUp() override
    {
        CardsWindowFixture::SetUp();
        Fake() = TFakeExports();
    }
    void TearDown() override
    {
        Fake() = TFakeExports();
        CardsWindowFixture::TearDown();
    }
    static void Update(TFrm_Cards *w)
    {
        bool handled = false;
        w->ActionList1Update(nullptr, handled);
    }
    static QString Current(TDataSet *dataSet, const char *field)
    {
        return dataSet->FieldByName(QLatin1String(field))->AsString();
    }
};

// Each option panel calls its picker with the window's session and schema and
// its own list; what was picked reaches the list and the panel.
TEST_F(CardsActionsTest, EachPanelPicksIntoItsOwnList)
{
    auto *w = Make();
    struct TCase {
        TEditPanel *Panel;
        const char *Export;
        TDBItemList *List;
        const char *Shown;
    };
    const TCase cases[] = {{w->EditPan_Pos, "GetTOList", w->FPosList3.get(), "1003,1007"},
                           {w->edpnlPOSMonthTurnover, "GetTOList", w->FPosList9.get(), "1003,1007"},
                           {w->EditPan_SrvList, "GetSRVList", w->FSrvList5.get(), "3,7"},
                           {w->edpaSrvListCard, "GetSRVList", w->FSrvList9.get(), "3,7"},
                           {w->edpnServiceOil, "GetSRVList", w->FOilList.get(), "3,7"},
                           {w->edpnServiceGoods, "GetSRVList", w->FGoodsList.get(), "3,7"},
                           {w->edShemCard, "GetShemList", w->FShemList.get(), "3,7"}};
    Fake().Fill = [](TDBItemList *list) {
        list->Add(Item(3));
        list->Add(Item(7));
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Panel->objectName().toStdString());
        Fake().Calls.clear();
        c.Panel->OnClick(c.Panel);
        ASSERT_EQ(Fake().Calls.size(), 1);
        const TExportCall &call = Fake().Calls.first();
        EXPECT_EQ(call.Export, QLatin1String(c.Export));
        EXPECT_EQ(call.Session, w->GetSession());
        EXPECT_EQ(call.Shema, QStringLiteral("QEL"));
        EXPECT_EQ(call.List, c.List);
        EXPECT_EQ(c.List->Count(), 2);
        EXPECT_EQ(c.Panel->Text(), QLatin1String(c.Shown));
    }
    // Every list kept only what its own picker gave.
    for (const TCase &c : cases)
        EXPECT_EQ(c.List->Count(), 2) << c.Panel->objectName().toStdString();
    w->Free();
}

// The picker rule on one panel: all or nothing picked leaves the list empty
// and the panel on the word for all; a cancelled picker changes nothing; the
// clear button empties the list.
TEST_F(CardsActionsTest, ThePickerRule)
{
    auto *w = Make();
    TEditPanel *panel = w->EditPan_SrvList;
    TDBItemList *list = w->FSrvList5.get();
    struct TCase {
        const char *Name;
        bool Result;
        std::function<void(TDBItemList *)> Fill;
        int Count;
        const char *Shown;
    };
    const TCase cases[] = {
        {"picked", true, [](TDBItemList *l) { l->Clear(); l->Add(Item(5)); }, 1, "5"},
        {"cancelled", false, [](TDBItemList *) {}, 1, "5"},
        {"all flagged", true, [](TDBItemList *l) { l->Add(Item(6)); l->SetAllSelected(true); }, 0, ""},
        {"picked again", true, [](TDBItemList *l) { l->Clear(); l->Add(Item(5)); l->Add(Item(9)); }, 2, "5,9"},
        {"nothing picked", true, [](TDBItemList *l) { l->Clear(); }, 0, ""},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Fake().Result = c.Result;
        Fake().Fill = c.Fill;
        panel->OnClick(panel);
        EXPECT_EQ(list->Count(), c.Count);
        EXPECT_FALSE(list->AllSelected());
        EXPECT_EQ(panel->Text(), QLatin1String(c.Shown));
    }
    Fake().Result = true;
    Fake().Fill = [](TDBItemList *l) { l->Add(Item(4)); };
    panel->OnClick(panel);
    ASSERT_EQ(list->Count(), 1);
    bool handled = false;
    panel->OnDeleteClick(panel, handled);
    EXPECT_EQ(list->Count(), 0);
    w->Free();
}

// Each condition action hands the card list of its page to the condition
// dialog, keyed by card number; the marks the dialog sets are the list's; the
// dialog's period starts as the report period and is kept between calls.
TEST_F(CardsActionsTest, TheConditionActionsMarkTheCardsOfTheirPage)
{
    auto *w = Make();
    const QDateTime begin = w->GetBeginDate();
    const QDateTime end = w->GetEndDate();
    const QDateTime chosenBegin(QDate(2026, 1, 1), QTime(0, 0));
    const QDateTime chosenEnd(QDate(2026, 1, 31), QTime(23, 59, 59));
    QString marked;
    Fake().Condition = [&](TDataSet *cards, QDateTime &from, QDateTime &to) {
        cards->Last();
        marked = Current(cards, "NAME");
        w->SetRCheck(cards);
        from = chosenBegin;
        to = chosenEnd;
    };
    struct TCase {
        TTabSheet *Page;
        TAction *Action;
        TDataSet *Cards;
    };
    const TCase cases[] = {{w->TS_CRD, w->actSelectMetricsCards, w->OraQuery1},
                           {w->TS_CLNT, w->actSelectMetricsClients, w->OraQueryClientCards},
                           {w->TS_GRCRD, w->actSelectMetricsGroupsCards, w->Q_SubGroupItems}};
    bool first = true;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Action->objectName().toStdString());
        w->PageControlCards->SelectPage(c.Page);
        Update(w);
        for (TAction *a : {w->actSelectMetricsCards, w->actSelectMetricsClients, w->actSelectMetricsGroupsCards})
            EXPECT_EQ(a->Enabled(), a == c.Action) << a->objectName().toStdString();
        Fake().Calls.clear();
        c.Action->Execute();
        ASSERT_EQ(Fake().Calls.size(), 1);
        const TExportCall &call = Fake().Calls.first();
        EXPECT_EQ(call.DataSet, c.Cards);
        EXPECT_EQ(call.KeyField, QStringLiteral("NAME"));
        EXPECT_EQ(call.Session, w->GetSession());
        EXPECT_EQ(call.Begin, first ? begin : chosenBegin);
        EXPECT_EQ(call.End, first ? end : chosenEnd);
        first = false;
        ASSERT_TRUE(c.Cards->Locate(QStringLiteral("NAME"), marked));
        EXPECT_EQ(Current(c.Cards, "RCHECK"), QStringLiteral("+"));
    }
    w->Free();
}

// From a card to its client and the same card among the client's cards, and
// back; a client that the client filter hides is not found, and the card
// page stays.
TEST_F(CardsActionsTest, GoingBetweenTheCardAndClientPages)
{
    auto *w = Make();
    w->OraQuery1->Last();
    const QString card = Current(w->OraQuery1, "NAME");
    const QString client = Current(w->OraQuery1, "CLIENT_ID");
    Update(w);
    ASSERT_TRUE(w->actGoClient->Enabled());
    w->actGoClient->Execute();
    EXPECT_EQ(w->PageControlCards->ActivePage(), w->TS_CLNT);
    EXPECT_EQ(Current(w->OraQueryClient, "ID"), client);
    EXPECT_EQ(Current(w->OraQueryClientCards, "NAME"), card);
    EXPECT_EQ(w->CurrentDataSet(), w->OraQueryClientCards);

    // Back from another card of a client to the card list.
    w->OraQuery1->First();
    w->OraQueryClientCards->First();
    const QString other = Current(w->OraQueryClientCards, "NAME");
    Update(w);
    ASSERT_TRUE(w->actGoCards->Enabled());
    w->actGoCards->Execute();
    EXPECT_EQ(w->PageControlCards->ActivePage(), w->TS_CRD);
    EXPECT_EQ(Current(w->OraQuery1, "NAME"), other);

    // And from a card of a sub-group.
    w->PageControlCards->SelectPage(w->TS_GRCRD);
    ASSERT_FALSE(w->Q_SubGroupItems->IsEmpty());
    w->Q_SubGroupItems->Last();
    const QString member = Current(w->Q_SubGroupItems, "NAME");
    w->OraQuery1->First();
    Update(w);
    ASSERT_TRUE(w->actGoCards->Enabled());
    w->actGoCards->Execute();
    EXPECT_EQ(w->PageControlCards->ActivePage(), w->TS_CRD);
    EXPECT_EQ(Current(w->OraQuery1, "NAME"), member);

    // A resting client, hidden by the client page's filter.
    m_session->Execute(QStringLiteral("UPDATE CLIENT SET IN_WORK = 0 WHERE ID = ?"), {client});
    w->OraQueryClient->Refresh();
    w->PageControlCards->SelectPage(w->TS_CLNT);
    w->SelectionBox_ClntInWork->SetItemIndex(0);
    w->SelectionBoxClick(w->SelectionBox_ClntInWork);
    w->PageControlCards->SelectPage(w->TS_CRD);
    ASSERT_TRUE(w->OraQuery1->Locate(QStringLiteral("NAME"), card));
    const int boxes = m_sink.Count();
    w->actGoClient->Execute();
    ASSERT_EQ(m_sink.Count(), boxes + 1);
    EXPECT_EQ(m_sink.Last().Text, ResStr(rstr_ClientNotFound));
    EXPECT_EQ(m_sink.Last().Caption, ResStr(rstr_msg_RecordNotFound));
    EXPECT_EQ(w->PageControlCards->ActivePage(), w->TS_CRD);
    EXPECT_EQ(Current(w->OraQuery1, "NAME"), card);
    w->Free();
    m_session->Rollback();
}

// Going to the client is offered for a card with rows in both lists unless
// the card is destroyed (state 100).
TEST_F(CardsActionsTest, GoingToTheClientNeedsACardThatIsNotDestroyed)
{
    const QVariant card = m_session->Select(QStringLiteral("SELECT MIN(NAME) FROM CARD"), {}).Rows.value(0).value(0);
    struct TCase {
        int State;
        bool Enabled;
    };
    for (const TCase c : {TCase{1, true}, TCase{2, true}, TCase{4, true}, TCase{100, false}}) {
        SCOPED_TRACE(c.State);
        m_session->Execute(QStringLiteral("UPDATE CARD SET ID_CARD_STATE = ? WHERE NAME = ?"), {c.State, card});
        auto *w = Make();
        ASSERT_TRUE(w->OraQuery1->Locate(QStringLiteral("NAME"), card));
        Update(w);
        EXPECT_EQ(w->actGoClient->Enabled(), c.Enabled);
        w->Free();
    }
    m_session->Rollback();
}

// The period panel is hidden for the reports that take no period.
TEST_F(CardsActionsTest, ThePeriodPanelFollowsTheReport)
{
    auto *w = Make();
    w->MainPageControl->SetActivePageIndex(1);
    for (int report = 0; report < kCardsReportCount; ++report) {
        w->SelectReportItem(report);
        EXPECT_EQ(w->Panel5->Visible(), report != 4 && report != 7 && report != 10) << report;
    }
    w->Free();
}

// The address choice is open only while each object gets its own address,
// and the card's own address is never offered; the window starts in preview
// on the client's address.
TEST_F(CardsActionsTest, TheAddressChoiceFollowsTheFixedAddressSwitch)
{
    auto *w = Make();
    EXPECT_EQ(w->ReportSettings1->Mode(), int(rmdPreview));
    EXPECT_EQ(w->rdgrpEMail->ItemIndex(), 1);
    w->ReportSettings1->SetMode(rmdByEmail);
    ASSERT_EQ(w->ReportSettings1->Mode(), int(rmdByEmail));
    for (const bool own : {true, false, true}) {
        w->ReportSettings1->SetUseCurrentAddress(own);
        EXPECT_EQ(w->rdgrpEMail->Enabled(), own);
        EXPECT_FALSE(w->rdgrpEMail->Buttons(0)->Enabled());
        EXPECT_TRUE(w->rdgrpEMail->Buttons(1)->Enabled());
    }
    w->Free();
}

// The mark tools of each list act on that list.
TEST_F(CardsActionsTest, TheMarkToolsActOnTheCardListOfTheActivePage)
{
    auto *w = Make();
    const auto marked = [](TDataSet *cards) {
        int count = 0;
        for (cards->First(); !cards->Eof(); cards->Next())
            count += cards->FieldByName(QStringLiteral("RCHECK"))->AsString() == QLatin1String("+");
        return count;
    };
    struct TCase {
        TTabSheet *Page;
        const char *Prefix;
        TDataSet *Cards;
        TDataSet *Other;
    };
    const TCase cases[] = {{w->TS_CRD, "tbCrd", w->OraQuery1, w->OraQueryClientCards},
                           {w->TS_CLNT, "tbClnt", w->OraQueryClientCards, w->OraQuery1},
                           {w->TS_GRCRD, "tbSubGroup", w->Q_CrdSubGroup, w->OraQuery1},
                           {w->TS_GRCRD, "tbSubGroupItems", w->Q_SubGroupItems, w->OraQuery1}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Prefix);
        w->PageControlCards->SelectPage(c.Page);
        const auto press = [&](const char *suffix) {
            auto *button = w->findChild<TToolButton *>(QLatin1String(c.Prefix) + QLatin1String(suffix));
            ASSERT_NE(button, nullptr) << suffix;
            button->Click();
        };
        const int rows = c.Cards->RecordCount();
        ASSERT_GT(rows, 1);
        press("UnCheckAll");
        const int before = marked(c.Other);
        press("CheckAll");
        EXPECT_EQ(marked(c.Cards), rows);
        press("Invert");
        EXPECT_EQ(marked(c.Cards), 0);
        press("Invert");
        EXPECT_EQ(marked(c.Cards), rows);
        press("UnCheckAll");
        EXPECT_EQ(marked(c.Cards), 0);
        EXPECT_EQ(marked(c.Other), before) << "the other page's list keeps its marks";
    }
    w->Free();
}

// The card list of the group page has the buttons of the selection by
// condition and of going to the card list: each is enabled with its action
// and runs it.
TEST_F(CardsActionsTest, TheGroupCardToolBarRunsItsActions)
{
    auto *w = Make();
    auto *condition = w->findChild<TToolButton *>(QStringLiteral("tbSubGroupItemsSelectMetricsGroupsCards"));
    auto *goCards = w->findChild<TToolButton *>(QStringLiteral("tbSubGroupItemsGoCards"));
    ASSERT_NE(condition, nullptr);
    ASSERT_NE(goCards, nullptr);
    EXPECT_EQ(condition->Action(), w->actSelectMetricsGroupsCards);
    EXPECT_EQ(goCards->Action(), w->actGoCards);
    EXPECT_EQ(condition->Parent(), w->ToolBarSubGroupItems);
    struct TCase {
        const char *Name;
        TTabSheet *Page;
        bool OnlyMarked;
        bool Condition, GoCards;
    };
    const TCase cases[] = {{"card page", w->TS_CRD, false, false, true},
                           {"group page", w->TS_GRCRD, false, true, true},
                           {"group page, no card shown", w->TS_GRCRD, true, false, false},
                           {"group page again", w->TS_GRCRD, false, true, true}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        w->PageControlCards->SelectPage(c.Page);
        if (c.Page == w->TS_GRCRD) {
            w->UnCheckAllRecords(w->DBGrid_SubGroup);
            w->SelectionBox->SetItemIndex(c.OnlyMarked ? 0 : 2);
            w->SelectionBoxClick(w->SelectionBox);
        }
        Update(w);
        EXPECT_EQ(condition->Enabled(), c.Condition);
        EXPECT_EQ(goCards->Enabled(), c.GoCards);
        // A disabled button does nothing.
        Fake().Calls.clear();
        condition->Click();
        EXPECT_EQ(Fake().Calls.size(), c.Condition ? 1 : 0);
        if (c.Condition) {
            EXPECT_EQ(Fake().Calls.first().DataSet, w->Q_SubGroupItems);
        }
    }
    // From a card of the sub-group to the same card in the card list.
    w->Q_SubGroupItems->Last();
    const QString card = Current(w->Q_SubGroupItems, "NAME");
    w->OraQuery1->First();
    goCards->Click();
    EXPECT_EQ(w->PageControlCards->ActivePage(), w->TS_CRD);
    EXPECT_EQ(Current(w->OraQuery1, "NAME"), card);
    w->Free();
}

// On the client page in e-mail mode with each object's own address, a client
// without an address has its reports refused with the reason; any other
// setting reports every object.
TEST_F(CardsActionsTest, AClientWithoutAnAddressIsRefusedOnlyWhereItsAddressIsUsed)
{
    auto *w = Make();
    m_session->Execute(QStringLiteral("UPDATE CLIENT SET E_MAIL = NULL WHERE ID = (SELECT MIN(ID) FROM CLIENT)"), {});
    w->OraQueryClient->Refresh();
    struct TCase {
        const char *Name;
        TTabSheet *Page;
        int Mode;
        bool OwnAddress;
        bool CurrentRecord;
        bool WithAddress;
        bool Reported;
    };
    const TCase cases[] = {
        {"client page, mail to the client", w->TS_CLNT, rmdByEmail, true, false, false, false},
        {"client page, client with an address", w->TS_CLNT, rmdByEmail, true, false, true, true},
        {"client page, fixed address", w->TS_CLNT, rmdByEmail, false, false, false, true},
        {"client page, current record only", w->TS_CLNT, rmdByEmail, true, true, false, true},
        {"client page, saved", w->TS_CLNT, rmdSave, true, false, false, true},
        {"card page, mail to the client", w->TS_CRD, rmdByEmail, true, false, false, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        w->PageControlCards->SelectPage(c.Page);
        w->ReportSettings1->SetMode(c.Mode);
        ASSERT_EQ(w->ReportSettings1->Mode(), c.Mode);
        w->ReportSettings1->SetUseCurrentAddress(c.OwnAddress);
        w->ReportSettings1->SetUseCurrentRecord(c.CurrentRecord);
        w->OraQueryClient->First();
        if (c.WithAddress)
            w->OraQueryClient->Next();
        ASSERT_EQ(w->OraQueryClient->FieldByName(QStringLiteral("E_MAIL"))->AsString().trimmed().isEmpty(), !c.WithAddress);
        QString reason;
        EXPECT_EQ(w->CanReportObject(w->CurrentDataSet(), reason), c.Reported);
        if (!c.Reported) {
            EXPECT_EQ(reason, ResStr(rstr_EMailAbsent));
        }
    }
    w->Free();
    m_session->Rollback();
}

} // namespace
