#include "server/packages/PackageUtil.h"

#include <QDateTime>

#include <utility>

namespace ServerPkg {

QVariant Setting(TOraCall &call, const QString &name)
{
    return call.Scalar(QStringLiteral("SELECT VALUE FROM SRV_PARAM WHERE NAME = ?"), {name});
}

namespace {

// "YYYY-MM-DD HH:MM:SS", as the tables hold moments. Formatted by hand: a
// report calls its procedure once per object, with two bounds each time.
QString TableText(const QDateTime &moment)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    if (date.year() < 1 || date.year() > 9999)
        return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString text(19, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const auto put = [&out](int value, int digits, char16_t after) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            out[i] = char16_t(u'0' + value % 10);
        out += digits;
        if (after)
            *out++ = after;
    };
    put(date.year(), 4, u'-');
    put(date.month(), 2, u'-');
    put(date.day(), 2, u' ');
    put(time.hour(), 2, u':');
    put(time.minute(), 2, u':');
    put(time.second(), 2, 0);
    return text;
}

// A bound with no time part at all: a QDate or a bare "YYYY-MM-DD".
bool IsBareDay(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return true;
    if (value.typeId() != QMetaType::QString)
        return false;
    const QString text = value.toString().trimmed();
    return text.size() == 10 && QDate::fromString(text, Qt::ISODate).isValid();
}

QVariant DateBound(TOraCall &call, const QString &name)
{
    const QVariant value = call.In(name);
    if (value.isNull())
        call.Fail(QStringLiteral("%1: %2 is null").arg(call.ProcName(), name));
    // Dates arrive as QDate/QDateTime or as ISO text (with "T" or a blank, with or
    // without milliseconds); the tables hold "YYYY-MM-DD HH:MM:SS".
    QDateTime moment = value.toDateTime();
    if (!moment.isValid())
        moment = QDateTime::fromString(value.toString().trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!moment.isValid())
        call.Fail(QStringLiteral("%1: %2 \"%3\" is not a date").arg(call.ProcName(), name, value.toString()));
    return TableText(moment);
}

} // namespace

TPeriod CallPeriod(TOraCall &call)
{
    // The report procedures name their period bounds in several ways; the first pair
    // whose start the procedure declares is the period.
    static const std::pair<const char *, const char *> kPairs[] = {
        {"PDATEOFSTART", "PDATEOFEND"},   {"P_DATE_OF_START", "P_DATE_OF_END"}, {"P_DATE_BEGIN", "P_DATE_END"},
        {"P_BEGINNING", "P_ENDING"},      {"P_DATE_FROM", "P_DATE_END"}};
    const auto *pair = &kPairs[0];
    for (const auto &candidate : kPairs) {
        if (call.HasArg(QLatin1String(candidate.first))) {
            pair = &candidate;
            break;
        }
    }
    const QString endName = QLatin1String(pair->second);
    TPeriod period{DateBound(call, QLatin1String(pair->first)), DateBound(call, endName)};
    // The end is the moment the caller states; only a bare day, with no time
    // part at all, covers that whole day.
    if (IsBareDay(call.In(endName)))
        period.End = period.End.toString().left(10) + QStringLiteral(" 23:59:59");
    return period;
}

} // namespace ServerPkg
