#include "tickpump.h"

#include "marketwalk.h"

#include <QDateTime>

namespace {
constexpr int kPumpIntervalMs = 5;
}

TickPump::TickPump(MarketWalk &market, double ticksPerSecond, QObject *parent)
    : QObject(parent)
    , m_market(market)
    , m_rate(ticksPerSecond)
{
    if (m_rate <= 0.0)
        return;
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kPumpIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &TickPump::pump);
    m_clock.start();
    m_timer.start();
}

void TickPump::pump()
{
    qint64 due = static_cast<qint64>(m_rate * m_clock.elapsed() / 1000.0) - m_sent;
    // After a stall (a slow terminal, a debugger) never burst more than a
    // second's worth: the ticks of the past are simply skipped.
    const qint64 burst = qMax<qint64>(1, static_cast<qint64>(m_rate));
    if (due > burst) {
        m_sent += due - burst;
        due = burst;
    }
    for (qint64 i = 0; i < due; ++i) {
        const int symbol = m_market.step(QDateTime::currentMSecsSinceEpoch());
        ++m_sent;
        emit ticked(symbol);
    }
}
