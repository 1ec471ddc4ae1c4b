#include "historyfixture.h"

#include "tradeclient.h"

#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

namespace TestSupport {

namespace {

constexpr qint64 kTime = 1700000000; // 2023-11-14 22:13:20 UTC
constexpr int kWaitMs = 5000;

QJsonObject withExtra(QJsonObject object, const QJsonObject &extra)
{
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

} // namespace

QJsonObject closedPositionJson(qint64 ticket, const QString &symbol, const QString &type, qint64 volume,
                               double openPrice, double closePrice, int digits, const QJsonObject &extra)
{
    return withExtra(QJsonObject{ { "ticket", ticket },     { "symbol", symbol },      { "type", type },
                                  { "time", kTime },        { "time_c", kTime + 3600 }, { "digits", digits },
                                  { "volume", volume },     { "price_o", openPrice },  { "price_c", closePrice },
                                  { "profit", 0.0 },        { "swap", 0.0 },           { "commission", 0.0 },
                                  { "sl", 0.0 },            { "tp", 0.0 } },
                     extra);
}

QJsonObject historyOrderJson(qint64 ticket, const QString &symbol, int type, qint64 volume, double price,
                             double state, int digits, const QJsonObject &extra)
{
    return withExtra(QJsonObject{ { "ticket", ticket }, { "symbol", symbol }, { "type", type },
                                  { "time", kTime },     { "volume", volume }, { "price", price },
                                  { "s_price", 0.0 },    { "state", state },   { "sl", 0.0 },
                                  { "tp", 0.0 },         { "digits", digits } },
                     extra);
}

QJsonObject dealJson(qint64 ticket, int type, const QString &symbol, double profit, const QJsonObject &extra)
{
    return withExtra(QJsonObject{ { "ticket", ticket }, { "type", type },      { "symbol", symbol },
                                  { "comment", "" },     { "time", kTime },     { "order", 0 },
                                  { "position", 0 },     { "volume", 0 },       { "price", 0.0 },
                                  { "profit", profit },  { "swap", 0.0 },       { "fee", 0.0 },
                                  { "commission", 0.0 }, { "digits", 0 } },
                     extra);
}

QJsonObject historyMessage(const QJsonArray &positions, const QJsonArray &orders, const QJsonArray &deals)
{
    return QJsonObject{ { "res_code", 5 }, { "positions", positions }, { "orders", orders }, { "deals", deals } };
}

QTableWidget *positionHistoryTable(const QWidget *window)
{
    return window->findChild<QTableWidget *>(QStringLiteral("positionTableWidget"));
}

QTableWidget *orderHistoryTable(const QWidget *window)
{
    return window->findChild<QTableWidget *>(QStringLiteral("orderTableWidget"));
}

QTableWidget *dealHistoryTable(const QWidget *window)
{
    return window->findChild<QTableWidget *>(QStringLiteral("dealTableWidget"));
}

bool HistoryTerminal::start(qint64 login)
{
    if (!logIn(login) || !sendCatalogue({ { "EURUSD", 5 }, { "USDJPY", 3 } }) || !showWindow())
        return false;
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("tabWidget_3"));
    for (int index = 0; index < tabs->count(); ++index) {
        if (tabs->tabText(index) == QLatin1String("History"))
            tabs->setCurrentIndex(index);
    }
    return QTest::qWaitFor([this] { return positionsTable()->isVisible(); }, kWaitMs);
}

bool HistoryTerminal::sendHistory(const QJsonObject &message)
{
    QSignalSpy arrived(client.get(), &TradeClient::tradeHistoryReceived);
    server.sendJson(message);
    if (!arrived.wait(kWaitMs))
        return false;
    // The window was connected first: its queued call was posted before the
    // spy saw the signal, and is delivered now.
    QCoreApplication::sendPostedEvents(window.get(), QEvent::MetaCall);
    return true;
}

} // namespace TestSupport
