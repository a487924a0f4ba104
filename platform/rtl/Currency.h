#pragma once
// TCurrency: an exact money amount, a signed 64-bit count of ten-thousandths
// (four decimals), for sums that must add up to the kopeck.

#include <QMetaType>
#include <QtGlobal>

#include <compare>

struct TCurrency {
    qint64 Value = 0; // ten-thousandths

    static constexpr qint64 Scale = 10000;

    // Rounds to four decimals, half away from zero. Raises EConvertError for
    // NaN, infinity and values out of range.
    static TCurrency FromDouble(double value);
    static constexpr TCurrency FromRaw(qint64 tenThousandths) { return TCurrency{tenThousandths}; }
    static constexpr TCurrency FromUnits(qint64 units) { return TCurrency{units * Scale}; }

    double ToDouble() const { return double(Value) / double(Scale); }

    friend constexpr bool operator==(TCurrency, TCurrency) = default;
    friend constexpr auto operator<=>(TCurrency, TCurrency) = default;

    constexpr TCurrency operator-() const { return TCurrency{-Value}; }
    friend constexpr TCurrency operator+(TCurrency a, TCurrency b) { return TCurrency{a.Value + b.Value}; }
    friend constexpr TCurrency operator-(TCurrency a, TCurrency b) { return TCurrency{a.Value - b.Value}; }
    friend constexpr TCurrency operator*(TCurrency a, qint64 n) { return TCurrency{a.Value * n}; }
    constexpr TCurrency &operator+=(TCurrency b) { Value += b.Value; return *this; }
    constexpr TCurrency &operator-=(TCurrency b) { Value -= b.Value; return *this; }
};

Q_DECLARE_METATYPE(TCurrency)
