#ifndef SYMBOLDATASTORAGE_H
#define SYMBOLDATASTORAGE_H

#include "marketdata.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVector>

// What the terminal knows about symbols: the catalogue the trade server last
// sent, the market-watch list (which symbols are shown, in which order) and
// the newest tick of every symbol. Lives in the window thread; server
// messages and tick batches arrive there as queued signals, so no lock.
class SymbolDataStorage : public QObject
{
    Q_OBJECT

public:
    // Real symbol names are a few characters, and every chart file is named
    // after its symbol; a name beyond this is refused wherever a symbol
    // enters: the catalogue, a tick, a chart history.
    static constexpr int kMaxSymbolLength = 64;
    // Ticks of symbols the catalogue does not hold (a tick before the first
    // symbol list, a symbol the server dropped) are kept for this many of
    // them at most, so that a server cannot fill memory with invented names:
    // a tick of one more such symbol is dropped, and a catalogue that drops
    // more symbols than there is room for forgets the ticks that came in
    // longest ago.
    static constexpr int kMaxUncataloguedSymbols = 256;

    explicit SymbolDataStorage(QObject *parent = nullptr);

    // Whether a name from the server may be a symbol: not longer than
    // kMaxSymbolLength. Any thread. A refusal goes to the journal, sparingly:
    // the first, then one line at each tenfold count.
    static bool acceptsSymbolName(const QString &symbol);

    // The one way a tick and a symbol record are read (see marketdata.h);
    // the trade-server client builds its ticks by the same rule.
    static TickData tickFromJson(const QJsonObject &object);
    static SymbolInfo symbolInfoFromJson(const QJsonObject &object);

    // Catalogue names whose visible flag is set, in name order.
    QStringList visibleSymbols() const;
    // The market-watch list in display order: what the workspace keeps. A
    // restored list still waiting for the first catalogue is returned as it
    // is, so that saving before the catalogue arrives loses nothing.
    QStringList marketWatchList() const;
    // Every catalogue name, in name order.
    QStringList symbolList() const;

    // The readers below return defaults for a symbol the store does not
    // hold and insert nothing.
    TickData lastTick(const QString &symbol) const;
    int symbolDigits(const QString &symbol) const;
    SymbolInfo symbolInfo(const QString &symbol) const;
    // Whether the symbol is in the catalogue or has a last tick here. The
    // window's other stores of ticks keep no symbol beyond these, so that
    // kMaxUncataloguedSymbols bounds them too.
    bool holdsSymbol(const QString &symbol) const;

    // Takes the list as it comes (a restored workspace may name symbols the
    // catalogue does not hold); flags and catalogue stay as they are. A list
    // given while the catalogue is empty waits for the first symbol list,
    // which then keeps its order and visibility (see onSymbolListReceived).
    void setSymbolList(const QVector<QString> &symbols, bool notify);
    void setSymbolList(const QStringList &symbols, bool notify);

    // Empties the list, the catalogue and the last ticks; signals only
    // aboutToClear, before.
    void clear();

    void setSymbolVisible(const QString &symbol, bool visible);

    // Adds or replaces one record, keeping the user's visible flag of a
    // stored one. Returns whether the catalogue changed; signals nothing.
    bool updateSymbolInfo(const SymbolInfo &info);

    // The server's symbol-list message ("res_code" 8). Replaces the catalogue
    // and lists every symbol, euro and pound dollars first; but a restored
    // list waiting for this first catalogue is kept instead: those of its
    // symbols that the catalogue holds, in its order, shown, the rest hidden.
    void onSymbolListReceived(const QJsonObject &message);

public slots:
    // One flush of the tick buffer: the symbols that changed since the last.
    void onUpdatedTicks(const QList<TickData> &ticks);

signals:
    void tickChanged(TickData tick);
    void symbolListChanged(QStringList symbols);
    // The catalogue was replaced; the store may hold fewer symbols now (one
    // the catalogue dropped keeps its tick only within kMaxUncataloguedSymbols).
    void symbolSettingChanged();
    // clear() is about to forget every symbol; the store still holds them.
    void aboutToClear();

private:
    // A last tick and when it came, counted in ticks stored.
    struct StoredTick
    {
        TickData tick;
        quint64 stored = 0;
    };

    bool restoreWaitingList(const QHash<QString, SymbolInfo> &catalogue);
    void boundUncatalogued();
    void indexDigits();

    // Kept in the form it is handed out in, so that a new list reaches the
    // window without two copies of its names.
    QStringList marketWatchSymbols;
    // Looked up by name for every tick and every market-watch row; the
    // lists that show names in order sort them when asked.
    QHash<QString, SymbolInfo> symbolInfos;
    QHash<QString, StoredTick> lastTicks;
    quint64 ticksStored = 0;
    // The digits of every catalogue symbol, made in one go with the
    // catalogue: a market watch of thousands of rows asks for them row by
    // row, and these small entries, side by side in memory, stay in the
    // caches where the catalogue's own do not.
    QHash<QString, int> catalogueDigits;
    // The symbols of lastTicks that the catalogue does not hold. Every
    // symbol of lastTicks is in the catalogue or here.
    QSet<QString> uncataloguedTicks;
    // marketWatchSymbols was set before any catalogue and awaits the first.
    bool listAwaitsCatalogue = false;
};

#endif // SYMBOLDATASTORAGE_H
