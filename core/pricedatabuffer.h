#ifndef PRICEDATABUFFER_H
#define PRICEDATABUFFER_H

#include "marketdata.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QTimer>

#include <atomic>

// Hands ticks from the client thread to the window thread: keeps the newest
// tick per symbol until the next flush and, on its timer, emits the symbols
// that changed as one list.
class PriceDataBuffer : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultIntervalMs = 50;
    // Symbols waiting for one flush: a catalogue of thousands all quoting
    // at once fits; a flood of invented names while the window thread is
    // busy does not grow memory past it. A tick of one more symbol is
    // dropped until the flush makes room.
    static constexpr int kMaxWaitingSymbols = 20000;

    explicit PriceDataBuffer(QObject *parent = nullptr);
    ~PriceDataBuffer() override;

    // Window thread. Takes effect at once when the timer runs.
    void setInterval(int milliseconds);
    int interval() const { return m_interval; }

    // Any thread. Dropped while the timer is stopped (no connection), when
    // the symbol is empty or no symbol name (SymbolDataStorage::acceptsSymbolName),
    // and when kMaxWaitingSymbols others are waiting.
    void addTick(const TickData &tick);
    // Ticks waiting for the next flush.
    int waitingTicks() const;

public slots:
    void beginTimer();
    void endTimer();

signals:
    void tickUpdated(QList<TickData> ticks);

private slots:
    void onTimerTriggered();

private:
    int m_interval = kDefaultIntervalMs;
    mutable QMutex m_mutex; // guards m_latestTicks
    // Only until the flush: keeping every symbol ever seen would keep every
    // name a server ever invented.
    QHash<QString, TickData> m_latestTicks;
    QTimer m_timer; // window thread
    // Whether m_timer runs, readable from the client thread.
    std::atomic<bool> m_timerActive{false};
};

#endif // PRICEDATABUFFER_H
