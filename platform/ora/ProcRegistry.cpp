/*
 * Keeps the registry of stored procedures, functions, package variables and object types, and the
 * per-call context a body runs with. Declarations are filed under upper-case "PACKAGE.NAME" keys;
 * ResolveOraProc and ResolveOraPackage turn a name as called into one of them, throwing an
 * ORA-06550 error when nothing matches. A TOraCall sends the body's SQL to its session and
 * collects what the body hands back: outs, objects, cursors and a result. Fetched rows stay column
 * by column until a row-wise read builds the list once and drops the columns.
 */
#include "ora/ProcRegistry.h"

#include "rtl/ServerRefusal.h"

#include "ora/OraSession.h"

#include <sqlite3.h>

QString OraDataTypeName(TOraDataType type)
{
    switch (type) {
    case TOraDataType::Unknown: return QStringLiteral("UNKNOWN");
    case TOraDataType::Integer: return QStringLiteral("INTEGER");
    case TOraDataType::Float: return QStringLiteral("FLOAT");
    case TOraDataType::String: return QStringLiteral("STRING");
    case TOraDataType::Date: return QStringLiteral("DATE");
    case TOraDataType::DateTime: return QStringLiteral("DATETIME");
    case TOraDataType::Cursor: return QStringLiteral("CURSOR");
    case TOraDataType::Object: return QStringLiteral("OBJECT");
    case TOraDataType::Boolean: return QStringLiteral("BOOLEAN");
    }
    // Reached only for a value outside the enumerators handled above.
    return QStringLiteral("UNKNOWN");
}

// --- TOraRows ---

TOraRows::TOraRows(std::vector<TOraColumnValues> columns, qsizetype count)
    : m_columns(std::make_shared<std::vector<TOraColumnValues>>(std::move(columns))), m_count(count)
{
}

const std::vector<TOraColumnValues> &TOraRows::ColumnValues() const
{
    // Rows held as a list, or cleared, have no column form; they answer with this empty vector.
    static const std::vector<TOraColumnValues> none;
    return m_columns ? *m_columns : none;
}

std::vector<TOraColumnValues> TOraRows::TakeColumnValues()
{
    std::vector<TOraColumnValues> taken;
    // The columns can be moved out only while this copy alone holds them; copies that share them
    // keep theirs untouched.
    if (m_columns && m_columns.use_count() == 1)
        taken = std::move(*m_columns);
    else if (m_columns)
        taken = *m_columns;
    // Clearing leaves size() at 0 whichever branch ran. Rows already in list form give an empty
    // vector and lose their list.
    clear();
    return taken;
}

const QVector<QVariantList> &TOraRows::List() const
{
    makeRows();
    return m_rows;
}

QVector<QVariantList> &TOraRows::List()
{
    // The writable list is the row form too, so a change made through it is never seen in columns
    // that other copies still share.
    makeRows();
    return m_rows;
}

void TOraRows::clear()
{
    m_columns.reset();
    m_rows.clear();
    m_count = 0;
}

void TOraRows::makeRows() const
{
    // Already in row form, or cleared: nothing to build.
    if (!m_columns)
        return;
    const std::vector<TOraColumnValues> &columns = *m_columns;
    QVector<QVariantList> rows;
    rows.reserve(m_count);
    // Row r takes value r of each column in column order, so 2 columns of 3 values give 3 lists of
    // 2 values.
    for (qsizetype r = 0; r < m_count; ++r) {
        QVariantList row;
        row.reserve(qsizetype(columns.size()));
        for (const TOraColumnValues &column : columns)
            row.append(column.ValueAt(r));
        rows.append(std::move(row));
    }
    m_rows = std::move(rows);
    // From here IsColumnWise() is false and size() counts m_rows. Copies sharing the columns keep
    // them until they build their own list.
    m_columns.reset();
}

// --- TOraRowSet ---

int TOraRowSet::ColumnIndex(const QString &name) const
{
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns[i].Name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// --- TOraCall ---

TOraCall::TOraCall(TOraSession &session, QString procName) : m_session(session), m_procName(std::move(procName)) {}

TOraCall::~TOraCall() = default;

sqlite3 *TOraCall::Db() const { return m_session.Handle(); }
QString TOraCall::Schema() const { return m_session.Schema(); }
QString TOraCall::UserName() const { return m_session.Username(); }

void TOraCall::Exec(const QString &sql, const QVariantList &binds)
{
    // Only Exec updates the count; a Query leaves RowsAffected() at the last Exec's value.
    m_changes = m_session.Execute(sql, binds, m_procName);
}

TOraRowSet TOraCall::Query(const QString &sql, const QVariantList &binds)
{
    return m_session.Select(sql, binds, m_procName);
}

QVariant TOraCall::Scalar(const QString &sql, const QVariantList &binds)
{
    const TOraRowSet rows = Query(sql, binds);
    // Both a query with no row and a row with no column give null. Every row is still fetched,
    // though only the first is read.
    if (rows.Rows.isEmpty() || rows.Rows.first().isEmpty()) return {};
    return rows.Rows.first().first();
}

int TOraCall::RowsAffected() const { return m_changes; }

const QVariant *TOraCall::FindArg(const QString &name) const
{
    // A linear scan over the few arguments; keys are stored in upper case by SetArg.
    const auto find = [this](const QString &key) -> const QVariant * {
        for (const auto &arg : m_args)
            if (arg.first == key) return &arg.second;
        return nullptr;
    };
    if (const QVariant *value = find(name)) return value;
    // A name already in upper case was just searched in its stored form. Any other name is tried
    // once more upper-cased, so "pid" finds "PID".
    return name.isUpper() ? nullptr : find(Key(name));
}

// Object arguments live apart from scalar ones and count as present too.
bool TOraCall::HasArg(const QString &name) const { return FindArg(name) || m_objects.contains(Key(name)); }

QVariant TOraCall::In(const QString &name) const
{
    const QVariant *value = FindArg(name);
    return value ? *value : QVariant();
}

std::shared_ptr<TOraObject> TOraCall::Object(const QString &name) const
{
    const QString key = Key(name);
    // An object the body set as out is returned before the argument of the same name, so an InOut
    // object reads as last replaced.
    if (m_outObjects.contains(key)) return m_outObjects.value(key);
    return m_objects.value(key);
}

void TOraCall::SetOut(const QString &name, const QVariant &value) { m_outs.insert(Key(name), value); }

void TOraCall::SetObject(const QString &name, std::shared_ptr<TOraObject> value)
{
    m_outObjects.insert(Key(name), std::move(value));
}

// Cursors are made as objects of their own (not const), so that a data set
// that ends up their only holder may take the rows out as it reads them.
void TOraCall::SetCursor(const QString &name, TOraRowSet rows)
{
    m_cursors.insert(Key(name), std::make_shared<TOraRowSet>(std::move(rows)));
}

void TOraCall::SetResult(const QVariant &value) { m_result = value; }

void TOraCall::SetResultCursor(TOraRowSet rows)
{
    m_resultCursor = std::make_shared<TOraRowSet>(std::move(rows));
}

void TOraCall::Fail(const QString &text, int code) const
{
    // The code is zero-padded to five digits (20001 gives "ORA-20001", 1 gives "ORA-00001"). The
    // second line names the schema in upper case and the procedure as declared.
    throw EOraError(QStringLiteral("ORA-%1: %2\nORA-06512: at \"%3.%4\"")
                        .arg(code, 5, 10, QLatin1Char('0'))
                        .arg(text, m_session.Schema().toUpper(), m_procName));
}

void TOraCall::Refuse(const QString &russian, const QString &english, int code) const
{
    Fail(ServerRefusalText(russian, english), code);
}

void TOraCall::SetArg(const QString &name, const QVariant &value)
{
    // A name already in upper case is used as given, which lets FindArg find it on its first scan.
    const QString key = name.isUpper() ? name : Key(name);
    for (auto &arg : m_args) {
        if (arg.first == key) {
            arg.second = value;
            return;
        }
    }
    // A new name goes to the end; setting a name again replaces its value in place.
    m_args.append({key, value});
}

void TOraCall::SetArgObject(const QString &name, std::shared_ptr<TOraObject> value)
{
    m_objects.insert(Key(name), std::move(value));
}

QVariant TOraCall::OutValue(const QString &name, bool *assigned) const
{
    const auto it = m_outs.constFind(Key(name));
    // `assigned` tells an out set to null apart from an out never set, because both return a null
    // QVariant.
    if (assigned) *assigned = it != m_outs.constEnd();
    return it != m_outs.constEnd() ? *it : QVariant();
}

std::shared_ptr<TOraObject> TOraCall::OutObject(const QString &name) const
{
    return m_outObjects.value(Key(name));
}

TOraRowSetPtr TOraCall::OutCursor(const QString &name) const { return m_cursors.value(Key(name)); }

// Names are matched without case, the same way the other lookups match, though the skipped list
// keeps them as given.
bool TOraCall::CursorWanted(const QString &name) const { return !m_skippedCursors.contains(name, Qt::CaseInsensitive); }

void TOraCall::SkipCursor(const QString &name) { m_skippedCursors.append(name); }

// --- TProcDecl ---

TProcDecl TProcDecl::Function(QString package, QString name, TOraDataType resultType, QList<TProcParamDecl> params,
                              TProcBody body)
{
    TProcDecl d;
    d.Package = std::move(package);
    d.Name = std::move(name);
    d.Params = std::move(params);
    d.Body = std::move(body);
    d.IsFunction = true;
    d.ResultType = resultType;
    return d;
}

TProcDecl TProcDecl::PureFunction(QString package, QString name, TOraDataType resultType,
                                  QList<TProcParamDecl> params, TProcBody body)
{
    TProcDecl d = Function(std::move(package), std::move(name), resultType, std::move(params), std::move(body));
    d.Pure = true;
    return d;
}

TProcDecl TProcDecl::Statement(QString package, QString name, QList<TProcParamDecl> params, QString sql)
{
    QStringList names;
    for (const TProcParamDecl &p : params) {
        // Only plain inputs are allowed, since the body can only bind scalar In values to
        // placeholders.
        QEL_ASSERT(p.Direction == TParamDirection::In && p.DataType != TOraDataType::Object
                       && p.DataType != TOraDataType::Cursor,
                   QStringLiteral("TProcDecl.Statement: %1 is not a plain input").arg(p.Name));
        // Upper-case names take FindArg's first-scan path; an argument never set binds as null.
        names.append(p.Name.toUpper());
    }
    // The lambda captures the names and the text by value, so the body outlives this call and the
    // moved-from `sql` below.
    TProcDecl d(std::move(package), std::move(name), std::move(params), [names, sql](TOraCall &call) {
        QVariantList binds;
        binds.reserve(names.size());
        for (const QString &n : names) binds.append(call.In(n));
        call.Exec(sql, binds);
    });
    d.Sql = std::move(sql);
    // With Sql and OneStatement set, a caller may bind texts straight to a prepared statement
    // instead of going through the body.
    d.OneStatement = true;
    return d;
}

QString TProcDecl::FullName() const { return Package.isEmpty() ? Name : Package + u'.' + Name; }

const TProcParamDecl *TProcDecl::FindParam(const QString &name) const
{
    for (const TProcParamDecl &p : Params)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

// --- TOraProcRegistry ---

TOraProcRegistry::TOraProcRegistry()
{
    // The object types through which the system passes lists of selected objects.
    RegisterType({QStringLiteral("TDBITEM"),
                  false,
                  {{QStringLiteral("ID"), TOraDataType::Float, {}},
                   {QStringLiteral("NAME"), TOraDataType::String, {}},
                   {QStringLiteral("CAPTION"), TOraDataType::String, {}},
                   {QStringLiteral("FIELD_FOR_FIND"), TOraDataType::String, {}},
                   {QStringLiteral("SUB_ID"), TOraDataType::Float, {}}},
                  {}});
    // A collection of TDBITEM elements, with no attributes of its own; TARRAYOBJECT wraps one as
    // its single attribute MYARRAY.
    RegisterType({QStringLiteral("TARRAY"), true, {}, QStringLiteral("TDBITEM")});
    RegisterType({QStringLiteral("TARRAYOBJECT"),
                  false,
                  {{QStringLiteral("MYARRAY"), TOraDataType::Object, QStringLiteral("TARRAY")}},
                  {}});
}

TOraProcRegistry &TOraProcRegistry::Instance()
{
    // Built on first use, the built-in object types included; registrations then fill it.
    static TOraProcRegistry registry;
    return registry;
}

QString TOraProcRegistry::Key(const QString &package, const QString &name)
{
    // ("pack", "Proc") gives "PACK.PROC", and an empty package gives "PROC" alone.
    return package.isEmpty() ? name.toUpper() : package.toUpper() + u'.' + name.toUpper();
}

void TOraProcRegistry::Register(TProcDecl decl)
{
    QEL_ASSERT(!decl.Name.isEmpty(), QStringLiteral("TOraProcRegistry.Register: a procedure needs a name"));
    QEL_ASSERT(static_cast<bool>(decl.Body),
               QStringLiteral("TOraProcRegistry.Register: %1 has no body").arg(decl.FullName()));
    const QString key = Key(decl.Package, decl.Name);
    const QString package = decl.Package.toUpper();
    // A package is counted once per new key, so a replacing registration does not count it twice.
    // Standalone declarations count under the empty package.
    if (!m_procs.contains(key)) ++m_packages[package];
    m_procs.insert(key, std::move(decl));
    // Any registration may move the declarations held in m_procs, so kept lookups tied to the old
    // generation stop answering.
    ++m_generation;
}

const TProcDecl *TOraProcRegistry::Find(const QString &package, const QString &name) const
{
    const auto it = m_procs.constFind(Key(package, name));
    return it == m_procs.constEnd() ? nullptr : &*it;
}

void TOraProcRegistry::RegisterVariable(const QString &package, const QString &name, TOraDataType type,
                                        std::function<QVariant(TOraCall &)> getter)
{
    const QString key = Key(package, name);
    // Variables share the package count with procedures, so HasPackage is also true for a package
    // that has only variables.
    if (!m_variables.contains(key)) ++m_packages[package.toUpper()];
    m_variables.insert(key, {package, name, type, std::move(getter)});
}

void TOraProcRegistry::RegisterVariable(const QString &package, const QString &name, TOraDataType type,
                                        const QVariant &value)
{
    // The constant is copied into the getter and returned on every read, whichever session reads
    // it.
    RegisterVariable(package, name, type, [value](TOraCall &) { return value; });
}

const TPackageVariableDecl *TOraProcRegistry::FindVariable(const QString &package, const QString &name) const
{
    const auto it = m_variables.constFind(Key(package, name));
    return it == m_variables.constEnd() ? nullptr : &*it;
}

bool TOraProcRegistry::HasPackage(const QString &package) const
{
    return m_packages.contains(package.toUpper());
}

const TProcDecl *TOraProcRegistry::KeptPackageProc(const QString &package, const QString &schema,
                                                   const QString &name) const
{
    // After a registration nothing kept is trusted: a null answer sends the caller back to full
    // resolution and then to KeepPackageProc.
    if (m_packageProcsGeneration != m_generation) return nullptr;
    // The same three parts as last time are answered without hashing.
    if (m_lastPackageDecl && name == m_lastPackageProc.Name && package == m_lastPackageProc.Package
        && schema == m_lastPackageProc.Schema)
        return m_lastPackageDecl;
    TPackageProcKey key{package, schema, name};
    const TProcDecl *decl = m_packageProcs.value(key);
    // Only a hit becomes the last answer; a miss leaves the last answer as it was.
    if (decl) {
        m_lastPackageProc = std::move(key);
        m_lastPackageDecl = decl;
    }
    return decl;
}

void TOraProcRegistry::KeepPackageProc(const QString &package, const QString &schema, const QString &name,
                                       const TProcDecl *decl) const
{
    // A registration may move or replace any declaration: what was kept before it goes.
    if (m_packageProcsGeneration != m_generation || m_packageProcs.size() >= 1024) {
        m_packageProcs.clear();
        // The last answer may point into the cleared table's generation, so it is dropped with it.
        m_lastPackageDecl = nullptr;
        m_packageProcsGeneration = m_generation;
    }
    m_packageProcs.insert(TPackageProcKey{package, schema, name}, decl);
}

void TOraProcRegistry::RegisterType(TOraTypeDecl decl)
{
    const QString key = decl.Name.toUpper();
    // A type registered again under the same name without case replaces the earlier one.
    m_types.insert(key, std::move(decl));
}

const TOraTypeDecl *TOraProcRegistry::FindType(const QString &name) const
{
    const auto it = m_types.constFind(name.toUpper());
    return it == m_types.constEnd() ? nullptr : &*it;
}

void TOraProcRegistry::RegisterSessionSetup(std::function<void(TOraCall &)> setup)
{
    m_setups.append(std::move(setup));
}

// The map keeps the name in its registered spelling under its upper-case key.
void TOraProcRegistry::RegisterTempObject(const QString &name) { m_tempObjects.insert(name.toUpper(), name); }

void TOraProcRegistry::RegisterSchemaTable(const QString &name)
{
    // Duplicates are dropped without case, and the names are stored in upper case.
    if (!m_schemaTables.contains(name, Qt::CaseInsensitive)) m_schemaTables.append(name.toUpper());
}

bool TOraProcRegistry::IsTempObject(const QString &name) const { return m_tempObjects.contains(name.toUpper()); }

// --- name resolution ---

namespace {
[[noreturn]] void NotDeclared(const QString &name, const QString &where)
{
    // The identifier is reported in upper case after the caller's `where`.
    throw EOraError(QStringLiteral("%1: ORA-06550: PLS-00201: identifier '%2' must be declared")
                        .arg(where, name.toUpper()));
}
} // namespace

const TProcDecl &ResolveOraProc(const QString &name, const QString &schema, const QString &where)
{
    const QStringList parts = name.trimmed().split(u'.');
    // A blank part, as in "A..B", ".X" or an empty name, is never declared.
    for (const QString &p : parts)
        if (p.trimmed().isEmpty()) NotDeclared(name, where);
    const TOraProcRegistry &r = TOraProcRegistry::Instance();
    // Only a first part that equals the session's schema is read as a schema.
    const bool schemaFirst = parts.size() >= 2 && parts[0].trimmed().compare(schema, Qt::CaseInsensitive) == 0;
    const TProcDecl *decl = nullptr;
    if (parts.size() == 3) {
        // Three parts must start with the schema; another schema is never looked into.
        if (!schemaFirst) NotDeclared(name, where);
        decl = r.Find(parts[1].trimmed(), parts[2].trimmed());
    } else if (parts.size() == 2) {
        // With schema "QEL", "qel.get_user" looks up the standalone GET_USER and "pack.proc" looks
        // up PACK.PROC. A package named like the schema cannot be reached in two-part form.
        decl = schemaFirst ? r.Find(QString(), parts[1].trimmed()) : r.Find(parts[0].trimmed(), parts[1].trimmed());
    } else if (parts.size() == 1) {
        decl = r.Find(QString(), parts[0].trimmed());
    }
    // More than three parts leaves decl null and ends here too.
    if (!decl) NotDeclared(name, where);
    return *decl;
}

QString ResolveOraPackage(const QString &name, const QString &schema, const QString &where)
{
    const QStringList parts = name.trimmed().split(u'.');
    QString package;
    // Only "SCHEMA.PACKAGE" with the session's schema, or a single part, gives a package; any
    // other form leaves it empty.
    if (parts.size() == 2 && parts[0].trimmed().compare(schema, Qt::CaseInsensitive) == 0) package = parts[1].trimmed();
    else if (parts.size() == 1) package = parts[0].trimmed();
    if (package.isEmpty() || !TOraProcRegistry::Instance().HasPackage(package)) NotDeclared(name, where);
    // The package is returned trimmed but in the caller's case, not upper-cased.
    return package;
}
