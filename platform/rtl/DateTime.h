#pragma once
// Dates and times: the Delphi TDateTime number (days since 1899-12-30, the
// fraction being the time of day; 0 means "no date"), date arithmetic the
// reports use, and date texts as FormatDateTime writes them and StrToDate
// reads them, against the process-wide format settings.

#include "rtl/FormatSettings.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// Days since 1899-12-30 plus the time as a fraction of a day. Before that
// day the number is negative and the fraction still counts forward
// (-1.25 is 1899-12-29 06:00). A null QDateTime gives 0.
double DateTimeToDouble(const QDateTime &dt);
double DateToDouble(const QDate &d);
double TimeToDouble(const QTime &t); // the fraction only
// The local date and time of a number, to the millisecond; 0 gives a null
// QDateTime (the absent date).
QDateTime DoubleToDateTime(double value);

// The local date-time of a date and a time of day, the same value as
// QDateTime(date, time). Making one looks into the time zone (the C library
// rereads it for each), which costs far more than the rest of a data-set
// read, so the values made last are remembered: a walk over many records of
// a few thousand distinct dates looks into the zone once per date.
QDateTime LocalDateTime(const QDate &date, const QTime &time);

QDateTime Now();
QDateTime Date();  // today at 00:00
QDateTime IncMonth(const QDateTime &dt, int months = 1); // day clipped to the month's end
QDate IncMonth(const QDate &d, int months = 1);
QDateTime StartOfTheMonth(const QDateTime &dt);  // first day 00:00:00.000
QDateTime EndOfTheMonth(const QDateTime &dt);    // last day 23:59:59.999

// FormatDateTime(fmt, dt). Specifiers (any letter case):
//   c       ShortDateFormat, then LongTimeFormat unless the time is 00:00:00
//   d dd    day; ddd dddd short/long day name; ddddd ShortDateFormat; dddddd LongDateFormat
//   m mm    month (minutes when it follows h or hh); mmm short month name;
//   mmmm    long month name, in the genitive form when a day (d or dd) came
//           before it in the same format ("d mmmm yyyy" -> "1 января 2026")
//   yy yyyy year; h hh hour (12-hour when am/pm, a/p or ampm is in the format);
//   n nn    minute; s ss second; z zzz millisecond;
//   t tt    ShortTimeFormat / LongTimeFormat;
//   am/pm a/p ampm   the half of the day (ampm: TimeAMString/TimePMString)
//   /  :    DateSeparator / TimeSeparator
//   '...' "..."  literal text; any other character stands for itself.
// An empty format means "c". A null QDateTime is day 0, 1899-12-30.
QString FormatDateTime(const QString &fmt, const QDateTime &dt);
QString FormatDateTime(const QString &fmt, const QDateTime &dt, const TFormatSettings &settings);

// The month name after a day number: "января" in Russian, "January" in English.
QString GenitiveMonthName(int month, const TFormatSettings &settings = FormatSettings());

QString DateToStr(const QDate &d);
QString DateToStr(const QDateTime &dt);
QString DateTimeToStr(const QDateTime &dt);
QString DateTimeToStr(const QDateTime &dt, const TFormatSettings &settings);
QString TimeToStr(const QTime &t);

// Reading dates: numbers separated by DateSeparator, in the order of
// ShortDateFormat (day-month-year, month-day-year or year-month-day); a missing
// year is the current one; a two-digit year falls within
// TwoDigitYearCenturyWindow years before now. Times: h[:n[:s[.zzz]]] with
// TimeSeparator and an optional AM/PM. Blanks around are allowed.
// EConvertError "'<s>' is not a valid date" / "... valid time" / "... valid
// date and time".
QDate StrToDate(const QString &s);
QDate StrToDate(const QString &s, const TFormatSettings &settings);
bool TryStrToDate(const QString &s, QDate &value);
bool TryStrToDate(const QString &s, QDate &value, const TFormatSettings &settings);
QTime StrToTime(const QString &s);
bool TryStrToTime(const QString &s, QTime &value);
bool TryStrToTime(const QString &s, QTime &value, const TFormatSettings &settings);
QDateTime StrToDateTime(const QString &s);
QDateTime StrToDateTime(const QString &s, const TFormatSettings &settings);
bool TryStrToDateTime(const QString &s, QDateTime &value);
bool TryStrToDateTime(const QString &s, QDateTime &value, const TFormatSettings &settings);
