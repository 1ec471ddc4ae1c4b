#include "new_order.h"

#include "tradeclient.h"

#include <QComboBox>
#include <QDebug>
#include <QFormLayout>
#include <QLabel>

New_Order::New_Order(TradeClient *client, QWidget *parent)
    : QDialog(parent)
    , client(client)
    , clientNameLabel(new QLabel(this))
    , serverNameLabel(new QLabel(this))
    , symbolBox(new QComboBox(this))
{
    setObjectName(QStringLiteral("New_Order"));
    setWindowTitle(tr("New Order"));
    clientNameLabel->setObjectName(QStringLiteral("clientNameLabel"));
    serverNameLabel->setObjectName(QStringLiteral("serverNameLabel"));
    // Names come from the server: shown as they are, never as markup.
    clientNameLabel->setTextFormat(Qt::PlainText);
    serverNameLabel->setTextFormat(Qt::PlainText);
    symbolBox->setObjectName(QStringLiteral("cmbSymbol"));
    auto *form = new QFormLayout(this);
    form->addRow(clientNameLabel);
    form->addRow(serverNameLabel);
    form->addRow(tr("Symbol:"), symbolBox);
    if (client)
        connect(client, &TradeClient::tradeResponseReceived, this, &New_Order::onTradeResponse);
}

void New_Order::setAccountLabels(const QString &serverName, const QString &clientName)
{
    clientNameLabel->setText(clientName);
    serverNameLabel->setText(serverName);
}

void New_Order::setSymbolList(const QStringList &symbols)
{
    const QString current = symbolBox->currentText();
    symbolBox->clear();
    symbolBox->addItems(symbols);
    symbolBox->setCurrentText(current);
}

void New_Order::setCurrentSymbol(QString symbol)
{
    if (symbolBox->currentText() != symbol)
        symbolBox->setCurrentText(symbol);
}

QString New_Order::currentSymbol() const
{
    return symbolBox->currentText();
}

void New_Order::setMode(int mode, qint64 ticket)
{
    orderMode = mode;
    orderTicket = ticket;
}

void New_Order::onPriceChanged(TickData tick)
{
    ticks.insert(tick.symbol, tick);
}

void New_Order::onTradeResponse(QJsonObject response)
{
    Q_UNUSED(response)
    qDebug() << "New_Order: showing the result of a request is not built yet";
}
