#ifndef TRADEMESSAGES_H
#define TRADEMESSAGES_H

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace TestSupport {

// Open positions and pending orders as the trade server sends them, for
// tests that give the window an account's trades. Volumes in lots here,
// ten-thousandths of a lot on the wire.
struct PositionRecord
{
    qint64 ticket = 0;
    QString symbol = QStringLiteral("EURUSD");
    QString type = QStringLiteral("buy");
    double lots = 1;
    double openPrice = 1.1;
    double stopLoss = 0;
    double takeProfit = 0;
    int digits = 5;
};

struct OrderRecord
{
    qint64 ticket = 0;
    QString symbol = QStringLiteral("EURUSD");
    int type = 2; // an OrderType
    double lots = 1;
    double price = 1.1;
    double stopLimitPrice = 0;
    double stopLoss = 0;
    double takeProfit = 0;
    int digits = 5;
};

QJsonObject positionObject(const PositionRecord &position);
QJsonObject orderObject(const OrderRecord &order);
// "res_code" 4 with the account's money and the whole list.
QJsonObject positionsMessage(const QList<PositionRecord> &positions);
// "res_code" 6 with the whole list.
QJsonObject ordersMessage(const QList<OrderRecord> &orders);

} // namespace TestSupport

#endif // TRADEMESSAGES_H
