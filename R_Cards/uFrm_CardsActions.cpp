// The card window's list actions: the tool bars of the card, client-card,
// sub-group and sub-group-card lists (mark tools, selection by condition,
// going between the lists), the actions' enabling, the period panel per
// report and the choice of the e-mail address.

#include "uFrm_Cards.h"

#include "uComDBFormCalls.h"

#include "OvxComponents/ReportSettings.h"
#include "Pelmora/Pelmora.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "vcl/ActnList.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/ExtCtrls.h"
#include "vcl/SelectAllTool.h"
#include "vcl/StdCtrls.h"

#include <QWidget>

namespace {

bool HasRows(const TDataSet *dataSet)
{
    return dataSet && dataSet->Active() && !dataSet->IsEmpty();
}

// The card state of a card that may not be reached through its client.
constexpr int kCardStateNoClient = 100;

} // namespace

void TFrm_Cards::CreateActions()
{
    const auto action = [this](TAction *&target, const char *name, const QString &caption,
                               void (TFrm_Cards::*execute)(QObject *)) {
        target = new TAction(this);
        target->setObjectName(QLatin1String(name));
        target->SetCaption(caption);
        target->SetHint(caption);
        target->SetActionList(ActionList1);
        target->OnExecute = TNotifyEvent(this, execute);
    };
    const QString byCondition = QStringLiteral("Выделить по условию");
    action(actGoClient, "actGoClient", QStringLiteral("Перейти на \"Клиенты\""), &TFrm_Cards::actGoClientExecute);
    action(actGoCards, "actGoCards", QStringLiteral("Перейти на \"Карты\""), &TFrm_Cards::actGoCardsExecute);
    action(actSelectMetricsCards, "actSelectMetricsCards", byCondition, &TFrm_Cards::actSelectMetricsCardsExecute);
    action(actSelectMetricsClients, "actSelectMetricsClients", byCondition,
           &TFrm_Cards::actSelectMetricsClientsExecute);
    action(actSelectMetricsGroupsCards, "actSelectMetricsGroupsCards", byCondition,
           &TFrm_Cards::actSelectMetricsGroupsCardsExecute);

    ToolBarCards =
        ListToolBar(TS_CRD, "ToolBarCards", "tbCrd", DBGridCards, {actSelectMetricsCards, actGoClient}, dsCards);
    // The client cards take their tool bar with them on the right of the client list.
    auto *clientCards = new TPanel(this, TS_CLNT);
    clientCards->setObjectName(QStringLiteral("pnlClientCards"));
    clientCards->SetCaption(QString());
    clientCards->SetAlign(alClient);
    DBGridCardClient->SetParent(clientCards);
    ToolBarClientCards = ListToolBar(clientCards, "ToolBarClientCards", "tbClnt", DBGridCardClient,
                                     {actSelectMetricsClients, actGoCards}, nullptr);
    // The group page: the sub-groups have the mark tools, their cards also
    // the selection by condition and the way to the card list.
    ToolBarSubGroup = ListToolBar(PanelSubGroup, "ToolBarSubGroup", "tbSubGroup", DBGrid_SubGroup, {}, nullptr);
    ToolBarSubGroupItems = ListToolBar(PanelSubGroupItems, "ToolBarSubGroupItems", "tbSubGroupItems",
                                       DBGrid_SubGroupItems, {actSelectMetricsGroupsCards, actGoCards}, nullptr);

    // The settings panel offers e-mail beside preview and save.
    SetEMailModeAllowed(true);
    rdgrpEMail->OnClick = TNotifyEvent(this, &TFrm_Cards::rdgrpEMailClick);
    ReportSettings1->OnSettingsChange = TNotifyEvent(this, &TFrm_Cards::ReportSettings1SettingsChange);
    ReportSettings1SettingsChange(ReportSettings1);
}

// A tool bar over a list: a navigator when a source is given, mark all,
// unmark all, invert (on the rows of the marked grid), then the buttons of
// the list's actions.
TToolBar *TFrm_Cards::ListToolBar(TWinControl *parent, const char *name, const char *prefix, TCustomDBGrid *marked,
                                  std::initializer_list<TAction *> actions, TDataSource *navigate)
{
    auto *bar = new TToolBar(this, parent);
    bar->setObjectName(QLatin1String(name));
    bar->SetAlign(alTop);
    bar->SetShowCaptions(true);
    if (navigate) {
        // It moves through the cards only: the list is not edited here.
        auto *navigator = new TDBNavigator(this, bar);
        navigator->setObjectName(QLatin1String(prefix) + QStringLiteral("Navigator"));
        navigator->SetVisibleButtons(NavButton(nbFirst) | NavButton(nbPrior) | NavButton(nbNext) | NavButton(nbLast));
        if (QWidget *buttons = navigator->Widget())
            navigator->SetWidth(buttons->sizeHint().width());
        navigator->SetDataSource(navigate);
    }
    const struct {
        const char *Suffix;
        const TResString *Hint;
        void (TFrm_Cards::*Mark)(TCustomDBGrid *);
    } marks[] = {{"CheckAll", &rstr_to_SelectAll, &TFrm_Cards::CheckAllRecords},
                 {"UnCheckAll", &rstr_to_Unselect, &TFrm_Cards::UnCheckAllRecords},
                 {"Invert", &rstr_to_InvertSelect, &TFrm_Cards::InvertCheckRecords}};
    int image = 9;
    for (const auto &mark : marks) {
        auto *button = new TToolButton(this, bar);
        button->setObjectName(QLatin1String(prefix) + QLatin1String(mark.Suffix));
        button->SetHint(ResStr(*mark.Hint));
        button->SetImageIndex(image++);
        button->OnClick = TNotifyEvent(this, [this, marked, how = mark.Mark](QObject *) {
            // Large lists are marked on the server.
            SetServerMarking(true);
            (this->*how)(marked);
        });
        if (marked && mark.Mark == &TFrm_Cards::CheckAllRecords)
            SetSelectAllTool(marked, button);
    }
    for (TAction *a : actions) {
        auto *button = new TToolButton(this, bar);
        button->setObjectName(QLatin1String(prefix) + a->objectName().mid(3));
        button->SetAction(a);
    }
    return bar;
}

// The tool buttons take the room of their captions, which change with the language.
void TFrm_Cards::AfterTranslate()
{
    TDecoratedMainBaseForm_QEL::AfterTranslate();
    for (TToolBar *bar : {ToolBarCards, ToolBarClientCards, ToolBarSubGroup, ToolBarSubGroupItems})
        bar->ArrangeButtons();
}

// The two detail labels change their text with the card; they and the first
// report's page are translated with the window (the base registers every
// component of the window already; a second registration changes nothing).
void TFrm_Cards::SetCaptions()
{
    TDecoratedMainBaseForm_QEL::SetCaptions();
    AddTranslatedComponent(m_detail1.MiddleLabel);
    AddTranslatedComponent(m_detail2.MiddleLabel);
    AddTranslatedComponent(GroupBoxRep0);
}

// Without a name field of the window's own, a card list names its rows by the
// card number and the sub-group list by the sub-group's number.
QString TFrm_Cards::GetNameField(TDataSet *query)
{
    const QString inherited = TDecoratedMainBaseForm_QEL::GetNameField(query);
    if (!inherited.isEmpty())
        return inherited;
    if (query == OraQuery1 || query == OraQueryClientCards || query == Q_SubGroupItems)
        return QStringLiteral("NAME");
    if (query == Q_CrdSubGroup)
        return QStringLiteral("ID_SUBGROUP");
    return QString();
}

// The client list reports each client's cards under it; the group lists
// their sub-groups and the sub-groups their cards.
void TFrm_Cards::GridReport()
{
    const std::pair<TDBGrid *, TDBGrid *> pairs[] = {{DBGridClient, DBGridCardClient},
                                                     {DBGrid_CrdGroup, DBGrid_SubGroup},
                                                     {DBGrid_SubGroup, DBGrid_SubGroupItems}};
    TCustomDBGrid *focused = GetActiveGrid();
    for (const auto &[master, detail] : pairs) {
        if (focused == master) {
            GridReportMasterDetail(master, detail);
            return;
        }
    }
    TDecoratedMainBaseForm_QEL::GridReport();
}

// A text that is no whole number leaves 0 decimals.
void TFrm_Cards::spnedtDscntRound2Exit(QObject *)
{
    bool ok = false;
    spnedtDscntRound2->Text().trimmed().toInt(&ok);
    if (!ok)
        spnedtDscntRound2->SetValue(0);
}

// --- going between the lists ------------------------------------------------------------------------

// From a card to its client and the same card among the client's cards. The
// client is looked for in the client list as the user filtered it: a client
// filtered out is not found.
void TFrm_Cards::actGoClientExecute(QObject *)
{
    if (!OraQueryClient->Active())
        OraQueryClient->Open();
    const QVariant client = OraQuery1->FieldByName(QStringLiteral("CLIENT_ID"))->AsVariant();
    const QVariant card = OraQuery1->FieldByName(QStringLiteral("NAME"))->AsVariant();
    if (!OraQueryClient->Locate(QStringLiteral("ID"), client)) {
        ShowMsgCaption(ResStr(rstr_ClientNotFound), ResStr(rstr_msg_RecordNotFound), 2);
        return;
    }
    PageControlCards->SetActivePage(TS_CLNT);
    PageControlCardsChange(PageControlCards);
    // The client page applies its own filters; the client stays current.
    if (OraQueryClient->FieldByName(QStringLiteral("ID"))->AsVariant() != client)
        OraQueryClient->Locate(QStringLiteral("ID"), client);
    DBGridClient->Repaint();
    OraQueryClientCards->Locate(QStringLiteral("NAME"), card);
}

// From a card of another list to the same card in the card list.
void TFrm_Cards::actGoCardsExecute(QObject *)
{
    TDataSet *current = CurrentDataSet();
    if (!HasRows(current))
        return;
    if (!OraQuery1->Locate(QStringLiteral("NAME"), current->FieldByName(QStringLiteral("NAME"))->AsVariant()))
        return;
    PageControlCards->SetActivePage(TS_CRD);
    PageControlCardsChange(PageControlCards);
    DBGridCards->Repaint();
}

// --- selection by condition ---------------------------------------------------------------------------

// The condition dialog marks the cards of a list by card number. Its period
// starts as the report period and then stays as the user last left it.
void TFrm_Cards::SelectCardsByCondition(TDataSet *cards)
{
    if (!cards)
        return;
    if (!FConditionBegin.isValid() || !FConditionEnd.isValid()) {
        FConditionBegin = GetBeginDate();
        FConditionEnd = GetEndDate();
    }
    ComDBForm::Call<ComDBForm::TConditionDialog>("GetCardCondition")(
        GetSession(), GetShema(), cards, QStringLiteral("NAME"), FConditionBegin, FConditionEnd);
}

void TFrm_Cards::actSelectMetricsCardsExecute(QObject *) { SelectCardsByCondition(OraQuery1); }
void TFrm_Cards::actSelectMetricsClientsExecute(QObject *) { SelectCardsByCondition(OraQueryClientCards); }
void TFrm_Cards::actSelectMetricsGroupsCardsExecute(QObject *) { SelectCardsByCondition(Q_SubGroupItems); }

// --- enabling -----------------------------------------------------------------------------------------

void TFrm_Cards::ActionList1Update(TAction *action, bool &handled)
{
    TDecoratedMainBaseForm_QEL::ActionList1Update(action, handled);
    if (!actGoClient)
        return;
    const TTabSheet *page = PageControlCards->ActivePage();
    actGoClient->SetEnabled(HasRows(OraQuery1) && HasRows(OraQueryClient)
                            && OraQuery1->FieldByName(QStringLiteral("ID_CARD_STATE"))->AsInteger() != kCardStateNoClient);
    actGoCards->SetEnabled(HasRows(CurrentDataSet()));
    actSelectMetricsCards->SetEnabled(HasRows(OraQuery1) && page == TS_CRD);
    actSelectMetricsClients->SetEnabled(HasRows(OraQueryClientCards) && page == TS_CLNT);
    actSelectMetricsGroupsCards->SetEnabled(HasRows(Q_SubGroupItems) && page == TS_GRCRD);
}

// --- report page and e-mail ------------------------------------------------------------------------------

void TFrm_Cards::SetActiveParamPage(int index)
{
    TDecoratedMainBaseForm_QEL::SetActiveParamPage(index);
    RepItemBoxClick(RepItemBox);
}

// The current bonuses, the register and the group history take no period.
void TFrm_Cards::RepItemBoxClick(QObject *)
{
    const int page = CardParamPages ? CardParamPages->ActivePageIndex() : -1;
    Panel5->SetVisible(page != 4 && page != 7 && page != 10);
}

// The address choice counts only while each object gets its own address;
// the card's own address is never offered.
void TFrm_Cards::ReportSettings1SettingsChange(QObject *)
{
    rdgrpEMail->SetEnabled(!ReportSettings1->UseFixedAddress());
    if (TRadioButton *card = rdgrpEMail->Buttons(0))
        card->SetEnabled(false);
}

void TFrm_Cards::rdgrpEMailClick(QObject *sender)
{
    FilterRadioButtonClick(sender);
}
