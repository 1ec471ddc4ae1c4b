// The history tables' load in the running terminal's window, shown
// offscreen on its "History" tab: one trade-history message rebuilds the
// closed-positions, orders and deals tables with their footers, replacing
// the rows of the message before. Its cost must grow no worse than linearly
// with the rows; it is printed beside its floor, reading the same message
// into records and cell texts without any table.

#include "client_terminal.h"
#include "endpoints.h"
#include "historyviews.h"
#include "tradeclient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimeZone>

#include <functional>
#include <memory>

namespace {

const char *const kSymbols[] = { "EURUSD", "GBPUSD", "USDJPY", "XAUUSD", "EURJPY", "AUDUSD" };
constexpr int kSymbolCount = int(sizeof(kSymbols) / sizeof(kSymbols[0]));
constexpr qint64 kFirstTicket = 3000000000LL; // above 2^31, as a busy server's
constexpr qint64 kStart = 1700000000;

// `rows` rows in all: a quarter closed positions, a quarter orders, half
// deals (two per closed trade), as an account's history has them.
QJsonObject historyMessage(int rows)
{
    QJsonArray positions;
    QJsonArray orders;
    QJsonArray deals;
    for (int i = 0; i < rows / 4; ++i) {
        const QString symbol = QString::fromLatin1(kSymbols[i % kSymbolCount]);
        const qint64 ticket = kFirstTicket + i;
        const qint64 time = kStart + 600 * i;
        positions.append(QJsonObject{ { "ticket", ticket },      { "symbol", symbol },     { "type", i % 2 ? "sell" : "buy" },
                                      { "time", time },          { "time_c", time + 300 }, { "digits", 5 },
                                      { "volume", 1000 * (1 + i % 10) }, { "price_o", 1.08123 }, { "price_c", 1.08456 },
                                      { "profit", 33.3 },        { "swap", -1.25 },        { "commission", -0.7 },
                                      { "sl", i % 3 ? 0.0 : 1.07 }, { "tp", 0.0 } });
        orders.append(QJsonObject{ { "ticket", ticket },  { "symbol", symbol }, { "type", i % 8 },
                                   { "time", time },      { "volume", 1000 },   { "price", 1.08123 },
                                   { "s_price", 0.0 },    { "state", i % 7 },   { "sl", 0.0 },
                                   { "tp", 0.0 },         { "digits", 5 } });
        for (int side = 0; side < 2; ++side) {
            deals.append(QJsonObject{ { "ticket", ticket * 2 + side },
                                      { "type", side },
                                      { "symbol", symbol },
                                      { "comment", side && i % 8 == 0 ? "TP" : "" },
                                      { "time", time + 300 * side },
                                      { "order", ticket },
                                      { "volume", 1000 },
                                      { "price", 1.08123 },
                                      { "profit", side ? 33.3 : 0.0 },
                                      { "swap", 0.0 },
                                      { "fee", 0.0 },
                                      { "commission", -0.35 },
                                      { "digits", 5 } });
        }
    }
    return QJsonObject{ { "res_code", 5 }, { "positions", positions }, { "orders", orders }, { "deals", deals } };
}

// The floor: every record read and every cell text made, no table.
int readAndFormat(const QJsonObject &message, const QTimeZone &zone)
{
    using namespace HistoryViews;
    HistoryViews::Totals totals;
    int texts = 0;
    for (const QJsonValue &value : message.value(QLatin1String("positions")).toArray()) {
        const ClosedPosition p = ClosedPosition::fromJson(value.toObject());
        totals.add(p);
        texts += positionCells(p, zone).size();
    }
    for (const QJsonValue &value : message.value(QLatin1String("deals")).toArray()) {
        const HistoryDeal d = HistoryDeal::fromJson(value.toObject());
        totals.add(d);
        texts += dealCells(d, zone, 5).size();
    }
    for (const QJsonValue &value : message.value(QLatin1String("orders")).toArray()) {
        const HistoryOrder o = HistoryOrder::fromJson(value.toObject());
        totals.add(o);
        texts += orderCells(o, zone, 5).size();
    }
    return texts + positionsFooter(totals).size() + ordersFooter(totals).size() + dealsFooter(totals).size();
}

// Best nanoseconds of one call over `runs` runs; `before` runs untimed
// ahead of each.
double best(int runs, const std::function<void()> &run, const std::function<void()> &before = {})
{
    double fastest = 1e300;
    for (int i = 0; i < runs; ++i) {
        if (before)
            before();
        QElapsedTimer timer;
        timer.start();
        run();
        fastest = qMin(fastest, double(timer.nsecsElapsed()));
    }
    return fastest;
}

// The window asks for the broker list at start: nobody is to answer. Without
// QUOLBIN_BROKER_HOST the run takes a loopback address of its own, holding its
// broker-list port and closing every connection there, so that runs side by
// side never share one and nothing else answers on it.
std::unique_ptr<QTcpServer> holdSilentBrokerAddress()
{
    const quint16 port = quint16(Endpoints::brokerListUrl().port());
    for (int last = 1; last < 255; ++last) {
        auto server = std::make_unique<QTcpServer>();
        if (!server->listen(QHostAddress(QStringLiteral("127.89.0.%1").arg(last)), port))
            continue;
        QTcpServer *listening = server.get();
        QObject::connect(listening, &QTcpServer::newConnection, listening, [listening] {
            while (QTcpSocket *socket = listening->nextPendingConnection()) {
                socket->abort();
                socket->deleteLater();
            }
        });
        return server;
    }
    return nullptr;
}

struct Figures
{
    double floor = 0;
    double load = 0;
    double paint = 0;
};

Figures measure(int rows, int runs)
{
    TradeClient client;
    Client_Terminal window(&client);
    window.resize(1920, 1080);
    window.show();
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabWidget_3"));
    for (int index = 0; index < tabs->count(); ++index) {
        if (tabs->tabText(index) == QLatin1String("History"))
            tabs->setCurrentIndex(index);
    }
    QCoreApplication::processEvents();

    const QJsonObject message = historyMessage(rows);
    const QTimeZone zone(7200);
    Figures f;
    volatile int sink = 0;
    f.floor = best(runs, [&] { sink = sink + readAndFormat(message, zone); });
    // Each load replaces the rows of the one before, as every message does.
    window.historyTableLoad(message);
    QCoreApplication::processEvents();
    f.load = best(runs, [&] { window.historyTableLoad(message); });
    f.paint = best(
        runs, [] { QCoreApplication::processEvents(); }, [&] { window.historyTableLoad(message); });
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    std::unique_ptr<QTcpServer> silentBroker;
    if (qEnvironmentVariable("QUOLBIN_BROKER_HOST").trimmed().isEmpty()) {
        silentBroker = holdSilentBrokerAddress();
        if (!silentBroker) {
            out << "bench_history: no free loopback address for the broker list; set QUOLBIN_BROKER_HOST\n";
            return 1;
        }
        qputenv("QUOLBIN_BROKER_HOST", silentBroker->serverAddress().toString().toLatin1());
    }

    out << "bench_history: one trade-history message into the three history tables (a quarter positions, a quarter "
           "orders, half deals), window shown offscreen on the History tab; best of the runs\n"
        << "     rows  runs   records+texts (floor)   historyTableLoad   per row   paint after it\n";
    out.flush();
    for (const auto &size : { qMakePair(1000, 9), qMakePair(10000, 5), qMakePair(50000, 3) }) {
        const Figures f = measure(size.first, size.second);
        out << QStringLiteral("%1  %2   %3 ms   %4 ms   %5 us   %6 ms\n")
                   .arg(size.first, 7)
                   .arg(size.second, 4)
                   .arg(f.floor / 1e6, 19, 'f', 2)
                   .arg(f.load / 1e6, 14, 'f', 2)
                   .arg(f.load / 1e3 / size.first, 7, 'f', 2)
                   .arg(f.paint / 1e6, 12, 'f', 2);
        out.flush();
    }
    return 0;
}
