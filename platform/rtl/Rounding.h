#pragma once
// Decimal rounding of binary floating-point results. The database's numbers
// are decimal: a sum of amounts is exact to the cents, and a value shown to a
// user never carries the binary noise of a sum (994062.969999999,
// -3.5527136788005e-15).

// The value rounded to `decimals` decimal places, the scale of the column it
// belongs to (2 for money, 3 for quantities): for sums computed in C++.
double RoundToScale(double value, int decimals);
