#pragma once
// The server side of the Oracle stand-in: one registry per process of the
// schema's stored procedures, functions, package variables, object types,
// per-session temporary objects and session set-up steps. The server layer
// fills it; sessions, stored procedures and packages of this layer resolve
// `SCHEMA.PACKAGE.PROC`, `SCHEMA.FUNC` and package variables through it
// (names match without regard to case; the schema part is the session's).
//
// Adding a procedure is one declaration and one function:
//
//   static void InsXArray(TOraCall &call)
//   {
//       const auto list = call.Object("PID_LIST");           // TARRAYOBJECT
//       if (!list) call.Fail("PID_LIST is null");
//       const TOraArray &items = list->AttrAsArray("MYARRAY");
//       for (int i = 0; i < items.Size(); ++i) {
//           const TOraObject &it = items.ItemAsObject(i);
//           call.Exec("INSERT INTO X$ARRAY(DATA_TYPE, ID, SUB_ID, NAME, CAPTION, FIELD_FOR_FIND)"
//                     " VALUES (?, ?, ?, ?, ?, ?)",
//                     {call.In("PDATA_TYPE"), it.AttrValue("ID"), it.AttrValue("SUB_ID"),
//                      it.AttrValue("NAME"), it.AttrValue("CAPTION"), it.AttrValue("FIELD_FOR_FIND")});
//       }
//       call.SetCursor("DATASET", call.Query("SELECT * FROM X$ARRAY WHERE DATA_TYPE = ?",
//                                            {call.In("PDATA_TYPE")}));
//   }
//
//   static const bool registered = [] {
//       auto &r = TOraProcRegistry::Instance();
//       r.Register({"QEL_REPORT_TEMP_PACK", "INS_X$ARRAY",
//                   {{"PID_LIST", TOraDataType::Object, TParamDirection::InOut, "TARRAYOBJECT"},
//                    {"PDATA_TYPE", TOraDataType::String, TParamDirection::In},
//                    {"DATASET", TOraDataType::Cursor, TParamDirection::Out}},
//                   InsXArray});
//       // A function returning a cursor (RESULT) and a standalone function:
//       r.Register(TProcDecl::Function("POSGROUPPACK", "GET_POS_IN_GROUP", TOraDataType::Cursor,
//                  {{"PID_GROUP", TOraDataType::Float}},
//                  [](TOraCall &c) { c.SetResultCursor(c.Query("SELECT ...", {c.In("PID_GROUP")})); }));
//       r.Register(TProcDecl::PureFunction("", "GET_USER", TOraDataType::String, {},
//                  [](TOraCall &c) { c.SetResult(c.UserName()); }));
//       // Package variables: a constant or a value computed on the calling session.
//       r.RegisterVariable("TEMP_SELECT_PACK", "cnstALL", TOraDataType::String, QVariant("ALL"));
//       r.RegisterVariable("PARAM_PACK", "DIGITS_AFTER_POINT_COST", TOraDataType::Integer,
//                          [](TOraCall &c) { return c.Scalar("SELECT VAL FROM SETTINGS WHERE ..."); });
//       // Temporary lists: created on every session, private to it, kept across commits.
//       r.RegisterTempObject("X$ARRAY");
//       r.RegisterSessionSetup([](TOraCall &c) {
//           c.Exec("CREATE TEMP TABLE IF NOT EXISTS X$ARRAY(DATA_TYPE TEXT NOT NULL, ID NUMBER ...)");
//           c.Exec("CREATE TEMP VIEW IF NOT EXISTS V_SOMETHING AS SELECT ... FROM X$ARRAY ...");
//       });
//       r.RegisterTempObject("V_SOMETHING");
//       return true;
//   }();
//
// Inside a body, SQL runs on the calling session's connection, inside its
// transaction; the schema's tables resolve without a prefix (the server file
// is attached under the schema name), and `SCHEMA.X$ARRAY` style names of
// registered temporary objects are mapped to the session's TEMP objects.
// Values are bound (`?` placeholders), never pasted. Dates are stored as ISO
// text "YYYY-MM-DD HH:MM:SS"; a QDate/QDateTime bound value is written so.
// A body that throws (Fail or any exception) has its changes undone: each
// call runs inside a savepoint of its own. A function with a scalar result is
// also callable from SQL texts: `SELECT SCHEMA.REQUEST('A', NULL) FROM DUAL`
// (its arguments fill its parameters in order).

#include "ora/OraColumnValues.h"
#include "ora/OraTypes.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
class TOraObject;
class TOraArray;
class TOraSession;

// One column of a row set: its name as the query gives it and its data type.
struct TOraColumn {
    QString Name;
    TOraDataType DataType = TOraDataType::String;
    int Size = 0; // text width when known, else 0
};

// The rows of a result. A fetch keeps them column by column (see
// TOraColumnValues), which a data set takes as they are; the row form, one
// QVariantList a row, is made from the columns on the first use of the list
// interface below and is from then on the only form. A row set being read
// for the first time is not to be read by two threads at once.
class TOraRows {
public:
    using value_type = QVariantList;
    using iterator = QVector<QVariantList>::iterator;
    using const_iterator = QVector<QVariantList>::const_iterator;

    TOraRows() = default;
    TOraRows(QVector<QVariantList> rows) : m_rows(std::move(rows)) {}
    // Rows given column by column, every column of `count` values.
    TOraRows(std::vector<TOraColumnValues> columns, qsizetype count);

    // True while the rows are kept column by column only.
    bool IsColumnWise() const { return m_columns != nullptr; }
    const std::vector<TOraColumnValues> &ColumnValues() const;
    // The columns taken out (the rows are empty afterwards); shared columns are copied.
    std::vector<TOraColumnValues> TakeColumnValues();

    // The list interface.
    const QVector<QVariantList> &List() const;
    QVector<QVariantList> &List();
    operator const QVector<QVariantList> &() const { return List(); }
    qsizetype size() const { return m_columns ? m_count : m_rows.size(); }
    qsizetype count() const { return size(); }
    qsizetype length() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    bool empty() const { return size() == 0; }
    const QVariantList &at(qsizetype i) const { return List().at(i); }
    const QVariantList &operator[](qsizetype i) const { return List().at(i); }
    QVariantList &operator[](qsizetype i) { return List()[i]; }
    const QVariantList &first() const { return List().first(); }
    QVariantList &first() { return List().first(); }
    const QVariantList &constFirst() const { return List().constFirst(); }
    const QVariantList &last() const { return List().last(); }
    QVariantList &last() { return List().last(); }
    const QVariantList &constLast() const { return List().constLast(); }
    QVariantList value(qsizetype i, const QVariantList &fallback = {}) const { return List().value(i, fallback); }
    const_iterator begin() const { return List().cbegin(); }
    const_iterator end() const { return List().cend(); }
    const_iterator cbegin() const { return List().cbegin(); }
    const_iterator cend() const { return List().cend(); }
    iterator begin() { return List().begin(); }
    iterator end() { return List().end(); }
    void append(const QVariantList &row) { List().append(row); }
    void append(QVariantList &&row) { List().append(std::move(row)); }
    TOraRows &operator<<(const QVariantList &row)
    {
        append(row);
        return *this;
    }
    void reserve(qsizetype n) { List().reserve(n); }
    void clear();
    bool isDetached() const { return m_columns ? m_columns.use_count() == 1 : m_rows.isDetached(); }
    friend bool operator==(const TOraRows &a, const TOraRows &b) { return a.List() == b.List(); }

private:
    void makeRows() const;

    mutable QVector<QVariantList> m_rows;
    // Shared between copies, never changed once made but by the one that
    // alone holds them and takes them out.
    mutable std::shared_ptr<std::vector<TOraColumnValues>> m_columns;
    qsizetype m_count = 0;
};

// A fetched result: columns and rows of values (null = QVariant()). DATE
// columns hold QDateTime values. A cursor parameter hands one of these on.
struct TOraRowSet {
    QList<TOraColumn> Columns;
    TOraRows Rows;

    int ColumnIndex(const QString &name) const; // without case; -1 when absent
};
using TOraRowSetPtr = std::shared_ptr<const TOraRowSet>;

// One declared parameter of a procedure or function.
struct TProcParamDecl {
    TProcParamDecl() = default;
    TProcParamDecl(QString name, TOraDataType type, TParamDirection direction = TParamDirection::In,
                   QString objectTypeName = QString())
        : Name(std::move(name)), DataType(type), Direction(direction), ObjectTypeName(std::move(objectTypeName))
    {
    }

    QString Name;
    TOraDataType DataType = TOraDataType::Unknown;
    TParamDirection Direction = TParamDirection::In;
    QString ObjectTypeName; // the object type (without schema) of an Object parameter
};

// The context a procedure body receives.
class TOraCall {
public:
    TOraCall(TOraSession &session, QString procName);
    ~TOraCall();
    TOraCall(const TOraCall &) = delete;
    TOraCall &operator=(const TOraCall &) = delete;

    // The calling session and its connection.
    TOraSession &Session() const { return m_session; }
    sqlite3 *Db() const;
    QString Schema() const;
    QString UserName() const;
    // "PACKAGE.PROC" or "FUNC", as declared.
    const QString &ProcName() const { return m_procName; }

    // SQL on the calling session (placeholders `?`, values bound in order).
    void Exec(const QString &sql, const QVariantList &binds = {});
    TOraRowSet Query(const QString &sql, const QVariantList &binds = {});
    // The first column of the first row, or null when there is no row.
    QVariant Scalar(const QString &sql, const QVariantList &binds = {});
    // Rows changed by the last Exec.
    int RowsAffected() const;

    // Arguments. In() of an unknown or unset name is null.
    bool HasArg(const QString &name) const;
    QVariant In(const QString &name) const;
    std::shared_ptr<TOraObject> Object(const QString &name) const;

    // Results: out parameters, cursors, a function's result.
    void SetOut(const QString &name, const QVariant &value);
    void SetObject(const QString &name, std::shared_ptr<TOraObject> value);
    void SetCursor(const QString &name, TOraRowSet rows);
    // False when the caller will not read the out cursor `name`: a body may
    // then skip making it (what else it does stays the same).
    bool CursorWanted(const QString &name) const;
    void SetResult(const QVariant &value);
    void SetResultCursor(TOraRowSet rows);

    // Raises the server error "ORA-<code>: text" from the procedure.
    [[noreturn]] void Fail(const QString &text, int code = 20001) const;
    // Refuses the call for a reason the user reads: the Russian and the
    // English text on their own lines (see rtl/ServerRefusal.h).
    [[noreturn]] void Refuse(const QString &russian, const QString &english, int code = 20001) const;

    // Used by the callers of a body (stored procedures and packages).
    void SetArg(const QString &name, const QVariant &value);
    void SetArgObject(const QString &name, std::shared_ptr<TOraObject> value);
    void SkipCursor(const QString &name);
    QVariant OutValue(const QString &name, bool *assigned = nullptr) const;
    std::shared_ptr<TOraObject> OutObject(const QString &name) const;
    TOraRowSetPtr OutCursor(const QString &name) const;
    QVariant Result() const { return m_result; }
    TOraRowSetPtr ResultCursor() const { return m_resultCursor; }

private:
    // Arguments are kept by their upper-case names. A name asked as declared
    // (upper case) is found without making its upper-case form.
    const QVariant *FindArg(const QString &name) const;
    static QString Key(const QString &name) { return name.toUpper(); }

    TOraSession &m_session;
    QString m_procName;
    int m_changes = 0;
    // A call has a few arguments: a look along the list finds one sooner
    // than hashing its name does.
    QVarLengthArray<std::pair<QString, QVariant>, 8> m_args;
    QHash<QString, std::shared_ptr<TOraObject>> m_objects;
    QHash<QString, std::shared_ptr<TOraObject>> m_outObjects;
    QHash<QString, QVariant> m_outs;
    QHash<QString, TOraRowSetPtr> m_cursors;
    QStringList m_skippedCursors;
    QVariant m_result;
    TOraRowSetPtr m_resultCursor;
};

using TProcBody = std::function<void(TOraCall &)>;

// A stored procedure or function. Package "" for a standalone one.
struct TProcDecl {
    TProcDecl() = default;
    // A procedure.
    TProcDecl(QString package, QString name, QList<TProcParamDecl> params, TProcBody body)
        : Package(std::move(package)), Name(std::move(name)), Params(std::move(params)), Body(std::move(body))
    {
    }

    QString Package;
    QString Name;
    QList<TProcParamDecl> Params;
    TProcBody Body;
    bool IsFunction = false;
    TOraDataType ResultType = TOraDataType::Unknown;
    // A function that only reads: callable from SQL texts (queries, filters,
    // marking queries). Any other function is refused there.
    bool Pure = false;
    // The body runs a single statement and nothing after it that may fail:
    // the call is atomic without a savepoint of its own (see RunProcedure).
    bool OneStatement = false;
    // A procedure that is one statement (see Statement()): its text, whose
    // `?` placeholders take the parameters in their declared order.
    QString Sql;

    static TProcDecl Function(QString package, QString name, TOraDataType resultType,
                              QList<TProcParamDecl> params, TProcBody body);
    static TProcDecl PureFunction(QString package, QString name, TOraDataType resultType,
                                  QList<TProcParamDecl> params, TProcBody body);
    // A procedure of input parameters that runs one statement, the parameters
    // bound to its placeholders in order. Its body does that through TOraCall;
    // a caller that repeats it may bind texts to the statement directly
    // (TOraSession::RunStatementProcedure).
    static TProcDecl Statement(QString package, QString name, QList<TProcParamDecl> params, QString sql);
    QString FullName() const; // "PACKAGE.NAME" or "NAME"
    const TProcParamDecl *FindParam(const QString &name) const; // without case
};

// A text argument given by position to a one-statement procedure, bound as
// it is: its UTF-8, or null. A serial other than 0 is given to these bytes
// alone, anew at each change: a statement that has them bound keeps them.
struct TOraTextArg {
    QByteArray Utf8;
    bool Null = true;
    quint64 Serial = 0;
};
using TOraTextArgs = QVarLengthArray<TOraTextArg, 4>;

// A package variable: a type and a getter run on the reading session.
struct TPackageVariableDecl {
    QString Package;
    QString Name;
    TOraDataType DataType = TOraDataType::String;
    std::function<QVariant(TOraCall &)> Getter;
};

// An object type of the schema: an object with attributes, or a collection
// of elements of another type.
struct TOraAttributeDecl {
    QString Name;
    TOraDataType DataType = TOraDataType::Float; // Object for a nested object or collection
    QString TypeName;                            // the nested type, when DataType is Object
};
struct TOraTypeDecl {
    QString Name;
    bool IsCollection = false;
    QList<TOraAttributeDecl> Attributes; // objects
    QString ElementTypeName;             // collections
};

class TOraProcRegistry {
public:
    static TOraProcRegistry &Instance();

    // A later registration of the same name replaces the earlier one.
    void Register(TProcDecl decl);
    // Grows with every registration: a declaration found before is found
    // again (and its address holds) only while this stays the same.
    int Generation() const { return m_generation; }
    const TProcDecl *Find(const QString &package, const QString &name) const;

    void RegisterVariable(const QString &package, const QString &name, TOraDataType type,
                          std::function<QVariant(TOraCall &)> getter);
    void RegisterVariable(const QString &package, const QString &name, TOraDataType type,
                          const QVariant &value);
    const TPackageVariableDecl *FindVariable(const QString &package, const QString &name) const;
    // True when a procedure, function or variable of that package exists.
    bool HasPackage(const QString &package) const;

    // The answers of a package component's lookups ("SCHEMA.PACKAGE" or
    // "PACKAGE" as the component names it, the session's schema, the
    // procedure's name as called): a procedure found once is found again
    // without parsing and searching, until the next registration.
    const TProcDecl *KeptPackageProc(const QString &package, const QString &schema, const QString &name) const;
    void KeepPackageProc(const QString &package, const QString &schema, const QString &name, const TProcDecl *decl) const;

    // Object types (TDBITEM, TARRAY and TARRAYOBJECT are registered from the start).
    void RegisterType(TOraTypeDecl decl);
    const TOraTypeDecl *FindType(const QString &name) const;

    // Per-session set-up, run in registration order right after a session
    // connects (after its own DUAL and SQL functions exist).
    void RegisterSessionSetup(std::function<void(TOraCall &)> setup);
    const QList<std::function<void(TOraCall &)>> &SessionSetups() const { return m_setups; }

    // Names of TEMP tables and views made by the set-up: `SCHEMA.NAME` in a
    // statement is mapped to the session's `temp.NAME`.
    void RegisterTempObject(const QString &name);
    bool IsTempObject(const QString &name) const;

    // Tables every database of this server holds: a file without one of them
    // is not a server database, and a session refuses it before it writes
    // anything into it. With none registered, any SQLite file is taken.
    void RegisterSchemaTable(const QString &name);
    const QStringList &SchemaTables() const { return m_schemaTables; }

private:
    TOraProcRegistry();
    static QString Key(const QString &package, const QString &name);

    QHash<QString, TProcDecl> m_procs;
    int m_generation = 0;
    QHash<QString, int> m_packages; // upper package name -> procedures, functions and variables
    struct TPackageProcKey {
        QString Package;
        QString Schema;
        QString Name;
        friend bool operator==(const TPackageProcKey &, const TPackageProcKey &) = default;
        friend size_t qHash(const TPackageProcKey &key, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, key.Package, key.Schema, key.Name);
        }
    };
    mutable QHash<TPackageProcKey, const TProcDecl *> m_packageProcs;
    mutable int m_packageProcsGeneration = 0;
    // The name asked last and what it came to (a marking click asks the same
    // one each time): found again without hashing its three parts.
    mutable TPackageProcKey m_lastPackageProc;
    mutable const TProcDecl *m_lastPackageDecl = nullptr;
    QHash<QString, TPackageVariableDecl> m_variables;
    QHash<QString, TOraTypeDecl> m_types;
    QList<std::function<void(TOraCall &)>> m_setups;
    QHash<QString, QString> m_tempObjects; // upper name -> name
    QStringList m_schemaTables;
};

// The procedure or function a name denotes on a session attached under
// `schema`: "SCHEMA.PACKAGE.PROC", "SCHEMA.FUNC", "PACKAGE.PROC" or "FUNC"
// (without case). Raises EOraError "<where>: ORA-06550: ... identifier 'X'
// must be declared" when there is none or the schema is another one.
const TProcDecl &ResolveOraProc(const QString &name, const QString &schema, const QString &where);
// The package of "SCHEMA.PACKAGE" (the schema must be the session's), or of "PACKAGE".
QString ResolveOraPackage(const QString &name, const QString &schema, const QString &where);
