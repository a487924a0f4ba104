#pragma once
// Money amounts in Russian words for printed documents: the integer part in
// words with the unit word in the form the number requires, the fraction in
// digits with its own unit word, and the rouble and kopeck words alone.
//
// A unit text may be a form text ("рубл|ь|я|ей": stem and the endings for
// numbers ending in 1, in 2 to 4, and all others) and may carry a gender
// marker: "(F)" or "(Ж)" feminine, "(U)" or "(С)" neuter, anything else
// masculine. The marker is cut out of the text before it is used.
//
// Linking this module into a deliverable also makes the process's short date
// format upper case with a four-digit year, once, when the deliverable loads
// (see ForceFourDigitYear).

#include "rtl/Currency.h"

#include <QString>

// Gender of a unit word.
enum : int { GenderMasculine = 0, GenderFeminine = 1, GenderNeuter = 2 };

// «Сто двадцать один рубль 50 коп.»: words, first letter upper-cased.
QString AmountInWords(int decimals, const QString &unitText, const QString &fractionUnitText, long double value);
// «1234 (одна тысяча двести тридцать четыре) руб. 50 коп.»: nothing upper-cased.
QString AmountInDigitsAndWords(int decimals, const QString &unitText, const QString &fractionUnitText,
                               long double value);
// "рубль", "рубля" or "рублей" for the integer part of the amount.
QString RoublesWord(TCurrency amount);
// The kopeck word for the kopecks of the amount (rounded to 2 decimals);
// caseFlag 1 gives the accusative "копейку" where the number ends in 1.
QString KopecksWord(quint8 caseFlag, TCurrency amount);

// The inner steps.
QString IntegerInWords(const QString &numberText, quint8 gender);
QString GroupInWords(const QString &groupDigits, quint8 gender);
QString PickWordForm(const QString &formText, quint8 formIndex);
int WordFormIndex(const QString &digits);
int TakeGenderMarker(QString &unitText);

// The short date format rule: upper case, four "Y" in a row from the first
// "Y", or the separator and "YYYY" appended when there is no year.
QString FourDigitYearFormat(const QString &shortDateFormat, QChar dateSeparator);
// Applies that rule to the process's short date format; errors are swallowed.
void ForceFourDigitYear();
