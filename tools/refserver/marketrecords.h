#pragma once

#include <QString>
#include <QtGlobal>

// Value records of the simulated market. Volumes are in ten-thousandths of a
// lot, as they travel on the wire; times are UTC seconds unless named Ms.

struct SymbolSpec
{
    QString name;
    QString description;
    QString path;
    QString baseCurrency;
    QString quoteCurrency;
    int digits = 5;
    double contractSize = 100000.0;
    qint64 minVolume = 100;
    qint64 maxVolume = 500000;
    qint64 stepVolume = 100;
    double basePrice = 1.0;
    int spreadPoints = 10;
    double volatility = 1.0;       // scale of the relative moves of the walk
    double commissionPerLot = 0.0; // account money per lot and deal, charged as a negative amount
    double swapLongPerLot = 0.0;   // account money per lot and rollover
    double swapShortPerLot = 0.0;

    double point() const;
    double roundPrice(double price) const;
};

struct Quote
{
    qint64 timeMs = 0;
    double bid = 0.0;
    double ask = 0.0;
    double bidHigh = 0.0;
    double bidLow = 0.0;
    double askHigh = 0.0;
    double askLow = 0.0;
    qint64 volume = 0;
};

struct Bar
{
    qint64 time = 0;
    double open = 0.0;
    double high = 0.0;
    double low = 0.0;
    double close = 0.0;
};
