#ifndef CLIENT_TERMINAL_H
#define CLIENT_TERMINAL_H

#include "accountstatement.h"
#include "diagnosticthrottle.h"
#include "marketdata.h"
#include "pairwisesum.h"
#include "positiondatastore.h"
#include "serverinfo.h"
#include "symboldatastorage.h"
#include "traderecords.h"
#include "traderesponse.h"
#include "tradeviews.h"

#include <QFont>
#include <QHash>
#include <QIcon>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QRgb>
#include <QSet>
#include <QStringList>
#include <QTimeZone>
#include <QVector>

#include <atomic>
#include <limits>
#include <optional>
#include <vector>

class AboutDialog;
class ChangePasswordDlg;
class ChartManager;
class ChartWindowIndex;
class ClientLanguage;
class LoginDialog;
class New_Order;
class OpenDemoDlg;
class PriceDataBuffer;
class QCPItemText;
class QNetworkAccessManager;
class QNetworkReply;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class QToolBar;
class QTreeWidgetItem;
class Sound;
class SymbolChartWidget;
class TradeClient;
class Ui_Client_Terminal;

// The one main window. Its construction, wiring and frame slots live in
// terminal/client_terminal.cpp; the login flow, saved accounts, workspace and
// languages in the other terminal/client_terminal_*.cpp files; the chart slots
// in charts/client_terminal_charts.cpp; the market watch and the shared table
// look in trading/client_terminal_marketwatch.cpp, the trade requests and
// responses in trading/client_terminal_trading.cpp, the trade and exposure
// tables and the account line in trading/client_terminal_tradetable.cpp, the
// history tables, their menu and the account statement in
// trading/client_terminal_history.cpp.
// Everything runs in the window thread; the client's signals arrive queued.
class Client_Terminal : public QMainWindow
{
    Q_OBJECT

public:
    explicit Client_Terminal(TradeClient *client, QWidget *parent = nullptr);
    ~Client_Terminal() override;

    // Saved accounts (client_terminal_accounts.cpp).
    void saveAccountRecord(const QJsonObject &record);
    void loadAccountTree();
    void loginSavedAccount(const QString &server, qint64 login);
    void deleteSavedAccount(QTreeWidgetItem *item);

    // Login flow (client_terminal_login.cpp).
    void autoLoginSavedAccount();
    // How often the disconnected sound repeats while a reconnection is
    // pending; kDisconnectAlarmMs unless a test shortens it.
    static constexpr int kDisconnectAlarmMs = 5000;
    void setDisconnectAlarmInterval(int ms) { disconnectAlarmMs = ms; }

    // Account workspace (client_terminal_workspace.cpp).
    void saveWorkspace(qint64 login, const QString &password, const QString &server,
                       const QString &url, const QStringList &symbols);
    void loadWorkspace(qint64 login, const QString &server);

    // Charts (charts/client_terminal_charts.cpp).
    void openDefaultCharts();
    SymbolChartWidget *findChartBySymbol(const QString &symbol) const;
    void setChartWindowsVisible(bool visible);

    // Trade requests (trading/client_terminal_trading.cpp).
    void requestOpenTrades(qint64 login);
    // subType: a CloseAllMode.
    void requestCloseAll(int subType);
    // Read access for the New Order dialog: copies from the stores.
    TickData lastTick(const QString &symbol) const;
    Position getPosition(qint64 ticket) const;
    QList<Position> getOppositePositions(qint64 ticket) const;
    PendingOrder getPendingOrder(qint64 ticket) const;
    // Whether the terminal is on that account: logged in to it, logging in
    // to it, or retrying its lost connection. Not after a logout, nor once
    // another account or server was asked for.
    bool isOnAccount(qint64 login, const QString &server) const;

    // Read access for the views and for tests.
    SymbolDataStorage &symbols() { return symbolStorage; }
    PositionDataStore &positions() { return positionStore; }
    qint64 loggedInAccount() const { return accountLogin; }
    QString loggedInServer() const { return serverName; }
    QList<ServerInfo> servers() const { return serverList; }

signals:
    void symbolPriceChanged(TickData tick);

public slots:
    // Frame (client_terminal.cpp).
    void changePasswordAction();
    void openCopyTradingPage();
    void openEconomicCalendarPage();
    void adjustFontAndUI();
    void updateComponents(bool isLogin);
    void adjustToolbarAppearance(QToolBar *toolBar);
    void openDemoAction();
    void on_actionExit_triggered();
    void on_actionAbout_triggered();
    void onPlayDisconnectedSound();

    // Broker list and login flow (client_terminal_login.cpp).
    void onWebsocketClosed();
    void onBrokerListReceived(QNetworkReply *reply);
    void connectToBroker();
    void disconnectToBroker();
    void onLogin(QJsonObject obj);
    void onLoginFailed();
    void relogin(qint64 login, QString password, QString server);
    void clearUI();
    void on_actionLogin_to_Trade_Account_triggered();

    // Saved accounts (client_terminal_accounts.cpp).
    void onAccountTreeItemDoubleClicked(QTreeWidgetItem *item, int column);
    void accountTreeContextMenu(const QPoint &pos);
    void onPasswordChanged(qint64 login, QString server, bool readOnlyPassword, QString password);

    // Languages (client_terminal_language.cpp).
    void switchLanguage(QString languageFile);

    // Charts (charts/client_terminal_charts.cpp).
    void onSymbolSettingChanged();
    void viewChartAction();
    void viewCopyTradingAction();
    void onTimeframeActionSelected();
    SymbolChartWidget *createNewChart(QString symbol, int period);
    SymbolChartWidget *createNewChart(QString symbol);
    void showChartGraph(QString symbol);
    void onTimeframeChanged(int interval);
    void updateChartWithnetVolume(QString symbol, SymbolChartWidget *chart);
    void on_actionTile_Windows_triggered();
    void on_actionCascade_triggered();
    void on_actionCrosshair_triggered();
    void on_actionBar_Chart_triggered();
    void on_actionCandlesticks_triggered();
    void on_actionHorizontal_Line_triggered();
    void on_actionVertical_Line_triggered();
    void on_actionTrendline_triggered();
    void on_actionCursor_triggered();
    void on_actionFibonacciRetracement_triggered();
    void onZoomIn();
    void onZoomOut();
    void onDrawStateFinished();
    void resetChartColors();

    // Market watch (trading/client_terminal_marketwatch.cpp).
    void onPrice(TickData current_tick);
    void onSymbolListChanged(QStringList symbols);
    void onFilterSymbol();
    void on_symbolTableWidget_itemSelectionChanged();
    void symbolDoubleClicked(QTableWidgetItem *item);
    void on_actionNew_Order_triggered();
    void showTickContextMenu(QPoint pos);
    void setSymbolColumnVisible(int column, bool visible);

    // Trade requests and responses (trading/client_terminal_trading.cpp).
    void doInstantSell(QString symbol, double volume);
    void doInstantBuy(QString symbol, double volume);
    void onCloseTrade(qint64 ticket, int type);
    void handleTradeResponse(QJsonObject response);
    void onTradeRequestAnswered(quint64 request, QJsonObject response);
    void onTradeRequestUnanswered(quint64 request, TradeClient::LostVerdict why);
    void symbolContext(QPoint pos);

    // Trade and exposure tables, account line (trading/client_terminal_tradetable.cpp).
    void onPosition(QJsonObject obj);
    void onOrder(QJsonObject obj);
    void onOpenPositionChanged();
    void tradeTableLoad();
    void postionPriceChanged(Position position);
    void onSymbolNetProfitChanged(QString symbol, int symbol_positions, double symbol_buy_volume,
                                  double symbol_buy_price, double symbol_sell_volume,
                                  double symbol_sell_price, double symbol_net_profit);
    void showNetProfit(double);
    void tradeItemDoubleClicked(QTableWidgetItem *item);
    void contextTradeMenu(QPoint pos);

    // History tables, their menu and the statement (trading/client_terminal_history.cpp).
    void historyTableLoad(QJsonObject response);
    // 0 positions, 1 orders, 2 deals; any other index changes nothing.
    void historySwitch(int index);
    void showPositionHistory();
    void colorDealRows();
    void historyTableContext(QPoint pos);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The cells of the market watch and the trade table show what the window
    // keeps for their row; a tick or a reload writes no item.
    class MarketCell;
    class TradeCell;

    // Frame (client_terminal.cpp).
    void setUpTables();
    void setUpHistoryTables();
    void setUpTableHeader(QTableWidget *table, const QStringList &headers);

    // Login flow (client_terminal_login.cpp).
    void requestBrokerList();
    void updateWindowTitle();
    void showLoginFailed();
    // Returns whether the client took settings other than the ones it had.
    bool startConnection(const QString &url, qint64 login, const QString &password, const QString &server);
    void onClientThreadEnded();
    void forgetShownAccount();

    // Saved accounts and workspace.
    void saveOnlineAccountRecord(const QJsonObject &record);
    void forgetAccountRecord(qint64 login, const QString &server);
    // The "login" file of the account logged in, when its password is saved.
    void saveLoginFile();
    void saveCurrentWorkspace();
    static QString workspaceKey(qint64 login, const QString &server);

    // Charts (charts/client_terminal_charts.cpp).
    QList<SymbolChartWidget *> chartWindows() const;
    SymbolChartWidget *activeChart() const;
    void zoomActiveChart(int delta);
    void setDrawStateOfAllCharts(int state);
    // Tiles the chart windows within the window's present size.
    void tileChartWindows();

    // Market watch and the shared table look (trading/client_terminal_marketwatch.cpp).
    void setUpMarketWatch();
    void reloadSymbolTable();
    void updateSymbolRow(const TickData &tick);
    // Returns whether a shown change column was written.
    bool writeChange(int row, const TickData &tick);
    // Asks the view to repaint the cells of a row whose bit is set in
    // `columns`, each run of neighbouring ones as one rectangle.
    static void repaintCells(QTableWidget *table, int row, unsigned columns);
    QString marketTimeText(qint64 serverTime);
    void noteMarketText(int column, const QString &text);
    void fitMarketWatchWidth();
    void openNewOrder(const QString &symbol);
    void chooseMarketWatchColours();
    void chooseMarketWatchFontSize();
    void showColumnsMenu();
    void showAddSymbolDialog();
    void applyTableStyle(QTableWidget *table);
    static void applyTableHeaderLook(QTableWidget *table);

    // Trade requests (trading/client_terminal_trading.cpp).
    bool refuseInReadOnlyMode();
    // Sends a body of TradeRequests; an empty one (no valid ticket, symbol or
    // account) is not sent, and `what` is logged under `title`.
    // Who in the window sent a trade request: the trader reads it in the
    // journal when its verdict does not come.
    enum class TradeSender { OneClick, CloseControl, BulkClose };
    // The trade client's id of the request, 0 when it was not sent.
    quint64 sendTradeRequest(const QJsonObject &request, const QString &title, const QString &what);
    // A request that waits for a verdict, which goes to its sender; one not
    // sent is journalled as such at once.
    void sendAwaitedTradeRequest(const QJsonObject &request, const QString &title, const QString &what,
                                 TradeSender sender, const QString &description);
    // The chart of the symbol shows again only what the trade table holds.
    void redrawTradeLines(const QString &symbol);
    void sendMarketOrder(const QString &symbol, double volume, int orderType);
    static void logUnfulfilledTrade(const QString &line);

    // A trade request of the window's own (a one-click order, a close or
    // delete from the trade table, a bulk close) whose verdict has not come.
    // The New Order dialog keeps, shows and logs its own.
    struct SentTradeRequest
    {
        int action = 0; // TradeAction
        QString symbol;
        TradeSender sender = TradeSender::OneClick; // a one-click strip drew a trade line at the click
        QString description; // TradeRequests::describe
        // The account it was sent for, which the trader may have left by
        // the time its verdict is known to be lost.
        qint64 login = 0;
        QString server;
    };
    // Its verdict will not come: the journal says so, naming the request,
    // and its account when the terminal is no longer on it.
    void logLostVerdict(const SentTradeRequest &request, TradeClient::LostVerdict why) const;
    // A one-click order that opened nothing: its line goes from the chart.
    void forgetTradeLineOf(const SentTradeRequest &request);
    // A server that answers none must not make the list grow.
    static constexpr int kMaxUnansweredTrades = 4 * RequestLedger::kMaxOpenTradeRequests;

    // Trade and exposure tables, account line (trading/client_terminal_tradetable.cpp).
    // Whether the trade table shows these trades as its last load took them.
    bool tradeTableShows(const QList<Position> &positions, const QList<PendingOrder> &orders) const;
    void loadTradeTable(const QList<Position> &positions, const QList<PendingOrder> &orders);
    // The New Order dialog for a row: its symbol, a TradeAction and its ticket.
    void openTradeDialog(const QString &symbol, int mode, qint64 ticket);
    void setAutoArrange(bool on);
    void loadExposureTable(double totalProfit);
    // A symbol's row, or the Summary row (the last) with the totals.
    void showExposureRow(int row, const QString &symbol, const TradeViews::Exposure &exposure, int digits);
    void updateAccountInfo(double netProfit);
    void scheduleTradeViewsRefresh();
    void refreshTradeViews();
    // Hooks of the chart trade lines: the net-volume label of each symbol's
    // chart after a reload, and every chart's trade lines after a positions
    // message, both read from the trade table.
    void refreshNetVolumeLabels(const QSet<QString> &symbols);
    void rebuildChartTradeLines();

    // History tables, their menu and the statement (trading/client_terminal_history.cpp).
    // The footer: the table's last row, its text spanning `span` columns.
    void writeHistoryFooter(QTableWidget *table, int span, const QString &text);
    // period: a HistoryViews::Period.
    void requestHistoryPeriod(int period);
    void requestCustomHistory();
    AccountStatement::Input statementInput() const;
    void saveAccountStatement();

    TradeClient *tradeClient = nullptr;
    ChartManager *chartManager = nullptr;
    // The net-volume label of each symbol by name ("netVolume"). The charts'
    // plots own the labels; a closed chart takes its label with it.
    QMap<QString, QMap<QString, QPointer<QCPItemText>>> m_chartLabels;
    PriceDataBuffer *priceBuffer = nullptr;
    ClientLanguage *clientLanguage = nullptr;
    Ui_Client_Terminal *ui = nullptr;
    New_Order *newOrderDlg = nullptr;
    OpenDemoDlg *openDemoDlg = nullptr;
    ChangePasswordDlg *changePasswordDlg = nullptr;
    PositionDataStore positionStore;
    qint64 accountLogin = 0;
    QString clientName;
    QString clientGroup;
    QString savedPassword;
    QString serverName;
    SymbolDataStorage symbolStorage;
    QTimer *disconnectTimer = nullptr;
    Sound *connectedSound = nullptr;
    Sound *disconnectedSound = nullptr;
    Sound *tradeSound = nullptr;
    Sound *errorSound = nullptr;
    LoginDialog *login_dlg = nullptr;
    AboutDialog *aboutDlg = nullptr;
    QNetworkAccessManager *networkManager = nullptr;
    // The toolbox's minimum width in the form, which a small screen cuts.
    int toolboxFormWidth = 0;
    double balance = 0;
    double margin = 0;
    double credit = 0;
    double swapTotal = 0;

    // Trade and exposure tables, account line.
    // The net profit the account line shows; NaN before it was first written.
    double shownNetProfit = std::numeric_limits<double>::quiet_NaN();
    // What the ticks of one flush left for the account line and the
    // exposure's Summary row, written once when the flush is over.
    std::optional<double> pendingNetProfit;
    std::optional<TradeViews::Exposure> pendingSummary;
    bool tradeViewsRefreshScheduled = false;
    // The trades the trade table was last loaded with, and the zone of its
    // times; the count of loads, so that a message can tell it changed them.
    QList<Position> shownPositions;
    QList<PendingOrder> shownOrders;
    QTimeZone shownZone;
    // Each position row's valuation as the ticks since the load left it:
    // its current price (with the tick's digits) and its profit.
    struct LiveValuation
    {
        double price = 0;
        int digits = 0;
        double profit = 0;
    };
    QVector<LiveValuation> shownValuations;
    // The rows' icons, made once: every row shows one of them.
    QIcon buyIcon;
    QIcon sellIcon;
    QIcon orderIcon;
    quint64 tradeTableReloads = 0;
    // Row of each position in the trade table, by ticket, so that a tick
    // finds its rows without a search.
    QHash<qint64, int> tradeRows;
    // The open positions by symbol, as the last reload grouped them.
    QMap<QString, QList<Position>> symbolPositions;
    bool autoArrange = true;
    // The trade table's row count last written to the log.
    int loggedTradeCount = -1;
    QFont summaryFont;
    // Row of each symbol in the exposure table, and the numbers each row
    // (the Summary row last) was written from, so that a tick formats and
    // writes only the cells whose number moved.
    QHash<QString, int> exposureRows;
    struct ShownExposure
    {
        TradeViews::Exposure values;
        int digits = 0;
        bool written = false; // not since the last reload
    };
    QVector<ShownExposure> exposureShown;
    // Per column the sum of what the symbol rows show, so that the Summary
    // never reads the other rows back.
    PairwiseSum exposurePositions;
    PairwiseSum exposureBuyVolume;
    PairwiseSum exposureSellVolume;
    PairwiseSum exposureProfit;
    QList<ServerInfo> serverList;

    // History: the period last chosen in its menu (a HistoryViews::Period).
    // The refreshes at login and on every change of the open positions ask
    // for "Today" without changing it.
    int historyPeriod = 0;

    // Market watch.
    QStringList marketSymbols; // as the symbol store last listed them
    QString symbolFilter;      // upper case
    QString selectedSymbol;    // of the row last made current
    static constexpr int kMarketColumns = 9;
    // Row of each symbol, so that a tick finds its row without a search.
    QHash<QString, int> marketRows;
    // A price as its cell shows it: the number the text reads as (read only
    // when a comparison needs it) and the tick value it was made of.
    struct ShownPrice
    {
        double value = 0;
        bool valueRead = false;
        double made = std::numeric_limits<double>::quiet_NaN();
        int madeDigits = -1;
    };
    // What each row shows: its cells give the view these texts and colours,
    // so that a tick touches only what it changes and never reads a cell
    // back. A rebuilt row has no colours and no known high or low.
    struct MarketRowState
    {
        QString texts[kMarketColumns];
        QRgb colours[kMarketColumns] = {}; // 0: none set yet
        ShownPrice bid;
        ShownPrice ask;
        int spread = 0;
        double high = std::numeric_limits<double>::quiet_NaN();
        double low = std::numeric_limits<double>::quiet_NaN();
        int digits = -1;
        qint64 second = -1;
    };
    // A standard vector: the compiler misreads writes into a QVector's rows
    // of this shape as writes past its header.
    std::vector<MarketRowState> marketRowStates;
    ChartWindowIndex *chartIndex = nullptr;
    // The last server second shown and its text.
    qint64 marketClockSecond = 0;
    QString marketClockText;
    // The longest text each column has shown, in characters.
    QVector<int> marketTextChars;
    // The markets dock's minimum as the form sets it.
    QSize marketDockFormMinimum;

    // The workspace whose files were read in this session ("<server>/<login>"):
    // only that one may be written back, so that a failed or unanswered login
    // never overwrites saved charts and symbols with empty ones.
    QString loadedWorkspace;
    // The account ("<server>/<login>") the trader deleted while this session
    // was logged in to it: the terminal's own logins to it after a dropped
    // line save nothing of it, until the trader starts a login again.
    QString deletedAccount;
    // Verdicts that fulfilled nothing, a line a second of each kind of
    // request: a server refusing a flood of requests, or repeating its
    // verdicts, would otherwise write a line for each.
    DiagnosticThrottle unfulfilledTrades{ &Client_Terminal::logUnfulfilledTrade, DiagnosticThrottle::kInLine };
    // By the trade client's request id, oldest first. Each leaves with its
    // verdict or the client's word that none will come, which the client
    // gives for every request, across a reconnect, a logout or a switch.
    QMap<quint64, SentTradeRequest> unansweredTrades;
    // A connection was started and no login reply has come yet.
    bool awaitingLoginReply = false;
    // accountLogin on serverName is logged in, or its lost connection is
    // being retried; the account tree marks it.
    bool accountLoggedIn = false;
    bool loginFailBoxOpen = false;
    int disconnectAlarmMs = kDisconnectAlarmMs;
    // Runs of the client's thread that the window ended (a logout, a switch
    // of account) whose last signals are still on their way here: the end of
    // such a connection is no lost connection and no failed login.
    // Raised in the client's thread while the window waits for it.
    std::atomic<int> clientThreadEnds{0};
};

#endif // CLIENT_TERMINAL_H
