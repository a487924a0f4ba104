#pragma once
// Number texts as the Delphi run time writes and reads them, against the
// process-wide format settings (or settings given explicitly):
//   Format("%s: %.2f", {name, sum})       printf-like, Delphi's specifiers
//   FormatFloat("#,##0.00", 1234.5)        picture formats
//   FloatToStr(0.1)                         shortest text, 15 significant digits
//   StrToInt / StrToFloat (+ Def, Try)      reading back, EConvertError on failure
//
// Floating-point values are first taken to 15 significant decimal digits and
// then rounded half away from zero to the digits shown, so 1.005 shows as
// 1.01 with two decimals, as a person reading the number expects.

#include "rtl/Currency.h"
#include "rtl/FormatSettings.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

// Format(fmt, args): "%" [index ":"] ["-"] [width] ["." precision] type, where
// index, width and precision may be "*" (taken from the next argument) and
// type is one of:
//   d  decimal integer; precision = minimum digits ("%.4d" of 7 -> "0007")
//   u  unsigned decimal (a negative 32-bit integer as its unsigned value)
//   x  hexadecimal, capitals; precision = minimum digits
//   f  fixed, precision decimals (default 2)
//   e  scientific, precision significant digits (default 15): "1.2345E+003"
//   g  general: shortest of fixed and scientific, precision digits (default 15)
//   n  like f with thousands separators
//   m  money: currency string and format of the settings, CurrencyDecimals
//   s  text; precision = maximum characters
// "%%" is a percent sign. "%1:s" takes argument 1 (counting from 0); the
// arguments after it follow on from there.
// Arguments are QVariants: integers (any width) for d/u/x (a floating-point
// value is accepted when it holds a whole number), numbers for f/e/g/n/m,
// anything that reads as text for s (numbers as FloatToStr/IntToStr write
// them, dates as DateTimeToStr, Booleans as True/False, null as "").
// A mismatch raises EConvertError "Format '<fmt>' invalid or incompatible with
// argument"; too few arguments "No argument for format '<fmt>'".
QString Format(const QString &fmt, const QVariantList &args);
QString Format(const QString &fmt, const QVariantList &args, const TFormatSettings &settings);

// FormatFloat(picture, value): up to three sections "positive;negative;zero"
// (an empty or missing section falls back to the positive one, which then
// gets a leading "-" for negative values). In a section: "0" a digit always
// shown, "#" a digit shown when significant, "." the decimal separator (shown
// only when a decimal digit follows), "," anywhere before it turns thousands
// grouping on, "E+00" / "E-00" scientific with at least that many exponent
// digits, '...' and "..." literal text, any other character itself. An empty
// picture gives FloatToStr.
QString FormatFloat(const QString &picture, double value);
QString FormatFloat(const QString &picture, double value, const TFormatSettings &settings);

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// FloatToStrF(value, format, precision, digits): Delphi's FloatToStrF.
// precision: significant digits (at most 15 are meaningful); digits: decimals
// for ffFixed/ffNumber/ffCurrency, minimum exponent digits for ffGeneral and
// ffExponent.
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings &settings);

// Shortest text with up to 15 significant digits: 0.1 -> "0.1", 1e20 -> "1E20",
// 1.5e-7 -> "1.5E-7", NaN -> "NAN", infinity -> "INF" / "-INF".
QString FloatToStr(double value);
QString FloatToStr(double value, const TFormatSettings &settings);

// Up to four decimals, trailing zeros dropped: 1.5 -> "1.5" (or "1,5").
QString CurrToStr(TCurrency value);
QString CurrToStr(TCurrency value, const TFormatSettings &settings);

QString IntToStr(qint64 value);

// Decimal with optional sign, or hexadecimal with "$" or "0x". Leading blanks
// are allowed, nothing else. EConvertError "'<s>' is not a valid integer value".
int StrToInt(const QString &s);
int StrToIntDef(const QString &s, int def);
bool TryStrToInt(const QString &s, int &value);
qint64 StrToInt64(const QString &s);
bool TryStrToInt64(const QString &s, qint64 &value);

// Optional blanks around, sign, digits with the settings' decimal separator,
// optional exponent. No thousands separators. EConvertError "'<s>' is not a
// valid floating point value".
double StrToFloat(const QString &s);
double StrToFloat(const QString &s, const TFormatSettings &settings);
bool TryStrToFloat(const QString &s, double &value);
bool TryStrToFloat(const QString &s, double &value, const TFormatSettings &settings);

// "True"/"False" (any letter case) or a number (not zero is true).
// EConvertError "'<s>' is not a valid boolean value".
bool StrToBool(const QString &s);
bool TryStrToBool(const QString &s, bool &value);
