/*
 * Keeps each catalogue symbol's price for the server. Before the live start minute, prices come
 * from the symbol's seeded PricePath. After it, step() moves one symbol at a time by a random
 * log-normal move, requotes it and folds its bid into one-minute bars. The constructor must run
 * first: it puts each mid on the history's price at the live start and widens the day's high and
 * low with history bids from server midnight. bars() and buildBar() join sampled history and
 * recorded live minutes into bars of any period, and usdPerUnit() turns current quotes into dollar
 * rates.
 */
#include "marketwalk.h"

#include "symbolcatalogue.h"

#include <QDateTime>

#include <cmath>

namespace {

// Relative moves of the walk per square root of a second; near the seeded
// history's own minute-scale moves, so that live bars look like the old ones.
constexpr double kSigmaPerRootSecond = 2e-5;
// Bars are sampled at most this many times; never closer than 5 seconds.
constexpr qint64 kSamplesPerBar = 240;
constexpr qint64 kMinSampleStep = 5;
constexpr int kSecondsPerDay = 86400;
constexpr double kTwoPi = 6.283185307179586;

// Rounds toward minus infinity, not toward zero, so times before the epoch fall into the bucket
// below: floorDiv(-1, 60) is -1, while -1 / 60 is 0.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Counts calendar months since January 1970 in UTC, so March 1971 gives 1 * 12 + 2 = 14.
qint64 monthIndexOf(qint64 time)
{
    const QDate date = QDateTime::fromSecsSinceEpoch(time, Qt::UTC).date();
    return (date.year() - 1970) * 12 + (date.month() - 1);
}

// Reverses monthIndexOf for non-negative indices: 14 gives 1971-03-01 00:00 UTC in seconds. bars()
// clamps `from` to 0, so the indices it passes are never negative.
qint64 monthStart(qint64 monthIndex)
{
    const QDate date(1970 + static_cast<int>(monthIndex / 12), static_cast<int>(monthIndex % 12) + 1, 1);
    return QDateTime(date, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
}

} // namespace

// The 64-bit seed is folded to 32 bits by XOR-ing its halves for the generator. The live start is
// startMs floored to a whole minute and kept in seconds, so 90500 ms gives 60.
MarketWalk::MarketWalk(const SymbolCatalogue &catalogue, quint64 seed, qint64 startMs, int utcOffsetSeconds)
    : m_catalogue(catalogue)
    , m_random(static_cast<quint32>(seed ^ (seed >> 32)))
    , m_liveStart(floorDiv(startMs, 60000) * 60)
    , m_utcOffset(utcOffsetSeconds)
{
    m_states.resize(catalogue.size());
    // Server midnight before the live start, in UTC seconds. With an offset of 7200 and a live
    // start of 5400 (01:30 UTC), 12600 floors to day 0, and 0 - 7200 gives -7200, which is 22:00
    // UTC the day before.
    const qint64 dayStart = floorDiv(m_liveStart + m_utcOffset, kSecondsPerDay) * kSecondsPerDay - m_utcOffset;
    for (int i = 0; i < catalogue.size(); ++i) {
        const SymbolSpec &spec = catalogue.at(i);
        SymbolState &state = m_states[i];
        state.path = PricePath(seed, spec.name, spec.basePrice, spec.volatility);
        // The walk starts from the history's price at the live start, so the first live bar
        // continues the last history bar.
        state.mid = state.path.at(m_liveStart);
        state.lastMs = startMs;
        state.serverDay = serverDayOf(startMs);
        // bidHigh is still 0 here, so requote resets the day's range to this first quote; the loop
        // below then widens it with history.
        requote(i, startMs);
        // The day's range so far comes from the history.
        Quote &q = state.quote;
        // This spread includes requote's random extra of 0 to 2 points; it is reused to turn the
        // history bid extremes into ask extremes.
        const double spread = q.ask - q.bid;
        // Samples the history once a minute from server midnight up to the live start. When the
        // live start falls exactly on midnight, the loop does not run.
        for (qint64 t = dayStart; t < m_liveStart; t += 60) {
            const double bid = historyBid(i, t);
            q.bidHigh = qMax(q.bidHigh, bid);
            q.bidLow = qMin(q.bidLow, bid);
        }
        q.askHigh = qMax(q.askHigh, spec.roundPrice(q.bidHigh + spread));
        q.askLow = qMin(q.askLow, spec.roundPrice(q.bidLow + spread));
    }
}

// Symbols advance round-robin through m_next. The elapsed time is floored at 1 ms, so the square
// root stays positive even when nowMs does not move forward.
int MarketWalk::step(qint64 nowMs)
{
    const int index = m_next;
    m_next = (m_next + 1) % m_states.size();
    SymbolState &state = m_states[index];
    const SymbolSpec &spec = m_catalogue.at(index);
    // The move's standard deviation grows with the square root of elapsed time: at volatility 1.0
    // it is 2e-5 of the log price after 1 s and 2e-4 after 100 s.
    const double seconds = qMax(0.001, (nowMs - state.lastMs) / 1000.0);
    double move = kSigmaPerRootSecond * spec.volatility * std::sqrt(seconds) * gaussian();
    // Keep a server that runs for months inside a plausible band.
    const double next = state.mid * std::exp(move);
    // If the move would take mid below 0.3 or above 3 times the base price, its sign is flipped
    // instead. For base 1.085 that band is 0.3255 to 3.255.
    if (next < spec.basePrice * 0.3 || next > spec.basePrice * 3.0)
        move = -move;
    state.mid *= std::exp(move);
    state.lastMs = nowMs;
    requote(index, nowMs);
    return index;
}

// Derives the quote from the mid. The bid sits half the base spread below the mid, and the ask
// adds the base spread plus 0 to 2 random points, so a spreadPoints of 10 gives an ask 10, 11 or
// 12 points above the bid.
void MarketWalk::requote(int symbol, qint64 nowMs)
{
    SymbolState &state = m_states[symbol];
    const SymbolSpec &spec = m_catalogue.at(symbol);
    const double spread = (spec.spreadPoints + static_cast<int>(m_random.bounded(3))) * spec.point();
    Quote &q = state.quote;
    q.timeMs = nowMs;
    q.bid = spec.roundPrice(state.mid - spec.spreadPoints * spec.point() / 2.0);
    q.ask = spec.roundPrice(q.bid + spread);
    // Tick volume is a random multiple of 100 from 100 to 5000.
    q.volume = (1 + static_cast<qint64>(m_random.bounded(50))) * 100;
    const qint64 day = serverDayOf(nowMs);
    // The day's range restarts on the first quote after the server day changes, and on the very
    // first quote, when bidHigh is still 0.
    if (day != state.serverDay || q.bidHigh == 0.0) {
        state.serverDay = day;
        q.bidHigh = q.bidLow = q.bid;
        q.askHigh = q.askLow = q.ask;
    } else {
        q.bidHigh = qMax(q.bidHigh, q.bid);
        q.bidLow = qMin(q.bidLow, q.bid);
        q.askHigh = qMax(q.askHigh, q.ask);
        q.askLow = qMin(q.askLow, q.ask);
    }
    // Live minutes are keyed by their start in seconds. The first quote of a minute opens a bar
    // with all four prices equal to its bid; later quotes widen high and low and move the close.
    const qint64 minute = floorDiv(nowMs, 60000) * 60;
    auto it = state.minutes.find(minute);
    if (it == state.minutes.end()) {
        state.minutes.insert(minute, Bar{minute, q.bid, q.bid, q.bid, q.bid});
    } else {
        it->high = qMax(it->high, q.bid);
        it->low = qMin(it->low, q.bid);
        it->close = q.bid;
    }
}

// Returns a standard normal number from two uniform draws. u1 is drawn again while it is 0,
// because log(0) is not finite.
double MarketWalk::gaussian()
{
    // Box-Muller: the same numbers on every platform for one seed.
    double u1 = m_random.generateDouble();
    while (u1 <= 0.0)
        u1 = m_random.generateDouble();
    const double u2 = m_random.generateDouble();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(kTwoPi * u2);
}

// Counts server days since the epoch: the offset moves UTC seconds to server time before the day
// division.
qint64 MarketWalk::serverDayOf(qint64 timeMs) const
{
    return floorDiv(timeMs / 1000 + m_utcOffset, kSecondsPerDay);
}

// Uses the same bid formula as requote, but without the random extra spread, so history bars carry
// no noise from the generator.
double MarketWalk::historyBid(int symbol, qint64 time) const
{
    const SymbolSpec &spec = m_catalogue.at(symbol);
    return spec.roundPrice(m_states.at(symbol).path.at(time) - spec.spreadPoints * spec.point() / 2.0);
}

// Fills a bid bar for [start, end) and returns false when neither history nor live minutes cover
// it, so bars() leaves that bucket out.
bool MarketWalk::buildBar(int symbol, qint64 start, qint64 end, Bar *bar) const
{
    bool filled = false;
    *bar = Bar{start, 0, 0, 0, 0};
    // Samples the history part at most about 240 times, never closer than 5 s. A 1-minute bar is
    // sampled every 5 s, a 1-hour bar every 15 s and a day bar every 360 s.
    if (start < m_liveStart) {
        const qint64 historyEnd = qMin(end, m_liveStart);
        const qint64 stepSeconds = qMax(kMinSampleStep, (end - start) / kSamplesPerBar);
        bar->open = bar->high = bar->low = historyBid(symbol, start);
        for (qint64 t = start + stepSeconds; t < historyEnd; t += stepSeconds) {
            const double bid = historyBid(symbol, t);
            bar->high = qMax(bar->high, bid);
            bar->low = qMin(bar->low, bid);
        }
        // The history close is taken at the live start for a bar that spans it. The live minutes
        // below then widen that bar and replace its close.
        bar->close = historyBid(symbol, historyEnd);
        bar->high = qMax(bar->high, bar->close);
        bar->low = qMin(bar->low, bar->close);
        filled = true;
    }
    // Only recorded minutes count here, so a live stretch with no ticks for the symbol yields no
    // bar at all.
    if (end > m_liveStart) {
        const QMap<qint64, Bar> &minutes = m_states.at(symbol).minutes;
        for (auto it = minutes.lowerBound(qMax(start, m_liveStart)); it != minutes.end() && it.key() < end; ++it) {
            if (!filled) {
                bar->open = it->open;
                bar->high = it->high;
                bar->low = it->low;
                filled = true;
            } else {
                bar->high = qMax(bar->high, it->high);
                bar->low = qMin(bar->low, it->low);
            }
            bar->close = it->close;
        }
    }
    return filled;
}

// Bars start on multiples of the period length counted from the epoch in UTC. A `to` below 0 or
// past `now` is clamped to `now`, and `from` is clamped to 0.
QVector<Bar> MarketWalk::bars(int symbol, int period, qint64 from, qint64 to, qint64 now) const
{
    QVector<Bar> result;
    if (symbol < 0 || symbol >= m_states.size() || period < 1)
        return result;
    if (to < 0 || to > now)
        to = now;
    from = qMax<qint64>(from, 0);
    if (from > to)
        return result;

    // Periods at or above kMonthlyPeriod use calendar months, since months differ in length. Only
    // the newest kMaxBarsPerReply months are built.
    if (period >= kMonthlyPeriod) {
        qint64 first = monthIndexOf(from);
        const qint64 last = monthIndexOf(to);
        first = qMax(first, last - kMaxBarsPerReply + 1);
        for (qint64 month = first; month <= last; ++month) {
            Bar bar;
            if (buildBar(symbol, monthStart(month), monthStart(month + 1), &bar))
                result.append(bar);
        }
        return result;
    }

    // For a period of 60, the length is 3600 s. A `from` of 5000 aligns down to 3600 and a `to` of
    // 10000 to 7200, giving two bar starts.
    const qint64 length = static_cast<qint64>(period) * 60;
    qint64 first = floorDiv(from, length) * length;
    const qint64 last = floorDiv(to, length) * length;
    // Moves the first bar forward so that at most kMaxBarsPerReply starts lie between first and
    // last, keeping the newest.
    first = qMax(first, last - (kMaxBarsPerReply - 1) * length);
    result.reserve(static_cast<int>((last - first) / length + 1));
    for (qint64 start = first; start <= last; start += length) {
        Bar bar;
        if (buildBar(symbol, start, start + length, &bar))
            result.append(bar);
    }
    return result;
}

// "EUR" finds EURUSD and returns its mid. "JPY" finds only USDJPY and returns 1/mid. "USD", a
// currency without a pair, or a non-positive mid gives 1.0.
double MarketWalk::usdPerUnit(const QString &currency) const
{
    bool inverted = false;
    const int index = m_catalogue.usdConversionSymbol(currency, &inverted);
    if (index < 0)
        return 1.0;
    const Quote &q = quote(index);
    const double mid = (q.bid + q.ask) / 2.0;
    if (mid <= 0.0)
        return 1.0;
    return inverted ? 1.0 / mid : mid;
}
