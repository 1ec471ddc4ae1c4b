/*
 * Builds the fixed symbol list once, from a static table. Each row becomes a SymbolSpec, appended
 * in table order, and its name goes into a hash so that indexOf() maps names back to positions.
 * usdConversionSymbol() uses that lookup to find the pair that prices a currency in dollars.
 */
#include "symbolcatalogue.h"

namespace {

// One column per SymbolSpec field. Volumes are integers that the trade book divides by 10000 to
// get lots, so a minVolume of 100 is 0.01 lot. Commission and swaps are given per lot.
struct Row
{
    const char *name;
    const char *description;
    const char *path;
    int digits;
    double contractSize;
    qint64 minVolume;
    qint64 maxVolume;
    qint64 stepVolume;
    double basePrice;
    int spreadPoints;
    double volatility;
    double commissionPerLot;
    double swapLongPerLot;
    double swapShortPerLot;
};

// These group paths hold a single backslash between levels; the doubled one is only the C++
// escape.
const char kMajors[] = "Forex\\Majors";
const char kCrosses[] = "Forex\\Crosses";
const char kMetals[] = "Metals";
const char kIndices[] = "Indices";

// Base prices anchor the seeded history; spreads in points of the last digit.
const Row kRows[] = {
    {"EURUSD", "Euro vs US Dollar", kMajors, 5, 100000, 100, 500000, 100, 1.08500, 10, 1.0, 3.5, -6.9, 1.2},
    {"GBPUSD", "Great Britain Pound vs US Dollar", kMajors, 5, 100000, 100, 500000, 100, 1.26500, 12, 1.1, 3.5, -5.1, 0.4},
    {"USDJPY", "US Dollar vs Japanese Yen", kMajors, 3, 100000, 100, 500000, 100, 149.500, 12, 1.0, 3.5, 14.8, -24.3},
    {"USDCHF", "US Dollar vs Swiss Franc", kMajors, 5, 100000, 100, 500000, 100, 0.88000, 14, 1.0, 3.5, 7.2, -13.6},
    {"USDCAD", "US Dollar vs Canadian Dollar", kMajors, 5, 100000, 100, 500000, 100, 1.35500, 15, 0.9, 3.5, 1.9, -7.8},
    {"AUDUSD", "Australian Dollar vs US Dollar", kMajors, 5, 100000, 100, 500000, 100, 0.65500, 12, 1.1, 3.5, -3.1, -0.9},
    {"NZDUSD", "New Zealand Dollar vs US Dollar", kMajors, 5, 100000, 100, 500000, 100, 0.60500, 15, 1.1, 3.5, -1.8, -1.6},
    {"EURGBP", "Euro vs Great Britain Pound", kCrosses, 5, 100000, 100, 500000, 100, 0.85800, 15, 0.7, 3.5, -5.9, 0.8},
    {"EURJPY", "Euro vs Japanese Yen", kCrosses, 3, 100000, 100, 500000, 100, 162.200, 18, 1.2, 3.5, 9.6, -20.1},
    {"GBPJPY", "Great Britain Pound vs Japanese Yen", kCrosses, 3, 100000, 100, 500000, 100, 189.100, 25, 1.3, 3.5, 12.4, -26.0},
    {"EURCHF", "Euro vs Swiss Franc", kCrosses, 5, 100000, 100, 500000, 100, 0.95500, 18, 0.8, 3.5, 1.1, -8.3},
    {"AUDJPY", "Australian Dollar vs Japanese Yen", kCrosses, 3, 100000, 100, 500000, 100, 97.900, 18, 1.3, 3.5, 6.6, -15.4},
    {"EURAUD", "Euro vs Australian Dollar", kCrosses, 5, 100000, 100, 500000, 100, 1.65600, 22, 1.0, 3.5, -9.7, 2.5},
    {"GBPCHF", "Great Britain Pound vs Swiss Franc", kCrosses, 5, 100000, 100, 500000, 100, 1.11300, 22, 1.0, 3.5, 0.6, -9.9},
    {"CADJPY", "Canadian Dollar vs Japanese Yen", kCrosses, 3, 100000, 100, 500000, 100, 110.300, 20, 1.2, 3.5, 8.1, -17.2},
    {"AUDCAD", "Australian Dollar vs Canadian Dollar", kCrosses, 5, 100000, 100, 500000, 100, 0.88700, 20, 0.9, 3.5, -2.4, -2.7},
    {"AUDNZD", "Australian Dollar vs New Zealand Dollar", kCrosses, 5, 100000, 100, 500000, 100, 1.08300, 22, 0.7, 3.5, -4.2, -1.0},
    {"EURCAD", "Euro vs Canadian Dollar", kCrosses, 5, 100000, 100, 500000, 100, 1.47000, 22, 0.9, 3.5, -8.1, 1.4},
    {"XAUUSD", "Gold vs US Dollar", kMetals, 2, 100, 100, 200000, 100, 2030.00, 30, 1.8, 5.0, -21.0, 9.5},
    {"XAGUSD", "Silver vs US Dollar", kMetals, 3, 5000, 100, 200000, 100, 23.100, 25, 2.5, 5.0, -8.0, 2.9},
    {"US500", "US Stock Index 500 Cash", kIndices, 2, 10, 1000, 1000000, 1000, 4950.00, 50, 1.5, 0.0, -1.2, -0.4},
};

} // namespace

// Copies every row into a spec. Names, descriptions and paths are read as Latin-1, which covers
// the plain ASCII text in the table.
SymbolCatalogue::SymbolCatalogue()
{
    for (const Row &row : kRows) {
        SymbolSpec spec;
        spec.name = QString::fromLatin1(row.name);
        spec.description = QString::fromLatin1(row.description);
        spec.path = QString::fromLatin1(row.path);
        // Six-letter FX and metal names split into base and quote currency;
        // the index is quoted in dollars.
        if (spec.name.size() == 6) {
            // A six-letter name such as XAUUSD splits into XAU and USD. US500 has five letters, so
            // it takes the other branch: its base currency is its own name and its quote currency
            // is USD.
            spec.baseCurrency = spec.name.left(3);
            spec.quoteCurrency = spec.name.mid(3);
        } else {
            spec.baseCurrency = spec.name;
            spec.quoteCurrency = QStringLiteral("USD");
        }
        spec.digits = row.digits;
        spec.contractSize = row.contractSize;
        spec.minVolume = row.minVolume;
        spec.maxVolume = row.maxVolume;
        spec.stepVolume = row.stepVolume;
        spec.basePrice = row.basePrice;
        spec.spreadPoints = row.spreadPoints;
        spec.volatility = row.volatility;
        spec.commissionPerLot = row.commissionPerLot;
        spec.swapLongPerLot = row.swapLongPerLot;
        spec.swapShortPerLot = row.swapShortPerLot;
        // The index recorded is the position before the append, so indexOf() agrees with at(). If
        // a name appeared twice, the hash would point at the later row.
        m_index.insert(spec.name, m_symbols.size());
        m_symbols.append(spec);
    }
}

// Prefers the direct pair: GBP finds GBPUSD. CHF has no CHFUSD, so USDCHF is found with inverted
// set. For US500, neither US500USD nor USDUS500 exists, so the result is -1 with inverted left
// false.
int SymbolCatalogue::usdConversionSymbol(const QString &currency, bool *inverted) const
{
    *inverted = false;
    const QString usd = QStringLiteral("USD");
    if (currency == usd)
        return -1;
    int index = indexOf(currency + usd);
    if (index >= 0)
        return index;
    index = indexOf(usd + currency);
    if (index >= 0)
        *inverted = true;
    return index;
}
