/*
 * Builds the test server: a SQLite file holding the tables and rows the tests read, plus a
 * one-time registration of the QEL procedures, functions, package variables, temporary objects and
 * session setup. TestDatabase's constructor registers first, then writes the schema into the file
 * at Path() and restricts its permissions. Open connects a TOraSession to that file as user tester
 * under the given schema. Procedure bodies work through TOraCall: they read In values, run SQL
 * with ? placeholders, and answer with SetOut, SetCursor, SetResult or Fail.
 */
#include "OraTestSchema.h"

#include "ora/OraObject.h"

#include <QFile>

#include <sqlite3.h>
#include <stdexcept>

namespace {

// Runs a multi-statement script and turns a failure into std::runtime_error carrying SQLite's
// message, which is freed before the throw.
void ExecRaw(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // SQLite may report a failure without a message, so a fixed text stands in.
        const std::string message = error ? error : "sqlite error";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

// Dates are stored as text in the shape the date reader takes. WHO 10 matches two clients and 20
// matches one; client 1 owns two of the three cards, and client 3 has no date.
const char *kSchema = R"sql(
CREATE TABLE CLIENT(ID INTEGER PRIMARY KEY, NAME VARCHAR2(40), WHO NUMBER, BONUS NUMBER, DATEOF DATE);
INSERT INTO CLIENT VALUES (1, 'Alpha', 10, 1.5, '2024-03-01 10:20:30');
INSERT INTO CLIENT VALUES (2, 'Beta', 10, NULL, '2024-03-02 00:00:00');
INSERT INTO CLIENT VALUES (3, 'Gamma', 20, 7.25, NULL);
CREATE TABLE CARD(NAME INTEGER, CLIENT_ID INTEGER, STATE VARCHAR2(10));
INSERT INTO CARD VALUES (7000000000001, 1, 'OK'), (7000000000002, 1, 'LOCK'), (7000000000003, 3, 'OK');
CREATE VIEW V_GROUP AS SELECT ID, NAME, WHO FROM CLIENT;
CREATE TABLE LOG(ID INTEGER PRIMARY KEY, TEXT VARCHAR2(100));
CREATE TABLE SETTINGS(NAME VARCHAR2(40) PRIMARY KEY, VAL VARCHAR2(100));
INSERT INTO SETTINGS VALUES ('DIGITS', '2'), ('FLAG', '1'), ('START', '2024-01-31 00:00:00');
)sql";

// INS_LIST: copies each element of PID_LIST's MYARRAY into the temporary list, tagged with
// PDATA_TYPE, then returns the rows of that type as DATASET.
void InsList(TOraCall &call)
{
    const auto list = call.Object("PID_LIST");
    // A null list becomes the procedure's error, which the caller sees as EOraError.
    if (!list) call.Fail("PID_LIST is null");
    const TOraArray &items = list->AttrAsArray("MYARRAY");
    for (int i = 0; i < items.Size(); ++i) {
        const TOraObject &it = items.ItemAsObject(i);
        call.Exec("INSERT INTO X$TEST_LIST(DATA_TYPE, ID, SUB_ID, NAME, CAPTION, FIELD_FOR_FIND) VALUES (?, ?, ?, ?, ?, ?)",
                  {call.In("PDATA_TYPE"), it.AttrValue("ID"), it.AttrValue("SUB_ID"), it.AttrValue("NAME"),
                   it.AttrValue("CAPTION"), it.AttrValue("FIELD_FOR_FIND")});
    }
    // Filtering by type keeps out rows that earlier calls in the same session left under other
    // types.
    call.SetCursor("DATASET", call.Query("SELECT * FROM X$TEST_LIST WHERE DATA_TYPE = ? ORDER BY ID",
                                         {call.In("PDATA_TYPE")}));
}

} // namespace

void RegisterTestServer()
{
    // The static local's initializer runs once per process, so further TestDatabase instances do
    // not register everything again.
    static const bool done = [] {
        auto &r = TOraProcRegistry::Instance();
        r.RegisterTempObject("X$TEST_LIST");
        // The setup statements use IF NOT EXISTS, so running them again on a session that already
        // has the table and view changes nothing.
        r.RegisterSessionSetup([](TOraCall &c) {
            c.Exec("CREATE TEMP TABLE IF NOT EXISTS X$TEST_LIST(DATA_TYPE VARCHAR2(10) NOT NULL, ID NUMBER NOT NULL, "
                   "SUB_ID NUMBER, NAME VARCHAR2(300), CAPTION VARCHAR2(200), FIELD_FOR_FIND VARCHAR2(100))");
            c.Exec("CREATE TEMP VIEW IF NOT EXISTS V_TEST_LIST_CLIENT AS SELECT C.* FROM CLIENT C "
                   "JOIN X$TEST_LIST X ON X.ID = C.ID AND X.DATA_TYPE = 'CL'");
        });
        // The view is registered as temporary too, so translated SQL looks for it in temp.
        r.RegisterTempObject("V_TEST_LIST_CLIENT");
        r.RegisterSchemaTable("CLIENT");
        r.RegisterSchemaTable("SETTINGS");

        // PID_LIST names its object type, TARRAYOBJECT.
        r.Register({"TEST_PACK", "INS_LIST",
                    {{"PID_LIST", TOraDataType::Object, TParamDirection::InOut, "TARRAYOBJECT"},
                     {"PDATA_TYPE", TOraDataType::String, TParamDirection::In},
                     {"DATASET", TOraDataType::Cursor, TParamDirection::Out}},
                    InsList});
        r.Register({"TEST_PACK", "CLEAR_LIST",
                    {{"PDATA_TYPE", TOraDataType::String, TParamDirection::In}},
                    [](TOraCall &c) { c.Exec("DELETE FROM X$TEST_LIST WHERE DATA_TYPE = ?", {c.In("PDATA_TYPE")}); }});
        r.Register({"TEST_PACK", "GET_CLIENT",
                    {{"PID", TOraDataType::Float, TParamDirection::In},
                     {"PNAME", TOraDataType::String, TParamDirection::Out},
                     {"PDATEOF", TOraDataType::DateTime, TParamDirection::Out},
                     {"PCOUNT", TOraDataType::Integer, TParamDirection::InOut}},
                    [](TOraCall &c) {
                        const TOraRowSet rows = c.Query("SELECT NAME, DATEOF FROM CLIENT WHERE ID = ?", {c.In("PID")});
                        // An unknown ID fails before the row is read.
                        if (rows.Rows.isEmpty()) c.Fail(QStringLiteral("client %1 not found").arg(c.In("PID").toString()));
                        c.SetOut("PNAME", rows.Rows[0][0]);
                        c.SetOut("PDATEOF", rows.Rows[0][1]);
                        // PCOUNT is in-out: the value passed in plus one.
                        c.SetOut("PCOUNT", c.In("PCOUNT").toLongLong() + 1);
                    }});
        r.Register({"TEST_PACK", "CLIENTS",
                    {{"PWHO", TOraDataType::Float, TParamDirection::In},
                     {"DATASET", TOraDataType::Cursor, TParamDirection::Out}},
                    [](TOraCall &c) {
                        c.SetCursor("DATASET", c.Query("SELECT ID, NAME, DATEOF FROM CLIENT WHERE WHO = ? ORDER BY ID",
                                                       {c.In("PWHO")}));
                    }});
        // Logs and then fails, so the tests can check that the insert is undone.
        r.Register({"TEST_PACK", "LOG_AND_FAIL",
                    {{"PTEXT", TOraDataType::String, TParamDirection::In}},
                    [](TOraCall &c) {
                        c.Exec("INSERT INTO LOG(TEXT) VALUES (?)", {c.In("PTEXT")});
                        c.Fail("refused after logging");
                    }});
        r.Register({"TEST_PACK", "LOG",
                    {{"PTEXT", TOraDataType::String, TParamDirection::In}},
                    [](TOraCall &c) { c.Exec("INSERT INTO LOG(TEXT) VALUES (?)", {c.In("PTEXT")}); }});
        // A function whose result is a cursor over the given client's cards, ordered by card
        // number.
        r.Register(TProcDecl::Function("TEST_PACK", "CARDS_OF", TOraDataType::Cursor,
                                       {{"PCLIENT", TOraDataType::Float}}, [](TOraCall &c) {
                                           c.SetResultCursor(c.Query("SELECT NAME, STATE FROM CARD WHERE CLIENT_ID = ? "
                                                                     "ORDER BY NAME",
                                                                     {c.In("PCLIENT")}));
                                       }));
        r.Register(TProcDecl::PureFunction("TEST_PACK", "ADD", TOraDataType::Float,
                                       {{"A", TOraDataType::Float}, {"B", TOraDataType::Float}}, [](TOraCall &c) {
                                           c.SetResult(c.In("A").toDouble() + c.In("B").toDouble());
                                       }));
        // An empty package name declares a standalone function.
        r.Register(TProcDecl::PureFunction("", "TEST_USER", TOraDataType::String, {},
                                       [](TOraCall &c) { c.SetResult(c.UserName()); }));
        r.Register(TProcDecl::PureFunction("", "TEST_REQUEST", TOraDataType::String,
                                       {{"P1", TOraDataType::String}, {"P2", TOraDataType::String}},
                                       [](TOraCall &c) { c.SetResult(c.In("P1").toString() + "/" + c.In("P2").toString()); }));
        // Package variables are either fixed values or read from SETTINGS on each call; RATE
        // exists in two packages with different values.
        r.RegisterVariable("TEST_PACK", "cnstALL", TOraDataType::String, QVariant("ALL"));
        r.RegisterVariable("TEST_PACK", "DIGITS", TOraDataType::Integer,
                           [](TOraCall &c) { return c.Scalar("SELECT VAL FROM SETTINGS WHERE NAME = 'DIGITS'"); });
        r.RegisterVariable("TEST_PACK", "FLAG", TOraDataType::Float,
                           [](TOraCall &c) { return c.Scalar("SELECT VAL FROM SETTINGS WHERE NAME = 'FLAG'"); });
        r.RegisterVariable("TEST_PACK", "START_DATE", TOraDataType::DateTime,
                           [](TOraCall &c) { return c.Scalar("SELECT VAL FROM SETTINGS WHERE NAME = 'START'"); });
        r.RegisterVariable("TEST_PACK", "RATE", TOraDataType::Float, QVariant(12.5));
        r.RegisterVariable("OTHER_PACK", "RATE", TOraDataType::Float, QVariant(3.0));
        return true;
    }();
    Q_UNUSED(done);
}

// Registration comes first, so the registry is filled before any session connects.
TestDatabase::TestDatabase()
{
    RegisterTestServer();
    sqlite3 *db = nullptr;
    const QByteArray path = Path().toUtf8();
    // sqlite3_open creates the file when it is missing.
    if (sqlite3_open(path.constData(), &db) != SQLITE_OK) throw std::runtime_error("cannot create the test database");
    try {
        ExecRaw(db, kSchema);
    } catch (...) {
        // The handle is closed before rethrowing, so a failed script does not leave it open.
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
    // A private file, as one user's own database is: a connect may switch its journal mode.
    QFile::setPermissions(Path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Connects a new session to the fixture file as user tester; a failing Connect frees the session
// through the unique_ptr.
std::unique_ptr<TOraSession> TestDatabase::Open(const QString &schema)
{
    auto session = std::make_unique<TOraSession>();
    session->SetName(QStringLiteral("TestSession"));
    session->SetServer(Path());
    session->SetUsername(QStringLiteral("tester"));
    session->SetSchema(schema);
    session->Connect();
    return session;
}
