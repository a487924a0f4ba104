// "Оборот по обслуживанию" in detail (report 0 of the client plug-in) over
// every client of a cards=100000,days=3 demo database (about 240,000 servicing
// lines, one sheet row each, in one sheet): the client items, GET_CLIENT_TRN
// per client, the rows appended to DS, the band build and the saved workbook.
// Against: the same query per client through the SQLite C API and the same
// cells written straight through libxlsxwriter, in one run.
// Goals: the report within 1.5x of the direct path; its memory linear in the
// rows (counter "heap_bytes_per_row" steady between every second client and
// every client).

#include "uAmountMainFormInt.h"
#include "uBaseDM.h"
#include "uEXLQelAmnt_TrnDetails.h"
#include "uParams.h"
#include "uQelAmnt_ComRepParams.h"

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
const QDateTime kTo(QDate(2026, 11, 3), QTime(23, 59, 59));
QString IsoText(const QDateTime &dt) { return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
// Heap in use, the chunks malloc maps apart included.
size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// GET_CLIENT_TRN's statement for one client, every service.
const char *const kLinesSql =
    "SELECT L.DATEOF, L.CARD AS GRAPH_NUM, P.FULLNAME AS POS_FULLNAME, L.ID_SERVICE, S.NAME AS SERVICE, L.AMOUNT, "
    "       L.BASE_PRICE, L.BEFORE_SUMPRICE, L.AFTER_PRICE, L.AFTER_SUMPRICE, L.DISCOUNT, L.DISCOUNT_PERCENT, "
    "       CASE WHEN L.DISCOUNT_TYPE IN (0, 1) THEN '%' ELSE ' руб.' END AS TYPE_DISCOUNT, SV.TERMINAL, "
    "       P.ADDRESS AS POS_ADDRESS "
    "  FROM SERVICING_LINE L JOIN SERVICING SV ON SV.ID = L.ID_SERVICING JOIN CLIENT C ON C.ID = SV.CLIENT_ID "
    "  JOIN SERVICE S ON S.ID = L.ID_SERVICE JOIN V_QEL_POS P ON P.ID = L.ID_POS "
    " WHERE SV.CLIENT_ID = ? AND C.WHO = ? AND L.DATEOF BETWEEN ? AND ? ORDER BY L.DATEOF, L.ID";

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

class TBenchWindow : public QObject, public IAmountMainForm {
public:
    TBenchWindow() { RepParamsCreate(this); }
    TMyParams *RepParams() override { return &Params; }
    int GetClientInfoMask() override { return 0; }
    TMyParams Params;
};

struct TClient {
    qint64 Id;
    int Who;
    QByteArray Caption;
};

struct TBenchWorld {
    QTemporaryDir dir;
    QString db;
    std::unique_ptr<TOraSession> session;
    QList<TClient> clients;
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
    static char name[] = "bench_amount";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    world = std::make_unique<TBenchWorld>();
    qputenv("QEL_HOST_DIR", world->dir.path().toUtf8());
    RegisterServerPackages();
    world->db = world->dir.filePath(QStringLiteral("bench.db"));
    InitServerDatabase(world->db, true, ParseDemoScale(QStringLiteral("cards=100000,days=3")));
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
    for (const char *flag : {"SRVDetail", "SRVTotal"})
        p.ParamByName(QLatin1String(flag))->SetAsBoolean(false);
    p.ParamByName(QStringLiteral("SUMAmount"))->SetAsBoolean(true);

    const TOraRowSet rows =
        world->session->Select(QStringLiteral("SELECT ID, WHO, '[' || ID || '] ' || NAME FROM V_QEL_CLIENT ORDER BY ID"), {});
    for (const QVariantList &row : rows.Rows)
        world->clients << TClient{row.at(0).toLongLong(), row.at(1).toInt(), row.at(2).toString().toUtf8()};
    return *world;
}

// The objects data set as the window hands it over: every `step`-th client.
std::unique_ptr<TClientDataSet> Objects(TBenchWorld &world, int step)
{
    auto ds = std::make_unique<TClientDataSet>();
    const QList<QPair<const char *, TFieldType>> fields = {
        {"ID", ftFloat},           {"RCHECK", ftString},         {"NAME", ftString},        {"Caption", ftString},
        {"WHO", ftFloat},          {"IN_WORK", ftFloat},         {"EXT_INFO", ftString},    {"ADDRESS", ftString},
        {"PHONE", ftString},       {"E_MAIL", ftString},         {"DESCRIPTION", ftString}, {"PASSPORT", ftString},
        {"FIELD_FOR_FIND", ftString}, {"ROWID_QUERY", ftString}, {"FAX", ftString}};
    for (const auto &[name, type] : fields)
        ds->FieldDefs().Add(QLatin1String(name), type, type == ftString ? 200 : 0);
    ds->CreateDataSet();
    const TOraRowSet rows = world.session->Select(
        QStringLiteral("SELECT ID, '+', NAME, '[' || ID || '] ' || NAME, WHO, IN_WORK, EXT_INFO, ADDRESS, PHONE, "
                       "E_MAIL, DESCRIPTION, PASSPORT, FIELD_FOR_FIND, ROWID_QUERY, FAX FROM V_QEL_CLIENT "
                       "WHERE ID % ? = 0 ORDER BY ID"),
        {step});
    for (const QVariantList &row : rows.Rows)
        ds->AppendRecord(row);
    return ds;
}

void BM_ClientTurnoverInDetail(benchmark::State &state)
{
    TBenchWorld &world = World();
    const QString out = world.dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    const auto objects = Objects(world, int(state.range(0)));
    for (auto _ : state) {
        const size_t heapBefore = HeapInUse();
        TDataModulePtr<TEXLQelAmnt_TrnDetails> module(
            Create<TEXLQelAmnt_TrnDetails>(&world.window, objects.get(), QStringLiteral("QEL"), world.session.get()));
        module->ReportParams = &world.window.Params;
        module->SetShowProgress(false);
        module->SetPeriod(kFrom, kTo);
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
        state.counters["clients"] = objects->RecordCount();
        state.counters["rows"] = rows;
        state.counters["heap_bytes_per_row"] = double(heapPrepared - heapBefore) / rows;
        state.counters["file_bytes_per_row"] = double(QFileInfo(saved).size()) / rows;
    }
}

// "YYYY-MM-DD HH:MM:SS" read digit by digit.
lxw_datetime DateOf(const char *text)
{
    const auto number = [text](int at, int digits) {
        int value = 0;
        for (int i = 0; i < digits; ++i)
            value = value * 10 + (text[at + i] - '0');
        return value;
    };
    return lxw_datetime{number(0, 4), number(5, 2), number(8, 2), number(11, 2), number(14, 2), double(number(17, 2))};
}

void WriteTotals(lxw_worksheet *sheet, lxw_row_t row, const char *label, const double sums[4], lxw_format *money)
{
    worksheet_write_string(sheet, row, 0, label, nullptr);
    const lxw_col_t columns[4] = {9, 11, 14, 15};
    for (int c = 0; c < 4; ++c)
        worksheet_write_number(sheet, row, columns[c], sums[c], money);
}

void BM_DirectSqliteXlsxwriter(benchmark::State &state)
{
    TBenchWorld &world = World();
    const int step = int(state.range(0));
    const QByteArray from = IsoText(kFrom).toUtf8();
    const QByteArray to = IsoText(kTo).toUtf8();
    const QByteArray path = QFile::encodeName(world.dir.filePath(QStringLiteral("direct.xlsx")));
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(world.db).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *stmt = nullptr;
        // One read transaction over every client's query, as a careful direct reader would.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, kLinesSql, -1, &stmt, nullptr);
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook *book = workbook_new_opt(path.constData(), &options);
        lxw_worksheet *sheet = workbook_add_worksheet(book, "TrnDetails");
        lxw_format *money = workbook_add_format(book);
        format_set_num_format(money, "#,##0.00");
        lxw_format *date = workbook_add_format(book);
        format_set_num_format(date, "dd.mm.yyyy hh:mm:ss");
        lxw_row_t row = 8;
        int rows = 0;
        double total[4] = {0, 0, 0, 0};
        for (const TClient &client : world.clients) {
            if (client.Id % step != 0)
                continue;
            sqlite3_reset(stmt);
            sqlite3_bind_int64(stmt, 1, client.Id);
            sqlite3_bind_int(stmt, 2, client.Who);
            sqlite3_bind_text(stmt, 3, from.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 4, to.constData(), -1, SQLITE_STATIC);
            double sums[4] = {0, 0, 0, 0};
            bool any = false;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                if (!any) {
                    worksheet_write_string(sheet, row++, 0, client.Caption.constData(), nullptr);
                    any = true;
                }
                const auto text = [stmt](int c) { return reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)); };
                lxw_datetime dt = DateOf(text(0));
                worksheet_write_datetime(sheet, row, 0, &dt, date);
                worksheet_write_number(sheet, row, 1, sqlite3_column_double(stmt, 1), nullptr);
                worksheet_write_number(sheet, row, 2, sqlite3_column_double(stmt, 13), nullptr);
                worksheet_write_string(sheet, row, 3, text(2), nullptr);
                worksheet_write_string(sheet, row, 5, text(14), nullptr);
                worksheet_write_string(sheet, row, 6, text(3), nullptr);
                worksheet_write_string(sheet, row, 7, text(4), nullptr);
                for (int c = 0; c < 4; ++c)
                    worksheet_write_number(sheet, row, lxw_col_t(9 + c), sqlite3_column_double(stmt, 5 + c), money);
                const QByteArray discount =
                    QByteArray::number(sqlite3_column_double(stmt, 11), 'f', 2) + QByteArray(text(12));
                worksheet_write_string(sheet, row, 13, discount.constData(), nullptr);
                worksheet_write_number(sheet, row, 14, sqlite3_column_double(stmt, 10), money);
                worksheet_write_number(sheet, row, 15, sqlite3_column_double(stmt, 9), money);
                const int sumColumns[4] = {5, 7, 10, 9};
                for (int c = 0; c < 4; ++c) {
                    const double v = sqlite3_column_double(stmt, sumColumns[c]);
                    sums[c] += v;
                    total[c] += v;
                }
                ++row;
                ++rows;
            }
            if (any) {
                WriteTotals(sheet, row, "Итого", sums, money);
                row += 2;
            }
        }
        WriteTotals(sheet, row, "Итого по отчёту", total, money);
        workbook_close(book);
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        state.counters["rows"] = rows;
        state.counters["file_bytes_per_row"] = double(QFileInfo(QFile::decodeName(path)).size()) / rows;
    }
}

} // namespace

// Argument: every n-th client (1: every client).
BENCHMARK(BM_DirectSqliteXlsxwriter)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ClientTurnoverInDetail)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
