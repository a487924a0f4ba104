// The data set with 1,000,000 rows of 12 fields (texts, numbers, dates):
// appending through Append/Post and through the bulk hook a query uses,
// sorting by a two-field index, walking every row, and the memory a row takes
// against the raw size of its values.
// Goal: BM_Walk (3 fields of 1,000,000 rows in the order of a text index)
// within 0.3 s whatever TZ holds (run it with TZ unset and with TZ set):
// dates come from a memory of the values made last, since making each one
// looks into the time zone, and equal texts share their characters.

#include "data/ClientDataSet.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr int kRows = 1000000;

const std::array<const char *, 8> kCities = {"Москва", "Санкт-Петербург", "Казань", "Новосибирск",
                                             "Екатеринбург", "Самара", "Омск", "Тверь"};

void DefineFields(TDataSet &ds)
{
    TFieldDefs &defs = ds.FieldDefs();
    defs.Clear();
    defs.Add(QStringLiteral("ID"), ftInteger);
    defs.Add(QStringLiteral("NAME"), ftString, 40);
    defs.Add(QStringLiteral("CITY"), ftString, 30);
    defs.Add(QStringLiteral("CODE"), ftString, 10);
    defs.Add(QStringLiteral("NOTE"), ftString, 60);
    defs.Add(QStringLiteral("QTY"), ftInteger);
    defs.Add(QStringLiteral("CARD"), ftLargeint);
    defs.Add(QStringLiteral("AMOUNT"), ftFloat);
    defs.Add(QStringLiteral("PRICE"), ftFloat);
    defs.Add(QStringLiteral("DATEOF"), ftDate);
    defs.Add(QStringLiteral("CREATED"), ftDateTime);
    defs.Add(QStringLiteral("PAID"), ftDateTime);
}

// Rows come from a pool of distinct value sets (made once, so the figures
// measure the data set, not the making of texts and dates); each row gets its
// own ID and card number.
struct PoolRow {
    QVariantList values;
    std::size_t rawBytes = 0; // texts two bytes a character, integers four, the rest eight
};

const std::vector<PoolRow> &Pool()
{
    static const std::vector<PoolRow> pool = [] {
        std::vector<PoolRow> rows;
        for (int i = 0; i < 4099; ++i) {
            const QString name = QStringLiteral("Клиент номер %1").arg(i * 13 % 50000);
            const QString city = QString::fromUtf8(kCities[std::size_t(i) % kCities.size()]);
            const QString code = QStringLiteral("C%1").arg(i % 997, 5, 10, QLatin1Char('0'));
            const QString note = (i % 3 == 0) ? QString() : QStringLiteral("Заправка АЗС %1").arg(i % 311);
            const QDate date = QDate(2024, 1, 1).addDays(i % 366);
            const QDateTime created(date, QTime(i % 24, i % 60, i % 60));
            PoolRow row;
            row.rawBytes = 2 * std::size_t(name.size() + city.size() + code.size() + note.size()) + 4 + 4 + 8 + 8 + 8
                           + 8 + 8 + 8;
            row.values = {0, name, city, code, note.isEmpty() ? QVariant() : QVariant(note), i % 100, qlonglong(0),
                          (i % 1000) * 1.25, 45.5 + (i % 17), date, created, created.addSecs(3600)};
            rows.push_back(row);
        }
        return rows;
    }();
    return pool;
}

QVariantList RowValues(int i, std::size_t &rawBytes)
{
    const PoolRow &row = Pool()[std::size_t(i) % Pool().size()];
    rawBytes += row.rawBytes;
    QVariantList values = row.values;
    values[0] = i;
    values[6] = qlonglong(7000000000LL + i);
    return values;
}

std::size_t HeapInUse()
{
    return mallinfo2().uordblks + mallinfo2().hblkhd;
}

// Exposes the bulk loading hook that query data sets use.
class BulkDataSet : public TDataSet {
public:
    void Load(int rows, std::size_t &rawBytes)
    {
        for (int i = 0; i < rows; ++i)
            AppendRecordValues(RowValues(i, rawBytes));
    }

protected:
    void InternalInitFieldDefs() override { DefineFields(*this); }
};

std::unique_ptr<TClientDataSet> BuildByPost(int rows, std::size_t &rawBytes)
{
    auto ds = std::make_unique<TClientDataSet>();
    DefineFields(*ds);
    ds->CreateDataSet();
    QList<TField *> fields = ds->Fields();
    ds->DisableControls();
    for (int i = 0; i < rows; ++i) {
        const QVariantList values = RowValues(i, rawBytes);
        ds->Append();
        for (int f = 0; f < fields.size(); ++f)
            fields[f]->SetAsVariant(values[f]);
        ds->Post();
    }
    ds->EnableControls();
    return ds;
}

void BM_AppendPost(benchmark::State &state)
{
    Pool();
    for (auto _ : state) {
        std::size_t raw = 0;
        const std::size_t before = HeapInUse();
        auto ds = BuildByPost(kRows, raw);
        const std::size_t after = HeapInUse();
        state.counters["bytes_per_row"] = double(after - before) / kRows;
        state.counters["raw_bytes_per_row"] = double(raw) / kRows;
        state.counters["ratio"] = double(after - before) / double(raw);
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(kRows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AppendPost)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BulkLoad(benchmark::State &state)
{
    Pool();
    for (auto _ : state) {
        std::size_t raw = 0;
        const std::size_t before = HeapInUse();
        BulkDataSet ds;
        ds.Open();
        ds.Load(kRows, raw);
        const std::size_t after = HeapInUse();
        state.counters["bytes_per_row"] = double(after - before) / kRows;
        state.counters["raw_bytes_per_row"] = double(raw) / kRows;
        state.counters["ratio"] = double(after - before) / double(raw);
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(kRows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BulkLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

TClientDataSet &Shared()
{
    static std::unique_ptr<TClientDataSet> ds = [] {
        std::size_t raw = 0;
        return BuildByPost(kRows, raw);
    }();
    return *ds;
}

void BM_SortTwoFields(benchmark::State &state)
{
    TClientDataSet &ds = Shared();
    bool flip = false;
    for (auto _ : state) {
        ds.SetIndexFieldNames(flip ? QStringLiteral("CITY;AMOUNT") : QStringLiteral("NAME;DATEOF"));
        benchmark::DoNotOptimize(ds.RecNo());
        flip = !flip;
    }
}
BENCHMARK(BM_SortTwoFields)->Iterations(4)->Unit(benchmark::kMillisecond);

void BM_Walk(benchmark::State &state)
{
    TClientDataSet &ds = Shared();
    ds.SetIndexFieldNames(QStringLiteral("CITY;AMOUNT"));
    TField *city = ds.FieldByName(QStringLiteral("CITY"));
    TField *amount = ds.FieldByName(QStringLiteral("AMOUNT"));
    TField *date = ds.FieldByName(QStringLiteral("DATEOF"));
    for (auto _ : state) {
        double sum = 0;
        qsizetype chars = 0;
        ds.DisableControls();
        for (ds.First(); !ds.Eof(); ds.Next()) {
            sum += amount->AsFloat();
            chars += city->AsString().size();
            benchmark::DoNotOptimize(date->AsDateTime());
        }
        ds.EnableControls();
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(chars);
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(kRows) * double(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Walk)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
