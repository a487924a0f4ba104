// Formula shifting: the first bytes choose the move, the rest is the formula.

#include "FuzzSupport.h"

#include "xls/FormulaRefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const int dRows = int(int8_t(data[0])) * 1000 + int(int8_t(data[1]));
    const int dCols = int(int8_t(data[2]));
    const bool rows = data[3] & 1;
    const int at = 1 + (data[3] >> 1);
    const QString formula = FuzzText(data + 4, size - 4);
    // Moving there and back gives the formula again (its ranges put in
    // order), unless a reference fell off the sheet.
    const QString there = ShiftFormula(formula, dRows, dCols);
    if ((dRows || dCols) && !there.contains(QStringLiteral("#REF!"))) {
        const QString same = RewriteFormulaRefs(formula, [](TFormulaRef &) { return true; });
        const QString back = ShiftFormula(there, -dRows, -dCols);
        if (back != same) {
            std::fprintf(stderr, "shifted back: %s\nexpected: %s\n", qPrintable(back), qPrintable(same));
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
