// The main window's construction, wiring, frame slots, closing and
// destruction.

#include "client_terminal.h"
#include "ui_client_terminal.h"

#include "aboutdialog.h"
#include "changepassworddlg.h"
#include "chartmanager.h"
#include "clientlanguage.h"
#include "elidedlabel.h"
#include "endpoints.h"
#include "historyviews.h"
#include "journalwidget.h"
#include "logger.h"
#include "logindialog.h"
#include "new_order.h"
#include "opendemodlg.h"
#include "pricedatabuffer.h"
#include "startup.h"
#include "sound.h"
#include "summaryitemdelegate.h"
#include "symbolchartwidget.h"
#include "tradeclient.h"
#include "tradeviews.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDockWidget>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>

namespace {

// The price buffer's interval; its timer runs only between websocketConnected and
// websocketDisconnected.
constexpr int kTickFlushIntervalMs = 100;

// One style for the three text buttons added to the toolbars: Copy Trading, Calendar and Default
// Colors.
const char *const kToolBarButtonStyle =
    "QPushButton {border: none;background-color: transparent;padding: 5px 10px;font-family: 'Segoe UI';"
    "font-size: 12px;font-weight: 500;}QPushButton:hover {background-color: rgba(33, 150, 243, 0.1);"
    "border-radius: 3px;}QPushButton:pressed {background-color: rgba(33, 150, 243, 0.2);}";

// One row at a time, and a click takes the whole row. Used for the trade, exposure and three
// history tables.
void selectWholeRows(QTableWidget *table)
{
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
}

} // namespace

Client_Terminal::Client_Terminal(TradeClient *client, QWidget *parent)
    : QMainWindow(parent)
    , tradeClient(client)
    , ui(new Ui_Client_Terminal)
{
    login_dlg = new LoginDialog(this);
    aboutDlg = new AboutDialog(this);
    ui->setupUi(this);
    // Read right after setupUi, before adjustFontAndUI lowers the minimum for a small screen, so
    // every later call cuts from the form's own width and not from an earlier cut.
    toolboxFormWidth = ui->toolboxDockWidget->minimumWidth();
    Logger::instance();
    clientLanguage = new ClientLanguage(this);

    priceBuffer = new PriceDataBuffer(this);
    priceBuffer->setInterval(kTickFlushIntervalMs);
    connect(tradeClient, &TradeClient::websocketConnected, priceBuffer, &PriceDataBuffer::beginTimer);
    connect(tradeClient, &TradeClient::websocketDisconnected, priceBuffer, &PriceDataBuffer::endTimer);
    // The client thread writes ticks into this buffer; the destructor hands it back with
    // setBuffer(nullptr) after stopping the client.
    tradeClient->setBuffer(priceBuffer);

    chartManager = new ChartManager(tradeClient, this);
    ui->tabWidget_3->addTab(new JournalWidget, tr("Journal"));
    Logger::instance()->log(QStringLiteral("Terminal"), QStringLiteral("Started"));
    autoArrange = true;

    for (QDockWidget *dock : { ui->marketDockWidget, ui->toolboxDockWidget }) {
        // The toolkit disables the toggle of a dock the trader cannot close;
        // the View menu is still the way to hide and show it.
        dock->toggleViewAction()->setEnabled(true);
        ui->menuView->addAction(dock->toggleViewAction());
    }
    // The account line stands where the toolbox's title would be. However
    // long it grows, it never widens the window: it is cut to the width.
    auto *accountLine = new ElidedLabel(ui->toolboxDockWidget);
    QFont accountFont = accountLine->font();
    accountFont.setWeight(QFont::Bold);
    accountFont.setPointSize(12);
    accountLine->setFont(accountFont);
    ui->toolboxDockWidget->setTitleBarWidget(accountLine);

    connect(login_dlg, &QDialog::accepted, this, &Client_Terminal::connectToBroker);
    networkManager = new QNetworkAccessManager(this);
    connect(networkManager, &QNetworkAccessManager::finished, this, &Client_Terminal::onBrokerListReceived);
    // The request is sent before serverList is cleared, but its answer arrives only through the
    // event loop, so the list is empty before any reply fills it.
    requestBrokerList();
    serverList.clear();

    // The tick path: the buffer's flushed ticks go to the symbol store, whose per-symbol
    // tickChanged reaches onPrice.
    connect(priceBuffer, &PriceDataBuffer::tickUpdated, &symbolStorage, &SymbolDataStorage::onUpdatedTicks);
    connect(&symbolStorage, &SymbolDataStorage::tickChanged, this, &Client_Terminal::onPrice);
    connect(&symbolStorage, &SymbolDataStorage::symbolSettingChanged, this, &Client_Terminal::onSymbolSettingChanged);
    connect(&symbolStorage, &SymbolDataStorage::symbolListChanged, this, &Client_Terminal::onSymbolListChanged);
    connect(tradeClient, &TradeClient::openPositionsReceived, this, &Client_Terminal::onPosition);
    connect(tradeClient, &TradeClient::pendingOrdersReceived, this, &Client_Terminal::onOrder);
    connect(tradeClient, &TradeClient::loginSuccess, this, &Client_Terminal::onLogin);
    connect(tradeClient, &TradeClient::loginFail, this, &Client_Terminal::onLoginFailed);
    connect(tradeClient, &TradeClient::tradeHistoryReceived, this, &Client_Terminal::historyTableLoad);
    connect(tradeClient, &TradeClient::websocketDisconnected, this, &Client_Terminal::onWebsocketClosed);
    // Only the window ends the client's thread (logout, new settings) and waits
    // for it meanwhile: the direct count is in place before the window reads
    // any signal of that run, the queued one arrives after all of them.
    connect(tradeClient, &QThread::finished, this, [this] { ++clientThreadEnds; }, Qt::DirectConnection);
    connect(tradeClient, &QThread::finished, this, &Client_Terminal::onClientThreadEnded, Qt::QueuedConnection);
    connect(tradeClient, &TradeClient::symbolListReceived, &symbolStorage, &SymbolDataStorage::onSymbolListReceived);
    connect(tradeClient, &TradeClient::tradeResponseReceived, this, &Client_Terminal::handleTradeResponse);
    connect(tradeClient, &TradeClient::tradeRequestAnswered, this, &Client_Terminal::onTradeRequestAnswered);
    connect(tradeClient, &TradeClient::tradeRequestUnanswered, this, &Client_Terminal::onTradeRequestUnanswered);

    // Must precede setUpHistoryTables: it also makes summaryFont, which the Summary rows of the
    // history tables use.
    setUpTables();

    // A fixed 10-pixel spacer between the timeframe actions and the two page buttons.
    auto *gap = new QWidget(this);
    gap->setFixedWidth(10);
    gap->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    ui->timeframeToolBar->addWidget(gap);
    auto *copyTradingButton = new QPushButton(tr("Copy Trading"), this);
    auto *calendarButton = new QPushButton(tr("Calendar"), this);
    copyTradingButton->setStyleSheet(QString::fromLatin1(kToolBarButtonStyle));
    calendarButton->setStyleSheet(QString::fromLatin1(kToolBarButtonStyle));
    ui->timeframeToolBar->addWidget(copyTradingButton);
    ui->timeframeToolBar->addWidget(calendarButton);
    connect(copyTradingButton, &QPushButton::clicked, this, &Client_Terminal::openCopyTradingPage);
    connect(calendarButton, &QPushButton::clicked, this, &Client_Terminal::openEconomicCalendarPage);

    setUpHistoryTables();
    ui->tabWidget_3->setCurrentIndex(0);

    // Created before the keepHeldTicks connections: the lambda dereferences newOrderDlg whenever
    // the symbol store emits.
    newOrderDlg = new New_Order(tradeClient, this);
    connect(this, &Client_Terminal::symbolPriceChanged, newOrderDlg, &New_Order::onPriceChanged);
    // The position store and the order dialog keep the ticks of every symbol
    // that quoted, across logins too; the symbol store alone bounds the
    // symbols outside its catalogue. Whenever it forgets symbols (a new
    // catalogue, a login's clearing) they keep only those it still holds.
    const auto keepHeldTicks = [this] {
        const auto held = [this](const QString &symbol) { return symbolStorage.holdsSymbol(symbol); };
        positionStore.keepTicksOf(held);
        newOrderDlg->keepTickSeriesOf(held);
    };
    connect(&symbolStorage, &SymbolDataStorage::symbolSettingChanged, this, keepHeldTicks);
    connect(&symbolStorage, &SymbolDataStorage::aboutToClear, this, keepHeldTicks);
    openDemoDlg = new OpenDemoDlg(this);
    // String-based connection: the signature is checked only at run time, and a mismatch only
    // prints a warning.
    connect(openDemoDlg, SIGNAL(relogin(qint64, QString, QString)), this, SLOT(relogin(qint64, QString, QString)));
    changePasswordDlg = new ChangePasswordDlg(tradeClient, this);
    connect(changePasswordDlg, &ChangePasswordDlg::passwordChanged, this, &Client_Terminal::onPasswordChanged);
    connect(tradeClient, &TradeClient::chartHistoryReceived, chartManager, &ChartManager::updateChartHistoryFromServer);
    setWindowTitle(tr("Client Terminal"));

    connect(&positionStore, &PositionDataStore::openPositionChanged, this, &Client_Terminal::onOpenPositionChanged);
    connect(&positionStore, &PositionDataStore::positionProfitChanged, this, &Client_Terminal::postionPriceChanged);
    connect(&positionStore, &PositionDataStore::netProfitChanged, this, &Client_Terminal::showNetProfit);
    connect(&positionStore, &PositionDataStore::symbolNetProfitChanged, this, &Client_Terminal::onSymbolNetProfitChanged);

    connect(ui->symbolTableWidget, &QTableWidget::itemDoubleClicked, this, &Client_Terminal::symbolDoubleClicked);
    connect(ui->symbolTableWidget, &QWidget::customContextMenuRequested, this, &Client_Terminal::showTickContextMenu);

    // A QActionGroup is exclusive by default, so checking one drawing tool unchecks the rest; the
    // cursor starts checked.
    auto *drawingTools = new QActionGroup(this);
    for (QAction *action : { ui->actionCursor, ui->actionCrosshair, ui->actionHorizontal_Line,
                             ui->actionVertical_Line, ui->actionTrendline, ui->actionFibonacciRetracement })
        drawingTools->addAction(action);
    ui->actionCursor->setChecked(true);
    auto *timeframes = new QActionGroup(this);
    // Each action carries its period in minutes as data, e.g. H4 = 4 × 60 = 240 and W1 = 7 × 1440
    // = 10080.
    const QList<QPair<QAction *, int>> periods = {
        { ui->actionM1, 1 }, { ui->actionM5, 5 }, { ui->actionM15, 15 }, { ui->actionM30, 30 }, { ui->actionH1, 60 },
        { ui->actionH4, 240 }, { ui->actionD1, 1440 }, { ui->actionW1, 10080 }, { ui->actionMN, 40000 } };
    for (const auto &period : periods) {
        period.first->setData(period.second);
        timeframes->addAction(period.first);
    }

    connect(ui->actionZoomIn, SIGNAL(triggered()), this, SLOT(onZoomIn()));
    connect(ui->actionZoomOut, SIGNAL(triggered()), this, SLOT(onZoomOut()));
    connect(ui->txt_symbol, SIGNAL(editingFinished()), this, SLOT(onFilterSymbol()));
    // All nine timeframe actions reach the same slot.
    for (const auto &period : periods)
        connect(period.first, SIGNAL(triggered()), this, SLOT(onTimeframeActionSelected()));
    ui->txt_symbol->setPlaceholderText(tr("Search market"));

    connectedSound = new Sound(QStringLiteral(":/sound/connected.wav"), this);
    disconnectedSound = new Sound(QStringLiteral(":/sound/disconnected.wav"), this);
    tradeSound = new Sound(QStringLiteral(":/sound/trade.wav"), this);
    errorSound = new Sound(QStringLiteral(":/sound/error.wav"), this);

    // Repeating, as a QTimer is by default: the disconnected sound plays at each timeout until the
    // timer is stopped.
    disconnectTimer = new QTimer(this);
    connect(disconnectTimer, &QTimer::timeout, this, &Client_Terminal::onPlayDisconnectedSound);
    ui->connectionToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    connect(ui->actionConnect, SIGNAL(triggered()), this, SLOT(on_actionLogin_to_Trade_Account_triggered()));
    connect(ui->actionDisconnect, SIGNAL(triggered()), this, SLOT(disconnectToBroker()));
    connect(ui->actionOpenDemo, SIGNAL(triggered()), this, SLOT(openDemoAction()));
    connect(ui->actionChangePassword, SIGNAL(triggered()), this, SLOT(changePasswordAction()));
    connect(ui->actionChartView, SIGNAL(triggered()), this, SLOT(viewChartAction()));
    connect(ui->actionCopyTrading, SIGNAL(triggered()), this, SLOT(viewCopyTradingAction()));
    // Off until a login; updateComponents enables it only when logged in and readOnlyMode is
    // false.
    ui->actionChangePassword->setEnabled(false);

    adjustFontAndUI();
    clientLanguage->createLanguageMenu(ui->menuView);
    connect(clientLanguage, &ClientLanguage::languageChanged, this, &Client_Terminal::switchLanguage);

    // Runs last among the wiring steps that matter to a login: every client signal the login
    // raises already has its slot connected.
    autoLoginSavedAccount();

    auto *defaultColorsButton = new QPushButton(tr("Default Colors"), this);
    defaultColorsButton->setStyleSheet(QString::fromLatin1(kToolBarButtonStyle));
    ui->cursorsToolBar->addWidget(defaultColorsButton);
    connect(defaultColorsButton, &QPushButton::clicked, this, &Client_Terminal::resetChartColors);
}

Client_Terminal::~Client_Terminal()
{
    // The client thread writes ticks into the buffer this window owns: stop it
    // before anything of the window goes, so no late tick writes to freed
    // memory. The client object itself outlives the window.
    tradeClient->stop();
    // Only after stop(), so the thread no longer runs when the buffer is taken back.
    tradeClient->setBuffer(nullptr);
    // Nothing more from the client reaches the window while its members are being destroyed.
    disconnect(tradeClient, nullptr, this, nullptr);
    // Chart windows and dialogs read the stores and the chart manager: they go
    // now, not later with the window's other children.
    qDeleteAll(ui->graphArea->subWindowList());
    delete openDemoDlg;
    openDemoDlg = nullptr;
    delete changePasswordDlg;
    changePasswordDlg = nullptr;
    delete newOrderDlg;
    newOrderDlg = nullptr;
    delete ui;
    ui = nullptr;
    // Written after ui is gone; it uses only the logger.
    Logger::instance()->log(QStringLiteral("Terminal"), QStringLiteral("Closed"));
}

void Client_Terminal::setUpTableHeader(QTableWidget *table, const QStringList &headers)
{
    // Clears any rows the form gave the table, so each table starts empty with exactly one column
    // per header.
    table->setRowCount(0);
    table->setColumnCount(headers.size());
    table->verticalHeader()->setVisible(false);
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The shared look, and columns that fit their headers and texts from
    // the start.
    applyTableStyle(table);
}

void Client_Terminal::setUpTables()
{
    setUpMarketWatch();

    // The trade table. Its cells are protected by their flags, the edit
    // triggers stay the form's.
    QTableWidget *trade = ui->tradeTableWidget;
    setUpTableHeader(trade, TradeViews::tradeHeaders());
    selectWholeRows(trade);
    trade->setAlternatingRowColors(true);
    trade->setStyleSheet(QStringLiteral("background-color: #FFFFFF;"));
    // Rows are found by stored indices (tradeRows), so sorting, which reorders rows, would leave
    // those indices pointing at other rows.
    trade->setSortingEnabled(false);
    applyTableHeaderLook(trade);
    trade->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *closeIcons = new SummaryItemDelegate(trade);
    // The delegate draws the profit column and reports clicks on it as onCloseTrade(ticket, type).
    trade->setItemDelegateForColumn(TradeViews::TradeProfit, closeIcons);
    connect(closeIcons, &SummaryItemDelegate::clicked, this, &Client_Terminal::onCloseTrade);
    connect(trade, &QTableWidget::itemDoubleClicked, this, &Client_Terminal::tradeItemDoubleClicked);
    connect(trade, &QWidget::customContextMenuRequested, this, &Client_Terminal::contextTradeMenu);

    // The exposure table: no menu, no double click.
    QTableWidget *net = ui->netTableWidget;
    // The exposure table likewise keeps row indices in exposureRows, so it is not sortable either.
    setUpTableHeader(net, TradeViews::exposureHeaders());
    selectWholeRows(net);
    net->setAlternatingRowColors(true);
    net->setSortingEnabled(false);
    applyTableHeaderLook(net);

    // The Summary rows of the exposure and history tables.
    summaryFont = QFont();
    summaryFont.setWeight(QFont::Bold);
}

void Client_Terminal::setUpHistoryTables()
{
    const QList<QPair<QTableWidget *, QStringList>> history = {
        { ui->positionTableWidget, HistoryViews::positionHeaders() },
        { ui->orderTableWidget, HistoryViews::orderHeaders() },
        { ui->dealTableWidget, HistoryViews::dealHeaders() },
    };
    for (const auto &entry : history) {
        QTableWidget *table = entry.first;
        setUpTableHeader(table, entry.second);
        table->setAlternatingRowColors(true);
        table->setSortingEnabled(false);
        table->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(table, &QWidget::customContextMenuRequested, this, &Client_Terminal::historyTableContext);
        selectWholeRows(table);
        applyTableHeaderLook(table);
    }
    // Today is the starting period, set before the first request for the position history.
    historyPeriod = HistoryViews::Today;
    showPositionHistory();
}

void Client_Terminal::updateComponents(bool isLogin)
{
    ui->actionConnect->setEnabled(!isLogin);
    ui->actionDisconnect->setEnabled(isLogin);
    // Connect and Disconnect are always opposite; Change Password also needs readOnlyMode to be
    // false.
    ui->actionChangePassword->setEnabled(isLogin && !readOnlyMode);
}

void Client_Terminal::adjustFontAndUI()
{
    for (QToolBar *toolBar : { ui->connectionToolBar, ui->tradeToolBar, ui->chartStyleToolBar, ui->cursorsToolBar,
                               ui->timeframeToolBar })
        adjustToolbarAppearance(toolBar);
    // Toolbars are adjusted even without a primary screen; only the size steps need one.
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The window takes the width its docks ask for whenever its layout
    // changes (a chart opening): on a screen narrower than the form's
    // toolbox, the toolbox asks only for what the screen holds.
    ui->toolboxDockWidget->setMinimumWidth(qMin(toolboxFormWidth, available.width() * 3 / 4));
    // Three quarters of the available area each way, truncated: a 1920×1040 area gives 1440×780
    // charts.
    const QSize chartSize(int(available.width() * 0.75), int(available.height() * 0.75));
    for (QMdiSubWindow *window : ui->graphArea->subWindowList(QMdiArea::CreationOrder)) {
        // Only subwindows that hold a SymbolChartWidget are resized; other windows keep their
        // size.
        if (auto *chart = qobject_cast<SymbolChartWidget *>(window->widget())) {
            window->resize(chartSize);
            chart->resize(chartSize);
        }
    }
}

void Client_Terminal::adjustToolbarAppearance(QToolBar *toolBar)
{
    if (!toolBar || !QGuiApplication::primaryScreen())
        return;
    // With a scale of 1.5 icons become 24 pixels and the font 15 points; at 1.25 the side is 20
    // and the font int(12.5) = 12.
    const qreal scale = screenDpiScale();
    const int side = int(16.0 * scale);
    QFont font = toolBar->font();
    font.setPointSize(int(scale * 10.0));
    toolBar->setFont(font);
    toolBar->setIconSize(QSize(side, side));
    for (QAction *action : toolBar->actions()) {
        if (!action->icon().isNull())
            action->setIcon(QIcon(action->icon().pixmap(side, side)));
    }
}

void Client_Terminal::openCopyTradingPage()
{
    // Opens the page in the system's browser; a failure to open is ignored.
    QDesktopServices::openUrl(Endpoints::leaderboardUrl());
}

void Client_Terminal::openEconomicCalendarPage()
{
    QDesktopServices::openUrl(Endpoints::economicCalendarUrl());
}

void Client_Terminal::openDemoAction()
{
    // serverList comes from the broker-list reply; before that answer arrives, the dialog is given
    // an empty list.
    openDemoDlg->prepare(serverList);
    openDemoDlg->show();
}

void Client_Terminal::changePasswordAction()
{
    // The three password fields are emptied on every opening, so no earlier entry is shown again.
    changePasswordDlg->reset();
    changePasswordDlg->show();
}

void Client_Terminal::on_actionAbout_triggered()
{
    aboutDlg->show();
}

void Client_Terminal::on_actionExit_triggered()
{
    close();
}

void Client_Terminal::onPlayDisconnectedSound()
{
    disconnectedSound->play();
}

void Client_Terminal::closeEvent(QCloseEvent *event)
{
    // Saved on every close event, before the base class accepts it. saveCurrentWorkspace writes
    // only the workspace that was loaded in this session.
    saveCurrentWorkspace();
    QMainWindow::closeEvent(event);
}
