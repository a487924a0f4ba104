// Translating and preparing the windows' longest query texts (their (+) outer
// joins, macros filled in) beside the same queries written with LEFT JOIN, on
// one session of the demo database: the LEFT JOIN forms translated and
// prepared as the layer does, and prepared alone as SQLite takes them.
// BM_SideBySide times the forms alternately in one loop and reports the ratios.

#include "ora/OraSession.h"
#include "ora/OraSql.h"
#include "server/ServerDatabase.h"
#include "server/ServerPackages.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <sqlite3.h>

#include <chrono>
#include <memory>

namespace {

struct Text {
    const char *name;
    QString oracle;
    QString ansi; // the same query written with LEFT JOIN, in the system's dialect
};

const QList<TOraMacroValue> &Macros()
{
    static const QList<TOraMacroValue> macros = {
        {QStringLiteral("shema"), QStringLiteral("QEL"), true},
        {QStringLiteral("GUID_SERVICE"), QStringLiteral("'{5E0A3C52-7D11-4A7B-9F3E-2B1C0D4E6F70}'"), true},
        {QStringLiteral("NAME_QUERY"), QStringLiteral("'OraQuery1'"), true},
        {QStringLiteral("ORDER"), QStringLiteral("order by"), true},
        {QStringLiteral("FIELD"), QStringLiteral("1"), true}};
    return macros;
}

QString Lines(std::initializer_list<const char *> lines)
{
    QStringList out;
    for (const char *l : lines) out << QString::fromUtf8(l);
    return ApplyOraMacros(out.join(u'\n'), Macros());
}

const QList<Text> &Texts()
{
    static const QList<Text> texts = {
        {"questions",
         Lines({"SELECT DECODE(XA.ID, NULL, '-', '+') AS RCHECK,", "       t.id_question as ID, ", "       t.id_form, ",
                "       t.question_number, ", "       t.question as question_name ",
                "FROM &shema.v_qel_questions t, &shema.X$ARRAY XA", "WHERE t.id_question = XA.ID(+) ",
                "  AND t.id_form = XA.SUB_ID(+)", "  AND XA.DATA_TYPE(+) = :p_data_type", "&ORDER &FIELD"}),
         Lines({"SELECT DECODE(XA.ID, NULL, '-', '+') AS RCHECK, t.id_question as ID, t.id_form, t.question_number,",
                "       t.question as question_name FROM &shema.v_qel_questions t LEFT JOIN &shema.X$ARRAY XA",
                "  ON t.id_question = XA.ID AND t.id_form = XA.SUB_ID AND XA.DATA_TYPE = :p_data_type &ORDER &FIELD"})},
        {"question set",
         Lines({"SELECT DECODE(XA.ID, NULL,'-','+') AS RCHECK,", "       v.* ", "FROM &SHEMA.V_QEL_QUESTIONS_SELECT v,",
                "     &SHEMA.X$ARRAY XA", "WHERE v.ID = XA.ID(+)", "  AND v.id_form =XA.SUB_ID(+)",
                "  AND XA.DATA_TYPE(+)=:P_DATA_TYPE", "&ORDER &FIELD"}),
         Lines({"SELECT DECODE(XA.ID, NULL,'-','+') AS RCHECK, v.* FROM &SHEMA.V_QEL_QUESTIONS_SELECT v",
                "LEFT JOIN &SHEMA.X$ARRAY XA ON v.ID = XA.ID AND v.id_form = XA.SUB_ID AND XA.DATA_TYPE = :P_DATA_TYPE",
                "&ORDER &FIELD"})},
        {"cards",
         Lines({"SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK, ", "       CRD.*",
                "FROM &shema.v_qel_card CRD , &SHEMA.X$ORDER_LINES_REPORT X", "WHERE &GUID_SERVICE = X.GUID_SERVICE(+) AND",
                "      &NAME_QUERY   = X.NAME_QUERY(+) AND", "      CRD.ROWID_QUERY = X.ROWID_QUERY(+) ", "&ORDER &FIELD"}),
         Lines({"SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK, CRD.* FROM &shema.v_qel_card CRD",
                "LEFT JOIN &SHEMA.X$ORDER_LINES_REPORT X ON &GUID_SERVICE = X.GUID_SERVICE AND &NAME_QUERY = X.NAME_QUERY",
                "  AND CRD.ROWID_QUERY = X.ROWID_QUERY &ORDER &FIELD"})},
        {"clients",
         Lines({"SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK,", "CL.* ", "FROM &shema.v_qel_client CL, ",
                "&SHEMA.X$ORDER_LINES_REPORT X", "WHERE &GUID_SERVICE = X.GUID_SERVICE(+) AND",
                "&NAME_QUERY   = X.NAME_QUERY(+) AND", "CL.ROWID_QUERY = X.ROWID_QUERY(+)   ", "&ORDER &FIELD"}),
         Lines({"SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK, CL.* FROM &shema.v_qel_client CL",
                "LEFT JOIN &SHEMA.X$ORDER_LINES_REPORT X ON &GUID_SERVICE = X.GUID_SERVICE AND &NAME_QUERY = X.NAME_QUERY",
                "  AND CL.ROWID_QUERY = X.ROWID_QUERY &ORDER &FIELD"})},
    };
    return texts;
}

TOraTranslatedSql Translate(TOraSession &session, const QString &text)
{
    return TranslateOraSql(
        text, session.Schema(), [](void *s, const QString &n) { return static_cast<TOraSession *>(s)->SqlFunctionFor(n); },
        &session);
}

// One demo database and a session on it for the whole run.
TOraSession &Session()
{
    static QTemporaryDir dir;
    static std::unique_ptr<TOraSession> session = [] {
        RegisterServerPackages();
        const QString path = dir.filePath(QStringLiteral("demo.db"));
        InitServerDatabase(path, true, ParseDemoScale(QStringLiteral("cards=200,pos=10,days=5")));
        auto s = std::make_unique<TOraSession>();
        s->SetServer(path);
        s->SetUsername(QStringLiteral("QEL"));
        s->Connect();
        return s;
    }();
    return *session;
}

void Prepare(sqlite3 *db, const QString &sql, benchmark::State &state)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK)
        state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
}

void TranslateAndPrepare(TOraSession &session, const QString &text, benchmark::State &state)
{
    Prepare(session.Handle(), Translate(session, text).Sql, state);
}

const QString &AnsiSql(TOraSession &session, int i)
{
    static QList<QString> sql;
    if (sql.isEmpty())
        for (const Text &t : Texts()) sql << Translate(session, t.ansi).Sql;
    return sql[i];
}

// The layer's path for the (+) text: translation, then SQLite's prepare.
void BM_OracleTextTranslateAndPrepare(benchmark::State &state)
{
    TOraSession &session = Session();
    const Text &text = Texts()[state.range(0)];
    state.SetLabel(text.name);
    for (auto _ : state) TranslateAndPrepare(session, text.oracle, state);
}

// The same path for the query written with LEFT JOIN.
void BM_AnsiTextTranslateAndPrepare(benchmark::State &state)
{
    TOraSession &session = Session();
    const Text &text = Texts()[state.range(0)];
    state.SetLabel(text.name);
    for (auto _ : state) TranslateAndPrepare(session, text.ansi, state);
}

// SQLite's prepare of the LEFT JOIN form alone, translated beforehand.
void BM_AnsiSqlPrepareOnly(benchmark::State &state)
{
    TOraSession &session = Session();
    const QString &sql = AnsiSql(session, int(state.range(0)));
    state.SetLabel(Texts()[state.range(0)].name);
    for (auto _ : state) Prepare(session.Handle(), sql, state);
}

void BM_OracleTextTranslateOnly(benchmark::State &state)
{
    TOraSession &session = Session();
    const Text &text = Texts()[state.range(0)];
    state.SetLabel(text.name);
    for (auto _ : state) benchmark::DoNotOptimize(Translate(session, text.oracle));
}

// All four texts, each form in turn in one loop. "ratio": the (+) texts translated
// and prepared over their LEFT JOIN forms translated and prepared (the cost of the
// outer-join step); "ratio_raw": over the LEFT JOIN forms' prepare alone.
void BM_SideBySide(benchmark::State &state)
{
    TOraSession &session = Session();
    using Clock = std::chrono::steady_clock;
    Clock::duration oracle{};
    Clock::duration ansi{};
    Clock::duration raw{};
    int round = 0;
    for (auto _ : state) {
        for (int i = 0; i < Texts().size(); ++i) {
            const Text &text = Texts()[i];
            // The three forms take turns at going first, so that none always meets a cold cache.
            for (int k = 0; k < 3; ++k) {
                const int form = (k + round) % 3;
                const auto t0 = Clock::now();
                if (form == 0) TranslateAndPrepare(session, text.oracle, state);
                else if (form == 1) TranslateAndPrepare(session, text.ansi, state);
                else Prepare(session.Handle(), AnsiSql(session, i), state);
                (form == 0 ? oracle : form == 1 ? ansi : raw) += Clock::now() - t0;
            }
        }
        ++round;
    }
    const auto us = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
    state.counters["oracle_us"] = benchmark::Counter(us(oracle), benchmark::Counter::kAvgIterations);
    state.counters["ansi_us"] = benchmark::Counter(us(ansi), benchmark::Counter::kAvgIterations);
    state.counters["ansi_prepare_us"] = benchmark::Counter(us(raw), benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = us(ansi) > 0 ? us(oracle) / us(ansi) : 0;
    state.counters["ratio_raw"] = us(raw) > 0 ? us(oracle) / us(raw) : 0;
}

} // namespace

BENCHMARK(BM_OracleTextTranslateAndPrepare)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnsiTextTranslateAndPrepare)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnsiSqlPrepareOnly)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OracleTextTranslateOnly)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SideBySide)->Unit(benchmark::kMicrosecond);
