#pragma once
// The table of totals per service that the turnover reports put into their
// summary band: one row per service of the report's data set, ordered by name
// and then by ID (two services of one name keep their own rows), the services
// past the last normal row appended as lines of text to an overflow row.

#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

class TDataSet;

class TServiceSummaryTable {
public:
    // What a column of the table shows of a service's rows.
    enum TKind { skName, skSum, skAvg, skEmpty };
    struct TColumn {
        TKind Kind = skEmpty;
        QString Field;
        // A quantity: its overflow text shows the quantity digits, not two.
        bool Quantity = false;
    };

    // Template rows firstRow..lastServiceRow hold one service each, overflowRow
    // the rest; the columns start at firstCol, one per entry of `columns`.
    TServiceSummaryTable(int firstRow, int lastServiceRow, int overflowRow, int firstCol, QList<TColumn> columns);

    // Fills the table from the data set's rows (fields ID_SERVICE and SERVICE; a
    // row without a service is no service); the current row is kept. The
    // overflow row writes quantities with `quantityDigits` decimals.
    void Build(TDataSet *ds, int quantityDigits);

    // The average of `count` prices that add up to `total`, the most decimals
    // of a price being `decimals`: two decimals more than the prices (a price
    // of kopecks averages to hundredths of a kopeck), at most six.
    static double Average(double total, int decimals, int count);
    // A number of the overflow row, a text as the row is: thousands grouped and
    // the decimal separator of the user's settings ("1 234,56" under a
    // Russian locale), `decimals` digits after it.
    static QString OverflowNumber(double value, int decimals);

    bool InTable(int templateRow, int col) const;
    // The value of a table cell: a number or the name on the normal rows, lines
    // of text on the overflow row; null outside the table or for an empty cell.
    const QVariant &Cell(int templateRow, int col) const;
    int OverflowCount() const { return m_overflowCount; }
    int FirstCol() const { return m_firstCol; }

private:
    int m_firstRow;
    int m_lastServiceRow;
    int m_overflowRow;
    int m_firstCol;
    QList<TColumn> m_columns;
    std::vector<std::vector<QVariant>> m_cells;
    int m_overflowCount = 0;
};
