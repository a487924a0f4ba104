// The picker base over the services of the demo database: the list it fills,
// the pre-marking from the caller's list, confirmation and refusals, and the
// caller's list kept whole when the walk fails.

#include "uSelectBaseFrm.h"

#include "PickerTestSupport.h"

#include "Pelmora/Pelmora.h"
#include "uComFunctions.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/Dialogs.h"
#include "vcl/testing/WindowChecks.h"

namespace {

// A picker of services with a grid, as the library's pickers are built.
class TTestPicker : public TSelectBaseFrm {
    Q_OBJECT
public:
    using TSelectBaseFrm::TSelectBaseFrm;

    // Bound to DataSource1 in CreateComponents, so tests can fire its OnDblClick directly.
    TDBGrid *DBGrid1 = nullptr;
    // Compared with the step count before it grows, so 0 fails the first row and 1 the second. The
    // default -1 never matches.
    int FailAtStep = -1;     // AppendRowStep raises at this step
    // Chooses an exception carrying UserBreakMessage over the plain failure, to test the
    // user-break path.
    bool BreakAtStep = false; // ... the user-break exception instead
    // Counts AfterAppendRows calls; the failed-walk test expects one call even when a step throws.
    int AfterRows = 0;

    void AppendRowStep() override
    {
        if (m_step++ != FailAtStep)
            return;
        if (BreakAtStep)
            throw Exception(QString::fromLatin1(UserBreakMessage));
        throw Exception(QStringLiteral("TTestPicker.AppendRowStep: connection lost"));
    }
    void AfterAppendRows() override { ++AfterRows; }

protected:
    void CreateComponents() override
    {
        // The base call comes first, so OraQuery1 and DataSource1 exist before they are configured
        // below.
        TSelectBaseFrm::CreateComponents();
        OraQuery1->SetSQL({QStringLiteral("SELECT '-' AS RCHECK, SRV.ID, SRV.NAME FROM &shema.V_QEL_SERVICE SRV"),
                           QStringLiteral("&ORDER &FIELD")});
        // The two macros together give "ORDER BY ID", so the rows come in the same order as m_ids
        // from SetUp.
        OraQuery1->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
        OraQuery1->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("ID"));
        DBGrid1 = Named(new TDBGrid(this, this), "DBGrid1");
        DBGrid1->SetAlign(alClient);
        DBGrid1->SetDataSource(DataSource1);
    }

private:
    int m_step = 0;
};

class SelectBaseFrmTest : public PickerTest {
protected:
    void SetUp() override
    {
        PickerTest::SetUp();
        m_ids = Ints(QStringLiteral("SELECT ID FROM V_QEL_SERVICE ORDER BY ID"));
        // Tests index up to m_ids[3], so at least four services are needed.
        ASSERT_GE(m_ids.size(), 4);
    }
    TTestPicker *Make(bool multi)
    {
        return Create<TTestPicker>(nullptr, multi, kSchema, m_session.get());
    }
    // Marks rows as the user does (a click toggles the mark).
    static void Mark(TTestPicker &picker, const QList<int> &ids)
    {
        for (int id : ids) {
            ASSERT_TRUE(picker.Query()->Locate(QStringLiteral("ID"), id));
            // SetRCheck toggles the mark on the current row, so marking one ID twice leaves it
            // unmarked.
            picker.SetRCheck(picker.Query());
        }
    }
    // Only the ID matters here; ItemIds reads it back, and the name is never compared.
    static std::unique_ptr<TDBItem> Item(int id) { return std::make_unique<TDBItem>(double(id), QStringLiteral("x")); }

    QList<int> m_ids;
    TDBItemList m_list;
};

TEST_F(SelectBaseFrmTest, MarkingEveryRowGivesAllSelectedAndOneLessDoesNot)
{
    for (bool all : {true, false}) {
        // With IDs {a,b,c,d}, the first round marks all four and expects AllSelected. The second
        // marks {b,c,d} and expects it false.
        const QList<int> chosen = all ? m_ids : m_ids.mid(1);
        TModalHookScope hook([&](TCustomForm &form) {
            Mark(static_cast<TTestPicker &>(form), chosen);
            return mrOk;
        });
        auto *picker = Make(true);
        TDBItemList list;
        EXPECT_TRUE(picker->GetList(&list));
        picker->Free();
        EXPECT_EQ(ItemIds(list), chosen);
        EXPECT_EQ(list.AllSelected(), all);
        // Multi mode writes the key-field names ID and NAME into the list.
        ASSERT_EQ(list.KeyFieldNames()->Count(), 2);
        EXPECT_EQ(list.KeyFieldNames()->Strings(0), QStringLiteral("ID"));
        EXPECT_EQ(list.KeyFieldNames()->Strings(1), QStringLiteral("NAME"));
        // The caption takes the form "[ID] name", built from the first chosen ID.
        EXPECT_EQ(list.GetItem(0)->GetCaption(), QStringLiteral("[%1] %2").arg(chosen.first()).arg(list.GetItem(0)->Name()));
    }
}

TEST_F(SelectBaseFrmTest, TheCallersListPreMarksItsRows)
{
    struct TCase {
        QList<int> Items;
        bool AllSelected;
        QList<int> Marked;
    };
    // The same ID twice puts the mark on once: it stays marked.
    const QList<TCase> cases = {{{m_ids[0], m_ids[2], m_ids[3]}, false, {m_ids[0], m_ids[2], m_ids[3]}},
                                {{m_ids[1], m_ids[1]}, false, {m_ids[1]}},
                                {{m_ids[0]}, true, m_ids}};
    // The second case holds one ID twice, which still shows one mark. The third sets AllSelected,
    // which marks every row whatever the items.
    for (const TCase &c : cases) {
        TDBItemList list;
        for (int id : c.Items)
            list.Add(Item(id));
        list.SetAllSelected(c.AllSelected);
        QList<int> shown;
        TModalHookScope hook([&](TCustomForm &form) {
            shown = MarkedIds(static_cast<TTestPicker &>(form).Query());
            return mrCancel;
        });
        auto *picker = Make(true);
        // The dialog opens with only the list's rows marked, whatever was marked before.
        picker->OraQuery1->Open();
        // A mark set before GetList must be gone when the dialog opens.
        Mark(*picker, {m_ids.last()});
        EXPECT_FALSE(picker->GetList(&list));
        picker->Free();
        EXPECT_EQ(shown, c.Marked);
    }
}

TEST_F(SelectBaseFrmTest, SingleModeOpensOnTheFirstItemAndADoubleClickConfirms)
{
    TDBItemList list;
    for (int id : {m_ids[2], m_ids[1]})
        list.Add(Item(id));
    int current = 0;
    bool markVisible = true;
    TModalHookScope hook([&](TCustomForm &form) {
        auto &picker = static_cast<TTestPicker &>(form);
        // The cursor opens on the list's first item, m_ids[2], not on the query's first row.
        current = picker.Query()->FieldByName(QStringLiteral("ID"))->AsInteger();
        markVisible = picker.Query()->FieldByName(QStringLiteral("RCHECK"))->Visible();
        picker.Query()->Locate(QStringLiteral("ID"), m_ids[3]);
        // The hook returns mrNone, so the mrOk that GetList sees can come only from the double
        // click.
        picker.DBGrid1->OnDblClick(picker.DBGrid1);
        return mrNone;
    });
    auto *picker = Make(false);
    // The check-all button is hidden in single mode.
    EXPECT_FALSE(picker->btnCheckAll->Visible());
    EXPECT_TRUE(picker->GetList(&list));
    picker->Free();
    EXPECT_EQ(current, m_ids[2]);
    EXPECT_FALSE(markVisible);
    EXPECT_EQ(ItemIds(list), QList<int>{m_ids[3]});
    EXPECT_FALSE(list.AllSelected());
    EXPECT_EQ(list.KeyFieldNames()->Count(), 0) << "single mode writes no key-field names";
}

TEST_F(SelectBaseFrmTest, RefusalsKeepTheDialogOrTheList)
{
    // ShowModal by hand: the refusal box and the cancel result, no dialog.
    {
        // Any shown dialog fails the test, so calling ShowModal directly must be refused before a
        // window appears.
        TModalHookScope hook([](TCustomForm &) -> TModalResult { ADD_FAILURE() << "shown"; return mrCancel; });
        auto *picker = Make(true);
        // Calling ShowModal directly yields mrCancel and one message captioned with the method's
        // name.
        EXPECT_EQ(picker->ShowModal(), mrCancel);
        picker->Free();
        ASSERT_EQ(m_sink.Count(), 1);
        EXPECT_EQ(m_sink.Last().Caption, QStringLiteral("TSelectBaseFrm.ShowModal"));
    }
}

TEST_F(SelectBaseFrmTest, OkWithoutAMarkIsRefusedAndCancelLeavesTheList)
{
    m_list.Add(Item(m_ids[0]));
    int refusals = 0;
    TModalHookScope hook([&](TCustomForm &form) {
        auto &picker = static_cast<TTestPicker &>(form);
        picker.SetAllRecordsUnchecked(&picker, picker.Query(), false);
        picker.SetModalResult(mrOk);
        // An OK with nothing marked is reset to mrNone, so the dialog stays open and shows the
        // not-selected notice.
        refusals = picker.ModalResult() == mrNone ? 1 : 0;
        return mrCancel;
    });
    auto *picker = Make(true);
    EXPECT_FALSE(picker->GetList(&m_list));
    picker->Free();
    EXPECT_EQ(refusals, 1);
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Texts().value(0), ResStr(rstr_msg_NotSelectedRecords));
    EXPECT_EQ(ItemIds(m_list), QList<int>{m_ids[0]});
}

TEST_F(SelectBaseFrmTest, AnEmptyQueryGivesANoticeWithoutAWindow)
{
    TModalHookScope hook([](TCustomForm &) -> TModalResult { ADD_FAILURE() << "shown"; return mrCancel; });
    auto *picker = Make(true);
    // This filter leaves the query empty, so GetList gives the no-records notice without showing
    // the window and leaves the list alone.
    picker->OraQuery1->SetFilterSQL(QStringLiteral("1 = 0"));
    m_list.Add(Item(m_ids[0]));
    EXPECT_FALSE(picker->GetList(&m_list));
    picker->Free();
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Texts().value(0), ResStr(rstrNoRecords));
    EXPECT_EQ(m_list.Count(), 1);
    // A null list raises an exception instead of showing a notice.
    EXPECT_THROW(Make(true)->GetList(nullptr), Exception);
}

// A failure or a user break during the walk leaves the caller's list as it was.
TEST_F(SelectBaseFrmTest, AFailedWalkKeepsTheCallersSelection)
{
    for (bool userBreak : {false, true}) {
        m_sink.Clear();
        TDBItemList list;
        list.Add(Item(m_ids[3]));
        list.SetAllSelected(true);
        TModalHookScope hook([&](TCustomForm &form) {
            Mark(static_cast<TTestPicker &>(form), {m_ids[0], m_ids[1]});
            return mrOk;
        });
        auto *picker = Make(true);
        // The second row fails, after the first has already been appended.
        picker->FailAtStep = 1;
        picker->BreakAtStep = userBreak;
        if (userBreak) {
            EXPECT_FALSE(picker->GetList(&list));
            // A user break returns false with one notice. Any other failure propagates as an
            // exception.
            EXPECT_EQ(m_sink.Count(), 1) << "the data-loading-aborted message";
        } else {
            EXPECT_THROW(picker->GetList(&list), Exception);
        }
        EXPECT_EQ(picker->AfterRows, 1);
        // The query's controls must be enabled again after the failed walk.
        EXPECT_FALSE(picker->OraQuery1->ControlsDisabled());
        picker->Free();
        EXPECT_EQ(ItemIds(list), QList<int>{m_ids[3]});
        EXPECT_TRUE(list.AllSelected());
    }
}

TEST_F(SelectBaseFrmTest, NothingClippedInEitherLanguage)
{
    ForEachUserLanguage([&] {
        for (bool multi : {true, false}) {
            auto *picker = Make(multi);
            picker->OraQuery1->Open();
            // Translated as its first showing would (the clipping check lays out the hidden window).
            picker->TranslateForm();
            ExpectNothingClipped(picker);
            picker->Free();
        }
    });
}

} // namespace

#include "uSelectBaseFrmTest.moc"
