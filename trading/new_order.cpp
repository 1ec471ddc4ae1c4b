// The New Order dialog's form: construction, the reset, the preparation for
// each mode and the slots that keep the form consistent with the selected
// symbol and its ticks.

#include "new_order.h"
#include "ui_new_order.h"

#include "client_terminal.h"
#include "numberformat.h"
#include "protocol.h"
#include "startup.h"
#include "tradeclient.h"
#include "traderequests.h"

#include <QDateTime>
#include <QSignalBlocker>

#include <cmath>

namespace {

// Indices of the order type box.
constexpr int kInstantExecution = 0;
constexpr int kPendingOrder = 1;
// The pending-type box lists the OrderTypes from BuyLimit on, in order.
constexpr int kFirstPendingType = OrderType::BuyLimit;
constexpr int kPendingTypes = OrderType::SellStopLimit - OrderType::BuyLimit + 1;
// Items of the pending-type box above this one are the stop-limit kinds.
constexpr int kLastPlainPendingIndex = OrderType::SellStop - kFirstPendingType;

bool isStopLimitItem(int index)
{
    return index > kLastPlainPendingIndex;
}

const char *const kSellStyle = "background-color: red; color: white; font-size: 7pt;";
const char *const kBuyStyle = "background-color: blue; color: white; font-size: 7pt;";
const char *const kExpiryFormat = "dd.MM.yy hh:mm";
const char *const kExpiryDateFormat = "dd.MM.yy";
// How far ahead a "Specified" expiry starts.
constexpr int kExpiryLeadSeconds = 60 * 60;

// A whole minute a little more than the lead ahead: the edit shows minutes
// only and must hold no seconds the trader cannot see, and the time must not
// have passed by the time Place is pressed.
QDateTime expiryStart()
{
    QDateTime start = QDateTime::currentDateTime().addSecs(kExpiryLeadSeconds + 60);
    const QTime time = start.time();
    start.setTime(QTime(time.hour(), time.minute()));
    return start;
}

// The zone of a local time as its offset: "UTC+05:30", "UTC-03:00".
QString utcOffsetText(const QDateTime &local)
{
    const int offsetSeconds = local.offsetFromUtc();
    const int minutes = qAbs(offsetSeconds) / 60;
    return QStringLiteral("UTC%1%2:%3")
        .arg(offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

New_Order::New_Order(TradeClient *client, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_New_Order)
    , tradeClient(client)
{
    ui->setupUi(this);
    resetForm();
    fitToFont();
    // The expiry's date and time stay whole in the narrow right column; the
    // boxes of the left column, which hold shorter texts, give way.
    ui->expDateTimeEdit->setMinimumWidth(ui->expDateTimeEdit->sizeHint().width());
    ui->lbl_positions->hide();
    ui->cmbOppositePositions->hide();
    connect(ui->priceSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this] {
        if (!offeringPrices)
            priceTyped = true;
    });
    connect(ui->stopLimitPriceSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this] {
        if (!offeringPrices)
            limitPriceTyped = true;
    });
    initTickChart();
    // The offset follows the time chosen: a summer expiry chosen in winter
    // is in the summer's.
    connect(ui->expDateTimeEdit, &QDateTimeEdit::dateTimeChanged, this, &New_Order::showExpiryZone);
    setExpiryTimeToStart();
    showExpiryZone();
    if (tradeClient) {
        connect(tradeClient, &TradeClient::tradeRequestAnswered, this, &New_Order::handleTradeResponse);
        // Every request the client took is answered or told lost, even
        // after a logout: each is known until then, and journalled then.
        connect(tradeClient, &TradeClient::tradeRequestUnanswered, this, &New_Order::handleLostVerdict);
    }
}

New_Order::~New_Order()
{
    delete ui;
}

void New_Order::fitToFont()
{
    // The form's fixed size holds its texts at its own font only: a larger
    // one (a desktop at 150 %) gets a dialog as much larger, or the boxes
    // cut their prices short. The start-up scaling of the window's sizes
    // leaves a fixed size as it is.
    const qreal factor = fontScale(this);
    setFixedSize(qRound(width() * factor), qRound(height() * factor));
}

Client_Terminal *New_Order::mainWindow() const
{
    return qobject_cast<Client_Terminal *>(parentWidget());
}

void New_Order::setAccountLabels(const QString &serverName, const QString &clientName)
{
    ui->serverNameLabel->setText(serverName);
    ui->clientNameLabel->setText(clientName);
}

void New_Order::forgetAccount()
{
    hide();
    orderMode = TradeAction::NewOrder;
    orderTicket = 0;
    recordSymbol.clear();
    // Their verdicts, or the client's word that none will come, still reach
    // the dialog after the logout and are journalled as they come: with
    // nothing on screen, and nothing drawn or asked for the next account.
    for (SentRequest &request : unanswered)
        request.ofLeftAccount = true;
    clearRequest();
    resetForm();
}

void New_Order::setSymbolList(const QStringList &list)
{
    QComboBox *box = ui->symbolComboBox;
    const QString previous = box->currentText();
    {
        // Refilling must not run the symbol slot for a symbol that is only
        // passed through on the way back to the one selected.
        const QSignalBlocker blocker(box);
        box->clear();
        box->addItems(list);
        const int kept = list.indexOf(previous);
        box->setCurrentIndex(kept >= 0 ? kept : 0);
    }
    if (box->currentText() != previous)
        on_symbolComboBox_currentIndexChanged(box->currentText());
}

QString New_Order::currentSymbol() const
{
    return ui->symbolComboBox->currentText();
}

int New_Order::decimalsOfStep(double step)
{
    const QStringList parts = QString::number(step, 'f', 4).split(QLatin1Char('.'));
    if (parts.size() != 2)
        return 0;
    QString fraction = parts.at(1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return fraction.size();
}

void New_Order::resetForm()
{
    ui->orederTypeComboBox->setCurrentIndex(kInstantExecution);
    setPendingGroupVisible(false);
    ui->buyButton->show();
    ui->sellButton->show();
    ui->responseLabel->hide();
    ui->placeButton->hide();
    // The boxes open as the kind and the expiry chosen say: a "Specified"
    // expiry with a locked date, or a stop limit with a locked limit price,
    // would leave out of the next request what the form shows.
    ui->expDateTimeEdit->setDisplayFormat(QLatin1String(kExpiryFormat));
    on_expTypeBox_currentIndexChanged(ui->expTypeBox->currentText());
    on_pendingOrderTypeBox_currentIndexChanged(ui->pendingOrderTypeBox->currentIndex());
    ui->sellButton->setStyleSheet(QLatin1String(kSellStyle));
    ui->buyButton->setStyleSheet(QLatin1String(kBuyStyle));
    ui->rateLabel->show();
}

void New_Order::setPendingGroupVisible(bool visible)
{
    for (QWidget *w : { static_cast<QWidget *>(ui->expDateLabel), static_cast<QWidget *>(ui->expTypeBox),
                        static_cast<QWidget *>(ui->expLabel), static_cast<QWidget *>(ui->expDateTimeEdit),
                        static_cast<QWidget *>(ui->pendingOrderTypeBox), static_cast<QWidget *>(ui->orderTypeLabel),
                        static_cast<QWidget *>(ui->priceLabel), static_cast<QWidget *>(ui->priceSpinBox),
                        static_cast<QWidget *>(ui->stopLimitPriceLabel),
                        static_cast<QWidget *>(ui->stopLimitPriceSpinBox) })
        w->setVisible(visible);
}

void New_Order::on_orederTypeComboBox_currentIndexChanged(int index)
{
    if (index != kInstantExecution && index != kPendingOrder)
        return;
    const bool pending = index == kPendingOrder;
    setPendingGroupVisible(pending);
    ui->buyButton->setVisible(!pending);
    ui->sellButton->setVisible(!pending);
    ui->placeButton->setVisible(pending);
    // The price shown is the market's now, unless the trader set one.
    if (pending && orderMode == TradeAction::NewOrder)
        offerQuotedPrices(false);
}

void New_Order::on_pendingOrderTypeBox_currentIndexChanged(int index)
{
    ui->stopLimitPriceSpinBox->setEnabled(isStopLimitItem(index));
    // A buy kind starts from the ask, a sell kind from the bid.
    if (orderMode == TradeAction::NewOrder)
        offerQuotedPrices(false);
}

void New_Order::on_expTypeBox_currentIndexChanged(QString arg1)
{
    ui->expDateTimeEdit->setEnabled(arg1 == QLatin1String("Specified"));
    if (arg1.compare(QLatin1String("Today"), Qt::CaseInsensitive) == 0) {
        ui->expDateTimeEdit->setDisplayFormat(QLatin1String(kExpiryDateFormat));
        ui->expDateTimeEdit->setDateTime(QDateTime::currentDateTime());
    } else {
        ui->expDateTimeEdit->setDisplayFormat(QLatin1String(kExpiryFormat));
    }
    keepSpecifiedExpiryAhead();
}

void New_Order::setExpiryTimeToStart()
{
    // "Today" shows today's date, which an hour ahead may not be.
    const bool today = ui->expTypeBox->currentIndex() == ExpirationType::Today;
    ui->expDateTimeEdit->setDateTime(today ? QDateTime::currentDateTime() : expiryStart());
}

void New_Order::keepSpecifiedExpiryAhead()
{
    if (ui->expTypeBox->currentIndex() != ExpirationType::Specified)
        return;
    const qint64 secondsAhead = QDateTime::currentDateTime().secsTo(ui->expDateTimeEdit->dateTime());
    if (TradeRequests::expirationMinutes(secondsAhead) <= 0)
        ui->expDateTimeEdit->setDateTime(expiryStart());
}

void New_Order::showExpiryZone()
{
    // The tables show times in the server's zone, the edit in the
    // computer's: the label says which, so that no one types a server time.
    ui->expDateLabel->setText(QStringLiteral("<span style=\"font-size:7pt;\">%1</span>")
                                  .arg(tr("Local time<br/>%1:").arg(utcOffsetText(ui->expDateTimeEdit->dateTime()))));
}

void New_Order::startExpiry(int expirationType)
{
    ui->expTypeBox->setCurrentIndex(expirationType);
    // Also when the index stayed: the edit's state follows the kind.
    on_expTypeBox_currentIndexChanged(ui->expTypeBox->currentText());
    setExpiryTimeToStart();
}

void New_Order::setCurrentSymbol(QString symbol)
{
    if (ui->symbolComboBox->currentText() == symbol)
        return;
    // Selects the item when the combo holds it; the symbol slot follows.
    ui->symbolComboBox->setCurrentText(symbol);
}

void New_Order::on_symbolComboBox_currentIndexChanged(QString arg1)
{
    if (arg1.isEmpty())
        return;
    // The title names the chart's symbol however it was chosen.
    ui->chartTitleLabel->setText(tr("Tick Chart: ") + arg1);
    ui->chartTitleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    selectedSymbol = arg1;
    chartDirty = true;

    Client_Terminal *terminal = mainWindow();
    if (!terminal)
        return;
    const TickData tick = terminal->lastTick(arg1);
    if (tick.symbol.isEmpty()) {
        // No price yet: the buttons must not go on showing another symbol's,
        // and the boxes take what the catalogue says of the symbol.
        clearPrices();
        const SymbolInfo info = terminal->symbols().symbolInfo(arg1);
        if (!info.symbol.isEmpty())
            applyVolumeLimits(info.min_vol / kVolumeScale, info.max_vol / kVolumeScale, info.step_vol / kVolumeScale);
        setPriceDecimals(priceDigits(arg1, -1));
    } else {
        showPrices(tick);
        applyVolumeLimits(tick.min_vol, tick.max_vol, tick.step_vol);
        setPriceDecimals(tick.digits);
        setExpiryTimeToStart();
    }
    // A mode acting on a ticket fills the boxes from its record afterwards.
    if (orderMode == TradeAction::NewOrder)
        startNewOrderPrices();
}

void New_Order::onPriceChanged(TickData tick)
{
    if (!selectedSymbol.isEmpty() && tick.symbol == selectedSymbol) {
        showPrices(tick);
        // The symbol is often chosen before its first tick: the limits come
        // with the tick then. A box that shows a record's volume stays as is.
        if (ui->volumeSpinBox->isEnabled())
            applyVolumeLimits(tick.min_vol, tick.max_vol, tick.step_vol);
        if (orderMode == TradeAction::NewOrder && !pricesQuoted)
            offerQuotedPrices(false);
    }
    appendTickGraph(tick);
}

void New_Order::startNewOrderPrices()
{
    // Stops and prices belong to the symbol and the trade they were set for.
    ui->stopLossSpinBox->setValue(0);
    ui->takeprofitSpinBox->setValue(0);
    offerQuotedPrices(true);
}

void New_Order::offerQuotedPrices(bool replaceTyped)
{
    // Never a price left by another symbol or another trade: without a
    // quote of the symbol the boxes show 0 until its first tick.
    const bool quoted = !shownSymbol.isEmpty() && shownSymbol == currentSymbol();
    const int kind = ui->pendingOrderTypeBox->currentIndex() + kFirstPendingType;
    const double price = !quoted ? 0.0 : isBuyOrderType(kind) ? shownAsk : shownBid;
    offeringPrices = true;
    if (replaceTyped || !priceTyped) {
        ui->priceSpinBox->setValue(price);
        priceTyped = false;
    }
    if (replaceTyped || !limitPriceTyped) {
        ui->stopLimitPriceSpinBox->setValue(price);
        limitPriceTyped = false;
    }
    offeringPrices = false;
    pricesQuoted = quoted;
}

void New_Order::showPrices(const TickData &tick)
{
    const QString bid = NumberFormat::price(tick.bid, tick.digits);
    const QString ask = NumberFormat::price(tick.ask, tick.digits);
    ui->rateLabel->setText(bid + QLatin1Char('/') + ask);
    ui->sellButton->setText(tr("Sell: %1").arg(bid));
    ui->buyButton->setText(tr("Buy: %1").arg(ask));
    shownSymbol = tick.symbol;
    shownBid = tick.bid;
    shownAsk = tick.ask;
}

void New_Order::clearPrices()
{
    ui->rateLabel->clear();
    ui->sellButton->setText(tr("Sell"));
    ui->buyButton->setText(tr("Buy"));
    shownSymbol.clear();
}

void New_Order::applyVolumeLimits(double minLots, double maxLots, double stepLots)
{
    QDoubleSpinBox *box = ui->volumeSpinBox;
    // Decimals first: a minimum finer than the box's decimals would
    // otherwise be rounded, to 0 at worst.
    if (stepLots > 0 && stepLots != box->singleStep()) {
        box->setDecimals(qMax(decimalsOfStep(stepLots), decimalsOfStep(minLots)));
        box->setSingleStep(stepLots);
    }
    // Limits of 0, or crossed ones, leave the box as it is.
    if (minLots > 0 && maxLots >= minLots && (minLots != box->minimum() || maxLots != box->maximum()))
        box->setRange(minLots, maxLots);
}

int New_Order::priceDigits(const QString &symbol, int recordDigits) const
{
    if (Client_Terminal *terminal = mainWindow()) {
        const TickData tick = terminal->lastTick(symbol);
        if (!tick.symbol.isEmpty())
            return tick.digits;
        const SymbolInfo info = terminal->symbols().symbolInfo(symbol);
        if (!info.symbol.isEmpty())
            return info.digits;
    }
    return recordDigits;
}

void New_Order::setPriceDecimals(int digits)
{
    if (digits < 0)
        return;
    const int decimals = NumberFormat::displayDigits(digits);
    const double step = std::pow(0.1, decimals);
    for (QDoubleSpinBox *box : { ui->takeprofitSpinBox, ui->stopLossSpinBox, ui->priceSpinBox,
                                 ui->stopLimitPriceSpinBox }) {
        box->setDecimals(decimals);
        box->setSingleStep(step);
    }
}

void New_Order::showRecordVolume(double lots)
{
    // The record's volume is shown as it is, even outside the limits that
    // the last tick of some symbol left in the box.
    QDoubleSpinBox *box = ui->volumeSpinBox;
    if (std::isfinite(lots)) {
        if (lots < box->minimum())
            box->setMinimum(lots);
        if (lots > box->maximum())
            box->setMaximum(lots);
    }
    box->setValue(lots);
}

void New_Order::selectRecordSymbol(const QString &symbol)
{
    recordSymbol = symbol;
    if (!symbol.isEmpty())
        setCurrentSymbol(symbol);
}

void New_Order::showPlaceButton(const QString &text)
{
    ui->sellButton->hide();
    ui->buyButton->hide();
    ui->placeButton->setText(text);
    ui->placeButton->setEnabled(true);
    ui->placeButton->show();
}

void New_Order::setMode(int mode, qint64 ticket)
{
    orderMode = mode;
    orderTicket = ticket;
    recordSymbol.clear();
    // A request left unanswered by an earlier use must not swallow the
    // first click of this one, nor its message stay on screen.
    clearRequest();
    Client_Terminal *terminal = mainWindow();
    if (!terminal)
        return;
    ui->lbl_positions->hide();
    ui->cmbOppositePositions->hide();
    // The records carry no expiry. A modify sends one, so it starts with
    // none chosen and Place waits for the trader's: any default would
    // silently replace the order's own. The other ticket modes send no
    // expiry that matters and start from a known one rather than another
    // order's.
    if (mode == TradeAction::ModifyOrder)
        startExpiry(kNoExpiryChosen);
    else if (mode != TradeAction::NewOrder)
        startExpiry(ExpirationType::GoodTillCancelled);
    // A request carries the stop-limit price while its box is open: only a
    // stop limit has one, and the preparations of its modes open the box.
    ui->stopLimitPriceSpinBox->setEnabled(false);

    switch (mode) {
    case TradeAction::NewOrder:
        prepareNewOrder();
        break;
    case TradeAction::ModifyOrder:
        preparePendingOrder(*terminal, false);
        break;
    case TradeAction::ModifyPosition:
        prepareModifyPosition(*terminal);
        break;
    case TradeAction::DeleteOrder:
        preparePendingOrder(*terminal, true);
        break;
    case TradeAction::ClosePosition:
        prepareClosePosition(*terminal, false);
        break;
    case TradeAction::CloseBy:
        prepareClosePosition(*terminal, true);
        break;
    default:
        break;
    }
}

void New_Order::prepareNewOrder()
{
    ui->orederTypeComboBox->setCurrentIndex(kInstantExecution);
    // Also when the index stayed: a position mode showed the price and Place.
    on_orederTypeComboBox_currentIndexChanged(kInstantExecution);
    ui->orederTypeComboBox->setEnabled(true);
    ui->symbolComboBox->setEnabled(true);
    ui->pendingOrderTypeBox->setEnabled(true);
    on_pendingOrderTypeBox_currentIndexChanged(ui->pendingOrderTypeBox->currentIndex());
    // A new order keeps the last expiry chosen, but not a modify's blank.
    if (ui->expTypeBox->currentIndex() == kNoExpiryChosen)
        startExpiry(ExpirationType::GoodTillCancelled);
    keepSpecifiedExpiryAhead();

    ui->volumeSpinBox->setEnabled(true);
    ui->volumeSpinBox->setValue(ui->volumeSpinBox->minimum());
    ui->priceSpinBox->setEnabled(true);
    ui->stopLossSpinBox->setEnabled(true);
    ui->takeprofitSpinBox->setEnabled(true);
    startNewOrderPrices();

    ui->placeButton->setEnabled(true);
    ui->placeButton->setText(tr("Place"));
    setWindowTitle(tr("New Order"));
}

void New_Order::preparePendingOrder(Client_Terminal &terminal, bool deleting)
{
    const PendingOrder order = terminal.getPendingOrder(orderTicket);
    selectRecordSymbol(order.symbol);
    // Decimals before values: a stop loss must not be rounded to fewer.
    setPriceDecimals(priceDigits(order.symbol, order.digits));

    ui->orederTypeComboBox->setCurrentIndex(kPendingOrder);
    on_orederTypeComboBox_currentIndexChanged(kPendingOrder);
    // The order's own expiry is unknown and a delete changes none: the
    // dialog shows no expiry it cannot vouch for.
    for (QWidget *w : { static_cast<QWidget *>(ui->expLabel), static_cast<QWidget *>(ui->expTypeBox),
                        static_cast<QWidget *>(ui->expDateLabel), static_cast<QWidget *>(ui->expDateTimeEdit) })
        w->setVisible(!deleting);
    ui->orederTypeComboBox->setEnabled(false);
    ui->symbolComboBox->setEnabled(false);
    const int typeIndex = order.type - kFirstPendingType;
    if (typeIndex >= 0 && typeIndex < kPendingTypes)
        ui->pendingOrderTypeBox->setCurrentIndex(typeIndex);
    ui->pendingOrderTypeBox->setEnabled(false);

    showRecordVolume(order.volume);
    ui->volumeSpinBox->setEnabled(false);
    ui->priceSpinBox->setValue(order.price);
    ui->stopLimitPriceSpinBox->setValue(order.s_price);
    ui->stopLossSpinBox->setValue(order.sl);
    ui->takeprofitSpinBox->setValue(order.tp);
    for (QDoubleSpinBox *box : { ui->priceSpinBox, ui->stopLossSpinBox, ui->takeprofitSpinBox })
        box->setEnabled(!deleting);
    // A limit typed for a plain stop would go out and be ignored.
    ui->stopLimitPriceSpinBox->setEnabled(!deleting && isStopLimitItem(ui->pendingOrderTypeBox->currentIndex()));

    showPlaceButton(deleting ? tr("Delete Order #%1").arg(orderTicket) : tr("Modify Order #%1").arg(orderTicket));
    setWindowTitle(tr("Order"));
}

void New_Order::prepareModifyPosition(Client_Terminal &terminal)
{
    const Position position = terminal.getPosition(orderTicket);
    selectRecordSymbol(position.symbol);
    setPriceDecimals(priceDigits(position.symbol, position.digits));

    ui->orederTypeComboBox->setCurrentIndex(kInstantExecution);
    on_orederTypeComboBox_currentIndexChanged(kInstantExecution);
    ui->orederTypeComboBox->setEnabled(false);
    ui->symbolComboBox->setEnabled(false);

    showRecordVolume(position.volume);
    ui->volumeSpinBox->setEnabled(false);
    ui->priceSpinBox->setValue(position.open_price);
    ui->priceLabel->show();
    ui->priceSpinBox->show();
    ui->priceSpinBox->setEnabled(false);
    ui->stopLossSpinBox->setValue(position.sl);
    ui->takeprofitSpinBox->setValue(position.tp);
    ui->stopLossSpinBox->setEnabled(true);
    ui->takeprofitSpinBox->setEnabled(true);

    showPlaceButton(tr("Modify Position #%1").arg(orderTicket));
    setWindowTitle(tr("Position"));
}

void New_Order::prepareClosePosition(Client_Terminal &terminal, bool byOpposite)
{
    const Position position = terminal.getPosition(orderTicket);
    selectRecordSymbol(position.symbol);

    ui->orederTypeComboBox->setCurrentIndex(kInstantExecution);
    on_orederTypeComboBox_currentIndexChanged(kInstantExecution);
    ui->orederTypeComboBox->setEnabled(false);
    ui->symbolComboBox->setEnabled(false);

    const TickData tick = terminal.lastTick(position.symbol);
    if (!tick.symbol.isEmpty())
        applyVolumeLimits(tick.min_vol, tick.max_vol, tick.step_vol);
    setPriceDecimals(priceDigits(position.symbol, position.digits));
    showRecordVolume(position.volume);
    // The close takes the whole position: a volume box open here would
    // promise a partial close that the request does not make.
    ui->volumeSpinBox->setEnabled(false);
    ui->priceSpinBox->setValue(position.open_price);
    ui->priceLabel->show();
    ui->priceSpinBox->show();
    ui->priceSpinBox->setEnabled(false);
    ui->stopLossSpinBox->setValue(position.sl);
    ui->takeprofitSpinBox->setValue(position.tp);
    ui->stopLossSpinBox->setEnabled(false);
    ui->takeprofitSpinBox->setEnabled(false);

    if (!byOpposite) {
        showPlaceButton(tr("Close Position #%1").arg(orderTicket));
        setWindowTitle(tr("Position"));
        return;
    }
    ui->lbl_positions->show();
    ui->cmbOppositePositions->show();
    ui->cmbOppositePositions->clear();
    for (const Position &opposite : terminal.getOppositePositions(orderTicket))
        ui->cmbOppositePositions->addItem(QString::number(opposite.ticket));
    showPlaceButton(tr("Close Position By Hedge #%1").arg(orderTicket));
    ui->placeButton->setEnabled(ui->cmbOppositePositions->count() > 0);
    setWindowTitle(tr("Close By Hedge"));
}
