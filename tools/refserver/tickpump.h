#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class MarketWalk;

// Moves the market at a steady rate: `ticksPerSecond` ticks in total, the
// symbols in turn. A timer fires every few milliseconds and makes up the
// ticks that fell due since the last shot, so high rates need no fast timer.
class TickPump : public QObject
{
    Q_OBJECT

public:
    TickPump(MarketWalk &market, double ticksPerSecond, QObject *parent = nullptr);

signals:
    void ticked(int symbol);

private:
    void pump();

    MarketWalk &m_market;
    double m_rate;
    qint64 m_sent = 0;
    QElapsedTimer m_clock;
    QTimer m_timer;
};
