/*
 * Builds parameter-page controls and small helpers for them. Each Make function creates its
 * control under owner and parent by name, then sets its format and limits before the value. The
 * other helpers fill and search scope radio groups, write parameters only on change, set check
 * boxes and run the service picker.
 */
#include "uParamPageControls.h"

#include "uComDBFormCalls.h"
#include "uItemID.h"
#include "uParams.h"
#include "uQel_ComDataModule.h"

#include "OvxComponents/Edits.h"
#include "Pelmora/Pelmora.h"
#include "vcl/ComCtrls.h"
#include "vcl/ControlFactory.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <utility>

TGroupBox *AddParamPage(QObject *owner, TPageControl *pages, int index, const QString &caption)
{
    // The sheet and box are owned by owner rather than by the page control; the box sits on the
    // sheet and fills it.
    auto *sheet = new TTabSheet(owner);
    sheet->setObjectName(QStringLiteral("TabSheetRep%1").arg(index));
    sheet->SetCaption(QString::number(index));
    sheet->SetPageControl(pages);
    auto *box = new TGroupBox(owner, sheet);
    box->setObjectName(QStringLiteral("GroupBoxRep%1").arg(index));
    box->SetCaption(caption);
    box->SetAlign(alClient);
    return box;
}

TNumberEdit *MakePercentEdit(QObject *owner, TWinControl *parent, const char *name, double value)
{
    auto *edit = MakeControl<TNumberEdit>(owner, parent, name);
    edit->SetDisplayFormat(QStringLiteral(",0.00 %;-,0.00 %"));
    edit->SetMaxValue(100);
    edit->SetValue(value);
    return edit;
}

TNumberEdit *MakeAmountEdit(QObject *owner, TWinControl *parent, const char *name, double value)
{
    auto *edit = MakeControl<TNumberEdit>(owner, parent, name);
    edit->SetDisplayFormat(QStringLiteral(",0.00'';-,0.00''"));
    edit->SetMaxValue(1000000000);
    edit->SetValue(value);
    return edit;
}

TSpinEdit *MakeSpinEdit(QObject *owner, TWinControl *parent, const char *name, int min, int max, int value)
{
    auto *edit = MakeControl<TSpinEdit>(owner, parent, name);
    edit->SetMinValue(min);
    edit->SetMaxValue(max);
    edit->SetValue(value);
    return edit;
}

void FillScopeItems(TRadioGroup *group)
{
    // This order is the order of the radio items; each item holds the scope code GetScopeCode
    // gives for its tag.
    const std::pair<const TResString *, const char *> scopes[] = {{&rstrAll, "ALL_EM"},
                                                                  {&rstr_SelfEmitent, "INT_EM"},
                                                                  {&rstr_SelfFilial, "INT_FIL"},
                                                                  {&rstr_ForeignFilial, "EXT_FIL"},
                                                                  {&rstr_ForeignEmitent, "EXT_EM"}};
    group->Items()->Clear();
    for (const auto &[text, scope] : scopes)
        group->Items()->AddObject(ResStr(*text), TQel_DataModule::GetScopeCode(QLatin1String(scope)));
}

int ScopeItemIndex(const TRadioGroup *group, const QString &code)
{
    // The loop does not stop at a match, so the last index wins: codes A, B, A give 2 for A.
    int found = -1;
    for (int i = 0; i < group->Items()->Count(); ++i)
        if (group->Items()->Objects(i).toString() == code)
            found = i;
    return found;
}

void WriteParamValue(TMyParam *param, const QVariant &value)
{
    // A null parameter is always written, even with an equal value; writing 5 over a held 5 does
    // nothing.
    if (!param->IsNull() && param->GetValue() == value)
        return;
    param->SetValue(value);
}

void SetBoxesChecked(std::initializer_list<TCheckBox *> boxes, bool checked)
{
    for (TCheckBox *box : boxes)
        if (box->Checked() != checked)
            box->SetChecked(checked);
}

void PickServiceList(TEditPanel *panel, TDBItemList *list, TOraSession *session, const QString &shema)
{
    // The picker is reached by name through ComDBForm::Call; only a true answer goes on to change
    // the panel.
    if (!ComDBForm::Call<ComDBForm::TListPicker>("GetSRVList")(session, shema, list))
        return;
    // The list is emptied before the count check below, so picking all clears the panel text as
    // well.
    if (list->AllSelected())
        list->Clear();
    panel->SetText(list->Count() ? list->GetIDList() : QString());
    panel->SetHint(list->GetCaptionLines());
}
