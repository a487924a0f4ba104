#include "ora/OraFunctions.h"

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

// Oracle date format -> Qt format (the common elements only).
QString QtDateFormat(const QString &oracle)
{
    QString f = oracle.toUpper();
    f.replace(QLatin1String("HH24"), QLatin1String("HH"));
    f.replace(QLatin1String("YYYY"), QLatin1String("yyyy"));
    f.replace(QLatin1String("YY"), QLatin1String("yy"));
    f.replace(QLatin1String("DD"), QLatin1String("dd"));
    f.replace(QLatin1String("MI"), QLatin1String("mm"));
    f.replace(QLatin1String("SS"), QLatin1String("ss"));
    return f;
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

void ToChar(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    QString out;
    if (IsNumeric(v)) {
        out = sqlite3_value_type(v) == SQLITE_INTEGER ? QString::number(sqlite3_value_int64(v))
                                                      : QLocale::c().toString(sqlite3_value_double(v), 'g', 15);
    } else {
        out = TextOf(v);
        const QVariant d = OraTextToDateTime(out);
        if (!d.isNull() && argc > 1) out = d.toDateTime().toString(QtDateFormat(TextOf(argv[1])));
    }
    const QByteArray t = out.toUtf8();
    sqlite3_result_text(ctx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
}

void ToDate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const QString text = TextOf(v).trimmed();
    QDateTime d;
    if (argc > 1) d = QDateTime::fromString(text, QtDateFormat(TextOf(argv[1])));
    if (!d.isValid()) d = OraTextToDateTime(text).toDateTime();
    if (!d.isValid()) { sqlite3_result_error(ctx, "TO_DATE: the text does not match the format", -1); return; }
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

void AddMonths(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const QVariant d = OraTextToDateTime(TextOf(argv[0]));
    if (d.isNull()) { sqlite3_result_error(ctx, "ADD_MONTHS: not a date", -1); return; }
    const QDateTime dt = d.toDateTime();
    ResultDate(ctx, QDateTime(dt.date().addMonths(sqlite3_value_int(argv[1])), dt.time()));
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
}

QString TOraSession::SqlFunctionFor(const QString &fullName)
{
    if (!m_db) return {};
    const int dot = fullName.indexOf(u'.');
    const QString package = dot < 0 ? QString() : fullName.left(dot);
    const QString name = dot < 0 ? fullName : fullName.mid(dot + 1);
    const TProcDecl *decl = TOraProcRegistry::Instance().Find(package, name);
    if (!decl || !decl->IsFunction || decl->ResultType == TOraDataType::Cursor) return {};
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
