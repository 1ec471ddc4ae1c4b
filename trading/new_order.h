#ifndef NEW_ORDER_H
#define NEW_ORDER_H

#include "marketdata.h"

#include <QDialog>
#include <QHash>
#include <QJsonObject>
#include <QStringList>

class QComboBox;
class QLabel;
class TradeClient;

// The order dialog. This first form keeps the account labels, the symbol list
// and the newest prices current; placing orders comes with order entry.
class New_Order : public QDialog
{
    Q_OBJECT

public:
    New_Order(TradeClient *client, QWidget *parent = nullptr);

    void setAccountLabels(const QString &serverName, const QString &clientName);
    void setSymbolList(const QStringList &symbols);
    void openForSymbol(const QString &symbol);
    TickData lastTick(const QString &symbol) const { return ticks.value(symbol); }

public slots:
    void onPriceChanged(TickData tick);
    void onTradeResponse(QJsonObject response);

private:
    TradeClient *client = nullptr;
    QLabel *clientNameLabel = nullptr;
    QLabel *serverNameLabel = nullptr;
    QComboBox *symbolBox = nullptr;
    QHash<QString, TickData> ticks;
};

#endif // NEW_ORDER_H
