#pragma once
// The process-wide format settings: date, time and number formats, separators,
// month and day names and the currency string that every text conversion of
// the run time uses (Format, FormatFloat, FloatToStr, FormatDateTime,
// StrToDate, StrToFloat, ...). One record per process, initialised from the
// system locale on first use and changeable by anyone: a change holds for the
// whole process from then on.
//
// Date and time patterns use the specifiers of FormatDateTime (d, m, y, h, n,
// s, z, am/pm, ...), case-insensitive.

#include <QLocale>
#include <QString>

#include <array>

struct TFormatSettings {
    QString ShortDateFormat;      // e.g. "dd.MM.yyyy"
    QString LongDateFormat;       // e.g. "d MMMM yyyy 'г.'"
    QChar DateSeparator;          // put in place of "/" by FormatDateTime, read by StrToDate
    QChar TimeSeparator;          // put in place of ":" by FormatDateTime, read by StrToTime
    QString ShortTimeFormat;      // e.g. "hh:nn"
    QString LongTimeFormat;       // e.g. "hh:nn:ss"
    QChar DecimalSeparator;
    QChar ThousandSeparator;
    QString CurrencyString;
    int CurrencyFormat = 0;       // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int NegCurrFormat = 1;        // 0 "($1)", 1 "-$1", ..., 8 "-1 $", ... (16 forms)
    int CurrencyDecimals = 2;
    std::array<QString, 12> ShortMonthNames;   // January first
    std::array<QString, 12> LongMonthNames;    // nominative: "январь"
    std::array<QString, 12> GenitiveMonthNames;// after a day number: "1 января"; English: as LongMonthNames
    std::array<QString, 7> ShortDayNames;      // Sunday first
    std::array<QString, 7> LongDayNames;       // Sunday first
    QString TimeAMString;
    QString TimePMString;
    int TwoDigitYearCenturyWindow = 50;        // two-digit years read within this many years before now
};

// The process-wide record (mutable).
TFormatSettings &FormatSettings();

// Settings built from a Qt locale, translating its patterns into ours
// ("HH:mm" -> "hh:nn", a two-digit year of the short date -> four digits).
// The C locale gives EnglishFormatSettings().
TFormatSettings FormatSettingsFromLocale(const QLocale &locale);

// Fixed Russian (ru-RU) and English (en-US) settings, as a Windows machine of
// that language has them.
TFormatSettings RussianFormatSettings();
TFormatSettings EnglishFormatSettings();

// The process-wide settings with "." as the decimal separator and "," for
// thousands: for numbers written to files, SQL and lists "whatever the
// locale" (FloatToStr(v, InvariantNumberSettings())).
TFormatSettings InvariantNumberSettings();

// Replaces the process-wide record for the life of the object and puts the
// previous one back afterwards (tests, and code that needs an invariant "."
// for a moment).
class TFormatSettingsScope {
public:
    explicit TFormatSettingsScope(const TFormatSettings &settings);
    ~TFormatSettingsScope();
    TFormatSettingsScope(const TFormatSettingsScope &) = delete;
    TFormatSettingsScope &operator=(const TFormatSettingsScope &) = delete;

private:
    TFormatSettings m_saved;
};
