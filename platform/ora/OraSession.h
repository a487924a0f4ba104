#pragma once
// The Oracle-style session: one SQLite connection. Its main database is an
// empty in-memory one; the server database file (Server) is attached under
// the schema name, so `SCHEMA.V_QEL_POS` and `SCHEMA.V_QEL_POS.NAME` resolve
// as they do on the server, and unqualified names find the schema's objects
// too. TEMP objects (DUAL, the server's temporary lists) are the session's own.
//
// A session never connects on its own when NeverConnect is set: a data set
// opened on a closed session runs BeforeConnect (where the system reports an
// unplanned connection) and fails; Connect, asked for, runs BeforeConnect and
// fails clearly when no database file is set.
//
// Transactions work as on the server: the first change opens a transaction
// that lasts until Commit or Rollback; savepoints mark points to roll back to.
// Temporary lists keep their rows across commits (as global temporary tables
// with preserved rows do) and lose them on rollback.
//
// In write-ahead log mode, other connections commit while a statement of
// this one reads, and the statement goes on reading the rows as they were
// when it began. A connect opens the server file as the file system allows
// (read-only where this user cannot write it or its folder, see
// OraDatabaseFile.h), refuses a file that is not a server database before
// anything is written into it, and switches to that mode only a file that is
// nobody's but this user's; a file others may open keeps its journal mode.

#include "ora/OraTypes.h"
#include "ora/ProcRegistry.h"
#include "rtl/Event.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include <memory>

struct sqlite3;
enum class TOraFileOpening;
struct sqlite3_stmt;
struct TOraStatementCache;
class TDataSet;

class TOraSession : public QObject {
    Q_OBJECT
public:
    explicit TOraSession(QObject *owner = nullptr);
    ~TOraSession() override;

    // Component name and tag.
    QString Name() const { return objectName(); }
    void SetName(const QString &name) { setObjectName(name); }
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    // The server database file.
    const QString &Server() const { return m_server; }
    void SetServer(const QString &databaseFile);
    // The user name (also the default schema).
    const QString &Username() const { return m_username; }
    void SetUsername(const QString &name);
    // The name the server file is attached under: a plain identifier.
    // Empty: the user name.
    QString Schema() const;
    void SetSchema(const QString &schema);

    bool ConnectPrompt() const { return m_connectPrompt; }
    void SetConnectPrompt(bool prompt) { m_connectPrompt = prompt; }
    // When set, opening a data set on a closed session fails instead of connecting.
    bool NeverConnect() const { return m_neverConnect; }
    void SetNeverConnect(bool never) { m_neverConnect = never; }

    void Connect();
    void Disconnect();
    bool Connected() const;

    // Runs before every connection attempt.
    TEvent<TOraSession *> BeforeConnect;
    TEvent<TOraSession *> AfterConnect;
    TEvent<TOraSession *> AfterDisconnect;

    // --- transactions ---
    bool InTransaction() const;
    void StartTransaction();
    void Commit();
    void Rollback();
    // Savepoint names are identifiers ("BeforeOpenStructWindow").
    void Savepoint(const QString &name);
    void RollbackToSavepoint(const QString &name);
    void ReleaseSavepoint(const QString &name);

    // --- the process-wide default session (the host's) ---
    static TOraSession *DefaultSession();
    static void SetDefaultSession(TOraSession *session);

    // Data sets working on this session.
    QList<TDataSet *> DataSets() const;

    // --- statements (used by this layer's data sets and by server procedures) ---
    // The SQL is the system's Oracle-dialect text with `?` placeholders or
    // already translated; see OraSql.h. Raises EOraError with the server text
    // and `where` in front ("TOraQuery.Open: ...").
    TOraRowSet Select(const QString &sql, const QVariantList &binds, const QString &where = QString());
    // Returns the number of rows changed.
    int Execute(const QString &sql, const QVariantList &binds, const QString &where = QString());
    sqlite3 *Handle() const;
    // Runs a registered procedure's body inside a savepoint of its own: a
    // body that fails leaves no change behind. Errors become EOraError with
    // `where` in front.
    void RunProcedure(const TProcDecl &decl, TOraCall &call, const QString &where);
    // Runs a procedure that is one statement (TProcDecl::Statement) as
    // RunProcedure does, its parameters taken by position from `texts` (the
    // ones past them null) and bound in place. The statement is prepared once
    // per connection and registry generation.
    void RunStatementProcedure(const TProcDecl &decl, const TOraTextArgs &texts, const QString &where);
    // The SQL function that calls the registered server function "PACKAGE.FUNC"
    // or "FUNC" on this session; empty when there is no such function.
    QString SqlFunctionFor(const QString &fullName);

    // Used by the data sets: registration in DataSets().
    void RegisterDataSet(TDataSet *dataSet);
    void UnregisterDataSet(TDataSet *dataSet);
    // Raises a clear error when the session is not connected and must not
    // connect on its own; connects otherwise. `who` names the caller.
    void EnsureConnected(const QString &who);

private:
    void BeginIfNeeded();
    void ExecPlain(const char *sql, const QString &where);
    // Runs a statement without rows through the statement cache.
    void ExecKept(const QString &sql, const QString &where);
    // The texts of a procedure call's savepoint at a nesting depth (1 = outermost).
    struct TCallTexts {
        QString Open;
        QString Release;
        QByteArray Undo;
    };
    const TCallTexts &CallTexts(int depth);
    // Runs `body` as one procedure call: atomic, inside the session's
    // transaction (see RunProcedure).
    template <typename Body>
    void RunAtomically(const TProcDecl &decl, const QString &where, Body body);
    void RunSessionSetup();
    // Attaches the server file under the schema, opened as chosen, once it is
    // known to be a server database.
    void AttachServerFile(TOraFileOpening opening, const QString &where);
    // Refuses an attached file without the tables of the server's schema.
    void RecogniseServerFile(const QString &where);
    // Puts the attached server file in write-ahead log mode where it can be.
    void UseWriteAheadLog(const QString &where);
    void MapServerFile(const QString &where);
    // Steps a statement through `step`. A stop of the long work asked while a
    // read-only statement runs ends it: ETerminated "user break" instead of its
    // error. A writing statement is never cut short (that would undo the open
    // transaction).
    template <typename Step>
    auto Stepping(sqlite3_stmt *stmt, Step step) -> decltype(step());
    static int StatementBeat(void *session);
    // Before a statement runs: a write outside a call starts a transaction.
    void BeforeStatement(sqlite3_stmt *stmt);
    const QString &Translated(const QString &sql, const QString &where);
    static QString MapFunction(void *context, const QString &fullName);

    QString m_server;
    QString m_username;
    QString m_schema;
    bool m_connectPrompt = true;
    bool m_neverConnect = false;
    int m_tag = 0;
    sqlite3 *m_db = nullptr;
    std::unique_ptr<TOraStatementCache> m_cache;
    QSet<QString> m_sqlFunctions;
    QHash<QString, QString> m_translated; // system text -> SQLite text
    bool m_inSetup = false;
    int m_callDepth = 0;
    QList<TCallTexts> m_callTexts;
    int m_stepDepth = 0;        // statements stepping now, one inside another's function
    bool m_readingNow = false;  // the innermost of them only reads
    bool m_stopped = false;     // one of them was ended by a stop of the long work
    QList<QPointer<TDataSet>> m_dataSets;
};
