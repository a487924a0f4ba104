// Sending a list of 10,000 selected objects to a temporary list through an
// object-type parameter of a registered procedure, then reading them back in
// a report-style query that joins the list with a table of the schema.

#include "ora/OraObject.h"
#include "ora/OraStoredProc.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

constexpr int kItems = 10000;

void InsArray(TOraCall &call)
{
    const auto list = call.Object("PID_LIST");
    if (!list) call.Fail("PID_LIST is null");
    const TOraArray &items = list->AttrAsArray("MYARRAY");
    const QVariant dataType = call.In("PDATA_TYPE");
    for (int i = 0; i < items.Size(); ++i) {
        const TOraObject &it = items.ItemAsObject(i);
        call.Exec("INSERT INTO X$BENCH_ARRAY(DATA_TYPE, ID, SUB_ID, NAME, CAPTION, FIELD_FOR_FIND) "
                  "VALUES (?, ?, ?, ?, ?, ?)",
                  {dataType, it.AttrValue("ID"), it.AttrValue("SUB_ID"), it.AttrValue("NAME"), it.AttrValue("CAPTION"),
                   it.AttrValue("FIELD_FOR_FIND")});
    }
}

void Register()
{
    static const bool done = [] {
        auto &r = TOraProcRegistry::Instance();
        r.RegisterTempObject("X$BENCH_ARRAY");
        r.RegisterSessionSetup([](TOraCall &c) {
            c.Exec("CREATE TEMP TABLE IF NOT EXISTS X$BENCH_ARRAY(DATA_TYPE VARCHAR2(10) NOT NULL, ID NUMBER NOT NULL, "
                   "SUB_ID NUMBER, NAME VARCHAR2(300), CAPTION VARCHAR2(200), FIELD_FOR_FIND VARCHAR2(100))");
        });
        r.Register({"BENCH_PACK", "INS_X$ARRAY",
                    {{"PID_LIST", TOraDataType::Object, TParamDirection::InOut, "TARRAYOBJECT"},
                     {"PDATA_TYPE", TOraDataType::String, TParamDirection::In}},
                    InsArray});
        r.Register({"BENCH_PACK", "CLEAR_OF_DATATYPE",
                    {{"PDATA_TYPE", TOraDataType::String, TParamDirection::In}},
                    [](TOraCall &c) { c.Exec("DELETE FROM X$BENCH_ARRAY WHERE DATA_TYPE = ?", {c.In("PDATA_TYPE")}); }});
        return true;
    }();
    (void)done;
}

void MakeServer(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE CLIENT(ID INTEGER PRIMARY KEY, NAME VARCHAR2(40), BONUS NUMBER);"
                 "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 20000) "
                 "INSERT INTO CLIENT SELECT I, 'Client ' || I, I * 0.5 FROM N;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_SendListAndReadBack(benchmark::State &state)
{
    Register();
    QTemporaryDir dir;
    const QString path = dir.filePath("server.db");
    MakeServer(path);
    TOraSession session;
    session.SetServer(path);
    session.SetUsername("bench");
    session.SetSchema("QEL");
    session.Connect();

    const TOraType itemType(&session, "QEL.TDBITEM");
    const TOraType objectType(&session, "QEL.TARRAYOBJECT");

    TOraStoredProc send;
    send.SetSession(&session);
    send.SetSQL({"begin", "  QEL.BENCH_PACK.INS_X$ARRAY(:PID_LIST, :PDATA_TYPE);", "end;"});
    TOraStoredProc clear;
    clear.SetSession(&session);
    clear.SetStoredProcName("QEL.BENCH_PACK.CLEAR_OF_DATATYPE");
    TOraQuery report;
    report.SetSession(&session);
    report.SetSQL({"SELECT C.ID, C.NAME, C.BONUS, X.CAPTION", "FROM QEL.CLIENT C, QEL.X$BENCH_ARRAY X",
                   "WHERE X.ID = C.ID AND X.DATA_TYPE = :DT", "ORDER BY C.ID"});

    for (auto _ : state) {
        // The list object as the system builds it: one work object copied into the collection.
        auto list = std::make_shared<TOraObject>(objectType);
        TOraArray &array = list->AttrAsArray("MYARRAY");
        TOraObject item(itemType);
        for (int i = 0; i < kItems; ++i) {
            item.SetAttrValue("ID", double(i * 2 + 1));
            item.SetAttrValue("NAME", QStringLiteral("Client %1").arg(i * 2 + 1));
            item.SetAttrValue("CAPTION", QStringLiteral("[%1] Client").arg(i * 2 + 1));
            item.SetAttrValue("FIELD_FOR_FIND", QString::number(i * 2 + 1));
            item.SetAttrValue("SUB_ID", double(i % 7));
            array.SetItemAsObject(i, item);
        }
        send.Prepare();
        send.ParamByName("PID_LIST").SetAsObject(list);
        send.ParamByName("PDATA_TYPE").SetAsString("CL");
        send.ExecProc();

        report.ParamByName("DT").SetAsString("CL");
        report.Open();
        double total = 0;
        for (report.First(); !report.Eof(); report.Next()) total += report.FieldByName("BONUS")->AsFloat();
        if (report.RecordCount() != kItems) state.SkipWithError("wrong number of rows read back");
        benchmark::DoNotOptimize(total);
        report.Close();

        clear.Prepare();
        clear.ParamByName("PDATA_TYPE").SetAsString("CL");
        clear.ExecProc();
        session.Commit();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

} // namespace

BENCHMARK(BM_SendListAndReadBack)->Unit(benchmark::kMillisecond);
