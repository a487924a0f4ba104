#pragma once
// The demo generators' random numbers and value forms: the same seed gives the
// same numbers on every platform, money is rounded to kopecks, quantities to
// thousandths, and moments are written as the schema's date texts.

#include <QDate>
#include <QString>
#include <QTime>

#include <array>
#include <cmath>
#include <cstddef>

// SplitMix64: small, fast and the same on every platform.
class TDemoRandom {
public:
    explicit TDemoRandom(quint64 seed) : m_state(seed) {}
    quint64 Next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int Below(int n) { return n <= 0 ? 0 : int(Next() % quint64(n)); }
    double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Between(double a, double b) { return a + (b - a) * Unit(); }
    bool Chance(double p) { return Unit() < p; }
    template <typename T, size_t N>
    const T &Pick(const std::array<T, N> &items) { return items[size_t(Below(int(N)))]; }

private:
    quint64 m_state;
};

inline double DemoRound2(double v) { return std::round(v * 100.0) / 100.0; }
inline double DemoRound3(double v) { return std::round(v * 1000.0) / 1000.0; }

// "YYYY-MM-DD HH:MM:SS" of a day and the seconds after its midnight.
inline QString DemoDateText(const QDate &day, int seconds = 0)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
           + QTime(0, 0).addSecs(seconds).toString(QStringLiteral("HH:mm:ss"));
}
