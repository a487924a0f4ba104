/*
 * Main window of the three dBase exports. It builds one parameter page per export, each with
 * client, point-of-service and service pickers whose lists live in m_lists, parallel to m_panels
 * by slot page × 3 + kind. For each ticked report, FormReport_EXL sends the page's lists, makes
 * the matching module and sets its folder, file name, period, GUID and OEM flag. It then runs
 * Prepare and records the result itself: saved (queued for mail in e-mail mode), no data, or not
 * created. ProceedReport adds "no data" for an empty module only when no result was recorded yet,
 * and the sent lists are cleared after every attempt.
 */
#include "uQEL_ExportData.h"

#include "uComFunctions.h"
#include "uComFormGFG.h"
#include "uDBFExports_QEL.h"
#include "uItemID.h"
#include "uLongPathFilesFunctions.h"
#include "uQel_ComDataModule.h"
#include "ufrmStructureExportDataFile.h"

#include "OvxComponents/Edits.h"
#include "OvxComponents/ReportSettings.h"
#include "OvxComponents/ScrollDateTime.h"
#include "Pelmora/Pelmora.h"
#include "ora/OraDataSet.h"
#include "ora/OraSession.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/HostPaths.h"
#include "vcl/ActnList.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <QFile>
#include <QWidget>

#include <dlfcn.h>

namespace {

// The order fixes each export's index: it selects the subclass in NewModule, the file prefix and
// the parameter page.
const TReportDecl kCatalogue[kExportCount] = {
    {"E16A2B49-93CC-41C2-8D64-45429C08F20E", "Бонусы на картах", "Бонусы на картах"},
    {"9743831E-E61D-4C04-843B-3B58D142F8C3", "Списанные бонусы на картах", "Списанные бонусы на картах"},
    {"6063A77D-6710-49B2-8C32-47AAA330D0C4", "Транзакции и бонусы", "Транзакции и бонусы"},
};

// Indexed like kCatalogue; callers pass 0 to kExportCount - 1.
const char *const kPrefixes[kExportCount] = {"qel_exp_bonus_card_", "qel_exp_bonus_card_wr_off_", "qel_exp_trn_bns_"};

// Also the offset of a list within its page's three panel slots.
enum TListKind { lkClients = 0, lkPOS = 1, lkServices = 2 };

} // namespace

const TReportDecl *ExportCatalogue()
{
    return kCatalogue;
}

QString ExportFilePrefix(int index)
{
    return QString::fromLatin1(kPrefixes[index]);
}

// Example: index 2 gives its prefix, the begin stamp, an underscore, the end stamp and ".dbf", so
// each period gets its own name.
QString ExportFileName(int index, const QDateTime &begin, const QDateTime &end)
{
    const QString stamp = QStringLiteral("yyyymmddhhnnss");
    return ExportFilePrefix(index) + FormatDateTime(stamp, begin) + u'_' + FormatDateTime(stamp, end)
           + QStringLiteral(".dbf");
}

QString EMailExportFolder(const QString &sendFolder, const QString &address)
{
    // One folder per address under the send folder, keyed by EMailFolderKey, always with the
    // trailing separator that FExportFolder needs.
    return IncludeTrailingPathDelimiter(JoinPath({sendFolder, EMailFolderKey(address)}));
}

TfmQEL_ExportData::TfmQEL_ExportData(const QString &accessMode, THostCallback *hostCallback, const char *serviceId,
                                     const char *iconName)
    : TDecoratedMainBaseForm_QEL(accessMode, hostCallback, serviceId, iconName)
{
}

TfmQEL_ExportData::~TfmQEL_ExportData() = default;

// --- form resource ------------------------------------------------------------------------------

void TfmQEL_ExportData::CreateComponents()
{
    TDecoratedMainBaseForm_QEL::CreateComponents();
    // One marked dummy object: the run loop makes one export per ticked report.
    OraQuery1->SetSQL({QStringLiteral("SELECT '+' as RCHECK,"), QStringLiteral("'' as Name, "),
                       QStringLiteral("'' as &shema,"), QStringLiteral("'' as ROWID_QUERY"),
                       QStringLiteral("FROM   dual")});
    CreateExportPages();
    AdoptParamPages(ExportPages);
    // No preview, but e-mail mode is allowed: the window only saves or mails files.
    ReportSettings1->SetModeAllowed(rmdPreview, false);
    SetEMailModeAllowed(true);
    ReportSettings1->SetTopPanelsVisible(false);
    // DBF tables cannot be printed: no print options.
    ReportSettings1->SetPrintVisible(false);
    // Every settings change turns use-current-address back on and reopens the address list.
    ReportSettings1->OnSettingsChange = TNotifyEvent(this, &TfmQEL_ExportData::ReportSettings1SettingsChange);
    acShowStructExportDataFile = new TAction(this);
    acShowStructExportDataFile->setObjectName(QStringLiteral("acShowStructExportDataFile"));
    acShowStructExportDataFile->SetCaption(QStringLiteral("Структура полей файла выгрузки"));
    acShowStructExportDataFile->SetHint(QStringLiteral("Структура полей файла выгрузки"));
    acShowStructExportDataFile->SetCategory(QStringLiteral("Выгрузка"));
    acShowStructExportDataFile->SetActionList(ActionList1);
    acShowStructExportDataFile->OnExecute = TNotifyEvent(this, &TfmQEL_ExportData::acShowStructExportDataFileExecute);
    tbShowStructExportDataFile = new TToolButton(this, ToolBar1);
    tbShowStructExportDataFile->setObjectName(QStringLiteral("tbShowStructExportDataFile"));
    tbShowStructExportDataFile->SetAction(acShowStructExportDataFile);
}

void TfmQEL_ExportData::acShowStructExportDataFileExecute(QObject *)
{
    // The savepoint is taken before the layout dialog opens; the session is committed only when
    // the dialog ends with OK.
    GetSession()->Savepoint(QLatin1String(kStructSavepoint));
    struct TFree {
        void operator()(TCustomForm *form) const { form->Free(); }
    };
    // The deleter frees the dialog through Free, also when ShowModal raises.
    std::unique_ptr<TfrmStrExportDataFile, TFree> dialog(
        Create<TfrmStrExportDataFile>(this, GetSession(), GetShema()));
    dialog->SetCaption(ResStr(rstr_FileExportFieldsStructure));
    const int selected = RepItemBox->ItemIndex();
    // With no report selected, the dialog opens without a GUID or caption.
    if (TReportObject *entry = selected >= 0 ? ReportObject(selected) : nullptr) {
        dialog->FReportGuid = entry->Name;
        dialog->FReportCaption = entry->Caption;
    }
    if (dialog->ShowModal() == mrOk)
        GetSession()->Commit();
}

TEditPanel *TfmQEL_ExportData::AddPanel(TWinControl *page, int pageIndex, int kind, const char *boxName,
                                        const QString &caption, const QString &hint, const char *panelName)
{
    auto *box = new TGroupBox(this, page);
    box->setObjectName(QLatin1String(boxName));
    box->SetCaption(caption);
    box->SetAlign(alTop);
    box->SetHeight(48);
    if (!hint.isEmpty())
        box->SetHint(hint);
    auto *panel = new TEditPanel(this, box);
    panel->setObjectName(QLatin1String(panelName));
    panel->SetAlign(alTop);
    panel->OnClick = TNotifyEvent(this, &TfmQEL_ExportData::EditPanelClick);
    panel->OnDeleteClick = TEvent<QObject *, bool &>(this, &TfmQEL_ExportData::EditPanelDeleteClick);
    // Slot numbering: page × 3 + kind, e.g. page 1's POS panel is slot 4. PanelSlot and m_lists
    // use the same numbers.
    m_panels[pageIndex * 3 + kind] = panel;
    // This box is kept only so that it can be hidden after the loop.
    if (pageIndex == 1 && kind == lkServices)
        grpService1 = box;
    return panel;
}

void TfmQEL_ExportData::CreateExportPages()
{
    ExportPages = new TPageControl(this, pnlRepParams);
    ExportPages->setObjectName(QStringLiteral("ExportPages"));
    ExportPages->SetAlign(alClient);
    const QString clients = QStringLiteral("  Клиенты  ");
    const QString pos = QStringLiteral(" Точки обслуживания");
    const QString services = QStringLiteral(" Услуги");
    struct TNames {
        const char *ClientBox, *Clients, *POSBox, *POS, *ServiceBox, *Services;
    };
    const TNames names[kExportCount] = {
        {"grpClients", "edpnlClients", "grpPOS", "edpPOS", "grpService", "edtpnlSrvList"},
        {"grpClients1", "edpnlClients1", "grpPOS1", "edpPOS1", "grpService1", "edtpnlSrvList1"},
        {"grpClients2", "edpnlClients2", "grpPOS2", "edpPOS2", "grpService2", "edtpnlSrvList2"},
    };
    // Tab captions are the plain page numbers 0 to 2, matching the export indexes.
    for (int i = 0; i < kExportCount; ++i) {
        auto *sheet = new TTabSheet(this);
        sheet->setObjectName(QStringLiteral("tsExport%1").arg(i));
        sheet->SetCaption(QString::number(i));
        sheet->SetPageControl(ExportPages);
        // Added bottom-up: each box goes on top of the ones before.
        AddPanel(sheet, i, lkServices, names[i].ServiceBox, services, QStringLiteral("Учитывать услуги"),
                 names[i].Services);
        AddPanel(sheet, i, lkPOS, names[i].POSBox, pos, QStringLiteral("Учитывать"), names[i].POS);
        AddPanel(sheet, i, lkClients, names[i].ClientBox, clients, QString(), names[i].Clients);
    }
    // Report 1's service box is never shown, so it always sends all services.
    grpService1->SetVisible(false);
    edpnlClients = Panel(0, lkClients);
    edpPOS = Panel(0, lkPOS);
    edtpnlSrvList = Panel(0, lkServices);
    edpnlClients1 = Panel(1, lkClients);
    edpPOS1 = Panel(1, lkPOS);
    edtpnlSrvList1 = Panel(1, lkServices);
    edpnlClients2 = Panel(2, lkClients);
    edpPOS2 = Panel(2, lkPOS);
    edtpnlSrvList2 = Panel(2, lkServices);

    chkInDOSCoding = new TCheckBox(this, pnlRepParams);
    chkInDOSCoding->setObjectName(QStringLiteral("chkInDOSCoding"));
    chkInDOSCoding->SetCaption(QStringLiteral("В кодировке DOS"));
    chkInDOSCoding->SetAlign(alBottom);
}

// --- lifecycle ----------------------------------------------------------------------------------

void TfmQEL_ExportData::FormCreate(QObject *sender)
{
    TDecoratedMainBaseForm_QEL::FormCreate(sender);
    // Registers the three reports of kCatalogue as the window's report items.
    SetExlReportItems(kCatalogue, kExportCount);
    SetReportFormatName(QStringLiteral("Excel"));
    MainPageControl->SetActivePage(TabSheet2);
    TabSheet1->SetTabVisible(false);
    // One list per panel slot, made before any picker can run. FormDestroy frees them before the
    // base form is destroyed.
    for (auto &list : m_lists)
        list = std::make_unique<TDBItemList>();
    ReportSettings1->SetMode(rmdSave);
}

void TfmQEL_ExportData::FormShow(QObject *sender)
{
    TDecoratedMainBaseForm_QEL::FormShow(sender);
    ReportSettings1->SetUseCurrentRecord(false);
    ReportSettings1->SetCurrentRecordVisible(false);
    // Use-current-address stays on, and KeepAddressChoosable opens the address list again right
    // after.
    ReportSettings1->SetUseCurrentAddress(true);
    KeepAddressChoosable();
    SetParamPageControl(MainPageControl);
    // An empty panel shows the list's "all" text; the POS and service pickers rely on this when
    // they store a full selection as an empty list.
    for (TEditPanel *panel : m_panels)
        panel->SetEmptyText(TDBItemList::GetAllText());
    TopPanel->SetVisible(false);
    RepItemBox->SetFocus();
    // The layout button shows its caption, whose width depends on the language.
    if (QWidget *button = tbShowStructExportDataFile->Widget())
        tbShowStructExportDataFile->SetWidth(std::max(tbShowStructExportDataFile->Width(), button->sizeHint().width()));
    ReadSaveFolder();
}

void TfmQEL_ExportData::ReadSaveFolder()
{
    QVariant folder;
    // Reads the save folder kept under this unit's key, passing the panel's current save folder as
    // the default, and puts it back into the panel.
    GetSetting(GetShema(), QStringLiteral("uQEL_ExportData"), QStringLiteral("ReportFileName"), folder, QString(),
               gvtString, ReportSettings1->SaveFolder());
    ReportSettings1->SetSaveFolder(folder.toString());
}

void TfmQEL_ExportData::FormDestroy(QObject *sender)
{
    // Lists are released before the base FormDestroy.
    for (auto &list : m_lists)
        list.reset();
    TDecoratedMainBaseForm_QEL::FormDestroy(sender);
}

void TfmQEL_ExportData::ReportSettings1SettingsChange(QObject *)
{
    ReportSettings1->SetUseCurrentAddress(true);
    KeepAddressChoosable();
}

// An export goes to the address chosen in the panel's list (GetEMailAddress);
// the panel closes that list while use-current-address is on, which this
// window always keeps, so the list is opened again after each change.
void TfmQEL_ExportData::KeepAddressChoosable()
{
    if (auto *list = ReportSettings1->findChild<TComboBox *>(QStringLiteral("cbEMailList")))
        list->SetEnabled(true);
}

// --- pickers ------------------------------------------------------------------------------------

int TfmQEL_ExportData::PanelSlot(QObject *panel) const
{
    // Linear search over the slots; a sender that is not one of the panels gives -1, and the click
    // handlers then do nothing.
    for (int i = 0; i < int(m_panels.size()); ++i)
        if (m_panels[i] == panel)
            return i;
    return -1;
}

namespace {

using TListPicker = bool (*)(TOraSession *Session, const QString &Shema, TDBItemList *List);

// A picker of ComDBForm_QEL, which the plug-in links.
TListPicker Picker(const char *name)
{
    // Looked up by name in the whole process at call time, so a missing picker becomes an error
    // naming it, not a call through null.
    void *address = dlsym(RTLD_DEFAULT, name);
    if (!address)
        throw Exception(QStringLiteral("TfmQEL_ExportData.EditPanelClick: ComDBForm_QEL has no export %1")
                            .arg(QLatin1String(name)));
    // The symbol is taken to have the TListPicker signature.
    return reinterpret_cast<TListPicker>(address);
}

} // namespace

void TfmQEL_ExportData::EditPanelClick(QObject *sender)
{
    const int slot = PanelSlot(sender);
    if (slot < 0)
        return;
    // Example: slot 5 is page 1, kind 2, the service list.
    const int kind = slot % 3;
    TDBItemList *list = m_lists[slot].get();
    TEditPanel *panel = m_panels[slot];
    static const char *const pickers[] = {"GetClients", "GetTOList", "GetSRVList"};
    // When the picker returns false, the panel's text and hint stay as they were.
    if (!Picker(pickers[kind])(GetSession(), GetShema(), list))
        return;
    if (kind == lkClients) {
        // Clients show the "all" text or the chosen IDs; the hint is set only for a partial
        // choice.
        panel->SetText(list->AllSelected() ? ResStr(rstrAll) : list->GetIDList());
        if (!list->AllSelected())
            panel->SetHint(list->GetCaptionLines());
        return;
    }
    // For POS and services a full selection is stored as an empty list, so it shows as empty text.
    if (list->AllSelected())
        list->Clear();
    if (list->Count() == 0)
        panel->SetText(QString());
    else
        panel->SetText(kind == lkPOS ? list->GetsParamList(3) : list->GetIDList());
    panel->SetHint(list->GetCaptionLines());
}

void TfmQEL_ExportData::EditPanelDeleteClick(QObject *sender, bool &allow)
{
    // Clearing is always allowed; the slot's list is emptied to match the cleared panel.
    allow = true;
    const int slot = PanelSlot(sender);
    if (slot >= 0)
        m_lists[slot]->Clear();
}

// --- run ----------------------------------------------------------------------------------------

int TfmQEL_ExportData::ExportIndex(const TRepCaptionItem *item)
{
    // Matches the item's name against the catalogue GUIDs regardless of case; -1 means the report
    // has no export.
    for (int i = 0; i < kExportCount; ++i)
        if (item->Name.compare(QString::fromLatin1(kCatalogue[i].Name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TfmQEL_ExportData::GetEMailAddress(QString &address)
{
    // Only the fixed address counts, trimmed; an empty one makes ExportFolder refuse e-mail mode.
    address = ReportSettings1->FixedAddress().trimmed();
}

bool TfmQEL_ExportData::RunReport(TRepCaptionItem *item, int index, int count)
{
    // Reset before FormReport so ProceedReport can tell whether this run already recorded its
    // result.
    m_recordedByExport = false;
    IExlReportModulePtr report;
    FormReport(item, report);
    // An early return in FormReport leaves report null, and the run then returns false without
    // ProceedReport.
    return report ? ProceedReport(item, report, index, count) : false;
}

bool TfmQEL_ExportData::ProceedReport(TRepCaptionItem *item, IExlReportModulePtr report, int, int)
{
    Repaint();
    if (!report)
        throw Exception(QStringLiteral("TDecoratedMainBaseForm_1.ProceedReport: rep=nil"));
    // An empty module adds "no data" only when FormReport did not record a result itself.
    if (report->IsEmpty()) {
        if (!m_recordedByExport)
            AddResult(TRunResultList::NoData, item, QString());
        return true;
    }
    // The base always receives index 0 of 1, whatever the run's position.
    return TDecoratedMainBaseForm_QEL::ProceedReport(item, report, 0, 1);
}

bool TfmQEL_ExportData::SendLists(int page)
{
    // Short-circuit: the first failing send stops the rest and no module is made. The guard in
    // FormReport_EXL clears whatever was sent either way.
    return DataModule->ToSendBaseClientList(List(page, lkClients), true)
           && DataModule->ToSendBasePOSList(List(page, lkPOS), true)
           && DataModule->ToSendBaseServiceList(List(page, lkServices), true);
}

TEXLBaseExport_QEL *TfmQEL_ExportData::NewModule(int index)
{
    switch (index) {
    case 0: return Create<TDBFCardClient_QEL>(this, GetShema(), GetSession());
    case 1: return Create<TDBFCardBonusWrOff>(this, GetShema(), GetSession());
    case 2: return Create<TDBFCardBonusTrn>(this, GetShema(), GetSession());
    default: return nullptr;
    }
}

// The folder the export is written to, ending with a separator. In e-mail
// mode it is the address's own folder under the send folder, created here; an
// address steers nothing outside it.
QString TfmQEL_ExportData::ExportFolder() const
{
    // Outside e-mail mode: the save folder with a trailing separator, or an empty string when none
    // is set.
    if (ReportSettings1->Mode() != rmdByEmail)
        return ReportSettings1->SaveFolder().isEmpty() ? QString()
                                                       : IncludeTrailingPathDelimiter(ReportSettings1->SaveFolder());
    QString address;
    // GetEMailAddress is not const, hence the cast; here it only reads the settings.
    const_cast<TfmQEL_ExportData *>(this)->GetEMailAddress(address);
    if (address.isEmpty())
        throw Exception(QStringLiteral("TfmQEL_ExportData.FormReport_EXL: no e-mail address is chosen for the export"));
    // The window's own send folder is preferred; the settings' one is used only when it is empty.
    const QString sendFolder = SendFolder().isEmpty() ? ReportSettings1->SendFolder() : SendFolder();
    const QString folder = EMailExportFolder(sendFolder, address);
    // Created before any module exists, so a failure leaves no partial export.
    if (!LongForceDirectories(folder))
        throw Exception(QStringLiteral("TfmQEL_ExportData.FormReport_EXL: cannot create the folder \"%1\"").arg(folder));
    return folder;
}

void TfmQEL_ExportData::FormReport_EXL(TRepCaptionItem *item, IExlReportModulePtr &report)
{
    report = nullptr;
    // Clears the sent lists on every way out of this method: early returns, exceptions and
    // success.
    struct TClearLists {
        TQel_DataModule *module;
        ~TClearLists() { module->ClearSentLists(); }
    } clearLists{DataModule};
    const int index = ExportIndex(item);
    if (index < 0) {
        ShowMsg(Format(ResStr(rstr_rep_not_reliaz), {item->GetFullCaption()}), 0);
        return;
    }
    // The folder first: without an address no module is made.
    const QString folder = ExportFolder();
    if (!SendLists(index))
        return;
    // The module is owned here until the final release. Any return or exception before that drops
    // it.
    TDataModulePtr<TEXLBaseExport_QEL> module(NewModule(index));
    const int selected = RepItemBox->ItemIndex();
    TReportObject *entry = selected >= 0 ? ReportObject(selected) : nullptr;
    // The selected report's GUID is preferred over the run item's name.
    module->FReportGuid = entry ? entry->Name : item->Name;
    // Set before Prepare: from here on this method records the result, so ProceedReport must not
    // add a second "no data".
    m_recordedByExport = true;
    SetResultAdded(true);
    module->FInOemCoding = chkInDOSCoding->Checked();
    module->SetTitle(item->Caption);
    module->SetPeriod(GetBeginDate(), GetEndDate());
    module->FExportFolder = folder;
    module->FExportFileName = ExportFileName(index, GetBeginDate(), GetEndDate());
    // Under the new-name option the table takes the first free name with its
    // finished file, or the next free one when another run took it meanwhile.
    if (ReportSettings1->NewFileName()) {
        const QString wanted = folder + module->FExportFileName;
        // First pick: only the file name part of the free path, since the folder is kept apart in
        // FExportFolder.
        module->FExportFileName = ExtractFileName(GetUniqueFileName(wanted));
        // Captures the wanted path by value, so the chooser can ask again for a free name when the
        // table is created.
        module->FNextNewName = [this, wanted] { return GetUniqueFileName(wanted); };
    }
    try {
        module->Prepare();
    } catch (const EDbfTextRefused &e) {
        // This export is not made; the run goes on with the others.
        AddResult(TRunResultList::NotCreated, item, e.UserText());
        return;
    }
    // An empty name means Prepare found no rows and wrote nothing.
    if (module->FExportFileName.isEmpty()) {
        AddResult(TRunResultList::NoData, item, QString());
    } else {
        // The whole path, so runs into different folders (or code pages) read apart.
        AddResult(TRunResultList::Saved, item, folder + module->FExportFileName);
        if (ReportSettings1->Mode() == rmdByEmail)
            AddFileForEMail(folder + module->FExportFileName);
    }
    // Ownership passes to the caller through the interface pointer; every early return leaves
    // report null.
    report = IExlReportModulePtr(static_cast<IExlReportModule *>(module.release()));
}
