#pragma once
// libxlsxwriter counts a sheet's merged areas in 16 bits: past 65,535 areas
// it writes the count modulo 65,536 in <mergeCells count="...">, and at an
// exact multiple of 65,536 it writes no <mergeCells> element at all (its list
// is whole otherwise). A spreadsheet program may then offer to repair the
// file or drop the areas. The written file is mended before it is committed:
// the sheet part of each such sheet is copied into the file anew with the
// true count, or with the whole element when the library left it out. The
// writer calls it only while the library counts in 16 bits
// (XlsxWriterInternals::MergesCountedIn16Bits).

#include "xls/CellAddress.h"

#include <QString>

#include <cstddef>
#include <vector>

struct TSheetMerges {
    int sheet = 0;   // the sheet's place in the workbook, from 1 (xl/worksheets/sheetN.xml)
    size_t count = 0;
    // The areas as given to the library, in that order; needed only when the
    // library writes no element (count a multiple of 65,536).
    std::vector<TCellRange> areas;
};

class TXlsxMergeCounts {
public:
    // The most areas the library counts right.
    static constexpr size_t LibraryLimit = 65535;
    // Whether a sheet of `count` areas needs its part mended.
    static bool Needed(size_t count) { return count > LibraryLimit; }
    // Whether the library writes no list at all for `count` areas.
    static bool LibraryWritesNone(size_t count) { return count > 0 && count % (LibraryLimit + 1) == 0; }

    // What a sheet of the areas `merges` at place `sheet` (from 1) needs
    // mended.
    static TSheetMerges Miscounted(int sheet, const std::vector<TCellRange> &merges)
    {
        TSheetMerges miscounted;
        miscounted.sheet = sheet;
        miscounted.count = merges.size();
        if (LibraryWritesNone(miscounted.count))
            miscounted.areas = merges;
        return miscounted;
    }

    // Mends the sheet parts of the .xlsx file at `path` (one written by the
    // library, not yet committed). Empty on success, else what went wrong.
    static QString Mend(const QString &path, const std::vector<TSheetMerges> &sheets);
};
