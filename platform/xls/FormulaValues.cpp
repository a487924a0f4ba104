/*
 * Works out the numeric result of a formula on one sheet when it stays inside the small grammar
 * below, and gives no value otherwise. Evaluate strips the leading "=" and runs a TFormulaParser,
 * whose Expr, Term and Factor descend through the text and call back into Operand and RangeSum for
 * each reference. Formula cells met there go through ValueAt, which evaluates them in turn and
 * keeps each outcome in m_known. The memo, the nesting count and the cell budget belong to the
 * TFormulaValues object, so they span every call made on it. Any failure at any depth comes back
 * up as an empty optional.
 */
#include "xls/FormulaValues.h"

#include "xls/CellAddress.h"
#include "xls/DecimalSum.h"
#include "xls/Workbook.h"
#include "xls/Worksheet.h"

#include <cmath>
#include <initializer_list>

namespace {

// Sums and differences of the decimals the terms read as: =A1+A2 and
// =SUM(...) store 0.3 for 0.1 and 0.2, as a spreadsheet shows it, not the
// binary noise of their sum.
double DecimalTotal(std::initializer_list<double> terms)
{
    // Every term is fed to TDecimalSum, and the total is rounded to the count of decimals it
    // reports; Sum and RangeSum close the same way.
    TDecimalSum total;
    for (const double term : terms)
        total.Add(term);
    return total.Rounded(total.Decimals());
}

// The row goes in the high 32 bits and the column in the low 32; casting through uint32_t keeps a
// negative column from sign-extending over the row half. Row 3, column 2 gives 0x0000000300000002.
uint64_t Key(int row, int col)
{
    return (uint64_t(uint32_t(row)) << 32) | uint32_t(col);
}

// ASCII letters only, of either case; any other letter ends a column name.
bool IsLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Overflow to infinity and NaN become no value, so 1e308*10 leaves the cell without a stored
// result.
std::optional<double> Finite(double value)
{
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

} // namespace

// Recursive descent over one formula text:
//   expr   := term (("+" | "-") term)*
//   term   := factor (("*" | "/") factor)*
//   factor := ("+" | "-") factor | number | cell | "SUM(" args ")" | "(" expr ")"
//   args   := arg ("," arg)*     arg := cell ":" cell | expr
class TFormulaParser {
public:
    // Both members are references, so the text must outlive the parser; the local copy in Evaluate
    // does.
    TFormulaParser(TFormulaValues &values, const QString &text) : m_values(values), m_text(text) {}

    std::optional<double> Run()
    {
        // The whole text must be used up: "A1 B2" parses A1 and stops before B2, so the formula
        // gives no value.
        const std::optional<double> value = Expr();
        SkipBlanks();
        if (!value || m_at != m_text.size())
            return std::nullopt;
        return value;
    }

private:
    // Only the space character is skipped; a tab or line break stops the parse, and Run then fails
    // on the unused text.
    void SkipBlanks()
    {
        while (m_at < m_text.size() && m_text[m_at] == u' ')
            ++m_at;
    }

    // On a mismatch the position stays after the skipped blanks, which does no harm because every
    // reader skips them first anyway.
    bool Take(QChar c)
    {
        SkipBlanks();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    std::optional<double> Expr()
    {
        // Each pass folds one more term into the running value, so 5-2-1 reads (5-2)-1 = 2; a
        // failed term ends the loop with no value.
        std::optional<double> value = Term();
        while (value) {
            if (Take(u'+')) {
                const std::optional<double> right = Term();
                // Sums go through DecimalTotal, so 0.1+0.2 becomes 0.3; subtraction adds the
                // negated right term the same way.
                value = right ? Finite(DecimalTotal({*value, *right})) : std::nullopt;
            } else if (Take(u'-')) {
                const std::optional<double> right = Term();
                value = right ? Finite(DecimalTotal({*value, -*right})) : std::nullopt;
            } else {
                break;
            }
        }
        return value;
    }

    std::optional<double> Term()
    {
        std::optional<double> value = Factor();
        while (value) {
            if (Take(u'*')) {
                const std::optional<double> right = Factor();
                // Products and quotients stay plain binary arithmetic, with no decimal rounding.
                value = right ? Finite(*value * *right) : std::nullopt;
            } else if (Take(u'/')) {
                const std::optional<double> right = Factor();
                // A zero divisor gives no value rather than an infinity.
                value = right && *right != 0 ? Finite(*value / *right) : std::nullopt;
            } else {
                break;
            }
        }
        return value;
    }

    std::optional<double> Factor()
    {
        // Every parenthesis and unary sign passes through here once, so nesting deeper than 200 of
        // them fails instead of exhausting the stack.
        if (++m_depth > 200)
            return std::nullopt;
        const std::optional<double> value = FactorBody();
        --m_depth;
        return value;
    }

    std::optional<double> FactorBody()
    {
        // A unary sign applies to the next factor only, so -2*3 is (-2)*3 and "--5" is 5.
        if (Take(u'-')) {
            const std::optional<double> value = Factor();
            return value ? std::optional<double>(-*value) : std::nullopt;
        }
        if (Take(u'+'))
            return Factor();
        if (Take(u'(')) {
            const std::optional<double> value = Expr();
            return value && Take(u')') ? value : std::nullopt;
        }
        SkipBlanks();
        if (m_at >= m_text.size())
            return std::nullopt;
        // A number may start with a dot, so ".5" is read as 0.5.
        if (IsDigit(m_text[m_at]) || m_text[m_at] == u'.')
            return Number();
        // The parenthesis must follow SUM directly, in any case: "sum(1)" works, while "SUM (1)"
        // falls to Cell, finds no digits after the letters, and fails.
        if (m_text.mid(m_at, 4).compare(u"SUM(", Qt::CaseInsensitive) == 0) {
            m_at += 4;
            return Sum();
        }
        TCellRef cell;
        if (!Cell(cell))
            return std::nullopt;
        // A lone reference in arithmetic goes through Operand, where a text or error cell makes
        // the whole formula fail.
        return m_values.Operand(cell.row, cell.col);
    }

    std::optional<double> Number()
    {
        const qsizetype start = m_at;
        while (m_at < m_text.size() && (IsDigit(m_text[m_at]) || m_text[m_at] == u'.'))
            ++m_at;
        if (m_at < m_text.size() && (m_text[m_at] == u'E' || m_text[m_at] == u'e')) {
            ++m_at;
            if (m_at < m_text.size() && (m_text[m_at] == u'+' || m_text[m_at] == u'-'))
                ++m_at;
            while (m_at < m_text.size() && IsDigit(m_text[m_at]))
                ++m_at;
        }
        bool ok = false;
        const double value = m_text.mid(start, m_at - start).toDouble(&ok);   // invariant form
        return ok ? Finite(value) : std::nullopt;
    }

    // A cell of this sheet: optional "$", letters, optional "$", digits, and
    // not followed by what would make it a name, a function or another sheet.
    bool Cell(TCellRef &cell)
    {
        // The scan runs on a local position and moves m_at only on success, so a failed attempt
        // leaves the parser where it was, apart from skipped blanks.
        SkipBlanks();
        qsizetype at = m_at;
        if (at < m_text.size() && m_text[at] == u'$')
            ++at;
        const qsizetype lettersStart = at;
        while (at < m_text.size() && IsLetter(m_text[at]))
            ++at;
        const QString letters = m_text.mid(lettersStart, at - lettersStart);
        if (at < m_text.size() && m_text[at] == u'$')
            ++at;
        const qsizetype digitsStart = at;
        while (at < m_text.size() && IsDigit(m_text[at]))
            ++at;
        // No digits means no cell, and more than seven digits are refused before toInt, which
        // keeps the row within int.
        if (at == digitsStart || at - digitsStart > 7)
            return false;
        // A reference must end here: "LOG10(" is followed by "(", "Sheet1!A1" by "!" after
        // "Sheet1", and "A1B" by a letter, so none of them is taken as a cell.
        if (at < m_text.size() && (IsLetter(m_text[at]) || m_text[at] == u'_' || m_text[at] == u'!'
                                   || m_text[at] == u'(' || m_text[at] == u'.'))
            return false;
        const int col = ColumnNumber(letters);
        const int row = m_text.mid(digitsStart, at - digitsStart).toInt();
        // Column and row must both be at least 1, and the row no more than XlsMaxRows.
        if (col < 1 || row < 1 || row > XlsMaxRows)
            return false;
        cell = {row, col};
        m_at = at;
        return true;
    }

    std::optional<double> Sum()
    {
        // At least one argument is required: "SUM()" fails, since an empty argument is neither a
        // reference nor an expression.
        TDecimalSum total;
        do {
            const std::optional<double> arg = SumArgument();
            if (!arg)
                return std::nullopt;
            total.Add(*arg);
        } while (Take(u','));
        if (!Take(u')'))
            return std::nullopt;
        return Finite(total.Rounded(total.Decimals()));
    }

    // A range or a lone reference sums what it holds (texts and Booleans
    // skipped); any other argument is an expression.
    std::optional<double> SumArgument()
    {
        // A reference is tried first and counts as a range or lone reference only when ",", ")" or
        // the end follows it. Otherwise a lone cell is rewound and read as an expression, so
        // "SUM(A1*2)" gives A1 times 2, while a range with more after it, as in "A1:B2+1", fails.
        const qsizetype start = m_at;
        TCellRef first;
        if (Cell(first)) {
            TCellRef last = first;
            const bool range = Take(u':');
            if (range && !Cell(last))
                return std::nullopt;
            SkipBlanks();
            // Corners are put in order, so B5:A1 sums the same cells as A1:B5. A lone reference
            // also goes through RangeSum, so SUM(A1) on a text cell gives 0 where =A1+0 gives no
            // value.
            if (m_at >= m_text.size() || m_text[m_at] == u',' || m_text[m_at] == u')')
                return m_values.RangeSum(std::min(first.row, last.row), std::min(first.col, last.col),
                                         std::max(first.row, last.row), std::max(first.col, last.col));
            if (range)
                return std::nullopt;
            m_at = start;
        }
        return Expr();
    }

    TFormulaValues &m_values;
    const QString &m_text;
    qsizetype m_at = 0;
    int m_depth = 0;
};

// The row and column counts are read once here, and RangeSum clamps to them for the life of this
// object.
TFormulaValues::TFormulaValues(const TWorksheet &sheet)
    : m_sheet(sheet), m_rowCount(sheet.RowCount()), m_columnCount(sheet.ColumnCount())
{
}

std::optional<double> TFormulaValues::Evaluate(const QString &formula)
{
    // Only one leading "=" is removed.
    const QString text = formula.startsWith(u'=') ? formula.mid(1) : formula;
    return TFormulaParser(*this, text).Run();
}

std::optional<double> TFormulaValues::ValueAt(int row, int col)
{
    // Non-formula cells give no value here; Operand and RangeSum read those themselves.
    if (m_sheet.Kind(row, col) != TCellKind::Formula)
        return std::nullopt;
    const uint64_t key = Key(row, col);
    const auto found = m_known.find(key);
    if (found != m_known.end()) {
        // A cell met again while its own value is being told: circular.
        if (found->second.state != TState::Known)
            return std::nullopt;
        // Only Known entries get here; an Unknown one, whose evaluation failed earlier, is refused
        // above without being retried.
        return found->second.value;
    }
    // Cells are told in sheet order, so references to cells above are known
    // already; a long chain the other way is left to the reader.
    if (m_nesting >= 500)
        return std::nullopt;
    // The Busy entry goes in before evaluating, so a reference back to this cell during its own
    // evaluation is seen as circular.
    m_known.emplace(key, TEntry{});
    ++m_nesting;
    const std::optional<double> value = Evaluate(m_sheet.Formula(row, col));
    --m_nesting;
    // The entry is looked up again after the nested evaluation and marked Known or Unknown; a
    // failed cell keeps value 0.
    TEntry &entry = m_known[key];
    entry.state = value ? TState::Known : TState::Unknown;
    entry.value = value.value_or(0);
    return value;
}

std::optional<double> TFormulaValues::Operand(int row, int col)
{
    // Each reference costs one cell of the budget, even one that then gives no value.
    if (!Spend(1))
        return std::nullopt;
    switch (m_sheet.Kind(row, col)) {
    case TCellKind::Empty:
        return 0.0;
    case TCellKind::Number:
        return m_sheet.Value(row, col).toDouble();
    case TCellKind::Date:
        // Dates enter arithmetic through DateTimeToSerial.
        return DateTimeToSerial(m_sheet.Value(row, col).toDateTime());
    case TCellKind::Boolean:
        return m_sheet.Value(row, col).toBool() ? 1.0 : 0.0;
    case TCellKind::Formula:
        return ValueAt(row, col);
    case TCellKind::Text:
    case TCellKind::Error:
        break;
    }
    return std::nullopt;
}

std::optional<double> TFormulaValues::RangeSum(int row1, int col1, int row2, int col2)
{
    // Only the cells the sheet holds are looked at.
    row2 = std::min(row2, m_rowCount);
    col2 = std::min(col2, m_columnCount);
    // After clamping, a range reaching past the held area costs only the held cells; a range
    // wholly outside it gives 0 and spends nothing.
    if (row2 < row1 || col2 < col1)
        return 0.0;
    // The product is taken in 64 bits, so a wide range cannot overflow int before the budget
    // check.
    if (!Spend(int64_t(row2 - row1 + 1) * (col2 - col1 + 1)))
        return std::nullopt;
    TDecimalSum total;
    for (int row = row1; row <= row2; ++row)
        for (int col = col1; col <= col2; ++col) {
            // An error cell, or a formula cell without a value, makes the whole sum fail; texts,
            // Booleans and empty cells fall to the default branch and are skipped.
            switch (m_sheet.Kind(row, col)) {
            case TCellKind::Number:
                total.Add(m_sheet.Value(row, col).toDouble());
                break;
            case TCellKind::Date:
                total.Add(DateTimeToSerial(m_sheet.Value(row, col).toDateTime()));
                break;
            case TCellKind::Formula: {
                const std::optional<double> value = ValueAt(row, col);
                if (!value)
                    return std::nullopt;
                total.Add(*value);
                break;
            }
            case TCellKind::Error:
                return std::nullopt;
            default:
                break;
            }
        }
    return Finite(total.Rounded(total.Decimals()));
}

bool TFormulaValues::Spend(int64_t cells)
{
    // The budget is lowered before the check, so after one request too many it stays negative, and
    // every later Operand and RangeSum on this object fails.
    m_budget -= cells;
    return m_budget >= 0;
}
