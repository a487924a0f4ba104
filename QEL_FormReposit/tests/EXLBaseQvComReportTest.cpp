// The cursor report base over the demo server: construction order and
// schema, counting by items, the header from GET_USER and INF_EMITENT, the
// report interface and its last release, and a report end to end.

#include "EngineTestSupport.h"

#include "Debug.h"
#include "uComFunctions.h"
#include "uItemID.h"

#include "Pelmora/Pelmora.h"
#include "data/DataSource.h"
#include "ora/OraPackage.h"
#include "ora/OraSession.h"
#include "rtl/Exception.h"
#include "server/ServerPackages.h"
#include "vcl/Classes.h"
#include "xls/ExcelHooks.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <clocale>
#include <memory>

namespace {

// Gives the source tree root taken from the build's QEL_TEST_SOURCE_DIR definition; ReadBack uses
// it to find read_report.py.
QString SourceDir()
{
    return QStringLiteral(QEL_TEST_SOURCE_DIR);
}

// The demo database, made once per test program by the server command.
QString DemoDatabase()
{
    // Both statics live until the program exits, so the one temporary folder and its database
    // serve every test. The lambda runs only on the first call. If it throws, the static stays
    // uninitialised and the next call runs the init again.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("demo.db"));
        QProcess server;
        server.start(QStringLiteral(QEL_TEST_HOST_DIR) + QStringLiteral("/qel-server"),
                     {QStringLiteral("init"), file, QStringLiteral("--demo")});
        // Allows 60000 ms (one minute). A timeout or a nonzero exit code throws with the server's
        // stderr, so a missing database fails SetUp loudly instead of failing a later query.
        if (!server.waitForFinished(60000) || server.exitCode() != 0)
            throw Exception(QStringLiteral("qel-server init failed: ") + QString::fromUtf8(server.readAllStandardError()));
        return file;
    }();
    return path;
}

// Builds the objects list the report reads: a one-character RCHECK mark ("+" marked, "-" not), an
// integer ID and a 40-character NAME. AppendRecord calls pass their values in this field order.
TClientDataSet *MakeObjects(QObject *owner, const QString &name = QStringLiteral("Objects"))
{
    auto *ds = new TClientDataSet(owner);
    ds->SetName(name);
    ds->FieldDefs().Add(QStringLiteral("RCHECK"), ftString, 1);
    ds->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    ds->FieldDefs().Add(QStringLiteral("NAME"), ftString, 40);
    // Field definitions must all be added before CreateDataSet. Records can be appended only after
    // it.
    ds->CreateDataSet();
    return ds;
}

} // namespace

class CursorReportTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. It registers the server packages and the
    // engine test procedures that the module's stored procedure calls resolve against.
    static void SetUpTestSuite()
    {
        RegisterServerPackages();
        RegisterEngineTestProcedures();
    }
    void SetUp() override
    {
        // Every message box the code raises is recorded and answered IDOK, so no test waits on a
        // dialog and m_sink.Count() counts boxes.
        m_sink.SetDefaultAnswer(IDOK);
        m_session = std::make_unique<TOraSession>();
        m_session->SetServer(DemoDatabase());
        m_session->SetUsername(QStringLiteral("QEL"));
        m_session->Connect();
        m_owner = std::make_unique<TComponent>();
        m_owner->SetName(QStringLiteral("MainWindow"));
        m_objects = MakeObjects(m_owner.get());
        // Replaces the show hook with one that does nothing, so Show opens no viewer. The old hook
        // is kept for TearDown.
        m_previousShow = SetShowWorkbookHook([](const QString &) {});
    }
    void TearDown() override
    {
        // The hook is restored and the owner with every module on it is freed before the rollback.
        // The rollback then undoes the DELETE and UPDATE statements that single tests run against
        // the shared demo database.
        SetShowWorkbookHook(m_previousShow);
        m_owner.reset();
        if (m_session->InTransaction())
            m_session->Rollback();
    }
    // Modules are owned by m_owner and read m_objects. The schema replaces the "xxxx" placeholder
    // in procedure names. Progress is off unless a test turns it on.
    TTestCursorReport *NewModule(const QString &schema = QStringLiteral("QEL"))
    {
        auto *module = Create<TTestCursorReport>(m_owner.get(), m_objects, schema, m_session.get());
        module->SetShowProgress(false);
        return module;
    }
    // n rows with IDs 1..n, the given ones marked.
    void FillObjects(int n, std::initializer_list<int> marked)
    {
        // Appends IDs 1..n; an ID found in marked gets "+". For example, FillObjects(3, {2}) gives
        // rows "-",1; "+",2; "-",3 with names "Pos 1".."Pos 3".
        for (int id = 1; id <= n; ++id)
            m_objects->AppendRecord({std::find(marked.begin(), marked.end(), id) != marked.end() ? QStringLiteral("+")
                                                                                                : QStringLiteral("-"),
                                     id, QStringLiteral("Pos %1").arg(id)});
    }
    QVariant Scalar(const QString &sql, const QVariantList &binds = {})
    {
        // Returns the first column of the first row. QList::value gives a default value out of
        // range, so an empty result is an invalid QVariant rather than a crash.
        return m_session->Select(sql, binds).Rows.value(0).value(0);
    }

    // Declaration order matters: the host directory is built first and destroyed last. m_sinkScope
    // is built after m_sink, so the sink it installs already exists.
    TEngineHostDir m_host;
    TRecordingMessageSink m_sink;
    TMessageSinkScope m_sinkScope{&m_sink};
    std::unique_ptr<TOraSession> m_session;
    std::unique_ptr<TComponent> m_owner;
    TClientDataSet *m_objects = nullptr;
    TShowWorkbookHook m_previousShow;
};

// --- construction (the Oracle report module) ---

TEST_F(CursorReportTest, CreationOrderSchemaAndTags)
{
    TTestCursorReport *module = NewModule();
    // The flags are recorded by the test module while it is created. The session and the "QEL"
    // schema must be present inside creation, which is why the procedure names below already carry
    // the schema.
    EXPECT_TRUE(module->SawSessionInCreate);
    EXPECT_EQ(module->SchemaInCreate, QStringLiteral("QEL"));
    EXPECT_EQ(module->MainProc->StoredProcName(), QStringLiteral("QEL.QEL_ENGINE_TEST.GET_POS_LINES"));
    // TaggedProc keeps the placeholder while MainProc gets the schema, so only some query
    // components are renamed.
    EXPECT_EQ(module->TaggedProc->StoredProcName(), QStringLiteral("xxxx.QEL_ENGINE_TEST.GET_POS_LINES"));
    EXPECT_EQ(module->PARAM_PACK->PackageName(), QStringLiteral("QEL.PARAM_PACK"));
    EXPECT_EQ(module->MainProc->Session(), m_session.get());
    EXPECT_EQ(module->MainQuery.data(), module->MainProc) << "the last query component is the main one";
    // Creation takes no interface reference. The first reference comes from QueryInterface or an
    // interface pointer.
    EXPECT_EQ(module->RefCount(), 0);
    EXPECT_TRUE(module->CountByItems());
    EXPECT_EQ(module->QueryMode, unsigned(qmOpen));
    EXPECT_TRUE(module->ExlRep->Dictionary().Find(QStringLiteral("Emitent")));
    EXPECT_TRUE(module->ExlRep->Dictionary().Find(QStringLiteral("UserName")));
    EXPECT_EQ(m_sink.Count(), 0);
}

// Connecting the module's own session is refused. The box names the module, and Silent suppresses
// only the box; the exception is still thrown.
TEST_F(CursorReportTest, UnplannedConnectionIsReportedUnlessSilent)
{
    TTestCursorReport *module = NewModule();
    EXPECT_ANY_THROW(module->MainSession->Connect());
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Text, QStringLiteral("TEXLOraBaseReportDM.OnBeforeConnect:") + module->Name()
                                      + QStringLiteral(": Unplanned connection"));
    m_sink.Clear();
    module->SetSilent(true);
    EXPECT_ANY_THROW(module->MainSession->Connect());
    EXPECT_EQ(m_sink.Count(), 0);
}

TEST_F(CursorReportTest, EmptySchemaShowsTheErrorAndRenamesNothing)
{
    // An empty schema reports one box and leaves every procedure name with its placeholder.
    TTestCursorReport *module = NewModule(QString());
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_TRUE(m_sink.Last().Text.contains(QStringLiteral("Schema is not define")));
    EXPECT_EQ(module->MainProc->StoredProcName(), QStringLiteral("xxxx.QEL_ENGINE_TEST.GET_POS_LINES"));
}

// --- counting ---

TEST_F(CursorReportTest, FortyFiveRowsThreeMarked)
{
    // 45 rows with 3 marked. The cursor is put on row 10 to check that counting restores it.
    FillObjects(45, {3, 22, 44});
    m_objects->SetRecNo(10);
    TTestCursorReport *module = NewModule();
    module->SetShowProgress(true);
    TFakeProgressScope progress;
    module->CountData();
    EXPECT_EQ(module->ProcessedIds, QStringList({"3", "22", "44"}));
    ASSERT_TRUE(module->GetItemList());
    EXPECT_EQ(module->GetItemList()->Count(), 3);
    EXPECT_EQ(module->ProcessedCount, 3);
    // Loading steps after rows 20 and 40, then one step per item.
    EXPECT_EQ(progress.Steps, 2 + 3);
    EXPECT_EQ(progress.Restarts, 1);
    EXPECT_EQ(m_objects->RecNo(), 10) << "the objects data set keeps its position";
    EXPECT_EQ(module->BeforeCountCalls, 1);
    EXPECT_EQ(module->AfterCountCalls, 1);
    EXPECT_FALSE(module->ProgressOpen());
    // A second counting reuses the items without reading the data set again.
    m_objects->First();
    m_objects->Edit();
    m_objects->FieldByName(QStringLiteral("RCHECK"))->SetAsString(QStringLiteral("+"));
    m_objects->Post();
    module->ProcessedIds.clear();
    module->CountData();
    EXPECT_EQ(module->ProcessedIds, QStringList({"3", "22", "44"}));
    // ProcessedCount is not reset between counts: 3 from the first run plus 3 from the second.
    EXPECT_EQ(module->ProcessedCount, 6);
}

TEST_F(CursorReportTest, DuplicateIdsGiveOneItem)
{
    // Two marked rows with ID 7 collapse into one item. The unmarked ID 8 is ignored.
    m_objects->AppendRecord({QStringLiteral("+"), 7, QStringLiteral("a")});
    m_objects->AppendRecord({QStringLiteral("+"), 7, QStringLiteral("a")});
    m_objects->AppendRecord({QStringLiteral("-"), 8, QStringLiteral("b")});
    TTestCursorReport *module = NewModule();
    module->CountData();
    EXPECT_EQ(module->ProcessedIds, QStringList({"7"}));
}

TEST_F(CursorReportTest, UseCurrentRecordCountsTheCurrentRowOnly)
{
    FillObjects(5, {1, 2});
    m_objects->SetRecNo(4);
    TTestCursorReport *module = NewModule();
    // With UseCurrentRecord only the row under the cursor (ID 4, unmarked) is counted. The marks
    // on rows 1 and 2 are ignored.
    module->UseCurrentRecord = true;
    module->CountData();
    EXPECT_EQ(module->ProcessedIds, QStringList({"4"}));
}

TEST_F(CursorReportTest, MasterModeTakesTheDetailsOfMarkedMasterRows)
{
    // Master rows 1 and 3 are marked. Their details are 10 and 11 (group 1) and 30 (group 3);
    // detail 20 of the unmarked group 2 must be left out.
    auto *master = MakeObjects(m_owner.get(), QStringLiteral("Master"));
    master->AppendRecord({QStringLiteral("+"), 1, QStringLiteral("group 1")});
    master->AppendRecord({QStringLiteral("-"), 2, QStringLiteral("group 2")});
    master->AppendRecord({QStringLiteral("+"), 3, QStringLiteral("group 3")});
    m_objects->FieldDefs().Add(QStringLiteral("GROUP_ID"), ftInteger);
    auto *detail = new TClientDataSet(m_owner.get());
    detail->SetName(QStringLiteral("Detail"));
    detail->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    detail->FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
    detail->FieldDefs().Add(QStringLiteral("GROUP_ID"), ftInteger);
    detail->CreateDataSet();
    for (const auto &[id, group] : std::initializer_list<std::pair<int, int>>{{10, 1}, {11, 1}, {20, 2}, {30, 3}})
        detail->AppendRecord({id, QStringLiteral("pos %1").arg(id), group});
    auto *source = new TDataSource(m_owner.get());
    source->SetDataSet(master);
    detail->SetIndexFieldNames(QStringLiteral("GROUP_ID"));
    detail->SetMasterSource(source);
    detail->SetMasterFields(QStringLiteral("ID"));
    // The master cursor starts on row 2 and must be back there after counting, although counting
    // moves it to each marked master row.
    master->SetRecNo(2);
    TTestCursorReport *module = NewModule();
    module->SetDataSet(detail);
    module->SetMasterDataSet(master);
    EXPECT_TRUE(module->UseMaster);
    module->CountData();
    EXPECT_EQ(module->ProcessedIds, QStringList({"10", "11", "30"}));
    EXPECT_EQ(master->RecNo(), 2);
    // Master mode without the master data set.
    TTestCursorReport *orphan = NewModule();
    // Master mode with no master data set fails with the FillList message rather than reading the
    // detail set.
    orphan->SetUseMaster(true);
    try {
        orphan->CountData();
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("TEXLFenmarReportDM.FillList:\r\nMasterDataSet = nil"));
    }
}

// Only the qmOpen bit leaves the main procedure open after ProcessItem. qmExecute alone and 0
// leave it closed, yet ProcessItem still returns true in every case.
TEST_F(CursorReportTest, QueryModeTable)
{
    const struct {
        unsigned mode;
        bool active;
    } cases[] = {{qmOpen, true}, {qmOpen | qmExecute, true}, {qmExecute, false}, {0, false}};
    // Uses the smallest point of service that has lines, so the procedure has rows to return for
    // the 2000..2100 period.
    const int pos = Scalar(QStringLiteral("SELECT MIN(ID_POS) FROM SERVICING_LINE")).toInt();
    for (const auto &c : cases) {
        TTestCursorReport *module = NewModule();
        module->SetPeriod(QDateTime(QDate(2000, 1, 1), QTime()), QDateTime(QDate(2100, 1, 1), QTime()));
        module->QueryMode = c.mode;
        module->AfterOpen = nullptr;
        TDBItem item(double(pos), QStringLiteral("pos"));
        EXPECT_TRUE(module->ProcessItem(&item)) << c.mode;
        EXPECT_EQ(module->MainProc->Active(), c.active) << c.mode;
    }
}

// Three marked items. The fake progress is built with 2, and the break comes after items 1 and 2;
// a user break shows no box, yet AfterCount still runs once and the progress window is closed.
TEST_F(CursorReportTest, CancelAtTheSecondItemBreaksWithoutABox)
{
    FillObjects(3, {1, 2, 3});
    TTestCursorReport *module = NewModule();
    module->SetShowProgress(true);
    TFakeProgressScope progress(2);
    try {
        module->CountData();
        ADD_FAILURE() << "no user break";
    } catch (const Exception &e) {
        EXPECT_TRUE(IsUserBreak(e)) << e.message().toStdString();
    }
    EXPECT_EQ(module->ProcessedIds, QStringList({"1", "2"}));
    EXPECT_EQ(m_sink.Count(), 0);
    EXPECT_EQ(module->AfterCountCalls, 1);
    EXPECT_FALSE(module->ProgressOpen());
}

// A failure at item 2 shows exactly one box, captioned with the counting method, with the item
// error's text. The error still propagates and AfterCount still runs once.
TEST_F(CursorReportTest, FailingItemShowsOneBoxAndPassesTheError)
{
    FillObjects(3, {1, 2, 3});
    TTestCursorReport *module = NewModule();
    module->FailAtItem = 2;
    EXPECT_THROW(module->CountData(), Exception);
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Caption, QStringLiteral("TEXLBaseQvComReportDM.CountData:"));
    EXPECT_EQ(m_sink.Last().Text, QStringLiteral("\r\nTTestCursorReport.ProcessItem: item failed"));
    EXPECT_EQ(module->AfterCountCalls, 1);
    // Silent: the error goes on without a box.
    m_sink.Clear();
    // A silent module passes the same error on with no box at all.
    TTestCursorReport *silent = NewModule();
    silent->SetSilent(true);
    silent->FailAtItem = 1;
    EXPECT_THROW(silent->CountData(), Exception);
    EXPECT_EQ(m_sink.Count(), 0);
}

// With counting by items off, ProcessItem runs once without an item, recorded as "nil". Timing
// adds one box that begins with the class, the quoted title and the elapsed time.
TEST_F(CursorReportTest, SingleCountingAndTiming)
{
    TTestCursorReport *module = NewModule();
    module->SetCountByItems(false);
    module->Timing = true;
    module->SetTitle(QStringLiteral("T"));
    module->AfterOpen = nullptr;
    module->BeforeOpen = nullptr;
    module->CountData();
    EXPECT_EQ(module->ProcessedIds, QStringList({"nil"}));
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_TRUE(m_sink.Last().Text.startsWith(QStringLiteral("Class: TTestCursorReport\r\nReport: \"T\"\r\nTime creation: \r\n0:")));
}

// The elapsed text is minutes:seconds:milliseconds, with only the milliseconds padded to three
// digits. For example, 61500 ms is 1 min, 1 s, 500 ms, giving "1:1:500".
TEST(TickInfoTest, ElapsedText)
{
    const struct {
        qint64 ms;
        const char *text;
    } cases[] = {{61500, "1:1:500"}, {60000, "1:0:000"}, {999, "0:0:999"}, {0, "0:0:000"}, {1000, "0:1:000"}};
    for (const auto &c : cases)
        EXPECT_EQ(TTickInfo::ElapsedText(c.ms), QString::fromLatin1(c.text)) << c.ms;
    TTickInfo watch;
    watch.Start();
    watch.Stop();
    // A started and stopped watch reports a non-negative time and is no longer running.
    EXPECT_GE(watch.Elapsed(), 0);
    EXPECT_FALSE(watch.Running());
}

// --- the header ---

TEST_F(CursorReportTest, PrepareReadsUserAndEmitentAndRefillsThem)
{
    TTestCursorReport *module = NewModule();
    // Prepare reads GET_USER and INF_EMITENT into the header. The query below finds the firm of
    // the emitent named by the MY_EMITENT server parameter, to compare against.
    module->Prepare();
    const QString firm = Scalar(QStringLiteral(
        "SELECT F.NAME FROM EMITENT E JOIN FIRM F ON F.ID = E.ID_FIRM WHERE E.ID = "
        "(SELECT CAST(VALUE AS INTEGER) FROM SRV_PARAM WHERE NAME = 'MY_EMITENT')")).toString();
    EXPECT_FALSE(firm.isEmpty());
    EXPECT_EQ(module->FirmName, firm);
    EXPECT_EQ(module->EmitentCode, 1);
    // The Emitent entry puts the code, padded to four digits ("[0001]"), and the firm name in
    // place of the format's %s.
    EXPECT_EQ(module->ExlRep->Dictionary().Find(QStringLiteral("Emitent"))->Text(),
              ResStr(rrstr_fmt_Emitent).replace(QStringLiteral("%s"), QStringLiteral("[0001]") + firm));
    EXPECT_FALSE(module->UserName.isEmpty());
    EXPECT_EQ(module->ExlRep->Dictionary().Find(QStringLiteral("UserName"))->Text(), module->UserName);
    const int lines = module->EmitentInfo()->Count();
    // Emitent values are looked up case-insensitively: "firm_name" here and "FIRM_NAME" below find
    // the same line.
    EXPECT_EQ(module->GetEmitentValue(QStringLiteral("firm_name")), firm);
    // A second Prepare refills the lines with this run's values.
    m_session->Execute(QStringLiteral("UPDATE FIRM SET NAME = 'Новое имя' WHERE ID = "
                                      "(SELECT ID_FIRM FROM EMITENT WHERE ID = 1)"),
                       {});
    // A second Prepare replaces the lines rather than appending. The count stays the same and the
    // renamed firm shows.
    module->Prepare();
    EXPECT_EQ(module->EmitentInfo()->Count(), lines);
    EXPECT_EQ(module->GetEmitentValue(QStringLiteral("FIRM_NAME")), QStringLiteral("Новое имя"));
    EXPECT_EQ(m_sink.Count(), 0);
}

TEST_F(CursorReportTest, EmitentWithoutRowsAsksAndGoesOn)
{
    // Without the MY_EMITENT parameter INF_EMITENT returns nothing. Prepare asks once (the box
    // answered IDOK) and finishes with code 0 and an empty firm name.
    m_session->Execute(QStringLiteral("DELETE FROM SRV_PARAM WHERE NAME = 'MY_EMITENT'"), {});
    TTestCursorReport *module = NewModule();
    EXPECT_NO_THROW(module->Prepare());
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Caption, QStringLiteral("InfEmitentProc"));
    EXPECT_EQ(m_sink.Last().Text, ResStr(rstrNoRecords));
    EXPECT_EQ(module->EmitentCode, 0);
    EXPECT_TRUE(module->FirmName.isEmpty());
    EXPECT_TRUE(module->IsPrepared());
}

TEST_F(CursorReportTest, MissingUserAndEmitentProceduresLeaveTheHeaderEmpty)
{
    // Under another schema neither GET_USER nor INF_EMITENT can be prepared.
    TTestCursorReport *module = NewModule(QStringLiteral("OTHER"));
    EXPECT_NO_THROW(module->Prepare());
    EXPECT_TRUE(module->UserName.isEmpty());
    EXPECT_TRUE(module->EmitentInfo()->IsEmpty());
    EXPECT_TRUE(module->IsPrepared());
}

// --- the interface ---

TEST_F(CursorReportTest, LastReleaseFreesTheModuleOnce)
{
    TTestCursorReport *module = NewModule();
    const QString name = module->Name();
    const int components = m_owner->ComponentCount();
    ASSERT_EQ(m_owner->FindComponent(name), module);
    const int destroyed = TTestCursorReport::Destroyed;
    // The interface is looked up by the lowercase form of its IID string. Adopt takes over that
    // reference without adding one, so the count is 1.
    IInterface *found = module->QueryInterface(QString::fromLatin1(IID_IExlReportModule).toLower());
    ASSERT_TRUE(found);
    IExlReportModulePtr report = IExlReportModulePtr::Adopt(dynamic_cast<IExlReportModule *>(found));
    ASSERT_TRUE(report);
    EXPECT_EQ(module->RefCount(), 1);
    IExlReportModulePtr second = report;
    EXPECT_EQ(module->RefCount(), 2);
    EXPECT_EQ(report->GetReportObject(), module);
    // The all-zero GUID stands for any interface the module does not support, and the lookup
    // returns null.
    EXPECT_FALSE(module->QueryInterface(QStringLiteral("{00000000-0000-0000-0000-000000000000}")));
    // A destruction step that fails does not stop the release.
    module->OnDestroy = TNotifyEvent(module, [](QObject *) { throw Exception(QStringLiteral("destroy failed")); });
    // Dropping one of the two references leaves the module alive. Only the second release, to
    // zero, destroys it, exactly once, and removes it from its owner.
    second.reset();
    EXPECT_EQ(TTestCursorReport::Destroyed, destroyed);
    report.reset();
    EXPECT_EQ(TTestCursorReport::Destroyed, destroyed + 1);
    EXPECT_EQ(m_owner->FindComponent(name), nullptr) << "the owner no longer lists it";
    EXPECT_EQ(m_owner->ComponentCount(), components - 1);
}

TEST_F(CursorReportTest, InterfaceOperations)
{
    TTestCursorReport *module = NewModule();
    // The interface pointer holds its own reference, which keeps the module alive for the test.
    IExlReportModulePtr report(module);
    report->SetTitle(QStringLiteral("Отчёт"));
    QString text;
    report->GetTitle(text);
    EXPECT_EQ(text, QStringLiteral("Отчёт"));
    report->GetName(text);
    EXPECT_EQ(text, module->Name());
    EXPECT_EQ(report->GetDataSet(), m_objects);
    EXPECT_TRUE(report->IsEmpty());
    EXPECT_FALSE(report->IsPrepared());
    // A period that ends before it starts throws.
    EXPECT_THROW(report->SetPeriod(QDateTime(QDate(2024, 2, 1), QTime()), QDateTime(QDate(2024, 1, 1), QTime())), Exception);
    // Execute shows (here: no data) and answers true.
    report->SetSilent(true);
    // With no marked rows the report has no data. Silent Execute still answers true.
    EXPECT_TRUE(report->Execute(1, 1));
    // A failing save calls the save-error callback first.
    QStringList errors;
    report->SetOnSaveError(TOnSaveErrorEvent(this, [&errors](const QString &message, QObject *) { errors << message; }));
    // A file name beginning with a point is rejected. The save-error callback receives the message
    // before the exception is thrown.
    EXPECT_THROW(report->Save(QStringLiteral("/tmp/.x")), Exception);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().endsWith(QStringLiteral("file is not define")));
}

// --- end to end ---

namespace {

// Reads a saved workbook back through read_report.py, optionally under a Russian locale, and
// returns the JSON object it prints. EXPECT is used rather than ASSERT because gtest ASSERT macros
// need a void function.
QJsonObject ReadBack(const QString &file, bool russian)
{
    QProcess python;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (russian) {
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("ru_RU.UTF-8"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("ru_RU.UTF-8"));
    }
    python.setProcessEnvironment(env);
    python.start(QStringLiteral(QEL_SYSTEM_PYTHON),
                 {SourceDir() + QStringLiteral("/QEL_FormReposit/tests/read_report.py"), file});
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// The value of the cell in column col of a row, or an undefined value.
QJsonValue Cell(const QJsonArray &row, int col, QString *kind = nullptr)
{
    for (const QJsonValue &cell : row) {
        const QJsonArray c = cell.toArray();
        if (c.at(0).toInt() == col) {
            if (kind)
                *kind = c.at(1).toString();
            return c.at(2);
        }
    }
    // A missing cell is Undefined, which converts to an empty string or 0, so comparisons on it
    // fail rather than crash.
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace

TEST_F(CursorReportTest, EndToEndOverMarkedPointsOfService)
{
    // Three marked points of service of the demo server.
    const TOraRowSet pos = m_session->Select(
        QStringLiteral("SELECT ID, NAME FROM V_QEL_POS WHERE ID IN (SELECT DISTINCT ID_POS FROM SERVICING_LINE) ORDER BY ID"), {});
    ASSERT_GE(pos.Rows.size(), 4);
    QList<int> marked;
    for (int i = 0; i < pos.Rows.size(); ++i) {
        // Marks the 1st, 3rd and 4th rows, leaving the 2nd unmarked to show that unmarked points
        // are skipped.
        const bool mark = i == 0 || i == 2 || i == 3;
        m_objects->AppendRecord({mark ? QStringLiteral("+") : QStringLiteral("-"), pos.Rows.at(i).at(0), pos.Rows.at(i).at(1)});
        if (mark)
            marked << pos.Rows.at(i).at(0).toInt();
    }
    const QDateTime from(QDate(2026, 11, 1), QTime(0, 0));
    const QDateTime to(QDate(2026, 12, 31), QTime(23, 59, 59));

    // setlocale returns storage that the next call may overwrite, so the old locale is copied
    // before the report is built under ru_RU.UTF-8.
    const std::string previousLocale = setlocale(LC_ALL, nullptr);
    ASSERT_TRUE(setlocale(LC_ALL, "ru_RU.UTF-8"));
    TTestCursorReport *module = NewModule();
    module->SetSilent(true);
    IExlReportModulePtr report(module);
    report->SetTitle(QStringLiteral("Оборот по точкам"));
    report->SetPeriod(from, to);
    report->Prepare();
    module->CountData();
    const QString target = m_host.Path() + QStringLiteral("/out");
    QDir().mkpath(target);
    EXPECT_TRUE(report->SaveToFolder(target + u'/', QStringLiteral(".xlsx")));
    QString saved;
    report->GetSavedFileName(saved);
    // The module is released before the locale is restored, so the whole build and save happens
    // under the Russian locale.
    report.reset();
    setlocale(LC_ALL, previousLocale.c_str());
    // Spaces in the title become underscores in the file name.
    EXPECT_EQ(saved, target + QStringLiteral("/Оборот_по_точкам.xlsx"));
    EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(u'\n').toStdString();

    // The workbook is read back under both the default and the Russian locale, and must give the
    // same values both times.
    for (const bool russian : {false, true}) {
        const QJsonObject book = ReadBack(saved, russian);
        const QJsonArray rows = book.value(QStringLiteral("rows")).toArray();
        ASSERT_GE(rows.size(), 10);
        EXPECT_EQ(Cell(rows.at(0).toArray(), 1).toString(), QStringLiteral("Оборот по точкам"));
        EXPECT_TRUE(Cell(rows.at(2).toArray(), 1).toString().contains(QStringLiteral("[0001]")));
        const QString user = Scalar(QStringLiteral("SELECT QEL.GET_USER() FROM DUAL")).toString();
        EXPECT_EQ(Cell(rows.at(3).toArray(), 1).toString(), user);
        // A group per point of service: its name in A, its totals in the footer row.
        int group = 0;
        double grandAmount = 0;
        // Group footers start after the five header rows (indexes 0 to 4). Each footer holds the
        // point's amount in column 3 and its sum in column 4, both numeric cells ("n").
        for (int r = 5; r < rows.size(); ++r) {
            const QJsonArray row = rows.at(r).toArray();
            if (Cell(row, 1).toString() != QStringLiteral("Итого по точке"))
                continue;
            ASSERT_LT(group, marked.size());
            // The sums are taken by the server over the same period, with the dates bound as
            // "yyyy-MM-dd HH:mm:ss" strings.
            const TOraRowSet sums = m_session->Select(
                QStringLiteral("SELECT ROUND(SUM(AMOUNT), 6), ROUND(SUM(AFTER_SUMPRICE), 6) FROM SERVICING_LINE "
                               "WHERE ID_POS = ? AND DATEOF >= ? AND DATEOF <= ?"),
                {marked.at(group), from.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                 to.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
            QString kind;
            EXPECT_NEAR(Cell(row, 3, &kind).toDouble(), sums.Rows.at(0).at(0).toDouble(), 1e-6);
            EXPECT_EQ(kind, QStringLiteral("n"));
            EXPECT_NEAR(Cell(row, 4, &kind).toDouble(), sums.Rows.at(0).at(1).toDouble(), 1e-6);
            EXPECT_EQ(kind, QStringLiteral("n"));
            // The grand total is the sum of the group AFTER_SUMPRICE sums, checked against the
            // "Всего" row's column 4.
            grandAmount += sums.Rows.at(0).at(1).toDouble();
            ++group;
        }
        EXPECT_EQ(group, marked.size());
        bool grandFound = false;
        for (const QJsonValue &row : rows)
            if (Cell(row.toArray(), 1).toString() == QStringLiteral("Всего")) {
                grandFound = true;
                EXPECT_NEAR(Cell(row.toArray(), 4).toDouble(), grandAmount, 1e-6);
            }
        EXPECT_TRUE(grandFound);
    }
}
