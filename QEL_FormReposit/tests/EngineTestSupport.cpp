/*
 * Test scaffolding for the report engine. TEngineHostDir points QEL_HOST_DIR at a fresh temporary
 * folder and drops loaded settings on entry and exit. TFakeProgressScope installs a progress
 * opener whose windows write counters and texts back into the scope. MakeReportDataSet and
 * MakeBuilder give both test report modules the same data set and band layout. TTestCursorReport
 * binds the procedure's parameters before each open and copies the cursor rows into DS after it.
 * RegisterEngineTestProcedures registers that procedure once per process.
 */
#include "EngineTestSupport.h"

#include "uINIConfig.h"
#include "uItemID.h"

#include "ora/ProcRegistry.h"
#include "vcl/WindowDriver.h"
#include "rtl/Exception.h"

// The previous value is read in the initializer, before the body changes the variable, so the
// destructor can put it back.
TEngineHostDir::TEngineHostDir() : m_previous(qgetenv("QEL_HOST_DIR"))
{
    EnsureTestApplication();
    qputenv("QEL_HOST_DIR", m_dir.path().toUtf8());
    // Settings are finalized after the variable changes, so the next settings read uses the
    // temporary folder.
    FinalizeINIConfig();
}

TEngineHostDir::~TEngineHostDir()
{
    // Settings read from the temporary folder are dropped before the previous host folder is
    // restored.
    FinalizeINIConfig();
    qputenv("QEL_HOST_DIR", m_previous);
}

namespace {

class TFakeProgress : public TInterfacedObject, public IProgress_001 {
public:
    explicit TFakeProgress(TFakeProgressScope &scope) : m_scope(scope) {}
    int AddRef() override { return TInterfacedObject::AddRef(); }
    int Release() override { return TInterfacedObject::Release(); }
    IInterface *QueryInterface(const QString &) override { return nullptr; }
    void SetCaption(const QString &) override {}
    // Texts collects both the texts that are set and the texts passed to Step.
    void SetText(const QString &text) override { m_scope.Texts << text; }
    void SetMax(int max) override { m_scope.Max = max; }
    void Restart(const QString &, int max) override
    {
        // A restart counts, takes the new maximum and puts the bar back at 0; the caption is
        // ignored.
        ++m_scope.Restarts;
        m_scope.Max = max;
        m_scope.Position = 0;
    }
    void SetPosition(int position) override { m_scope.Position = position; }
    bool Step(const QString &text) override
    {
        ++m_scope.Steps;
        ++m_scope.Position;
        m_scope.Texts << text;
        // Returns false to cancel. With CancelAt 3, steps 1 and 2 return true and step 3 returns
        // false; CancelAt 0 never cancels. Steps keep counting after a cancel.
        return m_scope.CancelAt == 0 || m_scope.Steps < m_scope.CancelAt;
    }
    // Always false, so a cancel reaches the caller only through Step's result.
    bool Cancelled() override { return false; }

private:
    // A window writes into the scope through this reference, so the scope must outlive every
    // window it opened.
    TFakeProgressScope &m_scope;
};

} // namespace

TFakeProgressScope::TFakeProgressScope(int cancelAt) : CancelAt(cancelAt)
{
    // Every open is counted and gets a new fake bound to this scope; the caption, text and range
    // arguments are ignored.
    SetProgressOpener([this](TInterfacePtr<IProgress_001> &progress, const QString &, const QString &, int, int) {
        ++Opened;
        progress = TInterfacePtr<IProgress_001>(new TFakeProgress(*this));
    });
}

TFakeProgressScope::~TFakeProgressScope()
{
    // Removes the opener so that later opens no longer reach this scope once it is destroyed.
    SetProgressOpener(nullptr);
}

QString EngineTemplateFolder()
{
    // The folder comes from the build-time macro QEL_ENGINE_TEMPLATES.
    return QStringLiteral(QEL_ENGINE_TEMPLATES);
}

TClientDataSet *MakeReportDataSet(QObject *owner)
{
    auto *ds = new TClientDataSet(owner);
    ds->SetName(QStringLiteral("DS"));
    // The field order here fixes the positional order AppendLine relies on.
    ds->FieldDefs().Add(QStringLiteral("POS_ID"), ftInteger);
    ds->FieldDefs().Add(QStringLiteral("POS_NAME"), ftString, 60);
    ds->FieldDefs().Add(QStringLiteral("SERVICE"), ftString, 60);
    ds->FieldDefs().Add(QStringLiteral("AMOUNT"), ftFloat);
    ds->FieldDefs().Add(QStringLiteral("SUMPRICE"), ftFloat);
    ds->CreateDataSet();
    return ds;
}

void AppendLine(TDataSet *ds, int posId, const QString &posName, const QString &service, double amount, double sum)
{
    // Values are appended by position, in the order POS_ID, POS_NAME, SERVICE, AMOUNT, SUMPRICE.
    ds->AppendRecord({posId, posName, service, amount, sum});
}

namespace {

// The layout is title A1:D5, a group header on POS_ID at row 6, detail at row 7, the group footer
// at row 8 and the summary at A9:D10.
TEXLReport *MakeBuilder(QObject *owner, TDataSet *ds)
{
    auto *rep = new TEXLReport(owner);
    rep->SetName(QStringLiteral("ExlRep"));
    rep->SetTemplate(QStringLiteral("C:/Design/Templates/EngineRep.xlsx"));
    rep->SetTemplSheet(QStringLiteral("Simple"));
    rep->SetDataSet(ds);
    TEXLReportBands &b = rep->Bands();
    b.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:D5"));
    TEXLReportBand *header = b.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A6:D6"));
    header->SetGroupNumber(1);
    header->SetGroupField(QStringLiteral("POS_ID"));
    // The header names its footer by band name, so this string must match the footer band added
    // below with the same group number 1.
    header->SetFooterBand(QStringLiteral("GroupFooter1"));
    b.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A7:D7"));
    b.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A8:D8"))->SetGroupNumber(1);
    b.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A9:D10"));
    return rep;
}

} // namespace

// --- TTestBaseReport ---

void TTestBaseReport::CreateComponents()
{
    // The base components are created first; this module's data set and builder are added after
    // them.
    TEXLBaseReportDM::CreateComponents();
    SetName(QStringLiteral("TestBaseReport"));
    DS = MakeReportDataSet(this);
    ExlRep = MakeBuilder(this, DS);
    // BreakBuild is checked before FailBuildWith, so a break wins when both are set; OnBuild runs
    // only when neither throws.
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, std::function<void(TEXLReport *)>([this](TEXLReport *) {
        if (BreakBuild)
            throw ETerminated(QStringLiteral("user break"));
        if (!FailBuildWith.isEmpty())
            throw Exception(FailBuildWith);
        if (OnBuild)
            OnBuild();
    }));
}

void TTestBaseReport::DataModuleCreate()
{
    TEXLBaseReportDM::DataModuleCreate();
    // ExlReport is assigned after the base handler has run.
    ExlReport = ExlRep;
    ExlRep->Dictionary().Add(QStringLiteral("resfmtPos"), QStringLiteral("Точка %s (100%d)"));
}

void TTestBaseReport::GetTemplateFolder(QString &folder)
{
    folder = EngineTemplateFolder();
}

void TTestBaseReport::FindFormatField(TEXLDictField *entry, TField *&field)
{
    // Only the dictionary entry resfmtPos formats from POS_NAME; every other entry gets no field.
    field = entry->Name() == QStringLiteral("resfmtPos") ? DS->FindField(QStringLiteral("POS_NAME")) : nullptr;
}

// --- TTestCursorReport ---

int TTestCursorReport::Destroyed = 0;

TTestCursorReport::~TTestCursorReport()
{
    // A static counter, shared by all instances, of destroyed modules.
    ++Destroyed;
}

void TTestCursorReport::CreateComponents()
{
    TEXLBaseQvComReportDM::CreateComponents();
    SetName(QStringLiteral("TestCursorReport"));
    DS = MakeReportDataSet(this);
    ExlRep = MakeBuilder(this, DS);
    // Keeps its design-time schema: a tag other than 0.
    TaggedProc = new TOraStoredProc(this);
    TaggedProc->SetName(QStringLiteral("TaggedProc"));
    TaggedProc->SetTag(1);
    TaggedProc->SetSession(MainSession);
    TaggedProc->SetStoredProcName(QStringLiteral("xxxx.QEL_ENGINE_TEST.GET_POS_LINES"));
    // The last query component: the main one.
    MainProc = new TOraStoredProc(this);
    MainProc->SetName(QStringLiteral("MainProc"));
    MainProc->SetSession(MainSession);
    MainProc->SetStoredProcName(QStringLiteral("xxxx.QEL_ENGINE_TEST.GET_POS_LINES"));
}

void TTestCursorReport::DataModuleCreate()
{
    // Both values are captured before the base handler runs, recording what construction had set
    // up by then.
    SawSessionInCreate = Session() != nullptr;
    SchemaInCreate = Schema();
    TEXLBaseQvComReportDM::DataModuleCreate();
    ExlReport = ExlRep;
    // The query is prepared before its parameters are bound. A null item binds PID_POS as -1; the
    // dates come from the module's period.
    BeforeOpen = [this](TDBItem *item, TCustomOraQuery *query) {
        query->Prepare();
        query->ParamByName(QStringLiteral("PID_POS")).SetAsFloat(item ? item->GetID() : -1);
        query->ParamByName(QStringLiteral("PDT1")).SetAsDateTime(DT1());
        query->ParamByName(QStringLiteral("PDT2")).SetAsDateTime(DT2());
    };
    AfterOpen = [this](TDBItem *, TCustomOraQuery *query) {
        // Copies every cursor row into DS, with ID_POS going to POS_ID, then closes the query and
        // reports success.
        for (query->First(); !query->Eof(); query->Next())
            AppendLine(DS, query->FieldByName(QStringLiteral("ID_POS"))->AsInteger(),
                       query->FieldByName(QStringLiteral("POS_NAME"))->AsString(),
                       query->FieldByName(QStringLiteral("SERVICE"))->AsString(),
                       query->FieldByName(QStringLiteral("AMOUNT"))->AsFloat(),
                       query->FieldByName(QStringLiteral("SUMPRICE"))->AsFloat());
        query->Close();
        return true;
    };
}

void TTestCursorReport::GetTemplateFolder(QString &folder)
{
    folder = EngineTemplateFolder();
}

bool TTestCursorReport::ProcessItem(TDBItem *item)
{
    // The id, or "nil" for a null item, is recorded before the failure check, so the failing item
    // is in the list. With FailAtItem 2, the second call records its id and throws before reaching
    // the base.
    ProcessedIds << (item ? QString::number(item->GetID()) : QStringLiteral("nil"));
    if (FailAtItem > 0 && ProcessedIds.size() == FailAtItem)
        throw Exception(QStringLiteral("TTestCursorReport.ProcessItem: item failed  "));
    return TEXLBaseQvComReportDM::ProcessItem(item);
}

void RegisterEngineTestProcedures()
{
    // A function-local static runs the registration once per process, however often this is
    // called.
    static const bool registered = [] {
        TOraProcRegistry::Instance().Register(TProcDecl(
            QStringLiteral("QEL_ENGINE_TEST"), QStringLiteral("GET_POS_LINES"),
            {{QStringLiteral("PID_POS"), TOraDataType::Float, TParamDirection::In},
             {QStringLiteral("PDT1"), TOraDataType::DateTime, TParamDirection::In},
             {QStringLiteral("PDT2"), TOraDataType::DateTime, TParamDirection::In},
             {QStringLiteral("DATASET"), TOraDataType::Cursor, TParamDirection::Out}},
            [](TOraCall &call) {
                // Both dates are passed to the query as text in the yyyy-MM-dd HH:mm:ss form.
                const QString from = call.In(QStringLiteral("PDT1")).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                const QString to = call.In(QStringLiteral("PDT2")).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                // The bound values follow the order of the placeholders: PID_POS, then the lower
                // date bound, then the upper one.
                call.SetCursor(QStringLiteral("DATASET"),
                               call.Query(QStringLiteral(
                                              "SELECT L.ID_POS, P.NAME AS POS_NAME, S.NAME AS SERVICE, "
                                              "       L.AMOUNT, L.AFTER_SUMPRICE AS SUMPRICE "
                                              "  FROM SERVICING_LINE L JOIN POS P ON P.ID = L.ID_POS "
                                              "  JOIN SERVICE S ON S.ID = L.ID_SERVICE "
                                              " WHERE L.ID_POS = ? AND L.DATEOF >= ? AND L.DATEOF <= ? "
                                              " ORDER BY L.ID"),
                                          {call.In(QStringLiteral("PID_POS")), from, to}));
            }));
        return true;
    }();
    (void)registered;
}
