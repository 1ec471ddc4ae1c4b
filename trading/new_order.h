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
// and the newest prices current, and takes the symbol, mode and ticket its
// callers prepare it with; placing orders comes with order entry.
class New_Order : public QDialog
{
    Q_OBJECT

public:
    New_Order(TradeClient *client, QWidget *parent = nullptr);

    void setAccountLabels(const QString &serverName, const QString &clientName);
    void setSymbolList(const QStringList &symbols);
    TickData lastTick(const QString &symbol) const { return ticks.value(symbol); }

    // Prepares the dialog for a TradeAction on a ticket (0 for a new order);
    // the caller shows it afterwards.
    void setMode(int mode, qint64 ticket);
    int mode() const { return orderMode; }
    qint64 ticket() const { return orderTicket; }
    QString currentSymbol() const;

public slots:
    void onPriceChanged(TickData tick);
    void setCurrentSymbol(QString symbol);
    void onTradeResponse(QJsonObject response);

private:
    TradeClient *client = nullptr;
    QLabel *clientNameLabel = nullptr;
    QLabel *serverNameLabel = nullptr;
    QComboBox *symbolBox = nullptr;
    QHash<QString, TickData> ticks;
    int orderMode = 0;
    qint64 orderTicket = 0;
};

#endif // NEW_ORDER_H
