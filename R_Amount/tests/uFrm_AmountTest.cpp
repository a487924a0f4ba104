// The client main window on a demo database: the access table and strings,
// the filters and report 11, the option mirrors, the client-information rules,
// the e-mail edit and the no-clipping check.

#include "uAmountAccess.h"
#include "uFrm_Amount.h"
#include "uFrmEmailList.h"
#include "uEXLQelAmnt_TrnDetails.h"
#include "uEXLQelAmnt_TurnOver.h"
#include "uEXLQelAmnt_CurrentBonus.h"
#include "uItemID.h"
#include "ServiceIntUnit.h"

#include "uParams.h"

#include "../../QEL_FormReposit/tests/PluginWindowFixture.h"

#include "HostContract/QelHostContract.h"
#include "OvxComponents/Edits.h"
#include "Pelmora/Pelmora.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "vcl/ActnList.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"
#include "vcl/WindowDriver.h"
#include "OvxComponents/ReportSettings.h"
#include "vcl/testing/GridChecks.h"
#include "outside/testing/ReportModeChecks.h"
#include "vcl/testing/WindowChecks.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QToolButton>

#include <cstring>

namespace {

// Runs the client main window TFrm_Amount on the demo database through the plugin window fixture.
// SetUp adds the dtQUESTIONS parameter and switches to build templates before any window exists.
// Make then creates and shows a window with an access string; the default "11" grants the e-mail
// edit. The tests call the window's handlers directly and check the filter of OraQuery1, the
// report list entries, the mirrored option boxes, the report module chosen for each entry and the
// writes to the database. Modal dialogs are answered through m_dialog and messages through m_sink,
// and several checks repeat in each user language through ForEachUserLanguage.
class AmountWindowTest : public PluginWindowFixture {
protected:
    // The identifier is the service this window's access table answers for;
    // GetAccessListAnswersOnlyItsService expects it to be found in either letter case.
    AmountWindowTest() : PluginWindowFixture(QStringLiteral("{848EEB08-B469-4D29-B00E-4C8AB89A031C}")) {}
    void SetUp() override
    {
        PluginWindowFixture::SetUp();
        // Registered in SetUp, so it already exists when Make creates the window.
        Params().AddParam(ptVariant, QStringLiteral("dtQUESTIONS"))->SetValue(QStringLiteral("QUESTIONS"));
        UseBuildTemplates();
    }
    TFrm_Amount *Make(const QString &access = QStringLiteral("11"))
    {
        // kAmountServiceId and the icon name go to the fixture's Create together with the access
        // string, which decides the e-mail right.
        auto *w = Create<TFrm_Amount>(access, nullptr, kAmountServiceId, "ICON1");
        // The window is shown so that visibility, layout and clipping checks see it as a user
        // would.
        w->Show();
        return w;
    }
};

// The objects page's tab names its page in the user's language (it was blank).
TEST_F(AmountWindowTest, TheObjectsTabIsNamed)
{
    ForEachUserLanguage([this] {
        auto *w = Make();
        const bool russian = QLatin1String(CurrentCheckLanguage()) == QLatin1String("ru");
        EXPECT_EQ(w->TabSheet1->Caption(), russian ? QStringLiteral("Клиенты") : QStringLiteral("Clients"));
        w->Free();
    });
}

// On first view, in both languages, the parameter page shown is the selected
// report's and the label over the report list names the page of objects.
TEST_F(AmountWindowTest, FirstViewShowsTheSelectedReportsPage)
{
    ForEachUserLanguage([this] {
        auto *w = Make();
        ExpectPagesFollowTheSelectedReport(w, w->MainPageControl);
        w->Free();
    });
}

// The clients' navigator moves and refreshes; it offers no way to add a
// client (an empty "[0]" row), edit, post or delete one.
TEST_F(AmountWindowTest, TheNavigatorOnlyMovesAndRefreshes)
{
    auto *w = Make();
    auto *navigator = FindChildAs<TDBNavigator>(w, QStringLiteral("DBNavigator1"));
    // The moving and refresh buttons must be visible.
    for (const TNavigateBtn button : {nbFirst, nbPrior, nbNext, nbLast, nbRefresh})
        EXPECT_TRUE(navigator->Button(button)->isVisible()) << button;
    // Every button that would insert, delete, edit, post or cancel must be hidden.
    for (const TNavigateBtn button : {nbInsert, nbDelete, nbEdit, nbPost, nbCancel})
        EXPECT_FALSE(navigator->Button(button)->isVisible()) << button;
    w->Free();
}

TEST_F(AmountWindowTest, GetAccessListAnswersOnlyItsService)
{
    struct Case {
        const char *Id;
        bool Found;
    };
    // The service identifier is matched in either letter case. Another service, or a null id,
    // finds no table.
    const Case cases[] = {{"848EEB08-B469-4D29-B00E-4C8AB89A031C", true},
                          {"848eeb08-b469-4d29-b00e-4c8ab89a031c", true},
                          {"22334C9C-0ECB-4556-B1E9-114E8412406A", false},
                          {nullptr, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Id ? c.Id : "null");
        m_sink.Clear();
        m_sink.SetDefaultAnswer(mrOk);
        const AccessRight *table = AmountAccessList(c.Id);
        EXPECT_EQ(table != nullptr, c.Found);
        // A miss raises exactly one message with an empty caption. When an id was given, the
        // message text contains it.
        EXPECT_EQ(m_sink.Count(), c.Found ? 0 : 1);
        if (!c.Found) {
            EXPECT_TRUE(m_sink.Last().Caption.isEmpty());
            if (c.Id) {
                EXPECT_NE(m_sink.Last().Text.indexOf(QLatin1String(c.Id)), -1);
            }
            continue;
        }
        // The table holds one right, code 1, for one service; its id list ends with a null. A
        // second entry with code -1 and null fields closes the table.
        EXPECT_EQ(table[0].Code, 1);
        EXPECT_STREQ(table[0].ServiceIds[0], kAmountServiceId);
        EXPECT_EQ(table[0].ServiceIds[1], nullptr);
        EXPECT_STREQ(table[0].Name, "Редактирование эл.адреса клиента");
        EXPECT_EQ(table[1].Code, -1);
        EXPECT_EQ(table[1].ServiceIds, nullptr);
        EXPECT_EQ(table[1].Name, nullptr);
    }
}

TEST_F(AmountWindowTest, AccessStringGrantsTheEMailEdit)
{
    struct Case {
        const char *Access;
        int Outcome; // 1 allowed, 0 refused, -1 the window is not made
    };
    // Only a two-character string with "1" in the second place grants the right, so "10", "1x" and
    // "01" refuse. The empty string also refuses. Strings of one or three characters make window
    // creation throw.
    const Case cases[] = {{"11", 1}, {"10", 0}, {"1x", 0}, {"01", 0}, {"", 0}, {"1", -1}, {"111", -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Access);
        m_sink.Clear();
        m_sink.SetDefaultAnswer(mrOk);
        if (c.Outcome < 0) {
            EXPECT_ANY_THROW(Make(QLatin1String(c.Access)));
            continue;
        }
        auto *w = Make(QLatin1String(c.Access));
        // For strings that make a window, the e-mail right is read from the second character
        // alone.
        EXPECT_EQ(w->EMailEditRight(), c.Outcome == 1);
        w->Free();
    }
}

TEST_F(AmountWindowTest, FiltersJoinInOrderAndReport11FollowsPrivatePersons)
{
    auto *w = Make();
    // With all three boxes at "all", the query has no filter.
    EXPECT_FALSE(w->OraQuery1->Filtered()) << "all three filters on all";
    // The entry of report 11 starts disabled.
    const int entry = w->EntryIndex(kAmountCurrentBonus);
    ASSERT_GE(entry, 0);
    EXPECT_FALSE(w->RepItemBox->ItemEnabled(entry));
    struct Case {
        int Marks, Who, InWork;
        QString Filter;
        bool Report11;
    };
    // Marks index 0 gives RCHECK '+', 1 gives '-' and 2 gives all. The who box gives WHO = 1 at 0,
    // WHO = 0 at 1 and no clause at 2. In-work gives IN_WORK = 1 at 0, IN_WORK = 0 at 1 and no
    // clause at 2. Clauses are joined by AND in that order, and report 11 is enabled exactly where
    // the who box is at 1.
    const Case cases[] = {
        {0, 1, 2, QStringLiteral("RCHECK = '+' AND WHO = 0"), true},
        {2, 0, 2, QStringLiteral("WHO = 1"), false},
        {1, 2, 1, QStringLiteral("RCHECK = '-' AND IN_WORK = 0"), false},
        {2, 1, 0, QStringLiteral("WHO = 0 AND IN_WORK = 1"), true},
        {2, 2, 2, QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Filter.toStdString());
        w->SelectionBox->SetItemIndex(c.Marks);
        w->SelectionBoxWho->SetItemIndex(c.Who);
        w->SelectionBoxInWork->SetItemIndex(c.InWork);
        // The entry is unticked before the click, so the click alone has to show that enabling
        // leaves it unticked.
        if (c.Report11)
            w->RepItemBox->SetChecked(entry, false);
        // One handler reads all three boxes, whichever box raised the click.
        w->SelectionBoxClick(w->SelectionBoxWho);
        EXPECT_EQ(w->OraQuery1->Filter(), c.Filter);
        EXPECT_EQ(w->OraQuery1->Filtered(), !c.Filter.isEmpty());
        EXPECT_EQ(w->RepItemBox->ItemEnabled(entry), c.Report11);
        EXPECT_FALSE(w->RepItemBox->Checked(entry)) << "enabling does not tick it";
        // Ticking the enabled entry here lets the next case, which disables it, show that
        // disabling unticks it.
        if (c.Report11)
            w->RepItemBox->SetChecked(entry, true);
    }
    EXPECT_FALSE(w->RepItemBox->Checked(entry)) << "disabling unticks it";
    w->Free();
}

TEST_F(AmountWindowTest, ParametersStartOffAndMirrorTheirBoxes)
{
    auto *w = Make();
    // The window holds exactly these three parameters, and each starts false.
    ASSERT_EQ(w->Params()->Count(), 3);
    for (const char *name : {"SUMAmount", "SRVDetail", "SRVTotal"})
        EXPECT_FALSE(w->Params()->ParamByName(QLatin1String(name))->GetAsBoolean()) << name;
    // Ticking one of the three quantity boxes sets the parameter and ticks the other two.
    w->ChBoxSumAmount2->SetChecked(true);
    EXPECT_TRUE(w->Params()->ParamByName(QStringLiteral("SUMAmount"))->GetAsBoolean());
    EXPECT_TRUE(w->ChBoxSumAmount1->Checked());
    EXPECT_TRUE(w->ChBoxSumAmount3->Checked());
    w->ChBoxSRVDetail2->SetChecked(true);
    EXPECT_TRUE(w->ChBoxSRVDetail1->Checked());
    // The detail option enables the goods boxes on the pages that show service detail.
    EXPECT_TRUE(w->chkUseIBSTrn2->Enabled());
    EXPECT_TRUE(w->chkUseIBSTrn4->Enabled());
    w->chkUseIBSTrn4->SetChecked(true);
    // Unticking the detail on another page disables the goods box and also clears its tick.
    w->ChBoxSRVDetail1->SetChecked(false);
    EXPECT_FALSE(w->chkUseIBSTrn4->Enabled());
    EXPECT_FALSE(w->chkUseIBSTrn4->Checked()) << "a disabled box is unticked";
    w->ChBoxSRVTotal1->SetChecked(true);
    EXPECT_TRUE(w->Params()->ParamByName(QStringLiteral("SRVTotal"))->GetAsBoolean());

    // The totals box: the details' options follow it; the address keeps its tick.
    EXPECT_FALSE(w->chkUseIBSTrn->Enabled());
    // Unticking the totals box enables the details' goods box and the address box.
    w->ChBoxTurnOverTotal->SetChecked(false);
    EXPECT_TRUE(w->chkUseIBSTrn->Enabled());
    EXPECT_TRUE(w->chbTurnOverByServicingShowPOSAddress->Enabled());
    w->chkUseIBSTrn->SetChecked(true);
    w->chbTurnOverByServicingShowPOSAddress->SetChecked(true);
    // Ticking totals again clears the goods box, while the address box keeps its tick.
    w->ChBoxTurnOverTotal->SetChecked(true);
    EXPECT_FALSE(w->chkUseIBSTrn->Checked());
    EXPECT_TRUE(w->chbTurnOverByServicingShowPOSAddress->Checked());

    // A new show starts with every option off.
    w->Hide();
    w->Show();
    EXPECT_FALSE(w->ChBoxSumAmount1->Checked());
    EXPECT_FALSE(w->ChBoxSRVTotal1->Checked());
    w->Free();
}

TEST_F(AmountWindowTest, ClientInfoMaskAndTheAddressRule)
{
    auto *w = Make();
    // Three entries, with none ticked, give a mask of 0.
    ASSERT_EQ(w->ChListBox_ClientInfo->Count(), 3);
    EXPECT_EQ(w->GetClientInfoMask(), 0);
    w->UpdateClientPageState();
    // The telephone entry stays disabled until the address entry is ticked.
    EXPECT_FALSE(w->ChListBox_ClientInfo->ItemEnabled(1));
    w->ChListBox_ClientInfo->SetChecked(0, true);
    w->UpdateClientPageState();
    EXPECT_TRUE(w->ChListBox_ClientInfo->ItemEnabled(2));
    w->ChListBox_ClientInfo->SetChecked(1, true);
    w->ChListBox_ClientInfo->SetChecked(2, true);
    // Each entry contributes one bit, so all three ticked give 7.
    EXPECT_EQ(w->GetClientInfoMask(), 7);
    w->ChListBox_ClientInfo->SetChecked(0, false);
    w->UpdateClientPageState();
    // Unticking the address also clears telephone and fax, so the mask returns to 0, not to 6.
    EXPECT_EQ(w->GetClientInfoMask(), 0) << "unticking the address unticks telephone and fax";
    EXPECT_FALSE(w->ChListBox_ClientInfo->ItemEnabled(1));
    EXPECT_FALSE(w->ChListBox_ClientInfo->ItemEnabled(2));
    EXPECT_TRUE(w->actEditEMail->Enabled()) << "the demo list has clients";
    w->Free();
}

TEST_F(AmountWindowTest, ReportPagesShowTheirBoxes)
{
    auto *w = Make();
    // Page 1 holds the report list and the parameter pages.
    w->MainPageControl->SetActivePageIndex(1);
    struct Case {
        int Report;
        bool Period, Services, ClientInfo;
    };
    // Reports 0 and 2 show the period and client information, and only report 2 shows the service
    // box. Report 5 has no period, and report 11 has no client information.
    const Case cases[] = {{0, true, false, true}, {2, true, true, true}, {5, false, false, true},
                          {11, true, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Report);
        w->RepItemBox->SetItemIndex(w->EntryIndex(c.Report));
        // The list index and the active parameter page are set separately; the visibility follows
        // the page chosen.
        w->SetActiveParamPage(c.Report);
        EXPECT_EQ(w->Panel5->Visible(), c.Period);
        EXPECT_EQ(w->GB_Service->Visible(), c.Services);
        EXPECT_EQ(w->GrBx_ClientInfo->Visible(), c.ClientInfo);
    }
    w->Free();
}

TEST_F(AmountWindowTest, EMailEditCallsTheServerInOrderAndRefusesWithoutTheRight)
{
    // The lowest client id serves as a fixed row to edit and later restore.
    const int id = m_session->Select(QStringLiteral("SELECT MIN(ID) FROM CLIENT"), {}).Rows.value(0).value(0).toInt();
    {
        // A window with access "10" lacks the e-mail right.
        auto *w = Make(QStringLiteral("10"));
        m_sink.Clear();
        m_sink.SetDefaultAnswer(mrOk);
        bool opened = false;
        m_dialog = [&opened](TCustomForm &) {
            opened = true;
            return mrCancel;
        };
        w->actEditEMailExecute(nullptr);
        // Without the right no dialog opens, and the only message is the not-enough-rights text.
        EXPECT_FALSE(opened);
        ASSERT_EQ(m_sink.Count(), 1);
        EXPECT_EQ(m_sink.Last().Text, ResStr(rstr_NotEnougthRigths));
        w->Free();
    }
    auto *w = Make();
    ASSERT_TRUE(w->OraQuery1->Locate(QStringLiteral("ID"), id));
    const QString before = w->OraQuery1->FieldByName(QStringLiteral("E_MAIL"))->AsString();
    m_dialog = [](TCustomForm &form) {
        auto &list = static_cast<TFrmEmailList &>(form);
        // The hook replaces the addresses in the list dialog and confirms with OK.
        list.FList.SetLines({QStringLiteral("new@x.ru"), QStringLiteral("second@y.ru")});
        return mrOk;
    };
    // Moving away and locating again makes the chosen client current before the edit starts.
    w->OraQuery1->Last();
    ASSERT_TRUE(w->OraQuery1->Locate(QStringLiteral("ID"), id));
    w->actEditEMailExecute(nullptr);
    m_dialog = nullptr;
    // After the edit and the query's reload, the same client must be the current row again.
    EXPECT_EQ(w->OraQuery1->FieldByName(QStringLiteral("ID"))->AsInteger(), id) << "the row is found again";
    EXPECT_EQ(w->OraQuery1->FieldByName(QStringLiteral("E_MAIL"))->AsString(), QStringLiteral("new@x.ru,second@y.ru"));
    // A second session reads the row, so the new address must already be committed and not only
    // visible in the window's own session.
    TOraSession other;
    other.SetServer(DbPath());
    other.SetUsername(QStringLiteral("QEL"));
    other.Connect();
    EXPECT_EQ(other.Select(QStringLiteral("SELECT E_MAIL FROM CLIENT WHERE ID = ?"), {id}).Rows.value(0).value(0).toString(),
              QStringLiteral("new@x.ru,second@y.ru"))
        << "committed";
    // Restores the earlier address, writing NULL when it was empty, and commits so that later
    // tests see the demo data unchanged.
    m_session->Execute(QStringLiteral("UPDATE CLIENT SET E_MAIL = ? WHERE ID = ?"),
                       {before.isEmpty() ? QVariant() : QVariant(before), id});
    m_session->Commit();
    w->Free();
}

TEST_F(AmountWindowTest, GridDoubleClickEditsOnlyTheAddressColumn)
{
    // Access "10" makes the edit refuse with a message, so the message count shows whether a
    // double click started the edit.
    auto *w = Make(QStringLiteral("10"));
    m_sink.Clear();
    m_sink.SetDefaultAnswer(mrOk);
    w->DBGridClients->SetSelectedField(w->OraQuery1->FieldByName(QStringLiteral("ADDRESS")));
    w->DBGridClientsDblClick(w->DBGridClients);
    // A double click on the address column starts nothing.
    EXPECT_EQ(m_sink.Count(), 0);
    w->DBGridClients->SetSelectedField(w->OraQuery1->FieldByName(QStringLiteral("E_MAIL")));
    w->DBGridClientsDblClick(w->DBGridClients);
    // On the e-mail column the edit starts and refuses with its message.
    EXPECT_EQ(m_sink.Count(), 1) << "the refusal box of the edit";
    w->Free();
}

TEST_F(AmountWindowTest, ReportStartChoosesTheModuleAndCopiesTheOptions)
{
    auto *w = Make();
    // Mode 1 returns every client of the query. The first row is marked "+" and named by a caption
    // that begins with "[".
    TDataSet *objects = w->GetObjectsDataSet(w->OraQuery1, 1);
    ASSERT_EQ(objects->RecordCount(), w->OraQuery1->RecordCount());
    objects->First();
    EXPECT_EQ(objects->FieldByName(QStringLiteral("RCHECK"))->AsString(), QStringLiteral("+"));
    EXPECT_TRUE(objects->FieldByName(QStringLiteral("Caption"))->AsString().startsWith(u'['));
    // Mode 0 returns only the current record.
    EXPECT_EQ(w->GetObjectsDataSet(w->OraQuery1, 0)->RecordCount(), 1) << "the current record alone";

    struct Case {
        int Index;
        bool Totals;
        bool SrvDetail;
        const char *Class;
    };
    // Entry 0 gives the result module when totals are ticked and the details module otherwise.
    // Entries 2, 4 and 5 pick their service variant from the SRVDetail parameter, and each other
    // entry has one module.
    const Case cases[] = {{0, true, false, "TEXLQelAmnt_TrnResult"},
                          {0, false, false, "TEXLQelAmnt_TrnDetails"},
                          {1, false, false, "TEXLQelAmnt_TurnOver_Services"},
                          {2, false, false, "TEXLQelAmnt_TurnOver_Cards"},
                          {2, false, true, "TEXLQelAmnt_TurnOver_Cards_Services"},
                          {3, false, false, "TEXLQelAmnt_Trn_PrizeTrn_Details"},
                          {4, false, false, "TEXLQelAmnt_TurnOver_POS"},
                          {4, false, true, "TEXLQelAmnt_TurnOver_POS_Services"},
                          {5, false, false, "TEXLQelAmnt_Cards_Number"},
                          {5, false, true, "TEXLQelAmnt_Cards_Schemes"},
                          {6, false, false, "TEXLQelAmnt_UselessCards"},
                          {7, false, false, "TdmEXLQelAmnt_Activity_Cards"},
                          {8, false, false, "TEXLQelAmnt_TrnCount"},
                          {9, false, false, "TEXLQelAmnt_ClientForms"},
                          {10, false, false, "TdmEXLQelAmnt_DiffClnt_QelTrn"},
                          {11, false, true, "TEXLQelAmnt_CurrentBonus"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Class);
        // Every option is set on each pass, so the module created sees known values whichever
        // entry it belongs to.
        w->Params()->ParamByName(QStringLiteral("SRVDetail"))->SetAsBoolean(c.SrvDetail);
        w->ChBoxDiscount->SetChecked(c.SrvDetail);
        w->RG_CRDOrderBy->SetItemIndex(c.SrvDetail ? 1 : 0);
        w->chbServiceDetails->SetChecked(c.SrvDetail);
        w->ChBoxTurnOverTotal->SetChecked(c.Totals);
        w->chbTurnOverByServicingShowPOSAddress->SetChecked(true);
        w->chkUseIBSTrn->SetChecked(!c.Totals);
        // The pointer frees the module at the end of each pass.
        TDataModulePtr<TEXLBaseQelRep_Amount> module(w->CreateReportModule(c.Index, objects));
        ASSERT_TRUE(module);
        EXPECT_STREQ(module->metaObject()->className(), c.Class);
        if (c.Index == 11) {
            // Report 11 takes the service detail from chbServiceDetails and its end date from the
            // window.
            EXPECT_EQ(static_cast<TEXLQelAmnt_CurrentBonus *>(module.get())->FServiceDetails, c.SrvDetail);
            EXPECT_EQ(static_cast<TEXLQelAmnt_CurrentBonus *>(module.get())->FEndDate, w->GetEndDate());
        }
        if (c.Index == 2) {
            // The card modules take the discount column from ChBoxDiscount and always show the
            // cost at the point of service.
            EXPECT_EQ(static_cast<TEXLQelAmnt_CardsBase *>(module.get())->FShowDiscount, c.SrvDetail);
            EXPECT_TRUE(static_cast<TEXLQelAmnt_CardsBase *>(module.get())->FShowCostTO);
        }
        if (c.Index == 0 && !c.Totals) {
            auto *details = static_cast<TEXLQelAmnt_TrnDetails *>(module.get());
            // The details module takes the address and goods options the window's boxes set.
            EXPECT_TRUE(details->FShowPOSAddress);
            EXPECT_TRUE(details->FUseIBSTrn);
        }
    }
    w->Free();
}

TEST_F(AmountWindowTest, ReportNineRewritesTheQuestionListAndAnUnknownEntryIsRefused)
{
    auto *w = Make();
    // Adds two questions, with ids 1 and 2, sub-ids 11 and 12, and names Q1 and Q2.
    for (int i = 1; i <= 2; ++i)
        w->FQuestionList->Add(std::make_unique<TDBItem>(
            QVariant(QVariantList{i, 10 + i, QStringLiteral("Q%1").arg(i), QStringLiteral("Анкета: Q%1").arg(i)}),
            QStringLiteral("Q%1").arg(i)));
    m_sink.Clear();
    m_sink.SetDefaultAnswer(mrOk);
    TRepCaptionItem item;
    item.Name = QString::fromUtf8(AmountReportCatalogue()[9].Name);
    item.Caption = QString::fromUtf8(AmountReportCatalogue()[9].Caption);
    IExlReportModulePtr report;
    // Outside a run the window has no objects to report on: the module fails
    // after the question list was sent, and that list stays.
    EXPECT_ANY_THROW(w->FormReport_EXL(&item, report));
    // Finds the data type written for question 1, then reads every row of that type in insertion
    // order.
    const TOraRowSet rows = m_session->Select(
        QStringLiteral("SELECT ID, SUB_ID, NAME, CAPTION FROM X$ARRAY WHERE DATA_TYPE = "
                       "(SELECT DATA_TYPE FROM X$ARRAY WHERE ID = 1 AND SUB_ID = 11) ORDER BY rowid"),
        {});
    // Exactly the two questions must be there.
    ASSERT_EQ(rows.Rows.size(), 2);
    EXPECT_EQ(rows.Rows.at(1).value(0).toInt(), 2);
    EXPECT_EQ(rows.Rows.at(1).value(1).toInt(), 12);
    // The NAME column holds the question's caption and the CAPTION column its name.
    EXPECT_EQ(rows.Rows.at(1).value(2).toString(), QStringLiteral("Анкета: Q2"));
    EXPECT_EQ(rows.Rows.at(1).value(3).toString(), QStringLiteral("Q2"));

    // An entry name not in the report catalogue.
    item.Name = QStringLiteral("00000000-0000-0000-0000-000000000000");
    item.Caption = QStringLiteral("Чужой");
    m_sink.Clear();
    w->FormReport_EXL(&item, report);
    // An unknown entry yields no module and one message that names the entry's caption.
    EXPECT_FALSE(report);
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_NE(m_sink.Last().Text.indexOf(QStringLiteral("Чужой")), -1);
    w->Free();
}

// The three client-information entries stand in one row, each whole within
// the list, in both languages.
TEST_F(AmountWindowTest, ClientInfoEntriesStandInThreeColumns)
{
    ForEachUserLanguage([this] {
        auto *w = Make();
        w->MainPageControl->SetActivePageIndex(1);
        // The entries are checked as the underlying Qt list lays them out.
        auto *list = qobject_cast<QListWidget *>(w->ChListBox_ClientInfo->Widget());
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 3);
        const QRect viewport = list->viewport()->rect();
        QRect previous;
        for (int i = 0; i < 3; ++i) {
            const QRect rect = list->visualItemRect(list->item(i));
            EXPECT_TRUE(viewport.contains(rect)) << CurrentCheckLanguage() << " entry " << i;
            // Each entry must be at least as wide as its text, so no label is cut.
            EXPECT_GE(rect.width(), list->fontMetrics().horizontalAdvance(list->item(i)->text())) << i;
            if (i > 0) {
                EXPECT_EQ(rect.top(), previous.top()) << "one row";
                // Equal tops and a left edge past the previous right edge put the three entries
                // side by side in one row.
                EXPECT_GE(rect.left(), previous.right()) << "side by side";
            }
            previous = rect;
        }
        w->Free();
    });
}

// Each client is named by its "[number] name" caption wherever the run
// names a report object: the top panel over the list and the per-client
// result lines both read the window's name field.
TEST_F(AmountWindowTest, ReportObjectsAreNamedByNumberAndName)
{
    auto *w = Make();
    ASSERT_FALSE(w->OraQuery1->IsEmpty());
    w->OraQuery1->First();
    const QString caption = w->OraQuery1->FieldByName(QStringLiteral("Caption"))->DisplayText();
    ASSERT_TRUE(caption.startsWith(u'['));
    // The name field is the one the top panel and the result lines read.
    EXPECT_EQ(w->NameField, QStringLiteral("Caption"));
    w->UpdateTopPanel();
    EXPECT_EQ(w->sttxtTopPanel->Caption(), caption);
    w->Free();
}

// Translating the window never touches data: the address memo shows the
// client's address as stored, and the list stays in browse state.
TEST_F(AmountWindowTest, TranslationLeavesTheClientsDataAlone)
{
    ForEachUserLanguage([this] {
        auto *w = Make();
        w->OraQuery1->First();
        const QString address = w->OraQuery1->FieldByName(QStringLiteral("ADDRESS"))->AsString();
        ASSERT_FALSE(address.isEmpty());
        // Loading translations must not put the query into edit state.
        EXPECT_EQ(w->OraQuery1->State(), dsBrowse);
        EXPECT_EQ(w->DBMemoAddress->LinesList().join(u'\n'), address);
        w->Free();
    });
}

// Every parameter page's box names its report whole: page 11's caption had
// lost its first letter ("екущий остаток на картах ЧЛ").
TEST_F(AmountWindowTest, ParameterPageCaptionsNameTheirReportWhole)
{
    auto *w = Make();
    // The box and the report list show the name through the same translation.
    auto *box = FindChildAs<TGroupBox>(w, QStringLiteral("GroupBoxRep11"));
    // Both captions pass through the same translation, so equal text shows that the box name is
    // whole.
    EXPECT_EQ(box->Caption(), w->RepItemBox->Items()->Strings(11));
    w->Free();
}

// The client grid shows its fields' labels in field order, in the user's
// language, with the mark column first and in view at the opening size.
TEST_F(AmountWindowTest, GridTitlesAreTheFieldLabelsInTheUsersLanguage)
{
    ForEachUserLanguage([this] {
        auto *w = Make();
        // The first list gives the Russian titles and the second the English ones, in field order
        // with the mark column first.
        ExpectGridTitles(w->DBGridClients,
                         {"В отчет", "[№ Клиента] Название", "Адрес", "Телефон", "Факс", "Эл. адрес"},
                         {"Report", "[Client no.] Name", "Address", "Telephone", "Fax", "E-mail"});
        ExpectReadableGridTitles(w);
        w->Free();
    });
}

// The client-information entries stand whole inside their box, at the
// window's size and maximised, in both languages.
TEST_F(AmountWindowTest, ClientInformationEntriesStandWholeInTheirBox)
{
    ForEachUserLanguage([this] {
        auto *w = Make();
        w->MainPageControl->SetActivePageIndex(1);
        auto *list = qobject_cast<QListWidget *>(w->ChListBox_ClientInfo->Widget());
        ASSERT_TRUE(list);
        // The window is tried at its own size and maximised to 1920 by 1040. processEvents applies
        // the new layout before the geometry is read.
        for (const QSize size : {w->Widget()->size(), QSize(1920, 1040)}) {
            w->Widget()->resize(size);
            QApplication::processEvents();
            ASSERT_EQ(list->count(), 3);
            for (int i = 0; i < list->count(); ++i)
                EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(i))))
                    << list->item(i)->text().toStdString() << " at " << size.width();
            const QRect inBox = list->geometry();
            // The list must end inside the group box's contents, not under its frame.
            EXPECT_LE(inBox.bottom(), w->GrBx_ClientInfo->Widget()->contentsRect().bottom());
        }
        w->Free();
    });
}

TEST_F(AmountWindowTest, NothingIsClipped)
{
    ForEachUserLanguage([this] {
        auto *w = Make();
        ExpectNothingClipped(w);
        w->MainPageControl->SetActivePageIndex(1);
        // Each report as the user selects it: its page and its whole title
        // (the longest, of the prize terminals, ended at the list's edge).
        for (int index = 0; index < w->RepItemBox->Count(); ++index) {
            w->RepItemBox->SetItemIndex(index);
            // Calls the click handler a user's click would run, so the page and title change as
            // they would in use.
            w->RepItemBox->OnClick(w->RepItemBox);
            ExpectNothingClipped(w);
        }
        // Every output mode the window allows shows its own settings rows.
        ExpectNothingClippedInEveryMode(w, w->ReportSettings1);
        w->Free();
    });
}

// The client grid's drawing handler: the brush of a client cell by the
// client's work state, selection and an empty list; the mark column stays
// the base form's check box.
TEST_F(AmountWindowTest, ClientRowsOutOfWorkAreDrawnBeige)
{
    auto *w = Make();
    TDBGrid *grid = w->DBGridClients;
    // Finds the column bound to a field name; it returns null when no such column exists.
    const auto columnOf = [grid](const QString &name) -> TColumn * {
        for (int i = 0; i < grid->Columns()->Count(); ++i)
            if (TColumn *column = grid->Columns()->Items(i); column->Field() && column->Field()->FieldName() == name)
                return column;
        return nullptr;
    };
    // Returns the brush left on the painter (an invalid colour when there is no brush) and the
    // bottom-right pixel, which shows what the cell was filled with.
    const auto draw = [grid](TColumn *column, TGridDrawState state) {
        QImage image(40, 16, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        grid->OnDrawColumnCell(grid, &painter, QRect(0, 0, 40, 16), 0, column, state);
        const QColor brush = painter.brush().style() == Qt::NoBrush ? QColor() : painter.brush().color();
        painter.end();
        return std::pair{brush, image.pixelColor(39, 15)};
    };
    TColumn *name = columnOf(QStringLiteral("Caption"));
    ASSERT_NE(name, nullptr);
    const QColor beige(209, 205, 190);
    // A client in work is drawn in the window colour and one out of work in beige. A selected,
    // focused cell takes the highlight colour whatever its state.
    for (const auto &[inWork, state, expected] :
         {std::tuple{1, TGridDrawState(0), ColorToQColor(clWindow)}, std::tuple{0, TGridDrawState(0), beige},
          std::tuple{0, TGridDrawState(gdSelected | gdFocused), ColorToQColor(clHighlight)}}) {
        // Locate makes a client with the wanted work state current before the cell is drawn.
        ASSERT_TRUE(w->OraQuery1->Locate(QStringLiteral("IN_WORK"), inWork)) << "the demo data has clients in and out of work";
        const auto [brush, corner] = draw(name, state);
        EXPECT_EQ(brush, expected) << inWork << " state " << state;
        EXPECT_EQ(corner, expected) << inWork << " state " << state;
    }
    TColumn *mark = columnOf(QStringLiteral("RCHECK"));
    ASSERT_NE(mark, nullptr);
    // The mark column keeps its own drawing, which leaves the main background colour in the
    // corner.
    EXPECT_EQ(draw(mark, 0).second, ColorToQColor(clMainBackground));
    // A filter that no id matches empties the list.
    w->OraQuery1->SetFilter(QStringLiteral("ID < 0"));
    w->OraQuery1->SetFiltered(true);
    name = columnOf(QStringLiteral("Caption"));
    ASSERT_NE(name, nullptr);
    // With no rows, even a selected name cell is drawn in the button-face colour.
    EXPECT_EQ(draw(name, gdSelected).first, ColorToQColor(clBtnFace)) << "an empty list before the selection";
    w->Free();
}

} // namespace
