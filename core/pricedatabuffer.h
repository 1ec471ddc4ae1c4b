#ifndef PRICEDATABUFFER_H
#define PRICEDATABUFFER_H

#include "marketdata.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <atomic>

// Hands ticks from the client thread to the window thread: keeps the newest
// tick per symbol and, on its timer, emits the symbols that changed as one list.
class PriceDataBuffer : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultIntervalMs = 50;

    explicit PriceDataBuffer(QObject *parent = nullptr);
    ~PriceDataBuffer() override;

    // Window thread. Takes effect at once when the timer runs.
    void setInterval(int milliseconds);
    int interval() const { return m_interval; }

    // Any thread. Dropped while the timer is stopped (no connection) and when
    // the symbol is empty.
    void addTick(const TickData &tick);

public slots:
    void beginTimer();
    void endTimer();

signals:
    void tickUpdated(QList<TickData> ticks);

private slots:
    void onTimerTriggered();

private:
    int m_interval = kDefaultIntervalMs;
    QMutex m_mutex; // guards m_changedSymbols and m_latestTicks
    QSet<QString> m_changedSymbols;
    QHash<QString, TickData> m_latestTicks;
    QTimer m_timer; // window thread
    // Whether m_timer runs, readable from the client thread.
    std::atomic<bool> m_timerActive{false};
};

#endif // PRICEDATABUFFER_H
