#include "vcl/StdCtrls.h"

#include <QEvent>
#include <QLabel>

namespace {

Qt::Alignment toQtAlignment(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

// --- Labels ------------------------------------------------------------------

TCustomLabel::TCustomLabel(QObject *owner, TWinControl *parent)
    : TControl(owner)
{
    auto *widget = new QLabel;
    widget->setAlignment(toQtAlignment(m_alignment));
    widget->resize(65, 13);
    SetWidget(widget);
    SetParent(parent);
}

QLabel *TCustomLabel::label() const { return qobject_cast<QLabel *>(Widget()); }

void TCustomLabel::ApplyCaption(const QString &caption)
{
    QLabel *l = label();
    if (!l)
        return;
    // The same text again changes nothing: no new size, no new layout (a
    // label under a list gets its caption anew at each move of the list).
    const QString text = StripHotkey(caption);
    if (text == l->text() && m_fitted)
        return;
    l->setText(text);
    m_fitted = true;
    m_sizePending = false;
    if (!sizesToText())
        return;
    // Measuring the text is the dearest part of a new caption. A label hidden
    // in a shown window (a collapsed panel under a list whose every move sets
    // it) is measured when it is shown or its size is used.
    if (!l->isVisible() && l->window()->isVisible()) {
        m_sizePending = true;
        return;
    }
    l->resize(l->sizeHint());
}

bool TCustomLabel::sizesToText() const { return m_autoSize && !m_wordWrap && Align() == alNone; }

void TCustomLabel::SettleSize() const
{
    if (!m_sizePending)
        return;
    m_sizePending = false;
    QLabel *l = label();
    if (l && sizesToText())
        l->resize(l->sizeHint());
}

bool TCustomLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (m_sizePending && event->type() == QEvent::Show && watched == Widget())
        SettleSize();
    return TControl::eventFilter(watched, event);
}

void TCustomLabel::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    if (QLabel *l = label())
        l->setAlignment(toQtAlignment(alignment));
}

void TCustomLabel::SetWordWrap(bool wrap)
{
    SettleSize();
    m_wordWrap = wrap;
    if (QLabel *l = label())
        l->setWordWrap(wrap);
}

void TCustomLabel::SetAutoSize(bool autoSize)
{
    SettleSize();
    m_autoSize = autoSize;
    m_fitted = false;
    ApplyCaption(Caption());
}

TStaticText::TStaticText(QObject *owner, TWinControl *parent)
    : TWinControl(owner)
{
    auto *widget = new QLabel;
    widget->resize(65, 17);
    SetWidget(widget);
    SetParent(parent);
}

void TStaticText::ApplyCaption(const QString &caption)
{
    // A caption that follows a list is set at every move, mostly to the text
    // it already shows: the label is told only of a new text.
    auto *l = qobject_cast<QLabel *>(Widget());
    const QString text = StripHotkey(caption);
    if (l && l->text() != text)
        l->setText(text);
}
