#pragma once
// The date-range scroller: begin and end date-times with a display format,
// and buttons that move the whole range back or forth by a period (day,
// month, quarter or year). A range that ends on the last day of a month
// keeps ending on the last day of the month it moves to.

#include "OvxComponents/OvxSources.h"
#include "vcl/ExtCtrls.h"

#include <QDateTime>

class TButton;
class TComboBox;
class TDateTimePicker;

enum class TScrollPeriod { Day = 0, Month = 1, Quarter = 2, Year = 3 };

class TScrollDateTime : public TCustomPanel {
    Q_OBJECT
    Q_PROPERTY(QString Format READ Format WRITE SetFormat)
    Q_PROPERTY(QDate Date READ Date WRITE SetDate)
    Q_PROPERTY(QObject *SourceReference READ SourceReferenceObject WRITE SetSourceReferenceObject)
public:
    explicit TScrollDateTime(QObject *owner = nullptr, TWinControl *parent = nullptr);

    QDateTime DateTime1() const { return m_begin; }
    QDateTime DateTime2() const { return m_end; }
    void SetDateTime1(const QDateTime &value);
    void SetDateTime2(const QDateTime &value);
    void SetRange(const QDateTime &begin, const QDateTime &end);
    // The begin date (for code that treats the scroller as a date control).
    QDate Date() const { return m_begin.date(); }
    void SetDate(const QDate &date);

    QString Format() const { return m_format; }
    void SetFormat(const QString &format);

    TScrollPeriod Period() const { return m_period; }
    void SetPeriod(TScrollPeriod period);
    // Moves the range by `count` periods (negative: back).
    void ScrollBy(int count);

    TOvxSourcesReference *SourceReference() const { return m_sources; }
    void SetSourceReference(TOvxSourcesReference *reference);

    TNotifyEvent OnChange;

private:
    QObject *SourceReferenceObject() const { return m_sources; }
    void SetSourceReferenceObject(QObject *object);
    void ApplyTexts();
    // Widens the panel the scroller's width follows from (the first one
    // aligned left or right around it), never narrows it, so that the whole
    // row fits: a longer date format or period word needs more room.
    void WidenHostToFit();
    void ShowRange();
    void PickerChanged();
    void PeriodChosen();

    TDateTimePicker *m_beginPicker = nullptr;
    TDateTimePicker *m_endPicker = nullptr;
    TButton *m_prior = nullptr;
    TButton *m_next = nullptr;
    TComboBox *m_periodBox = nullptr;
    QDateTime m_begin;
    QDateTime m_end;
    QString m_format = QStringLiteral("dd.MM.yyyy HH:mm:ss");
    TScrollPeriod m_period = TScrollPeriod::Month;
    QPointer<TOvxSourcesReference> m_sources;
    bool m_showing = false;
};

// The range moved by count periods (the scroller's rule, for reuse and tests).
void ScrollRange(QDateTime &begin, QDateTime &end, TScrollPeriod period, int count);
// The whole calendar period (day, month, quarter, year) holding begin's date,
// from 00:00:00 of its first day to 23:59:59 of its last.
void CalendarRange(QDateTime &begin, QDateTime &end, TScrollPeriod period);
