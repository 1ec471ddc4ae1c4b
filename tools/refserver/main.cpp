// The reference broker: the trade server (WebSocket), the broker list and the
// account service (HTTP) of the terminal, on one host, in one process.

#include "accountservice.h"
#include "accountstore.h"
#include "brokerlistservice.h"
#include "faultplan.h"
#include "httpserver.h"
#include "marketwalk.h"
#include "symbolcatalogue.h"
#include "tradebook.h"
#include "tradeserver.h"
#include "tradesession.h"
#include "wireformat.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSocketNotifier>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

const char kDemoPassword[] = "Main123";
const char kDemoInvestorPassword[] = "Inv123";
const char kDemoName[] = "Demo Trader";
constexpr int kDemoLeverage = 100;
constexpr double kDemoDeposit = 10000.0;
constexpr qint64 kDemoHistoryDays = 30;
// This is the upper bound accepted for --tick-rate.
constexpr double kLargestTickRate = 1000000.0;

void say(const QString &line)
{
    // Flushing each line lets a process that reads stdout through a pipe see the announced
    // addresses at once.
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

[[noreturn]] void quit(int code, const QString &message)
{
    std::fprintf(stderr, "quolbin-refserver: %s\n", message.toUtf8().constData());
    // Exits without unwinding; callers use code 2 for bad options and 1 for a port that cannot be
    // bound.
    std::exit(code);
}

qint64 wholeOption(const QCommandLineParser &parser, const QString &name, qint64 lowest, qint64 highest)
{
    bool ok = false;
    // Any value that does not parse or falls outside [lowest, highest] ends the process with code
    // 2.
    const qint64 value = parser.value(name).toLongLong(&ok);
    if (!ok || value < lowest || value > highest)
        quit(2, QStringLiteral("--%1 wants a whole number from %2 to %3, not \"%4\"")
                    .arg(name).arg(lowest).arg(highest).arg(parser.value(name)));
    return value;
}

// "+02:00" -> 7200 seconds east of UTC.
int utcOffsetOption(const QString &text)
{
    // The pattern accepts exactly a sign, two hour digits, a colon and two minute digits; "-05:30"
    // gives -(5·3600 + 30·60) = -19800.
    static const QRegularExpression pattern(QStringLiteral("^([+-])(\\d{2}):(\\d{2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    const int hours = match.captured(2).toInt();
    const int minutes = match.captured(3).toInt();
    // Without a match, the captures are empty and read as 0, but the hasMatch test still refuses
    // the text; hours are capped at 14.
    if (!match.hasMatch() || hours > 14 || minutes > 59)
        quit(2, QStringLiteral("--timezone wants a sign, two digits of hours, a colon and two digits of minutes, "
                               "like +02:00, not \"%1\"").arg(text));
    return (match.captured(1) == QLatin1String("-") ? -1 : 1) * (hours * 3600 + minutes * 60);
}

// How clients reach a server bound to `address`; a wildcard is reached on loopback.
QString reachableHost(const QHostAddress &address)
{
    // Clients cannot connect to a wildcard address, so loopback is announced in its place.
    if (address == QHostAddress::Any || address == QHostAddress::AnyIPv4)
        return QStringLiteral("127.0.0.1");
    if (address == QHostAddress::AnyIPv6)
        return QStringLiteral("[::1]");
    // IPv6 literals are bracketed so that "host:port" stays unambiguous, for example "[::1]:9001".
    if (address.protocol() == QAbstractSocket::IPv6Protocol)
        return QStringLiteral("[%1]").arg(address.toString());
    return address.toString();
}

#ifdef Q_OS_UNIX
// These are the two ends of a socketpair: the signal handler writes to end 0, and the event loop
// watches end 1.
int signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    // The handler only writes one byte, which is async-signal-safe; quitting is left to the event
    // loop.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

// SIGINT and SIGTERM end the event loop, so that the process shuts down
// cleanly (and a leak check under the sanitizers sees a normal exit).
void quitOnTerminationSignals(QCoreApplication *app)
{
    // If the pair cannot be made, no handler is installed and both signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [notifier] {
        // The notifier is disabled after the first byte, so repeated signals do not call quit
        // again.
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(signalPipe[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls that the signal interrupted instead of failing them with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
#endif

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quolbin-refserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Reference broker for the Quolbin terminal: trade server, broker list and account service on one host."));
    parser.addHelpOption();
    const QList<QCommandLineOption> options = {
        {QStringLiteral("host"), QStringLiteral("Address to listen on (default 127.0.0.1)."), QStringLiteral("address"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("broker-port"), QStringLiteral("Port of the broker list, HTTP (default 9000; 0 picks a free one)."), QStringLiteral("port"), QStringLiteral("9000")},
        {QStringLiteral("trade-port"), QStringLiteral("Port of the trade server, WebSocket (default 9001; 0 picks a free one)."), QStringLiteral("port"), QStringLiteral("9001")},
        {QStringLiteral("account-port"), QStringLiteral("Port of the account service, HTTP (default 9004; 0 picks a free one)."), QStringLiteral("port"), QStringLiteral("9004")},
        {QStringLiteral("seed"), QStringLiteral("Seed of the price history and the tick walk (default 1)."), QStringLiteral("number"), QStringLiteral("1")},
        {QStringLiteral("tick-rate"), QStringLiteral("Ticks per second over all symbols together (default 60; 0 for none)."), QStringLiteral("rate"), QStringLiteral("60")},
        {QStringLiteral("server-name"), QStringLiteral("Name of the trade server in the broker list (default \"Quolbin Reference\")."), QStringLiteral("name"), QStringLiteral("Quolbin Reference")},
        {QStringLiteral("timezone"), QStringLiteral("The trade server's UTC offset, like +02:00 (default)."), QStringLiteral("offset"), QStringLiteral("+02:00")},
        {QStringLiteral("drop-after"), QStringLiteral("Fault: abort every trade connection this many seconds after it opened (0: off)."), QStringLiteral("seconds"), QStringLiteral("0")},
        {QStringLiteral("stall-after"), QStringLiteral("Fault: this many seconds after a trade connection opened, stop reading and writing it, so pings go unanswered while TCP stays open (0: off)."), QStringLiteral("seconds"), QStringLiteral("0")},
        {QStringLiteral("delay-ms"), QStringLiteral("Fault: delay every answer (not the ticks) by this many milliseconds (0: off)."), QStringLiteral("ms"), QStringLiteral("0")},
        {QStringLiteral("malformed-every"), QStringLiteral("Fault: after every n-th frame to a terminal, send a malformed one (0: off)."), QStringLiteral("n"), QStringLiteral("0")},
    };
    parser.addOptions(options);
    // process itself answers --help and exits on unknown options.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty())
        quit(2, QStringLiteral("unexpected argument \"%1\"; see --help").arg(parser.positionalArguments().first()));

    QHostAddress host;
    // setAddress takes only literal addresses, so a host name is refused here.
    if (!host.setAddress(parser.value(QStringLiteral("host"))))
        quit(2, QStringLiteral("--host wants an IP address, not \"%1\"").arg(parser.value(QStringLiteral("host"))));
    // Port 0 lets the system choose a port; the real port is read back from each server after
    // listen.
    const auto brokerPort = static_cast<quint16>(wholeOption(parser, QStringLiteral("broker-port"), 0, 65535));
    const auto tradePort = static_cast<quint16>(wholeOption(parser, QStringLiteral("trade-port"), 0, 65535));
    const auto accountPort = static_cast<quint16>(wholeOption(parser, QStringLiteral("account-port"), 0, 65535));
    bool seedOk = false;
    const quint64 seed = parser.value(QStringLiteral("seed")).toULongLong(&seedOk);
    if (!seedOk)
        quit(2, QStringLiteral("--seed wants a whole number from 0, not \"%1\"").arg(parser.value(QStringLiteral("seed"))));
    bool rateOk = false;
    const double tickRate = parser.value(QStringLiteral("tick-rate")).toDouble(&rateOk);
    // The negated comparison also refuses NaN, because every comparison with NaN is false.
    if (!rateOk || !(tickRate >= 0.0) || tickRate > kLargestTickRate)
        quit(2, QStringLiteral("--tick-rate wants ticks per second from 0 to %1, not \"%2\"")
                    .arg(kLargestTickRate, 0, 'f', 0).arg(parser.value(QStringLiteral("tick-rate"))));
    const QString serverName = parser.value(QStringLiteral("server-name"));
    // A name made only of spaces is refused too.
    if (serverName.trimmed().isEmpty())
        quit(2, QStringLiteral("--server-name must not be empty"));
    const QString timezone = parser.value(QStringLiteral("timezone"));
    const int utcOffset = utcOffsetOption(timezone);
    FaultPlan faults;
    // The delays are bounded to one day and the answer delay to ten minutes.
    faults.dropAfterSeconds = static_cast<int>(wholeOption(parser, QStringLiteral("drop-after"), 0, 86400));
    faults.stallAfterSeconds = static_cast<int>(wholeOption(parser, QStringLiteral("stall-after"), 0, 86400));
    faults.answerDelayMs = static_cast<int>(wholeOption(parser, QStringLiteral("delay-ms"), 0, 600000));
    faults.malformedEvery = static_cast<int>(wholeOption(parser, QStringLiteral("malformed-every"), 0, 1000000000));

#ifdef Q_OS_UNIX
    // Signals are installed before any server listens, so an early SIGINT already ends the loop
    // cleanly.
    quitOnTerminationSignals(&app);
#endif

    // startMs is the single time base for the market walk and the demo account's history.
    const qint64 startMs = QDateTime::currentMSecsSinceEpoch();
    // Each object is built after the objects it takes in its constructor.
    const SymbolCatalogue catalogue;
    MarketWalk market(catalogue, seed, startMs, utcOffset);
    const WireFormat wire(catalogue);
    AccountStore accounts;
    TradeBook book(market, utcOffset);

    AccountStore::Account demo;
    demo.mainPassword = QLatin1String(kDemoPassword);
    demo.investorPassword = QLatin1String(kDemoInvestorPassword);
    demo.name = QLatin1String(kDemoName);
    demo.group = QStringLiteral("demo");
    demo.leverage = kDemoLeverage;
    // add returns the login assigned to the new account.
    const qint64 demoLogin = accounts.add(demo);
    const qint64 now = startMs / 1000;
    // The account opens 30 days back, at now − 2592000 seconds, so that the sample history can
    // fall after its opening deposit.
    book.openAccount(demoLogin, kDemoLeverage, kDemoDeposit, now - kDemoHistoryDays * 86400);
    // The same seed drives the sample history, so equal seeds give the same demo account.
    book.addSampleHistory(demoLogin, seed, now);

    // Services holds pointers to locals of main, which live until exec returns.
    TradeSession::Services services;
    services.accounts = &accounts;
    services.book = &book;
    services.market = &market;
    services.wire = &wire;
    services.timezone = timezone;
    services.faults = faults;
    TradeServer tradeServer(services, market, tickRate);
    // The trade server must listen before the broker list is built, because the list announces its
    // actual port, which matters when --trade-port is 0.
    if (!tradeServer.listen(host, tradePort))
        quit(1, QStringLiteral("trade server cannot listen on port %1: %2").arg(tradePort).arg(tradeServer.errorString()));
    const QString reachable = reachableHost(host);
    const QString tradeAddress = QStringLiteral("%1:%2").arg(reachable).arg(tradeServer.port());

    const BrokerListService brokerList(serverName, tradeAddress);
    // Both HTTP servers take only the answer delay fault; the other faults reach the trade
    // sessions through services.
    HttpServer brokerServer(faults.answerDelayMs);
    // The lambda captures brokerList by reference, which holds because the server lives in the
    // same scope.
    brokerServer.route("GET", "/brokers", [&brokerList](const HttpRequest &request) { return brokerList.brokers(request); });
    if (!brokerServer.listen(host, brokerPort))
        quit(1, QStringLiteral("broker list cannot listen on port %1: %2").arg(brokerPort).arg(brokerServer.errorString()));

    AccountService accountService(accounts, book);
    HttpServer accountServer(faults.answerDelayMs);
    // Both routes are POST only, so a GET on them gets a 405 with "Allow: POST".
    accountServer.route("POST", "/account/create", [&accountService](const HttpRequest &request) { return accountService.create(request); });
    accountServer.route("POST", "/account/update", [&accountService](const HttpRequest &request) { return accountService.update(request); });
    if (!accountServer.listen(host, accountPort))
        quit(1, QStringLiteral("account service cannot listen on port %1: %2").arg(accountPort).arg(accountServer.errorString()));

    // The printed lines carry the ports actually bound, which differ from the options when 0 was
    // given.
    say(QStringLiteral("broker list: http://%1:%2/brokers").arg(reachable).arg(brokerServer.port()));
    say(QStringLiteral("trade server: ws://%1").arg(tradeAddress));
    say(QStringLiteral("account service: http://%1:%2").arg(reachable).arg(accountServer.port()));
    say(QStringLiteral("demo account: login %1 password %2 investor %3")
            .arg(demoLogin).arg(QLatin1String(kDemoPassword), QLatin1String(kDemoInvestorPassword)));

    // exec returns after QCoreApplication::quit, for example on SIGINT or SIGTERM.
    return app.exec();
}
