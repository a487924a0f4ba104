#pragma once
// Finds the merged areas of a sheet that touch some rows without walking
// them all: a sheet built band after band adds thousands of areas, and each
// new one is checked against those it could meet.

#include "xls/CellAddress.h"

#include <cstdint>
#include <vector>

// The index keeps the places of the areas in the sheet's list (the list keeps
// the order the areas were made in; every call is given it as it stands).
// Areas up to kShortRows rows tall are kept by their first row; taller ones,
// rare, in a list of their own. A place is all an area costs: 4 bytes.
class TMergeRowIndex {
public:
    static constexpr int kShortRows = 64;

    void Rebuild(const std::vector<TCellRange> &merges);
    // The area just appended to the list at `place`.
    void Add(const std::vector<TCellRange> &merges, uint32_t place);
    // The areas at `places` (ascending) left the list; later ones moved up.
    void Remove(const std::vector<uint32_t> &places);
    // The places, ascending, of the areas having a row in first..last.
    std::vector<uint32_t> Touching(const std::vector<TCellRange> &merges, int first, int last) const;

private:
    static void RemoveFrom(std::vector<uint32_t> &entries, const std::vector<uint32_t> &places);

    // Short areas by (first row, place).
    std::vector<uint32_t> m_short;
    // Tall areas by place.
    std::vector<uint32_t> m_tall;
};
