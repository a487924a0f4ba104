#pragma once
// A small client data set shared by the data-set tests.

#include "data/ClientDataSet.h"

#include <QDate>
#include <memory>

struct TestRow {
    int id;
    const char *name;
    double amount;
    QDate date;
    bool flag;
    const char *check;
};

inline std::unique_ptr<TClientDataSet> MakeDataSet(std::initializer_list<TestRow> rows)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->SetName(QStringLiteral("DS"));
    ds->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    ds->FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
    ds->FieldDefs().Add(QStringLiteral("AMOUNT"), ftFloat);
    ds->FieldDefs().Add(QStringLiteral("DATEOF"), ftDate);
    ds->FieldDefs().Add(QStringLiteral("FLAG"), ftBoolean);
    ds->FieldDefs().Add(QStringLiteral("RCHECK"), ftString, 1);
    ds->CreateDataSet();
    for (const TestRow &row : rows) {
        ds->AppendRecord({row.id, row.name ? QVariant(QString::fromUtf8(row.name)) : QVariant(), row.amount,
                          row.date.isValid() ? QVariant(row.date) : QVariant(), row.flag,
                          QString::fromLatin1(row.check)});
    }
    ds->First();
    return ds;
}

// The values of one field over the shown rows, in order, as text.
inline QStringList Column(TDataSet &ds, const char *field)
{
    QStringList values;
    for (int recNo = 1; recNo <= ds.RecordCount(); ++recNo)
        values.append(ds.FieldValueAt(recNo, ds.FieldByName(QLatin1String(field))).toString());
    return values;
}

// Five rows used by most tests.
inline std::unique_ptr<TClientDataSet> MakeSample()
{
    return MakeDataSet({
        {1, "Alpha", 10.5, QDate(2024, 1, 15), true, "+"},
        {2, "beta", 20.0, QDate(2024, 2, 1), false, "-"},
        {3, "Gamma", 5.25, QDate(2023, 12, 31), true, "-"},
        {4, "alpha", 7.0, QDate(), false, "+"},
        {5, nullptr, 0.0, QDate(2024, 3, 10), false, "-"},
    });
}
