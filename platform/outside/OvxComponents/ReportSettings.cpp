#include "OvxComponents/ReportSettings.h"

#include "OvxComponents/MenuOpener.h"
#include "Pelmora/Pelmora.h"
#include "vcl/Classes.h"
#include "vcl/ComCtrls.h"
#include "vcl/Layouts.h"
#include "vcl/StdCtrls.h"

#include <QDir>
#include <QFileDialog>
#include <QPrinterInfo>

#include <tuple>

TReportSettings::TReportSettings(QObject *owner, TWinControl *parent)
    : TCustomPanel(owner, parent)
{
    SetBevelOuter(bvNone);
    SetBounds(0, 0, 440, 200);
    QVBoxLayout *rows = SetColumnLayout(this, 2);
    m_top = new TPanel(this, this);
    m_top->SetName(QStringLiteral("pnlModes"));
    m_top->SetBevelOuter(bvNone);
    QVBoxLayout *modeRow = SetColumnLayout(m_top, 0);
    const QString modeNames[3] = {QStringLiteral("rbView"), QStringLiteral("rbSave"), QStringLiteral("rbEMail")};
    for (int i = 0; i < 3; ++i) {
        m_modeButtons[i] = new TRadioButton(this, m_top);
        m_modeButtons[i]->SetName(modeNames[i]);
        m_modeButtons[i]->OnClick = TNotifyEvent(this, [this, i](QObject *) {
            if (!m_updating && m_modeButtons[i]->Checked())
                SetMode(i);
        }, m_modeButtons[i]);
    }
    modeRow->addLayout(MakeRow({m_modeButtons[0], m_modeButtons[1], m_modeButtons[2], nullptr}));
    AddControl(rows, m_top);

    m_autoPrint = new TCheckBox(this, this);
    m_autoPrint->SetName(QStringLiteral("chkAutoPrint"));
    m_copies = new TSpinEdit(this, this);
    m_copies->SetName(QStringLiteral("speCopies"));
    m_copies->SetMinValue(1);
    m_copies->SetMaxValue(99);
    m_copies->SetValue(1);
    m_printers = new TComboBox(this, this);
    m_printers->SetName(QStringLiteral("cbPrinters"));
    m_printers->SetStyle(csDropDownList);
    m_printers->SetItemsList(QPrinterInfo::availablePrinterNames());
    const QString defaultPrinter = QPrinterInfo::defaultPrinterName();
    m_printers->SetItemIndex(static_cast<int>(qMax<qsizetype>(0, m_printers->ItemsList().indexOf(defaultPrinter))));
    QHBoxLayout *printRow = MakeRow({m_autoPrint, m_copies});
    AddControl(printRow, m_printers, 1);
    rows->addLayout(printRow);

    auto *folders = new QGridLayout;
    folders->setContentsMargins(0, 0, 0, 0);
    folders->setSpacing(kLayoutSpacing);
    folders->setColumnStretch(1, 1);
    int line = 0;
    for (auto [row, name, menu] : {std::tuple{&m_saveRow, QStringLiteral("SaveFolder"), &m_saveMenu},
                                   std::tuple{&m_sendRow, QStringLiteral("SendFolder"), &m_sendMenu},
                                   std::tuple{&m_emailRow, QStringLiteral("EMailFolder"), &m_emailMenu}}) {
        *row = AddFolderRow(name, *menu);
        AddControl(folders, row->Caption, line, 0);
        AddControl(folders, row->Edit, line, 1);
        AddControl(folders, row->Button, line, 2);
        ++line;
    }
    rows->addLayout(folders);
    m_saveFolder = m_saveRow.Edit;
    m_sendFolder = m_sendRow.Edit;
    m_emailFolder = m_emailRow.Edit;

    m_newFileName = new TCheckBox(this, this);
    m_newFileName->SetName(QStringLiteral("chkNewFileName"));
    m_currentRecord = new TCheckBox(this, this);
    m_currentRecord->SetName(QStringLiteral("chkCurrentRecord"));
    rows->addLayout(MakeRow({m_newFileName, m_currentRecord, nullptr}));
    m_currentAddress = new TCheckBox(this, this);
    m_currentAddress->SetName(QStringLiteral("chkCurrentAddress"));
    m_emailListCaption = new TLabel(this, this);
    m_emailListCaption->SetName(QStringLiteral("lblEMailList"));
    m_emailList = new TComboBox(this, this);
    m_emailList->SetName(QStringLiteral("cbEMailList"));
    m_emailListCaption->SetFocusControl(m_emailList);
    QHBoxLayout *addressRow = MakeRow({m_currentAddress, m_emailListCaption});
    AddControl(addressRow, m_emailList, 1);
    rows->addLayout(addressRow);
    // The extra height asked through OnCanReDeltaHeight stays free below.
    rows->addStretch(1);

    for (TControl *c : std::initializer_list<TControl *>{m_autoPrint, m_newFileName, m_currentAddress})
        c->OnClick = TNotifyEvent(this, [this](QObject *) { Changed(); }, c);
    m_currentRecord->OnClick = TNotifyEvent(this, [this](QObject *) {
        if (m_updating)
            return;
        OnCurrentRecChange(this);
        Changed();
    });
    m_copies->OnChange = TNotifyEvent(this, [this](QObject *) { Changed(); }, m_copies);
    m_printers->OnChange = TNotifyEvent(this, [this](QObject *) { Changed(); }, m_printers);
    m_emailList->OnChange = TNotifyEvent(this, [this](QObject *) { Changed(); }, m_emailList);
    ApplyTexts();
    SetMode(rmdPreview);
}

TReportSettings::TFolderRow TReportSettings::AddFolderRow(const QString &name, TOvxFolderMenu *&menu)
{
    TFolderRow row;
    row.Caption = new TLabel(this, this);
    row.Caption->SetName(QStringLiteral("lbl") + name);
    auto *edit = new TEdit(this, this);
    edit->SetName(QStringLiteral("ed") + name);
    row.Caption->SetFocusControl(edit);
    auto *button = new TButton(this, this);
    button->SetName(QStringLiteral("btn") + name);
    button->SetCaption(QStringLiteral("..."));
    button->SetHint(RusEng(QStringLiteral("Выбрать папку"), QStringLiteral("Choose a folder")));
    button->SetShowHint(true);
    button->Widget()->setMaximumWidth(button->Widget()->fontMetrics().horizontalAdvance(QStringLiteral("...")) * 3 + 8);
    row.Edit = edit;
    row.Button = button;
    menu = new TOvxFolderMenu(this);
    menu->SetName(QStringLiteral("pmenu") + name);
    auto *choose = new TMenuItem(menu);
    choose->SetName(QStringLiteral("mi") + name + QStringLiteral("Select"));
    menu->Items()->Add(choose);
    TOvxFolderMenu *const m = menu;
    choose->OnClick = TNotifyEvent(this, [this, edit, m](QObject *) {
        const QString folder = QFileDialog::getExistingDirectory(Widget(), SourceText(OvxSource::SelectFolderAction, ResStr(rstr_act_SelectOfFldr)), edit->Text());
        if (folder.isEmpty())
            return;
        edit->SetText(folder);
        m->OnChange(m);
        Changed();
    }, choose);
    auto *create = new TMenuItem(menu);
    create->SetName(QStringLiteral("mi") + name + QStringLiteral("Create"));
    menu->Items()->Add(create);
    create->OnClick = TNotifyEvent(this, [this, edit, m](QObject *) {
        if (!edit->Text().trimmed().isEmpty())
            QDir().mkpath(edit->Text().trimmed());
        m->OnChange(m);
        Changed();
    }, create);
    button->OnClick = TNotifyEvent(this, [button, m](QObject *) { OpenMenuBelow(m, button); }, button);
    edit->OnChange = TNotifyEvent(this, [this, m](QObject *) {
        if (m_updating)
            return;
        m->OnChange(m);
        Changed();
    }, edit);
    return row;
}

void TReportSettings::SetRowVisible(const TFolderRow &row, bool visible)
{
    row.Caption->SetVisible(visible);
    row.Edit->SetVisible(visible);
    row.Button->SetVisible(visible);
}

QString TReportSettings::SourceText(int number, const QString &fallback) const
{
    return m_sources ? m_sources->Text(number, fallback) : fallback;
}

void TReportSettings::ApplyTexts()
{
    m_modeButtons[0]->SetCaption(SourceText(OvxSource::View, ResStr(rstr_to_View)));
    m_modeButtons[1]->SetCaption(SourceText(OvxSource::SavingInFile, ResStr(rstr_act_SavingInFile)));
    m_modeButtons[2]->SetCaption(SourceText(OvxSource::SendingEMail, ResStr(rstrSendingEMail)));
    m_autoPrint->SetCaption(SourceText(OvxSource::AutoPrint, ResStr(rstrAutoPrint)));
    m_newFileName->SetCaption(SourceText(OvxSource::FormUnderNewName, ResStr(rstrFormUnderNewName)));
    m_currentRecord->SetCaption(SourceText(OvxSource::UseCurrentRecord, ResStr(rstrUseCurrentRecord)));
    m_currentAddress->SetCaption(RusEng(QStringLiteral("Адрес объекта"), QStringLiteral("Object's address")));
    const std::pair<const TFolderRow *, QString> folderTexts[] = {
        {&m_saveRow, SourceText(OvxSource::SaveFolder, ResStr(rstrFldrSaveReport))},
        {&m_sendRow, SourceText(OvxSource::SendFolder, ResStr(rstrFldrSendReport))},
        {&m_emailRow, SourceText(OvxSource::AddresseeSubFolder, ResStr(rstrAddresseeSubFldr))}};
    for (const auto &[row, text] : folderTexts) {
        row->Edit->SetHint(text);
        row->Caption->SetCaption(text);
    }
    m_emailList->SetHint(SourceText(OvxSource::AtFixedAddress, ResStr(rstrAtFixedAddr)));
    m_emailListCaption->SetCaption(SourceText(OvxSource::AtFixedAddress, ResStr(rstrAtFixedAddr)));
    for (TOvxFolderMenu *menu : {m_saveMenu, m_sendMenu, m_emailMenu}) {
        menu->Items()->Items(0)->SetCaption(SourceText(OvxSource::SelectFolder, ResStr(rstr_to_SelectFldr)));
        menu->Items()->Items(1)->SetCaption(SourceText(OvxSource::OpenCreateFolder, ResStr(rstr_to_FldrOpenCrtd)));
    }
}

void TReportSettings::Changed()
{
    if (m_updating)
        return;
    UpdateVisibility();
    OnSettingsChange(this);
}

void TReportSettings::SetMode(int mode)
{
    if (mode < rmdPreview || mode > rmdByEmail || !ModeAllowed(mode))
        return;
    const bool changed = mode != m_mode;
    m_mode = mode;
    m_updating = true;
    m_modeButtons[mode]->SetChecked(true);
    m_updating = false;
    UpdateVisibility();
    if (changed) {
        OnChangeMode(this);
        OnSettingsChange(this);
    }
}

bool TReportSettings::ModeAllowed(int mode) const
{
    return mode >= 0 && mode <= 2 && (m_allowedModes & (1u << mode)) != 0;
}

void TReportSettings::SetModeAllowed(int mode, bool allowed)
{
    if (mode < 0 || mode > 2)
        return;
    if (allowed)
        m_allowedModes |= 1u << mode;
    else
        m_allowedModes &= ~(1u << mode);
    m_modeButtons[mode]->SetVisible(allowed);
    if (!ModeAllowed(m_mode)) {
        for (int m = 0; m < 3; ++m) {
            if (ModeAllowed(m)) {
                SetMode(m);
                break;
            }
        }
    }
}

void TReportSettings::UpdateVisibility()
{
    const bool save = m_mode == rmdSave;
    const bool mail = m_mode == rmdByEmail;
    const bool full = !m_shortStyle;
    m_autoPrint->SetVisible(full && m_printVisible);
    m_copies->SetVisible(full && m_printVisible);
    m_printers->SetVisible(full && m_printVisible);
    m_copies->SetEnabled(AutoPrint());
    m_printers->SetEnabled(AutoPrint() && HasPrinters());
    SetRowVisible(m_saveRow, full && save);
    SetRowVisible(m_sendRow, full && mail);
    SetRowVisible(m_emailRow, full && mail);
    m_newFileName->SetVisible(full);
    m_currentRecord->SetVisible(full && m_currentRecordVisible);
    m_currentAddress->SetVisible(full && mail);
    m_emailListCaption->SetVisible(full && mail);
    m_emailList->SetVisible(full && mail);
    m_emailList->SetEnabled(!UseCurrentAddress());
    for (const auto &[control, mode] : m_modeControls) {
        if (control)
            control->SetVisible(m_mode == mode);
    }
    RecalcHeight();
}

bool TReportSettings::AutoPrint() const { return m_printVisible && m_autoPrint->Checked(); }
int TReportSettings::Copies() const { return m_copies->Value(); }
void TReportSettings::SetCopies(int copies) { m_copies->SetValue(copies); }
QStringList TReportSettings::Printers() const { return m_printers->ItemsList(); }
int TReportSettings::PrinterIndex() const { return m_printers->ItemIndex(); }

QString TReportSettings::SaveFolder() const { return m_saveFolder->Text().trimmed(); }
QString TReportSettings::SendFolder() const { return m_sendFolder->Text().trimmed(); }
QString TReportSettings::EMailFolder() const { return m_emailFolder->Text().trimmed(); }

void TReportSettings::SetSaveFolder(const QString &folder)
{
    m_saveFolder->SetText(folder);
}

void TReportSettings::SetSendFolder(const QString &folder)
{
    m_sendFolder->SetText(folder);
}

bool TReportSettings::NewFileName() const { return m_newFileName->Checked(); }
void TReportSettings::SetNewFileName(bool on) { m_newFileName->SetChecked(on); }
bool TReportSettings::UseCurrentRecord() const { return m_currentRecord->Checked(); }

void TReportSettings::SetUseCurrentRecord(bool on)
{
    if (on == UseCurrentRecord())
        return;
    m_updating = true;
    m_currentRecord->SetChecked(on);
    m_updating = false;
    OnCurrentRecChange(this);
    OnSettingsChange(this);
}

void TReportSettings::SetCurrentRecordVisible(bool visible)
{
    m_currentRecordVisible = visible;
    UpdateVisibility();
}

TStrings *TReportSettings::EMailList() const { return m_emailList->Items(); }
int TReportSettings::EMailIndex() const { return m_emailList->ItemIndex(); }
void TReportSettings::SetEMailIndex(int index) { m_emailList->SetItemIndex(index); }
bool TReportSettings::UseCurrentAddress() const { return m_currentAddress->Checked(); }

void TReportSettings::SetUseCurrentAddress(bool on)
{
    if (on == UseCurrentAddress())
        return;
    m_updating = true;
    m_currentAddress->SetChecked(on);
    m_updating = false;
    Changed();
}

QString TReportSettings::FixedAddress() const
{
    const int i = EMailIndex();
    return i >= 0 && i < EMailList()->Count() ? EMailList()->Get(i).trimmed() : m_emailList->Text().trimmed();
}

void TReportSettings::SetShortStyle(bool on)
{
    m_shortStyle = on;
    UpdateVisibility();
}

void TReportSettings::SetPrintVisible(bool visible)
{
    m_printVisible = visible;
    if (!visible)
        m_autoPrint->SetChecked(false);
    UpdateVisibility();
}

void TReportSettings::SetTopPanelsVisible(bool visible)
{
    m_top->SetVisible(visible);
    RecalcHeight();
}

void TReportSettings::RegisterModeControl(TControl *control, int mode)
{
    m_modeControls.emplace_back(control, mode);
    UpdateVisibility();
}

int TReportSettings::ExtraHeight()
{
    int delta = 0;
    OnCanReDeltaHeight(this, delta);
    return delta;
}

void TReportSettings::RecalcHeight()
{
    QWidget *client = ClientWidget();
    if (!client || !client->layout())
        return;
    client->layout()->activate();
    SetHeight(client->layout()->minimumSize().height() + ExtraHeight());
}

void TReportSettings::SetSourceReference(TOvxSourcesReference *reference)
{
    m_sources = reference;
    ApplyTexts();
}

void TReportSettings::SetSourceReferenceObject(QObject *object)
{
    SetSourceReference(qobject_cast<TOvxSourcesReference *>(object));
}
