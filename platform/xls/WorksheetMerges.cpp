// A sheet's merged areas and the counts that find them by rows and columns.

#include "xls/Worksheet.h"

#include "xls/FormulaRefs.h"

#include <algorithm>

void TWorksheet::AdjustMerges(bool rows, int at, int count, int band1, int band2)
{
    // With no merges there is nothing to move, and the counts are left as they are.
    if (m_merges.empty())
        return;
    std::vector<TCellRange> kept;
    kept.reserve(m_merges.size());
    for (TCellRange merge : m_merges) {
        // With a band, the shift applies only across that band: columns for a row shift, rows for
        // a column shift. A merge not wholly inside the band stays as it is. For example, shifting
        // cells up in columns 2 to 4 leaves a merge over columns 1 to 3 unmoved.
        if (band1 > 0) {
            const int o1 = rows ? merge.col1 : merge.row1;
            const int o2 = rows ? merge.col2 : merge.row2;
            if (o1 < band1 || o2 > band2) {
                kept.push_back(merge);
                continue;
            }
        }
        int &first = rows ? merge.row1 : merge.col1;
        int &last = rows ? merge.row2 : merge.col2;
        // A false result from AdjustRange drops the merge.
        if (!AdjustRange(first, last, at, count))
            continue;
        // An insertion can push the merge's end past the sheet's last row or column, so the end is
        // cut back to that limit.
        const int limit = rows ? XlsMaxRows : XlsMaxColumns;
        if (last > limit)
            last = limit;
        // A merge left empty, or shrunk to a single cell, is dropped.
        if (first > last || (merge.row1 == merge.row2 && merge.col1 == merge.col2))
            continue;
        kept.push_back(merge);
    }
    m_merges.swap(kept);
    // The merges have moved, so the run counts and the index are built again from scratch.
    RebuildMergeCounts();
}

void TWorksheet::RebuildMergeCounts()
{
    int lastRow = 0;
    for (const TCellRange &merge : m_merges)
        lastRow = std::max(lastRow, merge.row2);
    // Rows are made down to the lowest merge, as AddMerge also does for each new merge.
    if (lastRow > RowCount())
        RowFor(lastRow);
    m_mergeRows.clear();
    m_mergeColumns.clear();
    for (const TCellRange &merge : m_merges)
        CoverMerge(merge, 1);
    m_mergeIndex.Rebuild(m_merges);
}

namespace {

// Adds delta to the count of runs first..last: runs start at `first` and at
// `last + 1`, the runs between change, and neighbours left with equal counts
// become one.
void Cover(std::map<int, int> &runs, int first, int last, int delta)
{
    auto startRun = [&runs](int at) {
        const auto next = runs.upper_bound(at);
        // A new run start copies the count in force just before it, so splitting a run keeps the
        // old counts. Adding 1 over 5..6 to {3:1, 8:0} gives {3:1, 5:2, 7:1, 8:0}. Taking that 1
        // away again leaves runs at 5 and 7 equal to their neighbours, so both are erased and
        // {3:1, 8:0} comes back.
        const int count = next == runs.begin() ? 0 : std::prev(next)->second;
        return runs.emplace(at, count).first;
    };
    auto it = startRun(first);
    const auto end = startRun(last + 1);
    for (; it != end; ++it)
        it->second += delta;
    for (const int at : {first, last + 1}) {
        const auto run = runs.find(at);
        const int before = run == runs.begin() ? 0 : std::prev(run)->second;
        if (run->second == before)
            runs.erase(run);
    }
}

bool Covered(const std::map<int, int> &runs, int first, int last)
{
    // The search starts at the run in force at first, which is the last start not after it. It
    // then looks at every start up to last. With {3:1, 8:0}, the span 5..6 is covered, while 9..12
    // is not.
    auto it = runs.upper_bound(first);
    if (it != runs.begin())
        --it;
    for (; it != runs.end() && it->first <= last; ++it)
        if (it->second > 0)
            return true;
    return false;
}

} // namespace

void TWorksheet::CoverMerge(const TCellRange &range, int delta)
{
    Cover(m_mergeRows, range.row1, range.row2, delta);
    Cover(m_mergeColumns, range.col1, range.col2, delta);
}

std::vector<TCellRange> TWorksheet::MergesWithinRows(int first, int last) const
{
    std::vector<TCellRange> merges;
    // The run counts answer cheaply when no merge reaches these rows.
    if (!RowsHaveMerges(first, last))
        return merges;
    // Touching yields merges that touch the rows. Only those lying wholly inside first..last are
    // kept.
    for (const uint32_t place : m_mergeIndex.Touching(m_merges, first, last)) {
        const TCellRange &merge = m_merges[place];
        if (merge.row1 >= first && merge.row2 <= last)
            merges.push_back(merge);
    }
    return merges;
}

bool TWorksheet::RowsHaveMerges(int first, int last) const
{
    return Covered(m_mergeRows, first, last);
}

bool TWorksheet::ColumnsHaveMerges(int first, int last) const
{
    return Covered(m_mergeColumns, first, last);
}

// --- merged areas ---

void TWorksheet::Merge(const TCellRange &range)
{
    CheckCell(range.row1, range.col1, "Merge");
    CheckCell(range.row2, range.col2, "Merge");
    AddMerge(range, true);
}

void TWorksheet::AddMerge(const TCellRange &range, bool clearCovered)
{
    // A single cell is not a merge and adds nothing.
    if (range.row1 == range.row2 && range.col1 == range.col2)
        return;
    // Any merge overlapping the new area is removed first, so merges never overlap.
    UnMerge(range);
    if (clearCovered) {
        const TLookChange clear = [](uint32_t &, TCellKind &kind) { kind = TCellKind::Empty; };
        // Packed rows clear the covered cells in their shape. The first row skips the top-left
        // cell, and the further rows clear the whole column span. A row that cannot be reshaped is
        // unpacked and is then handled by the loop below.
        ReshapeRows(range.row1, range.row1, range.col1 + 1, range.col2, clear);
        ReshapeRows(range.row1 + 1, range.row2, range.col1, range.col2, clear);
    }
    // Open rows empty each covered cell except the top-left one, which keeps the merged area's
    // value.
    for (int r = range.row1; clearCovered && r <= range.row2 && r <= RowCount(); ++r) {
        std::vector<TCellData> *cells = OpenCellsIf(m_rows[size_t(r - 1)]);
        for (int c = range.col1; cells && c <= range.col2 && c <= int(cells->size()); ++c)
            if (r != range.row1 || c != range.col1)
                SetCellKind((*cells)[size_t(c - 1)], TCellKind::Empty);
    }
    m_merges.push_back(range);
    // The index takes the place of the new area only once the area is in m_merges.
    m_mergeIndex.Add(m_merges, uint32_t(m_merges.size() - 1));
    // Rows are made down to the merge's last row, matching RebuildMergeCounts.
    RowFor(range.row2);
    CoverMerge(range, 1);
}

void TWorksheet::Merge(const QString &range)
{
    Merge(ParseRange(range));
}

void TWorksheet::UnMerge(const TCellRange &range)
{
    // When no merge reaches both these rows and these columns, no merge can intersect the range.
    if (!RowsHaveMerges(range.row1, range.row2) || !ColumnsHaveMerges(range.col1, range.col2))
        return;
    std::vector<uint32_t> places = m_mergeIndex.Touching(m_merges, range.row1, range.row2);
    std::erase_if(places, [&](uint32_t place) { return !m_merges[place].Intersects(range); });
    if (places.empty())
        return;
    // The counts drop while the removed areas can still be read.
    for (const uint32_t place : places)
        CoverMerge(m_merges[place], -1);
    // The areas left keep their order.
    size_t kept = places.front();
    // The places are skipped in step with i, which relies on places being in ascending order.
    for (size_t i = kept, next = 0; i < m_merges.size(); ++i) {
        if (next < places.size() && places[next] == i) {
            ++next;
            continue;
        }
        m_merges[kept++] = m_merges[i];
    }
    m_merges.resize(kept);
    // The index is told which places were taken out, after m_merges has closed up.
    m_mergeIndex.Remove(places);
}

void TWorksheet::UnMerge(const QString &range)
{
    UnMerge(ParseRange(range));
}

bool TWorksheet::MergeArea(int row, int col, TCellRange *area) const
{
    // Most cells lie in no merge, and the run counts rule them out without a search.
    if (!RowsHaveMerges(row, row) || !ColumnsHaveMerges(col, col))
        return false;
    for (const uint32_t place : m_mergeIndex.Touching(m_merges, row, row))
        if (m_merges[place].Contains(row, col)) {
            if (area)
                *area = m_merges[place];
            return true;
        }
    return false;
}
