// Merged areas of a large banded sheet: each case adds its areas (and undoes
// some) on top of a sheet already holding many, and the sheet's list must be
// what the plain rule gives: a new area first takes away every area it meets,
// then goes last; a single cell is no area. The cells' areas and the areas
// copied with rows follow that list.

#include "xls/Workbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Three areas a row over 300 rows, a tall area beside them and whole column Z.
std::vector<QString> Background()
{
    std::vector<QString> ranges;
    for (int r = 1; r <= 300; ++r) {
        ranges.push_back(QStringLiteral("A%1:B%1").arg(r));
        ranges.push_back(QStringLiteral("D%1:F%1").arg(r));
        if (r % 3 == 1)
            ranges.push_back(QStringLiteral("H%1:I%2").arg(r).arg(r + 2));
    }
    ranges.push_back(QStringLiteral("K20:L250"));
    ranges.push_back(QStringLiteral("Z:Z"));
    return ranges;
}

struct TMergeCase {
    const char *name;
    // "A1:B2" merges, "-A1:B2" undoes the areas meeting the range.
    std::vector<const char *> steps;
};

void PrintTo(const TMergeCase &merge, std::ostream *out)
{
    *out << merge.name;
}

// The plain rule, on a list.
void Apply(std::vector<TCellRange> &merges, const QString &step)
{
    const bool undo = step.startsWith(u'-');
    const TCellRange range = ParseRange(undo ? step.mid(1) : step);
    if (!undo && range.row1 == range.row2 && range.col1 == range.col2)
        return;
    std::erase_if(merges, [&](const TCellRange &merge) { return merge.Intersects(range); });
    if (!undo)
        merges.push_back(range);
}

void Apply(TWorksheet &sheet, const QString &step)
{
    if (step.startsWith(u'-'))
        sheet.UnMerge(step.mid(1));
    else
        sheet.Merge(step);
}

std::vector<QString> Names(const std::vector<TCellRange> &ranges)
{
    std::vector<QString> names;
    for (const TCellRange &range : ranges)
        names.push_back(RangeName(range));
    return names;
}

class WorksheetMergesTest : public ::testing::TestWithParam<TMergeCase> {};

TEST_P(WorksheetMergesTest, ListFollowsThePlainRule)
{
    TWorkbook book;
    TWorksheet &sheet = *book.AddSheet(QStringLiteral("Report"));
    std::vector<TCellRange> expected;
    for (const QString &range : Background()) {
        sheet.Merge(range);
        Apply(expected, range);
    }
    for (const char *step : GetParam().steps) {
        Apply(sheet, QString::fromLatin1(step));
        Apply(expected, QString::fromLatin1(step));
        ASSERT_EQ(Names(sheet.MergedRanges()), Names(expected)) << step;
    }
    for (int r = 1; r <= 320; ++r) {
        for (int c = 1; c <= 27; ++c) {
            TCellRange area;
            const bool merged = sheet.MergeArea(r, c, &area);
            const auto in = std::find_if(expected.begin(), expected.end(),
                                         [&](const TCellRange &merge) { return merge.Contains(r, c); });
            ASSERT_EQ(merged, in != expected.end()) << r << ' ' << c;
            if (merged) {
                ASSERT_EQ(RangeName(area), RangeName(*in)) << r << ' ' << c;
            }
        }
    }
    // Rows copied below carry the areas lying wholly in them, in the list's order.
    sheet.CopyRowsFrom(sheet, 10, 40, 401);
    std::vector<QString> copied;
    for (const TCellRange &merge : expected)
        if (merge.row1 >= 10 && merge.row2 <= 40)
            copied.push_back(RangeName(TCellRange(merge.row1 + 391, merge.col1, merge.row2 + 391, merge.col2)));
    const std::vector<QString> all = Names(sheet.MergedRanges());
    EXPECT_EQ(std::vector<QString>(all.end() - qsizetype(copied.size()), all.end()), copied);
}

const TMergeCase kCases[] = {
    {"Apart", {"M5:N5", "M6:N7", "P400:Q400", "A301:F301"}},
    {"Adjacent", {"C5:C6", "G10:G12", "A301:B301", "J19:J251", "M20:N250"}},
    {"OverlapsOneRowArea", {"B7:D7"}},
    {"OverlapsManyRows", {"E10:E40"}},
    {"OverlapsTallArea", {"L100:M100", "K300:L300"}},
    {"ContainedInAnArea", {"D9:E9", "H4:H5", "K30:L31"}},
    {"ContainsAreas", {"A50:F60", "H1:I300"}},
    {"Repeated", {"A12:B12", "A12:B12", "M1:N2", "M1:N2", "M1:N2"}},
    {"SingleCell", {"C3:C3", "D4:D4"}},
    {"UndoneAndRemade", {"-A100:F120", "A100:F100", "-H1:I300", "H4:I6", "-K1:L1000", "K20:L250"}},
    {"OverWholeColumn", {"Y5:Z5", "AA1:AB2"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, WorksheetMergesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TMergeCase> &info) { return std::string(info.param.name); });

} // namespace
