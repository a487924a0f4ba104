/*
 * Runs stored procedures and anonymous blocks of procedure calls on a TOraSession. A block is
 * parsed into calls, and each call's procedure is resolved to its declaration; DescribeOraBlock
 * types the bound parameters from that declaration, while ExecOraBlock maps the arguments with
 * MapArgs and runs them through RunCall. ExecOraProc matches declared parameters to the parameter
 * list by position first, then by name. TOraStoredProc builds its parameter list from a cached
 * declaration and reuses that list when it already matches. FetchRows runs the procedure and hands
 * over the first output cursor that holds rows, and OraValueAs converts returned values to the
 * declared type.
 */
#include "ora/OraStoredProc.h"

#include "ora/OraValues.h"

#include <QLocale>
#include <cmath>

namespace {

// Where the value of a declared parameter comes from in a call.
struct ArgSource {
    // Null for a literal argument, in which case RunCall sends Literal instead.
    TOraParam *Param = nullptr; // a block or component parameter
    QVariant Literal;
    bool Given = false;
};

// Builds one slot per declared parameter. A positional argument fills the slot at its index, and a
// named argument fills the slot whose name matches, ignoring case. Example: for decl (a, b, c) and
// the call `p(1, c => :x)`, slot 0 gets literal 1, slot 2 gets :x, and slot 1 stays empty, so a
// null value is sent for it.
QList<ArgSource> MapArgs(const TProcDecl &decl, const TOraBlockCall &call, TOraParams &params,
                         const QString &where)
{
    QList<ArgSource> sources(decl.Params.size());
    // Checked before the loop so that a positional index can never run past the slots.
    if (call.Args.size() > decl.Params.size())
        throw EOraError(QStringLiteral("%1: PLS-00306: wrong number or types of arguments in call to '%2'")
                            .arg(where, decl.Name));
    for (int i = 0; i < call.Args.size(); ++i) {
        const TOraBlockArg &arg = call.Args[i];
        int index = i;
        if (!arg.Name.isEmpty()) {
            index = -1;
            for (int k = 0; k < decl.Params.size(); ++k)
                if (decl.Params[k].Name.compare(arg.Name, Qt::CaseInsensitive) == 0) index = k;
            if (index < 0)
                throw EOraError(QStringLiteral("%1: PLS-00306: wrong number or types of arguments in call to '%2'")
                                    .arg(where, decl.Name));
        }
        // A later argument for the same slot overwrites the earlier one.
        ArgSource &src = sources[index];
        src.Given = true;
        if (!arg.Bind.isEmpty()) src.Param = params.FindParam(arg.Bind);
        else src.Literal = arg.Literal;
    }
    return sources;
}

void Describe(const TProcParamDecl &decl, TOraParam &param)
{
    param.SetDataType(decl.DataType);
    param.SetParamType(decl.Direction);
    // The object type is set only when declared, so a name already on the parameter is not
    // cleared.
    if (!decl.ObjectTypeName.isEmpty()) param.SetObjectTypeName(decl.ObjectTypeName);
}

// Works in two passes: it sends the inputs, runs the procedure, then copies the outputs back into
// the bound parameters and the function result into target.
void RunCall(TOraSession &session, const TProcDecl &decl, const QList<ArgSource> &sources, TOraParam *target,
             const QString &where)
{
    TOraCall call(session, decl.FullName());
    for (int i = 0; i < decl.Params.size(); ++i) {
        const TProcParamDecl &pd = decl.Params[i];
        const ArgSource &src = sources[i];
        if (pd.Direction == TParamDirection::Out) {
            if (pd.DataType == TOraDataType::Cursor && src.Param && src.Param->CursorUnread()) call.SkipCursor(pd.Name);
            continue;
        }
        // An object parameter is passed as an object, or as nullptr when its slot is empty or
        // holds a literal.
        if (pd.DataType == TOraDataType::Object) {
            call.SetArgObject(pd.Name, src.Param ? src.Param->AsObject() : nullptr);
            continue;
        }
        call.SetArg(pd.Name, src.Param ? src.Param->Value() : src.Literal);
    }
    session.RunProcedure(decl, call, where);
    for (int i = 0; i < decl.Params.size(); ++i) {
        const TProcParamDecl &pd = decl.Params[i];
        TOraParam *p = sources[i].Param;
        // Empty or literal slots and IN parameters receive nothing back.
        if (!p || pd.Direction == TParamDirection::In) continue;
        if (pd.DataType == TOraDataType::Cursor) {
            p->SetAsCursor(call.OutCursor(pd.Name));
        } else if (pd.DataType == TOraDataType::Object) {
            if (auto obj = call.OutObject(pd.Name)) p->SetAsObject(obj);
        } else {
            bool assigned = false;
            const QVariant v = call.OutValue(pd.Name, &assigned);
            // An IN OUT parameter keeps its old value unless the procedure assigned it. A pure OUT
            // parameter is always overwritten, even with null.
            if (assigned || pd.Direction == TParamDirection::Out) p->SetValue(OraValueAs(v, pd.DataType));
        }
    }
    // Set only for a function whose result is assigned to a parameter.
    if (!target) return;
    if (decl.ResultType == TOraDataType::Cursor) target->SetAsCursor(call.ResultCursor());
    else target->SetValue(OraValueAs(call.Result(), decl.ResultType));
}

} // namespace

QVariant OraValueAs(const QVariant &value, TOraDataType type)
{
    // Null stays null whatever the type.
    if (value.isNull()) return {};
    switch (type) {
    case TOraDataType::Date:
    case TOraDataType::DateTime:
        // Text is read as a date-time, and a QDate becomes that day at midnight.
        if (value.typeId() == QMetaType::QString) return OraTextToDateTime(value.toString());
        if (value.typeId() == QMetaType::QDate) return QDateTime(value.toDate(), QTime(0, 0));
        return value;
    case TOraDataType::Integer:
    case TOraDataType::Float: {
        // A NUMBER keeps a whole number exactly: a card number of 19 digits
        // stays a 64-bit integer, never a double that rounds it.
        switch (value.typeId()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
        case QMetaType::UShort: case QMetaType::Long:
            // Integral inputs widen to qlonglong for Float as well as Integer.
            return value.toLongLong();
        default:
            break;
        }
        // Text such as " 1234567890123456789 " parses exactly as a whole number. Text like "1.5"
        // fails here and falls through to the double path.
        if (value.typeId() == QMetaType::QString) {
            bool whole = false;
            const qlonglong number = value.toString().trimmed().toLongLong(&whole);
            if (whole) return number;
        }
        // Numbers held as text (settings tables) are read in the invariant form.
        bool ok = true;
        // QLocale::c() reads "1.5" with a dot whatever the system locale is.
        const double d = value.typeId() == QMetaType::QString ? QLocale::c().toDouble(value.toString().trimmed(), &ok)
                                                              : value.toDouble(&ok);
        // A value that cannot be read as a number is returned unchanged.
        if (!ok) return value;
        if (type == TOraDataType::Float) return d;
        // For Integer, 3.0 becomes qlonglong 3, while 2.5 stays a double.
        return std::floor(d) == d ? QVariant(qlonglong(d)) : QVariant(d);
    }
    case TOraDataType::String:
        return value.typeId() == QMetaType::QString ? value : QVariant(value.toString());
    default:
        return value;
    }
}

// Only sets types and directions; nothing runs. Missing target and bind parameters are created,
// and literal arguments are skipped.
void DescribeOraBlock(const QString &text, const QString &schema, TOraParams &params, const QString &where)
{
    for (const TOraBlockCall &call : ParseOraBlock(text, where)) {
        const TProcDecl &decl = ResolveOraProc(call.ProcName, schema, where);
        if (!call.Target.isEmpty()) {
            // Assigning the result of a procedure is refused here, before any parameter is
            // touched.
            if (!decl.IsFunction)
                throw EOraError(QStringLiteral("%1: PLS-00222: '%2' is a procedure, not a function").arg(where, decl.Name));
            TOraParam *p = params.FindParam(call.Target);
            if (!p) p = &params.Add(call.Target);
            p->SetDataType(decl.ResultType);
            p->SetParamType(TParamDirection::Result);
        }
        for (int i = 0; i < call.Args.size(); ++i) {
            const TOraBlockArg &arg = call.Args[i];
            if (arg.Bind.isEmpty()) continue;
            // A positional bind takes the declared parameter at its index, and a named bind takes
            // the parameter with that name. A position beyond the declaration, or an unknown name,
            // yields null and is refused.
            const TProcParamDecl *pd = arg.Name.isEmpty() ? (i < decl.Params.size() ? &decl.Params[i] : nullptr)
                                                          : decl.FindParam(arg.Name);
            if (!pd)
                throw EOraError(QStringLiteral("%1: PLS-00306: wrong number or types of arguments in call to '%2'")
                                    .arg(where, decl.Name));
            TOraParam *p = params.FindParam(arg.Bind);
            if (!p) p = &params.Add(arg.Bind);
            Describe(*pd, *p);
        }
    }
}

void ExecOraBlock(TOraSession &session, const QString &text, TOraParams &params, const QString &where)
{
    for (const TOraBlockCall &call : ParseOraBlock(text, where)) {
        const TProcDecl &decl = ResolveOraProc(call.ProcName, session.Schema(), where);
        TOraParam *target = nullptr;
        if (!call.Target.isEmpty()) {
            target = params.FindParam(call.Target);
            // The target must already exist in params, as DescribeOraBlock leaves it, and the
            // procedure must be a function.
            if (!target || !decl.IsFunction)
                throw EOraError(QStringLiteral("%1: PLS-00222: '%2' cannot be assigned here").arg(where, decl.Name));
        }
        RunCall(session, decl, MapArgs(decl, call, params, where), target, where);
    }
}

// Example: for function f(a, b) the list is RESULT, A, B, so when i=0 it checks Items(1) for the
// exact name "A" and falls back to FindParam on a mismatch.
void ExecOraProc(TOraSession &session, const TProcDecl &decl, TOraParams &params, const QString &where)
{
    QList<ArgSource> sources(decl.Params.size());
    // Parameters a stored procedure described stand in declaration order
    // (after a function's RESULT): most are found in their place.
    const int offset = decl.IsFunction ? 1 : 0;
    for (int i = 0; i < decl.Params.size(); ++i) {
        const QString &name = decl.Params[i].Name;
        const int at = i + offset;
        sources[i].Param = at < params.Count() && params.Items(at).Name() == name ? &params.Items(at) : params.FindParam(name);
        sources[i].Given = sources[i].Param != nullptr;
    }
    TOraParam *target = decl.IsFunction ? params.FindParam(QStringLiteral("RESULT")) : nullptr;
    RunCall(session, decl, sources, target, where);
}

// --- TOraStoredProc ---

TOraStoredProc::TOraStoredProc(QObject *owner) : TCustomOraQuery(owner) {}

void TOraStoredProc::SetStoredProcName(const QString &name)
{
    // Setting the same name keeps the prepared state. Any other name unprepares first.
    if (name == m_procName) return;
    Unprepare();
    m_procName = name;
}

void TOraStoredProc::Prepare()
{
    if (Prepared()) return;
    // With no procedure name, the object is prepared as a plain data set.
    if (m_procName.trimmed().isEmpty()) {
        TOraDataSet::Prepare();
        return;
    }
    const TProcDecl &decl = Declaration(RunSession("Prepare"), "Prepare");
    Params().SetOwnerName(Name());
    // A procedure prepared again (once per object of a report) mostly finds
    // its parameters as it described them last time.
    if (ParamsDescribe(decl)) {
        SetPreparedFlag(true);
        return;
    }
    // The described parameters, in declaration order; values set before stay.
    TOraParams next;
    next.SetOwnerName(Name());
    // Copies any old parameter of the same name whole, value included, then forces the declared
    // name, type and direction. Parameters the declaration lacks are dropped.
    auto take = [&](const QString &name, TOraDataType type, TParamDirection dir, const QString &objectType) {
        TOraParam &p = next.Add(name);
        if (const TOraParam *old = Params().FindParam(name)) p = *old;
        p.SetName(name);
        p.SetDataType(type);
        p.SetParamType(dir);
        if (!objectType.isEmpty()) p.SetObjectTypeName(objectType);
    };
    if (decl.IsFunction) take(QStringLiteral("RESULT"), decl.ResultType, TParamDirection::Result, QString());
    for (const TProcParamDecl &pd : decl.Params) take(pd.Name, pd.DataType, pd.Direction, pd.ObjectTypeName);
    Params() = next;
    SetPreparedFlag(true);
}

// Resolves again only when the registry generation, the procedure name or the session schema has
// changed since the last lookup. Otherwise it returns the cached declaration.
const TProcDecl &TOraStoredProc::Declaration(const TOraSession &session, const char *method)
{
    const int generation = TOraProcRegistry::Instance().Generation();
    const QString schema = session.Schema();
    if (m_decl && m_declGeneration == generation && m_declName == m_procName && m_declSchema == schema) return *m_decl;
    m_decl = &ResolveOraProc(m_procName, schema, Where(method));
    m_declName = m_procName;
    m_declSchema = schema;
    m_declGeneration = generation;
    return *m_decl;
}

bool TOraStoredProc::ParamsDescribe(const TProcDecl &decl) const
{
    const int offset = decl.IsFunction ? 1 : 0;
    // A different count rules out a match before any item is compared.
    if (Params().Count() != decl.Params.size() + offset) return false;
    const auto same = [](const TOraParam &p, const QString &name, TOraDataType type, TParamDirection dir,
                         const QString &objectType) {
        return p.Name() == name && p.DataType() == type && p.ParamType() == dir &&
               (objectType.isEmpty() || p.ObjectTypeName() == objectType);
    };
    if (decl.IsFunction &&
        !same(Params().Items(0), QStringLiteral("RESULT"), decl.ResultType, TParamDirection::Result, QString()))
        return false;
    for (int i = 0; i < decl.Params.size(); ++i) {
        const TProcParamDecl &pd = decl.Params[i];
        if (!same(Params().Items(i + offset), pd.Name, pd.DataType, pd.Direction, pd.ObjectTypeName)) return false;
    }
    return true;
}

void TOraStoredProc::ExecProc()
{
    // The session is obtained before Prepare, which resolves the declaration against that
    // session's schema.
    TOraSession &session = RunSession("ExecProc");
    Prepare();
    // With no procedure name, the SQL text is run as a block of calls.
    if (m_procName.trimmed().isEmpty()) {
        ExecOraBlock(session, SQLText(), Params(), Where("ExecProc"));
        return;
    }
    ExecOraProc(session, Declaration(session, "ExecProc"), Params(), Where("ExecProc"));
}

// Takes the first cursor parameter that is not IN and holds rows. If none has rows after the call,
// it raises an error.
TOraRowSetPtr TOraStoredProc::FetchRows()
{
    ExecProc();
    for (TOraParam &p : Params()) {
        if (p.DataType() != TOraDataType::Cursor || p.ParamType() == TParamDirection::In) continue;
        if (TOraRowSetPtr rows = p.AsCursor()) {
            // The set keeps the rows in its own store once it has read them:
            // the parameter lets go of the fetched values, which would
            // otherwise stay alive beside the store until the next call.
            p.SetAsCursor(nullptr);
            return rows;
        }
    }
    throw EOraError(Where("Open") + QStringLiteral(": the procedure returned no cursor"));
}
