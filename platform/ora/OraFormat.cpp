#include "ora/OraFormat.h"

#include <QStringList>

#include <array>
#include <cmath>

namespace {

const std::array<QString, 12> &MonthNames()
{
    static const std::array<QString, 12> names = {
        QStringLiteral("ЯНВАРЬ"), QStringLiteral("ФЕВРАЛЬ"), QStringLiteral("МАРТ"),     QStringLiteral("АПРЕЛЬ"),
        QStringLiteral("МАЙ"),    QStringLiteral("ИЮНЬ"),    QStringLiteral("ИЮЛЬ"),     QStringLiteral("АВГУСТ"),
        QStringLiteral("СЕНТЯБРЬ"), QStringLiteral("ОКТЯБРЬ"), QStringLiteral("НОЯБРЬ"), QStringLiteral("ДЕКАБРЬ")};
    return names;
}

// The names after a day number ("1 января"), accepted by TO_DATE as well.
const std::array<QString, 12> &GenitiveMonthNames()
{
    static const std::array<QString, 12> names = {
        QStringLiteral("ЯНВАРЯ"),  QStringLiteral("ФЕВРАЛЯ"), QStringLiteral("МАРТА"),    QStringLiteral("АПРЕЛЯ"),
        QStringLiteral("МАЯ"),     QStringLiteral("ИЮНЯ"),    QStringLiteral("ИЮЛЯ"),     QStringLiteral("АВГУСТА"),
        QStringLiteral("СЕНТЯБРЯ"), QStringLiteral("ОКТЯБРЯ"), QStringLiteral("НОЯБРЯ"), QStringLiteral("ДЕКАБРЯ")};
    return names;
}

const std::array<QString, 12> &ShortMonthNames()
{
    static const std::array<QString, 12> names = {
        QStringLiteral("ЯНВ"), QStringLiteral("ФЕВ"), QStringLiteral("МАР"), QStringLiteral("АПР"),
        QStringLiteral("МАЙ"), QStringLiteral("ИЮН"), QStringLiteral("ИЮЛ"), QStringLiteral("АВГ"),
        QStringLiteral("СЕН"), QStringLiteral("ОКТ"), QStringLiteral("НОЯ"), QStringLiteral("ДЕК")};
    return names;
}

const std::array<QString, 7> &DayNames() // Monday first
{
    static const std::array<QString, 7> names = {QStringLiteral("ПН"), QStringLiteral("ВТ"), QStringLiteral("СР"),
                                                 QStringLiteral("ЧТ"), QStringLiteral("ПТ"), QStringLiteral("СБ"),
                                                 QStringLiteral("ВС")};
    return names;
}

enum class El { FM, YYYY, YY, MONTH, MON, MM, MI, DD, DY, HH24, HH, SS, Literal, Punct };

struct Element {
    El Kind;
    QString Text; // as written (its case decides the case of names); the literal's text
};

bool IsFormatPunct(QChar c)
{
    return c == u'-' || c == u'/' || c == u',' || c == u'.' || c == u';' || c == u':' || c == u' ';
}

// Splits a run of letters and digits into elements, longest first; false when a part is none.
bool SplitRun(const QString &run, QList<Element> &out)
{
    static const std::array<std::pair<const char *, El>, 12> table = {{{"MONTH", El::MONTH},
                                                                       {"HH24", El::HH24},
                                                                       {"YYYY", El::YYYY},
                                                                       {"MON", El::MON},
                                                                       {"FM", El::FM},
                                                                       {"YY", El::YY},
                                                                       {"MM", El::MM},
                                                                       {"MI", El::MI},
                                                                       {"DD", El::DD},
                                                                       {"DY", El::DY},
                                                                       {"HH", El::HH},
                                                                       {"SS", El::SS}}};
    int i = 0;
    while (i < run.size()) {
        bool found = false;
        for (const auto &[name, kind] : table) {
            const QLatin1String n(name);
            if (run.mid(i, n.size()).compare(n, Qt::CaseInsensitive) == 0) {
                out.append({kind, run.mid(i, n.size())});
                i += int(n.size());
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    return true;
}

bool ParseDateFormat(const QString &format, QList<Element> &out, QString &error)
{
    int i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == u'"') {
            const int end = format.indexOf(u'"', i + 1);
            if (end < 0) {
                error = QStringLiteral("the quoted text of the format is not closed");
                return false;
            }
            out.append({El::Literal, format.mid(i + 1, end - i - 1)});
            i = end + 1;
        } else if (IsFormatPunct(c)) {
            out.append({El::Punct, QString(c)});
            ++i;
        } else if (c.isLetterOrNumber()) {
            int j = i;
            while (j < format.size() && format[j].isLetterOrNumber()) ++j;
            const QString run = format.mid(i, j - i);
            if (!SplitRun(run, out)) {
                error = QStringLiteral("the date format element \"%1\" is not supported").arg(run);
                return false;
            }
            i = j;
        } else {
            error = QStringLiteral("the date format element \"%1\" is not supported").arg(c);
            return false;
        }
    }
    return true;
}

// A name in the case its element is written in.
QString Cased(const QString &name, const QString &element)
{
    if (element.size() > 1 && element[0].isUpper() && element[1].isLower())
        return name.left(1) + name.mid(1).toLower();
    if (element[0].isLower()) return name.toLower();
    return name;
}

QString Digits(int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

// Reads up to `maxDigits` digits; false when there is none.
bool ReadNumber(const QString &text, int &pos, int maxDigits, int &value)
{
    int n = 0;
    value = 0;
    while (pos < text.size() && n < maxDigits && text[pos].isDigit()) {
        value = value * 10 + text[pos].digitValue();
        ++pos;
        ++n;
    }
    return n > 0;
}

// Matches one of the names at pos (without case); returns its index or -1.
template <size_t N>
int ReadName(const QString &text, int &pos, const std::array<QString, N> &names)
{
    int best = -1;
    int bestLength = 0;
    for (size_t k = 0; k < N; ++k) {
        const QString &name = names[k];
        if (name.size() > bestLength && text.mid(pos, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
            best = int(k);
            bestLength = int(name.size());
        }
    }
    if (best >= 0) pos += bestLength;
    return best;
}

} // namespace

QString OraFormatDate(const QDateTime &value, const QString &format, QString &error)
{
    QList<Element> elements;
    if (!ParseDateFormat(format, elements, error)) return {};
    const QDate d = value.date();
    const QTime t = value.time();
    bool fill = true;
    int longest = 0;
    for (const QString &m : MonthNames()) longest = std::max(longest, int(m.size()));
    QString out;
    for (const Element &e : std::as_const(elements)) {
        switch (e.Kind) {
        case El::FM: fill = !fill; break;
        case El::YYYY: out += Digits(d.year(), 4); break;
        case El::YY: out += Digits(d.year() % 100, 2); break;
        case El::MM: out += Digits(d.month(), fill ? 2 : 1); break;
        case El::DD: out += Digits(d.day(), fill ? 2 : 1); break;
        case El::HH24: out += Digits(t.hour(), fill ? 2 : 1); break;
        case El::HH: out += Digits(t.hour() % 12 == 0 ? 12 : t.hour() % 12, fill ? 2 : 1); break;
        case El::MI: out += Digits(t.minute(), fill ? 2 : 1); break;
        case El::SS: out += Digits(t.second(), fill ? 2 : 1); break;
        case El::MONTH: {
            const QString name = Cased(MonthNames()[d.month() - 1], e.Text);
            out += fill ? name.leftJustified(longest, u' ') : name;
            break;
        }
        case El::MON: out += Cased(ShortMonthNames()[d.month() - 1], e.Text); break;
        case El::DY: out += Cased(DayNames()[d.dayOfWeek() - 1], e.Text); break;
        case El::Literal:
        case El::Punct: out += e.Text; break;
        }
    }
    return out;
}

QDateTime OraParseDate(const QString &text, const QString &format, QString &error)
{
    QList<Element> elements;
    if (!ParseDateFormat(format, elements, error)) return {};
    const QDate today = QDate::currentDate();
    int year = today.year(), month = today.month(), day = 1, hour = 0, minute = 0, second = 0;
    bool pm12 = false; // HH: 12-hour clock
    int pos = 0;
    auto fail = [&](const Element &e) {
        error = QStringLiteral("the text \"%1\" does not match the format \"%2\" at \"%3\"").arg(text, format, e.Text);
        return QDateTime();
    };
    for (const Element &e : std::as_const(elements)) {
        if (e.Kind != El::Punct && e.Kind != El::Literal)
            while (pos < text.size() && text[pos] == u' ') ++pos;
        int v = 0;
        switch (e.Kind) {
        case El::FM: break;
        case El::YYYY: if (!ReadNumber(text, pos, 4, year)) return fail(e); break;
        case El::YY:
            if (!ReadNumber(text, pos, 2, v)) return fail(e);
            year = today.year() / 100 * 100 + v;
            break;
        case El::MM: if (!ReadNumber(text, pos, 2, month)) return fail(e); break;
        case El::DD: if (!ReadNumber(text, pos, 2, day)) return fail(e); break;
        case El::HH24: if (!ReadNumber(text, pos, 2, hour)) return fail(e); break;
        case El::HH:
            if (!ReadNumber(text, pos, 2, hour) || hour < 1 || hour > 12) return fail(e);
            pm12 = true;
            break;
        case El::MI: if (!ReadNumber(text, pos, 2, minute)) return fail(e); break;
        case El::SS: if (!ReadNumber(text, pos, 2, second)) return fail(e); break;
        case El::MONTH: {
            int m = ReadName(text, pos, GenitiveMonthNames());
            if (m < 0) m = ReadName(text, pos, MonthNames());
            if (m < 0) return fail(e);
            month = m + 1;
            break;
        }
        case El::MON: {
            const int m = ReadName(text, pos, ShortMonthNames());
            if (m < 0) return fail(e);
            month = m + 1;
            break;
        }
        case El::DY:
            if (ReadName(text, pos, DayNames()) < 0) return fail(e);
            break;
        case El::Literal:
            if (text.mid(pos, e.Text.size()).compare(e.Text, Qt::CaseInsensitive) != 0) return fail(e);
            pos += int(e.Text.size());
            break;
        case El::Punct:
            // Any punctuation or blank of the text stands for the format's.
            if (pos < text.size() && (IsFormatPunct(text[pos]))) ++pos;
            break;
        }
    }
    while (pos < text.size() && text[pos] == u' ') ++pos;
    if (pos < text.size()) {
        error = QStringLiteral("the text \"%1\" does not match the format \"%2\" (\"%3\" is left over)")
                    .arg(text, format, text.mid(pos));
        return {};
    }
    if (pm12) hour %= 12;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid()) {
        error = QStringLiteral("the text \"%1\" is not a valid date for the format \"%2\"").arg(text, format);
        return {};
    }
    return QDateTime(date, time);
}

QString OraFormatNumber(double value, const QString &format, QString &error)
{
    bool fm = false;
    QString model;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if ((c == u'F' || c == u'f') && i + 1 < format.size() && (format[i + 1] == u'M' || format[i + 1] == u'm')) {
            fm = true;
            ++i;
        } else if (c == u'9' || c == u'0' || c == u',' || c == u'.') {
            model += c;
        } else {
            int j = i;
            while (j < format.size() && format[j].isLetter()) ++j;
            error = QStringLiteral("the number format element \"%1\" is not supported").arg(j > i ? format.mid(i, j - i) : QString(c));
            return {};
        }
    }
    const qsizetype point = model.indexOf(u'.');
    const QString intModel = point < 0 ? model : model.left(point);
    const QString fracModel = point < 0 ? QString() : model.mid(point + 1);
    if (fracModel.contains(u'.') || fracModel.contains(u',')) {
        error = QStringLiteral("the number format \"%1\" has a \".\" or \",\" after its decimal point").arg(format);
        return {};
    }
    const int fracDigits = int(fracModel.size());
    // Invariant digits: QString::number never uses the process locale.
    const QString digits = QString::number(std::fabs(value), 'f', fracDigits);
    const qsizetype dot = digits.indexOf(u'.');
    QString intDigits = dot < 0 ? digits : digits.left(dot);
    const QString fracDigitsText = dot < 0 ? QString() : digits.mid(dot + 1);
    if (intDigits == u"0") intDigits.clear();
    bool nonZero = false;
    for (const QChar c : digits) nonZero = nonZero || (c.isDigit() && c != u'0');
    const bool negative = value < 0 && nonZero;

    int positions = 0;
    int zeroFrom = -1; // digit positions (from the right) at and below which zeros are shown
    for (qsizetype k = intModel.size() - 1; k >= 0; --k) {
        if (intModel[k] == u',') continue;
        if (intModel[k] == u'0') zeroFrom = positions;
        ++positions;
    }
    if (intDigits.size() > positions) return QString(model.size() + 1, u'#');
    if (intDigits.isEmpty() && fracDigits == 0 && zeroFrom < 0) zeroFrom = 0; // zero shows as "0"

    QString body;
    int p = 0;
    for (qsizetype k = intModel.size() - 1; k >= 0; --k) {
        const QChar m = intModel[k];
        if (m == u',') {
            // A separator shows when a digit stands to its left.
            const bool digitLeft = p < intDigits.size() || p <= zeroFrom;
            body.prepend(digitLeft ? u',' : u' ');
            continue;
        }
        if (p < intDigits.size()) body.prepend(intDigits[intDigits.size() - 1 - p]);
        else if (p <= zeroFrom) body.prepend(u'0');
        else body.prepend(u' ');
        ++p;
    }
    if (point >= 0) {
        QString frac = fracDigitsText;
        if (fm) {
            int keep = int(frac.size());
            while (keep > 0 && fracModel[keep - 1] == u'9' && frac[keep - 1] == u'0') --keep;
            frac.truncate(keep);
        }
        body += u'.' + frac;
    }
    const qsizetype first = [&] {
        qsizetype i = 0;
        while (i < body.size() && body[i] == u' ') ++i;
        return i;
    }();
    const QString sign = negative ? QStringLiteral("-") : (fm ? QString() : QStringLiteral(" "));
    const QString lead = fm ? QString() : body.left(first);
    return lead + sign + body.mid(first);
}
