/*
 * Derives a symbol's price step and rounds prices to its digits; for example, 5 digits give a
 * point of 0.00001.
 */
#include "marketrecords.h"

#include <cmath>

double SymbolSpec::point() const
{
    return std::pow(10.0, -digits);
}

double SymbolSpec::roundPrice(double price) const
{
    const double scale = std::pow(10.0, digits);
    return std::round(price * scale) / scale;
}
