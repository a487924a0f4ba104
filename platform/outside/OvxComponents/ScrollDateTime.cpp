#include "OvxComponents/ScrollDateTime.h"

#include "Pelmora/Pelmora.h"
#include "vcl/ComCtrls.h"
#include "vcl/Layouts.h"
#include "vcl/StdCtrls.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLayout>

#include <algorithm>

namespace {

// The gap between the scroller's parts.
constexpr int kCloseSpacing = 2;

int MonthsOf(TScrollPeriod period)
{
    switch (period) {
    case TScrollPeriod::Month:
        return 1;
    case TScrollPeriod::Quarter:
        return 3;
    case TScrollPeriod::Year:
        return 12;
    case TScrollPeriod::Day:
        break;
    }
    return 0;
}

bool IsMonthEnd(const QDate &date)
{
    return date.day() == date.daysInMonth();
}

// The first panel around the control whose width the control's own width
// follows from (one aligned left or right): the controls between fill it
// (client, top or bottom aligned). None when the chain has no such panel.
TControl *WidthHost(TControl *control, int &overhead)
{
    overhead = 0;
    for (TControl *c = control; c && c->Parent(); c = c->Parent()) {
        const TAlign align = c->Align();
        if (align == alLeft || align == alRight)
            return c == control ? nullptr : c;
        if (align != alClient && align != alTop && align != alBottom)
            return nullptr;
        // A group box sets the margins of its frame and title when polished.
        QWidget *parent = c->Parent()->Widget();
        parent->ensurePolished();
        overhead += parent->width() - parent->contentsRect().width();
    }
    return nullptr;
}

} // namespace

void ScrollRange(QDateTime &begin, QDateTime &end, TScrollPeriod period, int count)
{
    if (period == TScrollPeriod::Day) {
        begin = begin.addDays(count);
        end = end.addDays(count);
        return;
    }
    const int months = MonthsOf(period) * count;
    const bool monthEnd = IsMonthEnd(end.date());
    begin = begin.addMonths(months);
    QDate endDate = end.date().addMonths(months);
    if (monthEnd)
        endDate = QDate(endDate.year(), endDate.month(), endDate.daysInMonth());
    end = QDateTime(endDate, end.time());
}

void CalendarRange(QDateTime &begin, QDateTime &end, TScrollPeriod period)
{
    const QDate start = begin.date();
    QDate first = start;
    QDate last = start;
    switch (period) {
    case TScrollPeriod::Day:
        break;
    case TScrollPeriod::Month:
        first = QDate(start.year(), start.month(), 1);
        last = first.addMonths(1).addDays(-1);
        break;
    case TScrollPeriod::Quarter:
        first = QDate(start.year(), (start.month() - 1) / 3 * 3 + 1, 1);
        last = first.addMonths(3).addDays(-1);
        break;
    case TScrollPeriod::Year:
        first = QDate(start.year(), 1, 1);
        last = QDate(start.year(), 12, 31);
        break;
    }
    begin = QDateTime(first, QTime(0, 0));
    end = QDateTime(last, QTime(23, 59, 59));
}

TScrollDateTime::TScrollDateTime(QObject *owner, TWinControl *parent)
    : TCustomPanel(owner, parent)
{
    SetBevelOuter(bvNone);
    SetBounds(0, 0, 430, 28);
    m_prior = new TButton(this, this);
    m_prior->SetName(QStringLiteral("btnPrior"));
    m_prior->SetCaption(QStringLiteral("<"));
    m_beginPicker = new TDateTimePicker(this, this);
    m_beginPicker->SetName(QStringLiteral("dtpBegin"));
    m_endPicker = new TDateTimePicker(this, this);
    m_endPicker->SetName(QStringLiteral("dtpEnd"));
    m_next = new TButton(this, this);
    m_next->SetName(QStringLiteral("btnNext"));
    m_next->SetCaption(QStringLiteral(">"));
    m_prior->SetHint(RusEng(QStringLiteral("Предыдущий период"), QStringLiteral("Previous period")));
    m_next->SetHint(RusEng(QStringLiteral("Следующий период"), QStringLiteral("Next period")));
    for (TButton *arrow : {m_prior, m_next})
        arrow->SetShowHint(true);
    m_periodBox = new TComboBox(this, this);
    m_periodBox->SetName(QStringLiteral("cbPeriod"));
    m_periodBox->SetStyle(csDropDownList);
    // The report windows give the scroller a row of a 450-pixel panel: the
    // arrows are narrow buttons, the parts sit close together, the pickers
    // take the room their dates need (SetFormat) and the period list that of
    // its longest word, so every word of the list reads whole. Where the row
    // still needs more, the panel holding it is widened (WidenHostToFit).
    for (TButton *arrow : {m_prior, m_next}) {
        QWidget *button = arrow->Widget();
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QLatin1Char('>')) + 10);
    }
    if (auto *box = qobject_cast<QComboBox *>(m_periodBox->Widget()))
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QVBoxLayout *column = SetColumnLayout(this, 0);
    QHBoxLayout *row = MakeRow({m_prior, m_beginPicker, m_endPicker, m_next, m_periodBox});
    row->setSpacing(kCloseSpacing);
    row->addStretch(1);
    column->addLayout(row);
    ApplyTexts();

    const QDate today = QDate::currentDate();
    m_begin = QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0));
    m_end = QDateTime(QDate(today.year(), today.month(), today.daysInMonth()), QTime(23, 59, 59));
    SetFormat(m_format);
    ShowRange();

    m_prior->OnClick = TNotifyEvent(this, [this](QObject *) { ScrollBy(-1); });
    m_next->OnClick = TNotifyEvent(this, [this](QObject *) { ScrollBy(1); }, &m_next);
    m_periodBox->OnChange = TNotifyEvent(this, [this](QObject *) { PeriodChosen(); }, &m_periodBox);
    m_beginPicker->OnChange = TNotifyEvent(this, [this](QObject *) { PickerChanged(); }, &m_beginPicker);
    m_endPicker->OnChange = TNotifyEvent(this, [this](QObject *) { PickerChanged(); }, &m_endPicker);
}

void TScrollDateTime::ApplyTexts()
{
    const auto text = [this](int number, const TResString &res) {
        return m_sources ? m_sources->Text(number, ResStr(res)) : ResStr(res);
    };
    const int index = static_cast<int>(m_period);
    m_periodBox->SetItemsList({text(OvxSource::Day, rstrDay), text(OvxSource::Month, rstrMonth),
                               text(OvxSource::Quarter, rstrQuarter), text(OvxSource::Year, rstrYar)});
    m_periodBox->SetItemIndex(index);
    WidenHostToFit();
}

void TScrollDateTime::ShowRange()
{
    m_showing = true;
    m_beginPicker->SetDateTime(m_begin);
    m_endPicker->SetDateTime(m_end);
    m_showing = false;
}

void TScrollDateTime::PickerChanged()
{
    if (m_showing)
        return;
    m_begin = m_beginPicker->DateTime();
    m_end = m_endPicker->DateTime();
    OnChange(this);
}

void TScrollDateTime::SetDateTime1(const QDateTime &value)
{
    m_begin = value;
    ShowRange();
    OnChange(this);
}

void TScrollDateTime::SetDateTime2(const QDateTime &value)
{
    m_end = value;
    ShowRange();
    OnChange(this);
}

void TScrollDateTime::SetRange(const QDateTime &begin, const QDateTime &end)
{
    m_begin = begin;
    m_end = end;
    ShowRange();
    OnChange(this);
}

void TScrollDateTime::SetDate(const QDate &date)
{
    SetDateTime1(QDateTime(date, m_begin.time()));
}

void TScrollDateTime::SetFormat(const QString &format)
{
    m_format = format;
    // "*" stands for the time separator in the system's formats.
    QString shown = format;
    shown.replace(QLatin1Char('*'), QLatin1Char(':'));
    for (TDateTimePicker *picker : {m_beginPicker, m_endPicker}) {
        picker->SetFormat(shown);
        // Qt keeps the size a date edit computed for its former format; a
        // new special text (the same one) drops it, and asking for the size
        // hint again renews the minimum the layout reads with it.
        if (auto *edit = qobject_cast<QDateTimeEdit *>(picker->Widget())) {
            edit->setSpecialValueText(edit->specialValueText());
            (void)edit->sizeHint();
            edit->updateGeometry();
        }
    }
    WidenHostToFit();
}

void TScrollDateTime::WidenHostToFit()
{
    int overhead = 0;
    TControl *host = WidthHost(this, overhead);
    if (!host)
        return;
    // The row's sizes as they are now, not as the layout cached them.
    if (QLayout *layout = Widget()->layout()) {
        layout->invalidate();
        layout->activate();
    }
    const int needed = Widget()->minimumSizeHint().width() + overhead;
    if (host->Width() < needed)
        host->SetWidth(needed);
}

void TScrollDateTime::SetPeriod(TScrollPeriod period)
{
    m_period = period;
    m_periodBox->SetItemIndex(static_cast<int>(period));
}

void TScrollDateTime::PeriodChosen()
{
    m_period = static_cast<TScrollPeriod>(qMax(0, m_periodBox->ItemIndex()));
    // The user's choice of a period shows that whole calendar period, the one
    // holding the current start, so that the arrows then step by it.
    CalendarRange(m_begin, m_end, m_period);
    ShowRange();
    OnChange(this);
}

void TScrollDateTime::ScrollBy(int count)
{
    ScrollRange(m_begin, m_end, m_period, count);
    ShowRange();
    OnChange(this);
}

void TScrollDateTime::SetSourceReference(TOvxSourcesReference *reference)
{
    m_sources = reference;
    ApplyTexts();
}

void TScrollDateTime::SetSourceReferenceObject(QObject *object)
{
    SetSourceReference(qobject_cast<TOvxSourcesReference *>(object));
}
