/*
 * Indexes a caller-owned list of merged areas by their places: short areas ordered by first row
 * and tall areas in list order, so Touching can binary-search the short ones and scan only the few
 * tall ones. Rebuild builds both from scratch. Add, Remove and Touching must each be handed the
 * list exactly as it stands after every change to it, or the stored places point at the wrong
 * areas.
 */
#include "xls/MergeRowIndex.h"

#include <algorithm>

namespace {

// Short means at most 64 rows: rows 1..64 is short, 1..65 tall.
bool Short(const TCellRange &merge)
{
    return merge.row2 - merge.row1 < TMergeRowIndex::kShortRows;
}

} // namespace

void TMergeRowIndex::Rebuild(const std::vector<TCellRange> &merges)
{
    m_short.clear();
    m_tall.clear();
    for (uint32_t place = 0; place < merges.size(); ++place)
        (Short(merges[place]) ? m_short : m_tall).push_back(place);
    // Places are pushed in ascending order, and the stable sort keeps that order within equal
    // first rows.
    std::stable_sort(m_short.begin(), m_short.end(),
                     [&merges](uint32_t a, uint32_t b) { return merges[a].row1 < merges[b].row1; });
}

void TMergeRowIndex::Add(const std::vector<TCellRange> &merges, uint32_t place)
{
    const TCellRange &merge = merges[place];
    if (!Short(merge)) {
        m_tall.push_back(place);
        return;
    }
    // Areas mostly come row after row: the new one goes last.
    if (m_short.empty() || merges[m_short.back()].row1 <= merge.row1) {
        m_short.push_back(place);
        return;
    }
    // upper_bound puts the new area after any with the same first row; being the highest place, it
    // keeps the (first row, place) order.
    const auto at = std::upper_bound(m_short.begin(), m_short.end(), merge.row1,
                                     [&merges](int row, uint32_t e) { return row < merges[e].row1; });
    m_short.insert(at, place);
}

void TMergeRowIndex::RemoveFrom(std::vector<uint32_t> &entries, const std::vector<uint32_t> &places)
{
    const auto end = std::remove_if(entries.begin(), entries.end(), [&places](uint32_t &entry) {
        const auto at = std::lower_bound(places.begin(), places.end(), entry);
        if (at != places.end() && *at == entry)
            return true;
        // Each kept place drops by the number of removed places below it: with {2, 5} removed,
        // place 7 becomes 5. lower_bound needs places ascending.
        entry -= uint32_t(at - places.begin());
        return false;
    });
    entries.erase(end, entries.end());
}

void TMergeRowIndex::Remove(const std::vector<uint32_t> &places)
{
    if (places.empty())
        return;
    RemoveFrom(m_short, places);
    RemoveFrom(m_tall, places);
}

std::vector<uint32_t> TMergeRowIndex::Touching(const std::vector<TCellRange> &merges, int first, int last) const
{
    std::vector<uint32_t> places;
    // A short area reaching row `first` begins no more than 63 rows above it, so the search starts
    // there; for first 100 it starts at row 37. The loop stops at the first area that starts after
    // `last`.
    auto it = std::lower_bound(m_short.begin(), m_short.end(), first - (kShortRows - 1),
                               [&merges](uint32_t e, int row) { return merges[e].row1 < row; });
    for (; it != m_short.end() && merges[*it].row1 <= last; ++it)
        if (merges[*it].row2 >= first)
            places.push_back(*it);
    for (const uint32_t place : m_tall)
        if (merges[place].row1 <= last && merges[place].row2 >= first)
            places.push_back(place);
    std::sort(places.begin(), places.end());
    return places;
}
