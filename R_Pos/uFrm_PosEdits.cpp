// The three server edits of the point-of-service window: the contract discount
// of a point of service (from either list), the agent percent of a group and
// the manager attributes of a group's firm.

#include "uFrm_Pos.h"

#include "FirmEmitent_Edit.h"
#include "UFrmDiscountPersent.h"

#include "OvxComponents/Edits.h"
#include "Pelmora/Pelmora.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "ora/OraPackage.h"
#include "ora/OraSession.h"
#include "vcl/ActnList.h"
#include "vcl/DBGrids.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <cmath>
#include <memory>

namespace {

// Frees the dialog through the form's own Free instead of delete, on every return path of the edit
// handlers.
struct TFormFree {
    void operator()(TCustomForm *form) const { form->Free(); }
};
using TDiscountDialog = std::unique_ptr<TFrmDiscountPersent, TFormFree>;

} // namespace

// Creates seven actions owned by the window, registers them in ActionList1 and wires their
// handlers, then adds a separator and one popup item per action after the base window's items.
void TFrm_Pos::CreateEditActions()
{
    // The target is a reference to the member pointer, so each call fills the window's own field.
    const auto action = [this](TAction *&target, const char *name, const char *hint, void (TFrm_Pos::*handler)(QObject *)) {
        target = new TAction(this);
        target->setObjectName(QLatin1String(name));
        target->SetHint(QString::fromUtf8(hint));
        target->SetActionList(ActionList1);
        target->OnExecute = TNotifyEvent(this, handler);
    };
    action(acUpdPercent, "acUpdPercent", "Скидка по договору", &TFrm_Pos::acUpdPercentExecute);
    action(acUpdPercentGr, "acUpdPercentGr", "Скидка по договору", &TFrm_Pos::acUpdPercentGrExecute);
    action(acBankProp, "acBankProp", "Редактировать атрибуты фирмы", &TFrm_Pos::acBankPropExecute);
    action(acAgentPercent, "acAgentPercent", "Редактировать агентское вознаграждение", &TFrm_Pos::acAgentPercentExecute);
    action(actGoPOS, "actGoPOS", "Перейти на \"ТО\"", &TFrm_Pos::actGoPOSExecute);
    action(actSelOfMetrics, "actSelOfMetrics", "Выделить", &TFrm_Pos::actSelOfMetricsExecute);
    action(actSelPOSinGroup, "actSelPOSinGroup", "Выделить ТО групп", &TFrm_Pos::actSelPOSinGroupExecute);
    // The window's popup menu reaches every action of the lists, after the
    // base window's grid commands.
    auto *line = new TMenuItem(this);
    line->SetName(QStringLiteral("NListActions"));
    line->SetCaption(QStringLiteral("-"));
    PopupMenu1->Items()->Add(line);
    // The popup items follow the order of this list, not the order in which the actions were
    // created.
    for (TAction *a : {actSelOfMetrics, actSelPOSinGroup, actGoPOS, acUpdPercent, acUpdPercentGr, acAgentPercent,
                       acBankProp}) {
        // An action without a caption shows its hint as the menu text; a caption already set is
        // kept.
        if (a->Caption().isEmpty())
            a->SetCaption(a->Hint());
        auto *item = new TMenuItem(this);
        // Each menu item is named after its action plus "1", for example acUpdPercent1, so it
        // never takes the action's own name.
        item->SetName(a->objectName() + QStringLiteral("1"));
        item->SetAction(a);
        PopupMenu1->Items()->Add(item);
    }
}

// From a member of a group to the same point of service in the list of points of service.
void TFrm_Pos::actGoPOSExecute(QObject *)
{
    // Looks up the member row's FIELD_FOR_FIND value in the point list; when no row matches, the
    // window stays on the group tab and nothing changes.
    const QString find = V_POSGROUPITEM->FieldByName(QStringLiteral("FIELD_FOR_FIND"))->AsString();
    if (!OraQuery1->Locate(QStringLiteral("FIELD_FOR_FIND"), find))
        return;
    PageControlItems->SetActivePage(TS_POS);
    // The change handler is called directly after the page is switched from code, so the window
    // takes the same steps as on a switch made by the user.
    PageControlItemsChange(PageControlItems);
    DBGridPos->Repaint();
}

void TFrm_Pos::ActionList1Update(TAction *action, bool &handled)
{
    TDecoratedMainBaseForm_QEL::ActionList1Update(action, handled);
    // A member row whose ID_POS is 0 counts as no member, so it disables both the jump to the
    // point list and the group discount edit.
    const bool members = V_POSGROUPITEM->Active() && !V_POSGROUPITEM->IsEmpty()
                         && V_POSGROUPITEM->FieldByName(QStringLiteral("ID_POS"))->AsInteger() != 0;
    // Agent percent and firm attributes both need a group that has a firm, that is a non-null
    // ID_FIRM.
    const bool firm = V_POSGROUP->Active() && !V_POSGROUP->IsEmpty()
                      && !V_POSGROUP->FieldByName(QStringLiteral("ID_FIRM"))->IsNull();
    if (actGoPOS)
        actGoPOS->SetEnabled(members && OraQuery1->Active() && !OraQuery1->IsEmpty());
    if (acUpdPercent)
        acUpdPercent->SetEnabled(OraQuery1->Active() && !OraQuery1->IsEmpty());
    if (acUpdPercentGr)
        acUpdPercentGr->SetEnabled(members);
    if (acBankProp)
        acBankProp->SetEnabled(firm);
    if (acAgentPercent)
        acAgentPercent->SetEnabled(firm);
    // The selection action follows the mode: in group mode it needs a non-empty group list,
    // otherwise a non-empty point list.
    TDataSet *list = GetIS_Group() ? static_cast<TDataSet *>(V_POSGROUP) : OraQuery1;
    if (actSelOfMetrics)
        actSelOfMetrics->SetEnabled(list->Active() && !list->IsEmpty());
    if (actSelPOSinGroup)
        actSelPOSinGroup->SetEnabled(OraQuery1->Active() && !OraQuery1->IsEmpty());
}

// The contract discount of the current row of a list: nothing is saved when the
// dialog is cancelled, when value and type are unchanged, or when the value is
// below 0 (an error box says so).
void TFrm_Pos::UpdateContractDiscount(TOraQuery *list, const char *keyField, const char *emitentField,
                                      const char *filialField)
{
    // The key is saved before the dialog opens so that the same row can be found again after
    // Refresh.
    const QVariant key = list->FieldByName(QLatin1String(keyField))->Value();
    const double oldValue = list->FieldByName(QStringLiteral("DISCOUNT_PERSENT"))->AsFloat();
    // The stored type is rounded to an integer (2.0 gives 2) and used directly as the combo index;
    // the chosen index is sent back as the type.
    const int oldType = int(std::lround(list->FieldByName(QStringLiteral("DISCOUNT_TYPE"))->AsFloat()));
    const TDiscountDialog dialog(CreateForm<TFrmDiscountPersent>(Application()));
    dialog->FCurrency = FCurrencyMeasure;
    dialog->FillDiscountTypes();
    dialog->cbDiscType->SetItemIndex(oldType);
    dialog->edPercentDiscount->SetValue(oldValue);
    if (dialog->ShowModal() != mrOk)
        return;
    const double value = dialog->edPercentDiscount->Value();
    const int type = dialog->cbDiscType->ItemIndex();
    // Uses exact comparison: keeping, for example, 5.0 with type 1 makes no server call.
    if (value == oldValue && type == oldType)
        return;
    // This test comes after the unchanged test, so a stored negative value that is left as it is
    // returns without any message.
    if (value < 0) {
        ShowMsg(RusEng(QStringLiteral("Скидка не может быть меньше 0"), QStringLiteral("A discount cannot be below 0")), 1);
        return;
    }
    opQelPosPack->SetSession(GetSession());
    // The arguments are sent in the order key, emitent, filial, value, type.
    opQelPosPack->CallProcedure(QStringLiteral("upd_perc_of_disc_on_pos"),
                                {key.toDouble(), list->FieldByName(QLatin1String(emitentField))->AsFloat(),
                                 list->FieldByName(QLatin1String(filialField))->AsFloat(), value, type});
    // The update is committed at once; then the list is refreshed and the edited row made current
    // again by its key.
    GetSession()->Commit();
    list->Refresh();
    list->Locate(QLatin1String(keyField), key);
}

void TFrm_Pos::acUpdPercentExecute(QObject *)
{
    UpdateContractDiscount(OraQuery1, "ID", "EMITENT_ID", "FILIAL_ID");
}

void TFrm_Pos::acUpdPercentGrExecute(QObject *)
{
    UpdateContractDiscount(V_POSGROUPITEM, "ID_POS", "ID_EMITENT", "ID_FILIAL");
}

// The agent percent of the current group: 0..100 (above 100 becomes 100, below 0
// is refused).
void TFrm_Pos::acAgentPercentExecute(QObject *)
{
    const QString agent = V_POSGROUP->FieldByName(QStringLiteral("AGENT"))->AsString();
    // With an empty AGENT the dialog starts at 0, whatever AGENT_PERCENT holds, so entering 0
    // there saves nothing.
    const double oldValue = agent.isEmpty() ? 0.0 : V_POSGROUP->FieldByName(QStringLiteral("AGENT_PERCENT"))->AsFloat();
    const int group = V_POSGROUP->FieldByName(QStringLiteral("ID"))->AsInteger();
    const TDiscountDialog dialog(CreateForm<TFrmDiscountPersent>(Application()));
    dialog->SetCaption(ResStr(rstr_agent_bonus));
    dialog->lblPercentDiscount->SetCaption(TranslateAppText(QStringLiteral("Процент агентского вознаграждения")));
    dialog->lblDiscType->SetVisible(false);
    dialog->cbDiscType->SetVisible(false);
    dialog->edPercentDiscount->SetLeft(120);
    dialog->edPercentDiscount->SetMaxLength(6);
    // The edit is capped at 100 and the value is still clamped before saving, so an entry of 150
    // is stored as 100.
    dialog->edPercentDiscount->SetMaxValue(100);
    dialog->edPercentDiscount->SetValue(oldValue);
    if (dialog->ShowModal() != mrOk)
        return;
    double value = dialog->edPercentDiscount->Value();
    if (value == oldValue)
        return;
    if (value < 0) {
        ShowMsg(RusEng(QStringLiteral("Процент не может быть меньше 0"), QStringLiteral("A percent cannot be below 0")), 1);
        return;
    }
    value = std::min(value, 100.0);
    opQelPosPack->SetSession(GetSession());
    opQelPosPack->CallProcedure(QStringLiteral("UPD_POSGROUP_AGENT_PERCENT"), {group, value});
    GetSession()->Commit();
    V_POSGROUP->Refresh();
    V_POSGROUP->Locate(QStringLiteral("ID"), group);
}

void TFrm_Pos::acBankPropExecute(QObject *)
{
    // The row is restored by position rather than by key: a group at RecNo 5 is found again with
    // First and then MoveBy(4), which lands elsewhere if the refreshed order differs.
    const int recNo = V_POSGROUP->RecNo();
    DBGridGR_POS->SetEnabled(false);
    // The guard enables the grid again on every exit, including the early return and any exception
    // raised by the edit.
    struct TEnableAgain {
        TDBGrid *Grid;
        ~TEnableAgain() { Grid->SetEnabled(true); }
    } enableAgain{DBGridGR_POS};
    // When the attribute edit returns false, the group list is neither refreshed nor moved.
    if (!EditFirmAttributes(GetSession(), GetShema(), V_POSGROUP))
        return;
    V_POSGROUP->Refresh();
    V_POSGROUP->First();
    V_POSGROUP->MoveBy(recNo - 1);
}
