#pragma once
// Decimal rounding of binary floating-point results. The database's numbers
// are decimal: a sum of amounts is exact to the cents, and a value shown to a
// user never carries the binary noise of a sum (994062.969999999,
// -3.5527136788005e-15).

// The value rounded to `decimals` decimal places, the scale of the column it
// belongs to (2 for money, 3 for quantities): for sums computed in C++.
double RoundToScale(double value, int decimals);

// The value rounded to `digits` significant decimal digits: what a cell or a
// text shows of a computed number (994062.97, 21926146.82). Zero, infinities
// and NaN stay as they are.
double RoundSignificant(double value, int digits = 12);

// A sum rounded to `digits` significant digits of its largest term: what the
// terms' own precision can tell. Decimal terms that cancel give 0, not
// -3.5527136788005e-15 (10.1 + 20.2 - 30.3).
double RoundSumToItsTerms(double sum, double largestTerm, int digits = 12);
