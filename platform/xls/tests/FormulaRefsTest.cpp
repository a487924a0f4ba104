#include "xls/FormulaRefs.h"

#include <gtest/gtest.h>

TEST(FormulaRefs, CopyShiftsRelativeReferencesOnly)
{
    const struct { const char *formula; int dRows; int dCols; const char *expected; } cases[] = {
        {"=A1+B2", 3, 0, "=A4+B5"},
        {"=$A$1+A$1+$A1", 2, 1, "=$A$1+B$1+$A3"},
        {"=SUM(E12:E14)", 10, 0, "=SUM(E22:E24)"},
        {"=SUM(E$12:E14)", 10, 0, "=SUM(E$12:E24)"},
        {"=LOG10(A1)&\"A1\"", 1, 0, "=LOG10(A2)&\"A1\""},
        {"=Sheet2!C3*'Other sheet'!$D4", 1, 0, "=Sheet2!C4*'Other sheet'!$D5"},
        {"=SUM(B:B)+SUM(2:3)", 1, 1, "=SUM(C:C)+SUM(3:4)"},
        {"=A1*1.5E+10", 1, 0, "=A2*1.5E+10"},
        {"=A2", -2, 0, "=#REF!"},
        {"=IF(A1>0,\"x\",B1)", 1, 0, "=IF(A2>0,\"x\",B2)"},
        {"=SUM(B13:B8)", 1, 0, "=SUM(B9:B14)"},
        {"=SUM($B:AG)", 0, -32, "=SUM(A:$B)"},
        {"=SUM(A$5:A9)", 10, 0, "=SUM(A$5:A19)"},
        {"=SUM(A$5:A9)", -6, 0, "=SUM(A3:A$5)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShiftFormula(QString::fromUtf8(c.formula), c.dRows, c.dCols), QString::fromUtf8(c.expected))
            << c.formula;
}

TEST(FormulaRefs, InsertAndDeleteMoveReferences)
{
    auto change = [](bool rows, int at, int count, int band1 = 0, int band2 = 0) {
        TStructureChange ch;
        ch.sheet = QStringLiteral("Report");
        ch.rows = rows;
        ch.at = at;
        ch.count = count;
        ch.band1 = band1;
        ch.band2 = band2;
        return ch;
    };
    const QString own = QStringLiteral("Report");
    const struct { const char *formula; TStructureChange change; const char *expected; } cases[] = {
        // Inserting rows: absolute and relative references both move; a range grows.
        {"=A5+$A$5+A3", change(true, 4, 2), "=A7+$A$7+A3"},
        {"=SUM(A3:A6)", change(true, 4, 2), "=SUM(A3:A8)"},
        {"=SUM(A4:A6)", change(true, 4, 2), "=SUM(A6:A8)"},
        // Deleting rows: references into them become #REF!, ranges shrink.
        {"=A5+A9", change(true, 5, -2), "=#REF!+A7"},
        {"=SUM(A3:A8)", change(true, 5, -2), "=SUM(A3:A6)"},
        {"=SUM(A5:A6)", change(true, 5, -2), "=SUM(#REF!)"},
        // A range written in reverse is the same range, stored forward.
        {"=SUM(B8:B13)", change(true, 5, -5), "=SUM(B5:B8)"},
        {"=SUM(B13:B8)", change(true, 5, -5), "=SUM(B5:B8)"},
        {"=SUM($B$13:B8)", change(true, 5, -5), "=SUM($B5:B$8)"},  // each axis in order
        {"=SUM(F1:C2)", change(false, 4, -2), "=SUM(C1:D2)"},
        {"=SUM(3:1)", change(true, 2, 1), "=SUM(1:4)"},
        // Columns.
        {"=SUM(E12:F12)+G1", change(false, 6, 3), "=SUM(E12:I12)+J1"},
        {"=J1+K1", change(false, 10, -1), "=#REF!+J1"},
        {"=SUM(E:G)", change(false, 6, 1), "=SUM(E:H)"},
        // References to other sheets stay; qualified references to this one move.
        {"=Other!A5+Report!A5", change(true, 1, 1), "=Other!A5+Report!A6"},
        // A shift inside a band of rows moves only references lying in it.
        {"=K2+K9", change(false, 10, -1, 1, 5), "=J2+K9"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AdjustFormula(QString::fromUtf8(c.formula), own, c.change), QString::fromUtf8(c.expected))
            << c.formula;
    // A formula on another sheet follows only qualified references.
    EXPECT_EQ(AdjustFormula(QStringLiteral("=A5+Report!A5"), QStringLiteral("Other"), change(true, 1, 1)),
              QStringLiteral("=A5+Report!A6"));
}
