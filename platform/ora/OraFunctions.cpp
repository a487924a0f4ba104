#include "ora/OraFunctions.h"

#include "ora/OraFormat.h"
#include "ora/OraSession.h"
#include "ora/OraValues.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <sqlite3.h>

namespace {

bool IsNumeric(sqlite3_value *v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

QString TextOf(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

bool AsNumber(sqlite3_value *v, double &out)
{
    if (IsNumeric(v)) { out = sqlite3_value_double(v); return true; }
    if (sqlite3_value_type(v) != SQLITE_TEXT) return false;
    bool ok = false;
    out = TextOf(v).trimmed().toDouble(&ok);
    return ok;
}

// Oracle's comparison in DECODE: null matches null; numbers compare as numbers.
bool DecodeEquals(sqlite3_value *a, sqlite3_value *b)
{
    const bool an = sqlite3_value_type(a) == SQLITE_NULL;
    const bool bn = sqlite3_value_type(b) == SQLITE_NULL;
    if (an || bn) return an && bn;
    if (IsNumeric(a) || IsNumeric(b)) {
        double x = 0, y = 0;
        if (AsNumber(a, x) && AsNumber(b, y)) return x == y;
        return false;
    }
    return TextOf(a) == TextOf(b);
}

void Nvl(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) != SQLITE_NULL ? argv[0] : argv[1]);
}

void Nvl2(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) != SQLITE_NULL ? argv[1] : argv[2]);
}

void Decode(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 3) {
        sqlite3_result_error(ctx, "DECODE: not enough arguments", -1);
        return;
    }
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        if (DecodeEquals(argv[0], argv[i])) {
            sqlite3_result_value(ctx, argv[i + 1]);
            return;
        }
    }
    if (i < argc) sqlite3_result_value(ctx, argv[i]);
    else sqlite3_result_null(ctx);
}

void ResultDate(sqlite3_context *ctx, const QDateTime &d)
{
    const QByteArray t = OraDateTimeToText(d).toUtf8();
    sqlite3_result_text(ctx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
}

void Sysdate(sqlite3_context *ctx, int, sqlite3_value **)
{
    const QDateTime now = QDateTime::currentDateTime();
    ResultDate(ctx, QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second())));
}

void Trunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        const QVariant d = OraTextToDateTime(TextOf(v));
        if (!d.isNull()) {
            const QDateTime dt = d.toDateTime();
            const QString unit = argc > 1 ? TextOf(argv[1]).toUpper() : QStringLiteral("DD");
            QDateTime r(dt.date(), QTime(0, 0));
            if (unit == u"MM" || unit == u"MONTH" || unit == u"MON") r = QDateTime(QDate(dt.date().year(), dt.date().month(), 1), QTime(0, 0));
            else if (unit == u"YYYY" || unit == u"YEAR" || unit == u"YY") r = QDateTime(QDate(dt.date().year(), 1, 1), QTime(0, 0));
            else if (unit == u"HH" || unit == u"HH24") r = QDateTime(dt.date(), QTime(dt.time().hour(), 0));
            else if (unit == u"MI") r = QDateTime(dt.date(), QTime(dt.time().hour(), dt.time().minute()));
            ResultDate(ctx, r);
            return;
        }
    }
    double x = 0;
    if (!AsNumber(v, x)) { sqlite3_result_error(ctx, "TRUNC: invalid number", -1); return; }
    const int digits = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
    const double scale = std::pow(10.0, digits);
    const double r = std::trunc(x * scale) / scale;
    if (digits <= 0 && std::fabs(r) < 9.0e15) sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(r));
    else sqlite3_result_double(ctx, r);
}

void ResultText(sqlite3_context *ctx, const QString &text)
{
    const QByteArray t = text.toUtf8();
    sqlite3_result_text(ctx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
}

void ResultError(sqlite3_context *ctx, const QString &text)
{
    const QByteArray t = text.toUtf8();
    sqlite3_result_error(ctx, t.constData(), int(t.size()));
}

void ToChar(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    if (argc < 2 || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        if (!IsNumeric(v)) { ResultText(ctx, TextOf(v)); return; }
        ResultText(ctx, sqlite3_value_type(v) == SQLITE_INTEGER ? QString::number(sqlite3_value_int64(v))
                                                                : QLocale::c().toString(sqlite3_value_double(v), 'g', 15));
        return;
    }
    const QString format = TextOf(argv[1]);
    QString error;
    QString out;
    const QVariant date = IsNumeric(v) ? QVariant() : OraTextToDateTime(TextOf(v));
    double number = 0;
    if (!date.isNull()) out = OraFormatDate(date.toDateTime(), format, error);
    else if (AsNumber(v, number)) out = OraFormatNumber(number, format, error);
    else error = QStringLiteral("ORA-01722: invalid number \"%1\"").arg(TextOf(v));
    if (!error.isEmpty()) ResultError(ctx, QStringLiteral("TO_CHAR: ") + error);
    else ResultText(ctx, out);
}

void ToDate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const QString text = TextOf(v).trimmed();
    QDateTime d;
    QString error;
    if (argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_NULL) d = OraParseDate(text, TextOf(argv[1]), error);
    else d = OraTextToDateTime(text).toDateTime();
    if (!d.isValid()) {
        ResultError(ctx, QStringLiteral("TO_DATE: ")
                             + (error.isEmpty() ? QStringLiteral("\"%1\" is not a date").arg(text) : error));
        return;
    }
    ResultDate(ctx, d);
}

void ToNumber(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    double x = 0;
    if (!AsNumber(argv[0], x)) { sqlite3_result_error(ctx, "ORA-01722: invalid number", -1); return; }
    if (std::floor(x) == x && std::fabs(x) < 9.0e15) sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(x));
    else sqlite3_result_double(ctx, x);
}

// Oracle's rule: the last day of a month gives the last day of the target
// month, a day the target month lacks gives its last day.
void AddMonths(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QVariant d = OraTextToDateTime(TextOf(argv[0]));
    if (d.isNull()) { sqlite3_result_error(ctx, "ADD_MONTHS: not a date", -1); return; }
    const QDateTime dt = d.toDateTime();
    const QDate from = dt.date();
    QDate to = from.addMonths(int(std::trunc(sqlite3_value_double(argv[1]))));
    if (from.day() == from.daysInMonth()) to = QDate(to.year(), to.month(), to.daysInMonth());
    ResultDate(ctx, QDateTime(to, dt.time()));
}

// --- + and - with Oracle's dates: a date is ISO text; date ± n moves it by n
// days (fractions included), date - date is the days between; the rest is
// SQLite's own arithmetic. ---

enum class ArgKind { Null, Integer, Real, Date };

struct Arg {
    ArgKind Kind = ArgKind::Null;
    sqlite3_int64 I = 0;
    double R = 0;
    qint64 Seconds = 0; // a date: seconds since the start of the Julian day count
};

constexpr qint64 kDaySeconds = 86400;

Arg ReadArg(sqlite3_value *v)
{
    Arg a;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return a;
    case SQLITE_INTEGER: a.Kind = ArgKind::Integer; a.I = sqlite3_value_int64(v); return a;
    case SQLITE_FLOAT: a.Kind = ArgKind::Real; a.R = sqlite3_value_double(v); return a;
    default: break;
    }
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        const QVariant d = OraTextToDateTime(TextOf(v));
        if (!d.isNull()) {
            const QDateTime dt = d.toDateTime();
            a.Kind = ArgKind::Date;
            a.Seconds = dt.date().toJulianDay() * kDaySeconds + dt.time().msecsSinceStartOfDay() / 1000;
            return a;
        }
    }
    // Text and bytes count as SQLite counts them: as the number they start with.
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_INTEGER: a.Kind = ArgKind::Integer; a.I = sqlite3_value_int64(v); return a;
    default: a.Kind = ArgKind::Real; a.R = sqlite3_value_double(v); return a;
    }
}

double AsDouble(const Arg &a) { return a.Kind == ArgKind::Integer ? double(a.I) : a.R; }

void ResultDateSeconds(sqlite3_context *ctx, qint64 seconds)
{
    const qint64 day = seconds >= 0 ? seconds / kDaySeconds : -((-seconds + kDaySeconds - 1) / kDaySeconds);
    const QDate date = QDate::fromJulianDay(day);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int((seconds - day * kDaySeconds) * 1000));
    if (!date.isValid()) { sqlite3_result_error(ctx, "ORA-01841: the date is out of range", -1); return; }
    ResultDate(ctx, QDateTime(date, time));
}

void ResultNumber(sqlite3_context *ctx, const Arg &a, const Arg &b, bool add)
{
    if (a.Kind == ArgKind::Integer && b.Kind == ArgKind::Integer) {
        sqlite3_int64 r = 0;
        if (!(add ? __builtin_add_overflow(a.I, b.I, &r) : __builtin_sub_overflow(a.I, b.I, &r))) {
            sqlite3_result_int64(ctx, r);
            return;
        }
    }
    sqlite3_result_double(ctx, add ? AsDouble(a) + AsDouble(b) : AsDouble(a) - AsDouble(b));
}

qint64 DaysToSeconds(const Arg &n) { return qint64(std::llround(AsDouble(n) * double(kDaySeconds))); }

void OraAdd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const Arg a = ReadArg(argv[0]);
    const Arg b = ReadArg(argv[1]);
    if (a.Kind == ArgKind::Null || b.Kind == ArgKind::Null) { sqlite3_result_null(ctx); return; }
    if (a.Kind == ArgKind::Date && b.Kind == ArgKind::Date) {
        sqlite3_result_error(ctx, "ORA-00975: date + date is not allowed", -1);
        return;
    }
    if (a.Kind == ArgKind::Date) ResultDateSeconds(ctx, a.Seconds + DaysToSeconds(b));
    else if (b.Kind == ArgKind::Date) ResultDateSeconds(ctx, b.Seconds + DaysToSeconds(a));
    else ResultNumber(ctx, a, b, true);
}

void OraSub(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const Arg a = ReadArg(argv[0]);
    const Arg b = ReadArg(argv[1]);
    if (a.Kind == ArgKind::Null || b.Kind == ArgKind::Null) { sqlite3_result_null(ctx); return; }
    if (a.Kind == ArgKind::Date && b.Kind == ArgKind::Date) {
        const qint64 seconds = a.Seconds - b.Seconds;
        if (seconds % kDaySeconds == 0) sqlite3_result_int64(ctx, seconds / kDaySeconds);
        else sqlite3_result_double(ctx, double(seconds) / double(kDaySeconds));
    } else if (a.Kind == ArgKind::Date) {
        ResultDateSeconds(ctx, a.Seconds - DaysToSeconds(b));
    } else if (b.Kind == ArgKind::Date) {
        sqlite3_result_error(ctx, "ORA-00932: a number minus a date is not allowed", -1);
    } else {
        ResultNumber(ctx, a, b, false);
    }
}

void Create(sqlite3 *db, const char *name, int argc, void (*fn)(sqlite3_context *, int, sqlite3_value **),
            bool deterministic = true)
{
    const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    sqlite3_create_function_v2(db, name, argc, flags, nullptr, fn, nullptr, nullptr, nullptr);
}

// A registered server function called from SQL.
struct ServerFunction {
    TOraSession *Session;
    QString Package;
    QString Name;
};

void CallServerFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const auto *fn = static_cast<const ServerFunction *>(sqlite3_user_data(ctx));
    const TProcDecl *decl = TOraProcRegistry::Instance().Find(fn->Package, fn->Name);
    if (!decl) {
        sqlite3_result_error(ctx, "the server function is no longer registered", -1);
        return;
    }
    try {
        TOraCall call(*fn->Session, decl->FullName());
        for (int i = 0; i < argc && i < decl->Params.size(); ++i)
            call.SetArg(decl->Params[i].Name, OraValueFromSqlite(argv[i]));
        decl->Body(call);
        SetOraResult(ctx, call.Result());
    } catch (const Exception &e) {
        const QByteArray m = e.message().toUtf8();
        sqlite3_result_error(ctx, m.constData(), int(m.size()));
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

} // namespace

void RegisterOraFunctions(TOraSession &session)
{
    sqlite3 *db = session.Handle();
    Create(db, "NVL", 2, Nvl);
    Create(db, "NVL2", 3, Nvl2);
    Create(db, "DECODE", -1, Decode);
    Create(db, "TRUNC", 1, Trunc);
    Create(db, "TRUNC", 2, Trunc);
    Create(db, "SYSDATE", 0, Sysdate, false);
    Create(db, "TO_CHAR", 1, ToChar);
    Create(db, "TO_CHAR", 2, ToChar);
    Create(db, "TO_DATE", 1, ToDate);
    Create(db, "TO_DATE", 2, ToDate);
    Create(db, "TO_NUMBER", 1, ToNumber);
    Create(db, "ADD_MONTHS", 2, AddMonths);
    Create(db, "ORA_ADD", 2, OraAdd);
    Create(db, "ORA_SUB", 2, OraSub);
}

QString TOraSession::SqlFunctionFor(const QString &fullName)
{
    if (!m_db) return {};
    const int dot = fullName.indexOf(u'.');
    const QString package = dot < 0 ? QString() : fullName.left(dot);
    const QString name = dot < 0 ? fullName : fullName.mid(dot + 1);
    const TProcDecl *decl = TOraProcRegistry::Instance().Find(package, name);
    if (!decl || !decl->IsFunction || decl->ResultType == TOraDataType::Cursor) return {};
    if (!decl->Pure)
        throw EOraError(QStringLiteral("TranslateOraSql: the server function %1 may change data and is not called "
                                       "from SQL text; call it as a stored procedure")
                            .arg(decl->FullName()));
    QString sqlName = QStringLiteral("QELFN_") + decl->FullName().toUpper();
    sqlName.replace(u'.', QLatin1String("__")).replace(u'$', QLatin1String("_S_")).replace(u'#', QLatin1String("_H_"));
    if (!m_sqlFunctions.contains(sqlName)) {
        auto *data = new ServerFunction{this, decl->Package, decl->Name};
        const QByteArray n = sqlName.toUtf8();
        sqlite3_create_function_v2(m_db, n.constData(), -1, SQLITE_UTF8, data, CallServerFunction, nullptr, nullptr,
                                   [](void *p) { delete static_cast<ServerFunction *>(p); });
        m_sqlFunctions.insert(sqlName);
    }
    return sqlName;
}
