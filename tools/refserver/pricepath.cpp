/*
 * Gives a repeatable price for any second from a key built from the seed and the symbol name. At
 * each of ten time scales, the two pseudo-random knots around the time are blended with a
 * smoothstep curve, and the weighted sum forms a log offset. The price is the base price times
 * exp(volatility × offset), and since no state is kept, times can be queried in any order.
 */
#include "pricepath.h"

#include <cmath>

namespace {

struct Scale
{
    qint64 seconds;
    double amplitude; // of the log price
};

// The amplitudes sum to 0.07031. Knots lie in [-1, 1), so at volatility 1 the price stays within
// about 7.3% of the base price, since exp(0.07031) is 1.0728.
const Scale kScales[] = {
    {15, 0.00006},
    {60, 0.00010},
    {300, 0.00020},
    {900, 0.00035},
    {3600, 0.00070},
    {14400, 0.0014},
    {86400, 0.0035},
    {604800, 0.0080},
    {2592000, 0.016},
    {31536000, 0.040},
};

quint64 mix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A stable hash of the name: the history must not change between runs.
quint64 nameHash(const QString &name)
{
    quint64 h = 1469598103934665603ull;
    for (const char c : name.toUtf8()) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

// Mixing the seed and XOR-ing in the name hash gives each symbol its own path under one seed.
PricePath::PricePath(quint64 seed, const QString &symbol, double basePrice, double volatility)
    : m_key(mix(seed) ^ nameHash(symbol))
    , m_basePrice(basePrice)
    , m_volatility(volatility)
{
}

double PricePath::knot(int scale, qint64 index) const
{
    const quint64 h = mix(m_key ^ mix(static_cast<quint64>(scale) * 0xD1B54A32D192ED03ull
                                      ^ static_cast<quint64>(index)));
    // The top bits of the hash become a fraction in [0, 1), which is then stretched to [-1, 1).
    return (static_cast<double>(h >> 11) * (1.0 / 9007199254740992.0)) * 2.0 - 1.0;
}

double PricePath::at(qint64 time) const
{
    double logOffset = 0.0;
    int scale = 0;
    for (const Scale &s : kScales) {
        const qint64 index = floorDiv(time, s.seconds);
        const double frac = static_cast<double>(time - index * s.seconds) / static_cast<double>(s.seconds);
        // Smoothstep weight 3f² - 2f³, flat at both knots: f = 0.25 gives 0.15625 and f = 0.5
        // gives 0.5.
        const double w = frac * frac * (3.0 - 2.0 * frac);
        const double a = knot(scale, index);
        const double b = knot(scale, index + 1);
        logOffset += s.amplitude * (a + (b - a) * w);
        ++scale;
    }
    return m_basePrice * std::exp(m_volatility * logOffset);
}
