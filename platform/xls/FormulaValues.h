#pragma once
// Values of the formulas of one sheet, for the results a saved file stores
// beside each formula. The workbook model does not calculate, and a
// spreadsheet that opens a file trusts the stored results (LibreOffice does
// not recalculate an .xlsx by default), so the writer stores what the
// formula gives wherever it can be told here, and no result at all where it
// cannot, which makes the reader calculate that cell.
//
// Told here: numbers, references to cells of the same sheet ("B7", "$B$7"),
// + - * / with unary signs and parentheses, and SUM over ranges, references
// and such expressions, as reports use them. Anything else (other
// functions, other sheets, texts in arithmetic, errors, division by zero,
// circular references) gives no value.

#include <QString>

#include <cstdint>
#include <optional>
#include <unordered_map>

class TWorksheet;

class TFormulaValues {
public:
    explicit TFormulaValues(const TWorksheet &sheet);

    // The value of the formula cell at row, col; none when not told here.
    std::optional<double> ValueAt(int row, int col);
    // The value of a formula text ("=..." or without "=") on this sheet.
    std::optional<double> Evaluate(const QString &formula);

private:
    friend class TFormulaParser;
    enum class TState : uint8_t { Busy, Known, Unknown };
    struct TEntry {
        TState state = TState::Busy;
        double value = 0;
    };

    // A cell as an operand of arithmetic: empty 0, Boolean 1 or 0.
    std::optional<double> Operand(int row, int col);
    // A range inside SUM: numbers and formula values count, the rest is skipped.
    std::optional<double> RangeSum(int row1, int col1, int row2, int col2);
    bool Spend(int64_t cells);

    const TWorksheet &m_sheet;
    const int m_rowCount;
    const int m_columnCount;
    std::unordered_map<uint64_t, TEntry> m_known;
    int m_nesting = 0;   // formula cells being told inside one another
    int64_t m_budget = 20'000'000;   // cells looked at per sheet before giving up
};
