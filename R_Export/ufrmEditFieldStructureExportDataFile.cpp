/*
 * Builds and runs the editor for one column of an export layout. A combo box and two tab pages
 * show the column's type and length: the number page has read-only spin edits for the digits
 * before and after the comma, and the text page has a read-only character count. SetFieldType
 * picks the page. Below them are the description memo and the export check box. The caller fills
 * the controls, shows the dialog modally and reads LengthText, the memo and the check box back.
 */
#include "ufrmEditFieldStructureExportDataFile.h"

#include "OvxComponents/Edits.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

TfrmEditFieldStructureExportDataFile::TfrmEditFieldStructureExportDataFile(QObject *owner, TOraSession *session,
                                                                           const QString &schema)
    : TDlgBaseForm(owner, session, schema)
{
}

void TfrmEditFieldStructureExportDataFile::CreateComponents()
{
    TDlgBaseForm::CreateComponents();
    setObjectName(QStringLiteral("frmEditFieldStructureExportDataFile"));
    GroupBox1 = new TGroupBox(this, this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->SetCaption(QStringLiteral("Тип и длина поля"));
    GroupBox1->SetAlign(alTop);
    GroupBox1->SetHeight(240);
    auto *typeLabel = new TLabel(this, GroupBox1);
    typeLabel->setObjectName(QStringLiteral("lblFieldType"));
    typeLabel->SetCaption(QStringLiteral("Тип"));
    typeLabel->SetAlign(alTop);
    cbFieldType = new TComboBox(this, GroupBox1);
    cbFieldType->setObjectName(QStringLiteral("cbFieldType"));
    cbFieldType->SetStyle(csDropDownList);
    cbFieldType->Items()->Add(QStringLiteral("N"));
    cbFieldType->Items()->Add(QStringLiteral("C"));
    // The type cannot be picked by the user; only SetFieldType sets it.
    cbFieldType->SetEnabled(false);
    cbFieldType->SetAlign(alTop);
    typeLabel->SetFocusControl(cbFieldType);

    pcLength = new TPageControl(this, GroupBox1);
    pcLength->setObjectName(QStringLiteral("pcLength"));
    pcLength->SetAlign(alClient);
    tsNumber = new TTabSheet(this);
    tsNumber->setObjectName(QStringLiteral("tsNumber"));
    tsNumber->SetPageControl(pcLength);
    // With both tabs hidden, the user cannot switch pages; SetFieldType selects the page through
    // SetActivePageIndex.
    tsNumber->SetTabVisible(false);
    auto *digits = new TLabel(this, tsNumber);
    digits->setObjectName(QStringLiteral("lblDigits"));
    digits->SetCaption(QStringLiteral("Количество знаков от \",\""));
    digits->SetAlign(alTop);
    // Puts a label named "lbl" plus the edit's name above each spin edit, and focuses the edit
    // when its label is used.
    const auto spin = [this](const char *name, const QString &caption, int min, int max, int value) {
        auto *label = new TLabel(this, tsNumber);
        label->setObjectName(QStringLiteral("lbl") + QLatin1String(name));
        label->SetCaption(caption);
        label->SetAlign(alTop);
        auto *edit = new TSpinEdit(this, tsNumber);
        edit->setObjectName(QLatin1String(name));
        edit->SetMinValue(min);
        edit->SetMaxValue(max);
        edit->SetValue(value);
        edit->SetReadOnly(true);
        edit->SetAlign(alTop);
        label->SetFocusControl(edit);
        return edit;
    };
    // Digits before the comma range from 1 to 15 and start at 1; digits after range from 0 to 20
    // and start at 0.
    spedNumBefore = spin("spedNumBefore", QStringLiteral("до:"), 1, 15, 1);
    spedNumAfter = spin("spedNumAfter", QStringLiteral("после:"), 0, 20, 0);

    tsChar = new TTabSheet(this);
    tsChar->setObjectName(QStringLiteral("tsChar"));
    tsChar->SetPageControl(pcLength);
    tsChar->SetTabVisible(false);
    auto *chars = new TLabel(this, tsChar);
    chars->setObjectName(QStringLiteral("lblCharLength"));
    chars->SetCaption(QStringLiteral("Количество символов"));
    chars->SetAlign(alTop);
    edCharLength = new TNumberEdit(this, tsChar);
    edCharLength->setObjectName(QStringLiteral("edCharLength"));
    // Three characters are enough for the largest count accepted on exit, 255.
    edCharLength->SetMaxLength(3);
    edCharLength->SetReadOnly(true);
    edCharLength->SetAlign(alTop);
    chars->SetFocusControl(edCharLength);
    edCharLength->OnEnter = TNotifyEvent(this, &TfrmEditFieldStructureExportDataFile::edCharLengthEnter);
    edCharLength->OnExit = TNotifyEvent(this, &TfrmEditFieldStructureExportDataFile::edCharLengthExit);

    auto *descTitle = new TLabel(this, this);
    descTitle->setObjectName(QStringLiteral("lblFieldDesc"));
    descTitle->SetCaption(QStringLiteral("Описание"));
    descTitle->SetAlign(alTop);
    memFieldDesc = new TMemo(this, this);
    memFieldDesc->setObjectName(QStringLiteral("memFieldDesc"));
    memFieldDesc->SetMaxLength(240);
    memFieldDesc->SetScrollBars(ssVertical);
    memFieldDesc->SetAlign(alClient);
    descTitle->SetFocusControl(memFieldDesc);
    chbToExport = new TCheckBox(this, this);
    chbToExport->setObjectName(QStringLiteral("chbToExport"));
    chbToExport->SetCaption(QStringLiteral("Добавить в файл выгрузки"));
    chbToExport->SetAlign(alBottom);
    // Keeps at least 380 by 520 pixels, or the base form's size if that is larger.
    SetWidth(std::max(Width(), 380));
    SetHeight(std::max(Height(), 520));
}

void TfrmEditFieldStructureExportDataFile::SetFieldType(const QString &type)
{
    // Matching is exact and case-sensitive, so "n" gives -1. With -1 the combo is cleared and the
    // page shown before stays active.
    const int index = type == QLatin1String("N") ? 0 : type == QLatin1String("C") ? 1 : -1;
    cbFieldType->SetItemIndex(index);
    if (index >= 0)
        pcLength->SetActivePageIndex(index);
}

// The editor speaks the user's language, as the layout list does.
void TfrmEditFieldStructureExportDataFile::SetCaptions()
{
    TDlgBaseForm::SetCaptions();
    TranslateComponent(this, 4);
}

QString TfrmEditFieldStructureExportDataFile::LengthText() const
{
    // Every index except 1, including -1, produces the number form. For example, 12 before and 3
    // after gives "12, 3"; 12 before and 0 after gives "12".
    if (cbFieldType->ItemIndex() == 1)
        return edCharLength->Text();
    const QString before = QString::number(spedNumBefore->Value());
    return spedNumAfter->Value() == 0 ? before : before + QStringLiteral(", ") + QString::number(spedNumAfter->Value());
}

void TfrmEditFieldStructureExportDataFile::edCharLengthEnter(QObject *)
{
    // Remembers the text at entry so the exit handler can put it back.
    m_enteredLength = edCharLength->Text();
}

void TfrmEditFieldStructureExportDataFile::edCharLengthExit(QObject *)
{
    bool ok = false;
    // Only a text that parses as an integer outside 0..255 is replaced. For example, "300" is
    // restored to the entry text, while " 42 " and "abc" are left as typed.
    const int value = edCharLength->Text().trimmed().toInt(&ok);
    if (ok && (value > 255 || value < 0))
        edCharLength->SetText(m_enteredLength);
}

void TfrmEditFieldStructureExportDataFile::ActionList1Update(TAction *action, bool &handled)
{
    TDlgBaseForm::ActionList1Update(action, handled);
    // Runs on each action update after the base handling; a description of spaces alone still
    // counts as text.
    OkBtn->SetEnabled(!memFieldDesc->Text().isEmpty());
}
