#include "pricedatabuffer.h"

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
    if (!m_timerActive || tick.symbol.isEmpty())
        return;
    QMutexLocker locker(&m_mutex);
    m_latestTicks.insert(tick.symbol, tick);
    m_changedSymbols.insert(tick.symbol);
}

void PriceDataBuffer::onTimerTriggered()
{
    QList<TickData> ticks;
    {
        QMutexLocker locker(&m_mutex);
        if (m_changedSymbols.isEmpty())
            return;
        ticks.reserve(m_changedSymbols.size());
        for (const QString &symbol : qAsConst(m_changedSymbols))
            ticks.append(m_latestTicks.value(symbol));
        m_changedSymbols.clear();
    }
    emit tickUpdated(ticks);
}
