// The trade views' hot paths in the running terminal's window, shown
// offscreen: the full reload of the trade table and the exposure table that
// every positions or pending-orders message brings, and the cost of one tick
// of a symbol with open positions (its trade-table rows, its exposure row,
// the Summary row, the account line) while the tables hold rows of other
// symbols. A tick's cost must not grow with those rows; it is printed beside
// the position store's own re-pricing as the floor.

#include "benchtiming.h"
#include "client_terminal.h"
#include "tradeclient.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>

#include <functional>

namespace {

constexpr int kLoadPositions = 1000;
constexpr int kLoadOrders = 200;
constexpr int kLoadSymbols = 100;
const QString kTicking = QStringLiteral("EURUSD");

QString symbolName(int i)
{
    return QStringLiteral("SYM%1").arg(i, 5, 10, QLatin1Char('0'));
}

QJsonObject position(qint64 ticket, const QString &symbol, bool sell)
{
    return QJsonObject{ { "ticket", ticket },  { "symbol", symbol },  { "type", sell ? "sell" : "buy" },
                        { "volume", 1000 },     { "price_o", 1.1 },    { "csize", 100000 },
                        { "r_profit", 1 },      { "digits", 5 },       { "profit", 0 },
                        { "swap", -0.5 },       { "time", 1700000000 } };
}

QJsonObject positionsMessage(const QJsonArray &array)
{
    return QJsonObject{ { "res_code", 4 }, { "balance", 10000.0 }, { "margin", 100.0 },
                        { "credit", 0.0 }, { "is_last", 1 },       { "array", array } };
}

QJsonObject ordersMessage(int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i) {
        array.append(QJsonObject{ { "ticket", 6000000000LL + i }, { "symbol", symbolName(i % kLoadSymbols) },
                                  { "type", 2 + i % 6 }, { "volume", 1000 }, { "price", 1.05 },
                                  { "s_price", i % 6 >= 4 ? 1.06 : 0.0 }, { "digits", 5 }, { "time", 1700000000 } });
    }
    return QJsonObject{ { "res_code", 6 }, { "array", array } };
}


// A real move of bid and ask at every call.
TickData tickOf(int phase)
{
    TickData t;
    t.symbol = kTicking;
    t.timestamp = t.server_time = 1700000000 + phase;
    t.bid = 1.1 + 0.0001 * (phase % 7);
    t.ask = t.bid + 0.0002;
    t.digits = 5;
    return t;
}

void showWindow(Client_Terminal &window)
{
    window.resize(1920, 1080);
    window.show();
    QCoreApplication::processEvents();
}

struct LoadFigures
{
    double load = 0;
    double paint = 0;
};

LoadFigures runLoad()
{
    TradeClient client;
    Client_Terminal window(&client);
    showWindow(window);
    QJsonArray positions;
    for (int i = 0; i < kLoadPositions; ++i)
        positions.append(position(5000000000LL + i, symbolName(i % kLoadSymbols), i % 3 == 0));
    window.onPosition(positionsMessage(positions));
    window.onOrder(ordersMessage(kLoadOrders));
    QCoreApplication::processEvents();

    LoadFigures f;
    f.load = bestMeanNs([&](int) { window.tradeTableLoad(); });
    f.paint = bestMeanNs([&](int) {
        window.tradeTableLoad();
        QCoreApplication::processEvents();
    }) - f.load;
    return f;
}

struct TickFigures
{
    double floor = 0;
    double tick = 0;
};

// Two positions of the ticking symbol, one each of `others` other symbols.
TickFigures runTick(int others)
{
    TradeClient client;
    Client_Terminal window(&client);
    showWindow(window);
    QJsonArray positions{ position(1, kTicking, false), position(2, kTicking, true) };
    for (int i = 0; i < others; ++i)
        positions.append(position(5000000000LL + i, symbolName(i), i % 2 == 1));
    window.onPosition(positionsMessage(positions));
    window.onOrder(ordersMessage(0));
    QCoreApplication::processEvents();

    PositionDataStore &store = window.positions();
    // With what the tick leaves for the end of its flush (the account line,
    // the Summary row), as if every flush held this one tick; the paint is
    // left out.
    const auto tick = [&](int phase) {
        store.onPriceChanged(tickOf(phase));
        QCoreApplication::sendPostedEvents(&window, QEvent::MetaCall);
    };
    TickFigures f;
    f.tick = bestMeanNs(tick);
    QCoreApplication::processEvents();
    QObject::disconnect(&store, nullptr, &window, nullptr);
    f.floor = bestMeanNs(tick);
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window asks for the broker list at start: nobody is to answer.
    qputenv("QUOLBIN_BROKER_HOST", "127.0.0.146");
    QApplication app(argc, argv);
    QTextStream out(stdout);

    out << "bench_tradetable: window shown offscreen; best of 5 batches\n\n";
    const LoadFigures load = runLoad();
    out << "full reload of the trade and exposure tables, " << kLoadPositions << " positions on " << kLoadSymbols
        << " symbols and " << kLoadOrders << " orders:\n"
        << QStringLiteral("   reload %1 ms   paint after it %2 ms   per row %3 us\n\n")
               .arg(load.load / 1e6, 0, 'f', 2)
               .arg(load.paint / 1e6, 0, 'f', 2)
               .arg(load.load / 1e3 / (kLoadPositions + kLoadOrders), 0, 'f', 2);
    out.flush();

    out << "one tick of a symbol with two positions, beside rows of other symbols\n"
        << "   other rows   store alone (floor)   with the trade views   views' share\n";
    for (int others : { 100, 1000 }) {
        const TickFigures f = runTick(others);
        out << QStringLiteral("%1   %2 us   %3 us   %4 us\n")
                   .arg(others, 12)
                   .arg(f.floor / 1e3, 17, 'f', 2)
                   .arg(f.tick / 1e3, 18, 'f', 2)
                   .arg((f.tick - f.floor) / 1e3, 12, 'f', 2);
        out.flush();
    }
    return 0;
}
