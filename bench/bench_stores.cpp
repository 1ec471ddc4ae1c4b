// The window thread's share of a tick flush: the symbol catalogue stores and
// signals each changed tick, and the position store re-prices that symbol's
// positions, as the main window wires them. Prints per-flush and per-tick
// costs at several sizes so that growth shows, beside the catalogue alone as
// the floor.

#include "benchtiming.h"
#include "positiondatastore.h"
#include "symboldatastorage.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>
#include <functional>

namespace {

QString symbolName(int i)
{
    return QStringLiteral("SYM%1").arg(i, 5, 10, QLatin1Char('0'));
}

// Two flushes of the same symbols at alternating prices, so that every tick
// of every flush is a real change.
QList<TickData> flush(int symbols, int phase)
{
    QList<TickData> ticks;
    ticks.reserve(symbols);
    for (int i = 0; i < symbols; ++i) {
        TickData t;
        t.symbol = symbolName(i);
        t.bid = 1.1 + 0.0001 * phase;
        t.ask = t.bid + 0.0002;
        t.digits = 5;
        ticks.append(t);
    }
    return ticks;
}

QJsonObject position(qint64 ticket, const QString &symbol)
{
    return QJsonObject{{"ticket", ticket},  {"login", 5000000001LL}, {"symbol", symbol},
                       {"type", ticket % 2 ? "sell" : "buy"}, {"volume", 1000},
                       {"price_o", 1.1},    {"csize", 100000},       {"r_profit", 1},
                       {"digits", 5},       {"profit", 0}};
}


// Receivers that do what little a table row update costs at least: read the payload.
struct Receivers
{
    explicit Receivers(PositionDataStore &store)
    {
        QObject::connect(&store, &PositionDataStore::positionProfitChanged, &context,
                         [this](const Position &p) { sink += p.profit; });
        QObject::connect(&store, &PositionDataStore::symbolNetProfitChanged, &context,
                         [this](const QString &, int n, double, double, double, double, double net) {
                             sink += n + net;
                         });
        QObject::connect(&store, &PositionDataStore::netProfitChanged, &context,
                         [this](double total) { sink += total; });
    }
    QObject context;
    double sink = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    out << "One flush of changed symbols: SymbolDataStorage::onUpdatedTicks -> tickChanged ->\n"
           "PositionDataStore::onPriceChanged, positions spread evenly over the symbols.\n\n";
    out << qSetFieldWidth(10) << "symbols" << qSetFieldWidth(12) << "positions" << qSetFieldWidth(16)
        << "per flush (us)" << qSetFieldWidth(16) << "per tick (ns)" << qSetFieldWidth(26)
        << "added per position (ns)" << qSetFieldWidth(0) << "\n";

    for (int symbols : {100, 1000, 5000}) {
        const QList<TickData> flushes[2] = {flush(symbols, 1), flush(symbols, 2)};

        // The floor: the catalogue alone, nothing connected to its ticks.
        {
            SymbolDataStorage catalogue;
            const double ns = bestMeanNs([&](int call) { catalogue.onUpdatedTicks(flushes[call % 2]); }, 50);
            out << qSetFieldWidth(10) << symbols << qSetFieldWidth(12) << "catalogue"
                << qSetFieldWidth(16) << QString::number(ns / 1000, 'f', 1) << qSetFieldWidth(16)
                << QString::number(ns / symbols, 'f', 0) << qSetFieldWidth(26) << "-"
                << qSetFieldWidth(0) << "\n";
        }

        double withoutPositions = 0;
        for (int positions : {0, 1000, 10000}) {
            SymbolDataStorage catalogue;
            PositionDataStore store;
            Receivers receivers(store);
            QObject::connect(&catalogue, &SymbolDataStorage::tickChanged, &store,
                             &PositionDataStore::onPriceChanged);
            QJsonArray received;
            for (int i = 0; i < positions; ++i)
                received.append(position(i + 1, symbolName(i % symbols)));
            store.onOpenPositionsReceived(received);

            const double ns = bestMeanNs([&](int call) { catalogue.onUpdatedTicks(flushes[call % 2]); }, 50);
            if (positions == 0)
                withoutPositions = ns;
            // What the positions add to the flush, per position: flat if a
            // tick costs only its own symbol's positions.
            out << qSetFieldWidth(10) << symbols << qSetFieldWidth(12) << positions << qSetFieldWidth(16)
                << QString::number(ns / 1000, 'f', 1) << qSetFieldWidth(16)
                << QString::number(ns / symbols, 'f', 0) << qSetFieldWidth(26)
                << (positions ? QString::number((ns - withoutPositions) / positions, 'f', 0)
                              : QStringLiteral("-"))
                << qSetFieldWidth(0) << "\n";
        }
    }

    out << "\nOne tick of one symbol: PositionDataStore::onPriceChanged. The symbol holds k positions;\n"
           "the account holds N in all, the rest spread over 1000 other symbols.\n\n";
    out << qSetFieldWidth(8) << "k" << qSetFieldWidth(10) << "N" << qSetFieldWidth(16) << "per tick (ns)"
        << qSetFieldWidth(26) << "per position of k (ns)" << qSetFieldWidth(0) << "\n";
    for (int own : {0, 10, 100}) {
        for (int all : {0, 1000, 10000, 100000}) {
            const int total = qMax(all, own);
            PositionDataStore store;
            Receivers receivers(store);
            QJsonArray received;
            for (int i = 0; i < total; ++i)
                received.append(position(i + 1, i < own ? QStringLiteral("EURUSD") : symbolName(i % 1000)));
            store.onOpenPositionsReceived(received);
            TickData a;
            a.symbol = QStringLiteral("EURUSD");
            a.digits = 5;
            a.bid = 1.1001;
            a.ask = 1.1003;
            TickData b = a;
            b.bid = 1.1002;
            b.ask = 1.1004;
            const double ns = bestMeanNs([&](int call) { store.onPriceChanged(call % 2 ? a : b); }, 50);
            out << qSetFieldWidth(8) << own << qSetFieldWidth(10) << total << qSetFieldWidth(16)
                << QString::number(ns, 'f', 0) << qSetFieldWidth(26)
                << (own ? QString::number(ns / own, 'f', 0) : QStringLiteral("-")) << qSetFieldWidth(0)
                << "\n";
        }
    }
    return 0;
}
