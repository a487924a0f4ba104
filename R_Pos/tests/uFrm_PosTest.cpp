// The point-of-service main window on a demo database: parameters and their
// mirrored controls, the report availability by mode, the belonging filter,
// the client panel, the report start's refusals and lists, turnover by service
// run from the window, and the no-clipping check.

#include "uFrm_Pos.h"

#include "FirmEmitent_Edit.h"
#include "uEXLQelRep_ClientsBase.h"
#include "uEXLQelRep_GivenCountTrnCards.h"
#include "UFrmDiscountPersent.h"

#include "uItemID.h"
#include "uParams.h"

#include "PosWindowFixture.h"

#include "OvxComponents/Edits.h"
#include "OvxComponents/ReportSettings.h"
#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "ora/ProcRegistry.h"
#include "rtl/FormatSettings.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/WindowDriver.h"
#include "vcl/testing/GridChecks.h"
#include "outside/testing/ReportModeChecks.h"
#include "vcl/testing/WindowChecks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>

#include <optional>

namespace {

// Each test makes its window with the fixture's Make and frees it with Free before it ends. Tests
// that change the demo database put the rows back, or roll the session back, so later tests see
// the same data.
class PosWindowTest : public PosWindowFixture {};

// On first view, in both languages, the parameter page shown is the selected
// report's and the label over the report list names the page of objects.
TEST_F(PosWindowTest, FirstViewShowsTheSelectedReportsPage)
{
    // The body runs once for each user language, and each pass makes and frees its own window, so
    // the two languages never share a window.
    ForEachUserLanguage([this] {
        auto *w = Make();
        ExpectPagesFollowTheSelectedReport(w, w->PageControlItems);
        // The label over the report list is only checked in group mode: it must read the objects
        // page's caption wrapped in double quotes.
        SwitchMode(w, true);
        EXPECT_EQ(w->ST_RepHeader->Caption(), QStringLiteral("\"") + w->TS_GRPOS->Caption() + QStringLiteral("\""))
            << "the label follows the list of objects";
        // Each entry of the report list is selected and ReportListClick is called, as a user's
        // click would do, and the parameter pages are checked again after each one.
        for (int entry = 0; entry < w->RepItemBox->Count(); ++entry) {
            w->RepItemBox->SetItemIndex(entry);
            w->ReportListClick();
            ExpectPagesFollowTheSelectedReport(w, w->PageControlItems);
        }
        w->Free();
    });
}

// Tab walks the window as a user reads it: among the controls of one
// container, never back up to an earlier row nor left within a row.
TEST_F(PosWindowTest, TabFollowsReadingOrder)
{
    auto *w = Make();
    // Pending events are processed first so that the focus chain and the geometry of the shown
    // window are final before they are walked.
    QApplication::processEvents();
    QWidget *window = w->Widget();
    QList<QWidget *> stops;
    // The focus chain is walked from the window until it comes back round to it. A widget counts
    // as a tab stop only when it is the main widget of a control found by FindControl, is visible
    // within the window, is enabled and takes tab focus. This keeps inner helper widgets out of
    // the order being checked.
    for (QWidget *next = window->nextInFocusChain(); next != window; next = next->nextInFocusChain()) {
        const TControl *control = FindControl(next);
        if (control && control->Widget() == next && next->isVisibleTo(window) && next->isEnabled() &&
            (next->focusPolicy() & Qt::TabFocus))
            stops << next;
    }
    // With five stops or fewer the order check would prove little, so the test stops here instead.
    ASSERT_GT(stops.size(), 5);
    // The children of the nearest common container that hold a and b.
    const auto underCommon = [window](const QWidget *a, const QWidget *b) -> std::pair<const QWidget *, const QWidget *> {
        // The climb goes up from a until a holder's parent also contains b; that parent is the
        // common container. b is then climbed to its child of that container. Example: a in panel
        // P1 and b in panel P2, both on page T, gives the pair (P1, P2). If the climb reaches the
        // window without finding one, the pair is null and the assertion below fails.
        for (const QWidget *holder = a; holder && holder != window; holder = holder->parentWidget()) {
            const QWidget *common = holder->parentWidget();
            if (!common->isAncestorOf(b))
                continue;
            const QWidget *other = b;
            while (other->parentWidget() != common)
                other = other->parentWidget();
            return {holder, other};
        }
        return {nullptr, nullptr};
    };
    for (qsizetype i = 1; i < stops.size(); ++i) {
        // A container and its own child have no reading order between them, so consecutive stops
        // where one holds the other are skipped.
        if (stops[i - 1]->isAncestorOf(stops[i]) || stops[i]->isAncestorOf(stops[i - 1]))
            continue;
        // The two stops are compared through the siblings that hold them under their common
        // container, so two whole panels are ordered rather than their scattered inner controls.
        const auto [a, b] = underCommon(stops[i - 1], stops[i]);
        ASSERT_TRUE(a && b);
        const QRect ra = a->geometry();
        const QRect rb = b->geometry();
        // Two siblings are on one row when each top lies within half the other's height, with at
        // least one pixel. Example: a at top 10 with height 20, and b at top 15 with height 20: 15
        // < 20 and 10 < 25, so it is one row and b must not start left of a. If b sat at top 40 it
        // would be a new row, and only its top must not be above a's.
        const bool sameRow = rb.top() < ra.top() + std::max(1, ra.height() / 2) && ra.top() < rb.top() + std::max(1, rb.height() / 2);
        // On failure the message names both controls and their positions, which is enough to find
        // the stop that breaks the order.
        EXPECT_TRUE(sameRow ? ra.left() <= rb.left() : ra.top() <= rb.top())
            << FindControl(stops[i - 1])->Name().toStdString() << " then " << FindControl(stops[i])->Name().toStdString()
            << ": (" << ra.x() << "," << ra.y() << ") then (" << rb.x() << "," << rb.y() << ")";
    }
    w->Free();
}

// The members of a group keep their share of the page in a larger window.
TEST_F(PosWindowTest, TheMembersListGrowsWithTheWindow)
{
    auto *w = Make();
    SwitchMode(w, true);
    // The window is resized to two sizes. After each resize the layout is settled, and the member
    // grid must hold at least two fifths of the page's client height, less one pixel for integer
    // rounding. Example: a client height of 600 needs at least 239.
    for (const QSize size : {QSize(1000, 720), QSize(1600, 1200)}) {
        w->Widget()->resize(size);
        QApplication::processEvents();
        EXPECT_GE(w->DBGridGR_POS_Item->Height(), w->TS_GRPOS->ClientHeight() * 2 / 5 - 1) << size.height();
    }
    w->Free();
}

TEST_F(PosWindowTest, ParametersStartAtTheirDefaultsAndMirrorTheirControlsWithoutLoops)
{
    auto *w = Make();
    // The window starts with ten parameters; the checks below read their defaults by name through
    // the fixture's Param.
    ASSERT_EQ(w->Params()->Count(), 10);
    EXPECT_FALSE(Param(w, "ISGroup").toBool());
    EXPECT_EQ(Param(w, "AllowCRDType").toString(), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(Param(w, "AgentPercent").toDouble(), 0.4);
    EXPECT_EQ(Param(w, "DSCNTRound").toInt(), 1);
    EXPECT_EQ(w->RG_CRD1->ItemIndex(), 0);

    // The SUMAmount parameter's after-set handler is wrapped so that every write is counted, and
    // the original mirroring handler still runs inside the wrapper.
    int sets = 0;
    TMyParam *sum = w->Params()->ParamByName(QStringLiteral("SUMAmount"));
    const TNotifyEvent mirror = sum->OnAfterSetParam;
    sum->OnAfterSetParam = TNotifyEvent(w, [&sets, mirror](QObject *sender) {
        ++sets;
        mirror(sender);
    });
    // Checking one box must write the parameter once. The other boxes are then updated from it,
    // but they must not write back; that would raise the count above one or loop.
    w->chkSumAmount7->SetChecked(true);
    EXPECT_EQ(sets, 1) << "one write, the mirrored boxes do not write back";
    for (TCheckBox *box : {w->chkSumAmount1, w->chkSumAmount2, w->chkSumAmount9, w->chkSumAmount10})
        EXPECT_TRUE(box->Checked());
    // A write straight to the parameter reaches the boxes as well, so the mirroring works in both
    // directions.
    sum->SetAsBoolean(false);
    EXPECT_FALSE(w->chkSumAmount1->Checked());

    // Item 3 of one card-type radio group stores AllowCRDType as the string "5". The other
    // card-type groups take item 3 from that value.
    w->RG_CRD5->SetItemIndex(3); // foreign filial
    EXPECT_EQ(Param(w, "AllowCRDType").toString(), QStringLiteral("5"));
    EXPECT_EQ(w->RG_CRD1->ItemIndex(), 3);
    EXPECT_EQ(w->RG_CRD7->ItemIndex(), 3);

    // The percent edit writes AgentPercent, and the parameter in turn sets the second
    // agent-percent edit.
    w->EditPercent->SetValue(7.5);
    EXPECT_DOUBLE_EQ(Param(w, "AgentPercent").toDouble(), 7.5);
    EXPECT_DOUBLE_EQ(w->EdAgentPercent0->Value(), 7.5);
    w->Free();
}

TEST_F(PosWindowTest, AgentAndActOnlyInGroupModeCardsTwoOnlyInPointOfServiceMode)
{
    auto *w = Make();
    // EntryIndex maps a catalogue number to the entry's position in the report list. Catalogue
    // entries 0, 14 and 16 are the ones this test expects to switch with the mode.
    const int agent = w->EntryIndex(0);
    const int act = w->EntryIndex(14);
    const int cards2 = w->EntryIndex(16);
    ASSERT_GE(agent, 0);
    // In point-of-service mode, selecting all leaves entries 0 and 14 unchecked and checks entry
    // 16. Inverting does not check the unavailable entries either.
    w->SelectAllReports();
    EXPECT_FALSE(w->RepItemBox->Checked(agent));
    EXPECT_FALSE(w->RepItemBox->Checked(act));
    EXPECT_TRUE(w->RepItemBox->Checked(cards2));
    w->InvertReports();
    EXPECT_FALSE(w->RepItemBox->Checked(agent));
    EXPECT_FALSE(w->RepItemBox->Checked(act));

    // Group mode sets the ISGroup parameter, GetIS_Group follows it, and the percent-discount box
    // is disabled.
    SwitchMode(w, true);
    EXPECT_TRUE(Param(w, "ISGroup").toBool());
    EXPECT_TRUE(w->GetIS_Group());
    EXPECT_FALSE(w->chbShowPercDiscount->Enabled());
    // In group mode the availability is reversed: select-all checks entries 0 and 14 and skips
    // entry 16.
    w->SelectAllReports();
    EXPECT_TRUE(w->RepItemBox->Checked(agent));
    EXPECT_TRUE(w->RepItemBox->Checked(act));
    EXPECT_FALSE(w->RepItemBox->Checked(cards2));
    w->InvertReports();
    EXPECT_FALSE(w->RepItemBox->Checked(agent));
    EXPECT_FALSE(w->RepItemBox->Checked(cards2));

    // Back in point-of-service mode, entry 16 becomes enabled again and entry 0 is disabled.
    SwitchMode(w, false);
    EXPECT_FALSE(w->GetIS_Group());
    EXPECT_TRUE(w->RepItemBox->ItemEnabled(cards2));
    EXPECT_FALSE(w->RepItemBox->ItemEnabled(agent));
    w->Free();
}

TEST_F(PosWindowTest, FirmStripAndGoingFromAMemberToItsPointOfService)
{
    auto *w = Make();
    SwitchMode(w, true);
    // The strip caption is rstrNoFrm when the first group's firm name is empty; otherwise it is
    // rstrFirm, a colon and a space, then the name.
    w->V_POSGROUP->First();
    const QString firm = w->V_POSGROUP->FieldByName(QStringLiteral("FULLFIRM_NAME"))->AsString();
    EXPECT_EQ(w->Pan_FirmInfo->Caption(), firm.isEmpty() ? ResStr(rstrNoFrm) : ResStr(rstrFirm) + QStringLiteral(": ") + firm);
    // The last member of the current group is picked, and actGoPOSExecute must leave group mode
    // with the point-of-service list positioned on that member's FIELD_FOR_FIND value.
    w->V_POSGROUPITEM->Last();
    const QString member = w->V_POSGROUPITEM->FieldByName(QStringLiteral("FIELD_FOR_FIND"))->AsString();
    w->actGoPOSExecute(nullptr);
    EXPECT_FALSE(w->GetIS_Group());
    EXPECT_EQ(w->OraQuery1->FieldByName(QStringLiteral("FIELD_FOR_FIND"))->AsString(), member);
    w->Free();
}

TEST_F(PosWindowTest, ServicesPanelShowsForTheEntriesThatSendServices)
{
    auto *w = Make();
    // Every entry is selected in the list, and its parameter page is made active as well, because
    // the services group box follows the active page.
    for (int entry = 0; entry < kPosReportCount; ++entry) {
        w->RepItemBox->SetItemIndex(w->EntryIndex(entry));
        w->SetActiveParamPage(entry);
        // Only these catalogue entries show the services group box; every other entry hides it.
        const bool expected = QList<int>{0, 1, 2, 3, 6, 7, 9, 10, 13, 14}.contains(entry);
        EXPECT_EQ(w->GB_Service->Visible(), expected) << entry;
    }
    w->Free();
}

TEST_F(PosWindowTest, AllInTheBelongingFilterSwitchesEveryFilterOffUntilTheNextChoice)
{
    auto *w = Make();
    // Selection item 1 filters on RCHECK='-'. The belonging choice then adds MYEMITENT = 1 for
    // item 0 or MYEMITENT = 0 for item 1, and each choice replaces the other's condition.
    w->SelectionBox->SetItemIndex(1); // unmarked rows
    w->rgPOSBelonging->SetItemIndex(0);
    EXPECT_TRUE(w->OraQuery1->Filter().contains(QStringLiteral("RCHECK='-'")));
    EXPECT_TRUE(w->OraQuery1->Filter().contains(QStringLiteral("MYEMITENT = 1")));
    const int own = w->OraQuery1->RecordCount();
    w->rgPOSBelonging->SetItemIndex(1);
    EXPECT_TRUE(w->OraQuery1->Filter().contains(QStringLiteral("MYEMITENT = 0")));
    EXPECT_FALSE(w->OraQuery1->Filter().contains(QStringLiteral("MYEMITENT = 1")));
    // The two belonging counts add up to six. Together with the unfiltered count of six below,
    // this shows that all six demo rows are unmarked and that each one falls into exactly one
    // belonging.
    EXPECT_EQ(w->OraQuery1->RecordCount() + own, 6);
    const QString kept = w->OraQuery1->Filter();

    // Item 2 switches filtering off completely, the selection condition included, but leaves the
    // filter text in place.
    w->rgPOSBelonging->SetItemIndex(2);
    EXPECT_FALSE(w->OraQuery1->Filtered()) << "the selection filter is off too";
    EXPECT_EQ(w->OraQuery1->Filter(), kept) << "the text stays";
    EXPECT_EQ(w->OraQuery1->RecordCount(), 6);

    // Choosing item 1 again switches filtering back on, and the count is six less the rows of the
    // first belonging.
    w->rgPOSBelonging->SetItemIndex(1); // the same text as the kept one filters again
    EXPECT_TRUE(w->OraQuery1->Filtered());
    EXPECT_EQ(w->OraQuery1->RecordCount(), 6 - own);
    w->rgPOSBelonging->SetItemIndex(2);
    // With belonging on item 2, a new selection choice rebuilds the filter from the selection
    // condition alone.
    w->SelectionBox->SetItemIndex(0); // a selection choice filters again, without the belonging condition
    EXPECT_TRUE(w->OraQuery1->Filtered());
    EXPECT_EQ(w->OraQuery1->Filter(), QStringLiteral("RCHECK='+'"));

    // In group mode the same choice filters the member list V_POSGROUPITEM instead, and item 2
    // switches that filter off.
    SwitchMode(w, true);
    w->rgPOSBelonging->SetItemIndex(0);
    EXPECT_TRUE(w->V_POSGROUPITEM->Filtered());
    w->rgPOSBelonging->SetItemIndex(2);
    EXPECT_FALSE(w->V_POSGROUPITEM->Filtered());
    w->Free();
}

TEST_F(PosWindowTest, AmountAndCostLimitsShowTheServersDigits)
{
    // The setting lambda writes one server parameter. The scope guard puts both back to 2 when the
    // test returns, early returns from failed assertions included.
    const auto setting = [this](const char *name, const QVariant &value) {
        m_session->Execute(QStringLiteral("UPDATE SRV_PARAM SET VALUE = ? WHERE NAME = ?"), {value, QLatin1String(name)});
    };
    const auto restore = qScopeGuard([&] {
        setting("DIGITS_AFTER_POINT_AMOUNT", 2);
        setting("DIGITS_AFTER_POINT_COST", 2);
    });
    setting("DIGITS_AFTER_POINT_AMOUNT", 3);
    setting("DIGITS_AFTER_POINT_COST", 1);
    // The window is made after the settings change because it reads the digit counts when it is
    // built. Three digits give the format "#,##0.000" and one digit gives "#,##0.0".
    auto *w = Make();
    EXPECT_EQ(w->numedtAmount6->Decimals(), 3);
    EXPECT_EQ(w->numedtAmount6->DisplayFormat(), QStringLiteral("#,##0.000"));
    EXPECT_EQ(w->numedtAfterSumPrice6->Decimals(), 1);
    EXPECT_EQ(w->numedtAfterSumPrice6->DisplayFormat(), QStringLiteral("#,##0.0"));
    // The limit values start at 50 and 500, whatever the digit count.
    EXPECT_DOUBLE_EQ(w->numedtAmount6->Value(), 50);
    EXPECT_DOUBLE_EQ(w->numedtAfterSumPrice6->Value(), 500);
    w->Free();
}

TEST_F(PosWindowTest, DiscountTextsByType)
{
    struct Case {
        double Percent;
        int Type;
        QString Expected;
    };
    // The expected suffixes are the translated "from price" and "from sum" captions in lower case.
    // In the cases, type 0 and 1 are percents and types 2 and 3 are amounts in the passed
    // currency. A zero value or an unknown type gives an empty text.
    const QString price = TranslateAppText(QStringLiteral("С цены")).toLower();
    const QString sum = TranslateAppText(QStringLiteral("С суммы")).toLower();
    const Case cases[] = {{5, 0, QStringLiteral("5% ") + price},      {2.5, 1, QStringLiteral("2.5% ") + sum},
                          {50, 2, QStringLiteral("50 руб ") + price}, {1.25, 3, QStringLiteral("1.25 руб ") + sum},
                          {0, 1, QString()},                          {5, 7, QString()}};
    // Commas are replaced by points so that the locale's decimal separator does not matter.
    // Example: 2.5 with type 1 gives "2.5% " followed by the sum suffix.
    for (const Case &c : cases)
        EXPECT_EQ(TFrm_Pos::DiscountTypeStr(c.Percent, c.Type, QStringLiteral("руб")).replace(u',', u'.'), c.Expected)
            << c.Type;
}

TEST_F(PosWindowTest, ClientPanelDeleteLeavesNoneAndEmptyingMeansAll)
{
    auto *w = Make();
    // Deleting through the client panel shows rstrNo, checks and enables the box for clients not
    // chosen, and hides the delete button.
    w->EditPan_Client->ClickDelete();
    EXPECT_EQ(w->EditPan_Client->Text(), ResStr(rstrNo));
    EXPECT_TRUE(w->chkTotalOfNotSelClient4->Checked());
    EXPECT_TRUE(w->chkTotalOfNotSelClient4->Enabled());
    EXPECT_FALSE(w->EditPan_Client->DeleteButton());
    // Choosing all clients shows rstrAll and unchecks and disables the same box, since no client
    // is left outside the choice.
    w->actClientAllExecute(nullptr);
    EXPECT_EQ(w->EditPan_Client->DisplayText(), ResStr(rstrAll));
    EXPECT_FALSE(w->chkTotalOfNotSelClient4->Checked());
    EXPECT_FALSE(w->chkTotalOfNotSelClient4->Enabled());
    w->Free();
}

TEST_F(PosWindowTest, SpinEditJunkStaysWithinTheRange)
{
    auto *w = Make();
    // The three spin edits share the exit handler sedtTrnCount6Exit. Text that is not a number
    // must fall back to each edit's own minimum.
    for (TSpinEdit *edit : {w->sedtTrnCount6, w->seCnt_Dif, w->sedtDscntRound10}) {
        edit->SetText(QStringLiteral("abc"));
        w->sedtTrnCount6Exit(edit);
        EXPECT_EQ(edit->Value(), edit->MinValue()) << edit->objectName().toStdString();
    }
    w->Free();
}

TEST_F(PosWindowTest, CardTransactionLimitsTakePartOnlyWhileTheirBoxIsChecked)
{
    auto *w = Make();
    // Each pair holds a check box and the limit control it governs.
    const QList<QPair<TCheckBox *, TControl *>> groups = {{w->chkTrnCount6, w->sedtTrnCount6},
                                                          {w->chkAmount6, w->numedtAmount6},
                                                          {w->chkAfterSumprice6, w->numedtAfterSumPrice6}};
    for (const auto &[box, edit] : groups) {
        const std::string name = box->objectName().toStdString();
        // Right after showing, every box is unchecked, so its limit control is disabled.
        EXPECT_FALSE(edit->Enabled()) << name << ": unchecked at showing";
        box->SetChecked(true);
        EXPECT_TRUE(edit->Enabled()) << name;
        // Even a checked box disables its control once the box itself is disabled and
        // IntChkBx_SetEnableOfClick is run for it.
        box->SetEnabled(false);
        w->IntChkBx_SetEnableOfClick(box);
        EXPECT_FALSE(edit->Enabled()) << name << ": a disabled box disables its group";
        box->SetEnabled(true);
        box->SetChecked(false);
        EXPECT_FALSE(edit->Enabled()) << name;
    }
    // rgrOrdBy6 belongs to none of the pairs, so switching the boxes must not disable it.
    EXPECT_TRUE(w->rgrOrdBy6->Enabled()) << "controls outside the groups stay";
    w->Free();
}

TEST_F(PosWindowTest, DiscountRangeEditsTakeDigitsBackspaceAndTheDecimalSeparatorOnly)
{
    auto *w = Make();
    // The decimal separator comes from FormatSettings so the check follows the running locale.
    const QChar separator = FormatSettings().DecimalSeparator;
    const QList<QPair<QChar, bool>> keys = {{u'0', true},  {u'9', true},  {u'\b', true}, {separator, true},
                                            {u'-', false}, {u'a', false}, {u' ', false},  {u'%', false},
                                            {u'e', false}, {u'+', false}, {QChar(u'\x0d'), false}};
    for (TNumberEdit *edit : {w->nedPercentFrom, w->nedPercentTo, w->nedPercentFromTotal, w->nedPercentToTotal,
                              w->nedPercentFromDsc, w->nedPercentToDsc}) {
        for (const auto &[key, accepted] : keys) {
            QChar ch = key;
            // OnKeyPress takes the character by reference and refuses a key by setting it to null.
            // An accepted key stays unchanged, and a refused one must end up null rather than as
            // some other character.
            edit->OnKeyPress(edit, ch);
            EXPECT_EQ(ch == key, accepted) << edit->objectName().toStdString() << " key " << int(key.unicode());
            EXPECT_TRUE(accepted || ch.isNull());
        }
    }
    // The agent-percent edit has a key handler that does not filter, so a letter passes through
    // unchanged.
    QChar letter = u'x';
    w->EdAgentPercent0->OnKeyPress(w->EdAgentPercent0, letter);
    EXPECT_EQ(letter, u'x') << "the agent percent is no discount range";
    w->Free();
}

TEST_F(PosWindowTest, ListToolBarsMarkUnmarkAndInvertTheirOwnList)
{
    auto *w = Make();
    // The count walks the whole list counting RCHECK '+' rows, then returns to the first row so
    // the walk does not move the grid's position.
    const auto marked = [](TDataSet *list) {
        int count = 0;
        for (list->First(); !list->Eof(); list->Next())
            count += list->FieldByName(QStringLiteral("RCHECK"))->AsString() == QStringLiteral("+");
        list->First();
        return count;
    };
    struct TCase {
        bool Group;
        TToolButton *All, *None, *Invert;
        TDataSet *List, *Other;
    };
    // There is one case per mode. Each case has that mode's three toolbar buttons, the list they
    // act on, and the other mode's list, which must stay untouched.
    const TCase cases[] = {{false, w->ToolButton1, w->ToolButton2, w->ToolButton3, w->OraQuery1, w->V_POSGROUP},
                           {true, w->ToolButton6, w->ToolButton7, w->ToolButton9, w->V_POSGROUP, w->OraQuery1}};
    for (const TCase &c : cases) {
        SwitchMode(w, c.Group);
        const int rows = c.List->RecordCount();
        ASSERT_GE(rows, 2);
        // The other list's marks are counted first, so the last check can show the toolbar acted
        // on its own list only.
        const int otherBefore = marked(c.Other);
        c.All->Click();
        EXPECT_EQ(marked(c.List), rows);
        c.None->Click();
        EXPECT_EQ(marked(c.List), 0);
        // All-then-none makes sure the invert below starts from no marks at all.
        c.All->Click();
        c.None->Click();
        c.Invert->Click();
        EXPECT_EQ(marked(c.List), rows) << "inverting none marks all";
        c.Invert->Click();
        EXPECT_EQ(marked(c.List), 0);
        EXPECT_EQ(marked(c.Other), otherBefore) << "the other list keeps its marks";
    }
    w->Free();
}

TEST_F(PosWindowTest, GroupGridCellsAreGreyWhenEmptyHighlightedWhenSelected)
{
    auto *w = Make();
    SwitchMode(w, true);
    for (TDBGrid *grid : {w->DBGridGR_POS, w->DBGridGR_POS_Item}) {
        ASSERT_FALSE(grid->DataSet()->IsEmpty());
        // CellBackground gives clWindow for an unselected cell and clHighlight for a selected and
        // focused one while the grid's dataset has rows. Each grid must also have a draw handler
        // for the cells.
        EXPECT_EQ(TFrm_Pos::CellBackground(grid, 0), clWindow);
        EXPECT_EQ(TFrm_Pos::CellBackground(grid, gdSelected | gdFocused), clHighlight);
        ASSERT_TRUE(static_cast<bool>(grid->OnDrawColumnCell));
    }
    // A filter no row matches empties the member list. An empty dataset then gives clBtnFace
    // whatever the cell state, and so does a null grid.
    w->V_POSGROUPITEM->SetFilter(QStringLiteral("ID_POS < 0"));
    w->V_POSGROUPITEM->SetFiltered(true);
    EXPECT_EQ(TFrm_Pos::CellBackground(w->DBGridGR_POS_Item, 0), clBtnFace);
    EXPECT_EQ(TFrm_Pos::CellBackground(w->DBGridGR_POS_Item, gdSelected), clBtnFace);
    EXPECT_EQ(TFrm_Pos::CellBackground(nullptr, 0), clBtnFace);
    w->V_POSGROUPITEM->SetFiltered(false);

    // A data cell drawn through the grid's event gets the window colour; the
    // mark cell is still drawn by the base form's mark drawing.
    QImage image(40, 16, QImage::Format_RGB32);
    // The image starts black, so a pixel the draw event never touched would stay black. The
    // bottom-right pixel therefore shows whether the whole cell was filled.
    image.fill(Qt::black);
    QPainter painter(&image);
    TDBGrid *grid = w->DBGridGR_POS;
    TColumn *data = nullptr;
    // The FULLNAME column is picked so that a data cell is drawn rather than the mark column.
    for (int i = 0; i < grid->Columns()->Count(); ++i)
        if (TColumn *column = grid->Columns()->Items(i); column->Field() && column->Field()->FieldName() == QStringLiteral("FULLNAME"))
            data = column;
    ASSERT_NE(data, nullptr);
    // The grid's draw event is called directly with a painter on the image, as the grid itself
    // would call it for that cell.
    grid->OnDrawColumnCell(grid, &painter, QRect(0, 0, 40, 16), 0, data, 0);
    painter.end();
    EXPECT_EQ(image.pixelColor(39, 15), ColorToQColor(clWindow));
    w->Free();
}

TEST_F(PosWindowTest, GroupGridReportsItsMembersUnderEachGroup)
{
    auto *w = Make();
    SwitchMode(w, true);
    // Both grids are reported through the fixture's GridReportCells, and the texts of the cells
    // come back as a list.
    const auto report = [w](TDBGrid *grid) { return GridReportCells(w, grid, 60); };
    w->V_POSGROUP->First();
    const QString member = w->V_POSGROUPITEM->FieldByName(QStringLiteral("FULLNAME"))->AsString();
    const QString group = w->V_POSGROUP->FieldByName(QStringLiteral("FULLNAME"))->AsString();
    ASSERT_FALSE(member.isEmpty());
    // The group grid's report must hold the first group's name and also its member's name. The
    // member grid's report holds the member but not the group.
    const QStringList withMembers = report(w->DBGridGR_POS);
    EXPECT_TRUE(withMembers.contains(group));
    EXPECT_TRUE(withMembers.contains(member)) << "the members of the group are listed with it";
    const QStringList membersOnly = report(w->DBGridGR_POS_Item);
    EXPECT_TRUE(membersOnly.contains(member));
    EXPECT_FALSE(membersOnly.contains(group)) << "the member grid reports itself only";
    w->Free();
}

TEST_F(PosWindowTest, CardTransactionsTwoRefusesThirtyOneDays)
{
    auto *w = Make();
    // Card-transaction entry 16 is checked, and the period starts at midnight of the begin day.
    const int cards2 = w->EntryIndex(16);
    w->RepItemBox->SetChecked(cards2, true);
    const QDateTime begin(QDate(2026, 11, 1), QTime(0, 0));
    w->SetBeginDate(begin);
    // Thirty days plus 86399 seconds is 30 days 23:59:59, the longest period allowed, so no period
    // error may appear.
    w->SetEndDate(begin.addDays(30).addSecs(86399));
    w->actRunReportsExecute(nullptr);
    EXPECT_FALSE(m_sink.Texts().join(u'|').contains(ResStr(rstrRepPeriodError))) << "30 days 23:59:59 pass";
    // The sink is cleared so that only the second run's messages are checked.
    m_sink.Clear();
    // A full 31 days is refused with a message box whose text starts with rstrRepPeriodError and
    // whose caption is rstrCheckParams.
    w->SetEndDate(begin.addDays(31));
    w->actRunReportsExecute(nullptr);
    ASSERT_GE(m_sink.Count(), 1);
    EXPECT_TRUE(m_sink.Boxes().first().Text.startsWith(ResStr(rstrRepPeriodError)));
    EXPECT_EQ(m_sink.Boxes().first().Caption, ResStr(rstrCheckParams));
    w->Free();
}

TEST_F(PosWindowTest, TheReportStartRefusesAndClearsItsLists)
{
    auto *w = Make();
    // runEntry builds the report item from the catalogue, points FRepDataSet at the
    // point-of-service list and calls FormReport_EXL. It returns the module, which is null when
    // the start was refused.
    const auto runEntry = [w](int catalogue) {
        TRepCaptionItem item;
        item.Name = QString::fromUtf8(PosReportCatalogue()[catalogue].Name);
        item.Caption = QString::fromUtf8(PosReportCatalogue()[catalogue].Caption);
        item.ItemIndex = w->EntryIndex(catalogue);
        IExlReportModulePtr report;
        w->FRepDataSet = w->OraQuery1;
        w->FormReport_EXL(&item, report);
        return report;
    };
    // Entry 15 with equal bounds.
    w->nedPercentFromDsc->SetValue(10);
    // Equal from and to bounds are refused. Only the text before the first '%' of the format is
    // compared, since the values are filled in after it.
    w->nedPercentToDsc->SetValue(10);
    EXPECT_FALSE(runEntry(15));
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_TRUE(m_sink.Last().Text.startsWith(ResStr(rrstr_fmt_IncorrectSpan).section(u'%', 0, 0)));
    // Entry 4 with the panel showing "none" clears the client list instead of sending one.
    m_session->Execute(QStringLiteral("INSERT INTO QEL.X$ARRAY (DATA_TYPE, ID, FIELD_FOR_FIND) VALUES ('CLIENT', 1, '1')"), {});
    // A client row is put into X$ARRAY first. Entry 4 run with the panel on "none" must leave the
    // table empty rather than send that row.
    w->EditPan_Client->ClickDelete();
    runEntry(4);
    EXPECT_EQ(m_session->Select(QStringLiteral("SELECT COUNT(*) FROM QEL.X$ARRAY"), {}).Rows.value(0).value(0).toInt(), 0);
    // A failing main procedure: the error passes on and the sent lists are cleared.
    TProcDecl failing = *TOraProcRegistry::Instance().Find(QStringLiteral("QEL_REPORT_PACK"), QStringLiteral("GET_POS_TRN"));
    // The saved copy is registered back right after the call, so later checks and tests run
    // against the normal procedure body.
    const TProcDecl saved = failing;
    failing.Body = [](TOraCall &call) { call.Fail(QStringLiteral("no lines today")); };
    TOraProcRegistry::Instance().Register(failing);
    // All rows are marked so that lists are really sent before the procedure fails, and the test
    // can then show that they are cleared.
    w->CheckAllRecords(w->DBGridPos);
    // The failure must reach the caller as an exception, while X$ARRAY is still emptied.
    EXPECT_ANY_THROW(runEntry(1));
    TOraProcRegistry::Instance().Register(saved);
    EXPECT_EQ(m_session->Select(QStringLiteral("SELECT COUNT(*) FROM QEL.X$ARRAY"), {}).Rows.value(0).value(0).toInt(), 0);
    w->Free();
}

// "Нет" in the client panel is a choice of no client: every client's turnover
// goes to the line of the clients not chosen; "Все" chooses every client and
// leaves that line out. Totals against the lines of the marked points of service.
TEST_F(PosWindowTest, NoClientsPutEveryClientIntoTheLineOfTheClientsNotChosen)
{
    auto *w = Make();
    // All points of service are marked and the period covers three whole days.
    w->CheckAllRecords(w->DBGridPos);
    w->SetBeginDate(QDateTime(QDate(2026, 11, 1), QTime(0, 0)));
    w->SetEndDate(QDateTime(QDate(2026, 11, 3), QTime(23, 59, 59)));
    // This sums AFTER_SUMPRICE straight from the service lines of the period, joined to their card
    // and point of service, under an extra condition, rounded to two places, with zero when there
    // are no rows.
    const auto direct = [this](const char *condition) {
        return m_session
            ->Select(QStringLiteral("SELECT ROUND(COALESCE(SUM(L.AFTER_SUMPRICE), 0), 2) FROM QEL.SERVICING_LINE L "
                                    "JOIN QEL.CARD K ON K.NAME = L.CARD JOIN QEL.POS P ON P.ID = L.ID_POS "
                                    "WHERE L.DATEOF BETWEEN '2026-11-01 00:00:00' AND '2026-11-03 23:59:59' AND %1")
                         .arg(QLatin1String(condition)),
                     {})
            .Rows.value(0)
            .value(0)
            .toDouble();
    };
    const double everyLine = direct("1 = 1");
    // Only lines whose card's emitent matches the point of service's emitent count here. The
    // assertion makes sure the comparison has some turnover to work with.
    const double ownEmitent = direct("K.EMITENT_ID = P.EMITENT_ID");
    ASSERT_GT(ownEmitent, 0);
    struct TCase {
        bool None;
        bool Services;
    };
    // The four cases cross the "none" and "all" client choices with service detail off and on.
    for (const TCase c : {TCase{true, false}, TCase{true, true}, TCase{false, false}, TCase{false, true}}) {
        SCOPED_TRACE(QStringLiteral("none %1 services %2").arg(c.None).arg(c.Services).toStdString());
        w->chkSrvDetail4->SetChecked(c.Services);
        if (c.None)
            w->EditPan_Client->ClickDelete();
        else
            w->actClientAllExecute(nullptr);
        // The not-chosen box is checked after the panel choice, because ClickDelete and the
        // all-clients action both set that box themselves.
        w->chkTotalOfNotSelClient4->SetChecked(true);
        // This guards the case setup: the panel must show rstrNo exactly in the "none" cases.
        ASSERT_EQ(w->EditPan_Client->Text() == ResStr(rstrNo), c.None);
        TRepCaptionItem item;
        item.Name = QString::fromUtf8(PosReportCatalogue()[4].Name);
        item.Caption = QString::fromUtf8(PosReportCatalogue()[4].Caption);
        item.ItemIndex = w->EntryIndex(4);
        IExlReportModulePtr report;
        w->FRepDataSet = w->OraQuery1;
        w->FormReport_EXL(&item, report);
        ASSERT_TRUE(report);
        auto *clients = qobject_cast<TEXLQelRep_ClientsBase *>(report->GetReportObject());
        ASSERT_NE(clients, nullptr);
        double chosen = 0;
        double others = 0;
        // Rows with a positive CLIENT_ID are the chosen clients' lines, and the rest make up the
        // line of clients not chosen.
        for (clients->DS->First(); !clients->DS->Eof(); clients->DS->Next()) {
            const double after = clients->DS->FieldByName(QStringLiteral("AFTER_SUMPRICE"))->AsFloat();
            (clients->DS->FieldByName(QStringLiteral("CLIENT_ID"))->AsInteger() > 0 ? chosen : others) += after;
        }
        // With "none", nothing is chosen and the not-chosen line equals the own-emitent turnover.
        // With "all", the chosen lines cover every line and the not-chosen line is zero. The
        // tolerance of 0.005 is half of the last rounded place.
        EXPECT_NEAR(chosen, c.None ? 0.0 : everyLine, 0.005);
        EXPECT_NEAR(others, c.None ? ownEmitent : 0.0, 0.005);
        report = nullptr; // the module goes before its owner
    }
    w->Free();
}

// The window uses a module once: card transactions let their lines go as
// soon as the sheet is built (a module made by hand keeps them).
TEST_F(PosWindowTest, CardTransactionsOfTheWindowReleaseTheirLinesOnceBuilt)
{
    // The currency parameter is added before the window is made, so the card-transaction report
    // can read it.
    Params().AddParam(ptString, QStringLiteral("CURRENCY_MEASURE"))->SetAsString(QStringLiteral("руб"));
    auto *w = Make();
    w->CheckAllRecords(w->DBGridPos);
    TRepCaptionItem item;
    item.Name = QString::fromUtf8(PosReportCatalogue()[6].Name);
    item.Caption = QString::fromUtf8(PosReportCatalogue()[6].Caption);
    item.ItemIndex = w->EntryIndex(6);
    IExlReportModulePtr report;
    w->FRepDataSet = w->OraQuery1;
    w->FormReport_EXL(&item, report);
    ASSERT_TRUE(report);
    auto *cards = qobject_cast<TEXLQelRep_GivenCountTrnCards *>(report->GetReportObject());
    ASSERT_NE(cards, nullptr);
    // A module started from the window must be set to release its lines after the sheet is built.
    EXPECT_TRUE(cards->FReleaseLinesAfterBuild);
    report = nullptr; // the module goes before its owner
    w->Free();
}

TEST_F(PosWindowTest, WithTheCurrentRecordOnlyThatObjectGoesToTheWorkLines)
{
    // A spy wraps the work-lines procedure. At call time it records the period arguments and the
    // point-of-service ids present in X$ARRAY, then runs the real body.
    TProcDecl spy = *TOraProcRegistry::Instance().Find(QStringLiteral("QEL_REPORT_TEMP_PACK"),
                                                       QStringLiteral("INS_X$QEL_WRKLNTRM_OF_POS"));
    const TProcDecl saved = spy;
    QList<int> sent;
    QList<QDateTime> period;
    const TProcBody body = spy.Body;
    spy.Body = [&sent, &period, body](TOraCall &call) {
        period = {call.In(QStringLiteral("PDATEOFSTART")).toDateTime(), call.In(QStringLiteral("PDATEOFEND")).toDateTime()};
        for (const QVariantList &row :
             call.Query(QStringLiteral("SELECT ID FROM X$ARRAY WHERE DATA_TYPE = 'POS' ORDER BY ID")).Rows)
            sent << row.value(0).toInt();
        body(call);
    };
    TOraProcRegistry::Instance().Register(spy);
    auto *w = Make();
    // Every row is marked, yet only the current row may be sent, because the report settings use
    // the current record.
    w->CheckAllRecords(w->DBGridPos);
    ASSERT_TRUE(w->OraQuery1->Locate(QStringLiteral("ID"), 2));
    w->ReportSettings1->SetUseCurrentRecord(true);
    TRepCaptionItem item;
    item.Name = QString::fromUtf8(PosReportCatalogue()[9].Name);
    item.Caption = QString::fromUtf8(PosReportCatalogue()[9].Caption);
    // OneRowCopy copies the current row into DS_TempReport, and that copy becomes the report's
    // dataset.
    w->OneRowCopy(w->OraQuery1);
    w->FRepDataSet = w->DS_TempReport;
    IExlReportModulePtr report;
    w->FormReport_EXL(&item, report);
    // The real procedure is registered back before the checks, so a failing check cannot leave the
    // spy in the registry.
    TOraProcRegistry::Instance().Register(saved);
    // Only id 2 reaches the procedure.
    EXPECT_EQ(sent, QList<int>{2});
    // The shifts are those of the period: its begin first.
    ASSERT_EQ(period.size(), 2);
    EXPECT_EQ(period.at(0), w->GetBeginDate());
    EXPECT_EQ(period.at(1), w->GetEndDate());
    EXPECT_LT(period.at(0), period.at(1));
    report = nullptr; // the module goes before its owner
    w->Free();
}

// The act's clients and its emitent are chosen in two captioned groups: at
// first view "Все" is on in each, and a choice in one leaves the other's.
TEST_F(PosWindowTest, TheActsClientsAndEmitentAreTwoGroupsEachWithAChoice)
{
    ForEachUserLanguage([this] {
        auto *w = Make();
        // Group boxes are found by name anywhere under the window and cast to TGroupBox. The null
        // checks below catch a wrong name.
        const auto box = [w](const char *name) { return qobject_cast<TGroupBox *>(FindComponentDeep(w, QLatin1String(name))); };
        TGroupBox *clients = box("grpActClients");
        TGroupBox *emitent = box("grpActEmitent");
        ASSERT_NE(clients, nullptr);
        ASSERT_NE(emitent, nullptr);
        EXPECT_EQ(qobject_cast<QGroupBox *>(clients->Widget())->title(), RusEng(QStringLiteral("Клиенты"), QStringLiteral("Clients")));
        EXPECT_EQ(qobject_cast<QGroupBox *>(emitent->Widget())->title(), RusEng(QStringLiteral("Эмитент"), QStringLiteral("Emitent")));
        for (TRadioButton *button : {w->rbtnAllClientsForReport, w->rbtnSelectClients, w->rbtnSelectCardGroups})
            EXPECT_TRUE(clients->Widget()->isAncestorOf(button->Widget())) << button->Name().toStdString();
        for (TRadioButton *button : {w->RadioButtonAll, w->RadioButtonConfrm})
            EXPECT_TRUE(emitent->Widget()->isAncestorOf(button->Widget())) << button->Name().toStdString();
        EXPECT_TRUE(w->rbtnAllClientsForReport->Checked());
        EXPECT_TRUE(w->RadioButtonAll->Checked());

        // The buttons are clicked through their widgets, as a user would click them, so the group
        // boxes' exclusivity is what gets tested.
        static_cast<QAbstractButton *>(w->rbtnSelectCardGroups->Widget())->click();
        static_cast<QAbstractButton *>(w->RadioButtonConfrm->Widget())->click();
        EXPECT_TRUE(w->rbtnSelectCardGroups->Checked());
        EXPECT_TRUE(w->RadioButtonConfrm->Checked()) << "the emitent's choice stands beside the clients'";
        EXPECT_FALSE(w->rbtnAllClientsForReport->Checked());
        // A choice back in the clients group leaves the emitent group's choice unchanged.
        static_cast<QAbstractButton *>(w->rbtnAllClientsForReport->Widget())->click();
        EXPECT_TRUE(w->RadioButtonConfrm->Checked());
        w->Free();
    });
}

TEST_F(PosWindowTest, TheActsSelectionIsStoredOnTheServer)
{
    auto *w = Make();
    SwitchMode(w, true);
    // runAct starts act entry 14 over the group list and throws away the module, since only what
    // it stored on the server is checked.
    const auto runAct = [w] {
        TRepCaptionItem item;
        item.Name = QString::fromUtf8(PosReportCatalogue()[14].Name);
        item.Caption = QString::fromUtf8(PosReportCatalogue()[14].Caption);
        IExlReportModulePtr report;
        w->FRepDataSet = w->V_POSGROUP;
        w->FormReport_EXL(&item, report);
    };
    // stored reads the ids saved in X$ARRAY for one data type, in ascending order.
    const auto stored = [this](const char *type) {
        QList<qint64> ids;
        for (const QVariantList &row :
             m_session->Select(QStringLiteral("SELECT ID FROM QEL.X$ARRAY WHERE DATA_TYPE = ? ORDER BY ID"), {QLatin1String(type)}).Rows)
            ids << row.value(0).toLongLong();
        return ids;
    };
    // Chosen clients: one call per client.
    w->rbtnSelectClients->SetChecked(true);
    // The client list is switched off "all" and given ids 3 and 5, and the panel text is set to
    // match, so the act stores exactly these two ids.
    w->FActClientList->SetAllSelected(false);
    for (const double id : {3.0, 5.0})
        w->FActClientList->Add(std::make_unique<TDBItem>(QVariant(QVariantList{id}), QStringLiteral("c")));
    w->edpnlClients->SetText(QStringLiteral("3,5"));
    runAct();
    EXPECT_EQ(stored("ACT_CLNT"), (QList<qint64>{3, 5}));
    // Card groups: the cards of the chosen super-group, as whole card numbers.
    w->rbtnSelectCardGroups->SetChecked(true);
    w->FActCardGroupList->SetAllSelected(false);
    // The lowest super-group is chosen. The expected ids are the distinct card numbers of its
    // subgroups' items, read from the views in ascending order.
    const QVariant super = m_session->Select(QStringLiteral("SELECT MIN(ID_SUPERGROUP) FROM CARD_SUPERGROUP"), {}).Rows.value(0).value(0);
    w->FActCardGroupList->Add(std::make_unique<TDBItem>(QVariant(QVariantList{super}), QStringLiteral("g")));
    w->edpnlClientsGroups->SetText(super.toString());
    runAct();
    QList<qint64> cards;
    for (const QVariantList &row :
         m_session->Select(QStringLiteral("SELECT DISTINCT I.NAME FROM V_QEL_CARD_SUBGROUP_ITEMS I JOIN V_QEL_CARD_SUBGROUP S "
                                          "ON S.ID_SUBGROUP = I.ID_SUBGROUP WHERE S.ID_SUPERGROUP = ? ORDER BY 1"),
                           {super})
             .Rows)
        cards << row.value(0).toLongLong();
    ASSERT_FALSE(cards.isEmpty());
    EXPECT_EQ(stored("ACT_CARD"), cards);
    // The second run starts by clearing the client ids stored by the first.
    EXPECT_TRUE(stored("ACT_CLNT").isEmpty()) << "the client choice is cleared first";
    w->Free();
}

// An empty card list means every card to the server: card groups that hold no
// current card never reach it, and the act is listed as without data.
TEST_F(PosWindowTest, AnActOverCardGroupsWithoutCurrentCardsHasNoData)
{
    // A spy counts the calls to the balance procedure and still runs its real body.
    TProcDecl spy = *TOraProcRegistry::Instance().Find(QStringLiteral("QEL_REPORT_PACK"),
                                                       QStringLiteral("GET_GRPOS_SERVICE_BALANCE"));
    const TProcDecl saved = spy;
    int calls = 0;
    const TProcBody body = spy.Body;
    spy.Body = [&calls, body](TOraCall &call) {
        ++calls;
        body(call);
    };
    TOraProcRegistry::Instance().Register(spy);
    // The guard puts the real procedure back and deletes the added rows, items first and
    // super-group last.
    const auto restore = qScopeGuard([&] {
        TOraProcRegistry::Instance().Register(saved);
        for (const char *sql : {"DELETE FROM QEL.CARD_SUBGROUP_ITEM WHERE ID_SUBGROUP = 9901",
                                "DELETE FROM QEL.CARD_SUBGROUP WHERE ID_SUBGROUP = 9901",
                                "DELETE FROM QEL.CARD_SUPERGROUP WHERE ID_SUPERGROUP = 9901"})
            m_session->Execute(QLatin1String(sql), {});
    });
    // A group whose one card left it: no current card.
    const QVariant card = m_session->Select(QStringLiteral("SELECT MIN(NAME) FROM QEL.CARD"), {}).Rows.value(0).value(0);
    m_session->Execute(QStringLiteral("INSERT INTO QEL.CARD_SUPERGROUP (ID_SUPERGROUP, NAME) VALUES (9901, 'emptied')"), {});
    m_session->Execute(QStringLiteral("INSERT INTO QEL.CARD_SUBGROUP (ID_SUBGROUP, ID_SUPERGROUP, NAME) VALUES (9901, 9901, 'emptied')"), {});
    // The group's only card has a membership interval that is already closed, so the group holds
    // no current card.
    m_session->Execute(QStringLiteral("INSERT INTO QEL.CARD_SUBGROUP_ITEM (ID_SUBGROUP, CARD, DATE_FROM, DATE_TO) "
                                      "VALUES (9901, ?, '2026-01-01 00:00:00', '2026-02-01 00:00:00')"),
                       {card});
    auto *w = Make();
    SwitchMode(w, true);
    w->CheckAllRecords(w->DBGridGR_POS);
    const auto runAct = [w] {
        TRepCaptionItem item;
        item.Name = QString::fromUtf8(PosReportCatalogue()[14].Name);
        item.Caption = QString::fromUtf8(PosReportCatalogue()[14].Caption);
        item.ItemIndex = w->EntryIndex(14);
        IExlReportModulePtr report;
        w->FRepDataSet = w->V_POSGROUP;
        w->FormReport_EXL(&item, report);
        return report != nullptr;
    };
    w->rbtnSelectCardGroups->SetChecked(true);
    w->FActCardGroupList->SetAllSelected(false);
    w->FActCardGroupList->Add(std::make_unique<TDBItem>(QVariant(QVariantList{9901}), QStringLiteral("g")));
    w->edpnlClientsGroups->SetText(QStringLiteral("9901"));
    // The act is refused before the server call. It is listed under NoData with its caption, and
    // X$ARRAY stays empty.
    EXPECT_FALSE(runAct());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(w->ResultLines(TRunResultList::NoData),
              QStringList{QString::fromUtf8(PosReportCatalogue()[14].Caption)});
    EXPECT_EQ(m_session->Select(QStringLiteral("SELECT COUNT(*) FROM QEL.X$ARRAY"), {}).Rows.value(0).value(0).toInt(), 0);
    // "All" card groups still reach the server as the empty list.
    w->FActCardGroupList->SetAllSelected(true);
    w->edpnlClientsGroups->SetText(ResStr(rstrAll));
    EXPECT_TRUE(runAct());
    EXPECT_GT(calls, 0);
    w->Free();
}

TEST_F(PosWindowTest, TurnoverByServiceRunsFromTheWindowInBothModes)
{
    // The same run is checked first in point-of-service mode and then in group mode.
    for (const bool group : {false, true}) {
        SCOPED_TRACE(group);
        // The output folder is made and emptied before each pass, so the file count afterwards
        // belongs to this run alone.
        QDir(m_host_dir.path()).mkpath(QStringLiteral("out"));
        const QString folder = m_host_dir.filePath(QStringLiteral("out"));
        for (const QString &file : QDir(folder).entryList(QDir::Files))
            QFile::remove(QDir(folder).filePath(file));
        auto *w = Make();
        SwitchMode(w, group);
        w->CheckAllRecords(group ? w->DBGridGR_POS : w->DBGridPos);
        w->SetBeginDate(QDateTime(QDate(2026, 11, 1), QTime(0, 0)));
        w->SetEndDate(QDateTime(QDate(2026, 11, 3), QTime(23, 59, 59)));
        w->RepItemBox->SetChecked(w->EntryIndex(1), true);
        // The report is saved into the folder rather than shown, with SetNewFileName off.
        w->ReportSettings1->SetMode(rmdSave);
        w->ReportSettings1->SetSaveFolder(folder);
        w->ReportSettings1->SetNewFileName(false);
        // The window's clock is replaced by a fixed time, so the run does not depend on the moment
        // it happens.
        w->Now = [] { return QDateTime(QDate(2026, 12, 1), QTime(12, 0)); };
        w->RunReports();
        // Exactly one file must be written, and the sink's messages are printed if not. X$ARRAY
        // must be empty after the run.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1) << m_sink.Texts().join(u'|').toStdString();
        EXPECT_EQ(m_session->Select(QStringLiteral("SELECT COUNT(*) FROM QEL.X$ARRAY"), {}).Rows.value(0).value(0).toInt(), 0);
        w->Free();
    }
}

// The agent report runs once per marked group, each run captioned with the
// entry's caption and that group's name alone.
TEST_F(PosWindowTest, AgentReportRunsOncePerMarkedGroupCaptionedWithIt)
{
    QDir(m_host_dir.path()).mkpath(QStringLiteral("agent"));
    const QString folder = m_host_dir.filePath(QStringLiteral("agent"));
    auto *w = Make();
    SwitchMode(w, true);
    w->CheckAllRecords(w->DBGridGR_POS);
    w->V_POSGROUP->First();
    w->SetBeginDate(QDateTime(QDate(2026, 11, 1), QTime(0, 0)));
    w->SetEndDate(QDateTime(QDate(2026, 11, 3), QTime(23, 59, 59)));
    w->ReportSettings1->SetMode(rmdSave);
    w->ReportSettings1->SetSaveFolder(folder);
    // The names of all groups are collected in list order; at least two are needed for
    // one-run-per-group to mean anything.
    QStringList names;
    for (w->V_POSGROUP->First(); !w->V_POSGROUP->Eof(); w->V_POSGROUP->Next())
        names << w->V_POSGROUP->FieldByName(QStringLiteral("FULLNAME"))->AsString();
    ASSERT_GE(names.size(), 2);
    w->V_POSGROUP->First();
    TRepCaptionItem item;
    item.Name = QString::fromUtf8(PosReportCatalogue()[0].Name);
    item.Caption = QString::fromUtf8(PosReportCatalogue()[0].Caption);
    item.ItemIndex = w->EntryIndex(0);
    // After the runs, the item's caption holds the entry's caption, a colon and the last group's
    // name with a trailing space, and only that group's name. The folder must hold one file per
    // group.
    w->RunReportForObjects(&item, 0, 1);
    EXPECT_EQ(item.Caption, QString::fromUtf8(PosReportCatalogue()[0].Caption) + QStringLiteral(": ") + names.last() + u' ');
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), names.size()) << m_sink.Texts().join(u'|').toStdString();
    w->Free();
}

TEST_F(PosWindowTest, ContractDiscountIsSavedOnlyWhenChangedAndNotBelowZero)
{
    struct Case {
        TModalResult Result;
        double Value; // < -100: leave as it is
        int Type;     // -2: leave as it is
        bool Saved;
    };
    // The cases are: cancel saves nothing; OK with nothing changed saves nothing; a changed type
    // alone saves; a new value saves; a negative value still saves a change but never a value
    // below zero; an amount type with 250 saves.
    const Case cases[] = {{mrCancel, 9, 1, false},   {mrOk, -1000, -2, false}, {mrOk, -1000, 1, true},
                          {mrOk, 12.5, -2, true},    {mrOk, -5, -2, true},     {mrOk, 250, 3, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Value);
        // The row is reset to type 0 with value 5 and committed before every case, so each window
        // reads the same starting row.
        m_session->Execute(QStringLiteral("UPDATE POS SET DISCOUNT_TYPE = 0, DISCOUNT_PERSENT = 5 WHERE ID = 2"), {});
        m_session->Commit();
        auto *w = Make();
        ASSERT_TRUE(w->OraQuery1->Locate(QStringLiteral("ID"), 2));
        // m_dialog plays the user inside the modal dialog: it sets the type through the change
        // handler, then the value, and returns the modal result.
        m_dialog = [&c](TCustomForm &form) {
            auto &dialog = static_cast<TFrmDiscountPersent &>(form);
            if (c.Type != -2) {
                dialog.cbDiscType->SetItemIndex(c.Type);
                dialog.cbDiscTypeChange(dialog.cbDiscType); // as the user's choice does
            }
            if (c.Value > -100)
                dialog.edPercentDiscount->SetValue(c.Value);
            return c.Result;
        };
        m_sink.Clear();
        w->acUpdPercentExecute(nullptr);
        m_dialog = nullptr;
        const QString stored =
            m_session->Select(QStringLiteral("SELECT DISCOUNT_PERSENT || '/' || DISCOUNT_TYPE FROM POS WHERE ID = 2"), {})
                .Rows.value(0).value(0).toString();
        // "5.0/0" is the reset row as the server joins value and type, so any other text means
        // something was saved.
        EXPECT_EQ(stored != QStringLiteral("5.0/0"), c.Saved) << stored.toStdString();
        EXPECT_EQ(m_sink.Count(), 0);
        // The edit keeps no value below 0, so none reaches the server.
        EXPECT_GE(m_session->Select(QStringLiteral("SELECT DISCOUNT_PERSENT FROM POS WHERE ID = 2"), {}).Rows.value(0).value(0).toDouble(), 0);
        EXPECT_EQ(w->OraQuery1->FieldByName(QStringLiteral("ID"))->AsInteger(), 2) << "the row is found again";
        w->Free();
    }
    m_session->Execute(QStringLiteral("UPDATE POS SET DISCOUNT_TYPE = 0, DISCOUNT_PERSENT = 5 WHERE ID = 2"), {});
    m_session->Commit();
}

// A percent above 100, reached by switching a stored sum to a percent type or
// by typing it, is refused with a message when OK is pressed; nothing is saved.
struct DiscountAboveLimitCase {
    // Name labels the instance in test output and in generated test names.
    const char *Name;
    // StoredValue and StoredType are written to the row before the window is made.
    double StoredValue;
    int StoredType;
    int NewType;          // -2: leave the type as it is
    const char *Typed;    // nullptr: type nothing
    double Kept;          // the edit's value after the refusal
};

// PrintTo lets the test framework print a case by its name instead of its bytes.
void PrintTo(const DiscountAboveLimitCase &c, std::ostream *os) { *os << c.Name; }

// The cases are fed through the test framework's parameters, so each case runs on its own window.
class ContractDiscountAboveLimit : public PosWindowTest, public ::testing::WithParamInterface<DiscountAboveLimitCase> {};

TEST_P(ContractDiscountAboveLimit, IsRefusedWithAMessageAndNothingIsStored)
{
    const DiscountAboveLimitCase &c = GetParam();
    m_session->Execute(QStringLiteral("UPDATE POS SET DISCOUNT_TYPE = ?, DISCOUNT_PERSENT = ? WHERE ID = 2"),
                       {c.StoredType, c.StoredValue});
    m_session->Commit();
    // The expected unchanged text is the stored value with one decimal, a slash and the type.
    // Example: 500 with type 2 gives "500.0/2".
    const QString before = QStringLiteral("%1/%2").arg(c.StoredValue, 0, 'f', 1).arg(c.StoredType);
    auto *w = Make();
    ASSERT_TRUE(w->OraQuery1->Locate(QStringLiteral("ID"), 2));
    m_sink.Clear();
    int refusals = 0;
    // The dialog is driven twice: OK must be refused, and then Cancel closes it. A refusal is
    // counted when OK leaves the modal result at mrNone with the form still visible.
    m_dialog = [&](TCustomForm &form) {
        auto &dialog = static_cast<TFrmDiscountPersent &>(form);
        if (c.NewType != -2) {
            dialog.cbDiscType->SetItemIndex(c.NewType);
            dialog.cbDiscTypeChange(dialog.cbDiscType);
        }
        if (c.Typed) {
            dialog.edPercentDiscount->SetText(QString::fromLatin1(c.Typed));
            dialog.edPercentDiscount->CommitText(); // as leaving the edit does
        }
        // Neither the type switch nor the typed text may lift the percent maximum of 100 or the
        // length limit of 6.
        EXPECT_DOUBLE_EQ(dialog.edPercentDiscount->MaxValue(), 100) << "the percent limit stays";
        EXPECT_EQ(dialog.edPercentDiscount->MaxLength(), 6);
        ClickButton(&form, QStringLiteral("OkBtn"));
        refusals += form.ModalResult() == mrNone && form.Visible();
        // After the refusal, the edit still holds the value it had, stored or typed.
        EXPECT_DOUBLE_EQ(dialog.edPercentDiscount->Value(), c.Kept) << "the value is not changed";
        ClickButton(&form, QStringLiteral("CancelBtn"));
        return form.ModalResult();
    };
    w->acUpdPercentExecute(nullptr);
    m_dialog = nullptr;
    // Exactly one refusal and one message mentioning 100, and the row as it was before.
    EXPECT_EQ(refusals, 1);
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_TRUE(m_sink.Last().Text.contains(QStringLiteral("100"))) << m_sink.Last().Text.toStdString();
    EXPECT_EQ(m_session->Select(QStringLiteral("SELECT DISCOUNT_PERSENT || '/' || DISCOUNT_TYPE FROM POS WHERE ID = 2"), {})
                  .Rows.value(0).value(0).toString(),
              before);
    w->Free();
    // The row is put back to type 0 with value 5 for the tests after this one.
    m_session->Execute(QStringLiteral("UPDATE POS SET DISCOUNT_TYPE = 0, DISCOUNT_PERSENT = 5 WHERE ID = 2"), {});
    m_session->Commit();
}

// The three cases are: a stored amount of 500 switched to a percent type, 150 typed into a
// percent, and 100.5 typed after switching from an amount to a percent.
INSTANTIATE_TEST_SUITE_P(
    Percent, ContractDiscountAboveLimit,
    ::testing::Values(DiscountAboveLimitCase{"StoredSumSwitchedToPercent", 500, 2, 0, nullptr, 500},
                      DiscountAboveLimitCase{"TypedAbove100", 5, 0, -2, "150", 150},
                      DiscountAboveLimitCase{"TypedAfterSwitchingToPercent", 5, 3, 1, "100.5", 100.5}),
    [](const ::testing::TestParamInfo<DiscountAboveLimitCase> &info) { return std::string(info.param.Name); });

TEST_F(PosWindowTest, DiscountTypesSetTheLimitsOfTheValue)
{
    // The dialog is made directly with a currency, and FillDiscountTypes builds four types; the
    // third begins with the currency.
    auto *dialog = CreateForm<TFrmDiscountPersent>(nullptr);
    dialog->FCurrency = QStringLiteral("руб");
    dialog->FillDiscountTypes();
    ASSERT_EQ(dialog->cbDiscType->Items()->Count(), 4);
    EXPECT_TRUE(dialog->cbDiscType->Items()->Strings(2).startsWith(QStringLiteral("руб ")));
    // Percent types 0 and 1 give a maximum of 100 with length 6. Types 2 and 3, and no selection
    // at all, give a maximum of 0 with length 10. The last pair checks that going back to a
    // percent restores the limit.
    for (const auto &[index, max] : QList<QPair<int, double>>{{0, 100}, {1, 100}, {2, 0}, {3, 0}, {-1, 0}, {0, 100}}) {
        dialog->cbDiscType->SetItemIndex(index);
        dialog->cbDiscTypeChange(nullptr);
        EXPECT_EQ(dialog->edPercentDiscount->MaxValue(), max) << index;
        EXPECT_EQ(dialog->edPercentDiscount->MaxLength(), max == 100 ? 6 : 10) << index;
    }
    // Each input is named by its label.
    EXPECT_EQ(dialog->lblPercentDiscount->FocusControl(), dialog->edPercentDiscount);
    // Each label points its focus at the input it names, and neither caption is empty.
    EXPECT_EQ(dialog->lblDiscType->FocusControl(), dialog->cbDiscType);
    EXPECT_FALSE(dialog->lblPercentDiscount->Caption().isEmpty());
    EXPECT_FALSE(dialog->lblDiscType->Caption().isEmpty());
    dialog->Free();
}

TEST_F(PosWindowTest, AgentPercentCancelUnchangedAboveAndBelowTheRange)
{
    struct Case {
        TModalResult Result;
        double Value;
        QVariant Stored;
    };
    // Each case gives the dialog result, the value typed and what the server must then hold.
    // Cancel and an unchanged value keep 1.5; 150 is stored as 100 and -3 as 0.
    const Case cases[] = {{mrCancel, 7, 1.5}, {mrOk, 1.5, 1.5}, {mrOk, 150, 100.0}, {mrOk, -3, 0.0}, {mrOk, 8, 8.0}};
    const QVariant group = m_session->Select(QStringLiteral("SELECT MIN(ID) FROM POS_GROUP WHERE ID_FIRM IS NOT NULL"), {})
                               .Rows.value(0).value(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Value);
        // The group's agent percent is reset to 1.5 and committed before each case, so each window
        // opens the dialog on the same value.
        m_session->Execute(QStringLiteral("UPDATE POS_GROUP SET AGENT_PERCENT = 1.5 WHERE ID = ?"), {group});
        m_session->Commit();
        auto *w = Make();
        SwitchMode(w, true);
        ASSERT_TRUE(w->V_POSGROUP->Locate(QStringLiteral("ID"), group));
        m_dialog = [&c](TCustomForm &form) {
            auto &dialog = static_cast<TFrmDiscountPersent &>(form);
            // For the agent percent, the dialog hides the type choice and its label and shows the
            // agent-fee caption with the stored value.
            EXPECT_FALSE(dialog.cbDiscType->Visible());
            EXPECT_FALSE(dialog.lblDiscType->Visible());
            EXPECT_EQ(dialog.lblPercentDiscount->Caption(),
                      TranslateAppText(QStringLiteral("Процент агентского вознаграждения")));
            EXPECT_DOUBLE_EQ(dialog.edPercentDiscount->Value(), 1.5);
            // The edit's maximum is set to 0 before the value is set, so the values beyond the
            // range reach the action as typed.
            dialog.edPercentDiscount->SetMaxValue(0);
            dialog.edPercentDiscount->SetValue(c.Value);
            return c.Result;
        };
        w->acAgentPercentExecute(nullptr);
        m_dialog = nullptr;
        EXPECT_DOUBLE_EQ(m_session->Select(QStringLiteral("SELECT AGENT_PERCENT FROM POS_GROUP WHERE ID = ?"), {group})
                             .Rows.value(0).value(0).toDouble(),
                         c.Stored.toDouble());
        w->Free();
    }
}

TEST_F(PosWindowTest, FirmManagerTextsGoToTheServerInTheirOrder)
{
    const QVariant group = m_session->Select(QStringLiteral("SELECT MIN(ID) FROM POS_GROUP WHERE ID_FIRM IS NOT NULL"), {})
                               .Rows.value(0).value(0);
    auto *w = Make();
    SwitchMode(w, true);
    ASSERT_TRUE(w->V_POSGROUP->Locate(QStringLiteral("ID"), group));
    // The record number is kept so the test can show that saving returns the list to the same
    // group.
    const int recNo = w->V_POSGROUP->RecNo();
    m_dialog = [](TCustomForm &form) {
        auto &dialog = static_cast<TFormFirmEmitentEdit &>(form);
        dialog.EditManager->SetText(QStringLiteral("Орлов И. И."));
        dialog.EditManager_job->SetText(QStringLiteral("Директор"));
        dialog.EditManager_dgvr->SetText(QStringLiteral("Устава"));
        dialog.edManager_RP->SetText(QStringLiteral("Орлова И. И."));
        dialog.edManager_jobRP->SetText(QStringLiteral("Директора"));
        return mrOk;
    };
    w->acBankPropExecute(nullptr);
    m_dialog = nullptr;
    // The five texts must be stored in their fields in the order they were typed, and the list's
    // field must show the new manager.
    EXPECT_EQ(m_session->Select(QStringLiteral("SELECT MANAGER || '|' || MNG_JOB || '|' || MNG_DGVR || '|' || MANAGER_RP || '|' "
                                               "|| MNG_JOB_RP FROM V_QEL_POSGROUP WHERE ID = ?"),
                                {group})
                  .Rows.value(0).value(0).toString(),
              QStringLiteral("Орлов И. И.|Директор|Устава|Орлова И. И.|Директора"));
    EXPECT_EQ(w->V_POSGROUP->RecNo(), recNo);
    EXPECT_EQ(w->V_POSGROUP->FieldByName(QStringLiteral("MANAGER"))->AsString(), QStringLiteral("Орлов И. И."));
    w->Free();
    // The rollback undoes the firm's texts for the tests that follow.
    m_session->Rollback();
}

// The edits limit typing to 60 characters; a longer stored text is shown whole
// and comes back as it stands when OK is pressed without an edit.
TEST_F(PosWindowTest, FirmTextsLongerThanTheTypingLimitComeBackUnchanged)
{
    const QVariant group = m_session->Select(QStringLiteral("SELECT MIN(ID) FROM POS_GROUP WHERE ID_FIRM IS NOT NULL"), {})
                               .Rows.value(0).value(0);
    // Both stored texts are longer than the edits' typing limit of 60: the manager text has 70
    // characters and the other has 61.
    const QString manager = QStringLiteral("Константинопольский-Верхнеднепровский Александр Вениаминович-Петровска");
    const QString job = QString(61, QChar(0x0416));
    ASSERT_EQ(manager.size(), 70);
    m_session->Execute(QStringLiteral("UPDATE FIRM SET MANAGER = ?, MNG_JOB_RP = ? WHERE ID = (SELECT ID_FIRM FROM POS_GROUP "
                                      "WHERE ID = ?)"),
                       {manager, job, group});
    auto *w = Make();
    SwitchMode(w, true);
    ASSERT_TRUE(w->V_POSGROUP->Locate(QStringLiteral("ID"), group));
    QStringList shown;
    // The dialog records what its two edits show and checks the typing limit, then presses OK
    // without any edit.
    m_dialog = [&shown](TCustomForm &form) {
        auto &dialog = static_cast<TFormFirmEmitentEdit &>(form);
        shown << dialog.EditManager->Text() << dialog.edManager_jobRP->Text();
        EXPECT_EQ(dialog.EditManager->MaxLength(), 60);
        return mrOk;
    };
    w->acBankPropExecute(nullptr);
    m_dialog = nullptr;
    // The texts are shown whole and come back unchanged, so the typing limit never cuts stored
    // text.
    EXPECT_EQ(shown, (QStringList{manager, job}));
    EXPECT_EQ(m_session->Select(QStringLiteral("SELECT MANAGER || '|' || MNG_JOB_RP FROM V_QEL_POSGROUP WHERE ID = ?"), {group})
                  .Rows.value(0).value(0).toString(),
              manager + u'|' + job);
    w->Free();
    m_session->Rollback();
}

TEST_F(PosWindowTest, NothingIsClipped)
{
    ForEachUserLanguage([this] {
        auto *w = Make();
        // Clipping is checked in both modes, then on every parameter page of the second main page,
        // then in every output mode of the report settings.
        for (bool group : {false, true}) {
            SwitchMode(w, group);
            ExpectNothingClipped(w);
        }
        w->MainPageControl->SetActivePageIndex(1);
        for (int page = 0; page < kPosReportCount; ++page) {
            w->SetActiveParamPage(page);
            ExpectNothingClipped(w);
        }
        // Every output mode the window allows shows its own settings rows.
        ExpectNothingClippedInEveryMode(w, w->ReportSettings1);
        // Maximised with the console at the top of the screen: the window lies
        // wholly on the screen, below the console.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // A small console widget at the screen's top-left is made the application's main window
        // before maximising.
        QWidget console;
        console.setGeometry(area.left(), area.top(), 420, 120);
        console.show();
        Application()->SetMainWindow(&console);
        w->MainPageControl->SetActivePageIndex(0);
        // The maximised geometry must equal MaximizedBounds and lie within the screen's available
        // area. Its frame must start on the row just below the console, because QRect's bottom is
        // inclusive, hence the plus one.
        const QRect bounds = w->MaximizedBounds();
        w->SetWindowState(wsMaximized);
        QApplication::processEvents();
        EXPECT_TRUE(w->IsMaximized());
        EXPECT_EQ(w->Widget()->geometry(), bounds);
        EXPECT_TRUE(area.contains(w->Widget()->frameGeometry()));
        EXPECT_EQ(w->Widget()->frameGeometry().top(), console.frameGeometry().bottom() + 1);
        // The main window is cleared again before the form goes, so the console widget on the
        // stack is no longer referenced.
        Application()->SetMainWindow(nullptr);
        w->Free();
    });
}

// The firm strip over the group list reads "<Firm>: <firm>" in the user's
// language, the firm's name as stored (an English user saw "?Firm: ...").
TEST_F(PosWindowTest, TheFirmStripShowsTheFirmUntranslated)
{
    ForEachUserLanguage([&] {
        // The first group has a firm; the strip is filled before the window
        // is first shown and translated.
        auto *w = Make();
        SwitchMode(w, true);
        // The firm name is read from the first group, and the strip must hold the stored name with
        // only the label translated.
        const QString firm = w->V_POSGROUP->FieldByName(QStringLiteral("FULLFIRM_NAME"))->AsString();
        ASSERT_FALSE(firm.isEmpty());
        const bool russian = QLatin1String(CurrentCheckLanguage()) == QLatin1String("ru");
        EXPECT_EQ(w->Pan_FirmInfo->Caption(), (russian ? QStringLiteral("Фирма: ") : QStringLiteral("Firm: ")) + firm);
        w->Free();
    });
}

// Both tabs of the window name their page in the user's language: the
// objects page's tab was blank.
TEST_F(PosWindowTest, TheMainTabsAreNamed)
{
    ForEachUserLanguage([this] {
        auto *w = Make();
        // The first tab's caption is checked word for word in each language, and the second tab's
        // caption must simply not be empty.
        const bool russian = QLatin1String(CurrentCheckLanguage()) == QLatin1String("ru");
        EXPECT_EQ(w->TabSheet1->Caption(), russian ? QStringLiteral("Точки обслуживания") : QStringLiteral("Points of service"));
        EXPECT_FALSE(w->TabSheet2->Caption().isEmpty());
        w->Free();
    });
}

// The belonging choice is one row of three: its group is no higher than its
// title, frame and that row (it had a radio group's default height, an empty
// band across the list page).
TEST_F(PosWindowTest, TheBelongingChoiceTakesOneRow)
{
    auto *w = Make();
    const QWidget *box = w->rgPOSBelonging->Widget();
    // The group may be no taller than its top and bottom margins plus 24 pixels. All three buttons
    // must share one top.
    EXPECT_LE(w->rgPOSBelonging->Height(), box->contentsMargins().top() + box->contentsMargins().bottom() + 24);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(w->rgPOSBelonging->Buttons(i)->Top(), w->rgPOSBelonging->Buttons(0)->Top()) << i;
    w->Free();
}

// The firm dialog's top panel shows the firm's name as stored, in either
// language: the name is data, and an English user saw "?ООО ...".
TEST_F(PosWindowTest, TheFirmDialogShowsTheFirmNameUntranslated)
{
    const QVariant group = m_session->Select(QStringLiteral("SELECT MIN(ID) FROM POS_GROUP WHERE ID_FIRM IS NOT NULL"), {})
                               .Rows.value(0).value(0);
    ForEachUserLanguage([&] {
        auto *w = Make();
        SwitchMode(w, true);
        ASSERT_TRUE(w->V_POSGROUP->Locate(QStringLiteral("ID"), group));
        // Firm_Name is read from the located group, and the dialog's top panel must show it as
        // stored in both languages.
        const QString stored = w->V_POSGROUP->FieldByName(QStringLiteral("Firm_Name"))->AsString();
        ASSERT_FALSE(stored.isEmpty());
        QString shown;
        m_dialog = [&shown](TCustomForm &form) {
            shown = static_cast<TFormFirmEmitentEdit &>(form).PanelCaption->Caption();
            return mrCancel;
        };
        // Cancel closes the dialog without saving, and the rollback after the loop undoes anything
        // else the session did.
        w->acBankPropExecute(nullptr);
        m_dialog = nullptr;
        EXPECT_EQ(shown, stored);
        w->Free();
    });
    m_session->Rollback();
}

// The window's own dialogs, the contract discount and the group's firm, as
// their actions open them, in both languages.
TEST_F(PosWindowTest, TheDialogsClipNothing)
{
    const QVariant group = m_session->Select(QStringLiteral("SELECT MIN(ID) FROM POS_GROUP WHERE ID_FIRM IS NOT NULL"), {})
                               .Rows.value(0).value(0);
    ForEachUserLanguage([&] {
        auto *w = Make();
        int checked = 0;
        // Every dialog opened is checked for clipping and then cancelled. The count shows that
        // both actions really opened one.
        m_dialog = [&checked](TCustomForm &form) {
            ExpectNothingClipped(&form);
            ++checked;
            return mrCancel;
        };
        // The contract-discount dialog is opened on row 2 in point-of-service mode, and the firm
        // dialog on a group that has a firm.
        ASSERT_TRUE(w->OraQuery1->Locate(QStringLiteral("ID"), 2));
        w->acUpdPercentExecute(nullptr);
        SwitchMode(w, true);
        ASSERT_TRUE(w->V_POSGROUP->Locate(QStringLiteral("ID"), group));
        w->acBankPropExecute(nullptr);
        m_dialog = nullptr;
        EXPECT_EQ(checked, 2);
        w->Free();
    });
    m_session->Rollback();
}

// Every grid's titles are texts for a user, in the user's language and in the
// order of the lists: the mark column first in both lists, in view at the
// window's opening size.
TEST_F(PosWindowTest, GridTitlesAreReadableInOrderWithTheMarkColumnInView)
{
    struct TGridCase {
        // Each case names its grid through a member pointer and the mode it is shown in, so the
        // titles are checked in the mode that shows that grid.
        TDBGrid *TFrm_Pos::*Grid;
        bool GroupMode;
        QStringList Ru;
        QStringList En;
    };
    const TGridCase cases[] = {
        {&TFrm_Pos::DBGridPos, false,
         {"В отчет", "[ Эмитент, Филиал, ТО] Название", "Адрес", "Cкидка по договору"},
         {"Report", "[Issuer, branch, POS] Name", "Address", "Contract discount"}},
        {&TFrm_Pos::DBGridGR_POS, true,
         {"В отчет", "[№ Группы ТО] Название", "[№ Фирмы] Название", "ИНН", "КПП", "ОКПО", "Договор", "Адрес фирмы",
          "П.А.В."},
         {"Report", "[POS group no.] Name", "[Firm no.] Name", "Tax no.", "Tax registration code", "OKPO code",
          "Contract", "Firm address", "Agent fee %"}},
        {&TFrm_Pos::DBGridGR_POS_Item, true,
         {"[ Эмитент, Филиал, ТО] Название", "Адрес", "Скидка по договору"},
         {"[Issuer, branch, POS] Name", "Address", "Contract discount"}},
    };
    ForEachUserLanguage([this, &cases] {
        auto *w = Make();
        for (const TGridCase &c : cases) {
            SwitchMode(w, c.GroupMode);
            ExpectGridTitles(w->*c.Grid, c.Ru, c.En);
        }
        // After the listed titles, every grid's titles are checked for readability in the same
        // language pass.
        ExpectReadableGridTitles(w);
        w->Free();
    });
}

// The edit dialogs of the lists, as the user meets them, in both languages.
TEST_F(PosWindowTest, TheEditDialogsAreReadableInBothLanguages)
{
    ForEachUserLanguage([this] {
        auto *w = Make();
        int shown = 0;
        // Every dialog is counted, checked for clipping and cancelled.
        m_dialog = [&shown](TCustomForm &form) {
            ++shown;
            ExpectNothingClipped(&form);
            return TModalResult(mrCancel);
        };
        w->acUpdPercentExecute(nullptr);
        SwitchMode(w, true);
        ASSERT_TRUE(w->V_POSGROUP->Locate(QStringLiteral("ID"), m_session->Select(QStringLiteral(
            "SELECT MIN(ID) FROM POS_GROUP WHERE ID_FIRM IS NOT NULL"), {}).Rows.value(0).value(0)));
        // In group mode the group's discount, agent percent and firm dialogs are opened in turn;
        // together with the first this makes four.
        w->acUpdPercentGrExecute(nullptr);
        w->acAgentPercentExecute(nullptr);
        w->acBankPropExecute(nullptr);
        m_dialog = nullptr;
        EXPECT_EQ(shown, 4);
        w->Free();
        // The rollback inside the pass keeps the second language's pass on unchanged data.
        m_session->Rollback();
    });
}

} // namespace

// The actions of the lists (conditions, group members, contract discounts, the
// group's firm) are reached from the window's popup menu, each item bound to its
// action, and "Выделить" is available while the current list has rows.
TEST_F(PosWindowTest, PopupMenuReachesTheListActions)
{
    auto *w = Make();
    for (const char *name : {"actSelOfMetrics", "actSelPOSinGroup", "actGoPOS", "acUpdPercent", "acUpdPercentGr",
                             "acAgentPercent", "acBankProp"}) {
        // Each menu item is found by its action's name followed by "1". It must be bound to the
        // action of that name and have a caption.
        TMenuItem *item = w->PopupMenu1->Items()->Find(QLatin1String(name) + QStringLiteral("1"));
        ASSERT_NE(item, nullptr) << name;
        ASSERT_NE(item->Action(), nullptr) << name;
        EXPECT_EQ(item->Action()->objectName(), QLatin1String(name));
        EXPECT_FALSE(item->Caption().isEmpty()) << name;
    }
    EXPECT_EQ(w->actSelOfMetrics->Caption(), RusEng(QStringLiteral("Выделить"), QStringLiteral("Mark")));
    // UpdateActions runs the update handlers, so the enabled states reflect lists that have rows.
    w->ActionList1->UpdateActions();
    EXPECT_TRUE(w->actSelOfMetrics->Enabled());
    EXPECT_TRUE(w->actSelPOSinGroup->Enabled());
    w->Free();
}
