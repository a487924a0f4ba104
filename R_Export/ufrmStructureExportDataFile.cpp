/*
 * Lists the columns of one export's layout, selected by FReportGuid, in position order. The user
 * can mark which columns go into the file and edit one column through
 * TfrmEditFieldStructureExportDataFile. Each mark or edit is written at once through the package
 * in opExportDataPack, then the query is refreshed and returned to the same FIELD_POS. Closing
 * with OK is refused while no row is marked. Any other close rolls the session back to the
 * savepoint kStructSavepoint and releases it, undoing the writes made after that savepoint.
 */
#include "ufrmStructureExportDataFile.h"

#include "ufrmEditFieldStructureExportDataFile.h"

#include "OvxComponents/Edits.h"
#include "Pelmora/Pelmora.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "ora/OraPackage.h"
#include "ora/OraSession.h"
#include "rtl/Exception.h"
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/StdCtrls.h"

#include <QWidget>

#include <memory>

namespace {

// Lets a unique_ptr free a form through Free, which also happens when an exception leaves
// acEditFieldExecute.
struct TFormFree {
    void operator()(TCustomForm *form) const { form->Free(); }
};

// A number of digits of a length text; a text that is no integer is an error
// naming it.
int Digits(const QString &text, const QString &length)
{
    // For example, "12" gives 12 and " 3" gives 3 after trimming. "" or "12.5" throws
    // EConvertError quoting both the part and the whole length.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("TfrmStrExportDataFile.acEditFieldExecute: \"%1\" of the length \"%2\" is "
                                           "not an integer")
                                .arg(text, length));
    return value;
}

} // namespace

TfrmStrExportDataFile::TfrmStrExportDataFile(QObject *owner, TOraSession *session, const QString &schema)
    : TDlgBaseForm(owner, session, schema)
{
}

void TfrmStrExportDataFile::CreateComponents()
{
    TDlgBaseForm::CreateComponents();
    setObjectName(QStringLiteral("frmStrExportDataFile"));
    // RCHECK shows '-' when TO_EXPORT is 0 and '+' for any other value. The ORDER and FIELD macros
    // make the clause "ORDER BY FIELD_POS".
    OraQuery1->SetSQL({QStringLiteral("SELECT DECODE(VED.TO_EXPORT, 0, '-', '+') AS RCHECK, VED.*"),
                       QStringLiteral("FROM   &shema.V_VDQEL_EXPORT_DATA VED"),
                       QStringLiteral("WHERE  VED.GUID_REPORT = :GUID"), QStringLiteral("&ORDER &FIELD")});
    OraQuery1->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    OraQuery1->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("FIELD_POS"));
    struct TDef {
        const char *Name;
        TFieldType Type;
        int Size;
        TFieldKind Kind;
        const char *Label;
    };
    // clcFieldTranslDesc is not read from the view but filled by OraQuery1CalcFields. FIELD_DESC
    // has no label because it is hidden below, together with GUID_REPORT.
    const TDef fields[] = {{"RCHECK", ftFixedChar, 1, fkData, "Выгружать"},
                           {"FIELD_POS", ftFloat, 0, fkData, "№"},
                           {"FIELD_NAME", ftString, 100, fkData, "Поле"},
                           {"FIELD_TYPE", ftString, 2, fkData, "Тип"},
                           {"FIELD_LENGTH", ftString, 15, fkData, "Длина"},
                           {"clcFieldTranslDesc", ftString, 400, fkCalculated, "Значение"},
                           {"FIELD_DESC", ftString, 255, fkData, nullptr},
                           {"GUID_REPORT", ftString, 50, fkData, "GUID отчета"}};
    for (const TDef &def : fields) {
        OraQuery1->AddField(QLatin1String(def.Name), def.Type, def.Size, def.Kind);
        TField *field = OraQuery1->FieldByName(QLatin1String(def.Name));
        if (def.Label)
            field->SetDisplayLabel(QString::fromUtf8(def.Label));
    }
    // The name, the length and the description are long fields: shown in
    // fewer characters, every column is in view at the dialog's size.
    OraQuery1->FieldByName(QStringLiteral("FIELD_POS"))->SetDisplayWidth(4);
    OraQuery1->FieldByName(QStringLiteral("FIELD_NAME"))->SetDisplayWidth(14);
    OraQuery1->FieldByName(QStringLiteral("FIELD_LENGTH"))->SetDisplayWidth(6);
    OraQuery1->FieldByName(QStringLiteral("clcFieldTranslDesc"))->SetDisplayWidth(26);
    for (const char *hidden : {"FIELD_DESC", "GUID_REPORT"})
        OraQuery1->FieldByName(QLatin1String(hidden))->SetVisible(false);
    // Fills the calculated description each time a row's calculated fields are computed.
    OraQuery1->OnCalcFields = TEvent<TDataSet *>(this, &TfrmStrExportDataFile::OraQuery1CalcFields);

    dsStruct = new TDataSource(this);
    dsStruct->setObjectName(QStringLiteral("dsStruct"));
    dsStruct->SetDataSet(OraQuery1);

    tbStruct = new TToolBar(this, this);
    tbStruct->setObjectName(QStringLiteral("tbStruct"));
    tbStruct->SetAlign(alTop);
    dbnStruct = new TDBNavigator(this, tbStruct);
    dbnStruct->setObjectName(QStringLiteral("dbnStruct"));
    dbnStruct->SetDataSource(dsStruct);
    // The navigator only moves and refreshes. Rows change only through the package procedures
    // called below.
    dbnStruct->SetVisibleButtons(NavButton(nbFirst) | NavButton(nbPrior) | NavButton(nbNext) | NavButton(nbLast)
                                 | NavButton(nbRefresh));
    // Registers the action in ActionList1 and adds a toolbar button named "tb" plus the action
    // name without its first two letters, so acEditField gets tbEditField. The caption is set only
    // when one is given; the three marking actions get only a hint.
    const auto action = [this](TAction *&target, const char *name, const QString &caption, const QString &hint,
                               TNotifyEvent handler) {
        target = new TAction(this);
        target->setObjectName(QLatin1String(name));
        if (!caption.isEmpty())
            target->SetCaption(caption);
        target->SetHint(hint);
        target->SetActionList(ActionList1);
        target->OnExecute = handler;
        auto *button = new TToolButton(this, tbStruct);
        button->setObjectName(QStringLiteral("tb") + QLatin1String(name).mid(2));
        button->SetAction(target);
        return button;
    };
    // SetAllMarks takes 1 to mark every row, 0 to clear every row and -1 to invert each row.
    action(acSellAll, "acSellAll", QString(), QStringLiteral("Выделить все"),
           TNotifyEvent(this, [this](QObject *) { SetAllMarks(1); }));
    action(acDelAll, "acDelAll", QString(), QStringLiteral("Снять выделение"),
           TNotifyEvent(this, [this](QObject *) { SetAllMarks(0); }));
    action(acInvSell, "acInvSell", QString(), QStringLiteral("Обратить выделение"),
           TNotifyEvent(this, [this](QObject *) { SetAllMarks(-1); }));
    // The marking buttons show the window's marking images, as every list's do.
    acSellAll->SetImageIndex(9);
    acDelAll->SetImageIndex(10);
    acInvSell->SetImageIndex(11);
    tbSepEdit = new TToolButton(this, tbStruct);
    tbSepEdit->setObjectName(QStringLiteral("tbSepEdit"));
    tbSepEdit->SetStyle(tbsSeparator);
    tbEditField = action(acEditField, "acEditField", QStringLiteral("Изменить поле файла выгрузки"),
                         QStringLiteral("Изменить поле файла выгрузки"),
                         TNotifyEvent(this, &TfrmStrExportDataFile::acEditFieldExecute));

    dbgStrExportDataFile = new TDBGrid(this, this);
    dbgStrExportDataFile->setObjectName(QStringLiteral("dbgStrExportDataFile"));
    dbgStrExportDataFile->SetHint(QStringLiteral("Структура полей файла выгрузки"));
    dbgStrExportDataFile->SetAlign(alClient);
    dbgStrExportDataFile->SetDataSource(dsStruct);
    // Clicking the RCHECK column or pressing space toggles the current row; a double click opens
    // the field editor.
    dbgStrExportDataFile->OnCellClick = TDBGridClickEvent(this, &TfrmStrExportDataFile::dbgCellClick);
    dbgStrExportDataFile->OnKeyDown = TKeyEvent(this, &TfrmStrExportDataFile::dbgKeyDown);
    dbgStrExportDataFile->OnDblClick = TNotifyEvent(this, [this](QObject *) { acEditField->Execute(); });

    opExportDataPack = new TOraPackage(this);
    opExportDataPack->SetName(QStringLiteral("opExportDataPack"));
    opExportDataPack->SetSession(MainSession);
    opExportDataPack->SetPackageName(QStringLiteral("XXX.QEL_EXPORT_DATA_PACK"));

    OkBtn->SetCaption(QStringLiteral("Применить"));
    OkBtn->SetHint(QStringLiteral("Применить"));
    CancelBtn->SetCaption(QStringLiteral("Отменить"));
    CancelBtn->SetHint(QStringLiteral("Отменить"));
    SetWidth(std::max(Width(), 640));
    SetHeight(std::max(Height(), 420));
}

void TfrmStrExportDataFile::SetCaptions()
{
    TDlgBaseForm::SetCaptions();
    TranslateComponent(this, 4);
}

void TfrmStrExportDataFile::FormShow(QObject *sender)
{
    TDlgBaseForm::FormShow(sender);
    // FReportGuid must be set before the dialog is shown, because it binds the GUID parameter
    // before the query opens.
    OraQuery1->ParamByName(QStringLiteral("GUID")).SetValue(FReportGuid);
    OraQuery1->Open();
    // The edit button shows its caption, whose width depends on the language.
    if (QWidget *button = tbEditField->Widget())
        tbEditField->SetWidth(std::max(tbEditField->Width(), button->sizeHint().width()));
}

void TfrmStrExportDataFile::OraQuery1CalcFields(TDataSet *dataSet)
{
    // Shows each row's stored description in the user's language.
    dataSet->FieldByName(QStringLiteral("clcFieldTranslDesc"))
        ->SetAsString(TranslateAppText(dataSet->FieldByName(QStringLiteral("FIELD_DESC"))->AsString()));
}

void TfrmStrExportDataFile::ActionList1Update(TAction *action, bool &handled)
{
    TDlgBaseForm::ActionList1Update(action, handled);
    // The edit and marking actions are enabled only while the query is open and has rows.
    const bool rows = OraQuery1->Active() && !OraQuery1->IsEmpty();
    acEditField->SetEnabled(rows);
    acSellAll->SetEnabled(rows);
    acDelAll->SetEnabled(rows);
    acInvSell->SetEnabled(rows);
}

// --- marks ----------------------------------------------------------------------------------------

int TfrmStrExportDataFile::CurrentPos() const
{
    // FIELD_POS is declared as a float field and read here as an integer.
    return OraQuery1->FieldByName(QStringLiteral("FIELD_POS"))->AsInteger();
}

void TfrmStrExportDataFile::SetToExport(const QVariant &guid, int pos, int flag)
{
    // Writes the export flag of one column: 1 to export it, 0 to leave it out.
    opExportDataPack->CallProcedure(QStringLiteral("SET_TO_EXPORT"), {guid, pos, flag});
}

void TfrmStrExportDataFile::Relocate(int pos)
{
    // The refresh re-reads the view so RCHECK shows the flag just written; Locate then returns to
    // the row at pos, since the refresh moves the cursor.
    OraQuery1->Refresh();
    OraQuery1->Locate(QStringLiteral("FIELD_POS"), pos);
}

void TfrmStrExportDataFile::ToggleCurrent()
{
    if (!OraQuery1->Active() || OraQuery1->IsEmpty())
        return;
    const int pos = CurrentPos();
    // A '+' row is written as 0 and any other row as 1.
    const bool marked = OraQuery1->FieldByName(QStringLiteral("RCHECK"))->AsString() == QLatin1String("+");
    SetToExport(OraQuery1->FieldByName(QStringLiteral("GUID_REPORT"))->Value(), pos, marked ? 0 : 1);
    Relocate(pos);
}

void TfrmStrExportDataFile::SetAllMarks(int flag)
{
    if (!OraQuery1->Active() || OraQuery1->IsEmpty())
        return;
    const int current = CurrentPos();
    // Stops grid redraws during the walk; TEnable re-enables them on return even if a procedure
    // call throws.
    OraQuery1->DisableControls();
    struct TEnable {
        TDataSet *set;
        ~TEnable() { set->EnableControls(); }
    } enable{OraQuery1};
    for (OraQuery1->First(); !OraQuery1->Eof(); OraQuery1->Next()) {
        const bool marked = OraQuery1->FieldByName(QStringLiteral("RCHECK"))->AsString() == QLatin1String("+");
        // For example, with flag -1 a '+' row gets 0 and a '-' row gets 1; with 0 or 1 every row
        // gets that flag.
        const int value = flag < 0 ? (marked ? 0 : 1) : flag;
        // Each row is written with its own GUID_REPORT and position.
        SetToExport(OraQuery1->FieldByName(QStringLiteral("GUID_REPORT"))->Value(), CurrentPos(), value);
    }
    // A single refresh after all writes, then back to the row that was current before.
    Relocate(current);
}

void TfrmStrExportDataFile::dbgCellClick(TColumn *column)
{
    // Only the RCHECK column toggles, with the field name compared regardless of case; a click
    // with no column does nothing.
    if (column && column->FieldName().compare(QStringLiteral("RCHECK"), Qt::CaseInsensitive) == 0)
        ToggleCurrent();
}

void TfrmStrExportDataFile::dbgKeyDown(QObject *, quint16 &key, TShiftState)
{
    // Key code 32 is the space bar.
    if (key == 32)
        ToggleCurrent();
}

bool TfrmStrExportDataFile::AnyMarked()
{
    if (!OraQuery1->Active())
        return false;
    bool any = false;
    // On an empty set the position 0 is used for the return Locate.
    const int current = OraQuery1->IsEmpty() ? 0 : CurrentPos();
    OraQuery1->DisableControls();
    // The walk stops at the first '+' row.
    for (OraQuery1->First(); !OraQuery1->Eof() && !any; OraQuery1->Next())
        any = OraQuery1->FieldByName(QStringLiteral("RCHECK"))->AsString() == QLatin1String("+");
    // Returns the cursor to the row that was current before the walk.
    OraQuery1->Locate(QStringLiteral("FIELD_POS"), current);
    OraQuery1->EnableControls();
    return any;
}

// --- closing --------------------------------------------------------------------------------------

void TfrmStrExportDataFile::FormCloseQuery(QObject *sender, bool &canClose)
{
    TDlgBaseForm::FormCloseQuery(sender, canClose);
    // The dialog stays open only when the base allowed closing, OK was chosen and no row is
    // marked.
    if (!canClose || ModalResult() != mrOk || AnyMarked())
        return;
    ShowMsg(ResStr(rstr_NotSetFieldsForExport), 0);
    canClose = false;
}

void TfrmStrExportDataFile::FormClose(QObject *sender, TCloseAction &action)
{
    TDlgBaseForm::FormClose(sender, action);
    if (ModalResult() == mrOk)
        return;
    // Reached for every close except OK.
    TOraSession *session = OraQuery1->Session();
    const QString savepoint = QLatin1String(kStructSavepoint);
    // Undoes the session changes made after the savepoint, then releases it.
    session->RollbackToSavepoint(savepoint);
    session->ReleaseSavepoint(savepoint);
}

// --- one field ------------------------------------------------------------------------------------

void TfrmStrExportDataFile::acEditFieldExecute(QObject *)
{
    // Does nothing on a closed or empty query.
    if (!OraQuery1->Active() || OraQuery1->IsEmpty())
        return;
    const int pos = CurrentPos();
    const QString length = OraQuery1->FieldByName(QStringLiteral("FIELD_LENGTH"))->AsString();
    const QString type = OraQuery1->FieldByName(QStringLiteral("FIELD_TYPE"))->AsString().trimmed();
    const QString desc = OraQuery1->FieldByName(QStringLiteral("FIELD_DESC"))->AsString();
    const bool marked = OraQuery1->FieldByName(QStringLiteral("RCHECK"))->AsString() == QLatin1String("+");
    int before = 1;
    int after = 0;
    // For example, "12, 3" has its comma at index 2, giving before 12 and after 3 from " 3"; "12"
    // gives 12 and 0. A malformed length throws here, before the dialog is created.
    if (type == QLatin1String("N")) {
        const int comma = length.indexOf(u',');
        before = Digits(comma < 0 ? length : length.left(comma), length);
        if (comma >= 0)
            after = Digits(length.mid(comma + 1), length);
    }
    std::unique_ptr<TfrmEditFieldStructureExportDataFile, TFormFree> dialog(
        Create<TfrmEditFieldStructureExportDataFile>(this, MainSession, GetShema()));
    dialog->SetCaption(OraQuery1->FieldByName(QStringLiteral("FIELD_NAME"))->AsString());
    dialog->SetFieldType(type);
    // A text column gets its length text verbatim; other types keep the dialog's defaults.
    if (type == QLatin1String("N")) {
        dialog->spedNumBefore->SetValue(before);
        dialog->spedNumAfter->SetValue(after);
    } else if (type == QLatin1String("C")) {
        dialog->edCharLength->SetText(length);
    }
    dialog->memFieldDesc->SetText(desc);
    dialog->chbToExport->SetChecked(marked);
    // On Cancel nothing is written and the query is not refreshed.
    if (dialog->ShowModal() != mrOk)
        return;
    // A date keeps its own type and length, which the dialog cannot change;
    // its description and export flag are written like any other row's.
    const bool known = type == QLatin1String("N") || type == QLatin1String("C") || type == QLatin1String("D");
    // For a type other than N, C or D, LengthText gives the number form, but known is false, so
    // nothing is written.
    const QString newLength = type == QLatin1String("D") ? length : dialog->LengthText();
    const QString newDesc = dialog->memFieldDesc->Text();
    const bool newMarked = dialog->chbToExport->Checked();
    // The procedure is called only when the length, description or flag differs from the row's
    // values.
    const bool unchanged = newLength == length && newDesc == desc && newMarked == marked;
    if (known && !unchanged)
        opExportDataPack->CallProcedure(QStringLiteral("UPD_FIELD_EXPORT_DATA_FILE"),
                                        {FReportGuid, double(pos), type, newLength, newDesc, newMarked ? 1.0 : 0.0});
    // The dialog is freed before the refresh.
    dialog.reset();
    // The refresh and relocation also run when nothing was written.
    Relocate(pos);
}
