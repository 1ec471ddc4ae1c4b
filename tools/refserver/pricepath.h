#pragma once

#include <QString>
#include <QtGlobal>

// The seeded price history of one symbol: a mid price for every UTC second,
// computed on its own (no state, no walk from an origin), so that any range of
// bars can be drawn in any order and two runs with one seed agree.
// Smoothed random knots at scales from seconds to a year, with amplitudes that
// grow with the scale, give the path the look of a random walk.
class PricePath
{
public:
    PricePath() = default;
    PricePath(quint64 seed, const QString &symbol, double basePrice, double volatility);

    double at(qint64 time) const;

private:
    double knot(int scale, qint64 index) const;

    quint64 m_key = 0;
    double m_basePrice = 1.0;
    double m_volatility = 1.0;
};
