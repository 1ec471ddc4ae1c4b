#include "chartmanager.h"

#include "jsonread.h"
#include "protocol.h"
#include "tradeclient.h"

#include <QDebug>
#include <QJsonArray>

ChartManager::ChartManager(TradeClient *client, QObject *parent)
    : QObject(parent)
    , client(client)
{
}

void ChartManager::setAccount(qint64 login, const QString &serverName)
{
    if (login == accountLogin && serverName == accountServer)
        return;
    accountLogin = login;
    accountServer = serverName;
    cache.clear();
    qDebug() << "ChartManager: the candle files of an account are not kept yet; history comes from the server only";
}

QString ChartManager::cacheKey(const QString &symbol, int period)
{
    return symbol + QLatin1Char('/') + QString::number(period);
}

QVector<CandleStick> ChartManager::candles(const QString &symbol, int period) const
{
    return cache.value(cacheKey(symbol, period));
}

void ChartManager::requestHistory(const QString &symbol, int period, qint64 from)
{
    if (!client || symbol.isEmpty() || period < 1)
        return;
    QJsonObject request;
    request.insert(QStringLiteral("req_code"), RequestCode::ChartHistory);
    request.insert(QStringLiteral("symbol"), symbol);
    request.insert(QStringLiteral("interval"), period);
    request.insert(QStringLiteral("from"), from);
    request.insert(QStringLiteral("to"), -1);
    client->sendRequest(request);
}

void ChartManager::updateChartHistoryFromServer(QJsonObject chart)
{
    const QString symbol = JsonRead::string(chart, QLatin1String("symbol"));
    const int period = JsonRead::int32(chart, QLatin1String("interval"));
    const auto bars = JsonRead::array(chart, QLatin1String("array"));
    if (symbol.isEmpty() || period < 1 || !bars || bars->isEmpty())
        return;

    QVector<CandleStick> candles;
    candles.reserve(bars->size());
    for (const QJsonValue &value : *bars) {
        if (!value.isObject())
            continue;
        const QJsonObject bar = value.toObject();
        CandleStick c;
        c.timestamp = JsonRead::int64(bar, QLatin1String("datetime"));
        c.open = JsonRead::real(bar, QLatin1String("open"));
        c.high = JsonRead::real(bar, QLatin1String("high"));
        c.low = JsonRead::real(bar, QLatin1String("low"));
        c.close = JsonRead::real(bar, QLatin1String("close"));
        candles.append(c);
    }
    cache.insert(cacheKey(symbol, period), candles);
    emit chartDataUpdated(symbol, period);
}
