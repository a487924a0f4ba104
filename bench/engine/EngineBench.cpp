// A cursor report over the demo servicing lines of a scaled demo database:
// the items from the objects data set, the report's procedure opened once per
// point of service, its rows appended to the report's data set, the band
// builder and the saved workbook, all through the report module chain.
// Against: the same query per point of service through the SQLite C API and
// the same cells written straight through libxlsxwriter, in one run.
// Goals: the report within 1.5x of the direct path at 100,000 rows and more;
// its memory linear in the rows (counter "heap_bytes_per_row" steady between
// the half and the full period).

#include "EXLBaseQvComReport.h"

#include "uItemID.h"

#include "BenchWorld.h"
#include "DirectPath.h"

#include "data/ClientDataSet.h"
#include "ora/OraSession.h"
#include "ora/ProcRegistry.h"
#include "xls/CellStyle.h"
#include "xls/Workbook.h"
#include "xls/Worksheet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace QelBench;

const char *const kLinesSql =
    "SELECT L.ID_POS, P.NAME AS POS_NAME, S.NAME AS SERVICE, L.AMOUNT, L.AFTER_SUMPRICE AS SUMPRICE "
    "  FROM SERVICING_LINE L JOIN POS P ON P.ID = L.ID_POS JOIN SERVICE S ON S.ID = L.ID_SERVICE "
    " WHERE L.ID_POS = ? AND L.DATEOF >= ? AND L.DATEOF <= ? ORDER BY L.ID";

struct TBenchWorld {
    TDemoServer server{QStringLiteral("cards=2500,pos=20,days=61")};
    QString templateFolder;
    QList<int> pos;
    std::unique_ptr<TClientDataSet> objects;
};

void MakeTemplate(const QString &path)
{
    TWorkbook book;
    TWorksheet *s = book.AddSheet(QStringLiteral("Lines"));
    TCellStyle num;
    num.numberFormat = QStringLiteral("#,##0.00");
    const int money = book.Styles().Intern(num);
    s->SetValue(1, 1, QStringLiteral("#Title"));
    s->SetValue(2, 1, QStringLiteral("#DateCaption"));
    s->SetValue(3, 1, QStringLiteral("#Emitent"));
    s->SetValue(4, 1, QStringLiteral("#UserName"));
    s->SetValue(5, 1, QStringLiteral("#DS.POS_NAME"));
    s->SetValue(6, 2, QStringLiteral("#DS.SERVICE"));
    s->SetValue(6, 3, QStringLiteral("#DS.AMOUNT"));
    s->SetValue(6, 4, QStringLiteral("#DS.SUMPRICE"));
    s->SetValue(7, 1, QStringLiteral("Итого по точке"));
    s->SetValue(8, 1, QStringLiteral("Всего"));
    for (int row = 6; row <= 8; ++row)
        for (int col = 3; col <= 4; ++col)
            s->SetStyleIndex(row, col, money);
    for (int row = 7; row <= 8; ++row) {
        s->SetValue(row, 3, QStringLiteral("#SUM(DS.AMOUNT)"));
        s->SetValue(row, 4, QStringLiteral("#SUM(DS.SUMPRICE)"));
    }
    book.SaveToFile(path);
}

TBenchWorld &World()
{
    static std::unique_ptr<TBenchWorld> world;
    if (world)
        return *world;
    StartApplication("bench_engine");
    world = std::make_unique<TBenchWorld>();
    TOraProcRegistry::Instance().Register(TProcDecl(
        QStringLiteral("QEL_ENGINE_BENCH"), QStringLiteral("GET_POS_LINES"),
        {{QStringLiteral("PID_POS"), TOraDataType::Float, TParamDirection::In},
         {QStringLiteral("PDT1"), TOraDataType::DateTime, TParamDirection::In},
         {QStringLiteral("PDT2"), TOraDataType::DateTime, TParamDirection::In},
         {QStringLiteral("DATASET"), TOraDataType::Cursor, TParamDirection::Out}},
        [](TOraCall &call) {
            call.SetCursor(QStringLiteral("DATASET"),
                           call.Query(QString::fromLatin1(kLinesSql),
                                      {call.In(QStringLiteral("PID_POS")), IsoText(call.In(QStringLiteral("PDT1")).toDateTime()),
                                       IsoText(call.In(QStringLiteral("PDT2")).toDateTime())}));
        }));
    world->templateFolder = world->server.Dir.filePath(QStringLiteral("templates"));
    QDir().mkpath(world->templateFolder);
    MakeTemplate(world->templateFolder + QStringLiteral("/BenchRep.xlsx"));
    world->objects = std::make_unique<TClientDataSet>();
    world->objects->SetName(QStringLiteral("Objects"));
    world->objects->FieldDefs().Add(QStringLiteral("RCHECK"), ftString, 1);
    world->objects->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    world->objects->FieldDefs().Add(QStringLiteral("NAME"), ftString, 60);
    world->objects->CreateDataSet();
    const TOraRowSet pos = world->server.Session->Select(QStringLiteral("SELECT ID, NAME FROM POS ORDER BY ID"), {});
    for (const QVariantList &row : pos.Rows) {
        world->objects->AppendRecord({QStringLiteral("+"), row.at(0), row.at(1)});
        world->pos << row.at(0).toInt();
    }
    return *world;
}

class TBenchReport : public TEXLBaseQvComReportDM {
public:
    TBenchReport(QObject *owner, TDataSet *dataSet, const QString &schema, TOraSession *session)
        : TEXLBaseQvComReportDM(owner, dataSet, schema, session)
    {
    }
    void GetTemplateFolder(QString &folder) override { folder = World().templateFolder; }

    TClientDataSet *DS = nullptr;
    size_t HeapAtBuild = 0;
    // Started before the save; read at the end of the build.
    QElapsedTimer Clock;
    qint64 BuildMs = 0;

protected:
    void CreateComponents() override
    {
        TEXLBaseQvComReportDM::CreateComponents();
        SetName(QStringLiteral("BenchReport"));
        DS = new TClientDataSet(this);
        DS->SetName(QStringLiteral("DS"));
        DS->FieldDefs().Add(QStringLiteral("POS_ID"), ftInteger);
        DS->FieldDefs().Add(QStringLiteral("POS_NAME"), ftString, 60);
        DS->FieldDefs().Add(QStringLiteral("SERVICE"), ftString, 60);
        DS->FieldDefs().Add(QStringLiteral("AMOUNT"), ftFloat);
        DS->FieldDefs().Add(QStringLiteral("SUMPRICE"), ftFloat);
        DS->CreateDataSet();
        m_rep = new TEXLReport(this);
        m_rep->SetName(QStringLiteral("ExlRep"));
        m_rep->SetTemplate(QStringLiteral("BenchRep.xlsx"));
        m_rep->SetTemplSheet(QStringLiteral("Lines"));
        m_rep->SetDataSet(DS);
        TEXLReportBands &b = m_rep->Bands();
        b.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:D4"));
        TEXLReportBand *header = b.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A5:D5"));
        header->SetGroupNumber(1);
        header->SetGroupField(QStringLiteral("POS_ID"));
        header->SetFooterBand(QStringLiteral("GroupFooter1"));
        b.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A6:D6"));
        b.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A7:D7"))->SetGroupNumber(1);
        b.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A8:D8"));
        m_rep->OnAfterBuild = TEvent<TEXLReport *, TWorksheet *, int, int>(
            this, [this](TEXLReport *, TWorksheet *, int, int) {
                HeapAtBuild = HeapInUse();
                BuildMs = Clock.elapsed();
            });
        auto *proc = new TOraStoredProc(this);
        proc->SetName(QStringLiteral("MainProc"));
        proc->SetSession(MainSession);
        proc->SetStoredProcName(QStringLiteral("xxxx.QEL_ENGINE_BENCH.GET_POS_LINES"));
    }
    void DataModuleCreate() override
    {
        TEXLBaseQvComReportDM::DataModuleCreate();
        ExlReport = m_rep;
        BeforeOpen = [this](TDBItem *item, TCustomOraQuery *query) {
            query->Prepare();
            query->ParamByName(QStringLiteral("PID_POS")).SetAsFloat(item->GetID());
            query->ParamByName(QStringLiteral("PDT1")).SetAsDateTime(DT1());
            query->ParamByName(QStringLiteral("PDT2")).SetAsDateTime(DT2());
        };
        AfterOpen = [this](TDBItem *, TCustomOraQuery *query) {
            TField *pos = query->FieldByName(QStringLiteral("ID_POS"));
            TField *name = query->FieldByName(QStringLiteral("POS_NAME"));
            TField *service = query->FieldByName(QStringLiteral("SERVICE"));
            TField *amount = query->FieldByName(QStringLiteral("AMOUNT"));
            TField *sum = query->FieldByName(QStringLiteral("SUMPRICE"));
            for (query->First(); !query->Eof(); query->Next())
                DS->AppendRecord({pos->AsVariant(), name->AsVariant(), service->AsVariant(), amount->AsVariant(),
                                  sum->AsVariant()});
            query->Close();
            return true;
        };
    }

private:
    TEXLReport *m_rep = nullptr;
};

void BM_CursorReport(benchmark::State &state)
{
    TBenchWorld &world = World();
    const QDateTime to = PeriodEnd(int(state.range(0)));
    const QString out = world.server.Dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    for (auto _ : state) {
        const size_t heapBefore = HeapInUse();
        QElapsedTimer timer;
        timer.start();
        auto *module =
            Create<TBenchReport>(nullptr, world.objects.get(), QStringLiteral("QEL"), world.server.Session.get());
        IExlReportModulePtr report(module);
        report->SetSilent(true);
        report->SetShowProgress(false);
        report->SetTitle(QStringLiteral("Бенчмарк"));
        report->SetPeriod(PeriodStart(), to);
        report->Prepare();
        module->CountData();
        const int rows = module->DS->RecordCount();
        state.counters["count_ms"] = double(timer.restart());
        module->Clock.start();
        if (!report->SaveToFolder(out, QStringLiteral(".xlsx")))
            state.SkipWithError("no data");
        state.counters["build_save_ms"] = double(timer.elapsed());
        state.counters["build_ms"] = double(module->BuildMs);
        QString saved;
        report->GetSavedFileName(saved);
        state.counters["rows"] = rows;
        state.counters["heap_bytes_per_row"] = double(module->HeapAtBuild - heapBefore) / rows;
        state.counters["file_bytes_per_row"] = double(QFileInfo(saved).size()) / rows;
        report.reset();
    }
}

// The same: one query per point of service through the SQLite C API, the
// same cells through libxlsxwriter.
void BM_DirectSqliteXlsxwriter(benchmark::State &state)
{
    TBenchWorld &world = World();
    const QByteArray from = IsoText(PeriodStart()).toUtf8();
    const QByteArray to = IsoText(PeriodEnd(int(state.range(0)))).toUtf8();
    const QByteArray path = QFile::encodeName(world.server.Dir.filePath(QStringLiteral("direct.xlsx")));
    for (auto _ : state) {
        TDirectSqlite db(world.server.Db);
        db.Prepare(kLinesSql);
        sqlite3_stmt *stmt = db.Stmt();
        TDirectWorkbook book(path, "Lines");
        lxw_worksheet *sheet = book.Sheet;
        lxw_format *money = book.Money;
        worksheet_write_string(sheet, 0, 0, "Бенчмарк", nullptr);
        worksheet_write_string(sheet, 1, 0, "за период", nullptr);
        worksheet_write_string(sheet, 2, 0, "Эмитент", nullptr);
        worksheet_write_string(sheet, 3, 0, "user", nullptr);
        lxw_row_t row = 4;
        double total[2] = {0, 0};
        int rows = 0;
        for (const int pos : world.pos) {
            sqlite3_reset(stmt);
            sqlite3_bind_int(stmt, 1, pos);
            sqlite3_bind_text(stmt, 2, from.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 3, to.constData(), -1, SQLITE_STATIC);
            double sums[2] = {0, 0};
            bool first = true;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                if (first) {
                    worksheet_write_string(sheet, row++, 0, db.Text(1), nullptr);
                    first = false;
                }
                worksheet_write_string(sheet, row, 1, db.Text(2), nullptr);
                for (int c = 0; c < 2; ++c) {
                    const double v = sqlite3_column_double(stmt, 3 + c);
                    sums[c] += v;
                    total[c] += v;
                    worksheet_write_number(sheet, row, lxw_col_t(2 + c), v, money);
                }
                ++row;
                ++rows;
            }
            if (first)
                continue;
            worksheet_write_string(sheet, row, 0, "Итого по точке", nullptr);
            worksheet_write_number(sheet, row, 2, sums[0], money);
            worksheet_write_number(sheet, row++, 3, sums[1], money);
        }
        worksheet_write_string(sheet, row, 0, "Всего", nullptr);
        worksheet_write_number(sheet, row, 2, total[0], money);
        worksheet_write_number(sheet, row, 3, total[1], money);
        book.Finish(state, rows);
    }
}

} // namespace

// Arguments: days of the period (61: the whole demo period, over 100,000 rows).
BENCHMARK(BM_DirectSqliteXlsxwriter)->Arg(61)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CursorReport)->Arg(30)->Arg(61)->Unit(benchmark::kMillisecond)->Iterations(3);
