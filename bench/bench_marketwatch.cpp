// The window thread's whole share of a tick flush in the running terminal:
// the symbol store signals each changed tick and the main window's onPrice
// writes its market-watch row, re-prices its positions (trade table, account
// line), passes it to the charts of its symbol and re-emits it for the New
// Order dialog. The window is shown (offscreen) with its table live, four
// chart windows open, positions and orders in the trade table. Prints the
// cost of one flush beside the store alone as the floor, at two table sizes,
// so that a growth with the rows of other symbols shows; then the rebuild of
// the market watch that a new symbol list brings, per row at three sizes.

#include "benchtiming.h"
#include "client_terminal.h"
#include "tradeclient.h"

#include <QApplication>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr int kTicksPerFlush = 500;
constexpr int kPositions = 200;
constexpr int kOrders = 50;
constexpr int kBrokerListPort = 9000;
const char *const kBrokerHostVariable = "QUOLBIN_BROKER_HOST";

QString symbolName(int i)
{
    return QStringLiteral("SYM%1").arg(i, 5, 10, QLatin1Char('0'));
}

QJsonObject catalogue(int symbols)
{
    QJsonArray array;
    for (int i = 0; i < symbols; ++i) {
        array.append(QJsonObject{ { "symbol", symbolName(i) }, { "desc", symbolName(i) }, { "digits", 5 },
                                  { "c_size", 100000 },        { "min_vol", 100 },       { "max_vol", 100000 },
                                  { "step_vol", 100 },         { "path", "Forex" } });
    }
    return QJsonObject{ { "res_code", 8 }, { "array", array } };
}

// The positions and orders lie on the ticking symbols, spread evenly.
QJsonObject positions(int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i) {
        const int symbol = i * kTicksPerFlush / count;
        array.append(QJsonObject{ { "ticket", 5000000000LL + i }, { "symbol", symbolName(symbol) },
                                  { "type", i % 2 ? "sell" : "buy" }, { "volume", 1000 }, { "price_o", 1.1 },
                                  { "csize", 100000 }, { "r_profit", 1 }, { "digits", 5 }, { "profit", 0 },
                                  { "time", 1700000000 } });
    }
    return QJsonObject{ { "res_code", 4 }, { "balance", 10000.0 }, { "margin", 100.0 },
                        { "credit", 0.0 }, { "is_last", 1 },       { "array", array } };
}

QJsonObject orders(int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i) {
        array.append(QJsonObject{ { "ticket", 6000000000LL + i }, { "symbol", symbolName(i * 7 % kTicksPerFlush) },
                                  { "type", 2 }, { "volume", 1000 }, { "price", 1.05 }, { "digits", 5 },
                                  { "time", 1700000000 } });
    }
    return QJsonObject{ { "res_code", 6 }, { "array", array } };
}

// Every tick of every flush is a real change of bid, ask and spread; the
// time moves on by a second per flush, as in a busy market.
TickData makeTick(int symbol, int phase)
{
    TickData t;
    t.symbol = symbolName(symbol);
    t.timestamp = t.server_time = 1700000000 + phase;
    t.bid = 1.1 + 0.0001 * (phase % 7);
    t.ask = t.bid + 0.0001 * (1 + phase % 3);
    t.ask_high = 1.2;
    t.bid_low = 1.0;
    t.digits = 5;
    return t;
}

// Built before the clock runs.
QList<TickData> makeFlush(int phase)
{
    QList<TickData> ticks;
    ticks.reserve(kTicksPerFlush);
    for (int i = 0; i < kTicksPerFlush; ++i)
        ticks.append(makeTick(i, phase));
    return ticks;
}


struct Figures
{
    double floor = 0;
    double flush = 0;
    double repaint = 0;
};

QVector<QList<TickData>> makeFlushes()
{
    QVector<QList<TickData>> flushes;
    for (int phase = 0; phase < 64; ++phase)
        flushes.append(makeFlush(phase));
    return flushes;
}

Figures run(int rows)
{
    static const QVector<QList<TickData>> flushes = makeFlushes();
    const auto flush = [](int phase) { return flushes.at(phase % flushes.size()); };
    TradeClient client;
    Client_Terminal window(&client);
    window.resize(1920, 1080);
    window.show();
    SymbolDataStorage &store = window.symbols();
    store.onSymbolListReceived(catalogue(rows)); // also opens the four default charts
    window.onPosition(positions(kPositions));
    window.onOrder(orders(kOrders));
    QCoreApplication::processEvents();

    Figures f;
    f.flush = bestMeanNs([&](int phase) { store.onUpdatedTicks(flush(phase)); });
    // What the flush leaves to paint: the visible rows, once per flush.
    f.repaint = bestMeanNs([&](int phase) {
        store.onUpdatedTicks(flush(phase));
        QCoreApplication::processEvents();
    }) - f.flush;
    QObject::disconnect(&store, &SymbolDataStorage::tickChanged, &window, &Client_Terminal::onPrice);
    f.floor = bestMeanNs([&](int phase) { store.onUpdatedTicks(flush(phase)); });
    return f;
}

// Each rebuild takes a real change of the list: the same symbols, one order
// and the other.
double reloadNsPerRow(int rows)
{
    TradeClient client;
    Client_Terminal window(&client);
    window.resize(1920, 1080);
    window.show();
    SymbolDataStorage &store = window.symbols();
    store.onSymbolListReceived(catalogue(rows));
    QList<TickData> ticks;
    for (int i = 0; i < rows; ++i)
        ticks.append(makeTick(i, i));
    store.onUpdatedTicks(ticks); // every row shows prices
    QCoreApplication::processEvents();
    const QStringList list = store.marketWatchList();
    QStringList turned = list;
    std::rotate(turned.begin(), turned.begin() + 1, turned.end());
    const double ns = bestMeanNs([&](int call) { store.setSymbolList(call % 2 ? turned : list, true); });
    return ns / rows;
}

// The window asks for the broker list at start, and nobody is to answer: an
// address given in the environment is taken as it is; otherwise the first
// loopback address whose broker-list port this process can hold, which it
// then holds, so that neither a broker on this machine nor a second run
// beside this one answers.
std::unique_ptr<QTcpServer> holdBrokerAddress()
{
    if (!qEnvironmentVariableIsEmpty(kBrokerHostVariable))
        return nullptr;
    auto server = std::make_unique<QTcpServer>();
    for (int host = 2; host < 255; ++host) {
        const QHostAddress address(QStringLiteral("127.0.0.%1").arg(host));
        if (server->listen(address, kBrokerListPort)) {
            qputenv(kBrokerHostVariable, address.toString().toLatin1());
            return server;
        }
    }
    qputenv(kBrokerHostVariable, "-"); // no address at all: no request
    return nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::unique_ptr<QTcpServer> broker = holdBrokerAddress();
    QTextStream out(stdout);
    out << "bench_marketwatch: one flush of " << kTicksPerFlush << " changed ticks through onPrice, "
        << kPositions << " positions and " << kOrders << " orders in the trade table, four charts open, "
        << "window shown offscreen; best of 5 batches\n";
    out << "   rows   store alone (floor)     onPrice flush    per tick    repaint after it\n";
    for (int rows : { 500, 5000 }) {
        const Figures f = run(rows);
        out << QStringLiteral("%1   %2 us   %3 us   %4 us   %5 us\n")
                   .arg(rows, 5)
                   .arg(f.floor / 1000.0, 16, 'f', 1)
                   .arg(f.flush / 1000.0, 12, 'f', 1)
                   .arg((f.flush - f.floor) / 1000.0 / kTicksPerFlush, 9, 'f', 2)
                   .arg(f.repaint / 1000.0, 14, 'f', 1);
        out.flush();
    }
    out << "symbol-list reload (the table rebuilt for a new list, every row with prices); best of 5 batches\n";
    out << "     rows    per row\n";
    for (int rows : { 100, 1000, 20000 }) {
        out << QStringLiteral("%1   %2 us\n").arg(rows, 6).arg(reloadNsPerRow(rows) / 1000.0, 8, 'f', 2);
        out.flush();
    }
    return 0;
}
