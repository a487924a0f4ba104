// Writing a dBase table of 1,000,000 records of 10 fields through TDbf,
// against writing the very same bytes with a plain buffered stdio write.
// The ratio of the two times is the writer's cost over the bare output.

#include "dbf/Dbf.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int kRecords = 1000000;
constexpr int kDistinctRows = 1024;

struct Row {
    QString name;
    QString code;
    qint64 card;
    double summa;
    double rate;
    QDate day;
    bool flag;
    qint64 count;
    QString note;
    double bonus;
};

const std::vector<Row> &rows()
{
    static const std::vector<Row> all = [] {
        std::vector<Row> r;
        const QString names[] = {QStringLiteral("ООО Ромашка"), QStringLiteral("Иванов Пётр"),
                                 QStringLiteral("АЗС №17 Северная"), QStringLiteral("Fuel Trade Ltd")};
        for (int i = 0; i < kDistinctRows; ++i) {
            r.push_back(Row{names[i % 4] + QString::number(i), QStringLiteral("C%1").arg(i, 7, 10, QLatin1Char('0')),
                            7000000000000000LL + i * 7919LL, (i * 37 % 100000) / 100.0,
                            (i % 1000) / 997.0, QDate(2026, 1, 1).addDays(i % 365), i % 3 == 0,
                            i * 13 - 5000, QStringLiteral("Начисление бонусов по карте %1").arg(i),
                            (i % 500) * 1.25});
        }
        return r;
    }();
    return all;
}

void defineFields(TDbf &dbf)
{
    TDbfFieldDefs &defs = dbf.FieldDefs();
    defs.Add(QStringLiteral("NAME"), TDbfFieldType::String, 30);
    defs.Add(QStringLiteral("CODE"), TDbfFieldType::String, 8);
    defs.Add(QStringLiteral("CARD"), TDbfFieldType::Largeint);
    defs.Add(QStringLiteral("SUMMA"), TDbfFieldType::Currency);
    defs.Add(QStringLiteral("RATE"), TDbfFieldType::Float);
    defs.Add(QStringLiteral("DAY"), TDbfFieldType::Date);
    defs.Add(QStringLiteral("FLAG"), TDbfFieldType::Boolean);
    defs.Add(QStringLiteral("CNT"), TDbfFieldType::Integer);
    defs.Add(QStringLiteral("NOTE"), TDbfFieldType::String, 40);
    defs.Add(QStringLiteral("BONUS"), TDbfFieldType::Currency);
}

void writeTable(const QString &folder, const QString &name, int records)
{
    TDbf dbf;
    dbf.SetFilePath(folder);
    dbf.SetTableName(name);
    dbf.SetCodePage(TCodePage::Cp866);
    defineFields(dbf);
    dbf.CreateTable();
    dbf.Open();
    const std::vector<Row> &source = rows();
    TDbfField *f[10];
    for (int i = 0; i < 10; ++i)
        f[i] = dbf.Fields(i);
    for (int i = 0; i < records; ++i) {
        const Row &r = source[size_t(i % kDistinctRows)];
        dbf.Append();
        f[0]->SetAsString(r.name);
        f[1]->SetAsString(r.code);
        f[2]->SetAsInteger(r.card);
        f[3]->SetAsFloat(r.summa);
        f[4]->SetAsFloat(r.rate);
        f[5]->SetAsDate(r.day);
        f[6]->SetAsBoolean(r.flag);
        f[7]->SetAsInteger(r.count);
        f[8]->SetAsString(r.note);
        f[9]->SetAsFloat(r.bonus);
        dbf.Post();
    }
    dbf.Close();
}

void BM_TDbfWrite(benchmark::State &state)
{
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench_dbf_XXXXXX"));
    for (auto _ : state) {
        writeTable(dir.path(), QStringLiteral("OUT.DBF"), kRecords);
        state.PauseTiming();
        QFile::remove(dir.filePath(QStringLiteral("OUT.DBF")));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The same bytes: the header and the record images of the distinct rows,
// taken from a small table written once, then a record at a time through a
// stdio stream, the count patched into the header at the end.
void BM_PlainBufferedWrite(benchmark::State &state)
{
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench_dbf_XXXXXX"));
    writeTable(dir.path(), QStringLiteral("SAMPLE.DBF"), kDistinctRows);
    QFile sample(dir.filePath(QStringLiteral("SAMPLE.DBF")));
    sample.open(QIODevice::ReadOnly);
    const QByteArray bytes = sample.readAll();
    const int headerLength = quint8(bytes[8]) | quint8(bytes[9]) << 8;
    const int recordLength = quint8(bytes[10]) | quint8(bytes[11]) << 8;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("OUT.DBF")));
    for (auto _ : state) {
        std::FILE *out = std::fopen(path.constData(), "wb");
        std::fwrite(bytes.constData(), 1, size_t(headerLength), out);
        for (int i = 0; i < kRecords; ++i) {
            const char *record = bytes.constData() + headerLength + (i % kDistinctRows) * recordLength;
            std::fwrite(record, 1, size_t(recordLength), out);
        }
        std::fputc(0x1A, out);
        const quint32 count = kRecords;
        std::fseek(out, 4, SEEK_SET);
        std::fwrite(&count, 4, 1, out);
        std::fclose(out);
        state.PauseTiming();
        std::remove(path.constData());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

} // namespace

BENCHMARK(BM_TDbfWrite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainBufferedWrite)->Unit(benchmark::kMillisecond)->Iterations(5);
