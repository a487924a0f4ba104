#include "ConvertUnit.h"

#include "rtl/FormatSettings.h"

#include <array>
#include <charconv>
#include <string>

namespace {

// Single digits; the stems of 1 and 2 carry their gender endings as a form
// text picked with gender + 1.
const std::array<QString, 10> kDigits = {
    QStringLiteral("ноль"),   QStringLiteral("од|ин|на|но"), QStringLiteral("дв|а|е|е"),
    QStringLiteral("три"),    QStringLiteral("четыре"),      QStringLiteral("пять"),
    QStringLiteral("шесть"),  QStringLiteral("семь"),        QStringLiteral("восемь"),
    QStringLiteral("девять"),
};

const QString kTen = QStringLiteral("десять");
const QString kTeenSuffix = QStringLiteral("надцать");
// Stems of eleven to nineteen (index 1 to 9).
const std::array<QString, 10> kTeenStems = {
    QString(),            QStringLiteral("один"), QStringLiteral("две"),  QStringLiteral("три"),
    QStringLiteral("четыр"), QStringLiteral("пят"), QStringLiteral("шест"), QStringLiteral("сем"),
    QStringLiteral("восем"), QStringLiteral("девят"),
};

// Tens 2 to 9.
const std::array<QString, 10> kTens = {
    QString(),                   QString(),
    QStringLiteral("двадцать"),  QStringLiteral("тридцать"),   QStringLiteral("сорок"),
    QStringLiteral("пятьдесят"), QStringLiteral("шестьдесят"), QStringLiteral("семьдесят"),
    QStringLiteral("восемьдесят"), QStringLiteral("девяносто"),
};

// Hundreds 1 to 9.
const std::array<QString, 10> kHundreds = {
    QString(),                   QStringLiteral("сто"),      QStringLiteral("двести"),
    QStringLiteral("триста"),    QStringLiteral("четыреста"), QStringLiteral("пятьсот"),
    QStringLiteral("шестьсот"),  QStringLiteral("семьсот"),  QStringLiteral("восемьсот"),
    QStringLiteral("девятьсот"),
};

// Names of the groups of three digits (1 thousands ... 4 trillions).
const std::array<QString, 5> kGroupNames = {
    QString(),
    QStringLiteral("тысяч|а|и|"),
    QStringLiteral("миллион||а|ов"),
    QStringLiteral("миллиард||а|ов"),
    QStringLiteral("триллион||а|ов"),
};

const QString kZero = QStringLiteral("ноль");
const QString kMinus = QStringLiteral("минус ");

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
int DigitOf(QChar c) { return c.unicode() - '0'; }

QString OneDigitWord(int digit, quint8 gender)
{
    return PickWordForm(kDigits[digit], quint8(gender + 1));
}

// The value in fixed-point notation rounded to `decimals` places, no blanks,
// "." as the decimal point whatever the locale (std::to_chars never reads it).
QString FixedText(long double value, int decimals)
{
    const int places = decimals > 0 ? decimals : 0;
    // Room for the largest long double written out in full, its sign, point and places.
    std::string buffer(size_t(4940 + places), '\0');
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, places);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

struct TSplitAmount {
    QString integerText;  // sign and integer digits
    QString fractionPart; // "50 коп." or empty
    quint8 gender = GenderMasculine;
    QString unit;         // the unit text without its marker
    // Below zero once rounded: a sign and some digit other than 0, in the
    // integer part or in the fraction.
    bool negative = false;
};

bool HasNonZeroDigit(const QString &text)
{
    for (const QChar c : text)
        if (IsDigit(c) && c != QLatin1Char('0'))
            return true;
    return false;
}

// Steps shared by the two amount functions: the fixed-point text, the
// fraction part and the unit's gender.
TSplitAmount SplitAmount(int decimals, const QString &unitText, const QString &fractionUnitText,
                         long double value, int maxLength)
{
    TSplitAmount split;
    QString text = FixedText(value, decimals);
    if (maxLength > 0)
        text.truncate(maxLength);
    split.negative = text.startsWith(QLatin1Char('-')) && HasNonZeroDigit(text);
    if (decimals > 0) {
        QString fractionUnit = fractionUnitText;
        TakeGenderMarker(fractionUnit);
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        const QString fraction = dot < 0 ? QString() : text.mid(dot + 1, decimals);
        split.fractionPart = fraction + QLatin1Char(' ') + PickWordForm(fractionUnit, quint8(WordFormIndex(fraction)));
        if (dot >= 0)
            text.truncate(dot);
    }
    split.unit = unitText;
    split.gender = quint8(TakeGenderMarker(split.unit));
    split.integerText = text;
    return split;
}

// The integer text as a whole number in digits: no leading zeros, no sign on zero.
QString PlainDigits(const QString &integerText)
{
    const bool negative = integerText.startsWith(QLatin1Char('-'));
    QString digits = negative ? integerText.mid(1) : integerText;
    while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
        digits.remove(0, 1);
    if (digits.isEmpty() || digits == QLatin1String("0"))
        return QStringLiteral("0");
    return negative ? QLatin1Char('-') + digits : digits;
}

// An amount between -1 and 0 keeps its sign, written as any other negative
// amount is: "-0" and "минус ноль". Rounded to zero it has none.
bool OnlyTheFractionIsNegative(const TSplitAmount &split)
{
    return split.negative && !HasNonZeroDigit(split.integerText);
}

QString SignedDigits(const TSplitAmount &split)
{
    return OnlyTheFractionIsNegative(split) ? QStringLiteral("-0") : PlainDigits(split.integerText);
}

QString SignedIntegerInWords(const TSplitAmount &split)
{
    const QString words = IntegerInWords(split.integerText, split.gender);
    return OnlyTheFractionIsNegative(split) ? kMinus + words : words;
}

// Last two characters of a decimal text: tens digit (0 when absent) and units digit.
void TensAndUnits(const QString &digits, int &tens, int &units)
{
    units = digits.isEmpty() ? 0 : DigitOf(digits.back());
    tens = digits.size() < 2 ? 0 : DigitOf(digits.at(digits.size() - 2));
}

} // namespace

int WordFormIndex(const QString &digits)
{
    if (digits.size() >= 2 && digits.at(digits.size() - 2) == QLatin1Char('1'))
        return 3;
    if (digits.isEmpty())
        return 3;
    const QChar last = digits.back();
    if (last == QLatin1Char('1'))
        return 1;
    if (last == QLatin1Char('2') || last == QLatin1Char('3') || last == QLatin1Char('4'))
        return 2;
    return 3;
}

QString PickWordForm(const QString &formText, quint8 formIndex)
{
    QString result;
    QString rest = formText;
    for (int i = 0; i <= formIndex; ++i) {
        const qsizetype bar = rest.indexOf(QLatin1Char('|'));
        if (bar < 0) {
            result += rest;
            break;
        }
        if (i == 0 || i == formIndex)
            result += rest.left(bar);
        rest.remove(0, bar + 1);
    }
    return result;
}

int TakeGenderMarker(QString &unitText)
{
    const qsizetype open = unitText.indexOf(QLatin1Char('('));
    const qsizetype close = unitText.indexOf(QLatin1Char(')'));
    if (open < 0 || close < 0 || close < open)
        return GenderMasculine;
    const QChar letter = open + 1 < unitText.size() ? unitText.at(open + 1).toUpper() : QChar();
    int gender = GenderMasculine;
    if (letter == QLatin1Char('F') || letter == QChar(0x0416)) // Ж
        gender = GenderFeminine;
    else if (letter == QLatin1Char('U') || letter == QChar(0x0421)) // С
        gender = GenderNeuter;
    unitText.remove(open, close - open + 1);
    return gender;
}

QString GroupInWords(const QString &groupDigits, quint8 gender)
{
    QString digits = groupDigits.left(3);
    for (QChar c : digits)
        if (!IsDigit(c))
            return QString();
    while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
        digits.remove(0, 1);

    switch (digits.size()) {
    case 1:
        return OneDigitWord(DigitOf(digits[0]), gender);
    case 2: {
        const int d = DigitOf(digits[0]);
        const int x = DigitOf(digits[1]);
        if (d == 1)
            return x == 0 ? kTen : kTeenStems[x] + kTeenSuffix;
        QString words = kTens[d];
        if (x != 0)
            words += QLatin1Char(' ') + OneDigitWord(x, gender);
        return words;
    }
    case 3: {
        QString words = kHundreds[DigitOf(digits[0])];
        const QString lastTwo = digits.mid(1);
        if (lastTwo != QLatin1String("00"))
            words += QLatin1Char(' ') + GroupInWords(lastTwo, gender);
        return words;
    }
    default:
        return QString();
    }
}

QString IntegerInWords(const QString &numberText, quint8 gender)
{
    QString text = numberText;
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const QString digits = dot < 0 ? text : text.left(dot);

    QString result;
    bool anyNonZero = false;
    int groupNo = 0;
    for (qsizetype end = digits.size(); end > 0; end -= 3, ++groupNo) {
        const qsizetype start = end >= 3 ? end - 3 : 0;
        const QString group = digits.mid(start, end - start);
        if (group.count(QLatin1Char('0')) == group.size())
            continue;
        anyNonZero = true;
        quint8 groupGender = GenderMasculine;
        QString suffix;
        if (groupNo == 0) {
            groupGender = gender;
        } else if (groupNo == 1) {
            groupGender = GenderFeminine;
            suffix = QLatin1Char(' ') + PickWordForm(kGroupNames[1], quint8(WordFormIndex(group))) + QLatin1Char(' ');
        } else if (groupNo <= 4) {
            suffix = QLatin1Char(' ') + PickWordForm(kGroupNames[groupNo], quint8(WordFormIndex(group)))
                     + QLatin1Char(' ');
        } else {
            suffix = QStringLiteral(" ... ");
        }
        result = GroupInWords(group, groupGender) + suffix + result;
    }
    if (!anyNonZero)
        return kZero;
    return negative ? kMinus + result : result;
}

QString AmountInWords(int decimals, const QString &unitText, const QString &fractionUnitText, long double value)
{
    const TSplitAmount split = SplitAmount(decimals, unitText, fractionUnitText, value, 35);
    QString result = SignedIntegerInWords(split) + QLatin1Char(' ')
                     + PickWordForm(split.unit, quint8(WordFormIndex(split.integerText)));
    if (decimals > 0)
        result += QLatin1Char(' ') + split.fractionPart;
    if (!result.isEmpty())
        result[0] = result[0].toUpper();
    return result;
}

QString AmountInDigitsAndWords(int decimals, const QString &unitText, const QString &fractionUnitText,
                               long double value)
{
    const TSplitAmount split = SplitAmount(decimals, unitText, fractionUnitText, value, 0);
    QString result = SignedDigits(split) + QStringLiteral(" (") + SignedIntegerInWords(split) + QStringLiteral(") ")
                     + PickWordForm(split.unit, quint8(WordFormIndex(split.integerText)));
    if (decimals > 0)
        result += QLatin1Char(' ') + split.fractionPart;
    return result;
}

// Negative amounts take the word of their absolute value: the sign is not a digit.
QString RoublesWord(TCurrency amount)
{
    const qint64 roubles = std::llabs(amount.Value / TCurrency::Scale);
    int tens = 0;
    int units = 0;
    TensAndUnits(QString::number(roubles), tens, units);
    if (tens == 1)
        return QStringLiteral("рублей");
    if (units == 1)
        return QStringLiteral("рубль");
    if (units >= 2 && units <= 4)
        return QStringLiteral("рубля");
    return QStringLiteral("рублей");
}

QString KopecksWord(quint8 caseFlag, TCurrency amount)
{
    // Round to whole kopecks, half away from zero, then take the kopecks.
    const qint64 absValue = std::llabs(amount.Value);
    const qint64 kopecksTotal = (absValue + 50) / 100;
    const qint64 kopecks = kopecksTotal % 100;
    int tens = 0;
    int units = 0;
    TensAndUnits(QString::number(kopecks), tens, units);
    if (tens == 1 || units == 0)
        return QStringLiteral("копеек");
    if (units == 1)
        return caseFlag == 1 ? QStringLiteral("копейку") : QStringLiteral("копейка");
    if (units <= 4)
        return QStringLiteral("копейки");
    return QStringLiteral("копеек");
}

QString FourDigitYearFormat(const QString &shortDateFormat, QChar dateSeparator)
{
    QString format = shortDateFormat.toUpper();
    const qsizetype firstY = format.indexOf(QLatin1Char('Y'));
    if (firstY < 0)
        return format + dateSeparator + QStringLiteral("YYYY");
    for (qsizetype pos = firstY; pos < firstY + 4; ++pos) {
        if (pos >= format.size() || format.at(pos) != QLatin1Char('Y'))
            format.insert(pos, QLatin1Char('Y'));
    }
    return format;
}

void ForceFourDigitYear()
{
    try {
        TFormatSettings &settings = FormatSettings();
        settings.ShortDateFormat = FourDigitYearFormat(settings.ShortDateFormat, settings.DateSeparator);
    } catch (...) {
        // The format stays as it was; start-up goes on.
    }
}

namespace {
// Runs when the deliverable that links this module is loaded.
const struct TConvertUnitInit {
    TConvertUnitInit() { ForceFourDigitYear(); }
} convertUnitInit;
} // namespace
