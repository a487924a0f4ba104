#include "xls/MergeRowIndex.h"

#include <algorithm>

namespace {

bool Short(const TCellRange &merge)
{
    return merge.row2 - merge.row1 < TMergeRowIndex::kShortRows;
}

} // namespace

void TMergeRowIndex::Rebuild(const std::vector<TCellRange> &merges)
{
    m_short.clear();
    m_tall.clear();
    for (size_t i = 0; i < merges.size(); ++i) {
        const TCellRange &merge = merges[i];
        (Short(merge) ? m_short : m_tall).push_back({merge.row1, merge.row2, uint32_t(i)});
    }
    std::stable_sort(m_short.begin(), m_short.end(),
                     [](const TEntry &a, const TEntry &b) { return a.row1 < b.row1; });
}

void TMergeRowIndex::Add(const TCellRange &merge, uint32_t place)
{
    const TEntry entry{merge.row1, merge.row2, place};
    if (!Short(merge)) {
        m_tall.push_back(entry);
        return;
    }
    // Areas mostly come row after row: the new one goes last.
    if (m_short.empty() || m_short.back().row1 <= entry.row1) {
        m_short.push_back(entry);
        return;
    }
    const auto at = std::upper_bound(m_short.begin(), m_short.end(), entry.row1,
                                     [](int row, const TEntry &e) { return row < e.row1; });
    m_short.insert(at, entry);
}

void TMergeRowIndex::RemoveFrom(std::vector<TEntry> &entries, const std::vector<uint32_t> &places)
{
    const auto end = std::remove_if(entries.begin(), entries.end(), [&places](TEntry &entry) {
        const auto at = std::lower_bound(places.begin(), places.end(), entry.place);
        if (at != places.end() && *at == entry.place)
            return true;
        entry.place -= uint32_t(at - places.begin());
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

std::vector<uint32_t> TMergeRowIndex::Touching(int first, int last) const
{
    std::vector<uint32_t> places;
    auto it = std::lower_bound(m_short.begin(), m_short.end(), first - (kShortRows - 1),
                               [](const TEntry &e, int row) { return e.row1 < row; });
    for (; it != m_short.end() && it->row1 <= last; ++it)
        if (it->row2 >= first)
            places.push_back(it->place);
    for (const TEntry &entry : m_tall)
        if (entry.row1 <= last && entry.row2 >= first)
            places.push_back(entry.place);
    std::sort(places.begin(), places.end());
    return places;
}
