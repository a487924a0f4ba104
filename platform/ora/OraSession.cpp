#include "ora/OraSession.h"

#include "data/DataSet.h"
#include "ora/OraDatabaseFile.h"
#include "ora/OraFunctions.h"
#include "ora/OraSql.h"
#include "ora/OraValues.h"
#include "rtl/LongWork.h"

#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <algorithm>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <utility>

#include <sqlite3.h>

namespace {

// Virtual machine steps of a statement between two beats: a short stretch of
// work, so that the windows answer and a cancel is seen while a long
// statement runs.
constexpr int kStatementBeatSteps = 20000;

// Never destroyed: a session held by a static may go at exit after every
// static made later than it was, and still clears this pointer to itself.
QPointer<TOraSession> &DefaultSessionRef()
{
    static QPointer<TOraSession> &session = *new QPointer<TOraSession>;
    return session;
}

// How long a statement waits for a busy server file, in all.
constexpr int kBusyMs = 5000;

QString Prefixed(const QString &where, const QString &text)
{
    return where.isEmpty() ? text : where + QStringLiteral(": ") + text;
}

} // namespace

// The prepared statements of a connection, kept for reuse by their text, each
// with the columns of its results once read. A statement stays in its place
// while it runs (marked busy): taking and giving it back costs one look-up.
struct TOraStatementCache {
    struct TEntry {
        sqlite3_stmt *Stmt = nullptr;
        std::shared_ptr<TOraResultShape> Shape;
        bool Busy = false;
        // A procedure's statement keeps its texts bound between runs: by
        // position, the serial of the text bound there (0: bound anew).
        bool KeepsBindings = false;
        QVarLengthArray<quint64, 4> BoundTexts;
    };
    // Node-based: an entry stays where it is while others are added.
    std::unordered_map<QString, TEntry> Entries;
    // The statements of one-statement procedures, by declaration, found
    // without hashing their text; kept while the registry stays the same.
    std::unordered_map<const TProcDecl *, TEntry> ByProc;
    int ProcGeneration = -1;
    ~TOraStatementCache() { Clear(); }
    void Clear()
    {
        for (const auto &[sql, e] : Entries) sqlite3_finalize(e.Stmt);
        Entries.clear();
        ClearProcs();
    }
    void ClearProcs()
    {
        for (const auto &[decl, e] : ByProc) sqlite3_finalize(e.Stmt);
        ByProc.clear();
    }
    // The place of a procedure's statement; null while one of them runs
    // across a new registration (the statement is then made for this call).
    TEntry *ProcSlot(const TProcDecl *decl, int generation)
    {
        if (ProcGeneration != generation) {
            for (const auto &[d, e] : ByProc)
                if (e.Busy) return nullptr;
            ClearProcs();
            ProcGeneration = generation;
        }
        TEntry *slot = &ByProc[decl];
        slot->KeepsBindings = true;
        return slot;
    }
};

namespace {
// One statement of `sql`; anything after it but a semicolon is refused.
sqlite3_stmt *PrepareOne(sqlite3 *db, const QString &sql, const QString &where)
{
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = nullptr;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, &tail) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
        throw EOraError(Prefixed(where, message));
    }
    if (tail && QByteArray(tail).trimmed().size() > 0 && QByteArray(tail).trimmed() != ";") {
        sqlite3_finalize(stmt);
        throw EOraError(Prefixed(where, QStringLiteral("only one statement may be run at a time")));
    }
    return stmt;
}


// One statement taken from the cache (or prepared) and given back after use.
// A text already running (a statement inside another's function) gets a
// statement of its own, finalized after use.
class StatementLease {
public:
    StatementLease(TOraStatementCache &cache, sqlite3 *db, const QString &sql, const QString &where)
    {
        const auto it = cache.Entries.find(sql);
        if (it != cache.Entries.end() && !it->second.Busy) {
            it->second.Busy = true;
            m_kept = &it->second;
            return;
        }
        m_own.Stmt = PrepareOne(db, sql, where);
        if (it != cache.Entries.end() || cache.Entries.size() >= 64) return;
        m_own.Busy = true;
        m_kept = &cache.Entries.emplace(sql, std::move(m_own)).first->second;
        m_own = {};
    }
    // The statement kept in `slot` (null: none may be kept), made by
    // `prepare()` when the place is empty; one of its own while the kept one runs.
    template <typename Prepare>
    StatementLease(TOraStatementCache::TEntry *slot, Prepare prepare)
    {
        if (slot && !slot->Busy) {
            if (!slot->Stmt) slot->Stmt = prepare();
            slot->Busy = true;
            m_kept = slot;
            return;
        }
        m_own.Stmt = prepare();
    }
    ~StatementLease()
    {
        if (m_kept) {
            sqlite3_reset(m_kept->Stmt);
            if (!m_kept->KeepsBindings) sqlite3_clear_bindings(m_kept->Stmt);
            m_kept->Busy = false;
        }
        if (m_own.Stmt) sqlite3_finalize(m_own.Stmt);
    }
    StatementLease(const StatementLease &) = delete;
    StatementLease &operator=(const StatementLease &) = delete;
    sqlite3_stmt *Get() const { return m_kept ? m_kept->Stmt : m_own.Stmt; }
    // The cache's entry of the statement; null for one of its own.
    TOraStatementCache::TEntry *Kept() const { return m_kept; }
    // The columns of the statement's results, kept with it.
    TOraResultShape &Shape()
    {
        TOraStatementCache::TEntry &entry = m_kept ? *m_kept : m_own;
        if (!entry.Shape) entry.Shape = std::make_shared<TOraResultShape>();
        return *entry.Shape;
    }

private:
    TOraStatementCache::TEntry *m_kept = nullptr;
    TOraStatementCache::TEntry m_own;
};
} // namespace

TOraSession::TOraSession(QObject *owner) : QObject(owner) {}

TOraSession::~TOraSession()
{
    if (Connected()) {
        try {
            Disconnect();
        } catch (...) {
        }
    }
    if (DefaultSessionRef() == this) DefaultSessionRef() = nullptr;
}

void TOraSession::SetServer(const QString &databaseFile) { m_server = databaseFile; }
void TOraSession::SetUsername(const QString &name) { m_username = name; }
QString TOraSession::Schema() const { return m_schema.isEmpty() ? m_username : m_schema; }

void TOraSession::SetSchema(const QString &schema)
{
    if (!schema.isEmpty()) CheckOraIdentifier(schema, QStringLiteral("schema"), QStringLiteral("TOraSession.SetSchema"));
    if (Connected() && schema.compare(Schema(), Qt::CaseInsensitive) != 0)
        throw EOraError(QStringLiteral("TOraSession.SetSchema: the session %1 is connected under the schema %2; "
                                       "disconnect it first")
                            .arg(Name(), Schema()));
    m_schema = schema;
}

bool TOraSession::Connected() const { return m_db != nullptr; }
sqlite3 *TOraSession::Handle() const { return m_db; }

void TOraSession::Connect()
{
    if (Connected()) return;
    BeforeConnect(this);
    const QString where = QStringLiteral("TOraSession.Connect");
    if (m_server.isEmpty())
        throw EOraError(QStringLiteral("%1: %2: unplanned connection: the session has no database to connect to")
                            .arg(where, Name()));
    CheckOraIdentifier(Schema(), QStringLiteral("schema"), where);
    const QFileInfo file(m_server);
    if (!file.isFile())
        throw EOraError(QStringLiteral("%1: the database file \"%2\" does not exist").arg(where, m_server));
    // SQLite takes an empty file for an empty database (and would write one
    // into it): say here what it is, not later at the first missing object.
    if (file.size() == 0)
        RefuseOraFile(TOraFileRefusal::NotServerDatabase, m_server, where, QStringLiteral("it is empty"));
    const TOraFileChoice choice = ChooseOraFileOpening(ReadOraFileFacts(m_server, where));
    if (choice.Refusal != TOraFileRefusal::None) RefuseOraFile(choice.Refusal, m_server, where);

    sqlite3 *db = nullptr;
    // A session's connection is used by the thread that made it only: without
    // its mutex, each value read from a result costs no lock and unlock.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(":memory:", &db, flags, nullptr) != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        throw EOraError(Prefixed(where, message));
    }
    m_db = db;
    // A double-quoted text is a name, never a string: a misspelt "NAME" is an error.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    m_cache = std::make_unique<TOraStatementCache>();
    sqlite3_busy_timeout(db, kBusyMs);
    // A long statement beats while it runs, so that the windows repaint and
    // the progress window answers; the handler never touches the connection.
    sqlite3_progress_handler(db, kStatementBeatSteps, &TOraSession::StatementBeat, this);
    try {
        m_inSetup = true;
        AttachServerFile(choice.Opening, where);
        if (choice.MaySwitchToWriteAheadLog) UseWriteAheadLog(where);
        MapServerFile(where);
        RegisterOraFunctions(*this);
        RunSessionSetup();
        m_inSetup = false;
    } catch (...) {
        m_inSetup = false;
        m_cache.reset();
        m_sqlFunctions.clear();
        m_translated.clear();
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
    AfterConnect(this);
}

namespace {

// The journal mode of the attached server file after `pragma` ran, lower case;
// `rc` the statement's result.
QByteArray JournalMode(sqlite3 *db, const QString &pragma, int *rc)
{
    const QByteArray utf8 = pragma.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    *rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr);
    QByteArray mode;
    if (*rc == SQLITE_OK) {
        *rc = sqlite3_step(stmt);
        if (*rc == SQLITE_ROW) {
            mode = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))).toLower();
            *rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    return mode;
}

// Says once per process and file that the file stays in its journal mode.
void WarnNoWriteAheadLog(const QString &file, const QByteArray &mode, const QString &reason)
{
    static QSet<QString> &warned = *new QSet<QString>;
    const QString path = QFileInfo(file).absoluteFilePath();
    if (warned.contains(path)) return;
    warned.insert(path);
    qWarning("TOraSession.Connect: the database file \"%s\" stays in %s journal mode (%s): "
             "a report that reads holds back the commits of other users for as long as it reads",
             qPrintable(path), mode.isEmpty() ? "its present" : mode.constData(), qPrintable(reason));
}

} // namespace

void TOraSession::AttachServerFile(TOraFileOpening opening, const QString &where)
{
    // The file is recognised before anything can be written into it: it is
    // attached read-only first (SQLite then opens it for reading alone), and
    // a log of another program's file is never written into it when this
    // connection closes. Only a server file is attached again as chosen.
    const QString attach = QStringLiteral("ATTACH DATABASE ?1 AS \"%1\"").arg(Schema());
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    TOraFileOpening first = opening == TOraFileOpening::ReadWrite ? TOraFileOpening::ReadOnly : opening;
    try {
        // The file name is bound, the schema is a checked identifier.
        Execute(attach, {OraFileUri(m_server, first)}, where);
    } catch (const EOraError &) {
        // A rollback journal left by a writer that stopped midway can only be
        // played back by a connection that may write.
        if (opening != TOraFileOpening::ReadWrite) throw;
        Execute(attach, {OraFileUri(m_server, opening)}, where);
        first = opening;
    }
    RecogniseServerFile(where);
    if (first != opening) {
        ExecPlain(QStringLiteral("DETACH DATABASE \"%1\"").arg(Schema()).toUtf8().constData(), where);
        Execute(attach, {OraFileUri(m_server, opening)}, where);
    }
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
}

void TOraSession::RecogniseServerFile(const QString &where)
{
    const QStringList &needed = TOraProcRegistry::Instance().SchemaTables();
    if (needed.isEmpty()) return;
    TOraRowSet tables;
    try {
        tables = Select(QStringLiteral("SELECT UPPER(name) FROM \"%1\".sqlite_master WHERE type = 'table'").arg(Schema()), {}, where);
    } catch (const EOraError &e) {
        RefuseOraFile(TOraFileRefusal::NotServerDatabase, m_server, where, e.message());
    }
    QSet<QString> present;
    for (const QVariantList &row : std::as_const(tables.Rows)) present.insert(row.at(0).toString());
    for (const QString &table : needed)
        if (!present.contains(table))
            RefuseOraFile(TOraFileRefusal::NotServerDatabase, m_server, where, QStringLiteral("it has no table %1").arg(table));
}

void TOraSession::UseWriteAheadLog(const QString &where)
{
    // With a write-ahead log, other connections commit while a report reads
    // (it goes on reading the rows as they were when its statement began). A
    // private file made by an older version is switched here, at the first
    // connect of its owner that finds no other connection holding it; it
    // stays switched. When the switch cannot be made (a file system without
    // shared memory, another connection reading), the session goes on as the
    // file is.
    int rc = SQLITE_OK;
    const QByteArray mode = JournalMode(m_db, QStringLiteral("PRAGMA \"%1\".journal_mode").arg(Schema()), &rc);
    if (rc != SQLITE_OK) throw EOraError(Prefixed(where, QString::fromUtf8(sqlite3_errmsg(m_db))));
    if (mode == "wal") return;
    // The switch takes the file alone for a moment: it never waits for
    // another connection to let go.
    sqlite3_busy_timeout(m_db, 0);
    const QByteArray now = JournalMode(m_db, QStringLiteral("PRAGMA \"%1\".journal_mode = WAL").arg(Schema()), &rc);
    const QString error = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_busy_timeout(m_db, kBusyMs);
    if (rc != SQLITE_OK)
        WarnNoWriteAheadLog(m_server, mode, error);
    else if (now != "wal")
        WarnNoWriteAheadLog(m_server, now, QStringLiteral("the file system keeps no write-ahead log there"));
}

void TOraSession::MapServerFile(const QString &where)
{
    // The server file is read through SQLite's own page cache, bounded here,
    // and not through a memory map: every page of a map that a report walks
    // stays in the process's resident set, so a run over a larger base would
    // grow by every page it read. Read calls are served from the system's
    // file cache, at the price of a copy.
    constexpr int kMapBytes = 0;
    constexpr int kCacheKiB = 16384;
    ExecPlain(QStringLiteral("PRAGMA \"%1\".mmap_size = %2").arg(Schema()).arg(kMapBytes).toUtf8().constData(), where);
    ExecPlain(QStringLiteral("PRAGMA \"%1\".cache_size = -%2").arg(Schema()).arg(kCacheKiB).toUtf8().constData(), where);
}

void TOraSession::RunSessionSetup()
{
    Execute(QStringLiteral("CREATE TEMP VIEW IF NOT EXISTS DUAL AS SELECT 'X' AS DUMMY"), {}, QStringLiteral("TOraSession.Connect"));
    for (const auto &setup : TOraProcRegistry::Instance().SessionSetups()) {
        TOraCall call(*this, QStringLiteral("SESSION_SETUP"));
        setup(call);
    }
}

void TOraSession::Disconnect()
{
    if (!Connected()) return;
    for (const QPointer<TDataSet> &ds : std::as_const(m_dataSets))
        if (ds) ds->Close();
    m_cache.reset();
    m_sqlFunctions.clear();
    m_translated.clear();
    if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    AfterDisconnect(this);
}

void TOraSession::EnsureConnected(const QString &who)
{
    if (Connected()) return;
    if (m_neverConnect) {
        // The attempt is reported to BeforeConnect (the system names it an
        // unplanned connection there); the session stays closed.
        BeforeConnect(this);
        throw EOraError(QStringLiteral("%1: the session %2 is not connected (it never connects on its own)")
                            .arg(who, Name().isEmpty() ? QStringLiteral("(unnamed)") : Name()));
    }
    Connect();
}

// --- transactions ---

bool TOraSession::InTransaction() const { return m_db && !sqlite3_get_autocommit(m_db); }

void TOraSession::ExecPlain(const char *sql, const QString &where)
{
    if (!m_db) throw EOraError(Prefixed(where, QStringLiteral("the session is not connected")));
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
        sqlite3_free(error);
        throw EOraError(Prefixed(where, message));
    }
}

void TOraSession::ExecKept(const QString &sql, const QString &where)
{
    if (!m_db) throw EOraError(Prefixed(where, QStringLiteral("the session is not connected")));
    StatementLease lease(*m_cache, m_db, sql, where);
    if (sqlite3_step(lease.Get()) != SQLITE_DONE) throw EOraError(Prefixed(where, QString::fromUtf8(sqlite3_errmsg(m_db))));
}

void TOraSession::BeginIfNeeded()
{
    static const QString begin = QStringLiteral("BEGIN");
    if (!m_inSetup && m_db && sqlite3_get_autocommit(m_db)) ExecKept(begin, QStringLiteral("TOraSession"));
}

void TOraSession::StartTransaction()
{
    if (!InTransaction()) ExecPlain("BEGIN", QStringLiteral("TOraSession.StartTransaction"));
}

void TOraSession::Commit()
{
    if (InTransaction()) ExecPlain("COMMIT", QStringLiteral("TOraSession.Commit"));
}

void TOraSession::Rollback()
{
    if (InTransaction()) ExecPlain("ROLLBACK", QStringLiteral("TOraSession.Rollback"));
}

void TOraSession::Savepoint(const QString &name)
{
    const QString where = QStringLiteral("TOraSession.Savepoint");
    CheckOraIdentifier(name, QStringLiteral("savepoint"), where);
    if (!m_db) throw EOraError(Prefixed(where, QStringLiteral("the session is not connected")));
    BeginIfNeeded();
    ExecPlain(QStringLiteral("SAVEPOINT \"%1\"").arg(name.toUpper()).toUtf8().constData(), where);
}

void TOraSession::RollbackToSavepoint(const QString &name)
{
    const QString where = QStringLiteral("TOraSession.RollbackToSavepoint");
    CheckOraIdentifier(name, QStringLiteral("savepoint"), where);
    if (!InTransaction())
        throw EOraError(Prefixed(where, QStringLiteral("savepoint '%1' never established").arg(name)));
    ExecPlain(QStringLiteral("ROLLBACK TO SAVEPOINT \"%1\"").arg(name.toUpper()).toUtf8().constData(), where);
}

void TOraSession::ReleaseSavepoint(const QString &name)
{
    const QString where = QStringLiteral("TOraSession.ReleaseSavepoint");
    CheckOraIdentifier(name, QStringLiteral("savepoint"), where);
    if (!InTransaction())
        throw EOraError(Prefixed(where, QStringLiteral("savepoint '%1' never established").arg(name)));
    ExecPlain(QStringLiteral("RELEASE SAVEPOINT \"%1\"").arg(name.toUpper()).toUtf8().constData(), where);
}

// --- default session and data sets ---

TOraSession *TOraSession::DefaultSession() { return DefaultSessionRef().data(); }
void TOraSession::SetDefaultSession(TOraSession *session) { DefaultSessionRef() = session; }

QList<TDataSet *> TOraSession::DataSets() const
{
    QList<TDataSet *> list;
    for (const QPointer<TDataSet> &ds : m_dataSets)
        if (ds) list.append(ds.data());
    return list;
}

void TOraSession::RegisterDataSet(TDataSet *dataSet)
{
    for (const QPointer<TDataSet> &ds : std::as_const(m_dataSets))
        if (ds == dataSet) return;
    m_dataSets.append(dataSet);
}

void TOraSession::UnregisterDataSet(TDataSet *dataSet)
{
    m_dataSets.removeIf([dataSet](const QPointer<TDataSet> &ds) { return !ds || ds == dataSet; });
}

// --- statements ---

QString TOraSession::MapFunction(void *context, const QString &fullName)
{
    return static_cast<TOraSession *>(context)->SqlFunctionFor(fullName);
}

const QString &TOraSession::Translated(const QString &sql, const QString &where)
{
    auto it = m_translated.constFind(sql);
    if (it != m_translated.constEnd()) return *it;
    if (m_translated.size() >= 256) m_translated.clear();
    try {
        return *m_translated.insert(sql, TranslateOraSql(sql, Schema(), &TOraSession::MapFunction, this).Sql);
    } catch (const EOraError &e) {
        throw EOraError(Prefixed(where, e.message()));
    }
}

int TOraSession::StatementBeat(void *session)
{
    LongWorkBeat();
    auto *self = static_cast<TOraSession *>(session);
    if (!self->m_readingNow || !TakeLongWorkStop())
        return 0;
    self->m_stopped = true;
    return 1;
}

template <typename Step>
auto TOraSession::Stepping(sqlite3_stmt *stmt, Step step) -> decltype(step())
{
    const bool outerReading = m_readingNow;
    m_readingNow = sqlite3_stmt_readonly(stmt) != 0;
    ++m_stepDepth;
    const auto restore = [&] {
        m_readingNow = outerReading;
        if (--m_stepDepth == 0)
            return std::exchange(m_stopped, false);
        return m_stopped;
    };
    try {
        auto result = step();
        restore();
        return result;
    } catch (const EOraError &) {
        if (restore())
            throw ETerminated(QStringLiteral("user break"));
        throw;
    } catch (...) {
        // The user break of long work inside the step (converting a large
        // result) and any other failure leave the session as it was.
        restore();
        throw;
    }
}

TOraRowSet TOraSession::Select(const QString &sql, const QVariantList &binds, const QString &where)
{
    if (!m_db) throw EOraError(Prefixed(where, QStringLiteral("the session is not connected")));
    // Declared before the lease: the bound bytes outlive the statement's reset.
    TOraBoundBytes bytes;
    StatementLease lease(*m_cache, m_db, Translated(sql, where), where);
    sqlite3_stmt *stmt = lease.Get();
    BeforeStatement(stmt);
    BindOraValues(stmt, binds, where, bytes);
    return Stepping(stmt, [&] { return FetchOraRows(stmt, where, &lease.Shape()); });
}

int TOraSession::Execute(const QString &sql, const QVariantList &binds, const QString &where)
{
    if (!m_db) throw EOraError(Prefixed(where, QStringLiteral("the session is not connected")));
    // Declared before the lease: the bound bytes outlive the statement's reset.
    TOraBoundBytes bytes;
    StatementLease lease(*m_cache, m_db, Translated(sql, where), where);
    sqlite3_stmt *stmt = lease.Get();
    BeforeStatement(stmt);
    BindOraValues(stmt, binds, where, bytes);
    return Stepping(stmt, [&] {
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) throw EOraError(Prefixed(where, QString::fromUtf8(sqlite3_errmsg(m_db))));
        return sqlite3_changes(m_db);
    });
}

const TOraSession::TCallTexts &TOraSession::CallTexts(int depth)
{
    while (m_callTexts.size() < depth) {
        const QString name = QStringLiteral("\"QEL$CALL%1\"").arg(m_callTexts.size() + 1);
        m_callTexts.append({QStringLiteral("SAVEPOINT ") + name, QStringLiteral("RELEASE SAVEPOINT ") + name,
                            QStringLiteral("ROLLBACK TO SAVEPOINT %1; RELEASE SAVEPOINT %1").arg(name).toUtf8()});
    }
    return m_callTexts.at(depth - 1);
}

template <typename Body>
void TOraSession::RunAtomically(const TProcDecl &decl, const QString &where, Body body)
{
    if (!m_db) throw EOraError(Prefixed(where, QStringLiteral("the session is not connected")));
    // Each call is atomic: a body that fails leaves nothing behind. The
    // savepoint's statements are compiled once per session and depth: a report
    // calls a procedure once per object, tens of thousands of times.
    // A copy (shared texts): a call inside this one may add its depth's texts.
    const TCallTexts texts = decl.OneStatement ? TCallTexts{} : CallTexts(m_callDepth + 1);
    ++m_callDepth;
    // A call that changes nothing does not leave a transaction open behind it:
    // an open one would hold its read snapshot.
    const bool began = sqlite3_get_autocommit(m_db) != 0 && !m_inSetup;
    const int changesBefore = sqlite3_total_changes(m_db);
    auto endIdle = [&] {
        static const QString commit = QStringLiteral("COMMIT");
        if (!began || sqlite3_total_changes(m_db) != changesBefore || sqlite3_get_autocommit(m_db)) return;
        try {
            ExecKept(commit, where);
        } catch (const EOraError &) {
            // As before: a commit of nothing that fails leaves the transaction to the caller.
        }
    };
    // A body that runs one statement is atomic as that statement is (SQLite
    // undoes a failed statement alone): it needs no savepoint of its own.
    const bool savepoint = !decl.OneStatement;
    try {
        BeginIfNeeded();
        if (savepoint) ExecKept(texts.Open, where);
    } catch (...) {
        --m_callDepth;
        throw;
    }
    const auto undo = [&] {
        --m_callDepth;
        if (savepoint) sqlite3_exec(m_db, texts.Undo.constData(), nullptr, nullptr, nullptr);
        endIdle();
    };
    try {
        body();
    } catch (const ETerminated &) {
        // A stopped statement ends the caller's work as it is.
        undo();
        throw;
    } catch (const Exception &e) {
        undo();
        throw EOraError(Prefixed(where, e.message()));
    } catch (const std::exception &e) {
        undo();
        throw EOraError(Prefixed(where, QString::fromUtf8(e.what())));
    }
    --m_callDepth;
    if (savepoint) ExecKept(texts.Release, where);
    endIdle();
}

void TOraSession::RunProcedure(const TProcDecl &decl, TOraCall &call, const QString &where)
{
    RunAtomically(decl, where, [&] { decl.Body(call); });
}

namespace {

// Binds the texts to a procedure's statement by position, in place (their
// bytes outlive the statement's reset), the positions past them null. On a
// kept statement, a text bound by an earlier run and unchanged since (its
// serial the same) stays bound as it is.
template <typename Failed>
void BindTexts(sqlite3_stmt *stmt, TOraStatementCache::TEntry *kept, const TOraTextArgs &texts, Failed failed)
{
    const int count = sqlite3_bind_parameter_count(stmt);
    QVarLengthArray<quint64, 4> *bound = kept ? &kept->BoundTexts : nullptr;
    if (bound && bound->size() != count) {
        bound->resize(count);
        std::fill(bound->begin(), bound->end(), 0);
    }
    for (int i = 0; i < count; ++i) {
        const TOraTextArg *text = i < texts.size() ? &texts[i] : nullptr;
        const quint64 serial = text && !text->Null ? text->Serial : 0;
        if (serial != 0 && bound && (*bound)[i] == serial) continue;
        if (bound) (*bound)[i] = 0;
        const int rc = text && !text->Null
                           ? sqlite3_bind_text(stmt, i + 1, text->Utf8.constData(), int(text->Utf8.size()), SQLITE_STATIC)
                           : sqlite3_bind_null(stmt, i + 1);
        if (rc != SQLITE_OK) throw failed();
        if (bound) (*bound)[i] = serial;
    }
}

} // namespace

void TOraSession::RunStatementProcedure(const TProcDecl &decl, const TOraTextArgs &texts, const QString &where)
{
    QEL_ASSERT(!decl.Sql.isEmpty(), QStringLiteral("TOraSession.RunStatementProcedure: %1 is not one statement").arg(decl.FullName()));
    RunAtomically(decl, where, [&] {
        TOraStatementCache::TEntry *slot = m_cache->ProcSlot(&decl, TOraProcRegistry::Instance().Generation());
        StatementLease lease(slot, [&] {
            const QString name = decl.FullName();
            return PrepareOne(m_db, Translated(decl.Sql, name), name);
        });
        sqlite3_stmt *stmt = lease.Get();
        const auto failed = [&] { return EOraError(Prefixed(decl.FullName(), QString::fromUtf8(sqlite3_errmsg(m_db)))); };
        BeforeStatement(stmt);
        BindTexts(stmt, lease.Kept(), texts, failed);
        Stepping(stmt, [&] {
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) throw failed();
            return 0;
        });
    });
}

void TOraSession::BeforeStatement(sqlite3_stmt *stmt)
{
    if (!sqlite3_stmt_readonly(stmt)) BeginIfNeeded();
}
