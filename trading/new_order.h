#ifndef NEW_ORDER_H
#define NEW_ORDER_H

#include "marketdata.h"
#include "traderesponse.h"

#include <QDialog>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

class AxisTag;
class Client_Terminal;
class TradeClient;
class Ui_New_Order;

// The one order dialog of the terminal: market and pending orders, modify,
// delete and close of orders and positions, close by an opposite position,
// the server's verdict and a live tick chart. The main window creates it once
// and keeps it; callers select the symbol (setCurrentSymbol), prepare a mode
// for a ticket (setMode), then show it. It reads the stores through its parent
// when that is the main window. Window thread only.
//
// new_order.cpp: form, reset, modes and the slots that keep the form
// consistent; new_order_requests.cpp: the three buttons, the send step and the
// server's responses; new_order_tickchart.cpp: the tick chart.
class New_Order : public QDialog
{
    Q_OBJECT

public:
    // Seconds of ticks the chart keeps per symbol, and what the time axis shows.
    static constexpr double kTickWindowSeconds = 200.0;
    static constexpr double kTickAxisSeconds = 205.0;
    static constexpr int kDrawIntervalMs = 50;

    New_Order(TradeClient *client, QWidget *parent = nullptr);
    ~New_Order() override;

    void setAccountLabels(const QString &serverName, const QString &clientName);
    // The account the dialog served is no longer logged in (another login, or
    // the same account read-only): hides it and forgets its ticket. What
    // became of the requests it sent is journalled as the client tells it.
    void forgetAccount();
    // All known symbols in order; the selected one stays selected while the
    // list still holds it (the catalogue comes again at every login).
    void setSymbolList(const QStringList &symbols);

    // Prepares the form for a TradeAction on a ticket (0 for a new order);
    // the caller shows the dialog afterwards.
    void setMode(int mode, qint64 ticket);
    int mode() const { return orderMode; }
    qint64 ticket() const { return orderTicket; }
    QString currentSymbol() const;
    // The newest tick of the symbol the dialog took; a zeroed one before any.
    TickData lastTick(const QString &symbol) const { return tickSeries.value(symbol).last; }
    // Forgets the tick series of every symbol `held` refuses. A series is
    // kept for every symbol that ticks, so only this bounds them: the window
    // calls it whenever the symbol store forgets symbols.
    void keepTickSeriesOf(const std::function<bool(const QString &symbol)> &held);

    // Decimals a volume box shows for a step in lots (0.01 gives 2).
    static int decimalsOfStep(double step);

public slots:
    void onPriceChanged(TickData tick);
    void setCurrentSymbol(QString symbol);
    void on_orederTypeComboBox_currentIndexChanged(int index);
    void on_symbolComboBox_currentIndexChanged(QString arg1);
    void on_expTypeBox_currentIndexChanged(QString arg1);
    void on_pendingOrderTypeBox_currentIndexChanged(int index);
    void on_sellButton_clicked();
    void on_buyButton_clicked();
    void on_placeButton_clicked();
    // A verdict the trade client matched to the request it answers.
    void handleTradeResponse(quint64 request, QJsonObject response);
    // The verdict on a request will not come, or cannot be told apart.
    void handleLostVerdict(quint64 request, TradeClient::LostVerdict why);
    void appendTickGraph(TickData tick);
    void drawTickGraph();

private:
    // Where the dialog's own request stands. Once Answered (a failure on
    // screen) no verdict is shown until the trader presses OK or a new mode
    // is prepared.
    enum class RequestState { Idle, Waiting, Answered };

    // A request the dialog sent that no verdict has answered yet, by the
    // trade client's id, with the symbol its chart marks.
    struct SentRequest
    {
        quint64 id = 0;
        QString symbol;
        QString description; // TradeRequests::describe, for the journal
        bool ofLeftAccount = false; // sent for an account logged out since
        // The account it was sent for: a verdict lost once the terminal
        // has left it names it.
        qint64 login = 0;
        QString server;
    };
    // The expiration box's index while it shows no choice.
    static constexpr int kNoExpiryChosen = -1;

    // Unanswered requests kept for their verdicts; a server that answers
    // none must not make the list grow. Well above what the client waits
    // for: it tells of each request it stops waiting for, which the dialog
    // then journals, and that must not find the request gone already.
    static constexpr int kMaxUnansweredRequests = 4 * RequestLedger::kMaxOpenTradeRequests;

    // One symbol's last ticks for the chart, oldest first. Ticks older than
    // the window are dropped from the front as new ones come; `head` counts
    // the dropped ones still stored, compacted in bulk so that a tick costs
    // the same however long the window.
    struct TickSeries
    {
        QVector<double> times; // seconds since the epoch, with fractions
        QVector<double> bids;
        QVector<double> asks;
        int head = 0;
        TickData last; // the newest tick taken, drawable or not

        void append(double time, double bid, double ask);
        void compact();
        bool isEmpty() const { return head >= times.size(); }
    };

    // Form and modes (new_order.cpp).
    Client_Terminal *mainWindow() const;
    void fitToFont();
    void resetForm();
    // An ExpirationType, or kNoExpiryChosen for a blank box.
    void startExpiry(int expirationType);
    void setExpiryTimeToStart();
    void showExpiryZone();
    void keepSpecifiedExpiryAhead();
    void setPendingGroupVisible(bool visible);
    void showPrices(const TickData &tick);
    void clearPrices();
    void applyVolumeLimits(double minLots, double maxLots, double stepLots);
    void setPriceDecimals(int digits);
    void startNewOrderPrices();
    void offerQuotedPrices(bool replaceTyped);
    int priceDigits(const QString &symbol, int recordDigits) const;
    void showRecordVolume(double lots);
    void selectRecordSymbol(const QString &symbol);
    void prepareNewOrder();
    void preparePendingOrder(Client_Terminal &terminal, bool deleting);
    void prepareModifyPosition(Client_Terminal &terminal);
    void prepareClosePosition(Client_Terminal &terminal, bool byOpposite);
    void showPlaceButton(const QString &text);

    // Requests and responses (new_order_requests.cpp).
    QString requestSymbol() const;
    double marketPrice(const QString &symbol, int orderType) const;
    void sendMarketOrder(int orderType);
    bool refuseInReadOnlyMode();
    bool refuseUnchosenExpiry();
    bool refusePassedExpiry(int expirationMinutes);
    bool refuseZeroPrice();
    void sendRequest(const QJsonObject &request);
    void showVerdict(const QString &text);
    void fitResponseText();
    void clearRequest();
    // The request of that id, no longer unanswered; none when it is not the dialog's.
    std::optional<SentRequest> takeUnanswered(quint64 requestId);
    void logLostVerdict(const SentRequest &request, TradeClient::LostVerdict why);
    // The account the request was sent for when the terminal is no longer
    // on it, else 0: a lost verdict then names it.
    qint64 leftLoginOf(const SentRequest &request) const;
    // Hook for the chart trade lines: marks the answered trade on the chart
    // of its symbol once SymbolChartWidget::addTradeLine exists.
    void addTradeLineToChart(const QString &symbol, bool buy, double price);

    // Tick chart (new_order_tickchart.cpp).
    void initTickChart();
    void clearTickChart();

    Ui_New_Order *ui = nullptr;
    TradeClient *tradeClient = nullptr;
    int orderMode = 0;
    qint64 orderTicket = 0;
    // The symbol of the order or position a mode acts on: requests carry it
    // even when the catalogue cannot select it. Empty for a new order.
    QString recordSymbol;

    RequestState requestState = RequestState::Idle;
    // Oldest first; the one the dialog shows a verdict for is awaitedRequest.
    QList<SentRequest> unanswered;
    quint64 awaitedRequest = 0;

    // The symbol the combo shows, which the prices and the chart follow.
    QString selectedSymbol;
    // The prices on the Sell and Buy buttons: a market order goes at what the
    // trader saw. Valid while shownSymbol is not empty.
    QString shownSymbol;
    double shownBid = 0;
    double shownAsk = 0;
    // A new order's price boxes: what the trader changed stays until the
    // symbol changes or a new order starts; `pricesQuoted` is false while
    // the boxes wait for the symbol's first quote.
    bool priceTyped = false;
    bool limitPriceTyped = false;
    bool pricesQuoted = false;
    bool offeringPrices = false; // the dialog itself fills the boxes

    // Tick chart.
    QHash<QString, TickSeries> tickSeries;
    bool chartDirty = true;
    AxisTag *bidTag = nullptr; // children of the right axis
    AxisTag *askTag = nullptr;
};

#endif // NEW_ORDER_H
