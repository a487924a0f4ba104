#include "vcl/Buttons.h"

#include "vcl/StdCtrls.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

QPixmap FirstGlyph(const QPixmap &glyph, int numGlyphs)
{
    if (glyph.isNull() || numGlyphs <= 1)
        return glyph;
    return glyph.copy(0, 0, glyph.width() / numGlyphs, glyph.height());
}

// --- TBitBtn -----------------------------------------------------------------

TBitBtn::TBitBtn(QObject *owner, TWinControl *parent)
    : TButton(owner, parent)
{
}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    m_kind = kind;
    struct KindInfo {
        const char *caption;
        TModalResult result;
        bool isDefault;
        bool isCancel;
        QStyle::StandardPixmap icon;
    };
    static const KindInfo kinds[] = {
        {"", mrNone, false, false, QStyle::SP_CustomBase},
        {"OK", mrOk, true, false, QStyle::SP_DialogOkButton},
        {"Cancel", mrCancel, false, true, QStyle::SP_DialogCancelButton},
        {"&Help", mrNone, false, false, QStyle::SP_DialogHelpButton},
        {"&Yes", mrYes, true, false, QStyle::SP_DialogYesButton},
        {"&No", mrNo, false, true, QStyle::SP_DialogNoButton},
        {"&Close", mrNone, false, false, QStyle::SP_DialogCloseButton},
        {"Abort", mrAbort, false, false, QStyle::SP_DialogAbortButton},
        {"&Retry", mrRetry, false, false, QStyle::SP_DialogRetryButton},
        {"&Ignore", mrIgnore, false, false, QStyle::SP_DialogIgnoreButton},
        {"&All", mrAll, false, false, QStyle::SP_DialogApplyButton},
    };
    const KindInfo &info = kinds[kind];
    if (kind == bkCustom)
        return;
    SetModalResult(info.result);
    if (info.isDefault)
        SetDefault(true);
    if (info.isCancel)
        SetCancel(true);
    if (Caption().isEmpty())
        SetCaption(QString::fromLatin1(info.caption));
    if (m_glyph.isNull()) {
        if (auto *button = qobject_cast<QPushButton *>(Widget()))
            button->setIcon(button->style()->standardIcon(info.icon));
    }
}

void TBitBtn::SetGlyph(const QPixmap &glyph)
{
    m_glyph = glyph;
    applyGlyph();
}

void TBitBtn::SetNumGlyphs(int count)
{
    m_numGlyphs = std::clamp(count, 1, 4);
    applyGlyph();
}

void TBitBtn::applyGlyph()
{
    if (auto *button = qobject_cast<QPushButton *>(Widget())) {
        const QPixmap image = FirstGlyph(m_glyph, m_numGlyphs);
        button->setIcon(image.isNull() ? QIcon() : QIcon(image));
        if (!image.isNull())
            button->setIconSize(image.size());
    }
}

// --- TSpeedButton ------------------------------------------------------------

TSpeedButton::TSpeedButton(QObject *owner, TWinControl *parent)
    : TControl(owner)
{
    auto *button = new QToolButton;
    button->resize(23, 22);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SetWidget(button);
    connect(button, &QToolButton::clicked, this, [this] { RunUserEvent([this] { Click(); }); });
    SetParent(parent);
}

void TSpeedButton::ApplyCaption(const QString &caption)
{
    if (auto *button = qobject_cast<QToolButton *>(Widget())) {
        button->setText(caption);
        button->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    }
    ApplyHint();
}

void TSpeedButton::ApplyHint()
{
    if (QWidget *button = Widget())
        button->setToolTip(Hint().isEmpty() ? StripHotkey(Caption()) : Hint());
}

void TSpeedButton::SetGlyph(const QPixmap &glyph)
{
    m_glyph = glyph;
    applyGlyph();
}

void TSpeedButton::SetNumGlyphs(int count)
{
    m_numGlyphs = std::clamp(count, 1, 4);
    applyGlyph();
}

void TSpeedButton::applyGlyph()
{
    if (auto *button = qobject_cast<QToolButton *>(Widget())) {
        const QPixmap image = FirstGlyph(m_glyph, m_numGlyphs);
        button->setIcon(image.isNull() ? QIcon() : QIcon(image));
        if (!image.isNull())
            button->setIconSize(image.size());
    }
}

void TSpeedButton::SetFlat(bool flat)
{
    m_flat = flat;
    if (auto *button = qobject_cast<QToolButton *>(Widget()))
        button->setAutoRaise(flat);
}

void TSpeedButton::SetGroupIndex(int index)
{
    m_groupIndex = index;
    if (auto *button = qobject_cast<QToolButton *>(Widget()))
        button->setCheckable(index > 0);
}

void TSpeedButton::SetDown(bool down)
{
    if (down == m_down)
        return;
    if (!down && m_groupIndex > 0 && !m_allowAllUp)
        return;
    m_down = down;
    if (auto *button = qobject_cast<QToolButton *>(Widget())) {
        button->setCheckable(m_groupIndex > 0);
        button->setChecked(down);
    }
    if (!down || m_groupIndex == 0 || !Parent())
        return;
    for (const auto &control : Parent()->ControlList()) {
        auto *other = qobject_cast<TSpeedButton *>(control.data());
        if (other && other != this && other->GroupIndex() == m_groupIndex && other->Down()) {
            other->m_down = false;
            if (auto *button = qobject_cast<QToolButton *>(other->Widget()))
                button->setChecked(false);
        }
    }
}

void TSpeedButton::Click()
{
    if (!Enabled())
        return;
    if (m_groupIndex > 0)
        SetDown(m_allowAllUp ? !m_down : true);
    TControl::Click();
}
