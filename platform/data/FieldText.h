#pragma once
// Text conversions of field values (internal): numbers and dates to text and
// back, and display formats, through the run time's format settings.

#include <QDateTime>
#include <QString>

namespace FieldText {

QString FloatToText(double value);
QString CurrencyToText(double value); // the money format of the settings
QString FormatFloat(const QString &picture, double value);
QString DateToText(const QDate &date);
QString TimeToText(const QTime &time);
QString DateTimeToText(const QDateTime &value);
QString FormatDateTime(const QString &picture, const QDateTime &value);

bool TextToInt64(const QString &text, qint64 &value);
bool TextToFloat(const QString &text, double &value);
bool TextToTime(const QString &text, QTime &value);
bool TextToDateTime(const QString &text, QDateTime &value);

// Delphi's TDateTime number (days since 30.12.1899; 0: no date) and back.
QDateTime DateTimeFromNumber(double days);
double DateTimeToNumber(const QDateTime &value);

} // namespace FieldText
