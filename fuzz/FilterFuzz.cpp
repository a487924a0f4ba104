// Filter expressions of data sets: the input is the filter text, applied to
// a small data set of every field kind.

#include "FuzzSupport.h"

#include "data/ClientDataSet.h"

#include <QDate>

namespace {

// The set is built on the first call and never freed, and every input filters this same set. Its
// three records cover nulls in NAME, DATEOF and FLAG, a negative amount, zero, a quote inside a
// name and an early date.
TClientDataSet &Sample()
{
    static TClientDataSet *ds = [] {
        auto *set = new TClientDataSet;
        set->SetName(QStringLiteral("DS"));
        set->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        set->FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
        set->FieldDefs().Add(QStringLiteral("AMOUNT"), ftFloat);
        set->FieldDefs().Add(QStringLiteral("DATEOF"), ftDate);
        set->FieldDefs().Add(QStringLiteral("FLAG"), ftBoolean);
        set->CreateDataSet();
        set->AppendRecord({1, QStringLiteral("Alpha"), 10.5, QDate(2024, 1, 15), true});
        set->AppendRecord({2, QVariant(), -3.25, QVariant(), false});
        set->AppendRecord({3, QStringLiteral("O'Brien"), 0.0, QDate(1900, 3, 1), QVariant()});
        return set;
    }();
    return *ds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Building the set here keeps its construction out of the first input's run.
    Sample();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TClientDataSet &ds = Sample();
    FuzzGuarded([&] {
        ds.SetFilter(FuzzText(data, size));
        ds.SetFiltered(true);
        for (ds.First(); !ds.Eof(); ds.Next()) {
        }
    });
    // The reset is guarded separately, so even if setting or walking a filter throws, the shared
    // set is unfiltered for the next input.
    FuzzGuarded([&] {
        ds.SetFiltered(false);
        ds.SetFilter(QString());
    });
    return 0;
}
