#include "symboldatastorage.h"

#include "jsonread.h"
#include "logger.h"

#include <QDebug>
#include <QPair>
#include <QVector>

#include <algorithm>
#include <atomic>

SymbolDataStorage::SymbolDataStorage(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<TickData>();
    qRegisterMetaType<QList<TickData>>();
}

bool SymbolDataStorage::acceptsSymbolName(const QString &symbol)
{
    if (symbol.size() <= kMaxSymbolLength)
        return true;
    static std::atomic<qint64> refused{0};
    const qint64 count = ++refused;
    qint64 step = 1;
    while (step * 10 <= count)
        step *= 10;
    if (count == step) {
        constexpr int kShownCharacters = 16;
        Logger::instance()->log(QStringLiteral("Network"),
                                QStringLiteral("Symbol names longer than %1 characters refused: %2 so far, the latest "
                                               "one of %3 characters beginning \"%4\"")
                                    .arg(kMaxSymbolLength)
                                    .arg(count)
                                    .arg(symbol.size())
                                    .arg(symbol.left(kShownCharacters)));
    }
    return false;
}

TickData SymbolDataStorage::tickFromJson(const QJsonObject &object)
{
    return ::tickFromJson(object);
}

SymbolInfo SymbolDataStorage::symbolInfoFromJson(const QJsonObject &object)
{
    return ::symbolInfoFromJson(object);
}

QStringList SymbolDataStorage::visibleSymbols() const
{
    QStringList names;
    for (auto it = symbolInfos.cbegin(); it != symbolInfos.cend(); ++it) {
        if (it.value().visible && !it.key().isEmpty())
            names.append(it.key());
    }
    names.sort();
    return names;
}

QStringList SymbolDataStorage::symbolList() const
{
    QStringList names = symbolInfos.keys();
    names.sort();
    return names;
}

TickData SymbolDataStorage::lastTick(const QString &symbol) const
{
    const auto last = lastTicks.constFind(symbol);
    return last == lastTicks.cend() ? TickData() : last->tick;
}

int SymbolDataStorage::symbolDigits(const QString &symbol) const
{
    return catalogueDigits.value(symbol);
}

SymbolInfo SymbolDataStorage::symbolInfo(const QString &symbol) const
{
    return symbolInfos.value(symbol);
}

bool SymbolDataStorage::holdsSymbol(const QString &symbol) const
{
    return lastTicks.contains(symbol) || symbolInfos.contains(symbol);
}

void SymbolDataStorage::setSymbolList(const QVector<QString> &symbols, bool notify)
{
    setSymbolList(symbols.toList(), notify);
}

void SymbolDataStorage::setSymbolList(const QStringList &symbols, bool notify)
{
    marketWatchSymbols = symbols;
    listAwaitsCatalogue = symbolInfos.isEmpty() && !symbols.isEmpty();
    if (notify)
        emit symbolListChanged(marketWatchSymbols);
}

void SymbolDataStorage::clear()
{
    emit aboutToClear();
    marketWatchSymbols.clear();
    symbolInfos.clear();
    catalogueDigits.clear();
    lastTicks.clear();
    uncataloguedTicks.clear();
    listAwaitsCatalogue = false;
}

void SymbolDataStorage::setSymbolVisible(const QString &symbol, bool visible)
{
    // An empty name would be a blank market-watch row that no tick ever fills.
    if (symbol.isEmpty())
        return;

    const int index = marketWatchSymbols.indexOf(symbol);
    const auto info = symbolInfos.find(symbol);
    if (info != symbolInfos.end())
        info.value().visible = visible;

    if (visible && index < 0) {
        marketWatchSymbols.append(symbol);
        emit symbolListChanged(marketWatchSymbols);
    } else if (!visible && index >= 0) {
        marketWatchSymbols.removeAt(index);
        emit symbolListChanged(marketWatchSymbols);
    }
}

bool SymbolDataStorage::updateSymbolInfo(const SymbolInfo &info)
{
    if (info.symbol.isEmpty() || !acceptsSymbolName(info.symbol))
        return false;
    const auto stored = symbolInfos.find(info.symbol);
    if (stored == symbolInfos.end()) {
        SymbolInfo added = info;
        added.visible = true;
        symbolInfos.insert(info.symbol, added);
        catalogueDigits.insert(info.symbol, info.digits);
        uncataloguedTicks.remove(info.symbol);
        return true;
    }
    if (stored.value() == info)
        return false;
    const bool visible = stored.value().visible;
    stored.value() = info;
    catalogueDigits.insert(info.symbol, info.digits);
    stored.value().visible = visible;
    return true;
}

void SymbolDataStorage::onSymbolListReceived(const QJsonObject &message)
{
    // A message without its list is damaged, not an empty catalogue: taking
    // it as one would wipe the market watch.
    const auto array = JsonRead::array(message, QLatin1String("array"));
    if (!array) {
        qWarning() << "Symbol list without an \"array\" ignored";
        return;
    }

    QHash<QString, SymbolInfo> catalogue;
    for (const QJsonValue &element : *array) {
        if (!element.isObject())
            continue;
        const SymbolInfo info = ::symbolInfoFromJson(element.toObject());
        if (info.symbol.isEmpty() || !acceptsSymbolName(info.symbol))
            continue;
        catalogue.insert(info.symbol, info);
    }

    // Equality leaves the visible flag out, so a repeated list keeps the
    // symbols the user has hidden.
    if (catalogue == symbolInfos)
        return;

    // The workspace restored its list before the server sent the catalogue;
    // rebuilding would show every symbol again and the saved list be lost.
    if (listAwaitsCatalogue && symbolInfos.isEmpty() && restoreWaitingList(catalogue)) {
        boundUncatalogued();
        emit symbolListChanged(marketWatchSymbols);
        emit symbolSettingChanged();
        return;
    }
    listAwaitsCatalogue = false;

    QStringList names;
    names.reserve(catalogue.size());
    for (auto it = catalogue.begin(); it != catalogue.end(); ++it) {
        it.value().visible = true;
        names.append(it.key());
    }
    names.sort();
    QStringList front;
    QStringList rest;
    for (const QString &name : qAsConst(names)) {
        if (name.contains(QLatin1String("EURUSD"), Qt::CaseInsensitive)
            || name.contains(QLatin1String("GBPUSD"), Qt::CaseInsensitive))
            front.append(name);
        else
            rest.append(name);
    }
    symbolInfos = catalogue;
    indexDigits();
    marketWatchSymbols = front + rest;
    boundUncatalogued();

    emit symbolListChanged(marketWatchSymbols);
    emit symbolSettingChanged();
}

bool SymbolDataStorage::restoreWaitingList(const QHash<QString, SymbolInfo> &catalogue)
{
    QStringList kept;
    QSet<QString> shown;
    for (const QString &symbol : qAsConst(marketWatchSymbols)) {
        if (catalogue.contains(symbol) && !shown.contains(symbol)) {
            kept.append(symbol);
            shown.insert(symbol);
        }
    }
    // None of them is traded any more: the default list serves better than none.
    if (kept.isEmpty())
        return false;
    symbolInfos = catalogue;
    indexDigits();
    for (auto it = symbolInfos.begin(); it != symbolInfos.end(); ++it)
        it.value().visible = shown.contains(it.key());
    marketWatchSymbols = kept;
    listAwaitsCatalogue = false;
    return true;
}

void SymbolDataStorage::onUpdatedTicks(const QList<TickData> &ticks)
{
    // The tick buffer passes only symbols that changed since its last flush,
    // so the ticks are not compared with the stored ones.
    for (const TickData &tick : ticks) {
        if (tick.symbol.isEmpty())
            continue;
        // A symbol that ticked before was taken then: one lookup per tick.
        auto last = lastTicks.find(tick.symbol);
        if (last == lastTicks.end()) {
            const auto info = symbolInfos.constFind(tick.symbol);
            if (info == symbolInfos.cend()) {
                // Dropped here, the tick reaches none of the window's stores either.
                if (uncataloguedTicks.size() >= kMaxUncataloguedSymbols)
                    continue;
                uncataloguedTicks.insert(tick.symbol);
                last = lastTicks.insert(tick.symbol, StoredTick());
            } else {
                // Under the catalogue's own name: the market watch looks a
                // long list up by that name, which is then one text in memory.
                last = lastTicks.insert(info.key(), StoredTick());
            }
        }
        last->tick = tick;
        last->stored = ++ticksStored;
        // The stored tick names its symbol by the key, not by a text of its own.
        last->tick.symbol = last.key();
        emit tickChanged(tick);
    }
}

void SymbolDataStorage::indexDigits()
{
    catalogueDigits.clear();
    catalogueDigits.reserve(symbolInfos.size());
    for (auto it = symbolInfos.cbegin(); it != symbolInfos.cend(); ++it)
        catalogueDigits.insert(it.key(), it.value().digits);
}

void SymbolDataStorage::boundUncatalogued()
{
    // A symbol the new catalogue dropped keeps its last price, as a tick
    // before any catalogue does: an open position or a chart of it still
    // reads it. Past the bound the symbols the server quoted last are the
    // ones kept: a symbol it no longer quotes holds a stale price, one it
    // still quotes is one the trader still follows.
    QVector<QPair<quint64, QString>> outside;
    for (auto it = lastTicks.cbegin(); it != lastTicks.cend(); ++it) {
        if (!symbolInfos.contains(it.key()))
            outside.append({ it->stored, it.key() });
    }
    if (outside.size() > kMaxUncataloguedSymbols) {
        const auto kept = outside.begin() + kMaxUncataloguedSymbols;
        std::nth_element(outside.begin(), kept, outside.end(),
                         [](const auto &a, const auto &b) { return a.first > b.first; });
        for (auto it = kept; it != outside.end(); ++it)
            lastTicks.remove(it->second);
        outside.erase(kept, outside.end());
    }
    uncataloguedTicks.clear();
    for (const auto &symbol : qAsConst(outside))
        uncataloguedTicks.insert(symbol.second);
}

QStringList SymbolDataStorage::marketWatchList() const
{
    return marketWatchSymbols;
}
