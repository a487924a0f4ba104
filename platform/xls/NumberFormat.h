#pragma once
// What the layer needs to know about number format codes: whether a code
// shows dates, the codes behind the file format's built-in format numbers,
// and a rough display text for estimating column widths.

#include <QString>

// True when the code's first section shows a date or a time (d, m, y, h, s
// outside quotes, escapes and colour or locale brackets).
bool IsDateFormat(const QString &format);
// The code of a built-in format number (14 is "mm-dd-yy"); empty for
// numbers that have no fixed code. 0 gives "General".
QString BuiltinNumberFormat(int id);
// About the text a number shows under the code, for width estimates.
QString DisplayTextEstimate(double value, const QString &format);
// True when that text, for values of one sign, is never shorter for a larger
// magnitude (a fixed number of decimals, a percent, a date's own code): every
// code but General, whose shortest form may grow as a value shrinks.
bool EstimateFollowsMagnitude(const QString &format);
// The decimals a code shows of a number, as the scale of the values under it
// (a percent's two more): "#,##0.00" 2, "0.000" 3, "0.0%" 3. -1 for a code
// that shows none or no fixed count: General, whole numbers, dates, texts,
// scientific and fraction codes.
int FormatDecimals(const QString &format);
