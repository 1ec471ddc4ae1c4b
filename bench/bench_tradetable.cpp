// The trade views' hot paths in the running terminal's window, shown
// offscreen: the full reload of the trade table and the exposure table that
// every positions or pending-orders message brings; a message of 1,000 to
// 100,000 positions or orders through the window, changed and repeated, with
// the memory its rows hold; and the cost of one tick of a symbol with open
// positions (its trade-table rows, its exposure row, the Summary row, the
// account line) while the tables hold rows of other symbols. A tick's cost
// must not grow with those rows; it is printed beside the position store's
// own re-pricing as the floor.
//
// The window asks for the broker list at start; the address comes from
// QUOLBIN_BROKER_HOST when it is set, else there is none, so that nothing
// answers and runs side by side do not meet.

#include "benchtiming.h"
#include "benchwindow.h"
#include "client_terminal.h"
#include "tradeclient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>

#include <functional>
#include <malloc.h>

namespace {

constexpr int kLoadPositions = 1000;
constexpr int kLoadOrders = 200;
constexpr int kLoadSymbols = 100;
// From this many rows on a message is timed in single calls.
constexpr int kFewCallsFrom = 10000;
// A first message slower than this is timed alone: the code before this
// benchmark took minutes to rebuild a long orders list, more for each time.
constexpr double kTooSlowNs = 20e9;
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

// `variant` moves every price, so that two variants differ in every row.
QJsonObject ordersMessage(int count, int variant = 0)
{
    QJsonArray array;
    const double shift = 0.0001 * variant;
    for (int i = 0; i < count; ++i) {
        array.append(QJsonObject{ { "ticket", 6000000000LL + i }, { "symbol", symbolName(i % kLoadSymbols) },
                                  { "type", 2 + i % 6 }, { "volume", 1000 }, { "price", 1.05 + shift },
                                  { "s_price", i % 6 >= 4 ? 1.06 + shift : 0.0 }, { "digits", 5 },
                                  { "time", 1700000000 + i } });
    }
    return QJsonObject{ { "res_code", 6 }, { "array", array } };
}

QJsonObject positionsMessage(int count, int variant)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i) {
        QJsonObject p = position(5000000000LL + i, symbolName(i % kLoadSymbols), i % 3 == 0);
        p.insert(QStringLiteral("price_o"), 1.1 + 0.0001 * variant);
        p.insert(QStringLiteral("time"), 1700000000 + i);
        array.append(p);
    }
    return positionsMessage(array);
}

// The heap in use, not the resident pages: freed blocks that a later
// allocation reuses would hide what the rows hold.
double heapKb()
{
    const struct mallinfo2 heap = mallinfo2();
    return double(heap.uordblks + heap.hblkhd) / 1024.0;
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

// Mean nanoseconds of `timed`, best of 5 batches of at least 100 ms, with
// `untimed` run before each call.
double bestMeanNsOf(const std::function<void(int call)> &untimed, const std::function<void()> &timed)
{
    untimed(0);
    timed();
    double best = 1e300;
    int call = 1;
    for (int batch = 0; batch < 5; ++batch) {
        qint64 spent = 0;
        int calls = 0;
        QElapsedTimer wall;
        wall.start();
        while (wall.elapsed() < 100 || calls < 3) {
            untimed(call++);
            QElapsedTimer timer;
            timer.start();
            timed();
            spent += timer.nsecsElapsed();
            ++calls;
        }
        best = qMin(best, double(spent) / calls);
    }
    return best;
}

// The reload alone: between two calls the store takes other positions and
// orders, every row different from the one shown, without the window seeing
// it, so that each reload rewrites every row, as a message that changes them
// all does.
LoadFigures runLoad()
{
    TradeClient client;
    Client_Terminal window(&client);
    showWindow(window);
    QJsonArray variants[2];
    for (int variant = 0; variant < 2; ++variant) {
        for (int i = 0; i < kLoadPositions; ++i) {
            QJsonObject p = position(5000000000LL + i, symbolName(i % kLoadSymbols), i % 3 == 0);
            p.insert(QStringLiteral("price_o"), 1.1 + 0.0001 * variant);
            variants[variant].append(p);
        }
    }
    const QJsonArray orders[2] = { ordersMessage(kLoadOrders, 0).value(QStringLiteral("array")).toArray(),
                                   ordersMessage(kLoadOrders, 1).value(QStringLiteral("array")).toArray() };
    window.onPosition(positionsMessage(variants[0]));
    window.onOrder(ordersMessage(kLoadOrders));
    QCoreApplication::processEvents();
    PositionDataStore &store = window.positions();
    QObject::disconnect(&store, &PositionDataStore::openPositionChanged, &window, nullptr);
    const auto change = [&](int call) {
        store.onOpenPositionsReceived(variants[call % 2]);
        store.onPendingOrdersReceived(orders[call % 2]);
    };

    LoadFigures f;
    f.load = bestMeanNsOf(change, [&] { window.tradeTableLoad(); });
    f.paint = bestMeanNsOf(change, [&] {
        window.tradeTableLoad();
        QCoreApplication::processEvents();
    }) - f.load;
    return f;
}

struct MessageFigures
{
    double first = 0;     // ns, the first message, into an empty table (one call)
    double changed = 0;   // ns, a message that differs from the rows shown in every row; 0: not timed
    double identical = 0; // ns, the same message again; 0: not timed
    double memoryKb = 0;  // heap held after the first message
};

// A message of `rows` positions (on kLoadSymbols symbols) or orders through
// the window's slot, as the client hands it over: the store, the trade
// table, the exposure table and the account line.
MessageFigures runMessage(bool orders, int rows)
{
    TradeClient client;
    Client_Terminal window(&client);
    showWindow(window);
    const auto message = [&](int variant) {
        return orders ? ordersMessage(rows, variant) : positionsMessage(rows, variant);
    };
    const QJsonObject variants[2] = { message(0), message(1) };
    const auto take = [&](const QJsonObject &m) {
        if (orders)
            window.onOrder(m);
        else
            window.onPosition(m);
    };
    // The first message of the other kind, so that the table shows the
    // Summary row and the logged count before the timing.
    if (orders)
        window.onPosition(positionsMessage(QJsonArray()));
    else
        window.onOrder(ordersMessage(0));
    QCoreApplication::processEvents();

    MessageFigures f;
    const double before = heapKb();
    QElapsedTimer first;
    first.start();
    take(variants[0]);
    f.first = double(first.nsecsElapsed());
    f.memoryKb = heapKb() - before;
    if (f.first > kTooSlowNs)
        return f;
    if (rows < kFewCallsFrom) {
        f.changed = bestMeanNs([&](int call) { take(variants[call % 2]); });
        // The warm-up call shows the message the timed ones repeat.
        f.identical = bestMeanNs([&](int) { take(variants[0]); });
        return f;
    }
    // The best of three single calls: the code before this benchmark took
    // minutes for a long list.
    const auto bestOfThree = [](const std::function<void(int call)> &run) {
        double best = 1e300;
        for (int call = 1; call <= 3; ++call) {
            QElapsedTimer timer;
            timer.start();
            run(call);
            best = qMin(best, double(timer.nsecsElapsed()));
        }
        return best;
    };
    f.changed = bestOfThree([&](int call) { take(variants[call % 2]); }); // ends on variant 1
    f.identical = bestOfThree([&](int) { take(variants[1]); });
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
    useQuietWindowEnvironment();
    QApplication app(argc, argv);
    QTextStream out(stdout);

    out << "bench_tradetable: window shown offscreen; best of 5 batches\n\n";
    const LoadFigures load = runLoad();
    out << "full reload of the trade and exposure tables, " << kLoadPositions << " positions on " << kLoadSymbols
        << " symbols and " << kLoadOrders << " orders, every row changed:\n"
        << QStringLiteral("   reload %1 ms   paint after it %2 ms   per row %3 us\n\n")
               .arg(load.load / 1e6, 0, 'f', 2)
               .arg(load.paint / 1e6, 0, 'f', 2)
               .arg(load.load / 1e3 / (kLoadPositions + kLoadOrders), 0, 'f', 2);
    out.flush();

    out << "a message of positions (on " << kLoadSymbols << " symbols) or orders through the window: every row changed, "
        << "and the same again; best of 5 batches (from " << kFewCallsFrom << " rows: of 3 calls)\n"
        << "   kind          rows   first message   changed message     per row   identical message   memory per row\n";
    for (const bool orders : { false, true }) {
        for (const int rows : { 1000, 10000, 100000 }) {
            const MessageFigures f = runMessage(orders, rows);
            const auto ms = [](double ns, int width) {
                return ns > 0 ? QStringLiteral("%1 ms").arg(ns / 1e6, width, 'f', 2)
                              : QStringLiteral("%1").arg(QStringLiteral("not timed"), width + 3);
            };
            const QString perRow = f.changed > 0 ? QStringLiteral("%1 us").arg(f.changed / 1e3 / rows, 9, 'f', 2)
                                                 : QStringLiteral("%1").arg(QString(), 12);
            out << QStringLiteral("   %1 %2   %3   %4   %5   %6   %7 kB\n")
                       .arg(orders ? QStringLiteral("orders") : QStringLiteral("positions"), -9)
                       .arg(rows, 8)
                       .arg(ms(f.first, 10), ms(f.changed, 12), perRow, ms(f.identical, 15))
                       .arg(f.memoryKb / rows, 14, 'f', 2);
            out.flush();
        }
    }
    out << "\n";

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
