/*
 * Builds a per-service totals table from a data set for a report template's summary band. Build
 * groups the rows by service name and ID, sums the sum and average fields of each service exactly,
 * and writes one row per service until lastServiceRow. Any later services go into the overflow row
 * as newline-ended text lines. Cell then answers lookups by template row and column, returning
 * null for anything outside the table.
 */
#include "uServiceSummaryTable.h"

#include "data/DataSet.h"
#include "data/Field.h"
#include "rtl/Format.h"
#include "rtl/Rounding.h"
#include "xls/DecimalSum.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Services in the order of the table: by name, then by ID (numbers as numbers).
struct TServiceKey {
    QString Name;
    QString Id;
    // Example: the IDs "9" and "10" both read as numbers, so 9 comes first, whereas as plain text
    // "10" would sort before "9". If either ID is not numeric, or both have the same value, the
    // IDs are compared as text.
    bool operator<(const TServiceKey &other) const
    {
        if (Name != other.Name)
            return Name < other.Name;
        bool a = false;
        bool b = false;
        const double x = Id.toDouble(&a);
        const double y = other.Id.toDouble(&b);
        if (a && b && x != y)
            return x < y;
        return Id < other.Id;
    }
};

// The sums and counts of one field over a service's rows. The sum is exact
// over the decimals the terms read as, so a large term never costs the
// kopecks of the others.
struct TAccum {
    TDecimalSum Sum;
    int Count = 0;
    // Rounds the exact sum to the largest number of decimals found among its terms.
    double Total() const { return Sum.Rounded(Sum.Decimals()); }
};

} // namespace

double TServiceSummaryTable::Average(double total, int decimals, int count)
{
    // For example, prices with 2 decimals average to 4 decimals, and prices with 5 decimals are
    // capped at 6. Build calls this only when count is above zero.
    return RoundToScale(total / count, std::min(decimals + 2, 6));
}

QString TServiceSummaryTable::OverflowNumber(double value, int decimals)
{
    // With zero decimals the pattern has no separator; for example, 3 digits gives "#,##0.000".
    return FormatFloat(decimals > 0 ? QStringLiteral("#,##0.") + QString(decimals, u'0') : QStringLiteral("#,##0"), value);
}

// The cell grid covers every template row from firstRow to overflowRow inclusive, including any
// rows between lastServiceRow and overflowRow.
TServiceSummaryTable::TServiceSummaryTable(int firstRow, int lastServiceRow, int overflowRow, int firstCol, QList<TColumn> columns)
    : m_firstRow(firstRow), m_lastServiceRow(lastServiceRow), m_overflowRow(overflowRow), m_firstCol(firstCol),
      m_columns(std::move(columns)),
      m_cells(size_t(overflowRow - firstRow + 1), std::vector<QVariant>(size_t(m_columns.size())))
{
}

void TServiceSummaryTable::Build(TDataSet *ds, int quantityDigits)
{
    // Every cell and the overflow count are reset, so a second Build never keeps values from the
    // first.
    m_overflowCount = 0;
    for (auto &row : m_cells)
        std::fill(row.begin(), row.end(), QVariant());
    std::map<TServiceKey, std::vector<TAccum>> services;
    const TBookmark mark = ds->GetBookmark();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString id = ds->FieldByName(QStringLiteral("ID_SERVICE"))->AsString();
        // Rows with an empty ID or "-" are skipped and count toward no service.
        if (id.isEmpty() || id == QLatin1String("-"))
            continue;
        auto &acc = services[{ds->FieldByName(QStringLiteral("SERVICE"))->AsString(), id}];
        // Resizing on every row has no effect after the first row of a service, but it makes sure
        // a newly created entry has one accumulator per column.
        acc.resize(size_t(m_columns.size()));
        for (int i = 0; i < m_columns.size(); ++i) {
            const TColumn &c = m_columns[i];
            if (c.Kind != skSum && c.Kind != skAvg)
                continue;
            const TField *field = ds->FieldByName(c.Field);
            // Null values are skipped. They add nothing to the sum and are not counted, so an
            // average is taken over the non-null values only.
            if (field->IsNull())
                continue;
            const double value = field->AsFloat();
            acc[size_t(i)].Sum.Add(value);
            ++acc[size_t(i)].Count;
        }
    }
    // The cursor goes back to the row that was current before Build.
    ds->GotoBookmark(mark);

    int next = m_firstRow;
    auto &overflow = m_cells[size_t(m_overflowRow - m_firstRow)];
    for (const auto &[key, acc] : services) {
        std::vector<QVariant> values(size_t(m_columns.size()));
        for (int i = 0; i < m_columns.size(); ++i) {
            const TAccum &a = acc[size_t(i)];
            switch (m_columns[i].Kind) {
            case skName:
                values[size_t(i)] = key.Name;
                break;
            case skSum:
                values[size_t(i)] = a.Total();
                break;
            case skAvg:
                values[size_t(i)] = a.Count ? QVariant(Average(a.Total(), a.Sum.Decimals(), a.Count)) : QVariant();
                break;
            case skEmpty:
                break;
            }
        }
        // The map yields services in key order, so the first services by name and ID fill the
        // normal rows.
        if (next <= m_lastServiceRow) {
            m_cells[size_t(next - m_firstRow)] = values;
            ++next;
            continue;
        }
        ++m_overflowCount;
        for (int i = 0; i < m_columns.size(); ++i) {
            if (m_columns[i].Kind == skEmpty)
                continue;
            const QVariant &v = values[size_t(i)];
            // Names stay as text. Numbers are formatted with the quantity digits for quantity
            // columns and two decimals otherwise, and a null average gives an empty line.
            const QString text = v.isNull() ? QString()
                                 : v.typeId() == QMetaType::QString ? v.toString()
                                                                     : OverflowNumber(v.toDouble(), m_columns[i].Quantity ? quantityDigits : 2);
            // Each service past the normal rows adds one newline-ended line to every non-empty
            // column. The lines stay aligned across columns even when a value is empty.
            overflow[size_t(i)] = overflow[size_t(i)].toString() + text + u'\n';
        }
    }
}

bool TServiceSummaryTable::InTable(int templateRow, int col) const
{
    // A column is in the table from firstCol up to, but not including, firstCol plus the number of
    // columns.
    return templateRow >= m_firstRow && templateRow <= m_overflowRow && col >= m_firstCol
           && col < m_firstCol + m_columns.size();
}

const QVariant &TServiceSummaryTable::Cell(int templateRow, int col) const
{
    // Cells outside the table return a reference to this shared null value, which stays valid
    // after the call.
    static const QVariant none;
    if (!InTable(templateRow, col))
        return none;
    return m_cells[size_t(templateRow - m_firstRow)][size_t(col - m_firstCol)];
}
