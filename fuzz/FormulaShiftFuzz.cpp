// Formula shifting: the first bytes choose the move, the rest is the formula.

#include "FuzzSupport.h"

#include "xls/FormulaRefs.h"

#include <array>
#include <vector>

namespace {

// The cells each reference names, in order.
std::vector<std::array<int, 5>> CellsOf(const QString &formula)
{
    std::vector<std::array<int, 5>> cells;
    RewriteFormulaRefs(formula, [&](TFormulaRef &ref) {
        cells.push_back({int(ref.kind), ref.row1, ref.col1, ref.row2, ref.col2});
        return true;
    });
    return cells;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const int dRows = int(int8_t(data[0])) * 1000 + int(int8_t(data[1]));
    const int dCols = int(int8_t(data[2]));
    const bool rows = data[3] & 1;
    const int at = 1 + (data[3] >> 1);
    const QString formula = FuzzText(data + 4, size - 4);
    // Moving there and back gives the same cells again, unless a reference
    // fell off the sheet.
    const QString there = ShiftFormula(formula, dRows, dCols);
    if ((dRows || dCols) && !there.contains(QStringLiteral("#REF!"))) {
        const QString back = ShiftFormula(there, -dRows, -dCols);
        if (CellsOf(back) != CellsOf(formula)) {
            std::fprintf(stderr, "shifted back: %s\nfrom: %s\n", qPrintable(back), qPrintable(formula));
            std::abort();
        }
    }
    TStructureChange change;
    change.sheet = QStringLiteral("Report");
    change.rows = rows;
    change.at = at;
    change.count = dCols;
    AdjustFormula(formula, QStringLiteral("Report"), change);
    return 0;
}
