#pragma once
// Finds the merged areas of a sheet that touch some rows without walking
// them all: a sheet built band after band adds thousands of areas, and each
// new one is checked against those it could meet.

#include "xls/CellAddress.h"

#include <cstdint>
#include <vector>

// The index keeps the place of each area in the sheet's list (the list keeps
// the order the areas were made in). Areas up to kShortRows rows tall are kept
// by their first row; taller ones, rare, in a list of their own.
class TMergeRowIndex {
public:
    static constexpr int kShortRows = 64;

    void Rebuild(const std::vector<TCellRange> &merges);
    // The area just appended as the list's entry `place`.
    void Add(const TCellRange &merge, uint32_t place);
    // The entries at `places` (ascending) left the list; later ones moved up.
    void Remove(const std::vector<uint32_t> &places);
    // The places, ascending, of the areas having a row in first..last.
    std::vector<uint32_t> Touching(int first, int last) const;

private:
    struct TEntry {
        int row1;
        int row2;
        uint32_t place;
    };
    static void RemoveFrom(std::vector<TEntry> &entries, const std::vector<uint32_t> &places);

    // Short areas by (first row, place).
    std::vector<TEntry> m_short;
    // Tall areas by place.
    std::vector<TEntry> m_tall;
};
