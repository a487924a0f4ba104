#pragma once
// The exact sum of numbers taken as the decimals they read as: each term is
// the shortest text that reads back as its double (0.1 is one tenth, not the
// binary fraction nearest to it), so adding 0.1 and 0.2 gives 0.3 and a long
// column of kopecks loses none. The sum is rounded once, at the end, to the
// scale its column has. Terms of more than 18 decimals, or sums beyond 38
// digits, fall back to a compensated binary sum.

#include <cstdint>

// One term as a decimal: `units` at 10^-decimals (0.05 is 5 at 2).
struct TDecimalTerm {
    double value = 0;
    __int128 units = 0;
    int decimals = 0;   // of the shortest text; may exceed what `units` holds
    bool exact = false; // `units` holds the term
    // The decimal reading of a finite double.
    static TDecimalTerm Of(double value);
};

class TDecimalSum {
public:
    // The most decimals a sum keeps exactly.
    static constexpr int MaxExactDecimals = 18;

    void Add(const TDecimalTerm &term);
    void Add(double value) { Add(TDecimalTerm::Of(value)); }
    void Clear() { *this = TDecimalSum(); }
    bool Empty() const { return m_count == 0; }
    // The most decimals among the terms' shortest texts (0 with no term).
    int Decimals() const { return m_decimals; }
    // The sum rounded half away from zero to `decimals` places, as the
    // double nearest to that decimal.
    double Rounded(int decimals) const;

private:
    void LoseExactness() { m_exact = false; }

    __int128 m_units = 0;   // the sum at 10^-m_scale, while m_exact
    int m_scale = 0;
    bool m_exact = true;
    // The binary sum with its compensation (Neumaier), for the fallback.
    double m_binary = 0;
    double m_compensation = 0;
    int m_decimals = 0;
    int64_t m_count = 0;
};
