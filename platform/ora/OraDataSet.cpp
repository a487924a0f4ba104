#include "ora/OraDataSet.h"

#include "data/DataSource.h"
#include "ora/OraStoredProc.h"
#include "rtl/LongWork.h"

#include <QVarLengthArray>

#include <sqlite3.h>

// --- TOraMacro / TOraMacros ---

void TOraMacro::SetValue(const QString &value)
{
    if (!IsSafeMacroValue(value))
        throw EOraError(QStringLiteral("TOraMacro.SetValue: the value of macro %1 is refused: \"%2\" is not a name "
                                       "list, a clause word, a literal or a number")
                            .arg(m_name, value));
    m_value = value;
}

namespace {

// Two names of the same length equal without case; ASCII letters are folded
// here, anything else is left to Qt's comparison.
bool SameNameWithoutCase(const QString &a, const QString &b)
{
    // constData(): utf16() copies a literal's characters to end them with a zero.
    const QChar *x = a.constData(), *y = b.constData();
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t p = x[i].unicode(), q = y[i].unicode();
        if (p >= 0x80 || q >= 0x80) return a.compare(b, Qt::CaseInsensitive) == 0;
        if (p == q) continue;
        const char16_t lower = p | 0x20;
        if ((p ^ q) != 0x20 || lower < u'a' || lower > u'z') return false;
    }
    return true;
}

} // namespace

TOraMacro *TOraMacros::FindMacro(const QString &name)
{
    // A name is mostly asked as it was declared: found by its bytes first.
    for (TOraMacro &m : m_items)
        if (m.Name() == name) return &m;
    // Equal without case means equal in length: other lengths are passed by at once.
    for (TOraMacro &m : m_items)
        if (m.Name().size() == name.size() && SameNameWithoutCase(m.Name(), name)) return &m;
    return nullptr;
}

const TOraMacro *TOraMacros::FindMacro(const QString &name) const
{
    return const_cast<TOraMacros *>(this)->FindMacro(name);
}

TOraMacro &TOraMacros::MacroByName(const QString &name)
{
    if (TOraMacro *m = FindMacro(name)) return *m;
    const QString who = m_owner.isEmpty() ? QString() : m_owner + QStringLiteral(": ");
    throw EDatabaseError(QStringLiteral("%1Macro '%2' not found").arg(who, name));
}

TOraMacro &TOraMacros::Add(const QString &name)
{
    m_items.append(TOraMacro(name));
    return m_items.last();
}

QList<TOraMacroValue> TOraMacros::Values() const
{
    QList<TOraMacroValue> values;
    for (const TOraMacro &m : m_items) values.append({m.Name(), m.Value(), m.Active()});
    return values;
}

// --- TOraDataSet ---

TOraDataSet::TOraDataSet(QObject *owner) : TDataSet(owner) {}

TOraDataSet::~TOraDataSet()
{
    if (m_session) m_session->UnregisterDataSet(this);
}

void TOraDataSet::SetSession(TOraSession *session)
{
    if (session == m_session) return;
    if (Active()) Close();
    Unprepare();
    if (m_session) m_session->UnregisterDataSet(this);
    m_session = session;
    if (m_session) m_session->RegisterDataSet(this);
}

TOraSession *TOraDataSet::UsedSession() const
{
    return m_session ? m_session.data() : TOraSession::DefaultSession();
}

QString TOraDataSet::Where(const char *method) const
{
    const QString name = Name();
    if (name != m_whereName) {
        m_whereTexts.clear();
        m_whereName = name;
    }
    const auto kept = m_whereTexts.constFind(method);
    if (kept != m_whereTexts.constEnd()) return *kept;
    QString where = ErrorClassName() + u'.' + QLatin1String(method);
    if (!name.isEmpty()) where += QStringLiteral(": ") + name;
    return m_whereTexts.insert(method, where).value();
}

TOraSession &TOraDataSet::RunSession(const char *method)
{
    TOraSession *session = UsedSession();
    if (!session) throw EOraError(Where(method) + QStringLiteral(": no session is assigned"));
    if (!session->Connected()) session->EnsureConnected(Where(method));
    return *session;
}

void TOraDataSet::SetSQL(const QStringList &lines)
{
    if (Active()) Close();
    m_sql = lines;
    SqlChanged();
}

void TOraDataSet::SetSQLText(const QString &text) { SetSQL(text.split(u'\n')); }

void TOraDataSet::SqlChanged()
{
    m_prepared = false;
    m_params.SetOwnerName(Name());
    m_macros.SetOwnerName(Name());
    SyncMacros();
    QStringList names = OraParamNames(SQLText());
    for (const QString &n : OraParamNames(m_filterSql))
        if (!names.contains(n)) names.append(n);
    SyncParams(names);
}

void TOraDataSet::SyncParams(const QStringList &names)
{
    TOraParams next;
    next.SetOwnerName(Name());
    for (const QString &n : names) {
        if (const TOraParam *old = m_params.FindParam(n)) next.Add(n) = *old;
        else next.Add(n);
    }
    m_params = next;
}

void TOraDataSet::SyncMacros()
{
    TOraMacros next;
    next.SetOwnerName(Name());
    for (const QString &n : OraMacroNames(SQLText())) {
        if (const TOraMacro *old = m_macros.FindMacro(n)) next.Add(n) = *old;
        else next.Add(n);
    }
    m_macros = next;
}

QString TOraDataSet::FinalSQL() const
{
    const QString text = ApplyOraMacros(SQLText(), m_macros.Values());
    return m_filterSql.trimmed().isEmpty() ? text : AddOraWhereCondition(text, m_filterSql);
}

bool TOraDataSet::IsPLSQL() const { return IsOraBlock(SQLText()); }

void TOraDataSet::SetFilterSQL(const QString &condition)
{
    if (!condition.trimmed().isEmpty() && !IsSafeCondition(condition))
        throw EOraError(Where("SetFilterSQL") + QStringLiteral(": the condition is refused: ") + condition);
    if (condition == m_filterSql) return;
    const bool wasActive = Active();
    if (wasActive) Close();
    m_filterSql = condition;
    QStringList names = OraParamNames(SQLText());
    for (const QString &n : OraParamNames(m_filterSql))
        if (!names.contains(n)) names.append(n);
    SyncParams(names);
    m_prepared = false;
    if (wasActive) Open();
}

QVariantList TOraDataSet::BindValues(const QStringList &names, const char *method) const
{
    QVariantList values;
    values.reserve(names.size());
    for (const QString &n : names) {
        const TOraParam *p = m_params.FindParam(n);
        if (p && (p->DataType() == TOraDataType::Object || p->DataType() == TOraDataType::Cursor))
            throw EOraError(Where(method) + QStringLiteral(": parameter %1 of type %2 cannot be used in SQL")
                                                .arg(n, OraDataTypeName(p->DataType())));
        values.append(p ? p->Value() : QVariant());
    }
    return values;
}

void TOraDataSet::Prepare()
{
    if (m_prepared) return;
    TOraSession &session = RunSession("Prepare");
    if (IsPLSQL()) {
        DescribeOraBlock(SQLText(), session.Schema(), m_params, Where("Prepare"));
        m_prepared = true;
        return;
    }
    // Compiling the statement shows errors in the text (unknown tables, syntax) now.
    TOraTranslatedSql translated;
    try {
        translated = TranslateOraSql(
            FinalSQL(), session.Schema(),
            [](void *s, const QString &n) { return static_cast<TOraSession *>(s)->SqlFunctionFor(n); }, &session);
    } catch (const EOraError &e) {
        throw EOraError(Where("Prepare") + QStringLiteral(": ") + e.message());
    }
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = translated.Sql.toUtf8();
    const int rc = sqlite3_prepare_v2(session.Handle(), utf8.constData(), int(utf8.size()), &stmt, nullptr);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK)
        throw EOraError(Where("Prepare") + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(session.Handle())));
    m_prepared = true;
}

void TOraDataSet::Unprepare()
{
    if (Active()) Close();
    m_prepared = false;
}

void TOraDataSet::ExecSQL()
{
    TOraSession &session = RunSession("ExecSQL");
    if (IsPLSQL()) {
        if (!m_prepared) Prepare();
        ExecOraBlock(session, SQLText(), m_params, Where("ExecSQL"));
        m_rowsAffected = 0;
        return;
    }
    const QString sql = FinalSQL();
    m_rowsAffected = session.Execute(sql, BindValues(OraParamNames(sql), "ExecSQL"), Where("ExecSQL"));
}

TOraRowSetPtr TOraDataSet::FetchRows()
{
    TOraSession &session = RunSession("Open");
    if (IsPLSQL()) throw EOraError(Where("Open") + QStringLiteral(": a PL/SQL block returns no rows"));
    const QString sql = FinalSQL();
    auto rows = std::make_shared<TOraRowSet>(session.Select(sql, BindValues(OraParamNames(sql), "Open"), Where("Open")));
    m_prepared = true;
    return rows;
}

void TOraDataSet::InternalInitFieldDefs()
{
    TakeMasterParams();
    m_rows = FetchRows();
    DefineFields(*m_rows);
}

void TOraDataSet::InternalOpen()
{
    if (!m_rows) return;
    // The fetched rows are let go of once the store holds them.
    const TOraRowSetPtr rows = std::move(m_rows);
    if (!rows->Rows.IsColumnWise()) {
        LoadRows(*rows);
        return;
    }
    BeginColumnFill(int(rows->Rows.size()), TColumnFillCalc::AfterFill);
    const std::vector<TOraColumnValues> &columns = rows->Rows.ColumnValues();
    for (size_t c = 0; c < columns.size(); ++c) FillColumn(int(c), columns[c]);
    EndColumnFill();
}

void TOraDataSet::FillColumn(int def, const TOraColumnValues &values)
{
    // Typed values go straight into the store's column; bytes take the
    // record path's conversion.
    using Kind = TOraColumnValues::Kind;
    for (qsizetype r = 0; r < values.Size(); ++r) {
        // A cancel ends the open (the query drops what it took).
        if ((r & 1023) == 1023) LongWorkCheckpoint();
        const int row = int(r);
        switch (values.KindAt(r)) {
        case Kind::Null: break;
        case Kind::Integer: FillInteger(def, row, values.IntegerAt(r)); break;
        case Kind::Float: FillFloat(def, row, values.FloatAt(r)); break;
        case Kind::Text: FillText(def, row, values.TextAt(r)); break;
        case Kind::DateTime: FillDateTime(def, row, values.DateTimeAt(r)); break;
        case Kind::Bytes: FillValue(def, row, values.ValueAt(r)); break;
        }
    }
}

void TOraDataSet::InternalClose()
{
    m_rows.reset();
    TDataSet::InternalClose();
}

void TOraDataSet::InternalRefresh()
{
    m_rows = FetchRows();
    ClearRecords();
    InternalOpen();
}

namespace {

// True when a whole number of column c does not fit 32 bits.
bool NeedsLargeint(const TOraRows &rows, int c)
{
    const auto large = [](qlonglong v) { return v > 2147483647LL || v < -2147483648LL; };
    if (rows.IsColumnWise()) {
        const TOraColumnValues &values = rows.ColumnValues()[size_t(c)];
        for (qsizetype r = 0; r < values.Size(); ++r)
            if (large(values.ValueAt(r).toLongLong())) return true;
        return false;
    }
    for (const QVariantList &row : rows)
        if (large(row[c].toLongLong())) return true;
    return false;
}

// The longest text of column c.
int LongestText(const TOraRows &rows, int c)
{
    int longest = 0;
    if (rows.IsColumnWise()) {
        const TOraColumnValues &values = rows.ColumnValues()[size_t(c)];
        for (qsizetype r = 0; r < values.Size(); ++r) {
            const TOraColumnValues::Kind kind = values.KindAt(r);
            const bool text = kind == TOraColumnValues::Kind::Text || kind == TOraColumnValues::Kind::Bytes;
            longest = std::max(longest, int(text ? values.TextAt(r).size() : values.ValueAt(r).toString().size()));
        }
        return longest;
    }
    for (const QVariantList &row : rows) longest = std::max(longest, int(row[c].toString().size()));
    return longest;
}

} // namespace

void TOraDataSet::DefineFields(const TOraRowSet &rows)
{
    struct TColumnDef {
        TFieldType Type;
        int Size;
    };
    QVarLengthArray<TColumnDef, 32> columns;
    for (int c = 0; c < rows.Columns.size(); ++c) {
        if (rows.Rows.size() > 4096) LongWorkBeat(); // each column of a large result is read whole
        const TOraColumn &col = rows.Columns[c];
        TFieldType type = ftString;
        int size = 0;
        switch (col.DataType) {
        case TOraDataType::Integer: type = NeedsLargeint(rows.Rows, c) ? ftLargeint : ftInteger; break;
        case TOraDataType::Float: type = ftFloat; break;
        case TOraDataType::Date:
        case TOraDataType::DateTime: type = ftDateTime; break;
        case TOraDataType::Boolean: type = ftBoolean; break;
        default: {
            // A declared width (widened to the longest value); none: an unsized
            // text, so rows fetched again later are never cut.
            size = col.Size;
            if (size > 0) size = std::max(size, LongestText(rows.Rows, c));
            break;
        }
        }
        columns.append({type, size});
    }
    // A set opened again on the same columns (a procedure called once per
    // object of a report) keeps its definitions. Definitions hold unique names,
    // so the same names in the same order are unique columns too.
    TFieldDefs &defs = FieldDefs();
    bool same = defs.Count() == rows.Columns.size();
    for (int c = 0; same && c < defs.Count(); ++c) {
        const TFieldDef &def = defs[c];
        same = def.Name() == rows.Columns[c].Name && def.DataType() == columns[c].Type && def.Size() == columns[c].Size &&
               !def.Required() && def.Precision() == 0;
    }
    if (same) return;
    defs.Clear();
    for (int c = 0; c < rows.Columns.size(); ++c) {
        const QString &column = rows.Columns[c].Name;
        QString name = column;
        for (int k = 1; defs.IndexOf(name) >= 0; ++k) name = column + u'_' + QString::number(k);
        defs.Add(name, columns[c].Type, columns[c].Size);
    }
}

void TOraDataSet::LoadRows(const TOraRowSet &rows)
{
    // The rows go into the store as they are: the fields take each value in
    // their own form (whole numbers of 32-bit columns on the store's fast path).
    ReserveRecords(int(rows.Rows.size()));
    for (const QVariantList &row : rows.Rows.List()) AppendRecordValues(row);
}

bool TOraDataSet::TakeMasterParams()
{
    TDataSource *source = MasterSource();
    TDataSet *master = source ? source->DataSet() : nullptr;
    if (!master || !MasterFields().isEmpty()) return false;
    bool any = false;
    const bool hasRow = master->Active() && !master->IsEmpty();
    for (TOraParam &p : m_params) {
        TField *field = master->Active() ? master->FindField(p.Name()) : nullptr;
        if (!field) continue;
        any = true;
        p.SetValue(hasRow ? field->AsVariant() : QVariant());
    }
    return any;
}

void TOraDataSet::MasterChanged()
{
    if (!TakeMasterParams()) {
        TDataSet::MasterChanged();
        return;
    }
    if (State() == dsEdit || State() == dsInsert) Cancel();
    Refresh();
    First();
}
