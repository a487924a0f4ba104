// Turnover by service (entry 1 of the point-of-service plug-in) over every
// point of service of a cards=20000,pos=50,days=31 demo database (about 465,000
// servicing lines, one sheet row each): the items, GET_POS_TRN per point of
// service, the rows appended to DS, the band build and the saved workbook.
// Against: the same query per point of service through the SQLite C API and
// the same cells written straight through libxlsxwriter, in one run.
// Goals: the report within 1.5x of the direct path; its memory linear in the
// rows (counter "heap_bytes_per_row" steady between half and whole period).

#include "uBaseDM.h"
#include "uEXLQel_TrnDetails.h"
#include "uParams.h"
#include "uPosMainFormInt.h"
#include "uQelPOS_ComRepParams.h"

#include "data/ClientDataSet.h"
#include "ora/OraSession.h"
#include "server/DemoData.h"
#include "server/ServerDatabase.h"
#include "server/ServerPackages.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <memory>

namespace {

const QDateTime kFrom(QDate(2026, 11, 1), QTime(0, 0));
QDateTime PeriodEnd(int days) { return kFrom.addDays(days).addSecs(-1); }
QString IsoText(const QDateTime &dt) { return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
// Heap in use, the chunks malloc maps apart included: large blocks go to mmap
// until the first one is freed and malloc raises its threshold, so counting the
// arena alone made the figure depend on what ran before.
size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// GET_POS_TRN's statement for one point of service, every card, every service.
const char *const kLinesSql =
    "SELECT '%' AS TYPE_DISCOUNT, L.DISCOUNT_PERCENT, L.DATEOF, L.ID_SERVICE, S.NAME AS SERVICE, L.AMOUNT, "
    "       L.BASE_PRICE, L.BEFORE_SUMPRICE, L.AFTER_PRICE, L.AFTER_SUMPRICE, L.DISCOUNT, L.CARD AS GRAPH_NUM "
    "  FROM SERVICING_LINE L JOIN SERVICE S ON S.ID = L.ID_SERVICE JOIN POS P ON P.ID = L.ID_POS "
    "  JOIN CARD K ON K.NAME = L.CARD "
    " WHERE L.ID_POS = ? AND L.DATEOF BETWEEN ? AND ? ORDER BY L.ID_POS, L.DATEOF, L.ID";

class TBenchParamDM : public TInterfacedObject, public IParamDM {
public:
    TOraSession *GetSession() override { return nullptr; }
    QString GetShema() override { return QStringLiteral("QEL"); }
    QObject *GetParamsDM() override { return nullptr; }
    TMyParam *FindParam(const QString &name) override { return Params.FindParam(name); }
    TMyParam *ParamByName(const QString &name) override { return Params.ParamByName(name); }
    TMyParams *GetParams() override { return &Params; }
    void SrvParamValues(const QString &name, QVariant &value) override { value = Params.GetValues(name); }
    TMyParam *FindConst(const QString &name) override { return Params.FindParam(name); }
    TMyParam *ConstByName(const QString &name) override { return Params.ParamByName(name); }
    void RefreshParams() override {}
    TMyParams Params;
};

class TBenchWindow : public QObject, public IPosMainForm {
public:
    TBenchWindow() { RepParamsCreate(this); }
    bool GetIS_Group() override { return false; }
    TMyParams *RepParams() override { return &Params; }
    TMyParams Params;
};

struct TBenchWorld {
    QTemporaryDir dir;
    QString db;
    std::unique_ptr<TOraSession> session;
    std::unique_ptr<TClientDataSet> objects;
    QList<int> pos;
    IParamDMPtr paramDM;
    TBenchWindow window;
};

TBenchWorld &World()
{
    static std::unique_ptr<TBenchWorld> world;
    if (world)
        return *world;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_pos";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    world = std::make_unique<TBenchWorld>();
    qputenv("QEL_HOST_DIR", world->dir.path().toUtf8());
    RegisterServerPackages();
    world->db = world->dir.filePath(QStringLiteral("bench.db"));
    InitServerDatabase(world->db, true, ParseDemoScale(QStringLiteral("cards=20000,pos=50,days=31")));
    world->session = std::make_unique<TOraSession>();
    world->session->SetServer(world->db);
    world->session->SetUsername(QStringLiteral("QEL"));
    world->session->Connect();

    auto *params = new TBenchParamDM;
    params->Params.AddParam(ptString, QStringLiteral("COM_SETTINGS&RepTmpltFldr"))->SetAsString(QStringLiteral(QEL_BENCH_TEMPLATES));
    world->paramDM = IParamDMPtr(params);
    SetGetIntParamDMHook([](IParamDMPtr &module, TOraSession *, const QString &) {
        module = World().paramDM;
        return true;
    });
    TMyParams &p = world->window.Params;
    for (const char *flag : {"ISGroup", "SRVTotal", "SRVDetail", "SUMAmount", "AllowNullPOS", "BNSDetail", "ShowPercentDiscount"})
        p.ParamByName(QLatin1String(flag))->SetAsBoolean(false);
    p.ParamByName(QStringLiteral("SRVTotal"))->SetAsBoolean(true);
    p.ParamByName(QStringLiteral("SUMAmount"))->SetAsBoolean(true);
    p.ParamByName(QStringLiteral("AllowCRDType"))->SetAsString(QStringLiteral("1"));

    world->objects = std::make_unique<TClientDataSet>();
    const QList<QPair<const char *, TFieldType>> fields = {
        {"RCHECK", ftString},         {"ID", ftFloat},           {"EMITENT_ID", ftFloat},  {"FILIAL_ID", ftFloat},
        {"NAME", ftString},           {"FIELD_FOR_FIND", ftString}, {"FULLNAME", ftString}, {"ADDRESS", ftString},
        {"POS_DEPARTMENT", ftFloat},  {"DISCOUNT_PERSENT", ftFloat}, {"DISCOUNT_TYPE", ftFloat}, {"DiscountTypeStr", ftString}};
    for (const auto &[field, type] : fields)
        world->objects->FieldDefs().Add(QLatin1String(field), type, type == ftString ? 200 : 0);
    world->objects->CreateDataSet();
    const TOraRowSet rows = world->session->Select(
        QStringLiteral("SELECT ID, EMITENT_ID, FILIAL_ID, NAME, FIELD_FOR_FIND, FULLNAME, ADDRESS, POS_DEPARTMENT, "
                       "DISCOUNT_PERSENT, DISCOUNT_TYPE FROM V_QEL_POS ORDER BY ID"),
        {});
    for (const QVariantList &row : rows.Rows) {
        world->objects->AppendRecord(QVariantList{QStringLiteral("+")} + row + QVariantList{QString()});
        world->pos << row.at(0).toInt();
    }
    return *world;
}

void BM_TurnoverByService(benchmark::State &state)
{
    TBenchWorld &world = World();
    const QString out = world.dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    for (auto _ : state) {
        const size_t heapBefore = HeapInUse();
        TDataModulePtr<TEXLQelRep_TrnDetails> module(
            Create<TEXLQelRep_TrnDetails>(&world.window, world.objects.get(), QStringLiteral("QEL"), world.session.get()));
        module->ReportParams = &world.window.Params;
        module->SetShowProgress(false);
        module->SetPeriod(kFrom, PeriodEnd(int(state.range(0))));
        module->SetTitle(QStringLiteral("Оборот по обслуживанию"));
        QElapsedTimer timer;
        timer.start();
        module->Prepare();
        state.counters["prepare_ms"] = double(timer.restart());
        const int rows = module->DS->RecordCount();
        const size_t heapPrepared = HeapInUse();
        if (!module->SaveToFolder(out, QStringLiteral(".xlsx")))
            state.SkipWithError("no data");
        state.counters["build_save_ms"] = double(timer.elapsed());
        QString saved;
        module->GetSavedFileName(saved);
        state.counters["rows"] = rows;
        state.counters["heap_bytes_per_row"] = double(heapPrepared - heapBefore) / rows;
        state.counters["file_bytes_per_row"] = double(QFileInfo(saved).size()) / rows;
    }
}

void BM_DirectSqliteXlsxwriter(benchmark::State &state)
{
    TBenchWorld &world = World();
    const QByteArray from = IsoText(kFrom).toUtf8();
    const QByteArray to = IsoText(PeriodEnd(int(state.range(0)))).toUtf8();
    const QByteArray path = QFile::encodeName(world.dir.filePath(QStringLiteral("direct.xlsx")));
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(world.db).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, kLinesSql, -1, &stmt, nullptr);
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook *book = workbook_new_opt(path.constData(), &options);
        lxw_worksheet *sheet = workbook_add_worksheet(book, "TrnDetails");
        lxw_format *money = workbook_add_format(book);
        format_set_num_format(money, "#,##0.00");
        lxw_format *date = workbook_add_format(book);
        format_set_num_format(date, "dd.mm.yyyy hh:mm:ss");
        lxw_row_t row = 7;
        int rows = 0;
        double total[4] = {0, 0, 0, 0};
        for (const int pos : world.pos) {
            sqlite3_reset(stmt);
            sqlite3_bind_int(stmt, 1, pos);
            sqlite3_bind_text(stmt, 2, from.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 3, to.constData(), -1, SQLITE_STATIC);
            double sums[4] = {0, 0, 0, 0};
            worksheet_write_number(sheet, row++, 0, pos, nullptr);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const QDateTime when = QDateTime::fromString(
                    QString::fromLatin1(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2))),
                    QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                lxw_datetime dt{when.date().year(), when.date().month(), when.date().day(), when.time().hour(),
                                when.time().minute(), double(when.time().second())};
                worksheet_write_datetime(sheet, row, 0, &dt, date);
                worksheet_write_number(sheet, row, 1, sqlite3_column_double(stmt, 11), nullptr);
                worksheet_write_number(sheet, row, 2, sqlite3_column_double(stmt, 3), nullptr);
                worksheet_write_string(sheet, row, 6, reinterpret_cast<const char *>(sqlite3_column_text(stmt, 4)), nullptr);
                for (int c = 0; c < 6; ++c)
                    worksheet_write_number(sheet, row, lxw_col_t(7 + c + (c >= 4 ? 1 : 0)), sqlite3_column_double(stmt, 5 + c),
                                           money);
                worksheet_write_string(sheet, row, 11, "0.00%", nullptr);
                worksheet_write_number(sheet, row, 14, 0, money);
                for (int c = 0; c < 4; ++c) {
                    const double v = sqlite3_column_double(stmt, c == 0 ? 5 : c == 1 ? 7 : c == 2 ? 10 : 9);
                    sums[c] += v;
                    total[c] += v;
                }
                ++row;
                ++rows;
            }
            worksheet_write_string(sheet, row, 0, "Итого", nullptr);
            for (int c = 0; c < 4; ++c)
                worksheet_write_number(sheet, row, lxw_col_t(7 + c * 2), sums[c], money);
            row += 2;
        }
        worksheet_write_string(sheet, row, 0, "Итого по отчёту", nullptr);
        for (int c = 0; c < 4; ++c)
            worksheet_write_number(sheet, row, lxw_col_t(7 + c * 2), total[c], money);
        workbook_close(book);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        state.counters["rows"] = rows;
        state.counters["file_bytes_per_row"] = double(QFileInfo(QFile::decodeName(path)).size()) / rows;
    }
}

} // namespace

// Arguments: days of the period (31: the whole demo period).
BENCHMARK(BM_DirectSqliteXlsxwriter)->Arg(31)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TurnoverByService)->Arg(15)->Arg(31)->Unit(benchmark::kMillisecond)->Iterations(1);
