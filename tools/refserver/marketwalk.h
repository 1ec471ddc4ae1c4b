#pragma once

#include "marketrecords.h"
#include "pricepath.h"

#include <QMap>
#include <QRandomGenerator>
#include <QVector>

class SymbolCatalogue;

// The market of the reference server. Before the start minute every price
// comes from the seeded history of each symbol; from it on a random walk moves
// the symbols in turn, starting at the history's last price, and its bids are
// kept as one-minute bars, so that chart history and live ticks agree.
class MarketWalk
{
public:
    // Periods at or above this count in calendar months.
    static constexpr int kMonthlyPeriod = 40000;
    // A reply never holds more bars than this; the newest ones are kept.
    static constexpr int kMaxBarsPerReply = 50000;

    MarketWalk(const SymbolCatalogue &catalogue, quint64 seed, qint64 startMs, int utcOffsetSeconds);

    const SymbolCatalogue &catalogue() const { return m_catalogue; }
    const Quote &quote(int symbol) const { return m_states.at(symbol).quote; }

    // Moves the next symbol in turn to `nowMs`; returns the symbol's index.
    int step(qint64 nowMs);

    // Bid bars of `period` minutes whose start lies in [bucket of `from`, `to`];
    // `to` below 0 means up to `now`. Oldest bar first.
    QVector<Bar> bars(int symbol, int period, qint64 from, qint64 to, qint64 now) const;

    // US dollars per unit of `currency` at the current prices.
    double usdPerUnit(const QString &currency) const;

    // The seeded history's bid at `time`, for times before the live start.
    double historyBid(int symbol, qint64 time) const;
    qint64 liveStart() const { return m_liveStart; }

private:
    struct SymbolState
    {
        PricePath path;
        double mid = 0.0;
        qint64 lastMs = 0;
        qint64 serverDay = 0;
        Quote quote;
        QMap<qint64, Bar> minutes; // live bars by minute start
    };

    bool buildBar(int symbol, qint64 start, qint64 end, Bar *bar) const;
    void requote(int symbol, qint64 nowMs);
    double gaussian();
    qint64 serverDayOf(qint64 timeMs) const;

    const SymbolCatalogue &m_catalogue;
    QVector<SymbolState> m_states;
    QRandomGenerator m_random;
    qint64 m_liveStart = 0; // first second of the live minutes
    int m_utcOffset = 0;
    int m_next = 0;
};
