/*
 * Reads number format codes as plain strings. IsDateFormat scans the first section while skipping
 * quoted text, escaped characters and brackets, and DisplayTextEstimate and FormatDecimals use it
 * to rule out dates before counting decimals. BuiltinNumberFormat maps the file format's fixed
 * format numbers to their codes. No function keeps state.
 */
#include "xls/NumberFormat.h"

#include <QLocale>

#include <cmath>

bool IsDateFormat(const QString &format)
{
    // Only the first section counts: reaching ";" ends the scan with false, as does an unclosed
    // quote or bracket.
    const int n = int(format.size());
    for (int i = 0; i < n; ++i) {
        const QChar ch = format[i];
        if (ch == u';')
            return false;
        if (ch == u'"') {
            const qsizetype close = format.indexOf(u'"', i + 1);
            if (close < 0)
                return false;
            i = int(close);
            continue;
        }
        // The character after a backslash, "_" or "*" is skipped, so "\d" is not taken for a day.
        if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i;
            continue;
        }
        if (ch == u'[') {
            const qsizetype close = format.indexOf(u']', i + 1);
            if (close < 0)
                return false;
            const QString inside = format.mid(i + 1, close - i - 1).toLower();
            // Elapsed-time brackets such as [h] or [ss] mark a time; any other bracket, like
            // [Red], is passed over whole.
            if (inside == u"h" || inside == u"hh" || inside == u"m" || inside == u"mm" || inside == u"s"
                || inside == u"ss")
                return true;
            i = int(close);
            continue;
        }
        switch (ch.toLower().unicode()) {
        case u'd': case u'm': case u'y': case u'h': case u's':
            return true;
        case u'e':
            // "E+" is the exponent of a scientific format.
            break;
        default:
            break;
        }
        // The seven letters of "General" are stepped over as one word.
        if (ch.toLower() == u'g' && format.mid(i, 7).compare(u"General", Qt::CaseInsensitive) == 0)
            i += 6;
    }
    return false;
}

QString BuiltinNumberFormat(int id)
{
    switch (id) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?\?/??");
    case 14: return QStringLiteral("mm-dd-yy");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("m/d/yy h:mm");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mmss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    // Numbers without a case here, such as 5 to 8 or 23 to 36, give an empty string.
    default: return {};
    }
}

bool EstimateFollowsMagnitude(const QString &format)
{
    return !(format.isEmpty() || format.compare(u"General", Qt::CaseInsensitive) == 0);
}

QString DisplayTextEstimate(double value, const QString &format)
{
    // General and empty codes show up to 10 significant digits.
    if (!EstimateFollowsMagnitude(format))
        return QString::number(value, 'g', 10);
    const QString section = format.section(u';', 0, 0);
    if (IsDateFormat(section))
        return QString(section).remove(u'"').remove(u'\\');
    const qsizetype point = section.indexOf(u'.');
    int decimals = 0;
    // Decimals are the run of "0" or "#" right after the first dot: "#,##0.00" gives 2.
    if (point >= 0)
        for (qsizetype i = point + 1; i < section.size() && (section[i] == u'0' || section[i] == u'#'); ++i)
            ++decimals;
    const bool percent = section.contains(u'%');
    const bool grouped = section.contains(u',');
    // A percent code shows a hundred times the value: 0.1234 under "0.0%" reads "12.3%".
    const double shown = percent ? value * 100 : value;
    // Codes with a comma are formatted through the C locale, the rest through QString::number.
    QString text = grouped ? QLocale::c().toString(shown, 'f', decimals) : QString::number(shown, 'f', decimals);
    if (percent)
        text += u'%';
    return text;
}

int FormatDecimals(const QString &format)
{
    if (!EstimateFollowsMagnitude(format))
        return -1;
    // The first section, without its quoted texts, escapes and brackets.
    QString code;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar ch = format[i];
        if (ch == u';')
            break;
        if (ch == u'"') {
            const qsizetype close = format.indexOf(u'"', i + 1);
            if (close < 0)
                break;
            i = close;
        } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i;
        } else if (ch == u'[') {
            const qsizetype close = format.indexOf(u']', i + 1);
            if (close < 0)
                break;
            i = close;
        } else {
            code += ch;
        }
    }
    // Dates, text codes, fractions and scientific codes have no fixed decimal count. Quotes,
    // escapes and brackets are already gone from the code, so "0.00 \"kg\"" is checked as "0.00 ".
    if (IsDateFormat(code) || code.contains(u'@') || code.contains(u'/') || code.contains(u'E', Qt::CaseInsensitive))
        return -1;
    const qsizetype point = code.indexOf(u'.');
    int decimals = 0;
    // "?" counts as a decimal place here, as well as "0" and "#".
    if (point >= 0)
        for (qsizetype i = point + 1; i < code.size() && (code[i] == u'0' || code[i] == u'#' || code[i] == u'?'); ++i)
            ++decimals;
    // Codes with no decimals, like "#,##0", give -1.
    if (decimals == 0)
        return -1;
    // A percent adds two: "0.0%" gives 3, since 12.3% is 0.123.
    return code.contains(u'%') ? decimals + 2 : decimals;
}
