#include "TestData.h"

#include "data/DataSetTableModel.h"
#include "data/DataSource.h"
#include "rtl/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

QStringList ModelColumn(const TDataSetTableModel &model, int column)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values.append(model.data(model.index(row, column)).toString());
    return values;
}

TEST(TableModel, ShowsAFilteredSortedDataSet)
{
    auto ds = MakeSample();
    ds->FieldByName(QStringLiteral("DATEOF"))->SetVisible(false);
    ds->FieldByName(QStringLiteral("FLAG"))->SetVisible(false);
    ds->FieldByName(QStringLiteral("NAME"))->SetDisplayLabel(QStringLiteral("Название"));
    ds->FieldByName(QStringLiteral("AMOUNT"))->SetDisplayFormat(QStringLiteral("0.00"));
    ds->SetIndexFieldNames(QStringLiteral("AMOUNT"));
    ds->SetFilter(QStringLiteral("RCHECK = '-'"));
    ds->SetFiltered(true);

    TDataSource source;
    source.SetDataSet(ds.get());
    TDataSetTableModel model(&source);
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Название"));
    EXPECT_EQ(model.FieldAt(2), ds->FieldByName(QStringLiteral("AMOUNT")));
    EXPECT_EQ(model.ColumnOf(ds->FieldByName(QStringLiteral("FLAG"))), -1);
    EXPECT_EQ(ModelColumn(model, 0), QStringList({"5", "3", "2"}));
    {
        TFormatSettingsScope russian(RussianFormatSettings());
        EXPECT_EQ(ModelColumn(model, 2), QStringList({"0,00", "5,25", "20,00"}));
    }
    EXPECT_EQ(model.data(model.index(0, 2), TDataSetTableModel::ValueRole).toDouble(), 0.0);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QString()); // null name

    // The current row follows the data set and moves it.
    int rowChanges = 0;
    QObject::connect(&model, &TDataSetTableModel::currentRowChanged, [&rowChanges](int) { ++rowChanges; });
    EXPECT_EQ(model.CurrentRow(), 0);
    ds->Next();
    EXPECT_EQ(model.CurrentRow(), 1);
    model.SetCurrentRow(2);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    EXPECT_EQ(rowChanges, 2);

    // An edit re-sorts the rows without a reset; a filter change shows other rows.
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    ds->Edit();
    ds->FieldByName(QStringLiteral("AMOUNT"))->SetAsFloat(1.0);
    ds->Post();
    EXPECT_EQ(ModelColumn(model, 0), QStringList({"5", "2", "3"}));
    EXPECT_EQ(model.CurrentRow(), 1);
    EXPECT_EQ(resets, 0);
    ds->SetFilter(QStringLiteral("RCHECK = '+'"));
    EXPECT_EQ(ModelColumn(model, 0), QStringList({"4", "1"}));
    ds->SetFiltered(false);
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(resets, 2);
    ds->Close();
    EXPECT_EQ(model.rowCount(), 0);
}

// A posted edit that changed one field tells its sources which one, so that a
// grid repaints that cell and a data-aware control of another field stays as
// it is; several changed fields, or none, change the whole record.
TEST(TableModel, APostedEditNamesTheOneFieldItChanged)
{
    auto ds = MakeSample();
    ds->FieldByName(QStringLiteral("FLAG"))->SetVisible(false);
    TDataSource source;
    source.SetDataSet(ds.get());
    TDataSetTableModel model(&source);
    QList<TField *> recordChanges;
    QObject::connect(&source, &TDataSource::dataEvent, [&recordChanges](TDataEvent event, TField *field) {
        if (event == deRecordChange)
            recordChanges.append(field);
    });
    // Each change as (row, first column, last row, last column).
    QList<QList<int>> changes;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&changes](const QModelIndex &from, const QModelIndex &to) {
        changes.append({from.row(), from.column(), to.row(), to.column()});
    });
    TField *mark = ds->FieldByName(QStringLiteral("RCHECK"));
    const int markColumn = model.ColumnOf(mark);
    const auto post = [&](const QList<QPair<QString, QVariant>> &values) {
        recordChanges.clear();
        changes.clear();
        ds->Edit();
        for (const auto &[name, value] : values)
            ds->FieldByName(name)->SetAsVariant(value);
        ds->Post();
    };

    post({{QStringLiteral("RCHECK"), QStringLiteral("-")}});
    EXPECT_EQ(recordChanges, QList<TField *>{mark});
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes.last(), (QList<int>{0, markColumn, 0, markColumn})) << "one cell, not the row";

    post({{QStringLiteral("RCHECK"), QStringLiteral("+")}, {QStringLiteral("NAME"), QStringLiteral("Omega")}});
    EXPECT_EQ(recordChanges, QList<TField *>{nullptr});
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes.last(), (QList<int>{0, 0, 0, model.columnCount() - 1}));

    post({});
    EXPECT_EQ(recordChanges, QList<TField *>{nullptr}) << "nothing changed: the whole record";

    // A field the model does not show: its row is changed as a whole (a view
    // may colour a row by it).
    post({{QStringLiteral("FLAG"), false}});
    EXPECT_EQ(recordChanges, QList<TField *>{ds->FieldByName(QStringLiteral("FLAG"))});
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes.last(), (QList<int>{0, 0, 0, model.columnCount() - 1}));
}

} // namespace
