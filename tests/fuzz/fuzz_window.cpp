// A sequence of server frames (one per line) through the client's text-frame
// handler into the main window as the program builds it, offscreen: the tick
// buffer, both stores and the chart manager, and the window's own consumers
// of them (market watch, trade and exposure tables, account line, the New
// Order dialog and the chart windows).
//
// The window is built once per process; one input is a short session after a
// login. Between inputs the session is brought back to the same start: a
// fixed login reply and symbol list, no positions or orders, empty candle
// caches and charts, so that a finding replays from its input alone. Only
// what an input touched is brought back, so that a run stays cheap.

#include "accountsfile.h"
#include "chartmanager.h"
#include "client_terminal.h"
#include "fuzzsupport.h"
#include "journalwidget.h"
#include "logger.h"
#include "logindialog.h"
#include "pricedatabuffer.h"
#include "symbolchartwidget.h"
#include "tradeclient.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>

namespace {

constexpr qint64 kLogin = 100001;
const char kLoginReply[] =
    R"({"currency":"USD","group":"demo","is_investor_password":false,"leverage":100,"login":100001,)"
    R"("name":"Demo Trader","res_code":1,"state":1,"timezone":"+02:00"})";
// Four symbols: the window opens its four default charts on them once.
const char kSymbolList[] =
    R"({"res_code":8,"array":[)"
    R"({"c_size":100000,"desc":"Euro vs US Dollar","digits":5,"max_vol":500000,"min_vol":100,"step_vol":100,"symbol":"EURUSD"},)"
    R"({"c_size":100000,"desc":"Pound vs US Dollar","digits":5,"max_vol":500000,"min_vol":100,"step_vol":100,"symbol":"GBPUSD"},)"
    R"({"c_size":100,"desc":"Gold vs US Dollar","digits":2,"max_vol":200000,"min_vol":100,"step_vol":100,"symbol":"XAUUSD"},)"
    R"({"c_size":1,"desc":"US 500","digits":2,"max_vol":1000000,"min_vol":1000,"step_vol":1000,"symbol":"US500"}]})";
const char kNoPositions[] = R"({"array":[],"balance":10000,"credit":0,"is_last":1,"margin":0,"res_code":4})";
const char kNoOrders[] = R"({"array":[],"res_code":6})";

class Session
{
public:
    Session()
    {
        // No broker list is asked for: a value that is no host name sends no request.
        qputenv("QUOLBIN_BROKER_HOST", "-");
        window = new Client_Terminal(&client);
        buffer = window->findChild<PriceDataBuffer *>();
        charts = window->findChild<ChartManager *>();
        if (!buffer || !charts)
            FuzzSupport::fail("the window has no tick buffer or chart manager");
        const auto mark = [this](int what) { return [this, what] { touched |= what; }; };
        QObject::connect(&client, &TradeClient::loginSuccess, mark(Login));
        QObject::connect(&client, &TradeClient::loginFail, mark(Login));
        QObject::connect(&client, &TradeClient::symbolListReceived, mark(Symbols));
        QObject::connect(buffer, &PriceDataBuffer::tickUpdated, mark(Symbols | Trades));
        QObject::connect(&client, &TradeClient::openPositionsReceived, mark(Trades));
        QObject::connect(&client, &TradeClient::pendingOrdersReceived, mark(Trades));
        QObject::connect(&client, &TradeClient::chartHistoryReceived, mark(Charts));
        touched = Login | Symbols | Trades | Charts;
        reset();
    }

    void run(const QByteArray &input)
    {
        int start = 0;
        while (start <= input.size()) {
            int end = input.indexOf('\n', start);
            if (end < 0)
                end = input.size();
            frame(QString::fromUtf8(input.constData() + start, end - start));
            start = end + 1;
        }
        settle();
        reset();
    }

private:
    void frame(const QString &text)
    {
        client.handleTextFrame(text);
        // The window thread's flush, as if its timer had fired after every frame.
        QMetaObject::invokeMethod(buffer, "onTimerTriggered", Qt::DirectConnection);
    }

    // What the window queued for later (table refreshes, replots, the chart
    // manager's file results) runs before the next step.
    void settle()
    {
        charts->waitForFileJobs();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    enum Touched { Login = 1, Symbols = 2, Trades = 4, Charts = 8 };

    void reset()
    {
        const int what = touched;
        if (what & Login) {
            readOnlyMode = false;
            // Each login files its account: the file would grow run by run.
            QFile::remove(accountsFilePath());
            // A switch of account empties the candle caches; the login reply
            // switches back.
            charts->setAccount(0, QString());
            // The client takes a login reply only as the answer to its login.
            client.openOfflineSession(QString(), kLogin, QString(), QString());
            frame(QString::fromLatin1(kLoginReply));
        }
        if (what & (Login | Symbols)) {
            window->symbols().clear();
            frame(QString::fromLatin1(kSymbolList));
        }
        if (what & (Login | Trades)) {
            frame(QString::fromLatin1(kNoPositions));
            frame(QString::fromLatin1(kNoOrders));
        }
        settle();
        if (what & (Login | Charts)) {
            if (!(what & Login)) {
                charts->setAccount(0, QString());
                charts->setAccount(kLogin, QString());
            }
            for (SymbolChartWidget *chart : window->findChildren<SymbolChartWidget *>()) {
                chart->setCandleStickData({});
                chart->loadChartData();
            }
        }
        // A refused login opens the login dialog after its box.
        if (auto *dialog = window->findChild<LoginDialog *>())
            dialog->hide();
        settle();
        touched = 0;
        Logger::instance()->flush();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Every session logs; a journal that grows would slow each run down.
        for (JournalWidget *journal : window->findChildren<JournalWidget *>())
            journal->clear();
    }

    TradeClient client;
    Client_Terminal *window = nullptr;
    PriceDataBuffer *buffer = nullptr;
    ChartManager *charts = nullptr;
    int touched = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::requireOwnDataFolder();
    FuzzSupport::ensureGuiApplication();
    FuzzSupport::silenceDiagnostics();
    FuzzSupport::rejectModalDialogs();
    // Lives to the end of the process, as the window does in the program.
    static Session *session = new Session;
    session->run(FuzzSupport::bytes(data, size));
    return 0;
}
