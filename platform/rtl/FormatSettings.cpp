/*
 * Builds TFormatSettings records in three ways: two fixed sets in Russian and English, and one
 * taken from a QLocale. The locale path translates Qt's date and time patterns into the settings'
 * own letters and reads separators, the currency symbol, month and day names and AM/PM texts. It
 * picks CurrencyFormat and NegCurrFormat by matching the locale's own currency texts for 1 and -1
 * against candidate layouts. FormatSettings() holds the process-wide record, built from
 * UserLocale() on first use. TFormatSettingsScope swaps a record in for its lifetime and puts the
 * previous one back when destroyed, so nested scopes must end in reverse order.
 */
#include "rtl/FormatSettings.h"

#include "rtl/UserLocale.h"

#include <utility>

namespace {

// Fills the slots in the order given; with fewer than 12 names the remaining slots stay empty.
std::array<QString, 12> names12(std::initializer_list<const char *> utf8)
{
    std::array<QString, 12> out;
    std::size_t i = 0;
    for (const char *s : utf8)
        out[i++] = QString::fromUtf8(s);
    return out;
}

// Same as names12 for seven day names, which callers pass Sunday first.
std::array<QString, 7> names7(std::initializer_list<const char *> utf8)
{
    std::array<QString, 7> out;
    std::size_t i = 0;
    for (const char *s : utf8)
        out[i++] = QString::fromUtf8(s);
    return out;
}

// Only ASCII letters count, so any other character, including non-Latin letters, passes through as
// a separator or literal.
bool isPatternLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Counts how often the character at i repeats from i on, at least 1; "yyyy-MM" at 0 gives 4.
qsizetype runLength(const QString &s, qsizetype i)
{
    qsizetype n = 1;
    while (i + n < s.size() && s.at(i + n) == s.at(i))
        ++n;
    return n;
}

// One Qt specifier run (letter `c` repeated `n` times) in our terms.
QString translateRun(QChar c, qsizetype n, bool fourDigitYear)
{
    // Qt's minute letter 'm' becomes 'n', as in "h:nn". Day and month runs are capped at four
    // letters, so "MMMMM" gives "MMMM".
    switch (c.unicode()) {
    case u'd':
        return QString(qMin<qsizetype>(n, 4), u'd');
    case u'M':
        return QString(qMin<qsizetype>(n, 4), u'M');
    case u'y':
        // fourDigitYear turns Qt's "yy" into "yyyy"; the caller sets it only for the short date.
        return (n <= 2 && !fourDigitYear) ? QStringLiteral("yy") : QStringLiteral("yyyy");
    case u'h':
    case u'H':
        return n >= 2 ? QStringLiteral("hh") : QStringLiteral("h");
    case u'm':
        return n >= 2 ? QStringLiteral("nn") : QStringLiteral("n");
    case u's':
        return n >= 2 ? QStringLiteral("ss") : QStringLiteral("s");
    // One or two 'z' give "z"; three or more give "zzz".
    case u'z':
        return n >= 3 ? QStringLiteral("zzz") : QStringLiteral("z");
    case u't': // time zone: not shown
        return QString();
    default:
        // Unknown letters are wrapped in double quotes so they stay literal, e.g. "GG" gives
        // "\"GG\"".
        return QStringLiteral("\"") + QString(n, c) + QStringLiteral("\"");
    }
}

// Qt's date/time pattern -> ours. Quoted text stays quoted.
QString translateQtPattern(const QString &qt, bool fourDigitYear)
{
    QString out;
    for (qsizetype i = 0; i < qt.size();) {
        const QChar c = qt.at(i);
        if (c == u'\'') {
            // Without a closing quote, the rest of the pattern is treated as quoted text.
            const qsizetype end = qt.indexOf(u'\'', i + 1);
            // Two adjacent quotes stand for an apostrophe, written double-quoted so it is not read
            // as a quote mark.
            if (end == i + 1) { // '' is a quote character
                out += QStringLiteral("\"'\"");
                i += 2;
                continue;
            }
            const qsizetype stop = end < 0 ? qt.size() : end;
            out += u'\'' + qt.mid(i + 1, stop - i - 1) + u'\'';
            i = stop + 1;
            continue;
        }
        if (!isPatternLetter(c)) {
            out += c;
            ++i;
            continue;
        }
        // "AP", "ap", "A" or "a" all become AMPM; the P is consumed only when it directly follows.
        if ((c == u'A' || c == u'a')) { // AP, ap, A, a
            out += QStringLiteral("AMPM");
            i += (i + 1 < qt.size() && (qt.at(i + 1) == u'P' || qt.at(i + 1) == u'p')) ? 2 : 1;
            continue;
        }
        const qsizetype n = runLength(qt, i);
        out += translateRun(c, n, fourDigitYear);
        i += n;
    }
    // Trimming removes the blank left when a time-zone run at the end is dropped: "h:mm:ss t"
    // gives "h:nn:ss".
    return out.trimmed();
}

// The first character of the pattern that is neither a letter nor quoted.
QChar firstSeparator(const QString &pattern, QChar fallback)
{
    // Blanks are skipped as well, so for "dd.MM.yyyy" the result is '.'.
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == u'\'' || c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && !isPatternLetter(c) && !c.isSpace())
            return c;
    }
    return fallback;
}

QString normaliseBlanks(QString s)
{
    // Turns every blank, including U+00A0 and U+202F, into a plain space, so layouts compare equal
    // whichever blank the locale uses.
    for (QChar &c : s)
        if (c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F))
            c = u' ';
    return s;
}

// CurrencyFormat and NegCurrFormat codes that reproduce the locale's own
// currency texts for 1 and -1.
void deriveCurrencyFormats(const QLocale &locale, TFormatSettings &fs)
{
    // Each candidate's index is the code stored. The last match wins, and with no match the field
    // keeps its existing value. A locale writing "1,00 ₽" matches num + ' ' + sym, giving
    // CurrencyFormat 3.
    const QString sym = fs.CurrencyString;
    const QString num = locale.toString(1.0, 'f', 2);
    const QString pos = normaliseBlanks(locale.toCurrencyString(1.0, sym, 2));
    const QString neg = normaliseBlanks(locale.toCurrencyString(-1.0, sym, 2));
    const QString positive[4] = {sym + num, num + sym, sym + u' ' + num, num + u' ' + sym};
    for (int i = 0; i < 4; ++i)
        if (pos == normaliseBlanks(positive[i]))
            fs.CurrencyFormat = i;
    // The array index is the NegCurrFormat code; "-1,00 ₽" matches entry 8, "-" + num + " " + sym.
    const QString negative[16] = {
        u'(' + sym + num + u')', u'-' + sym + num, sym + u'-' + num, sym + num + u'-',
        u'(' + num + sym + u')', u'-' + num + sym, num + u'-' + sym, num + sym + u'-',
        u'-' + num + u' ' + sym, u'-' + sym + u' ' + num, num + u' ' + sym + u'-', sym + u' ' + num + u'-',
        sym + u' ' + u'-' + num, num + u'-' + u' ' + sym, u'(' + sym + u' ' + num + u')', u'(' + num + u' ' + sym + u')'};
    for (int i = 0; i < 16; ++i)
        if (neg == normaliseBlanks(negative[i]))
            fs.NegCurrFormat = i;
}

} // namespace

// CurrencyFormat 3 and NegCurrFormat 8 are the layouts "1,00 ₽" and "-1,00 ₽" from the candidate
// tables above. The thousands separator is a no-break space.
TFormatSettings RussianFormatSettings()
{
    TFormatSettings fs;
    fs.ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    // The quoted part is literal text after the year.
    fs.LongDateFormat = QString::fromUtf8("d MMMM yyyy 'г.'");
    fs.DateSeparator = u'.';
    fs.TimeSeparator = u':';
    fs.ShortTimeFormat = QStringLiteral("h:nn");
    fs.LongTimeFormat = QStringLiteral("h:nn:ss");
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = QChar(0x00A0);
    fs.CurrencyString = QString::fromUtf8("₽");
    fs.CurrencyFormat = 3;
    fs.NegCurrFormat = 8;
    fs.CurrencyDecimals = 2;
    fs.ShortMonthNames = names12({"янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"});
    fs.LongMonthNames = names12({"январь", "февраль", "март", "апрель", "май", "июнь", "июль", "август", "сентябрь",
                                 "октябрь", "ноябрь", "декабрь"});
    fs.GenitiveMonthNames = names12({"января", "февраля", "марта", "апреля", "мая", "июня", "июля", "августа",
                                     "сентября", "октября", "ноября", "декабря"});
    fs.ShortDayNames = names7({"вс", "пн", "вт", "ср", "чт", "пт", "сб"});
    fs.LongDayNames = names7({"воскресенье", "понедельник", "вторник", "среда", "четверг", "пятница", "суббота"});
    fs.TimeAMString = QStringLiteral("AM");
    fs.TimePMString = QStringLiteral("PM");
    return fs;
}

TFormatSettings EnglishFormatSettings()
{
    TFormatSettings fs;
    fs.ShortDateFormat = QStringLiteral("M/d/yyyy");
    fs.LongDateFormat = QStringLiteral("dddd, MMMM d, yyyy");
    fs.DateSeparator = u'/';
    fs.TimeSeparator = u':';
    fs.ShortTimeFormat = QStringLiteral("h:nn AMPM");
    fs.LongTimeFormat = QStringLiteral("h:nn:ss AMPM");
    fs.DecimalSeparator = u'.';
    fs.ThousandSeparator = u',';
    fs.CurrencyString = QStringLiteral("$");
    fs.CurrencyFormat = 0;
    fs.NegCurrFormat = 0;
    fs.CurrencyDecimals = 2;
    fs.ShortMonthNames = names12({"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"});
    fs.LongMonthNames = names12({"January", "February", "March", "April", "May", "June", "July", "August",
                                 "September", "October", "November", "December"});
    // English has no separate genitive forms, so the long names serve both.
    fs.GenitiveMonthNames = fs.LongMonthNames;
    fs.ShortDayNames = names7({"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"});
    fs.LongDayNames = names7({"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"});
    fs.TimeAMString = QStringLiteral("AM");
    fs.TimePMString = QStringLiteral("PM");
    return fs;
}

TFormatSettings FormatSettingsFromLocale(const QLocale &locale)
{
    // The C locale gets the fixed English set instead of its own patterns.
    if (locale.language() == QLocale::C)
        return EnglishFormatSettings();
    TFormatSettings fs;
    // Only the short date forces a four-digit year; the other patterns keep Qt's year width.
    fs.ShortDateFormat = translateQtPattern(locale.dateFormat(QLocale::ShortFormat), true);
    fs.LongDateFormat = translateQtPattern(locale.dateFormat(QLocale::LongFormat), false);
    fs.ShortTimeFormat = translateQtPattern(locale.timeFormat(QLocale::ShortFormat), false);
    fs.LongTimeFormat = translateQtPattern(locale.timeFormat(QLocale::LongFormat), false);
    // Separators are read from the translated patterns, so quoted text is skipped.
    fs.DateSeparator = firstSeparator(fs.ShortDateFormat, u'/');
    fs.TimeSeparator = firstSeparator(fs.LongTimeFormat, u':');
    const QString dp = locale.decimalPoint();
    const QString gs = locale.groupSeparator();
    // Only the first character of Qt's separator text is kept; an empty one falls back to '.' or
    // ','.
    fs.DecimalSeparator = dp.isEmpty() ? QChar(u'.') : dp.at(0);
    fs.ThousandSeparator = gs.isEmpty() ? QChar(u',') : gs.at(0);
    fs.CurrencyString = locale.currencySymbol();
    // Must follow the CurrencyString assignment, which deriveCurrencyFormats reads as the symbol.
    deriveCurrencyFormats(locale, fs);
    for (int m = 1; m <= 12; ++m) {
        // Standalone forms fill the short and long names; the form Qt uses inside dates goes to
        // GenitiveMonthNames.
        fs.ShortMonthNames[m - 1] = locale.standaloneMonthName(m, QLocale::ShortFormat);
        fs.LongMonthNames[m - 1] = locale.standaloneMonthName(m, QLocale::LongFormat);
        fs.GenitiveMonthNames[m - 1] = locale.monthName(m, QLocale::LongFormat);
    }
    for (int d = 0; d < 7; ++d) {
        // Index 0 is Sunday; Qt numbers Monday 1 to Sunday 7, so d = 0 maps to 7.
        const int qtDay = d == 0 ? 7 : d; // Qt counts from Monday = 1
        fs.ShortDayNames[d] = locale.dayName(qtDay, QLocale::ShortFormat);
        fs.LongDayNames[d] = locale.dayName(qtDay, QLocale::LongFormat);
    }
    fs.TimeAMString = locale.amText();
    fs.TimePMString = locale.pmText();
    return fs;
}

TFormatSettings InvariantNumberSettings()
{
    // A copy of the current global record, so date and currency fields follow it; only the number
    // separators are fixed.
    TFormatSettings fs = FormatSettings();
    fs.DecimalSeparator = u'.';
    fs.ThousandSeparator = u',';
    return fs;
}

TFormatSettings &FormatSettings()
{
    // Built once, on the first call; the returned reference lets callers change the global record.
    static TFormatSettings settings = FormatSettingsFromLocale(UserLocale());
    return settings;
}

// std::exchange installs the new settings and keeps the previous record in m_saved.
TFormatSettingsScope::TFormatSettingsScope(const TFormatSettings &settings)
    : m_saved(std::exchange(FormatSettings(), settings))
{
}

TFormatSettingsScope::~TFormatSettingsScope()
{
    FormatSettings() = std::move(m_saved);
}
