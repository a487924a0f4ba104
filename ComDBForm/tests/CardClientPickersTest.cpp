// The card, client, client-group, card-group and card-scheme pickers on the
// demo database through their exports; SelectingClientOfCards marking the
// caller's clients.

#include "uFrmSelectCardGroup.h"
#include "uFrmSelectCards.h"
#include "uFrmSelectClient.h"
#include "uPickerExports.h"
#include "uSelectClientByGroup.h"
#include "uSelectShemCard.h"
#include "uBaseFormSettings.h"
#include "uComFunctionsMarks.h"
#include "uRcheckObjectsDM.h"

#include "PickerTestSupport.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "ora/OraDataSet.h"
#include "vcl/DBCtrls.h"
#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/WindowDriver.h"
#include "vcl/testing/GridChecks.h"
#include "vcl/testing/WindowChecks.h"

namespace {

// Fixture with two helpers the picker tests share: marking rows by key in a picker's own query,
// and reading one column of integers from the demo database.
class CardClientPickersTest : public PickerTest {
protected:
    // Locates each key in the picker's query by field (ID unless given) and marks that row with
    // SetRCheck. A key that is not found fails the test with the key in the message; since
    // ASSERT_TRUE returns from this helper only, the remaining keys stay unmarked and the calling
    // test goes on.
    static void MarkRows(TSelectBaseFrm &picker, const QList<qint64> &keys, const QString &field = QStringLiteral("ID"))
    {
        for (qint64 key : keys) {
            ASSERT_TRUE(picker.Query()->Locate(field, key)) << key;
            picker.SetRCheck(picker.Query());
        }
    }
    // Runs sql without parameters and gives the first column of every row as a 64-bit integer, in
    // the order the query returns the rows.
    QList<qint64> Int64s(const QString &sql) const
    {
        QList<qint64> values;
        for (const QVariantList &row : m_session->Select(sql, {}).Rows)
            values << row.value(0).toLongLong();
        return values;
    }
};

// GetCardList starts with one item already in the list. The hook counts the rows the picker shows
// pre-marked, marks one more card and confirms. The list must then hold both cards, with a 64-bit
// card number and the card's view fields in its ID.
TEST_F(CardClientPickersTest, CardsGiveTheirItemsAndTheCallersCardsArePreMarked)
{
    // Ordering by client and card number keeps the indexes used below the same on every run.
    const QList<qint64> cards = Int64s(QStringLiteral("SELECT NAME FROM CARD ORDER BY CLIENT_ID, NAME"));
    ASSERT_GE(cards.size(), 3);
    TDBItemList list;
    // The kept item's ID is a one-element list holding the third card's number as a double. The
    // pre-mark must find that card even though the key is not a 64-bit integer.
    list.Add(std::make_unique<TDBItem>(QVariant(QVariantList{double(cards[2])}), QStringLiteral("kept")));
    QList<int> premarked;
    // The lambda acts on the picker while it is shown modally, and its return value is the modal
    // result. Here it confirms with mrOk after marking.
    TModalHookScope hook([&](TCustomForm &form) {
        auto &picker = static_cast<TFrmSelectCards &>(form);
        // A loop that runs at most once: it only scopes t to the card table and skips the scan
        // when vtCards is null.
        for (TDataSet *t = picker.vtCards; t; t = nullptr)
            for (t->First(); !t->Eof(); t->Next())
                if (t->FieldByName(QStringLiteral("RCHECK"))->AsString() == QLatin1String("+"))
                    premarked << t->RecNo();
        // Marking the first card adds a second item to the one that was pre-marked.
        MarkRows(picker, {cards[0]});
        return mrOk;
    });
    EXPECT_TRUE(GetCardList(m_session.get(), kSchema, &list));
    EXPECT_EQ(premarked.size(), 1);
    EXPECT_EQ(list.PosSubParam(), 2);
    // The two items are the pre-marked card and the card marked in the hook; item 0 must be
    // cards[0].
    ASSERT_EQ(list.Count(), 2);
    // The ID is a list of seven values. Indexes 1 to 4 and 6 are compared with the card's row in
    // V_QEL_CARDSCLIENT below, and index 5 is not checked.
    const QVariantList ids = list.GetItem(0)->ID().toList();
    ASSERT_EQ(ids.size(), 7);
    // The card number is a 64-bit integer: a double would round one of 19 digits.
    EXPECT_EQ(ids[0].typeId(), QMetaType::LongLong);
    EXPECT_EQ(ids[0].toLongLong(), cards[0]);
    // Reads the card's client key, client id, WHO, scheme type and carrier from the view, in the
    // order ids[1]…ids[4] and ids[6] are compared.
    const QVariantList row = m_session->Select(QStringLiteral("SELECT CLIENT_FIELD_FOR_FIND, CLIENT_ID, WHO, QEL_TYPE, CARRIER "
                                                              "FROM V_QEL_CARDSCLIENT WHERE NAME = ?"),
                                               {cards[0]}).Rows.value(0);
    EXPECT_EQ(ids[1].toString(), row[0].toString());
    EXPECT_EQ(ids[2].toInt(), row[1].toInt());
    EXPECT_EQ(ids[3].toInt(), row[2].toInt());
    EXPECT_EQ(ids[4].toInt(), row[3].toInt());
    EXPECT_EQ(ids[6].toString(), row[4].toString());
    // The item's name is the card number as plain decimal text.
    EXPECT_EQ(list.GetItem(0)->Name(), QString::number(cards[0]));
}

// Scheme type 1 must show the previous month's bonus (OLD_BONUS) in the third detail edit, and
// type 2 the discount percent (DISCONT_PERCENT), each with its label and " :" after it.
TEST_F(CardClientPickersTest, PrevMonthSchemeShowsTheOldBonusOthersTheDiscount)
{
    auto *picker = Create<TFrmSelectCards>(nullptr, true, kSchema, m_session.get());
    picker->LoadCards();
    for (const auto &[type, label, field] : {std::tuple{1, ResStr(rstr_BonusPrevMonth), "OLD_BONUS"},
                                             std::tuple{2, ResStr(rstr_DiscountPercent), "DISCONT_PERCENT"}}) {
        ASSERT_TRUE(picker->vtCards->Locate(QStringLiteral("QEL_TYPE"), type)) << type;
        // Runs the table's after-scroll handler by hand for the located row; the label and the
        // edit's data field are read after it.
        picker->vtCards->AfterScroll(picker->vtCards);
        EXPECT_EQ(picker->Label6->Caption(), label + QStringLiteral(" :"));
        EXPECT_EQ(picker->DBEdit3->DataField(), QLatin1String(field));
    }
    picker->Free();
}

// In each user language the card detail panel opens collapsed, with only its caption strip
// showing. One click on the strip's button expands it and shows the selected card's figures.
TEST_F(CardClientPickersTest, CardDetailPanelStartsCollapsedUnderItsCaptionStrip)
{
    ForEachUserLanguage([&] {
        auto *picker = Create<TFrmSelectCards>(nullptr, true, kSchema, m_session.get());
        picker->LoadCards();
        picker->TranslateForm(); // as its first showing does
        TTopControlPanel *strip = picker->DetailStrip;
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->InspectedPanel(), picker->PanelCrd_Detail1);
        EXPECT_EQ(strip->Caption(), ResStr(rstr_Information));
        EXPECT_EQ(strip->Hint(), ResStr(rstr_DetailInfoToCard));
        EXPECT_FALSE(strip->Expanded());
        EXPECT_FALSE(picker->PanelCrd_DetailBody->Visible()) << "the figures are hidden while collapsed";
        // The 4 pixels allow for the panel's frame around the strip.
        EXPECT_LE(picker->PanelCrd_Detail1->Height(), strip->Height() + 4) << "only the strip shows";
        ExpectNothingClipped(picker, QStringLiteral("collapsed"));
        ExpectReadableGridTitles(picker);
        ExpectMarkColumnsInView(picker);

        // Clicking the strip's control button is the user's way to expand the panel.
        strip->ControlButton->Click();
        EXPECT_TRUE(strip->Expanded());
        EXPECT_TRUE(picker->PanelCrd_DetailBody->Visible());
        // Expanded, the panel must be taller than the strip and one edit together, so at least one
        // row of figures fits.
        EXPECT_GT(picker->PanelCrd_Detail1->Height(), strip->Height() + picker->DBEdit1->Height());
        // With the type-2 card current, the detail edits must show that row's scheme name, current
        // bonus and maximum bonus as the fields display them.
        ASSERT_TRUE(picker->vtCards->Locate(QStringLiteral("QEL_TYPE"), 2));
        EXPECT_EQ(picker->DBEditQelTypeName->Text(), picker->vtCards->FieldByName(QStringLiteral("clcQEL_TYPE_NAME"))->AsString());
        EXPECT_EQ(picker->DBEdit1->Text(), picker->vtCards->FieldByName(QStringLiteral("CURRENT_BONUS"))->DisplayText());
        EXPECT_EQ(picker->DBEdit2->Text(), picker->vtCards->FieldByName(QStringLiteral("MAX_BONUS"))->DisplayText());
        ExpectNothingClipped(picker, QStringLiteral("expanded"));
        ExpectReadableGridTitles(picker);
        ExpectMarkColumnsInView(picker);
        picker->Free();
    });
}

// The name cell's colour follows ID_CARD_STATE. State 1, an unlisted state such as 7 and a null
// state paint the window colour; 2 paints pink, 3 beige; 4 and 100 paint the button face. A
// selected and focused cell paints the highlight, whatever its state.
TEST_F(CardClientPickersTest, CardRowsAreColouredByTheCardState)
{
    auto *picker = Create<TFrmSelectCards>(nullptr, true, kSchema, m_session.get());
    picker->LoadCards();
    TDBGrid *grid = picker->DBGridCards;
    TColumn *name = ColumnOf(grid, QStringLiteral("NAME"));
    ASSERT_NE(name, nullptr);
    // The two colours of states 2 and 3, given by their RGB values.
    const QColor pink(233, 199, 199), beige(209, 205, 190);
    const struct {
        QVariant State;
        TGridDrawState DrawState;
        QColor Expected;
    } cases[] = {
        {1, 0, ColorToQColor(clWindow)},       {2, 0, pink},
        {3, 0, beige},                         {4, 0, ColorToQColor(clBtnFace)},
        {100, 0, ColorToQColor(clBtnFace)},    {7, 0, ColorToQColor(clWindow)},
        {QVariant(), 0, ColorToQColor(clWindow)}, {2, gdSelected | gdFocused, ColorToQColor(clHighlight)},
    };
    // Every case rewrites the state of the same first row.
    picker->vtCards->First();
    for (const auto &c : cases) {
        picker->vtCards->Edit();
        // The state is posted before drawing, so the draw handler reads the new value.
        picker->vtCards->FieldByName(QStringLiteral("ID_CARD_STATE"))->SetAsVariant(c.State);
        picker->vtCards->Post();
        // Both the brush and the cell's corner pixel must carry the expected colour.
        const TDrawnCell cell = DrawCell(grid, name, c.DrawState);
        EXPECT_EQ(cell.Brush, c.Expected) << c.State.toString().toStdString() << " state " << c.DrawState;
        EXPECT_EQ(cell.Corner, c.Expected) << c.State.toString().toStdString();
    }
    // The mark column keeps the base form's check box on its own background.
    EXPECT_EQ(DrawCell(grid, ColumnOf(grid, QStringLiteral("RCHECK")), 0).Corner, ColorToQColor(clMainBackground));
    // An empty table paints its cells with the button face.
    picker->vtCards->SetFilter(QStringLiteral("ID_CARD_STATE = -1"));
    // No card has state -1, so the filter leaves the table empty.
    picker->vtCards->SetFiltered(true);
    ASSERT_TRUE(picker->vtCards->IsEmpty());
    // Filtering rebuilds the grid's columns: look the column up again.
    name = ColumnOf(grid, QStringLiteral("NAME"));
    ASSERT_NE(name, nullptr);
    // The empty table is drawn with the button face, not the window colour.
    EXPECT_EQ(DrawCell(grid, name, 0).Brush, ColorToQColor(clBtnFace));
    picker->Free();
}

// A client with IN_WORK 0 is drawn beige and one in work with the window colour; selection gives
// the highlight even out of work. An empty list paints the button face even on a selected cell.
TEST_F(CardClientPickersTest, ClientRowsOutOfWorkAreBeige)
{
    auto *picker = Create<TFrmSelectClient>(nullptr, true, kSchema, m_session.get());
    picker->OraQuery1->Open();
    TDBGrid *grid = picker->DBGrid1;
    TColumn *caption = ColumnOf(grid, QStringLiteral("Caption"));
    ASSERT_NE(caption, nullptr);
    const QColor beige(209, 205, 190);
    for (const auto &[inWork, state, expected] :
         {std::tuple{1, TGridDrawState(0), ColorToQColor(clWindow)}, std::tuple{0, TGridDrawState(0), beige},
          std::tuple{0, TGridDrawState(gdSelected), ColorToQColor(clHighlight)}}) {
        ASSERT_TRUE(picker->OraQuery1->Locate(QStringLiteral("IN_WORK"), inWork)) << "the demo data has clients in and out of work";
        EXPECT_EQ(DrawCell(grid, caption, state).Brush, expected) << inWork << " state " << state;
    }
    // No client has a negative ID, so the filter empties the list.
    picker->OraQuery1->SetFilter(QStringLiteral("ID < 0"));
    picker->OraQuery1->SetFiltered(true);
    caption = ColumnOf(grid, QStringLiteral("Caption"));
    ASSERT_NE(caption, nullptr);
    // Emptiness is checked before selection: a selected cell in an empty list still gets the
    // button face.
    EXPECT_EQ(DrawCell(grid, caption, gdSelected).Brush, ColorToQColor(clBtnFace)) << "empty before selected";
    picker->Free();
}

// While filter sync is off, the selection boxes change nothing. Turning sync on joins their
// conditions in a fixed order (mark, card state, client WHO), not in the order they were set. Once
// sync is on, each box change applies at once.
TEST_F(CardClientPickersTest, CardFiltersJoinInOrderAndWaitForSync)
{
    auto *picker = Create<TFrmSelectCards>(nullptr, true, kSchema, m_session.get());
    picker->LoadCards();
    const int all = picker->vtCards->RecordCount();
    picker->SetFilterSync(false);
    picker->SelectionBoxCardInWork->SetItemIndex(0);
    EXPECT_EQ(picker->vtCards->RecordCount(), all) << "no sync, no change";
    picker->SelectionBox->SetItemIndex(0);
    picker->SelectionBoxClientWho->SetItemIndex(0);
    picker->SetFilterSync(true);
    // The card-state box was set first, yet its condition comes second, after the mark condition.
    EXPECT_EQ(picker->vtCards->Filter(), QStringLiteral("RCHECK = '+' AND ID_CARD_STATE = 1 AND WHO = 1"));
    // Nothing is marked, so the mark condition leaves no rows.
    EXPECT_EQ(picker->vtCards->RecordCount(), 0);
    // Item 2 drops the mark condition, leaving the state and WHO conditions. The count must then
    // match the view's own count for them.
    picker->SelectionBox->SetItemIndex(2);
    EXPECT_EQ(picker->vtCards->RecordCount(),
              Scalar(QStringLiteral("SELECT COUNT(*) FROM V_QEL_CARDSCLIENT WHERE ID_CARD_STATE = 1 AND WHO = 1")).toInt());
    picker->Free();
}

// The caller: every client once, keyed by its FIELD_FOR_FIND.
class OwnersTest : public CardClientPickersTest {
protected:
    // Builds the caller's KEY-like FIELD_FOR_FIND and RCHECK fields and appends every client in ID
    // order, marked "+" only when its key is in marked. The data set must be closed and its field
    // definitions cleared first, as the test does before each call.
    void FillCaller(const QStringList &marked)
    {
        m_caller.FieldDefs().Add(QStringLiteral("FIELD_FOR_FIND"), ftString, 20);
        m_caller.FieldDefs().Add(QStringLiteral("RCHECK"), ftString, 1);
        m_caller.CreateDataSet();
        for (const QVariantList &row : m_session->Select(QStringLiteral("SELECT FIELD_FOR_FIND FROM V_QEL_CLIENT ORDER BY ID"), {}).Rows)
            m_caller.AppendRecord({row[0], marked.contains(row[0].toString()) ? QStringLiteral("+") : QStringLiteral("-")});
    }
    // Collects the keys of the "+" rows, sorted so they can be compared with a sorted expected
    // list.
    QStringList Marked()
    {
        QStringList keys;
        for (m_caller.First(); !m_caller.Eof(); m_caller.Next())
            if (m_caller.FieldByName(QStringLiteral("RCHECK"))->AsString() == QLatin1String("+"))
                keys << m_caller.FieldByName(QStringLiteral("FIELD_FOR_FIND"))->AsString();
        keys.sort();
        return keys;
    }
    // The caller's data set, handed to SelectingClientOfCards as the rows to mark.
    TClientDataSet m_caller;
};

// Both of one client's cards are marked in the card picker. OkBtn adds their owner to the earlier
// mark of another client. BitBtn_Replace leaves only the owner marked. In either case the owner's
// row is marked once, though two of its cards were chosen.
TEST_F(OwnersTest, AddKeepsEarlierMarksReplaceKeepsOnlyTheOwnersAndTwoCardsMarkOnce)
{
    // Two cards of one client, and a client without them marked before.
    const QVariantList two = m_session->Select(QStringLiteral("SELECT CLIENT_ID, MIN(NAME), MAX(NAME) FROM CARD GROUP BY CLIENT_ID "
                                                              "HAVING COUNT(*) > 1 ORDER BY CLIENT_ID LIMIT 1"), {}).Rows.value(0);
    ASSERT_FALSE(two.isEmpty());
    const QString owner = Scalar(QStringLiteral("SELECT FIELD_FOR_FIND FROM V_QEL_CLIENT WHERE ID = ?"), {two[0]}).toString();
    const QString other = Scalar(QStringLiteral("SELECT FIELD_FOR_FIND FROM V_QEL_CLIENT WHERE ID <> ? ORDER BY ID LIMIT 1"), {two[0]}).toString();
    // Each button gets a freshly built caller with only `other` marked, so the two runs don't
    // affect each other.
    for (const char *button : {"OkBtn", "BitBtn_Replace"}) {
        m_caller.Close();
        m_caller.FieldDefs().Clear();
        FillCaller({other});
        TModalHookScope hook([&](TCustomForm &form) {
            MarkRows(static_cast<TFrmSelectCards &>(form), {two[1].toLongLong(), two[2].toLongLong()});
            // The button click decides what happens to the marks; SelectingClientOfCards must
            // still return true.
            ClickButton(&form, QLatin1String(button));
            return mrCancel;
        });
        EXPECT_TRUE(SelectingClientOfCards(m_session.get(), kSchema, &m_caller, QStringLiteral("FIELD_FOR_FIND")));
        QStringList expected{owner};
        if (QLatin1String(button) == QLatin1String("OkBtn"))
            expected << other;
        expected.sort();
        EXPECT_EQ(Marked(), expected) << button;
    }
}

// OK gives one item per marked client, each with a three-part ID. AllSelected is set only when
// every client is marked. With no mark, GetClients returns false, the view stays on selection box
// item 2 and a single "not selected" message is shown.
TEST_F(CardClientPickersTest, ClientsOkWalksTheMarkedRowsAndRefusesWithoutAMark)
{
    const QList<qint64> clients = Int64s(QStringLiteral("SELECT ID FROM V_QEL_CLIENT ORDER BY ID"));
    struct TCase {
        QList<qint64> Marked;
        bool AllSelected;
    };
    // The first case needs at least two clients in the demo data.
    for (const TCase &c : {TCase{{clients[0], clients[1]}, false}, TCase{clients, true}}) {
        TModalHookScope hook([&](TCustomForm &form) {
            auto &picker = static_cast<TFrmSelectClient &>(form);
            MarkRows(picker, c.Marked);
            ClickButton(&form, QStringLiteral("OkBtn"));
            return mrCancel;
        });
        TDBItemList list;
        EXPECT_TRUE(GetClients(m_session.get(), kSchema, &list));
        EXPECT_EQ(list.Count(), c.Marked.size());
        EXPECT_EQ(list.AllSelected(), c.AllSelected);
        EXPECT_EQ(list.PosSubParam(), 2);
        EXPECT_EQ(list.GetItem(0)->ID().toList().size(), 3);
    }
    // No mark: the view stays on "all" and the not-selected box comes, not "no records".
    int filterIndex = -1;
    // SelectionBox is read after the OK click, so any switch of the view made by that click would
    // show in filterIndex.
    TModalHookScope hook([&](TCustomForm &form) {
        auto &picker = static_cast<TFrmSelectClient &>(form);
        ClickButton(&form, QStringLiteral("OkBtn"));
        filterIndex = picker.SelectionBox->ItemIndex();
        return mrCancel;
    });
    TDBItemList list;
    // Cleared so that only the messages of this call are compared.
    m_sink.Clear();
    EXPECT_FALSE(GetClients(m_session.get(), kSchema, &list));
    EXPECT_EQ(filterIndex, 2);
    EXPECT_EQ(m_sink.Texts(), QStringList{ResStr(rstr_msg_NotSelectedRecords)});
}

// A list with server-held marks (the mark join of the plug-in windows) over
// the rows of `from`, owned by the picker.
TOraQuery *MarkJoinList(TSelectBaseFrm *picker, TOraSession *session, const char *name, const QString &from,
                        const QString &rowId)
{
    // The picker is the query's owner.
    auto *query = new TOraQuery(picker);
    query->SetName(QLatin1String(name));
    query->SetSession(session);
    // Every row of `from` gets the key rowId as ROWID_QUERY. A left join to X$ORDER_LINES_REPORT
    // on the service GUID, the query's name and that key makes RCHECK "+" where a server mark
    // exists and "-" elsewhere. For PAIRS the key joins a card's and a point's row ids, so each
    // pair has a key of its own.
    query->SetSQL({QStringLiteral("SELECT CASE WHEN X.ROWID_QUERY IS NULL THEN '-' ELSE '+' END AS RCHECK, L.*"),
                   QStringLiteral("FROM (SELECT ") + rowId + QStringLiteral(" AS ROWID_QUERY FROM ") + from +
                       QStringLiteral(") L"),
                   QStringLiteral("LEFT JOIN &shema.X$ORDER_LINES_REPORT X ON X.GUID_SERVICE = &GUID_SERVICE"),
                   QStringLiteral("  AND X.NAME_QUERY = &NAME_QUERY AND X.ROWID_QUERY = L.ROWID_QUERY")});
    // The query's name becomes NAME_QUERY, so the marks of PAIRS and CARDS are stored apart.
    query->MacroByName(QStringLiteral("shema")).SetValue(kSchema);
    SetRcheckMacroText(query->MacroByName(QStringLiteral("GUID_SERVICE")), RcheckServiceGUID());
    SetRcheckMacroText(query->MacroByName(QStringLiteral("NAME_QUERY")), query->Name());
    query->Open();
    return query;
}

// The client picker's own list and the short card list are marked locally. The long pairs list is
// marked on the server for check-all, uncheck-all and invert. The asserts place the two lists on
// either side of 100 rows. The card picker's table is never marked on the server.
TEST_F(CardClientPickersTest, LongListsAreMarkedOnTheServerShortListsAndTheCardTableLocally)
{
    auto *picker = Create<TFrmSelectClient>(nullptr, true, kSchema, m_session.get());
    picker->Query()->Open();
    EXPECT_FALSE(picker->IsServerRCheck(picker->Query(), rckCheckAll)) << "the client list holds no server marks";
    TOraQuery *pairs = MarkJoinList(picker, m_session.get(), "PAIRS", QStringLiteral("QEL.V_QEL_CARD C, QEL.V_QEL_POS P"),
                                    QStringLiteral("C.ROWID_QUERY || P.ROWID_QUERY"));
    TOraQuery *cards = MarkJoinList(picker, m_session.get(), "CARDS", QStringLiteral("QEL.V_QEL_CARD C"),
                                    QStringLiteral("C.ROWID_QUERY"));
    ASSERT_GE(pairs->RecordCount(), 100);
    ASSERT_LT(cards->RecordCount(), 100);
    EXPECT_FALSE(picker->IsServerRCheck(cards, rckCheckAll));
    for (int kind : {rckCheckAll, rckUnCheckAll, rckInvert})
        EXPECT_TRUE(picker->IsServerRCheck(pairs, kind)) << kind;

    // Counts the server marks stored under one query name.
    const auto serverMarks = [this](const char *name) {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM X$ORDER_LINES_REPORT WHERE NAME_QUERY = ?"),
                      {QLatin1String(name)}).toInt();
    };
    // Checking all rows writes one server mark per row of the list, then reads the list again.
    picker->SetAllRecordsChecked(pairs, false);
    EXPECT_EQ(serverMarks("PAIRS"), pairs->RecordCount());
    // PAIRS is the cross product of the two views, so its row count equals the product count.
    EXPECT_EQ(pairs->RecordCount(), Scalar(QStringLiteral("SELECT COUNT(*) FROM V_QEL_CARD, V_QEL_POS")).toInt());
    pairs->First();
    EXPECT_EQ(pairs->FieldByName(QStringLiteral("RCHECK"))->AsString(), QStringLiteral("+")) << "the list is read again";
    // Unchecking all removes every PAIRS mark from the server.
    TBaseForm::SetAllRecordsUnchecked(picker, pairs, false);
    EXPECT_EQ(serverMarks("PAIRS"), 0);

    auto *cardPicker = Create<TFrmSelectCards>(nullptr, true, kSchema, m_session.get());
    EXPECT_FALSE(cardPicker->IsServerRCheck(cardPicker->vtCards, rckCheckAll)) << "the card grid shows a table";
    cardPicker->Free();
    picker->Free();
}

// The client-group picker gives the chosen group: as a mark when it is multi-select, as the
// current row otherwise. GetList, called directly with pWHO set to 0, gives one item per
// CLIENT_GROUP_ITEM row of that group with WHO 0.
TEST_F(CardClientPickersTest, ClientGroupsGiveTheGroupOrItsClients)
{
    const int group = Scalar(QStringLiteral("SELECT MIN(ID) FROM CLIENT_GROUP WHERE WHO = 0")).toInt();
    TModalHookScope hook([&](TCustomForm &form) {
        auto &picker = static_cast<TSelectClientByGroup &>(form);
        if (picker.MultiSelect())
            MarkRows(picker, {group});
        else
            picker.Query()->Locate(QStringLiteral("ID"), group);
        return mrOk;
    });
    TDBItemList list;
    EXPECT_TRUE(GetClientGroup(m_session.get(), kSchema, &list));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0)->GetID(), group);
    // A group list carries no sub-parameter position (-1).
    EXPECT_EQ(list.PosSubParam(), -1);

    auto *picker = Create<TSelectClientByGroup>(nullptr, true, kSchema, m_session.get());
    picker->OraQuery1->ParamByName(QStringLiteral("pWHO")).SetValue(0);
    TDBItemList clients;
    EXPECT_TRUE(picker->GetList(&clients));
    picker->Free();
    EXPECT_EQ(clients.Count(),
              Scalar(QStringLiteral("SELECT COUNT(*) FROM CLIENT_GROUP_ITEM WHERE ID_GROUP = ? AND WHO = 0"), {group}).toInt());
}

// GetCardGroup (true, false) must list every card supergroup, sorted by name, with the caller's
// PosSubParam of -1 kept. The (false, true) call must give one item. GetShemList must give one
// item per QEL_TYPE row, with PosSubParam 0.
TEST_F(CardClientPickersTest, CardGroupsAndSchemes)
{
    QStringList names;
    TModalHookScope hook([&](TCustomForm &form) {
        auto &picker = static_cast<TSelectBaseFrm &>(form);
        // The hook runs for each of the three pickers, so the names of the last one shown are
        // kept.
        names.clear();
        for (picker.Query()->First(); !picker.Query()->Eof(); picker.Query()->Next())
            names << picker.Query()->FieldByName(QStringLiteral("NAME"))->AsString();
        if (picker.MultiSelect())
            picker.SetAllRecordsChecked(picker.Query(), false);
        return mrOk;
    });
    TDBItemList groups;
    groups.SetPosSubParam(-1);
    EXPECT_TRUE(GetCardGroup(m_session.get(), kSchema, &groups, true, false));
    QStringList expected;
    for (const QVariantList &row : m_session->Select(QStringLiteral("SELECT NAME FROM CARD_SUPERGROUP ORDER BY NAME"), {}).Rows)
        expected << row[0].toString();
    EXPECT_EQ(names, expected);
    EXPECT_EQ(groups.Count(), expected.size());
    EXPECT_EQ(groups.PosSubParam(), -1);
    TDBItemList sub;
    EXPECT_TRUE(GetCardGroup(m_session.get(), kSchema, &sub, false, true));
    EXPECT_EQ(sub.Count(), 1);
    TDBItemList schemes;
    EXPECT_TRUE(GetShemList(m_session.get(), kSchema, &schemes));
    EXPECT_EQ(schemes.Count(), Scalar(QStringLiteral("SELECT COUNT(*) FROM QEL_TYPE")).toInt());
    EXPECT_EQ(schemes.PosSubParam(), 0);
}

// In each user language none of the five pickers clips a control. Each has readable grid titles
// and its mark columns in view, once its data is open and it is translated or shown.
TEST_F(CardClientPickersTest, NothingClippedInEitherLanguage)
{
    ForEachUserLanguage([&] {
        auto *cards = Create<TFrmSelectCards>(nullptr, true, kSchema, m_session.get());
        cards->LoadCards();
        // Translated as its first showing would (the clipping check lays out the hidden window).
        cards->TranslateForm();
        ExpectNothingClipped(cards);
        ExpectReadableGridTitles(cards);
        ExpectMarkColumnsInView(cards);
        cards->Free();
        auto *clients = Create<TFrmSelectClient>(nullptr, true, kSchema, m_session.get());
        clients->OraQuery1->Open();
        clients->TranslateForm();
        ExpectNothingClipped(clients);
        ExpectReadableGridTitles(clients);
        ExpectMarkColumnsInView(clients);
        clients->Free();
        auto *groups = Create<TSelectClientByGroup>(nullptr, true, kSchema, m_session.get());
        // Unlike the earlier group test, this one opens the groups with WHO 1.
        groups->OraQuery1->ParamByName(QStringLiteral("pWHO")).SetValue(1);
        groups->OraQuery1->Open();
        // As the user meets it: shown, with its buttons placed.
        groups->Show();
        ExpectNothingClipped(groups);
        ExpectReadableGridTitles(groups);
        ExpectMarkColumnsInView(groups);
        groups->Free();
        auto *cardGroups = Create<TFrmSelectCardGroup>(nullptr, true, kSchema, m_session.get());
        // Sub-groups are switched on before the query opens.
        cardGroups->ShowSubGroups(true);
        cardGroups->Query()->Open();
        cardGroups->TranslateForm();
        ExpectNothingClipped(cardGroups);
        ExpectReadableGridTitles(cardGroups);
        ExpectMarkColumnsInView(cardGroups);
        cardGroups->Free();
        auto *schemes = Create<TSelectShemCard>(nullptr, true, kSchema, m_session.get());
        schemes->OraQuery1->Open();
        schemes->TranslateForm();
        ExpectNothingClipped(schemes);
        ExpectReadableGridTitles(schemes);
        ExpectMarkColumnsInView(schemes);
        schemes->Free();
    });
}

} // namespace
