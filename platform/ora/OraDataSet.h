#pragma once
// Data sets on an Oracle-style session: TOraDataSet is the common base of
// queries and stored procedures (session, tag, SQL lines, parameters, macros,
// server-side filter, prepare); TOraQuery runs a SELECT (or any statement
// through ExecSQL) and shows its rows through the data-set API.
//
// - Parameters `:NAME` (also ": NAME") are made from the SQL text; values
//   already set survive a change of the text. Values are always bound.
// - Macros `&NAME` are made from the text too (empty, active); a value must
//   be a name list with optional ASC/DESC, a clause word, a string literal or
//   a number (see IsSafeMacroValue): anything else is refused.
// - FilterSQL is a condition joined to the top-level WHERE clause by AND; it
//   may use parameters and is checked (IsSafeCondition).
// - Master-detail by parameters: with a MasterSource and no MasterFields,
//   parameters named as fields of the master take the master row's values and
//   the query runs again whenever the master row changes. With MasterFields
//   set, the data-set layer's local range applies.
// - Edits (Edit/Insert/Post/Delete) stay in the fetched rows; the system's
//   queries write to the server through stored procedures.
// - Column types: see OraValues.h. Integer columns become ftLargeint when a
//   value does not fit 32 bits, else ftInteger; texts are ftString of their
//   declared width (widened to the longest value), or unsized (Size 0) when
//   the column declares none, so rows fetched again are never cut.

#include "data/DataSet.h"
#include "ora/OraParam.h"
#include "ora/OraSession.h"
#include "ora/OraSql.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

// A macro of a query.
class TOraMacro {
public:
    explicit TOraMacro(QString name = QString()) : m_name(std::move(name)) {}
    const QString &Name() const { return m_name; }
    const QString &Value() const { return m_value; }
    // EOraError "TOraMacro.SetValue: ..." for a value that is not safe in SQL text.
    void SetValue(const QString &value);
    bool Active() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    QString AsString() const { return m_value; }
    void SetAsString(const QString &value) { SetValue(value); }

private:
    QString m_name;
    QString m_value;
    bool m_active = true;
};

class TOraMacros {
public:
    int Count() const { return int(m_items.size()); }
    TOraMacro &Items(int index) { return m_items[index]; }
    const TOraMacro &Items(int index) const { return m_items.at(index); }
    TOraMacro *FindMacro(const QString &name); // without case
    const TOraMacro *FindMacro(const QString &name) const;
    // EDatabaseError "<owner>: Macro 'X' not found" when absent.
    TOraMacro &MacroByName(const QString &name);
    TOraMacro &Add(const QString &name);
    void Clear() { m_items.clear(); }
    void SetOwnerName(const QString &name) { m_owner = name; }
    QList<TOraMacroValue> Values() const;

    QList<TOraMacro>::iterator begin() { return m_items.begin(); }
    QList<TOraMacro>::iterator end() { return m_items.end(); }
    QList<TOraMacro>::const_iterator begin() const { return m_items.cbegin(); }
    QList<TOraMacro>::const_iterator end() const { return m_items.cend(); }

private:
    QList<TOraMacro> m_items;
    QString m_owner;
};

class TOraDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TOraDataSet(QObject *owner = nullptr);
    ~TOraDataSet() override;

    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    // The session; none: the default session when the set runs.
    TOraSession *Session() const { return m_session.data(); }
    void SetSession(TOraSession *session);
    // The session the set runs on: its own or the default one (may be null).
    TOraSession *UsedSession() const;

    // --- SQL text ---
    const QStringList &SQL() const { return m_sql; }
    void SetSQL(const QStringList &lines);
    QString SQLText() const { return m_sql.join(u'\n'); }
    void SetSQLText(const QString &text);
    // The text with macros applied and the server-side filter joined.
    QString FinalSQL() const;
    // True when the text is a PL/SQL block.
    bool IsPLSQL() const;

    // --- parameters and macros ---
    TOraParams &Params() { return m_params; }
    const TOraParams &Params() const { return m_params; }
    int ParamCount() const { return m_params.Count(); }
    TOraParam *FindParam(const QString &name) { return m_params.FindParam(name); }
    TOraParam &ParamByName(const QString &name)
    {
        m_params.SetOwnerName(Name());
        return m_params.ParamByName(name);
    }
    TOraMacros &Macros() { return m_macros; }
    const TOraMacros &Macros() const { return m_macros; }
    int MacroCount() const { return m_macros.Count(); }
    TOraMacro *FindMacro(const QString &name) { return m_macros.FindMacro(name); }
    TOraMacro &MacroByName(const QString &name)
    {
        m_macros.SetOwnerName(Name());
        return m_macros.MacroByName(name);
    }

    // --- server-side filter ---
    const QString &FilterSQL() const { return m_filterSql; }
    // EOraError for an unsafe condition; an open set runs again.
    void SetFilterSQL(const QString &condition);

    // --- running ---
    virtual void Prepare();
    virtual void Unprepare();
    bool Prepared() const { return m_prepared; }
    // Runs the statement (no rows kept); a block runs its procedure calls.
    virtual void ExecSQL();
    int RowsAffected() const { return m_rowsAffected; }
    // Every row is fetched on opening; the flag is kept for the forms that set it.
    bool FetchAll() const { return m_fetchAll; }
    void SetFetchAll(bool fetchAll) { m_fetchAll = fetchAll; }

protected:
    void InternalInitFieldDefs() override;
    void InternalOpen() override;
    void InternalClose() override;
    void InternalRefresh() override;
    void MasterChanged() override;
    QString ErrorClassName() const override { return QStringLiteral("TOraDataSet"); }

    // The rows to show; the query runs FinalSQL, a stored procedure its cursor.
    virtual TOraRowSetPtr FetchRows();
    // Sets parameters named as master fields; false when master-detail by
    // parameters does not apply.
    bool TakeMasterParams();
    // Makes the parameter list match the names (kept values stay).
    void SyncParams(const QStringList &names);
    void SyncMacros();
    // The connected session or an EOraError naming `method`.
    TOraSession &RunSession(const char *method);
    // "Class.Method: Name", for error texts. `method` is a text literal: the
    // texts are kept by its address.
    QString Where(const char *method) const;
    QVariantList BindValues(const QStringList &names, const char *method) const;
    void SetPreparedFlag(bool prepared) { m_prepared = prepared; }
    virtual void SqlChanged();

private:
    void DefineFields(const TOraRowSet &rows);
    void LoadRows(const TOraRowSet &rows);
    // One fetched column into the store's column of field definition `def`
    // (a fill column by column under way).
    void FillColumn(int def, const TOraColumnValues &values);

    QPointer<TOraSession> m_session;
    int m_tag = 0;
    QStringList m_sql;
    TOraParams m_params;
    TOraMacros m_macros;
    QString m_filterSql;
    bool m_prepared = false;
    bool m_fetchAll = false;
    int m_rowsAffected = 0;
    TOraRowSetPtr m_rows;
    // "Class.Method: Name" texts made so far, for the name they were made with:
    // a procedure called once per object of a report names itself in each call.
    mutable QString m_whereName;
    mutable QHash<const char *, QString> m_whereTexts;
};

// The common class of queries and stored procedures, as code that sorts
// components by class asks for it (QObject::inherits("TCustomOraQuery")).
class TCustomOraQuery : public TOraDataSet {
    Q_OBJECT
public:
    explicit TCustomOraQuery(QObject *owner = nullptr) : TOraDataSet(owner) {}

protected:
    QString ErrorClassName() const override { return QStringLiteral("TCustomOraQuery"); }
};

class TOraQuery : public TCustomOraQuery {
    Q_OBJECT
public:
    explicit TOraQuery(QObject *owner = nullptr) : TCustomOraQuery(owner) {}

protected:
    QString ErrorClassName() const override { return QStringLiteral("TOraQuery"); }
};

// The query class that form resources also use for editable lists; it
// behaves as TOraQuery here.
class TSmartQuery : public TCustomOraQuery {
    Q_OBJECT
public:
    explicit TSmartQuery(QObject *owner = nullptr) : TCustomOraQuery(owner) {}

protected:
    QString ErrorClassName() const override { return QStringLiteral("TSmartQuery"); }
};
