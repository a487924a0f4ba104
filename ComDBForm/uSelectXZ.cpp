/*
 * Runs a modal dialog that picks cards, card groups, clients, POS or POS groups by activity
 * metrics over a period, then marks the matching rows in a caller's dataset or only builds a
 * metrics report. A search sends the chosen service and group lists to server-side lists through
 * the CLEAR/INS procedures and has the server build a metrics base. It then reads the rows that
 * pass the ticked ranges into the client table VT_Get_Rcheck, which feeds the grid, the report and
 * the marking. The last-sent panel texts and the last-built period and lists are kept, so an
 * unchanged list or base is not sent or rebuilt. SelectByCondition sets the kind, period and mode
 * before the dialog runs, and calls Compare_DS only after the user confirms.
 */
#include "uSelectXZ.h"

#include "uCallerMarks.h"
#include "uComFunctionsMarks.h"
#include "uDastrelInt.h"
#include "uOvxResLib.h"
#include "uFrmSelectCardGroup.h"
#include "uPickerFields.h"
#include "uSelectGrpTO.h"
#include "uSelectServ.h"
#include "uXZEdit.h"

#include "Dastrel/Dastrel.h"
#include "OvxComponents/Edits.h"
#include "OvxComponents/ScrollDateTime.h"
#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/Classes.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <QHash>
#include <QScopeGuard>
#include <QThread>

#include <cmath>

namespace {

// Package prefix that CreateProcs puts before every stored procedure name, so that all eleven
// procedures live in one server package.
constexpr const char *kPack = "QEL.QEL_REPORT_TEMP_PACK.";

// Metric bits of the conditions.
constexpr quint8 mfCountService = 0x01, mfTrnCard = 0x02, mfAmount = 0x04, mfCostBefore = 0x08, mfCostAfter = 0x10,
                 mfDiscount = 0x20, mfCardDetail = 0x40, mfCardCount = 0x80;

// Shorthand that turns a resource string into a QString; the card-groups caption in BuildParamXZ
// uses ResStrRu directly instead.
QString Str(const TResString &res) { return ResStr(res); }

// A parameter of a procedure, described from the server on first use.
TOraParam &Param(TOraStoredProc *proc, const QString &name)
{
    // Preparing happens only once per procedure object, so later calls reuse the parameters it
    // already has.
    if (!proc->Prepared())
        proc->Prepare();
    // A value set on the returned parameter stays on the procedure object, so it is still there at
    // the following ExecProc or Open.
    return proc->ParamByName(name);
}

} // namespace

// Fills the dialog texts and the report settings for one object kind. KeyColumn is set before the
// switch so that each Frm initializer can reuse it as its fourth member. Only ckCardGroups gets a
// nonzero fifth Frm member, and FormShow and SetKind show the card-detail check box only in that
// case.
TParamXZ BuildParamXZ(TConditionObjectKind kind)
{
    TParamXZ p;
    p.Frm.KeyColumn = QStringLiteral("FIELD_FOR_FIND");
    switch (kind) {
    case ckCards:
        p.Frm = {Str(rstr_dbf_SelectCards), Str(rstrCards), Str(rstrCardGNum), p.Frm.KeyColumn, 0};
        p.Report = {Str(rstrCardsActivitiesClientCards), Str(rstrCardGNum), Str(rstrCards) + QStringLiteral(" :"), 0, 0};
        break;
    case ckCardGroups:
        p.Frm = {Str(rstr_dbf_SelectCardsGroups), ResStrRu(rstrCardGroups), Str(rstrCardGNum), p.Frm.KeyColumn, 1};
        p.Report = {Str(rstrCardsGroupsActivitiesClientCardsGroups), Str(rstrCardGNum), QString(), 8, 2048};
        break;
    case ckClients:
        p.Frm = {Str(rstr_dbf_SelectClients), Str(rstrClients), Str(rstr_smb_Cient), p.Frm.KeyColumn, 0};
        p.Report = {Str(rstrClientsActivitiesClients), Str(rstrClients), QString(), 0, 128};
        break;
    case ckPOS:
        p.Frm = {Str(rstr_dbf_SelectPOS), Str(rstr_abr_POS), Str(rstr_smb_POS), p.Frm.KeyColumn, 0};
        p.Report = {Str(rstrPOSActivitiesPOSes), Str(rstr_abr_POS), QString(), 16, 64};
        break;
    case ckPOSGroups:
        p.Frm = {Str(rstr_dbf_SelectPOSGroups), Str(rstrPOSGroups), Str(rstr_smb_Group), p.Frm.KeyColumn, 0};
        p.Report = {Str(rstrPOSGroupsActivitiesPOSGroups), Str(rstrPOSGroup), QString(), 8, 32};
        break;
    }
    return p;
}

// Gives a key one text form so that a key read as a double from one dataset equals the same key
// read as an integer from the other. For example, 42.0 gives "42", while a null gives an empty
// string, so every null key shares one entry in Compare_DS's index.
QString KeyText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // Whole numbers within the exact range of a double: plain digits.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.007199254740992e15)
            return QString::number(static_cast<qint64>(number));
        // Fractions and very large values get 17 significant digits, enough to tell any two
        // different doubles apart; 0.5 gives "0.5".
        return QString::number(number, 'g', 17);
    }
    default:
        return value.toString();
    }
}

// Appends images only while the list holds 12 to 15 entries. Each AddMasked raises Count, so a
// list of 12 receives all four images in order, a list of 14 receives only the last two, and a
// list that already has 16 or more is left as it is.
void AddConditionImages(TImageList *images)
{
    // Choosing by conditions searches (1), the report is prepared (66), the
    // panel's toggle points the way it moves (102, 103).
    static const int numbers[] = {1, 66, 102, 103};
    for (int index = images->Count(); index >= 12 && index < 16; ++index)
        images->AddMasked(QPixmap::fromImage(uOvxResLib::OvxResImage(numbers[index - 12])), static_cast<TColor>(16711935));
}

// --- construction -----------------------------------------------------------------------

TSelectXZ::TSelectXZ(QObject *owner, const QString &shema, TOraSession *session)
    : TSelectBaseFrm(owner, true, shema, session), m_services(std::make_unique<TDBItemList>()),
      m_posGroups(std::make_unique<TDBItemList>()), m_cardGroups(std::make_unique<TDBItemList>())
{
    // An all-selected list stands for no restriction; the panels' delete handlers return every
    // list to this same state.
    for (TDBItemList *list : {m_services.get(), m_posGroups.get(), m_cardGroups.get()})
        list->SetAllSelected(true);
}

// The base class runs first because OkBtn, Panel1, ToolBar3, ActionList1, DataSource1, ImageList1
// and the check buttons come from it. The result table has to be defined before the grid and the
// actions that read it are created.
void TSelectXZ::CreateComponents()
{
    TSelectBaseFrm::CreateComponents();
    SetCaption(QStringLiteral("Выбор по условию"));
    SetClientSize(868, 680);

    // This one table serves the grid through DataSource1, the metrics report and Compare_DS.
    VT_Get_Rcheck = Named(new TClientDataSet(this), "VT_Get_Rcheck");
    DataSource1->SetDataSet(VT_Get_Rcheck);
    DefineResult();

    CreateProcs();
    CreatePropertyPanel();

    ProgressBar1 = Named(new TProgressBar(this, this), "ProgressBar1");
    ProgressBar1->SetAlign(alBottom);
    ProgressBar1->SetHeight(14);
    ProgressBar1->SetMin(0);
    ProgressBar1->SetMax(100);
    DBGridSel = AddPickerGrid(this, "DBGridSel", QString());

    GetMetricsReport = Named(new TAction(this), "GetMetricsReport");
    GetMetricsReport->SetCaption(QStringLiteral("Отчет по показателям"));
    GetMetricsReport->SetHint(QStringLiteral("Отчет по показателям"));
    GetMetricsReport->SetImageIndex(13);
    GetMetricsReport->SetActionList(ActionList1);
    // The action stays disabled until UpdateResultActions finds the result open and not empty.
    GetMetricsReport->SetEnabled(false);
    GetMetricsReport->OnExecute = TNotifyEvent(this, [this](QObject *s) { GetMetricsReportExecute(s); });

    BitBtn1 = Named(new TBitBtn(this, Panel1), "BitBtn1");
    BitBtn1->SetCaption(QStringLiteral("Получить данные"));
    BitBtn1->SetHint(QStringLiteral("Получить данные по заданным условиям"));
    BitBtn1->SetBounds(8, 8, 160, 28);
    BitBtn1->OnClick = TNotifyEvent(this, [this](QObject *s) { BitBtn1Click(s); });
    OkBtn->SetCaption(QStringLiteral("Добавить"));
    OkBtn->SetHint(QStringLiteral("Добавить выбранные данные"));
    OkBtn->SetEnabled(false);
    // Only records add mode: Compare_DS keeps the caller's existing marks and returns to the
    // caller's current row.
    OkBtn->OnClick = TNotifyEvent(this, [this](QObject *) { m_replace = false; });
    OkBtnClearAdd = Named(new TBitBtn(this, Panel1), "OkBtnClearAdd");
    OkBtnClearAdd->SetCaption(QStringLiteral("Заменить"));
    OkBtnClearAdd->SetHint(QStringLiteral("Заменить выбранными данными"));
    OkBtnClearAdd->SetModalResult(mrOk);
    OkBtnClearAdd->SetBounds(560, 8, 120, 28);
    OkBtnClearAdd->SetEnabled(false);
    // Replace mode makes Compare_DS clear the caller's marks before it marks the chosen rows.
    OkBtnClearAdd->OnClick = TNotifyEvent(this, [this](QObject *) { m_replace = true; });
    BitBtnReport = Named(new TBitBtn(this, Panel1), "BitBtnReport");
    BitBtnReport->SetAction(GetMetricsReport);
    BitBtnReport->SetBounds(176, 8, 200, 28);
    // Hidden by default; SetReportOnly shows it when there is no caller dataset to mark.
    BitBtnReport->SetVisible(false);
    // The action's link shows its button at every change of the action (its
    // enabling once data came): the panel's report button stays as the mode
    // sets it, so that it never lands on "Добавить".
    connect(GetMetricsReport, &TAction::Changed, this, [this] {
        // The button is changed only when it differs from the mode, so SpreadButtons does not run
        // at every change of the action.
        if (BitBtnReport->Visible() != m_reportOnly) {
            BitBtnReport->SetVisible(m_reportOnly);
            SpreadButtons();
        }
    });

    ToolButtonReport = Named(new TToolButton(this, ToolBar3), "ToolButtonReport");
    ToolButtonReport->SetAction(GetMetricsReport);
    ToolButton3 = Named(new TToolButton(this, ToolBar3), "ToolButton3");
    ToolButton3->SetHint(QStringLiteral("Условия выборки"));
    ToolButton3->SetImageIndex(14);
    ToolButton3->OnClick = TNotifyEvent(this, [this](QObject *) {
        // The toggle only hides or shows the condition panel; the conditions it holds keep their
        // values.
        PanelPropert->SetVisible(!PanelPropert->Visible());
        ToolButton3->SetImageIndex(PanelPropert->Visible() ? 14 : 15);
    });
    Pan_Result = Named(new TPanel(this, ToolBar3), "Pan_Result");
    Pan_Result->SetWidth(220);
    Pan_Result->SetCaption(QString());
    // The check buttons act on the result rows, so they stay disabled until UpdateResultActions
    // finds the result open.
    for (TToolButton *button : {btnCheckAll, btnUnCheckAll, btnInvCheck})
        button->SetEnabled(false);

    pMetricsReport = Named(new TMenuItem(this), "pMetricsReport");
    pMetricsReport->SetAction(GetMetricsReport);
    // The menu item is created even without a popup menu, so FormShow can always set its caption.
    if (PopupMenu1)
        PopupMenu1->Items()->Add(pMetricsReport);
}

// Field order matters: ReadResult appends its records by position in exactly this order. The table
// is created and then closed, so Active() stays false until the first search and the confirm
// buttons stay disabled.
void TSelectXZ::DefineResult()
{
    auto &defs = VT_Get_Rcheck->FieldDefs();
    defs.Add(QStringLiteral("RCHECK"), ftString, 1);
    defs.Add(QStringLiteral("GROUPID"), ftFloat);
    defs.Add(QStringLiteral("GROUPNAME"), ftString, 255);
    defs.Add(QStringLiteral("SUBGROUPID"), ftFloat);
    defs.Add(QStringLiteral("SUBGROUPNAME"), ftString, 255);
    defs.Add(QStringLiteral("ID"), ftFloat);
    defs.Add(QStringLiteral("Caption"), ftString, 255);
    for (const char *name : {"TRN_CARD", "COUNT_TYPE_SERVICE", "CARD_COUNT", "SUM_AMOUNT", "SUM_BEFORE_SUMPRICE",
                             "SUM_DISCOUNT", "SUM_AFTER_SUMPRISE"})
        defs.Add(QLatin1String(name), ftFloat);
    // The key column named in BuildParamXZ as Frm.KeyColumn; Compare_DS matches its text with the
    // caller's key field.
    defs.Add(QStringLiteral("FIELD_FOR_FIND"), ftString, 255);
    VT_Get_Rcheck->CreateDataSet();
    VT_Get_Rcheck->Close();
}

// The table makes its fields each time it opens: labels, formats and
// visibility follow every opening.
void TSelectXZ::ApplyResultFields()
{
    // Runs after every open of the result, as the comment above says. It relies on FormShow having
    // built m_amountFormat and m_costFormat first.
    TClientDataSet *result = VT_Get_Rcheck;
    const QList<TShownField> shown = {
        {QStringLiteral("RCHECK"), QStringLiteral("Выбор")},
        {QStringLiteral("Caption"), m_param.Frm.CaptionLabel},
        {QStringLiteral("TRN_CARD"), QStringLiteral("Кол-во обслуживаний")},
        {QStringLiteral("COUNT_TYPE_SERVICE"), QStringLiteral("Кол-во типов услуг")},
        {QStringLiteral("CARD_COUNT"), QStringLiteral("Кол-во карт")},
        {QStringLiteral("SUM_AMOUNT"), QStringLiteral("Кол-во товара")},
        {QStringLiteral("SUM_BEFORE_SUMPRICE"), QStringLiteral("Стоимость на ТО")},
        {QStringLiteral("SUM_DISCOUNT"), QStringLiteral("Скидка")},
        {QStringLiteral("SUM_AFTER_SUMPRISE"), QStringLiteral("Стоимость со скидкой")},
    };
    ShowOnlyFields(result, shown);
    // The group id and name columns belong to card-group results only.
    const bool groups = m_kind == ckCardGroups;
    // The group columns keep the form's labels while hidden (the grid report
    // keys on them) and show in the user's language.
    const QList<TShownField> groupLabels = {{QStringLiteral("GROUPNAME"), QStringLiteral("[№ группы] Название")},
                                            {QStringLiteral("SUBGROUPNAME"), QStringLiteral("[№ подгруппы] Название")}};
    for (const TShownField &label : groupLabels)
        result->FieldByName(label.Name)->SetDisplayLabel(label.Label);
    // The picker labels are set only for card groups, while the display labels above are set in
    // every mode.
    if (groups)
        SetPickerLabels(result, groupLabels);
    result->FieldByName(QStringLiteral("GROUPNAME"))->SetVisible(groups);
    result->FieldByName(QStringLiteral("SUBGROUPNAME"))->SetVisible(groups);
    // In card-group mode the caption column shows only when detail by card is ticked; in every
    // other mode it always shows.
    result->FieldByName(QStringLiteral("Caption"))->SetVisible(!groups || chCardGrpDetail->Checked());
    result->FieldByName(QStringLiteral("TRN_CARD"))->SetDisplayFormat(QStringLiteral("#,##0"));
    // Amount and cost formats follow the digit counts that FormShow read, so a change in those
    // settings shows at the next show of the dialog.
    result->FieldByName(QStringLiteral("SUM_AMOUNT"))->SetDisplayFormat(m_amountFormat);
    for (const char *name : {"SUM_BEFORE_SUMPRICE", "SUM_DISCOUNT", "SUM_AFTER_SUMPRISE"})
        result->FieldByName(QLatin1String(name))->SetDisplayFormat(m_costFormat);
}

// Each procedure uses MainSession. The CLEAR/INS pairs fill the server lists, the three
// INS_X$*_METRICS procedures build the base for one kind each, and GET_WHERE_METRICS returns the
// filtered rows.
void TSelectXZ::CreateProcs()
{
    const auto proc = [this](const char *name, const char *call) {
        auto *sp = Named(new TOraStoredProc(this), name);
        sp->SetSession(MainSession);
        sp->SetStoredProcName(QLatin1String(kPack) + QLatin1String(call));
        return sp;
    };
    SP_CLEAR_TMP_SERVICE = proc("SP_CLEAR_TMP_SERVICE", "CLEAR_X$SERVICE");
    SP_INS_TMP_SERVICE = proc("SP_INS_TMP_SERVICE", "INS_X$SERVICE");
    SP_CLEAR_TMP_POSGRP = proc("SP_CLEAR_TMP_POSGRP", "CLEAR_X$POSGRPITEM");
    SP_INS_TMP_POSGRP = proc("SP_INS_TMP_POSGRP", "INS_X$POSGRPITEM");
    SP_CLEAR_TMP_CARDGRP = proc("SP_CLEAR_TMP_CARDGRP", "CLEAR_X$CARD");
    SP_INS_TMP_CARDGRP = proc("SP_INS_TMP_CARDGRP", "INS_X$CARD");
    SP_CLEAR_TMP_METRICS = proc("SP_CLEAR_TMP_METRICS", "CLEAR_X$METRICS");
    SP_INS_TMP_CARDS_METRICS = proc("SP_INS_TMP_CARDS_METRICS", "INS_X$CARDS_METRICS");
    SP_INS_TMP_CLIENTS_METRICS = proc("SP_INS_TMP_CLIENTS_METRICS", "INS_X$CLIENTS_METRICS");
    SP_INS_TMP_POS_METRICS = proc("SP_INS_TMP_POS_METRICS", "INS_X$POS_METRICS");
    SP_GET_WHERE_METRICS = proc("SP_GET_WHERE_METRICS", "GET_WHERE_METRICS");
}

// Builds one "all or chosen list" box and hands its radio buttons and panel back through the
// reference parameters, so the caller's member pointers are set. "All" starts checked and the
// panel disabled, which matches the lists being all-selected at construction.
TGroupBox *TSelectXZ::CreateListGroup(const char *name, const char *allName, const char *selName,
                                      const char *panelName, const QString &caption, TRadioButton *&all,
                                      TRadioButton *&sel, TEditPanel *&panel)
{
    auto *box = Named(new TGroupBox(this, PanelPropert), name);
    box->SetAlign(alTop);
    box->SetHeight(82);
    box->SetCaption(caption);
    all = Named(new TRadioButton(this, box), allName);
    all->SetCaption(QStringLiteral("Все"));
    all->SetBounds(10, 20, 120, 20);
    all->SetChecked(true);
    sel = Named(new TRadioButton(this, box), selName);
    sel->SetCaption(QStringLiteral("Выбор"));
    sel->SetBounds(140, 20, 120, 20);
    panel = Named(new TEditPanel(this, box), panelName);
    panel->SetBounds(10, 44, 300, 30);
    panel->SetDeleteButton(true);
    panel->SetEnabled(false);
    TRadioButton *allButton = all;
    TEditPanel *editPanel = panel;
    // Both radio buttons share one handler, which reads the "all" button's state, so it does not
    // matter which of the two was clicked.
    const TNotifyEvent choice(this, [this, allButton, editPanel](QObject *) { ListChoiceClick(allButton, editPanel); });
    all->OnClick = choice;
    sel->OnClick = choice;
    return box;
}

// Builds one ranged condition: a check box with a from-edit and a to-edit. The edits start
// disabled and grey until ConditionClick enables them, and on exit each edit is tidied by the
// integer or decimal rule that matches its Decimal flag.
TCheckBox *TSelectXZ::CreateRange(TWinControl *parent, const char *check, const QString &caption, const char *from,
                                  const char *to, bool decimal, int maxLength, TXZEdit *&fromEdit, TXZEdit *&toEdit)
{
    auto *box = Named(new TCheckBox(this, parent), check);
    box->SetCaption(caption);
    box->SetWidth(300);
    fromEdit = Named(new TXZEdit(this, parent, decimal), from);
    toEdit = Named(new TXZEdit(this, parent, decimal), to);
    for (TXZEdit *edit : {fromEdit, toEdit}) {
        edit->SetMaxLength(maxLength);
        edit->SetEnabled(false);
        edit->SetColor(clBtnFace);
        edit->Font()->SetColor(clGrayText);
        edit->OnExit = TNotifyEvent(this, [this, edit](QObject *) {
            if (edit->Decimal())
                DecimalEditExit(edit);
            else
                IntegerEditExit(edit);
        });
    }
    box->OnClick = TNotifyEvent(this, [this, box](QObject *) { ConditionClick(box); });
    return box;
}

// The top-aligned boxes stack in the order they are created: period, services, POS groups, card
// groups, conditions, and then card detail.
void TSelectXZ::CreatePropertyPanel()
{
    PanelPropert = Named(new TPanel(this, this), "PanelPropert");
    PanelPropert->SetAlign(alRight);
    PanelPropert->SetWidth(400);
    PanelPropert->SetCaption(QString());

    GroupBoxPer = Named(new TGroupBox(this, PanelPropert), "GroupBoxPer");
    GroupBoxPer->SetAlign(alTop);
    GroupBoxPer->SetHeight(64);
    GroupBoxPer->SetCaption(QStringLiteral("Период"));
    sdtPeriod = Named(new TScrollDateTime(this, GroupBoxPer), "sdtPeriod");
    sdtPeriod->SetAlign(alClient);

    GroupBoxServ = CreateListGroup("GroupBoxServ", "RBServAll", "RBServSel", "EditPanelServ",
                                   QStringLiteral("Учитывать услуги:"), RBServAll, RBServSel, EditPanelServ);
    gbPOSGroup = CreateListGroup("gbPOSGroup", "rbPOSGroupAll", "rbPOSGroupSel", "edpaPOSGroup",
                                 QStringLiteral("  Учитывать группы ТО:  "), rbPOSGroupAll, rbPOSGroupSel, edpaPOSGroup);
    gbCardGroup = CreateListGroup("gbCardGroup", "rbCardGroupAll", "rbCardGroupSel", "edpaCardGroup",
                                  QStringLiteral("  Учитывать группы карт:  "), rbCardGroupAll, rbCardGroupSel,
                                  edpaCardGroup);
    EditPanelServ->OnClick = TNotifyEvent(this, [this](QObject *) { PickServices(); });
    edpaPOSGroup->OnClick = TNotifyEvent(this, [this](QObject *) { PickPosGroups(); });
    edpaCardGroup->OnClick = TNotifyEvent(this, [this](QObject *) { PickCardGroups(); });
    // Deleting a list restores the all-selected, empty state and puts the "all" text back, so the
    // next SendList sends no restriction.
    const auto onDelete = [this](TEditPanel *panel, TDBItemList *list) {
        panel->OnDeleteClick = TEvent<QObject *, bool &>(this, [this, panel, list](QObject *, bool &) {
            list->Clear();
            list->SetAllSelected(true);
            ShowListText(panel, *list);
        });
    };
    onDelete(EditPanelServ, m_services.get());
    onDelete(edpaPOSGroup, m_posGroups.get());
    onDelete(edpaCardGroup, m_cardGroups.get());

    GroupBoxWhere = Named(new TGroupBox(this, PanelPropert), "GroupBoxWhere");
    GroupBoxWhere->SetAlign(alTop);
    GroupBoxWhere->SetHeight(310);
    GroupBoxWhere->SetCaption(QStringLiteral("Учитывать условия:"));
    int top = 18;
    // Lays out one condition row of 48 pixels (22 for the box and 26 for the edits) plus any
    // extra. Starting at 18, the first box sits at 18, its edits at 40, and the next box at 66.
    const auto place = [&top](TCheckBox *box, TXZEdit *from, TXZEdit *to, int extra) {
        box->SetBounds(10, top, 300, 20);
        top += 22 + extra;
        from->SetBounds(30, top, 125, 22);
        to->SetBounds(180, top, 125, 22);
        top += 26;
    };
    CB_SumTrnCard = CreateRange(GroupBoxWhere, "CB_SumTrnCard", QStringLiteral("Кол-во обслуживаний по карте"),
                                "Edit3_To", "Edit3_Do", false, 10, Edit3_To, Edit3_Do);
    place(CB_SumTrnCard, Edit3_To, Edit3_Do, 0);
    CB_CountService = CreateRange(GroupBoxWhere, "CB_CountService", QStringLiteral("Кол-во типов услуг "), "Edit4_To",
                                  "Edit4_Do", false, 2, Edit4_To, Edit4_Do);
    place(CB_CountService, Edit4_To, Edit4_Do, 0);
    CB_CardCount = CreateRange(GroupBoxWhere, "CB_CardCount", QStringLiteral(" Кол-во карт "), "edCountFrom",
                               "edCountTo", false, 12, edCountFrom, edCountTo);
    place(CB_CardCount, edCountFrom, edCountTo, 0);
    CB_Discount = CreateRange(GroupBoxWhere, "CB_Discount", QStringLiteral("Суммарная скидка"), "Edit2_To", "Edit2_Do",
                              true, 18, Edit2_To, Edit2_Do);
    place(CB_Discount, Edit2_To, Edit2_Do, 0);
    // The goods turnover row has radio buttons and a check box between its box and its edits, so
    // it is placed by hand: the box, then the radios 22 below, the check 22 further, and the edits
    // 22 further still.
    CB_SumAmount = CreateRange(GroupBoxWhere, "CB_SumAmount", QStringLiteral("Оборот по товару"), "Edit1_To",
                               "Edit1_Do", true, 18, Edit1_To, Edit1_Do);
    CB_SumAmount->SetBounds(10, top, 300, 20);
    top += 22;
    RB_SumPrice = Named(new TRadioButton(this, GroupBoxWhere), "RB_SumPrice");
    RB_SumPrice->SetCaption(QStringLiteral("По стоимости"));
    RB_SumPrice->SetBounds(30, top, 135, 20);
    RB_SumPrice->SetChecked(true);
    RB_SumAmount = Named(new TRadioButton(this, GroupBoxWhere), "RB_SumAmount");
    RB_SumAmount->SetCaption(QStringLiteral("По количеству"));
    RB_SumAmount->SetBounds(170, top, 140, 20);
    top += 22;
    CB_DscntTO = Named(new TCheckBox(this, GroupBoxWhere), "CB_DscntTO");
    CB_DscntTO->SetCaption(QStringLiteral("С учетом скидки на ТО"));
    CB_DscntTO->SetBounds(30, top, 280, 20);
    CB_DscntTO->SetChecked(true);
    top += 22;
    Edit1_To->SetBounds(30, top, 125, 22);
    Edit1_Do->SetBounds(180, top, 125, 22);
    for (TWinControl *control : std::initializer_list<TWinControl *>{RB_SumPrice, RB_SumAmount, CB_DscntTO})
        control->SetEnabled(false);

    // Defaults: both servicing and service-type ranges start at 1 to 1, and card count at 0 to 0.
    Edit3_To->SetText(QStringLiteral("1"));
    Edit3_Do->SetText(QStringLiteral("1"));
    Edit4_To->SetText(QStringLiteral("1"));
    Edit4_Do->SetText(QStringLiteral("1"));
    edCountFrom->SetText(QStringLiteral("0"));
    edCountTo->SetText(QStringLiteral("0"));
    // The decimal defaults are formatted rather than typed in, so their decimal separator matches
    // the one the edits parse.
    const QString zero = Format(QStringLiteral("%f"), {0.0});
    Edit2_To->SetText(zero);
    Edit2_Do->SetText(zero);
    const QString cent = FloatToStr(0.01);
    Edit1_To->SetText(cent);
    Edit1_Do->SetText(cent);

    chCardGrpDetail = Named(new TCheckBox(this, PanelPropert), "chCardGrpDetail");
    chCardGrpDetail->SetCaption(QStringLiteral("Детализация по картам"));
    chCardGrpDetail->SetAlign(alTop);
    chCardGrpDetail->SetHeight(22);
}

// The base loads its glyphs first, so the list reaches the count at which AddConditionImages
// appends its images.
void TSelectXZ::LoadGlyphs()
{
    TSelectBaseFrm::LoadGlyphs();
    AddConditionImages(ImageList1);
}

// --- showing ----------------------------------------------------------------------------

void TSelectXZ::FormShow(QObject *sender)
{
    TDlgBaseForm::FormShow(sender);
    const QString all = TDBItemList::GetAllText();
    for (TEditPanel *panel : {EditPanelServ, edpaPOSGroup, edpaCardGroup}) {
        panel->SetEmptyText(all);
        // The panels start on "all", so that the default search is taken.
        panel->SetText(Str(rstrAll));
    }
    // Forgetting what was sent and built makes the first search after showing send every list
    // again and rebuild the metrics base.
    m_sentServices.clear();
    m_sentPosGroups.clear();
    m_sentCardGroups.clear();
    m_built = false;
    m_builtBegin = m_builtEnd = QDateTime();
    SetCurrentDataSet(VT_Get_Rcheck);
    m_replace = false;
    SetCaptionRaw(m_param.Frm.Caption);
    DBGridSel->SetHintRaw(m_param.Frm.Hint);
    chCardGrpDetail->SetVisible(m_param.Frm.CardDetail != 0);
    // This relies on the enum order: kinds up to ckClients can be restricted by POS groups, and
    // kinds from ckPOS onward by card groups.
    gbPOSGroup->SetVisible(m_kind <= ckClients);
    gbCardGroup->SetVisible(m_kind >= ckPOS);
    pMetricsReport->SetCaption(GetMetricsReport->Caption());
    // Two digits give "#,##0.00"; zero digits give "#,##0.", with a trailing point.
    m_amountFormat = QStringLiteral("#,##0.") + QString(GetDigitsAfterPointAmount(), QLatin1Char('0'));
    m_costFormat = QStringLiteral("#,##0.") + QString(GetDigitsAfterPointCost(), QLatin1Char('0'));
    UpdateResultActions();
}

// SetKind has to run before the dialog shows, because FormShow takes the caption and hint from
// m_param. The visibility is repeated here so that it holds when the kind is set after showing as
// well.
void TSelectXZ::SetKind(TConditionObjectKind kind)
{
    m_kind = kind;
    m_param = BuildParamXZ(kind);
    chCardGrpDetail->SetVisible(m_param.Frm.CardDetail != 0);
    gbPOSGroup->SetVisible(m_kind <= ckClients);
    gbCardGroup->SetVisible(m_kind >= ckPOS);
}

void TSelectXZ::SetPeriod(const QDateTime &begin, const QDateTime &end) { sdtPeriod->SetRange(begin, end); }
QDateTime TSelectXZ::PeriodBegin() const { return sdtPeriod->DateTime1(); }
QDateTime TSelectXZ::PeriodEnd() const { return sdtPeriod->DateTime2(); }

// Report-only mode hides both confirm buttons and shows the report button on the panel;
// SpreadButtons then lays out the buttons that remain visible.
void TSelectXZ::SetReportOnly(bool reportOnly)
{
    m_reportOnly = reportOnly;
    OkBtn->SetVisible(!reportOnly);
    OkBtnClearAdd->SetVisible(!reportOnly);
    BitBtnReport->SetVisible(reportOnly);
    SpreadButtons();
}

// --- input ------------------------------------------------------------------------------

void TSelectXZ::ConditionClick(TCheckBox *check)
{
    const bool on = check->Checked();
    // Only the pair that belongs to the clicked box changes; a box without a pair changes no
    // edits.
    for (const TRangePair &pair : RangePairs()) {
        if (pair.Check != check)
            continue;
        for (TXZEdit *edit : {pair.From, pair.To}) {
            edit->SetEnabled(on);
            edit->SetColor(on ? clWindow : clBtnFace);
            edit->Font()->SetColor(on ? clBlack : clGrayText);
        }
    }
    // The price or quantity choice and the discount option only matter when the turnover condition
    // is ticked.
    if (check == CB_SumAmount) {
        for (TWinControl *control : std::initializer_list<TWinControl *>{RB_SumPrice, RB_SumAmount, CB_DscntTO})
            control->SetEnabled(on);
    }
}

// Ties each condition box to its two edits; both ConditionClick and ValidateInput rely on this
// table.
QList<TSelectXZ::TRangePair> TSelectXZ::RangePairs() const
{
    return {{CB_SumTrnCard, Edit3_To, Edit3_Do},
            {CB_CountService, Edit4_To, Edit4_Do},
            {CB_Discount, Edit2_To, Edit2_Do},
            {CB_SumAmount, Edit1_To, Edit1_Do},
            {CB_CardCount, edCountFrom, edCountTo}};
}

// Only the servicing and service-type edits are tidied; the card-count edits pass unchanged. An
// empty value or one at or below zero becomes "1", so "0" and "-5" give "1". Text that does not
// parse as a 64-bit integer, for example "abc", becomes "999999999".
void TSelectXZ::IntegerEditExit(TXZEdit *edit)
{
    if (edit != Edit3_To && edit != Edit3_Do && edit != Edit4_To && edit != Edit4_Do)
        return;
    const QString text = edit->Text().trimmed();
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (text.isEmpty() || (ok && value <= 0))
        edit->SetText(QStringLiteral("1"));
    else if (!ok)
        edit->SetText(QStringLiteral("999999999"));
    // The hint shows the value of the tidied text, not what the user typed.
    edit->SetHintRaw(FormatFloat(QStringLiteral("00,"), edit->Text().toDouble()));
}

// An empty edit becomes "0", and a trailing separator is dropped, so "12," gives "12" when the
// separator is a comma. A value above 999999999999999.999 is cut down to the largest text the edit
// keeps.
void TSelectXZ::DecimalEditExit(TXZEdit *edit)
{
    const QChar separator = XZDecimalSeparator();
    QString text = edit->Text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("0");
    if (text.endsWith(separator))
        text.chop(1);
    edit->SetText(text);
    const QVariant value = edit->NumberValue();
    if (value.isValid() && value.toDouble() > 999999999999999.999)
        edit->SetText(QStringLiteral("999999999999999") + separator + QStringLiteral("99"));
}

// Choosing "all" only resets the panel text; the list keeps its earlier picks. SendList,
// BuildConditionLines and ValidateInput go by the text, so the text decides whether the list
// applies.
void TSelectXZ::ListChoiceClick(TRadioButton *all, TEditPanel *panel)
{
    panel->SetEnabled(!all->Checked());
    if (all->Checked())
        panel->SetText(Str(rstrAll));
}

// An empty list means no restriction, so it shows the "all" text instead of an empty ID list.
void TSelectXZ::ShowListText(TEditPanel *panel, TDBItemList &list)
{
    panel->SetText(list.Count() == 0 ? Str(rstrAll) : list.GetIDList());
}

// A cancelled pick leaves the panel text as it was.
void TSelectXZ::AfterListPick(bool confirmed, TEditPanel *panel, TDBItemList &list)
{
    if (!confirmed)
        return;
    // Everything chosen means no restriction.
    if (list.AllSelected())
        list.Clear();
    ShowListText(panel, list);
}

void TSelectXZ::PickServices()
{
    auto *picker = Create<TSelectServ>(this, true, GetShema(), GetSession());
    // The guard frees the picker even if GetList throws.
    auto release = qScopeGuard([picker] { picker->Free(); });
    AfterListPick(picker->GetList(m_services.get()), EditPanelServ, *m_services);
}

void TSelectXZ::PickPosGroups()
{
    auto *picker = Create<TSelectGrpTO>(this, true, GetShema(), GetSession());
    auto release = qScopeGuard([picker] { picker->Free(); });
    AfterListPick(picker->GetList(m_posGroups.get()), edpaPOSGroup, *m_posGroups);
}

void TSelectXZ::PickCardGroups()
{
    auto *picker = Create<TFrmSelectCardGroup>(this, true, GetShema(), GetSession());
    auto release = qScopeGuard([picker] { picker->Free(); });
    // Card groups are picked together with their sub groups.
    picker->ShowSubGroups(true);
    AfterListPick(picker->GetList(m_cardGroups.get()), edpaCardGroup, *m_cardGroups);
}

// --- "Получить данные" ------------------------------------------------------------------

bool TSelectXZ::ValidateInput()
{
    // An end before the start is rejected with both dates shown in the message.
    if (PeriodEnd() < PeriodBegin()) {
        ShowMsgCaption(Format(Str(rstr_fmtmsg_ErrPeriod), {DateTimeToStr(PeriodBegin()), DateTimeToStr(PeriodEnd())}),
                       Str(rstrIncorrectPeriod), mbkError);
        return false;
    }
    // A services panel left without text counts as no services chosen, so no search runs.
    if (EditPanelServ->Text().trimmed().isEmpty()) {
        ShowMsgCaption(Str(rstr_NotSelectTypesOfServices), Str(rstr_to_Set_Search_Condition), mbkNotification);
        return false;
    }
    // Only ticked ranges are checked, and a range whose edits do not hold a number is skipped. A
    // from-value of 5 with a to-value of 3 is rejected, while 3 to 3 passes.
    for (const TRangePair &pair : RangePairs()) {
        if (!pair.Check->Checked())
            continue;
        const QVariant from = pair.From->NumberValue();
        const QVariant to = pair.To->NumberValue();
        if (!from.isValid() || !to.isValid() || from.toDouble() <= to.toDouble())
            continue;
        ShowMsgCaption(Str(rstrGivenIncorrectValueSpan) + QStringLiteral(":\r\n") +
                           Format(Str(rrstr_fmt_ValueSpan), {pair.From->Text(), pair.To->Text()}),
                       Str(rrstr_fmt_IncorrectSpan), mbkError);
        // Focus moves only when the edit can take it, but its text is selected either way.
        if (pair.From->CanFocus())
            pair.From->SetFocus();
        pair.From->SelectAll();
        return false;
    }
    return true;
}

// The turnover condition sets exactly one of three bits: quantity when "by quantity" is chosen,
// otherwise cost after discount when the discount option is ticked, otherwise cost before
// discount. ReadResult and BuildConditionLines test these bits.
void TSelectXZ::ComputeFlags()
{
    m_flags = 0;
    if (CB_SumTrnCard->Checked())
        m_flags |= mfTrnCard;
    if (CB_CountService->Checked())
        m_flags |= mfCountService;
    if (CB_CardCount->Checked())
        m_flags |= mfCardCount;
    if (CB_Discount->Checked())
        m_flags |= mfDiscount;
    if (CB_SumAmount->Checked()) {
        if (RB_SumAmount->Checked())
            m_flags |= mfAmount;
        else
            m_flags |= CB_DscntTO->Checked() ? mfCostAfter : mfCostBefore;
    }
    // The detail bit needs the check box to be visible too, so a tick left over from a card-group
    // search counts for no other kind.
    if (chCardGrpDetail->Visible() && chCardGrpDetail->Checked())
        m_flags |= mfCardDetail;
}

// Builds the text that describes the conditions for the metrics report; the services line comes
// first, then the group lines, one line per set metric bit, and the detail line.
void TSelectXZ::BuildConditionLines()
{
    m_lines.clear();
    const QString all = Str(rstrAll);
    // The "all" text is compared without regard to case, which is the same test SendList uses.
    if (EditPanelServ->Text().compare(all, Qt::CaseInsensitive) == 0) {
        m_lines << Str(rstrTakingIntoAccountAllServices);
    } else {
        QString line = Str(rstrTakingIntoAccountServices) + QStringLiteral(":");
        for (int i = 0; i < m_services->Count(); ++i)
            line += m_services->GetItem(i)->Name() + QStringLiteral("; ");
        m_lines << line;
    }
    const auto groups = [this](bool shown, TDBItemList &list, const TResString &title) {
        // A group line is written only when its box is shown and its list has items, so an
        // all-selected list adds no line.
        if (!shown || list.Count() == 0)
            return;
        QString line = Str(title) + QStringLiteral(":");
        for (int i = 0; i < list.Count(); ++i)
            line += Format(QStringLiteral("[%d] %s; "), {qint64(list.GetItem(i)->GetID()), list.GetItem(i)->Name()});
        m_lines << line;
    };
    groups(gbPOSGroup->Visible(), *m_posGroups, rstrTakingIntoAccountPOSGroups);
    groups(gbCardGroup->Visible(), *m_cardGroups, rstrTakingIntoAccountCardsGroups);
    struct TMetricLine {
        quint8 Bit;
        const TResString &Title;
        TXZEdit *From;
        TXZEdit *To;
    };
    const TMetricLine metrics[] = {{mfCardCount, rstrCardsCount, edCountFrom, edCountTo},
                                   {mfTrnCard, rstrCardsCountServicing, Edit3_To, Edit3_Do},
                                   {mfCountService, rstrTypesServiceCount, Edit4_To, Edit4_Do},
                                   {mfDiscount, rstrDiscount, Edit2_To, Edit2_Do},
                                   {mfAmount, rstrGoodsCount, Edit1_To, Edit1_Do},
                                   {mfCostBefore, rstrPOSCost, Edit1_To, Edit1_Do},
                                   {mfCostAfter, rstrCostDiscount, Edit1_To, Edit1_Do}};
    for (const TMetricLine &metric : metrics) {
        if (!(m_flags & metric.Bit))
            continue;
        const QString from = metric.From->Text();
        const QString to = metric.To->Text();
        // Equal ends show as a single value: 1 to 1 gives "1" rather than a span.
        const QString range = from == to ? from : Format(Str(rrstr_fmt_ValueSpan), {from, to});
        m_lines << Str(metric.Title) + QStringLiteral(": ") + range;
    }
    if (m_flags & mfCardDetail)
        m_lines << Str(rstrWithCardDetail);
    if (m_lines.isEmpty())
        return;
    // The lines are framed by blank lines and headed by the selection-condition title.
    m_lines << QString();
    m_lines.prepend(Str(rstrSelectionCondition) + QStringLiteral(":"));
    m_lines.prepend(QString());
}

// The order matters: the flags have to be set before ReadResult binds its bounds, and the lines
// before the report reads them. The button is disabled so that a second search cannot start while
// one is running.
void TSelectXZ::BitBtn1Click(QObject *)
{
    if (!ValidateInput())
        return;
    ComputeFlags();
    BuildConditionLines();
    BitBtn1->SetEnabled(false);
    // Whatever happens on the server, the button comes back and the bar returns to 0.
    auto finish = qScopeGuard([this] { FinishSearch(); });
    RunSearch();
}

// If any step throws, the bar stays below 100, so FinishSearch treats the search as unfinished and
// skips the record count.
void TSelectXZ::RunSearch()
{
    SetProgress(20);
    SendList(EditPanelServ, *m_services, SP_CLEAR_TMP_SERVICE, SP_INS_TMP_SERVICE, "PID_SERVICE", m_sentServices);
    SetProgress(30);
    SendList(edpaPOSGroup, *m_posGroups, SP_CLEAR_TMP_POSGRP, SP_INS_TMP_POSGRP, "PID_GROUP", m_sentPosGroups);
    SetProgress(40);
    SendList(edpaCardGroup, *m_cardGroups, SP_CLEAR_TMP_CARDGRP, SP_INS_TMP_CARDGRP, "PID_GROUP", m_sentCardGroups);
    SetProgress(50);
    BuildMetricsBase();
    SetProgress(60);
    ReadResult();
    SetProgress(100);
}

// The panel text serves as the cache key: if it equals the text last sent, the server list is left
// as it is. "All" or an empty list sends a single null id; otherwise each item's id is sent with
// its own call.
void TSelectXZ::SendList(TEditPanel *panel, TDBItemList &list, TOraStoredProc *clear, TOraStoredProc *insert,
                         const char *param, QString &lastSent)
{
    const QString text = panel->Text();
    if (text == lastSent)
        return;
    clear->ExecProc();
    TOraParam &id = Param(insert, QLatin1String(param));
    if (text.compare(Str(rstrAll), Qt::CaseInsensitive) == 0 || list.Count() == 0) {
        id.SetValue(QVariant());
        insert->ExecProc();
    } else {
        for (int i = 0; i < list.Count(); ++i) {
            id.SetValue(list.GetItem(i)->GetID());
            insert->ExecProc();
        }
    }
    // The text is remembered only after every insert has succeeded, so a failed send is repeated
    // at the next search.
    lastSent = text;
}

// The base is rebuilt only when the period, the detail option or any of the three panel texts has
// changed since the last build.
void TSelectXZ::BuildMetricsBase()
{
    const bool detail = chCardGrpDetail->Checked();
    const QString services = EditPanelServ->Text();
    const QString posGroups = edpaPOSGroup->Text();
    const QString cardGroups = edpaCardGroup->Text();
    // The services count as well: the server applies them when it builds.
    if (m_built && m_builtBegin == PeriodBegin() && m_builtEnd == PeriodEnd() && m_builtDetail == detail &&
        m_builtServices == services && m_builtPosGroups == posGroups && m_builtCardGroups == cardGroups)
        return;
    // The built flag is cleared before any server call, so a failure part way through forces a
    // rebuild next time.
    m_built = false;
    SP_CLEAR_TMP_METRICS->ExecProc();
    TOraStoredProc *build = nullptr;
    switch (m_kind) {
    case ckCards:
    case ckCardGroups:
        build = SP_INS_TMP_CARDS_METRICS;
        // Card kinds tell the procedure whether to work by group. Detail is sent only for card
        // groups and is null for single cards; clients need neither parameter.
        Param(build, QStringLiteral("IS_GROUP")).SetValue(m_kind == ckCardGroups ? 1.0 : 0.0);
        Param(build, QStringLiteral("P_DETAILCARD"))
            .SetValue(m_kind == ckCardGroups ? QVariant(detail ? 1 : 0) : QVariant());
        break;
    case ckClients:
        build = SP_INS_TMP_CLIENTS_METRICS;
        break;
    case ckPOS:
    case ckPOSGroups:
        build = SP_INS_TMP_POS_METRICS;
        // POS kinds send only the group switch.
        Param(build, QStringLiteral("IS_GROUP")).SetValue(m_kind == ckPOSGroups ? 1.0 : 0.0);
        break;
    }
    Param(build, QStringLiteral("PDATEOFSTART")).SetValue(PeriodBegin());
    Param(build, QStringLiteral("PDATEOFEND")).SetValue(PeriodEnd());
    build->ExecProc();
    m_builtBegin = PeriodBegin();
    m_builtEnd = PeriodEnd();
    m_builtDetail = detail;
    m_builtServices = services;
    m_builtPosGroups = posGroups;
    m_builtCardGroups = cardGroups;
    m_built = true;
}

void TSelectXZ::ReadResult()
{
    struct TBound {
        const char *Min;
        const char *Max;
        quint8 Bits;
        TXZEdit *From;
        TXZEdit *To;
    };
    const TBound bounds[] = {
        {"TRN_CARD_MIN", "TRN_CARD_MAX", mfTrnCard, Edit3_To, Edit3_Do},
        {"COUNT_TYPE_SERVICE_MIN", "COUNT_TYPE_SERVICE_MAX", mfCountService, Edit4_To, Edit4_Do},
        {"SUM_AMOUNT_MIN", "SUM_AMOUNT_MAX", mfAmount, Edit1_To, Edit1_Do},
        {"SUM_BEFORE_SUMPRICE_MIN", "SUM_BEFORE_SUMPRICE_MAX", mfCostBefore, Edit1_To, Edit1_Do},
        {"SUM_DISCOUNT_MIN", "SUM_DISCOUNT_MAX", mfDiscount, Edit2_To, Edit2_Do},
        {"SUM_AFTER_SUMPRISE_MIN", "SUM_AFTER_SUMPRISE_MAX", mfCostAfter, Edit1_To, Edit1_Do},
        {"P_CARD_COUNT_FROM", "P_CARD_COUNT_TO", mfCardCount, edCountFrom, edCountTo},
    };
    // The cursor is closed before its parameters change, so that Open runs the query again with
    // the new bounds.
    TOraStoredProc *where = SP_GET_WHERE_METRICS;
    where->Close();
    // A bound is null when its bit is clear. The three turnover rows share Edit1 but differ in
    // their bits, and ComputeFlags sets at most one of those bits, so at most one pair of turnover
    // bounds is set.
    for (const TBound &bound : bounds) {
        const bool on = (m_flags & bound.Bits) != 0;
        // Bound as numbers: the edits' texts never reach the statement.
        Param(where, QLatin1String(bound.Min)).SetValue(on ? bound.From->NumberValue() : QVariant());
        Param(where, QLatin1String(bound.Max)).SetValue(on ? bound.To->NumberValue() : QVariant());
    }
    where->Open();
    auto closeCursor = qScopeGuard([where] { where->Close(); });
    TClientDataSet *result = VT_Get_Rcheck;
    // The result is reopened and emptied, and ApplyResultFields runs at once, because the table
    // makes its fields again at each opening.
    result->Close();
    result->Open();
    result->EmptyDataSet();
    ApplyResultFields();
    // Controls are detached during the fill; the guard reattaches them and the earlier guard
    // closes the cursor, even if a row throws.
    result->DisableControls();
    auto enable = qScopeGuard([result] { result->EnableControls(); });
    const auto v = [where](const char *name) { return where->FieldByName(QLatin1String(name))->AsVariant(); };
    for (where->First(); !where->Eof(); where->Next()) {
        // The values go in by position in the field order of DefineResult, and every row starts
        // marked with "+".
        result->AppendRecord({QStringLiteral("+"), v("SUB_ID_1"), v("SUB_NAME_1"), v("SUB_ID_2"), v("SUB_NAME_2"),
                              v("ID"), v("NAME"), v("TRN_CARD"), v("COUNT_TYPE_SERVICE"), v("CARD_COUNT"),
                              v("SUM_AMOUNT"), v("SUM_BEFORE_SUMPRICE"), v("SUM_DISCOUNT"), v("SUM_AFTER_SUMPRISE"),
                              v("FIELD_FOR_FIND")});
    }
    result->First();
}

// A search counts as done only when the bar reached 100. If no rows came back, the table is
// closed, so UpdateResultActions disables the confirm and check buttons, and the user is told that
// no data was found.
void TSelectXZ::FinishSearch()
{
    const bool done = ProgressBar1->Position() == 100;
    if (done) {
        const int count = VT_Get_Rcheck->Active() ? VT_Get_Rcheck->RecordCount() : 0;
        Pan_Result->SetCaptionRaw(Format(Str(rstr_fmtmsg_ReadDBRecords), {QString::number(count)}));
        if (count == 0) {
            VT_Get_Rcheck->Close();
            ShowMsgCaption(Str(rstrNoDataGivenConditions), Str(rstr_NoData), mbkNotification);
        }
        // The optional pause keeps the full bar visible for a moment before it goes back to 0.
        if (m_progressLinger > 0)
            QThread::msleep(static_cast<unsigned long>(m_progressLinger));
    }
    UpdateResultActions();
    ProgressBar1->SetPosition(0);
    BitBtn1->SetEnabled(true);
    // The table's fields are new at each opening: tagged again for the grid
    // dialogs and the grid report, as every grid's set-up tags its fields.
    if (VT_Get_Rcheck->Active())
        MarkDataFields(VT_Get_Rcheck);
}

void TSelectXZ::SetProgress(int position)
{
    ProgressBar1->SetPosition(position);
}

// Both confirm buttons and the check buttons need an open result, and the report needs at least
// one row as well.
void TSelectXZ::UpdateResultActions()
{
    const bool open = VT_Get_Rcheck->Active();
    for (TControl *control : std::initializer_list<TControl *>{OkBtn, OkBtnClearAdd, btnCheckAll, btnUnCheckAll,
                                                               btnInvCheck})
        control->SetEnabled(open);
    GetMetricsReport->SetEnabled(open && !VT_Get_Rcheck->IsEmpty());
}

bool TSelectXZ::CanConfirm()
{
    return TSelectBaseFrm::CanConfirm();
}

// --- marking the caller -----------------------------------------------------------------

bool TSelectXZ::Compare_DS(TDataSet *dataSet, const QString &keyColumn, QStringList &notFound)
{
    // Result rows are matched to caller rows by comparing the KeyText of the result's key column
    // with that of the caller's key field; a missing field in either dataset fails the assertions
    // below.
    TField *resultKey = VT_Get_Rcheck->FindField(keyColumn);
    TField *callerKey = dataSet->FindField(m_callerKey);
    const auto missing = [](TDataSet *ds, const QString &field) {
        const QString owner = ds->parent() ? ds->parent()->objectName() : QString();
        return QStringLiteral("ComDBForm_QEL.TSelectXZ.Compare_DS: Field not found \"%1.%2.%3\"!")
            .arg(owner, ds->Name(), field);
    };
    QEL_ASSERT(resultKey, missing(VT_Get_Rcheck, keyColumn));
    QEL_ASSERT(callerKey, missing(dataSet, m_callerKey));

    // In replace mode the caller's marks are cleared first. In add mode the current row is
    // remembered so that the guard can return to it.
    TBookmark keep;
    if (m_replace)
        ClearCallerMarks(m_callerForm, dataSet);
    else
        keep = dataSet->GetBookmark();

    // The wait window is optional: if the form library cannot load, marking goes on without it.
    std::unique_ptr<QObject> wait;
    try {
        wait.reset(uDastrelInt::ShowGIFEx(Str(rstr_act_SelectionOfRecords), 0, false));
    } catch (const EDastrelLoadError &) {
        // Without the form library the marking runs without a wait window.
    }
    dataSet->DisableControls();
    VT_Get_Rcheck->DisableControls();
    // Runs however the marking ends. It returns to the kept row if that row is still valid,
    // otherwise to the first marked row, and then reattaches the controls in reverse order.
    auto restore = qScopeGuard([&] {
        if (wait && m_waitLinger > 0)
            QThread::msleep(static_cast<unsigned long>(m_waitLinger));
        wait.reset();
        if (!keep.IsNull() && dataSet->BookmarkValid(keep))
            dataSet->GotoBookmark(keep);
        else
            dataSet->Locate(RCheckFieldName(), QStringLiteral("+"));
        VT_Get_Rcheck->EnableControls();
        dataSet->EnableControls();
    });

    // The first row of each key, as a search from the first row finds it:
    // its position (a direct move) and its bookmark (should marking have
    // moved the rows, as a filter on the mark does).
    struct TCallerRow {
        int RecNo;
        TBookmark Mark;
    };
    QHash<QString, TCallerRow> index;
    index.reserve(dataSet->RecordCount());
    // Only the first row of each key goes into the index, so with caller keys 7, 7 and 9, key 7
    // always leads to the first of its two rows.
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        const QString key = KeyText(callerKey->AsVariant());
        if (!index.contains(key))
            index.insert(key, {dataSet->RecNo(), dataSet->GetBookmark()});
    }
    // Tries the stored row number first and accepts it only if it lands there on the same key.
    // Otherwise it falls back to the bookmark, and fails only when the bookmark is no longer
    // valid.
    const auto moveTo = [&](const QString &key, const TCallerRow &row) {
        dataSet->SetRecNo(row.RecNo);
        if (dataSet->RecNo() == row.RecNo && KeyText(callerKey->AsVariant()) == key)
            return true;
        if (!dataSet->BookmarkValid(row.Mark))
            return false;
        dataSet->GotoBookmark(row.Mark);
        return true;
    };

    TField *mark = dataSet->FieldByName(RCheckFieldName());
    TField *resultMark = VT_Get_Rcheck->FieldByName(RCheckFieldName());
    TField *caption = VT_Get_Rcheck->FieldByName(QStringLiteral("Caption"));
    int visited = 0;
    // Only result rows still marked by the user are looked up; a row whose key has no caller row
    // adds its caption to notFound.
    for (VT_Get_Rcheck->First(); !VT_Get_Rcheck->Eof(); VT_Get_Rcheck->Next()) {
        if (!GetCheckFldValue(resultMark))
            continue;
        ++visited;
        const QString key = KeyText(resultKey->AsVariant());
        const auto found = index.constFind(key);
        if (found == index.constEnd() || !moveTo(key, found.value())) {
            notFound << caption->AsString();
            continue;
        }
        SetCheckFldValue(mark, true);
        // The caller form is repainted after every 10 rows that are marked, so progress shows
        // while its controls stay detached.
        if (visited >= 10) {
            visited = 0;
            if (m_callerForm)
                m_callerForm->Repaint();
        }
    }
    // True only when every marked result row found its caller row.
    return notFound.isEmpty();
}

void TSelectXZ::GetMetricsReportExecute(QObject *)
{
    // The report uses the condition lines and the result from the last search, along with the
    // current period and detail option.
    RunMetricsReport(this, m_lines, VT_Get_Rcheck, GetSession(), GetShema(), m_param.Report,
                     m_kind == ckCardGroups, chCardGrpDetail->Checked(), PeriodBegin(), PeriodEnd());
}

// --- closing ----------------------------------------------------------------------------

void TSelectXZ::ClearServerLists()
{
    // Clears the metrics base and all three server lists.
    for (TOraStoredProc *clear : {SP_CLEAR_TMP_METRICS, SP_CLEAR_TMP_SERVICE, SP_CLEAR_TMP_POSGRP, SP_CLEAR_TMP_CARDGRP})
        clear->ExecProc();
}

void TSelectXZ::BeforeDestruction()
{
    // The server lists are cleared before the window goes; a failure (a lost
    // connection) is shown, never thrown out of the destruction.
    try {
        ClearServerLists();
    } catch (const std::exception &e) {
        ShowMsgCaption(UserLangErrorText(QString::fromUtf8(e.what())), QStringLiteral("TSelectXZ.BeforeDestruction"),
                       mbkError);
    }
    TSelectBaseFrm::BeforeDestruction();
}

// --- entry ------------------------------------------------------------------------------

bool SelectByCondition(TConditionObjectKind kind, TOraSession *session, const QString &shema, TDataSet *dataSet,
                       const QString &keyField, QDateTime &dateBegin, QDateTime &dateEnd)
{
    // Without a dataset, the caller form falls back to the active form and the dialog runs in
    // report-only mode.
    TCustomForm *callerForm = dataSet ? CallerForm(dataSet) : Screen()->ActiveForm();
    auto *dialog = Create<TSelectXZ>(Application(), shema, session);
    // The guard copies the dialog's period back to the caller and frees the dialog on every return
    // path, even if something throws.
    auto release = qScopeGuard([&] {
        dateBegin = dialog->PeriodBegin();
        dateEnd = dialog->PeriodEnd();
        dialog->Free();
    });
    QStringList notFound;
    dialog->SetCallerForm(callerForm);
    dialog->SetCallerKeyField(keyField);
    dialog->SetPeriod(dateBegin, dateEnd);
    dialog->SetReportOnly(dataSet == nullptr);
    dialog->SetKind(kind);
    // A cancelled dialog or a report-only run returns false; only a confirmed run with a dataset
    // goes on to mark rows.
    if (!dialog->ExecuteModal() || !dataSet)
        return false;
    // Keys the user kept that are not found in the caller dataset are listed to the user. The
    // function still returns true, because the rows that were found have been marked.
    if (!dialog->Compare_DS(dataSet, dialog->ParamXZ().Frm.KeyColumn, notFound)) {
        TStringList list(notFound);
        ShowFileList1(&list, ResStr(rstr_msg_NotFoundSelectedRecords));
    }
    return true;
}
