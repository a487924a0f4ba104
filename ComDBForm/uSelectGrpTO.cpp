/*
 * Pickers of groups of points (TO). TSelectGrpBase builds the group grid with a read-only
 * description memo, a members grid and the Add/Replace/Cancel panel used in group mode.
 * TSelectGrpTO1 loads a group's members through V_ITEM whenever the current group or its refresh
 * changes. TSelectGrpTO loads them through the stored procedure SPTOinGr. SelectPosByGroups runs
 * TSelectGrpTO1 in group mode and marks, in the caller's dataset, the rows of every member of each
 * marked group.
 */
#include "uSelectGrpTO.h"

#include "uCallerMarks.h"
#include "uComFunctionsMarks.h"
#include "uPickerFields.h"

#include "Dastrel/Dastrel.h"
#include "Pelmora/Pelmora.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "ora/OraStoredProc.h"
#include "rtl/Format.h"
#include "vcl/Buttons.h"
#include "vcl/Classes.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/ExtCtrls.h"

#include <QScopeGuard>

// --- TSelectGrpBase ------------------------------------------------------------------------

void TSelectGrpBase::CreateComponents()
{
    TSelectBaseFrm::CreateComponents();
    SetClientSize(760, 420);
    OraQuery1->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    OraQuery1->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("ID"));
    AddCalcTextField(OraQuery1, QStringLiteral("Caption"), 120);
    AddCalcTextField(OraQuery1, QStringLiteral("FirmCaption"), 100);
    // Caption takes the field at index 1 of Fields(), whichever column the descendant's SQL puts
    // there, plus NAME. Example: "12" and "North" give "[12] North". FirmCaption falls back to the
    // no-firm text when ID_FIRM is null.
    OraQuery1->OnCalcFields = TEvent<TDataSet *>(this, [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("Caption"))
            ->SetAsString(QStringLiteral("[%1] %2").arg(ds->Fields().value(1)->AsString(),
                                                        ds->FieldByName(QStringLiteral("NAME"))->AsString()));
        TField *firm = ds->FieldByName(QStringLiteral("ID_FIRM"));
        ds->FieldByName(QStringLiteral("FirmCaption"))
            ->SetAsString(firm->IsNull() ? ResStr(rstrNoFrm)
                                         : BracketCaption(ds, QStringLiteral("ID_FIRM"), QStringLiteral("FIRM_NAME")));
    });
    OraQuery1->AfterOpen = TEvent<TDataSet *>(this, [this](TDataSet *ds) { GroupAfterOpen(ds); });

    // The group grid and memo share the left panel, and Splitter1 lets the user resize it against
    // the members grid.
    auto *groups = Named(new TPanel(this, this), "PanelGroups");
    groups->SetAlign(alLeft);
    groups->SetWidth(380);
    groups->SetCaption(QString());
    DBMemoDescription = Named(new TDBMemo(this, groups), "DBMemoDescription");
    DBMemoDescription->SetAlign(alBottom);
    DBMemoDescription->SetHeight(48);
    DBMemoDescription->SetReadOnly(true);
    DBMemoDescription->SetDataSource(DataSource1);
    DBMemoDescription->SetDataField(QStringLiteral("DESCRIPTION"));
    DBGrid2 = Named(new TDBGrid(this, groups), "DBGrid2");
    DBGrid2->SetAlign(alClient);
    DBGrid2->SetHint(QStringLiteral("Группы ТО"));
    DBGrid2->SetReadOnly(true);
    DBGrid2->SetDataSource(DataSource1);
    Splitter1 = Named(new TSplitter(this, this), "Splitter1");
    Splitter1->SetAlign(alLeft);
    DataSource2 = Named(new TDataSource(this), "DataSource2");
    DBGrid3 = Named(new TDBGrid(this, this), "DBGrid3");
    DBGrid3->SetAlign(alClient);
    DBGrid3->SetHint(QStringLiteral("ТО"));
    DBGrid3->SetReadOnly(true);
    DBGrid3->SetDataSource(DataSource2);

    // SPTOinGr is created for every descendant, but only TSelectGrpTO binds it to the members
    // grid.
    SPTOinGr = Named(new TOraStoredProc(this), "SPTOinGr");
    SPTOinGr->SetSession(MainSession);
    SPTOinGr->SetStoredProcName(QStringLiteral("QEL.POSGROUPPACK.GET_POS_IN_GROUP"));

    // The panel starts hidden; SetGroupMode shows it in place of Panel1.
    PanelSelPosFromGroup = Named(new TPanel(this, this), "PanelSelPosFromGroup");
    PanelSelPosFromGroup->SetAlign(alBottom);
    PanelSelPosFromGroup->SetHeight(41);
    PanelSelPosFromGroup->SetCaption(QString());
    PanelSelPosFromGroup->SetVisible(false);
    // Each button is placed 110 wide at the given left offset and closes the dialog with its modal
    // result.
    const auto button = [this](TBitBtn *&btn, const char *name, const QString &caption, const QString &hint,
                               TModalResult result, int left) {
        btn = Named(new TBitBtn(this, PanelSelPosFromGroup), name);
        btn->SetCaption(caption);
        btn->SetHint(hint);
        btn->SetModalResult(result);
        btn->SetBounds(left, 8, 110, 30);
    };
    button(BitBtnOkAdd, "BitBtnOkAdd", QStringLiteral("Добавить"), QStringLiteral("Добавить выбранные данные"), mrOk, 150);
    button(BitBtnOkChange, "BitBtnOkChange", QStringLiteral("Заменить"), QStringLiteral("Заменить выбранными данными"),
           mrOk, 270);
    button(BitBtn1, "BitBtn1", QStringLiteral("Отменить"), QString(), mrCancel, 390);
    // Add and Replace both close with OK and differ only in m_replace, which SelectPosByGroups
    // reads through ReplaceMode.
    BitBtnOkAdd->OnClick = TNotifyEvent(this, [this](QObject *) { m_replace = false; });
    BitBtnOkChange->OnClick = TNotifyEvent(this, [this](QObject *) { m_replace = true; });
}

void TSelectGrpBase::GroupAfterOpen(TDataSet *dataSet)
{
    ShowOnlyFields(dataSet, {{QStringLiteral("RCHECK"), QStringLiteral("Выбор")},
                             {QStringLiteral("Caption"), QStringLiteral("[№ Группы ТО] Название")},
                             {QStringLiteral("FirmCaption"), QStringLiteral("[№ Фирмы] Название")},
                             {QStringLiteral("FIRM_INN"), QStringLiteral("ИНН")}});
    // The ID column keeps its own label for when the user shows it.
    if (TField *id = dataSet->FindField(QStringLiteral("ID")))
        id->SetDisplayLabel(QStringLiteral("№ группы в БД"));
    if (TField *mark = dataSet->FindField(RCheckFld()))
        mark->SetVisible(FMultiSelect);
}

void TSelectGrpBase::SetGroupMode(bool on)
{
    m_groupMode = on;
    // Group mode swaps the standard OK/Cancel panel for the Add/Replace/Cancel panel.
    PanelSelPosFromGroup->SetVisible(on);
    Panel1->SetVisible(!on);
}

// The members stop following the groups before the components go.
void TSelectGrpBase::BeforeDestruction()
{
    // Both handlers set by the descendants call LoadMembers, which reopens member queries.
    DataSource1->OnDataChange = {};
    OraQuery1->AfterRefresh = {};
    TSelectBaseFrm::BeforeDestruction();
}

void TSelectGrpBase::GridReport()
{
    // With the group grid focused, the report covers the groups with their members; otherwise the
    // base report runs.
    if (DBGrid2->Focused())
        GridReportMasterDetail(DBGrid2, DBGrid3);
    else
        TSelectBaseFrm::GridReport();
}

// --- TSelectGrpTO1 -------------------------------------------------------------------------

void TSelectGrpTO1::CreateComponents()
{
    TSelectGrpBase::CreateComponents();
    // The leading '-' AS RCHECK gives every group row a mark column for multi mode.
    OraQuery1->SetSQL({QStringLiteral("SELECT  '-' AS RCHECK , v.* FROM &shema.V_QEL_POSGROUP v"),
                       QStringLiteral("&ORDER &FIELD")});
    OraQuery1->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    OraQuery1->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("ID"));

    V_ITEM = Named(new TOraQuery(this), "V_ITEM");
    V_ITEM->SetSession(MainSession);
    V_ITEM->SetSQL({QStringLiteral("SELECT '-' AS RCHECK,"), QStringLiteral("       GR.FULLNAME,"),
                    QStringLiteral("       GR.ID_GROUP,"), QStringLiteral("       GR.ID_EMITENT,"),
                    QStringLiteral("       GR.ID_FILIAL,"), QStringLiteral("       GR.ID_POS,"),
                    QStringLiteral("       GR.NAME,"), QStringLiteral("       GR.ADDRESS,"),
                    QStringLiteral("       GR.FIELD_FOR_FIND,"), QStringLiteral("       GR.DISCOUNT_PERSENT,"),
                    QStringLiteral("       GR.discount_type,"), QStringLiteral("       GR.MYEMITENT"),
                    QStringLiteral("FROM  &SHEMA.v_qel_posgroupitem_1 GR "),
                    QStringLiteral("where GR.ID_GROUP = :P_ID_GROUP "), QStringLiteral("&ORDER &FIELD")});
    V_ITEM->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    // FIELD receives a column list, so members are ordered by group, emitent, filial and point.
    V_ITEM->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("id_group, id_emitent, id_filial, id_pos"));
    // DiscountTypeStr holds the text shown for DISCOUNT_TYPE, at most 10 characters.
    AddCalcTextField(V_ITEM, QStringLiteral("DiscountTypeStr"), 10);
    V_ITEM->OnCalcFields = TEvent<TDataSet *>(this, [](TDataSet *ds) {
        // A contract discount is the discount type 1.
        const bool contract = ds->FieldByName(QStringLiteral("DISCOUNT_TYPE"))->AsInteger() == 1;
        ds->FieldByName(QStringLiteral("DiscountTypeStr"))
            ->SetAsString(contract ? QStringLiteral("Да") : QStringLiteral("Нет"));
    });
    V_ITEM->AfterOpen = TEvent<TDataSet *>(this, [](TDataSet *ds) {
        ShowOnlyFields(ds, {{QStringLiteral("FULLNAME"), QStringLiteral("[ Эмитент, Филиал, ТО] Название")},
                            {QStringLiteral("DISCOUNT_PERSENT"), QStringLiteral("Размер скидки")},
                            {QStringLiteral("DiscountTypeStr"), QStringLiteral("Скидка по договору")}});
    });
    DataSource2->SetDataSet(V_ITEM);
    // A null field means the record changed rather than a field value, so members reload on
    // scrolling and reopening but not on edits.
    DataSource1->OnDataChange = TEvent<QObject *, TField *>(this, [this](QObject *, TField *field) {
        if (!field)
            LoadMembers();
    });
    // A refresh of the groups does not always change the current record, so members are reloaded
    // explicitly.
    OraQuery1->AfterRefresh = TEvent<TDataSet *>(this, [this](TDataSet *) { LoadMembers(); });
}

void TSelectGrpTO1::LoadMembers()
{
    // With the groups closed nothing happens; an empty but open group query still reopens V_ITEM
    // with a null parameter.
    if (!OraQuery1->Active())
        return;
    V_ITEM->Close();
    V_ITEM->ParamByName(QStringLiteral("P_ID_GROUP")).SetValue(OraQuery1->FieldByName(QStringLiteral("ID"))->Value());
    V_ITEM->Open();
    // MarkDataFields is applied to V_ITEM on every reload.
    MarkDataFields(V_ITEM);
}

// --- TSelectGrpTO --------------------------------------------------------------------------

void TSelectGrpTO::CreateComponents()
{
    TSelectGrpBase::CreateComponents();
    SetCaption(QStringLiteral("Выбор групп ТО"));
    OkBtn->SetCaption(QStringLiteral("Выбрать"));
    OraQuery1->SetSQL({QStringLiteral("SELECT * FROM &SHEMA.V_POSGROUP"), QStringLiteral("&ORDER &FIELD")});
    OraQuery1->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    OraQuery1->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("ID"));
    // The caption is computed on the procedure's result set.
    AddCalcTextField(SPTOinGr, QStringLiteral("Caption"), 120);
    SPTOinGr->OnCalcFields = TEvent<TDataSet *>(this, [](TDataSet *ds) {
        // Example: emitent 7, filial 2, point 15 and name "Shop" give "[0007, 2, 15] Shop", with
        // the emitent zero-padded to four digits.
        ds->FieldByName(QStringLiteral("Caption"))
            ->SetAsString(Format(QStringLiteral("[%.4d, %d, %d] %s"),
                                 {ds->FieldByName(QStringLiteral("ID_EMITENT"))->AsInteger(),
                                  ds->FieldByName(QStringLiteral("ID_FILIAL"))->AsInteger(),
                                  ds->FieldByName(QStringLiteral("ID_POS"))->AsInteger(),
                                  ds->FieldByName(QStringLiteral("NAME"))->AsString()}));
    });
    SPTOinGr->AfterOpen = TEvent<TDataSet *>(this, [](TDataSet *ds) {
        ShowOnlyFields(ds, {{QStringLiteral("Caption"), QStringLiteral("[Эмитент, Филиал, № ТО] Название")}});
    });
    DataSource2->SetDataSet(SPTOinGr);
    DataSource1->OnDataChange = TEvent<QObject *, TField *>(this, [this](QObject *, TField *field) {
        if (!field)
            LoadMembers();
    });
}

void TSelectGrpTO::FormCreate(QObject *sender)
{
    TSelectGrpBase::FormCreate(sender);
    // This picker shows the standard OK/Cancel panel, not the Add/Replace panel.
    SetGroupMode(false);
}

void TSelectGrpTO::LoadMembers()
{
    // Unlike TSelectGrpTO1, an empty group list is skipped as well.
    if (!OraQuery1->Active() || OraQuery1->IsEmpty())
        return;
    SPTOinGr->Close();
    // The procedure is prepared only once and reused on each change of the current group.
    if (!SPTOinGr->Prepared())
        SPTOinGr->Prepare();
    SPTOinGr->ParamByName(QStringLiteral("PID_GROUP")).SetValue(OraQuery1->FieldByName(QStringLiteral("ID"))->AsFloat());
    SPTOinGr->Open();
}

// --- GetPOSGroup ---------------------------------------------------------------------------

namespace {

// The caller's key columns, by the columns it has.
QString CallerKeyFields(TDataSet *dataSet)
{
    // Each variant keeps the order emitent, filial, point, matching the key list built in
    // MarkGroupMembers. Example: a dataset with ID_FILIALA but no ID_FILIAL uses the second form.
    if (dataSet->FindField(QStringLiteral("ID_FILIAL")))
        return QStringLiteral("ID_EMITENT;ID_FILIAL;ID_POS");
    if (dataSet->FindField(QStringLiteral("ID_FILIALA")))
        return QStringLiteral("ID_EMITENT;ID_FILIALA;ID_POS");
    return QStringLiteral("EMITENT_ID;FILIAL_ID;ID");
}

// Marks the members of every marked group; names of members missing from the
// caller go to `notFound` once each. True when a group was marked.
bool MarkGroupMembers(TSelectGrpTO1 &picker, TDataSet *dataSet, const QString &keys, QStringList &notFound)
{
    bool anyGroup = false;
    TDataSet *groups = picker.OraQuery1;
    TField *mark = dataSet->FieldByName(RCheckFieldName());
    for (groups->First(); !groups->Eof(); groups->Next()) {
        // Only groups whose mark reads "+" take part.
        if (groups->FieldByName(RCheckFieldName())->AsString() != QLatin1String("+"))
            continue;
        anyGroup = true;
        // Members are reloaded for the group under the cursor before they are walked.
        picker.LoadMembers();
        TDataSet *members = picker.V_ITEM;
        for (members->First(); !members->Eof(); members->Next()) {
            const QVariantList key{members->FieldByName(QStringLiteral("ID_EMITENT"))->AsInteger(),
                                   members->FieldByName(QStringLiteral("ID_FILIAL"))->AsInteger(),
                                   members->FieldByName(QStringLiteral("ID_POS"))->AsInteger()};
            dataSet->First();
            // A member found in the caller's rows is marked there; marks set earlier stay set.
            if (dataSet->Locate(keys, key)) {
                SetCheckFldValue(mark, true);
                continue;
            }
            const QString name = members->FieldByName(QStringLiteral("FULLNAME"))->AsString();
            // A name is listed only once, even when the member belongs to several marked groups.
            if (!notFound.contains(name))
                notFound << name;
        }
    }
    return anyGroup;
}

} // namespace

bool SelectPosByGroups(TOraSession *session, const QString &shema, TDataSet *dataSet)
{
    const QString keys = CallerKeyFields(dataSet);
    TCustomForm *callerForm = CallerForm(dataSet);
    // The picker is owned by the application object, but the guard frees it on every return path.
    auto *picker = Create<TSelectGrpTO1>(Application(), false, shema, session);
    auto release = qScopeGuard([picker] { picker->Free(); });
    picker->SetGroupMode(true);
    picker->SetMultiSelect(true);
    picker->SetCaption(ResStr(rstrSelectAllToByGroup));
    if (!picker->OraQuery1->Active())
        picker->OraQuery1->Open();
    // Members of the first group are loaded so the members grid is filled when the dialog appears.
    picker->LoadMembers();
    // Cancel returns false before any caller mark or cursor position changes.
    if (!picker->ExecuteModal())
        return false;

    QStringList notFound;
    TBookmark keep;
    // Replace clears the caller's marks first and keeps no bookmark, so afterwards the cursor goes
    // to the first marked row. Add keeps the current row to return to.
    if (picker->ReplaceMode())
        ClearCallerMarks(callerForm, dataSet);
    else
        keep = dataSet->GetBookmark();
    bool anyGroup = false;
    {
        dataSet->DisableControls();
        auto restore = qScopeGuard([&] {
            // If the kept row no longer exists, the cursor moves to the first marked row instead.
            if (!keep.IsNull() && dataSet->BookmarkValid(keep))
                dataSet->GotoBookmark(keep);
            else
                dataSet->Locate(RCheckFieldName(), QStringLiteral("+"));
            dataSet->EnableControls();
        });
        anyGroup = MarkGroupMembers(*picker, dataSet, keys, notFound);
    }
    // Members missing from the caller are shown together in one list window after the marking.
    if (!notFound.isEmpty()) {
        TStringList list(notFound);
        ShowFileList1(&list, ResStr(rstr_msg_NotFoundSelectedRecords));
    }
    // Example: group A marked with members X (present in the caller) and Y (absent): X is marked,
    // Y is listed and the result is true. The result reports a marked group, not whether any row
    // was found.
    return anyGroup;
}
