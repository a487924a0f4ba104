#pragma once
// Oracle's format models of TO_CHAR and TO_DATE, read element by element.
//
// Dates: DD, MM, YYYY, YY, HH24, HH (12-hour), MI, SS, MONTH, MON, DY with
// Russian names (MONTH nominative, "ЯНВАРЬ"; MON "ЯНВ"; DY "ПН"), spelt in the
// case of the element ("MONTH" upper, "Month" capitalised, "month" lower) and
// MONTH padded to the longest name unless FM is given; quoted "literal text";
// the punctuation - / , . ; : and blanks. FM switches the padding and the
// leading zeros of DD, MM, HH24, HH, MI and SS off (and on again).
// Numbers: 9, 0, "." and "," with FM: "999,990.00" gives "   1,234.50" (the
// width of the model and a blank for the sign), "FM999,990.99" gives "1,234.5". A value wider than the model
// gives "#" in every position.
// Any other element is an error naming it. Errors are returned in `error`,
// which the SQL functions report as the statement's error.

#include <QDateTime>
#include <QString>

QString OraFormatDate(const QDateTime &value, const QString &format, QString &error);
QString OraFormatNumber(double value, const QString &format, QString &error);
// Reads `text` by the model; an invalid QDateTime with `error` set when it does not match.
// Fields the model leaves out are taken as Oracle does: the current year and
// month, the first day, midnight.
QDateTime OraParseDate(const QString &text, const QString &format, QString &error);
