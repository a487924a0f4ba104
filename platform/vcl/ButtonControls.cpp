#include "vcl/StdCtrls.h"

#include "vcl/ActnList.h"
#include "vcl/Forms.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

// --- Buttons -----------------------------------------------------------------

TButtonControl::TButtonControl(QObject *owner)
    : TWinControl(owner)
{
}

void TButtonControl::ApplyCaption(const QString &caption)
{
    if (auto *button = qobject_cast<QAbstractButton *>(Widget()))
        button->setText(caption);
}

TCheckBox::TCheckBox(QObject *owner, TWinControl *parent)
    : TButtonControl(owner)
{
    auto *box = new QCheckBox;
    box->resize(97, 17);
    SetWidget(box);
    connect(box, &QCheckBox::clicked, this, [this] {
        if (!m_changing)
            RunUserEvent([this] { TControl::Click(); });
    });
    SetTabStop(true);
    SetParent(parent);
}

TCheckBoxState TCheckBox::State() const
{
    auto *box = qobject_cast<QCheckBox *>(Widget());
    if (!box)
        return cbUnchecked;
    switch (box->checkState()) {
    case Qt::Checked: return cbChecked;
    case Qt::PartiallyChecked: return cbGrayed;
    default: return cbUnchecked;
    }
}

void TCheckBox::SetState(TCheckBoxState state)
{
    auto *box = qobject_cast<QCheckBox *>(Widget());
    if (!box || state == State())
        return;
    m_changing = true;
    box->setCheckState(state == cbChecked ? Qt::Checked : state == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    m_changing = false;
    TControl::Click();
}

void TCheckBox::Click()
{
    if (!Enabled())
        return;
    TCheckBoxState next = cbChecked;
    if (State() == cbChecked)
        next = m_allowGrayed ? cbGrayed : cbUnchecked;
    else if (State() == cbGrayed)
        next = cbUnchecked;
    SetState(next);
}

void TCheckBox::ActionChanged()
{
    TButtonControl::ActionChanged();
    auto *box = qobject_cast<QCheckBox *>(Widget());
    if (!Action() || !box)
        return;
    m_changing = true;
    box->setChecked(Action()->Checked());
    m_changing = false;
}

TRadioButton::TRadioButton(QObject *owner, TWinControl *parent)
    : TButtonControl(owner)
{
    auto *button = new QRadioButton;
    button->resize(113, 17);
    SetWidget(button);
    connect(button, &QRadioButton::clicked, this, [this] {
        if (!m_changing)
            RunUserEvent([this] { TControl::Click(); });
    });
    SetTabStop(true);
    SetParent(parent);
}

bool TRadioButton::Checked() const
{
    auto *button = qobject_cast<QRadioButton *>(Widget());
    return button && button->isChecked();
}

void TRadioButton::SetChecked(bool checked)
{
    auto *button = qobject_cast<QRadioButton *>(Widget());
    if (!button || checked == button->isChecked())
        return;
    m_changing = true;
    if (!checked) {
        // Qt refuses to uncheck an exclusive radio button directly.
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    } else {
        button->setChecked(true);
    }
    m_changing = false;
    if (checked)
        TControl::Click();
}

void TRadioButton::Click()
{
    if (Enabled())
        SetChecked(true);
}

TButton::TButton(QObject *owner, TWinControl *parent)
    : TButtonControl(owner)
{
    auto *button = new QPushButton;
    button->resize(75, 25);
    button->setAutoDefault(false);
    SetWidget(button);
    connect(button, &QPushButton::clicked, this, [this] { RunUserEvent([this] { Click(); }); });
    SetTabStop(true);
    SetParent(parent);
}

void TButton::SetDefault(bool isDefault)
{
    m_default = isDefault;
    if (auto *button = qobject_cast<QPushButton *>(Widget()))
        button->setDefault(isDefault);
}

void TButton::Click()
{
    if (!Enabled())
        return;
    TCustomForm *form = GetParentForm(this);
    if (!form) {
        TButtonControl::Click();
        return;
    }
    form->BeginModalDefer();
    try {
        form->SetModalResult(m_modalResult);
        TButtonControl::Click();
    } catch (...) {
        form->EndModalDefer();
        throw;
    }
    form->EndModalDefer();
}
