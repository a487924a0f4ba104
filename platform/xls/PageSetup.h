#pragma once
// How a sheet prints: the parts of a spreadsheet's page setup that the report
// templates carry (orientation, paper, fitting to pages, heading rows printed
// on every page, manual page breaks). The template sets them; a built report
// takes them over, with the rows moved to where the band copies put them.

#include <vector>

enum class TPageOrientation : unsigned char { Default, Portrait, Landscape };

struct TPageSetup {
    TPageOrientation orientation = TPageOrientation::Default;
    // The spreadsheet's paper code (9 A4, 8 A3, 1 Letter, 5 Legal); 0: the printer's own.
    int paperSize = 0;
    // Scaled to fitToWidth pages across and fitToHeight pages down; 0 leaves
    // that direction free (1 x 0: the width of one page, as many pages down as needed).
    bool fitToPage = false;
    int fitToWidth = 1;
    int fitToHeight = 1;
    // Rows printed at the top of every page; 0: none.
    int repeatFirstRow = 0;
    int repeatLastRow = 0;
    // Rows that start a new printed page (manual page breaks), ascending; each above 1.
    std::vector<int> rowBreaks;

    bool operator==(const TPageSetup &) const = default;
};
