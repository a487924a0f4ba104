/*
 * Shows the visible fields of the source's data set as grid columns and its records as rows,
 * reading each cell from the data set by record number. The model registers as a link of its
 * source, so DataEvent hears every notification. Data set and layout changes go to Rebuild,
 * scrolls move m_currentRow, and field or record changes refresh only the current row. Rebuild
 * compares the fresh column list and row count with the cached m_columns and m_rows: the same
 * shape refreshes cells and headers in place, while any other shape resets the model. rowCount,
 * columnCount and data answer from those caches between rebuilds.
 */
#include "data/DataSetTableModel.h"

#include "data/DataSet.h"
#include "data/DataSource.h"

TDataSetTableModel::TDataSetTableModel(TDataSource *source, QObject *parent)
    : QAbstractTableModel(parent), m_source(source)
{
    QEL_ASSERT(source, QStringLiteral("TDataSetTableModel.Create: DataSource = nil"));
    source->AddLink(this);
    // A source switched to another data set would otherwise leave the columns and row count of the
    // old one in the caches.
    connect(source, &TDataSource::dataSetReplaced, this, [this](TDataSet *) { Rebuild(); });
    Rebuild();
}

TDataSetTableModel::~TDataSetTableModel()
{
    // m_source is a QPointer: when the source was freed first, there is no link left to remove.
    if (m_source)
        m_source->RemoveLink(this);
}

TDataSet *TDataSetTableModel::DataSet() const
{
    return m_source ? m_source->DataSet() : nullptr;
}

int TDataSetTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TDataSetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

TField *TDataSetTableModel::FieldAt(int column) const
{
    // The cached columns are QPointers, so a field freed since the last Rebuild comes back as
    // null, and data and headerData then show nothing for that column.
    if (column < 0 || column >= m_columns.size())
        return nullptr;
    return m_columns.at(column);
}

int TDataSetTableModel::ColumnOf(const TField *field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i) == field)
            return i;
    }
    return -1;
}

QVariant TDataSetTableModel::data(const QModelIndex &index, int role) const
{
    TDataSet *dataSet = DataSet();
    TField *field = FieldAt(index.column());
    // The row is checked against the cached count, not the data set's, so a data set that shrank
    // before the next Rebuild yields empty cells instead of reading past its end.
    if (!index.isValid() || !dataSet || !field || index.row() >= m_rows)
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != ValueRole && role != Qt::TextAlignmentRole)
        return QVariant();
    // Alignment depends on the field alone: integer, float and aggregate fields go right,
    // everything else left, whatever the value.
    if (role == Qt::TextAlignmentRole) {
        const TFieldType type = field->DataType();
        if (IsIntegerFieldType(type) || IsFloatFieldType(type) || field->FieldKind() == fkAggregate)
            return QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    }
    // The record being edited shows its pending values.
    const bool editing = (dataSet->State() == dsEdit) && index.row() == dataSet->RecNo() - 1;
    const QVariant value = editing ? field->AsVariant() : dataSet->FieldValueAt(index.row() + 1, field);
    // DisplayRole formats the value, while EditRole and ValueRole hand back the raw QVariant.
    if (role == Qt::DisplayRole)
        return field->FormatDisplayText(value);
    return value;
}

QVariant TDataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // Row headers count from 1, in step with RecNo.
    if (orientation == Qt::Vertical)
        return section + 1;
    TField *field = FieldAt(section);
    return field ? QVariant(field->DisplayLabel()) : QVariant();
}

Qt::ItemFlags TDataSetTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // No ItemIsEditable: cells are never edited through this model.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

int TDataSetTableModel::CurrentRow() const
{
    return m_currentRow;
}

void TDataSetTableModel::SetCurrentRow(int row)
{
    TDataSet *dataSet = DataSet();
    // m_currentRow is not set here; it follows once the data set reports the scroll back through
    // DataEvent as deDataSetScroll.
    if (!dataSet || !dataSet->Active() || row < 0 || row >= m_rows)
        return;
    dataSet->SetRecNo(RowToRecNo(row));
}

void TDataSetTableModel::DataEvent(TDataEvent event, TField *field)
{
    TDataSet *dataSet = DataSet();
    switch (event) {
    case deDataSetChange:
    case deLayoutChange:
        Rebuild();
        return;
    case deDataSetScroll: {
        // An inactive or missing data set gives -1; the signal fires only when the row really
        // moved.
        const int row = dataSet && dataSet->Active() ? dataSet->RecNo() - 1 : -1;
        if (row != m_currentRow) {
            m_currentRow = row;
            emit currentRowChanged(row);
        }
        return;
    }
    case deFieldChange:
    case deRecordChange: {
        // Field and record changes concern the current record, so only its row is refreshed; with
        // no current row nothing is emitted.
        if (m_currentRow < 0 || m_currentRow >= m_rows)
            return;
        const int column = field ? ColumnOf(field) : -1;
        // A field not shown changes no cell while it is edited; a posted
        // record whose only change is such a field changes its whole row (a
        // view may colour a row by it).
        if (field && column < 0 && event == deFieldChange)
            return;
        // Column -1 (no field given, or a hidden field on a record change) spans the whole row.
        // With no columns, last is -1 and first is 0, so nothing is emitted.
        const int first = column < 0 ? 0 : column;
        const int last = column < 0 ? int(m_columns.size()) - 1 : column;
        if (last >= first)
            emit dataChanged(index(m_currentRow, first), index(m_currentRow, last));
        return;
    }
    case deUpdateRecord:
    case deUpdateState:
        return;
    }
}

void TDataSetTableModel::Rebuild()
{
    TDataSet *dataSet = DataSet();
    // Columns are listed even when the data set is closed or the source disabled; only the rows
    // drop to zero then.
    const bool active = dataSet && dataSet->Active() && m_source->Enabled();
    QList<QPointer<TField>> columns;
    if (dataSet) {
        for (TField *field : dataSet->Fields()) {
            if (field->Visible())
                columns.append(field);
        }
    }
    const int rows = active ? dataSet->RecordCount() : 0;
    const int row = active ? dataSet->RecNo() - 1 : -1;
    // Same shape: refresh the cells and keep the views' selection; otherwise reset.
    if (columns == m_columns && rows == m_rows) {
        if (rows > 0 && !columns.isEmpty())
            emit dataChanged(index(0, 0), index(rows - 1, int(columns.size()) - 1));
        if (!columns.isEmpty())
            emit headerDataChanged(Qt::Horizontal, 0, int(columns.size()) - 1);
        if (row != m_currentRow) {
            m_currentRow = row;
            emit currentRowChanged(row);
        }
        return;
    }
    // A row or column count change needs the reset bracket so views ask for the counts again.
    beginResetModel();
    m_columns = columns;
    m_rows = rows;
    endResetModel();
    // A reset clears the views' current index: tell them the current row again.
    m_currentRow = row;
    emit currentRowChanged(row);
}
