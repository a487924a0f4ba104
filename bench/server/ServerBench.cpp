// Speed of the server stand-in: a list of 10,000 items sent through INS_X$ARRAY
// and read back joined to the cards, and a grouping of about 1,000,000 servicing
// lines by point of service and service.

#include "server/ServerDatabase.h"
#include "server/ServerPackages.h"

#include "ora/OraSession.h"
#include "ora/ProcRegistry.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QTemporaryDir &Dir()
{
    static QTemporaryDir dir;
    return dir;
}

// Demo databases are made once per run, on first use.
QString Database(const QString &name, const QString &scale)
{
    const QString path = Dir().filePath(name);
    if (!QFile::exists(path))
        InitServerDatabase(path, true, ParseDemoScale(scale));
    return path;
}

std::unique_ptr<TOraSession> Open(const QString &path)
{
    RegisterServerPackages();
    auto session = std::make_unique<TOraSession>();
    session->SetServer(path);
    session->SetUsername(QStringLiteral("QEL"));
    session->Connect();
    return session;
}

void Run(TOraSession &session, const TProcDecl &decl, const QVariantMap &args)
{
    TOraCall call(session, decl.FullName());
    for (auto it = args.begin(); it != args.end(); ++it)
        call.SetArg(it.key(), it.value());
    session.RunProcedure(decl, call, decl.FullName());
}

void BM_InsXArray10000ReadBack(benchmark::State &state)
{
    auto session = Open(Database(QStringLiteral("cards10k.db"), QStringLiteral("cards=10000,pos=20,days=1")));
    const auto &registry = TOraProcRegistry::Instance();
    const TProcDecl *insert = registry.Find(QStringLiteral("QEL_REPORT_TEMP_PACK"), QStringLiteral("INS_X$ARRAY"));
    const TProcDecl *clear = registry.Find(QStringLiteral("QEL_REPORT_TEMP_PACK"), QStringLiteral("CLEAR_OF_DATATYPE"));
    const QString type = ServerConst::dtCARD;
    qint64 rows = 0;
    for (auto _ : state) {
        Run(*session, *clear, {{QStringLiteral("PDATA_TYPE"), type}});
        for (int i = 0; i < 10000; ++i)
            Run(*session, *insert, {{QStringLiteral("PID"), 70000001 + i}, {QStringLiteral("PSUB_ID"), QVariant()},
                                    {QStringLiteral("PNAME"), QString()}, {QStringLiteral("PCAPTION"), QString()},
                                    {QStringLiteral("PDATA_TYPE"), type}});
        const TOraRowSet report = session->Select(
            QStringLiteral("SELECT K.NAME, K.CARRIER, K.CLIENT_ID, K.CURRENT_BONUS, K.CARD_STATE "
                           "FROM QEL.X$ARRAY X JOIN QEL.V_QEL_CARD K ON K.NAME = X.ID "
                           "WHERE X.DATA_TYPE = ? ORDER BY K.NAME"),
            {type});
        rows = report.Rows.size();
        session->Commit();
    }
    if (rows != 10000)
        state.SkipWithError("the report did not read back 10,000 cards");
    state.counters["items"] = double(rows);
}
BENCHMARK(BM_InsXArray10000ReadBack)->Unit(benchmark::kMillisecond);

void BM_GroupMillionLinesByPosAndService(benchmark::State &state)
{
    auto session = Open(Database(QStringLiteral("lines1m.db"), QStringLiteral("cards=20000,pos=50,days=67")));
    const qint64 lines = session->Select(QStringLiteral("SELECT COUNT(*) FROM SERVICING_LINE"), {}).Rows.first().first().toLongLong();
    qint64 groups = 0;
    for (auto _ : state) {
        const TOraRowSet rows = session->Select(
            QStringLiteral("SELECT P.ID, P.FULLNAME, S.NAME, COUNT(*) AS LINES, SUM(L.AMOUNT) AS AMOUNT, "
                           "       SUM(L.BEFORE_SUMPRICE) AS BEFORE_SUMPRICE, SUM(L.DISCOUNT) AS DISCOUNT, "
                           "       SUM(L.AFTER_SUMPRICE) AS AFTER_SUMPRICE "
                           "  FROM QEL.SERVICING_LINE L "
                           "  JOIN QEL.V_QEL_POS P ON P.ID = L.ID_POS "
                           "  JOIN QEL.SERVICE S ON S.ID = L.ID_SERVICE "
                           " WHERE L.DATEOF BETWEEN ? AND ? "
                           " GROUP BY P.ID, S.ID ORDER BY P.ID, S.ID"),
            {QStringLiteral("2026-11-01 00:00:00"), QStringLiteral("2027-01-06 23:59:59")});
        groups = rows.Rows.size();
    }
    state.counters["lines"] = double(lines);
    state.counters["groups"] = double(groups);
}
BENCHMARK(BM_GroupMillionLinesByPosAndService)->Unit(benchmark::kMillisecond);

} // namespace
