#ifndef CHARTMANAGER_H
#define CHARTMANAGER_H

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVector>

class TradeClient;

// One bar of a chart, oldest first in every list.
struct CandleStick
{
    qint64 timestamp = 0; // UTC seconds, start of the bar
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
};

// Keeps the candle history of the logged-in account for the chart windows and
// asks the trade server for what is missing. For now the history lives in
// memory only: the candle files and their worker threads come with the charts.
class ChartManager : public QObject
{
    Q_OBJECT

public:
    ChartManager(TradeClient *client, QObject *parent = nullptr);

    void setAccount(qint64 login, const QString &serverName);
    qint64 login() const { return accountLogin; }
    QString serverName() const { return accountServer; }

    QVector<CandleStick> candles(const QString &symbol, int period) const;
    void requestHistory(const QString &symbol, int period, qint64 from);

public slots:
    void updateChartHistoryFromServer(QJsonObject chart);

signals:
    void chartDataUpdated(QString symbol, int period);

private:
    static QString cacheKey(const QString &symbol, int period);

    TradeClient *client = nullptr;
    qint64 accountLogin = 0;
    QString accountServer;
    QHash<QString, QVector<CandleStick>> cache;
};

#endif // CHARTMANAGER_H
