// A trade server that sends positions messages faster than the window can
// take them: the terminal as the program builds it (client thread, main
// window shown offscreen) against a flooding server in a process of its own,
// so that the figures are the terminal's alone. Printed: how many of the
// messages reached the window, the terminal's peak resident memory, the
// window thread's longest stall (the longest gap of a 10 ms timer in it) and
// how long after the last message left the server the window showed it.
//
//     bench_backlog [--messages 300] [--positions 100000] [--seconds 180]
//
// Each message lists `positions` positions that carry a ticket alone (about
// 19 bytes each), every message other tickets than the one before, so that
// each is a real change of the trade table. The terminal gives up after
// `seconds` and prints what it has.

#include "client_terminal.h"
#include "tradeclient.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

constexpr qint64 kLogin = 100001;

struct Settings
{
    int messages = 300;
    int positions = 100000;
    int seconds = 180;
};

Settings settingsFrom(const QStringList &arguments)
{
    Settings s;
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        const int value = arguments.at(i + 1).toInt();
        if (arguments.at(i) == QLatin1String("--messages"))
            s.messages = qMax(1, value);
        else if (arguments.at(i) == QLatin1String("--positions"))
            s.positions = qMax(1, value);
        else if (arguments.at(i) == QLatin1String("--seconds"))
            s.seconds = qMax(1, value);
    }
    return s;
}

qint64 firstTicket(int message, int positions)
{
    return 1 + qint64(message) * positions;
}

QByteArray positionsMessage(int message, int positions)
{
    QByteArray text = "{\"res_code\":4,\"balance\":10000,\"margin\":0,\"credit\":0,\"is_last\":1,\"array\":[";
    text.reserve(text.size() + positions * 20 + 2);
    const qint64 first = firstTicket(message, positions);
    for (int i = 0; i < positions; ++i) {
        if (i > 0)
            text += ',';
        text += "{\"ticket\":";
        text += QByteArray::number(first + i);
        text += '}';
    }
    text += "]}";
    return text;
}

// The server's side, in the child process: answers the login and then sends
// the messages back to back, each made only when the socket has room for it.
int serve(const Settings &s)
{
    QWebSocketServer server(QStringLiteral("bench_backlog"), QWebSocketServer::NonSecureMode);
    if (!server.listen(QHostAddress::LocalHost))
        return 1;
    std::printf("port %u\n", unsigned(server.serverPort()));
    std::fflush(stdout);
    QObject::connect(&server, &QWebSocketServer::newConnection, [&] {
        QWebSocket *socket = server.nextPendingConnection();
        // -1 until the login: the handshake's own bytes are written first.
        auto sent = std::make_shared<int>(-1);
        auto pump = [socket, sent, s] {
            if (*sent < 0)
                return;
            // Two messages in the socket at most: the flood is as fast as
            // the terminal reads, and the server's memory stays small.
            while (*sent < s.messages && socket->bytesToWrite() < 4 * 1024 * 1024) {
                socket->sendTextMessage(QString::fromLatin1(positionsMessage(*sent, s.positions)));
                ++*sent;
            }
            if (*sent == s.messages && socket->bytesToWrite() == 0) {
                ++*sent; // told once
                std::printf("flood written %lld\n", QDateTime::currentMSecsSinceEpoch());
                std::fflush(stdout);
            }
        };
        QObject::connect(socket, &QWebSocket::bytesWritten, socket, pump);
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [socket, sent, pump](const QString &text) {
            const QJsonObject request = QJsonDocument::fromJson(text.toUtf8()).object();
            if (request.value(QStringLiteral("req_code")).toInt() != 1)
                return;
            socket->sendTextMessage(QString::fromUtf8(
                QJsonDocument(QJsonObject{ { "res_code", 1 },       { "state", 1 },
                                           { "login", kLogin },      { "name", "Bench" },
                                           { "group", "demo" },      { "timezone", "+00:00" },
                                           { "is_investor_password", false } })
                    .toJson(QJsonDocument::Compact)));
            *sent = 0;
            pump();
        });
        QObject::connect(socket, &QWebSocket::disconnected, qApp, &QCoreApplication::quit);
    });
    return QCoreApplication::exec();
}

qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

int measure(const Settings &s, const QString &program)
{
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(program, { QStringLiteral("--serve"), QStringLiteral("--messages"), QString::number(s.messages),
                            QStringLiteral("--positions"), QString::number(s.positions) });
    if (!server.waitForStarted(10000) || !server.waitForReadyRead(10000))
        return 1;
    const QByteArray portLine = server.readLine().trimmed();
    if (!portLine.startsWith("port "))
        return 1;
    qint64 floodWrittenMs = 0;
    QObject::connect(&server, &QProcess::readyReadStandardOutput, [&] {
        while (server.canReadLine()) {
            const QByteArray line = server.readLine().trimmed();
            if (line.startsWith("flood written "))
                floodWrittenMs = line.mid(14).toLongLong();
        }
    });

    TradeClient client;
    Client_Terminal window(&client);
    window.resize(1920, 1080);
    window.show();
    QCoreApplication::processEvents();
    const qint64 startKb = statusKb("VmRSS:");

    int reached = 0;
    QObject::connect(&client, &TradeClient::openPositionsReceived, &window, [&] { ++reached; });
    QElapsedTimer sinceTick;
    qint64 longestStallMs = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestStallMs = qMax(longestStallMs, sinceTick.restart());
    });

    const qint64 lastTicket = firstTicket(s.messages - 1, s.positions);
    const auto newestShown = [&] {
        bool found = false;
        window.positions().position(lastTicket, &found);
        return found && window.positions().openPositions().size() == s.positions;
    };
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    ticker.start(10);
    client.connectToServer(QStringLiteral("ws://127.0.0.1:") + QString::fromLatin1(portLine.mid(5)), kLogin,
                           QStringLiteral("secret"), QStringLiteral("Bench"));
    qint64 shownMs = -1;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (newestShown())
            shownMs = QDateTime::currentMSecsSinceEpoch();
        if (shownMs >= 0 || clock.elapsed() >= qint64(s.seconds) * 1000)
            loop.quit();
    });
    check.start(50);
    loop.exec();
    check.stop();
    ticker.stop();
    const qint64 elapsedMs = clock.elapsed();
    const qint64 peakKb = statusKb("VmHWM:");
    client.stop();
    server.kill();
    server.waitForFinished(5000);

    std::printf("bench_backlog: %d positions messages of %d positions (%d bytes each) sent back to back\n",
                s.messages, s.positions, int(positionsMessage(0, s.positions).size()));
    std::printf("  messages that reached the window   %d of %d\n", reached, s.messages);
    std::printf("  resident memory                    %.0f MB at the start, %.0f MB at the peak\n", startKb / 1024.0,
                peakKb / 1024.0);
    std::printf("  longest stall of the window thread %lld ms\n", longestStallMs);
    if (shownMs < 0)
        std::printf("  newest message                     not shown after %lld s\n", elapsedMs / 1000);
    else if (floodWrittenMs > 0)
        std::printf("  newest message shown               %lld ms after the server wrote it (%lld s in all)\n",
                    shownMs - floodWrittenMs, elapsedMs / 1000);
    else
        std::printf("  newest message shown               after %lld s\n", elapsedMs / 1000);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const bool serving = argc > 1 && qstrcmp(argv[1], "--serve") == 0;
    // The login files the account: the terminal gets a data folder of its
    // own, which is taken when the program starts, so it starts itself again.
    if (!serving && qEnvironmentVariableIsEmpty("QUOLBIN_BENCH_HOME")) {
        char folder[] = "/tmp/quolbin-backlog-XXXXXX";
        if (!mkdtemp(folder))
            return 1;
        const QByteArray home(folder);
        qputenv("QUOLBIN_BENCH_HOME", home);
        qputenv("XDG_DATA_HOME", home + "/data");
        qputenv("XDG_CONFIG_HOME", home + "/config");
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QUOLBIN_BROKER_HOST", "-");
        if (chdir(folder) != 0)
            return 1;
        execv("/proc/self/exe", argv);
        return 1;
    }
    if (serving) {
        QCoreApplication app(argc, argv);
        return serve(settingsFrom(app.arguments()));
    }
    QApplication app(argc, argv);
    const int result = measure(settingsFrom(app.arguments()), QCoreApplication::applicationFilePath());
    QDir(QString::fromLocal8Bit(qgetenv("QUOLBIN_BENCH_HOME"))).removeRecursively();
    return result;
}

