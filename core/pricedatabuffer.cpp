/*
 * Coalesces ticks from any thread into a mutex-guarded hash keyed by symbol, so that a flush
 * carries only the newest tick of each symbol. The window thread's timer swaps the hash out and
 * emits it as one list. addTick drops every tick until beginTimer runs and again after endTimer.
 */
#include "pricedatabuffer.h"

#include "symboldatastorage.h"

#include <QMutexLocker>

PriceDataBuffer::PriceDataBuffer(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<QList<TickData>>("QList<TickData>");
    connect(&m_timer, &QTimer::timeout, this, &PriceDataBuffer::onTimerTriggered);
}

PriceDataBuffer::~PriceDataBuffer()
{
    m_timerActive = false;
    m_timer.stop();
}

void PriceDataBuffer::setInterval(int milliseconds)
{
    if (milliseconds == m_interval)
        return;
    m_interval = milliseconds;
    // A running timer is restarted so the new interval applies at once, not after the current
    // period.
    if (m_timer.isActive())
        m_timer.start(m_interval);
}

void PriceDataBuffer::beginTimer()
{
    m_timer.start(m_interval);
    m_timerActive = true;
}

void PriceDataBuffer::endTimer()
{
    m_timerActive = false;
    m_timer.stop();
}

void PriceDataBuffer::addTick(const TickData &tick)
{
    if (!m_timerActive || tick.symbol.isEmpty() || !SymbolDataStorage::acceptsSymbolName(tick.symbol))
        return;
    QMutexLocker locker(&m_mutex);
    const auto waiting = m_latestTicks.find(tick.symbol);
    // A symbol already waiting is overwritten, so it never counts against kMaxWaitingSymbols
    // twice.
    if (waiting != m_latestTicks.end())
        *waiting = tick;
    else if (m_latestTicks.size() < kMaxWaitingSymbols)
        m_latestTicks.insert(tick.symbol, tick);
}

int PriceDataBuffer::waitingTicks() const
{
    QMutexLocker locker(&m_mutex);
    return m_latestTicks.size();
}

void PriceDataBuffer::onTimerTriggered()
{
    QHash<QString, TickData> changed;
    {
        QMutexLocker locker(&m_mutex);
        if (m_latestTicks.isEmpty())
            return;
        // Swapping under the lock leaves the hash empty for the next period and keeps the lock
        // held briefly. The list is built and emitted outside it.
        changed.swap(m_latestTicks);
    }
    QList<TickData> ticks;
    ticks.reserve(changed.size());
    for (const TickData &tick : qAsConst(changed))
        ticks.append(tick);
    emit tickUpdated(ticks);
}
