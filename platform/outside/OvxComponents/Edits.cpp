#include "OvxComponents/Edits.h"

#include "Pelmora/Pelmora.h"
#include "rtl/Format.h"

#include <QLineEdit>
#include <QLocale>

// --- TEditPanel ------------------------------------------------------------------

TEditPanel::TEditPanel(QObject *owner, TWinControl *parent)
    : TCustomPanel(owner, parent)
{
    SetBevelOuter(bvNone);
    SetBounds(0, 0, 200, 24);
    m_delete = new TButton(this, this);
    m_delete->SetName(QStringLiteral("btnDelete"));
    m_delete->SetCaption(QStringLiteral("\u00d7"));
    m_delete->SetAlign(alRight);
    m_delete->SetWidth(22);
    m_pick = new TButton(this, this);
    m_pick->SetName(QStringLiteral("btnPick"));
    m_pick->SetCaption(QStringLiteral("..."));
    m_pick->SetAlign(alRight);
    m_pick->SetWidth(22);
    m_pick->SetHint(RusEng(QStringLiteral("Выбрать"), QStringLiteral("Choose")));
    m_delete->SetHint(RusEng(QStringLiteral("Очистить выбор"), QStringLiteral("Clear the choice")));
    for (TButton *button : {m_pick, m_delete})
        button->SetShowHint(true);
    m_memo = new TMemo(this, this);
    m_memo->SetName(QStringLiteral("memoText"));
    m_memo->SetAlign(alClient);
    m_memo->SetReadOnly(true);
    SetShowHint(true);
    m_pick->OnClick = TNotifyEvent(this, [this](QObject *) { ClickPick(); });
    m_delete->OnClick = TNotifyEvent(this, [this](QObject *) { ClickDelete(); }, &m_delete);
    ShowText();
}

void TEditPanel::SetText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // A tool tip tells about the text shown (the names of the IDs listed, say):
    // a new text drops it until its owner gives the new one.
    SetHint(QString());
    ShowText();
    OnTextChange(this);
}

void TEditPanel::SetEmptyText(const QString &text)
{
    m_emptyText = text;
    ShowText();
}

QString TEditPanel::DisplayText() const
{
    return m_text.isEmpty() ? m_emptyText : m_text;
}

bool TEditPanel::DeleteButton() const
{
    return m_delete->Visible();
}

void TEditPanel::SetDeleteButton(bool visible)
{
    m_delete->SetVisible(visible);
}

void TEditPanel::SetEnabled(bool enabled)
{
    TCustomPanel::SetEnabled(enabled);
    m_memo->SetEnabled(enabled);
    m_pick->SetEnabled(enabled);
    m_delete->SetEnabled(enabled);
}

void TEditPanel::ClickPick()
{
    if (Enabled())
        OnClick(this);
}

void TEditPanel::ClickDelete()
{
    if (!Enabled())
        return;
    bool allow = true;
    OnDeleteClick(this, allow);
    if (allow)
        SetText(QString());
}

void TEditPanel::ShowText()
{
    m_memo->SetText(DisplayText());
}

// --- TNumberEdit -----------------------------------------------------------------

TNumberEdit::TNumberEdit(QObject *owner, TWinControl *parent)
    : TEdit(owner, parent)
{
    if (QLineEdit *edit = lineEdit()) {
        QObject::connect(edit, &QLineEdit::editingFinished, this, [this] { CommitText(); });
    }
    ShowValue();
}

void TNumberEdit::SetValue(double value)
{
    if (m_clampToMaximum && m_maxValue != 0 && value > m_maxValue)
        value = m_maxValue;
    if (value < m_minValue)
        value = m_minValue;
    m_value = value;
    ShowValue();
}

void TNumberEdit::SetDisplayFormat(const QString &picture)
{
    m_displayFormat = picture;
    ShowValue();
}

void TNumberEdit::SetMaxValue(double value)
{
    m_maxValue = value;
    SetValue(m_value);
}

void TNumberEdit::SetClampToMaximum(bool clamp)
{
    m_clampToMaximum = clamp;
    SetValue(m_value);
}

void TNumberEdit::SetMinValue(double value)
{
    m_minValue = value;
    SetValue(m_value);
}

bool TNumberEdit::AcceptsChar(QChar c) const
{
    if (c.isDigit() || c.unicode() == 8)
        return true;
    if (c == QLatin1Char('.') || c == QLatin1Char(','))
        return m_decimals > 0 && !Text().contains(QLatin1Char('.')) && !Text().contains(QLatin1Char(','));
    return c == QLatin1Char('-') && m_minValue < 0 && !Text().contains(QLatin1Char('-'));
}

bool TNumberEdit::DoKeyPress(QChar &ch)
{
    if (TEdit::DoKeyPress(ch))
        return true;
    if (ch.isNull())
        return true;
    return !AcceptsChar(ch);
}

void TNumberEdit::CommitText()
{
    QString text = Text().trimmed();
    text.remove(QLatin1Char(' ')).remove(QChar(0x00a0)).remove(QLatin1Char('%'));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    m_editing = false;
    if (ok)
        SetValue(value);
    else
        ShowValue();
}

void TNumberEdit::ShowValue()
{
    const QString picture = m_editing && !m_editFormat.isEmpty() ? m_editFormat : m_displayFormat;
    SetText(picture.isEmpty() ? FloatToStr(m_value) : FormatFloat(picture, m_value));
}

// --- TPlainEdit ------------------------------------------------------------------

TPlainEdit::TPlainEdit(QObject *owner, TWinControl *parent)
    : TEdit(owner, parent)
{
}

void TPlainEdit::SetEmptyText(const QString &text)
{
    m_emptyText = text;
    if (QLineEdit *edit = lineEdit())
        edit->setPlaceholderText(text);
}
