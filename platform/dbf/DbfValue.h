#pragma once
// How values are spelled in the columns of a dBase table. Numbers are written
// right-aligned, with exactly the column's decimals, rounded half away from
// zero, with '.' as the decimal point whatever the process locale; dates as
// YYYYMMDD. Each function fills `out` (the column's `width` bytes) only when it
// returns Ok.

#include <QDate>
#include <QStringView>
#include <QtGlobal>

enum class TDbfValueResult {
    Ok,
    TooWide,    // the value needs more characters than the column has
    NotANumber, // not a number (text that does not parse, NaN, infinity)
    OutOfRange, // a date outside the years 1 to 9999
};

// A floating value. The value is rounded as its shortest decimal form reads
// (1.005 at two decimals gives "1.01"), not as the binary fraction lies.
TDbfValueResult FormatDbfFloat(double value, int width, int decimals, char *out);

// An integer value; decimals are written as zeros.
TDbfValueResult FormatDbfInteger(qint64 value, int width, int decimals, char *out);

// A number given as text: an optional sign, digits, and an optional decimal
// part after '.' or ','; spaces around it are ignored. Such text is rounded
// exactly as written. Other text the C locale reads as a number ("1e3") goes
// through FormatDbfFloat.
TDbfValueResult FormatDbfNumberText(QStringView text, int width, int decimals, char *out);

// A date as 8 bytes YYYYMMDD. The date must be valid.
TDbfValueResult FormatDbfDate(QDate date, char *out);

// Reads a date text: "YYYYMMDD", ISO "YYYY-MM-DD" or "DD.MM.YYYY", each
// optionally followed by a time, which is dropped. Invalid QDate otherwise.
QDate ParseDbfDateText(QStringView text);
