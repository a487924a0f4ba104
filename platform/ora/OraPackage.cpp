/*
 * Calls procedures and functions of a server package through the procedure registry, reads package
 * variables, and repeats one text-argument procedure cheaply. TOraPackage::Call first picks and
 * connects a session (RunSession), then resolves the name to a declaration (Resolve), then checks
 * the argument count. A procedure whose parameters are all plain inputs runs its body directly
 * with the values; any other call builds TOraParams and goes through ExecOraProc.
 * TOraPackageVariable converts the value it was read with only when asked. TOraProcedureCall runs
 * as a package call first, then keeps the declaration with its schema and registry generation so
 * later runs bind kept UTF-8 texts to the session's statement.
 */
#include "ora/OraPackage.h"

#include "ora/OraStoredProc.h"
#include "ora/OraValues.h"

#include <QLocale>

#include <algorithm>
#include <atomic>

#include <utility>

// --- TOraPackageVariable ---

TOraPackageVariable::TOraPackageVariable(QString package, QString name, TOraDataType type, QVariant value)
    : m_package(std::move(package)), m_name(std::move(name)), m_type(type), m_value(std::move(value))
{
}

void TOraPackageVariable::Fail(const char *method, const QString &kind) const
{
    // Example: AsFloat on P.V holding "abc" raises "TOraPackageVariable.AsFloat: P.V = "abc" is
    // not a number"; the header marks this noreturn, so no caller goes on after it.
    throw EConvertError(QStringLiteral("TOraPackageVariable.%1: %2.%3 = \"%4\" is not %5")
                            .arg(QLatin1String(method), m_package, m_name, m_value.toString(), kind));
}

QString TOraPackageVariable::AsString() const
{
    if (m_value.isNull()) return QString();
    switch (m_value.typeId()) {
    // C locale with 15 significant digits: 0.1 gives "0.1" with a dot whatever the user's locale.
    case QMetaType::Double: return QLocale::c().toString(m_value.toDouble(), 'g', 15);
    case QMetaType::QDateTime: return OraDateTimeToText(m_value.toDateTime());
    default: return m_value.toString();
    }
}

double TOraPackageVariable::AsFloat() const
{
    // Null reads as 0, so AsInteger and AsBoolean give 0 and false for null without raising.
    if (m_value.isNull()) return 0;
    bool ok = true;
    double d = 0;
    // Text is trimmed and parsed in C locale: " 3.5 " gives 3.5, while "3,5" fails. A date-time is
    // refused rather than converted.
    if (m_value.typeId() == QMetaType::QString) d = QLocale::c().toDouble(m_value.toString().trimmed(), &ok);
    else if (m_value.typeId() == QMetaType::QDateTime) ok = false;
    else d = m_value.toDouble(&ok);
    if (!ok) Fail("AsFloat", QStringLiteral("a number"));
    return d;
}

qlonglong TOraPackageVariable::AsInteger() const
{
    // Non-numeric values raise through AsFloat; a number is rounded, so 2.6 gives 3.
    const double d = AsFloat();
    return qRound64(d);
}

QDateTime TOraPackageVariable::AsDateTime() const
{
    if (m_value.isNull()) return QDateTime();
    if (m_value.typeId() == QMetaType::QDateTime) return m_value.toDateTime();
    // A date becomes midnight of that day; any other type is parsed as text, and text that does
    // not parse raises.
    if (m_value.typeId() == QMetaType::QDate) return QDateTime(m_value.toDate(), QTime(0, 0));
    const QVariant d = OraTextToDateTime(m_value.toString());
    if (d.isNull()) Fail("AsDateTime", QStringLiteral("a date"));
    return d.toDateTime();
}

bool TOraPackageVariable::AsBoolean() const
{
    // Any non-zero number is true, so 0.5 is true; text that is not a number raises from AsFloat.
    return AsFloat() != 0;
}

// --- TOraPackage ---

namespace {

// Whether every parameter of the procedure is an input value (no object, no
// output or cursor).
bool TakesValuesOnly(const TProcDecl &decl)
{
    for (const TProcParamDecl &pd : decl.Params)
        if (pd.Direction != TParamDirection::In || pd.DataType == TOraDataType::Object
            || pd.DataType == TOraDataType::Cursor)
            return false;
    // A procedure without parameters also qualifies, so Call runs it through the direct path.
    return true;
}

// The full name of the procedure called last, made again only for another
// one (a marking click calls the same procedure each time).
QString CallName(const TProcDecl &decl)
{
    struct TKept {
        const TProcDecl *decl = nullptr;
        QString package, name, full;
    };
    // One cache per thread; the address and both names must all match, otherwise FullName is built
    // again.
    static thread_local TKept kept;
    if (&decl != kept.decl || decl.Name != kept.name || decl.Package != kept.package)
        kept = {&decl, decl.Package, decl.Name, decl.FullName()};
    return kept.full;
}

} // namespace

TOraPackage::TOraPackage(QObject *owner) : QObject(owner) {}

QString TOraPackage::Where(const char *method) const
{
    const QString name = Name();
    if (name.isEmpty()) {
        // An unnamed package (a marking click makes one per call) names the
        // method alone: made once per method.
        static thread_local std::pair<const char *, QString> kept;
        // Compares the method pointer, not its text: the same literal reuses the string, while
        // alternating methods rebuild it each time.
        if (kept.first != method) kept = {method, QStringLiteral("TOraPackage.") + QLatin1String(method)};
        return kept.second;
    }
    // Example: a package named Pkg gives "TOraPackage.CallFunction: Pkg".
    return QStringLiteral("TOraPackage.") + QLatin1String(method) + QStringLiteral(": ") + name;
}

TOraSession &TOraPackage::RunSession(const char *method) const
{
    // The QPointer is null once the assigned session is destroyed, so the default session is used
    // from then on.
    TOraSession *session = m_session ? m_session.data() : TOraSession::DefaultSession();
    if (!session) throw EOraError(Where(method) + QStringLiteral(": no session is assigned"));
    // EnsureConnected throws for a session that never connects on its own, after reporting the
    // attempt.
    if (!session->Connected()) session->EnsureConnected(Where(method));
    return *session;
}

const TProcDecl &TOraPackage::Resolve(const QString &name, const char *method, TOraSession &session) const
{
    // A marking click calls a procedure through a package made for that call:
    // the registry keeps what each such name came to.
    const TOraProcRegistry &registry = TOraProcRegistry::Instance();
    const QString schema = session.Schema();
    // The kept entry is looked up by the package name as given plus the schema, before any
    // resolving work.
    if (const TProcDecl *kept = registry.KeptPackageProc(m_packageName, schema, name)) return *kept;
    const QString package = ResolveOraPackage(m_packageName, schema, Where(method));
    const TProcDecl *decl = registry.Find(package, name);
    if (!decl)
        throw EOraError(QStringLiteral("%1: ORA-06550: PLS-00302: component '%2' must be declared")
                            .arg(Where(method), name.toUpper()));
    // Only a successful resolution is kept; an unknown name is resolved again, and fails again, on
    // each call.
    registry.KeepPackageProc(m_packageName, schema, name, decl);
    return *decl;
}

QVariant TOraPackage::Call(const QString &name, const QVariantList &args, bool function, const char *method)
{
    TOraSession &session = RunSession(method);
    const TProcDecl &decl = Resolve(name, method, session);
    // Example: CallFunction on a procedure raises "'X' is a procedure".
    if (function != decl.IsFunction)
        throw EOraError(QStringLiteral("%1: '%2' is %3").arg(Where(method), name.toUpper(),
                                                             decl.IsFunction ? QStringLiteral("a function")
                                                                             : QStringLiteral("a procedure")));
    // Fewer arguments than parameters are allowed, and the rest stay null; more arguments than
    // parameters raise.
    if (args.size() > decl.Params.size())
        throw EOraError(QStringLiteral("%1: PLS-00306: wrong number or types of arguments in call to '%2'")
                            .arg(Where(method), decl.Name));
    if (!function && TakesValuesOnly(decl)) {
        // Nothing comes back: the values go to the body as they are, without
        // parameters to hold them (a marking click makes such a call).
        TOraCall call(session, CallName(decl));
        // Missing trailing arguments are passed as null QVariants.
        for (int i = 0; i < decl.Params.size(); ++i)
            call.SetArg(decl.Params[i].Name, i < args.size() ? args[i] : QVariant());
        // RunProcedure wraps the body in RunAtomically, so a failing body leaves no changes
        // behind.
        session.RunProcedure(decl, call, Where(method));
        return {};
    }
    TOraParams params;
    for (int i = 0; i < decl.Params.size(); ++i) {
        const TProcParamDecl &pd = decl.Params[i];
        TOraParam &p = params.Add(pd.Name, pd.DataType, pd.Direction);
        // Parameters past the given arguments keep the null value they were added with.
        if (i >= args.size()) continue;
        if (pd.DataType == TOraDataType::Object) {
            // An argument that does not convert to a shared TOraObject leaves the object parameter
            // null.
            if (args[i].canConvert<std::shared_ptr<TOraObject>>()) p.SetAsObject(args[i].value<std::shared_ptr<TOraObject>>());
        } else {
            p.SetValue(args[i]);
        }
    }
    // RESULT is added after the declared parameters, and read back by name once the call ends.
    if (function) params.Add(QStringLiteral("RESULT"), decl.ResultType, TParamDirection::Result);
    ExecOraProc(session, decl, params, Where(method));
    // Output values of a procedure stay in the local params and are not returned.
    return function ? params.ParamByName(QStringLiteral("RESULT")).Value() : QVariant();
}

void TOraPackage::CallProcedure(const QString &name, const QVariantList &args)
{
    Call(name, args, false, "CallProcedure");
}

QVariant TOraPackage::CallFunction(const QString &name, const QVariantList &args)
{
    return Call(name, args, true, "CallFunction");
}

TOraPackageVariable TOraPackage::VariableByName(const QString &name)
{
    // Errors name "GetVariable" even when VariableByName is called directly.
    TOraSession &session = RunSession("GetVariable");
    const QString package = ResolveOraPackage(m_packageName, session.Schema(), Where("GetVariable"));
    const TPackageVariableDecl *decl = TOraProcRegistry::Instance().FindVariable(package, name);
    if (!decl)
        throw EOraError(QStringLiteral("%1: ORA-06550: PLS-00302: component '%2' must be declared")
                            .arg(Where("GetVariable"), name.toUpper()));
    TOraCall call(session, package.toUpper() + u'.' + decl->Name);
    QVariant value;
    try {
        value = decl->Getter(call);
    } catch (const Exception &e) {
        throw EOraError(Where("GetVariable") + QStringLiteral(": ") + e.message());
    }
    // The value read is converted to the declared type before it is wrapped.
    return TOraPackageVariable(package, decl->Name, decl->DataType, OraValueAs(value, decl->DataType));
}

// --- TOraProcedureCall ---

namespace {

// The UTF-8 of a text, written over the bytes kept before (a row key is a
// few ASCII digits: no allocation once the bytes have room).
void AssignUtf8(QByteArray &bytes, QStringView text)
{
    const qsizetype size = text.size();
    const QChar *chars = text.constData();
    for (qsizetype i = 0; i < size; ++i) {
        // Any code unit of 0x80 or above falls back to a full toUtf8 of the whole text.
        if (chars[i].unicode() >= 0x80) {
            bytes = text.toUtf8();
            return;
        }
    }
    // resize keeps the existing capacity, so an all-ASCII key such as "12345" is written into the
    // bytes already held.
    bytes.resize(size);
    char *out = bytes.data();
    for (qsizetype i = 0; i < size; ++i) out[i] = char(chars[i].unicode());
}

} // namespace

TOraProcedureCall::TOraProcedureCall(QString packageName, QString procedure)
    : m_packageName(std::move(packageName)), m_procedure(std::move(procedure))
{
}

void TOraProcedureCall::SetPackageName(const QString &name)
{
    if (name == m_packageName) return;
    m_packageName = name;
    // Another package name drops the kept declaration, so the next Run takes the package path.
    m_decl = nullptr;
}

void TOraProcedureCall::SetText(int position, const QString &text)
{
    // Both arrays grow together, so m_texts and m_args always have the same length.
    while (m_texts.size() <= position) {
        m_texts.append(QString());
        m_args.append({});
    }
    QString &kept = m_texts[position];
    TOraTextArg &arg = m_args[position];
    // An unchanged text keeps its serial, which lets the session skip binding that position again.
    if (!arg.Null && text == kept) return;
    kept = text;
    // A null text is bound as an empty one, as a package call binds it.
    arg.Null = false;
    AssignUtf8(arg.Utf8, text);
    // One counter shared by all instances starts at 1, so serials never repeat and 0 stays free to
    // mean "bound anew".
    static std::atomic<quint64> serials{0};
    arg.Serial = ++serials;
}

const TProcDecl *TOraProcedureCall::Kept(TOraSession *session) const
{
    // More texts than declared parameters fall through to the package path, which raises the
    // wrong-number error.
    if (!m_decl || !session || !session->Connected()
        || m_generation != TOraProcRegistry::Instance().Generation() || m_args.size() > m_decl->Params.size()
        || session->Schema() != m_schema)
        return nullptr;
    return m_decl;
}

void TOraProcedureCall::Run(TOraSession *session)
{
    if (!session) session = TOraSession::DefaultSession();
    if (const TProcDecl *decl = Kept(session)) {
        // This is the same text that Where gives an unnamed package, so errors read alike on both
        // paths.
        static const QString where = QStringLiteral("TOraPackage.CallProcedure");
        session->RunStatementProcedure(*decl, m_args, where);
        return;
    }
    RunAsPackage(session);
}

void TOraProcedureCall::RunAsPackage(TOraSession *session)
{
    // The first call (and any that cannot take the short way) is a package
    // call: it connects, resolves and reports as that does.
    m_decl = nullptr;
    // Left unnamed, so Where reports the method alone.
    TOraPackage package;
    package.SetSession(session);
    package.SetPackageName(m_packageName);
    QVariantList args;
    // Texts are passed as positional string arguments.
    for (const QString &text : std::as_const(m_texts)) args.append(text);
    package.CallProcedure(m_procedure, args);
    if (!session || !session->Connected()) return;
    const TOraProcRegistry &registry = TOraProcRegistry::Instance();
    // Reads back what Resolve stored during the call just made.
    const TProcDecl *decl = registry.KeptPackageProc(m_packageName, session->Schema(), m_procedure);
    // Only a non-function declaration with SQL is kept; any other procedure takes the package path
    // on every run.
    if (!decl || decl->Sql.isEmpty() || decl->IsFunction) return;
    m_decl = decl;
    m_schema = session->Schema();
    m_generation = registry.Generation();
}

