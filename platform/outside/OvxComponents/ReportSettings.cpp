#include "OvxComponents/ReportSettings.h"

#include "OvxComponents/MenuOpener.h"
#include "Pelmora/Pelmora.h"
#include "vcl/Classes.h"
#include "vcl/ComCtrls.h"
#include "vcl/StdCtrls.h"

#include <QDir>
#include <QFileDialog>
#include <QPrinterInfo>

namespace {

constexpr int kRowHeight = 26;

} // namespace

TReportSettings::TReportSettings(QObject *owner, TWinControl *parent)
    : TCustomPanel(owner, parent)
{
    SetBevelOuter(bvNone);
    SetBounds(0, 0, 440, 10 * kRowHeight);
    m_top = new TPanel(this, this);
    m_top->SetName(QStringLiteral("pnlModes"));
    m_top->SetBevelOuter(bvNone);
    m_top->SetBounds(0, 0, 440, kRowHeight);
    const QString modeNames[3] = {QStringLiteral("rbView"), QStringLiteral("rbSave"), QStringLiteral("rbEMail")};
    for (int i = 0; i < 3; ++i) {
        m_modeButtons[i] = new TRadioButton(this, m_top);
        m_modeButtons[i]->SetName(modeNames[i]);
        m_modeButtons[i]->SetBounds(4 + i * 140, 3, 136, 20);
        m_modeButtons[i]->OnClick = TNotifyEvent(this, [this, i](QObject *) {
            if (!m_updating && m_modeButtons[i]->Checked())
                SetMode(i);
        }, m_modeButtons[i]);
    }

    int top = kRowHeight;
    m_autoPrint = new TCheckBox(this, this);
    m_autoPrint->SetName(QStringLiteral("chkAutoPrint"));
    m_autoPrint->SetBounds(4, top + 3, 110, 20);
    m_copies = new TSpinEdit(this, this);
    m_copies->SetName(QStringLiteral("speCopies"));
    m_copies->SetMinValue(1);
    m_copies->SetMaxValue(99);
    m_copies->SetValue(1);
    m_copies->SetBounds(118, top, 50, 24);
    m_printers = new TComboBox(this, this);
    m_printers->SetName(QStringLiteral("cbPrinters"));
    m_printers->SetStyle(csDropDownList);
    m_printers->SetBounds(172, top, 264, 24);
    m_printers->SetItemsList(QPrinterInfo::availablePrinterNames());
    const QString defaultPrinter = QPrinterInfo::defaultPrinterName();
    m_printers->SetItemIndex(static_cast<int>(qMax<qsizetype>(0, m_printers->ItemsList().indexOf(defaultPrinter))));

    top += kRowHeight;
    m_saveFolder = AddFolderRow(QStringLiteral("SaveFolder"), m_saveMenu, top);
    top += kRowHeight;
    m_sendFolder = AddFolderRow(QStringLiteral("SendFolder"), m_sendMenu, top);
    top += kRowHeight;
    m_emailFolder = AddFolderRow(QStringLiteral("EMailFolder"), m_emailMenu, top);
    top += kRowHeight;
    m_newFileName = new TCheckBox(this, this);
    m_newFileName->SetName(QStringLiteral("chkNewFileName"));
    m_newFileName->SetBounds(4, top + 3, 210, 20);
    m_currentRecord = new TCheckBox(this, this);
    m_currentRecord->SetName(QStringLiteral("chkCurrentRecord"));
    m_currentRecord->SetBounds(220, top + 3, 216, 20);
    top += kRowHeight;
    m_currentAddress = new TCheckBox(this, this);
    m_currentAddress->SetName(QStringLiteral("chkCurrentAddress"));
    m_currentAddress->SetBounds(4, top + 3, 210, 20);
    m_emailList = new TComboBox(this, this);
    m_emailList->SetName(QStringLiteral("cbEMailList"));
    m_emailList->SetBounds(220, top, 216, 24);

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

TEdit *TReportSettings::AddFolderRow(const QString &name, TOvxFolderMenu *&menu, int top)
{
    auto *edit = new TEdit(this, this);
    edit->SetName(QStringLiteral("ed") + name);
    edit->SetBounds(4, top, 400, 24);
    auto *button = new TButton(this, this);
    button->SetName(QStringLiteral("btn") + name);
    button->SetCaption(QStringLiteral("..."));
    button->SetBounds(408, top, 28, 24);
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
    return edit;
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
    m_saveFolder->SetHint(SourceText(OvxSource::SaveFolder, ResStr(rstrFldrSaveReport)));
    m_sendFolder->SetHint(SourceText(OvxSource::SendFolder, ResStr(rstrFldrSendReport)));
    m_emailFolder->SetHint(SourceText(OvxSource::AddresseeSubFolder, ResStr(rstrAddresseeSubFldr)));
    m_emailList->SetHint(SourceText(OvxSource::AtFixedAddress, ResStr(rstrAtFixedAddr)));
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
    m_autoPrint->SetVisible(full);
    m_copies->SetVisible(full);
    m_printers->SetVisible(full);
    m_copies->SetEnabled(AutoPrint());
    m_printers->SetEnabled(AutoPrint() && HasPrinters());
    m_saveFolder->SetVisible(full && save);
    m_sendFolder->SetVisible(full && mail);
    m_emailFolder->SetVisible(full && mail);
    m_currentAddress->SetVisible(full && mail);
    m_emailList->SetVisible(full && mail);
    m_emailList->SetEnabled(!UseCurrentAddress());
    for (const auto &[control, mode] : m_modeControls) {
        if (control)
            control->SetVisible(m_mode == mode);
    }
}

bool TReportSettings::AutoPrint() const { return m_autoPrint->Checked(); }
void TReportSettings::SetAutoPrint(bool on) { m_autoPrint->SetChecked(on); Changed(); }
int TReportSettings::Copies() const { return m_copies->Value(); }
void TReportSettings::SetCopies(int copies) { m_copies->SetValue(copies); }
QStringList TReportSettings::Printers() const { return m_printers->ItemsList(); }
int TReportSettings::PrinterIndex() const { return m_printers->ItemIndex(); }
void TReportSettings::SetPrinterIndex(int index) { m_printers->SetItemIndex(index); }
QString TReportSettings::PrinterName() const
{
    const int i = PrinterIndex();
    return i >= 0 && i < Printers().size() ? Printers().at(i) : QString();
}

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

void TReportSettings::SetEMailFolder(const QString &folder)
{
    m_emailFolder->SetText(folder);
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
    m_currentRecord->SetVisible(visible);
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
    RecalcHeight();
}

void TReportSettings::SetTopPanelsVisible(bool visible)
{
    m_top->SetVisible(visible);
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
    const int rows = m_shortStyle ? 1 : 7;
    SetHeight(rows * kRowHeight + ExtraHeight());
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
