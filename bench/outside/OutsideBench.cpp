// The form library's work that grows with the data: marking every row of a
// large data set, and building a mail message with a large attachment.

#include "Dastrel/MailMessage.h"
#include "Dastrel/Selection.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"

#include <benchmark/benchmark.h>

namespace {

void BM_MarkAllRows(benchmark::State &state)
{
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
    ds.FieldDefs().Add(QStringLiteral("RCHECK"), ftString, 1);
    ds.CreateDataSet();
    for (int i = 0; i < state.range(0); ++i)
        ds.AppendRecord({QStringLiteral("row %1").arg(i), QStringLiteral("-")});
    for (auto _ : state)
        MarkAllRows(&ds, 3, QStringLiteral("RCHECK")); // invert: every row is written
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MarkAllRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BuildMimeMessage(benchmark::State &state)
{
    TMailMessage m;
    m.FromAddress = QStringLiteral("reports@qel.example");
    m.FromName = QStringLiteral("Отдел отчётов");
    m.To = {QStringLiteral("client@qel.example")};
    m.Subject = QStringLiteral("Отчёты за ноябрь");
    m.Body = QStringLiteral("Добрый день!");
    QByteArray data(static_cast<qsizetype>(state.range(0)), '\0');
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 31);
    m.Attachments << TMailAttachment{QStringLiteral("Оборот.xlsx"), data};
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildMimeMessage(m));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildMimeMessage)->Arg(5 << 20)->Unit(benchmark::kMillisecond);

} // namespace
