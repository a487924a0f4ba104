#pragma once
// A table model over the data set of a data source, for grids: one column per
// visible field in field order, headers from display labels, cells as display
// texts (display formats applied), rows in the data set's order after filter
// and index. The model follows the data set's changes and keeps the current
// record in step: CurrentRow() is RecNo() - 1.

#include "data/DB.h"
#include "data/DataSource.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

class TDataSet;
class TField;

class TDataSetTableModel : public QAbstractTableModel, private TDataLink {
    Q_OBJECT
public:
    // Roles beyond Qt's: the field's value (QVariant) of the cell.
    enum Role { ValueRole = Qt::UserRole + 1 };

    explicit TDataSetTableModel(TDataSource *source, QObject *parent = nullptr);
    ~TDataSetTableModel() override;

    TDataSource *DataSource() const { return m_source; }
    TDataSet *DataSet() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The field shown in a column, and the column of a field (-1 when hidden).
    TField *FieldAt(int column) const;
    int ColumnOf(const TField *field) const;
    // Row of the current record (-1 when none); setting it moves the data set.
    int CurrentRow() const;
    void SetCurrentRow(int row);
    static int RowToRecNo(int row) { return row + 1; }

signals:
    void currentRowChanged(int row);

private:
    void DataEvent(TDataEvent event, TField *field) override;
    void Rebuild();

    QPointer<TDataSource> m_source;
    QList<QPointer<TField>> m_columns;
    int m_rows = 0;
    int m_currentRow = -1;
};
