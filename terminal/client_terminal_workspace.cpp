// The account workspace: the saved login, the market watch, the chart
// windows and the window layout of one account, in its own folder.

#include "client_terminal.h"
#include "ui_client_terminal.h"

#include "configroot.h"
#include "logger.h"
#include "symbolchartwidget.h"
#include "tradeclient.h"
#include "userfile.h"
#include "workspacefiles.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextStream>

namespace {

const char *const kSymbolsFile = "symbols";
const char *const kChartsFile = "charts";
const char *const kLayoutFile = "layout";
const char *const kWindowStateFile = "windowState";
constexpr int kChartFields = 7;
constexpr int kMinimumChartFields = 6;

void logTerminal(const QString &message)
{
    Logger::instance()->log(QStringLiteral("Terminal"), message);
}

} // namespace

QString Client_Terminal::workspaceKey(qint64 login, const QString &server)
{
    return server + QLatin1Char('/') + QString::number(login);
}

void Client_Terminal::saveCurrentWorkspace()
{
    // The market watch in its own order; before the catalogue has come, the
    // restored list still waiting for it.
    if (accountLogin > 0 && !serverName.isEmpty())
        saveWorkspace(accountLogin, savedPassword, serverName, tradeClient->url().toString(),
                      symbolStorage.marketWatchList());
}

void Client_Terminal::saveWorkspace(qint64 login, const QString &password, const QString &server,
                                    const QString &url, const QStringList &symbols)
{
    // Only what was loaded in this session is written back: an account whose
    // login never got a reply still has its old files, and they stay.
    if (loadedWorkspace != workspaceKey(login, server))
        return;
    if (!isSafePathComponent(server)) {
        logTerminal(QStringLiteral("Workspace of %1 not saved: the server name \"%2\" cannot name a folder")
                        .arg(login)
                        .arg(server));
        return;
    }
    const QString folder = accountFolderPath(server, login);
    if (!QDir().mkpath(folder))
        return;
    QDir dir(folder);

    if (!password.isEmpty())
        writeLoginFile(folder, login, password, url);

    QByteArray symbolsText;
    for (const QString &symbol : symbols)
        symbolsText += symbol.toUtf8() + '\n';
    writeUserFile(dir.filePath(QLatin1String(kSymbolsFile)), symbolsText);

    QByteArray chartsText;
    for (QMdiSubWindow *window : ui->graphArea->subWindowList(QMdiArea::CreationOrder)) {
        auto *chart = qobject_cast<SymbolChartWidget *>(window->widget());
        if (!chart || chart->symbol().isEmpty())
            continue;
        const QRect g = chart->geometry();
        const QStringList fields = { chart->symbol(), chart->isOneClickTradingEnabled() ? QStringLiteral("1")
                                                                                        : QStringLiteral("0"),
                                     QString::number(g.x()), QString::number(g.y()), QString::number(g.width()),
                                     QString::number(g.height()), QString::number(chart->period()) };
        chartsText += fields.join(QLatin1Char(',')).toUtf8() + '\n';
    }
    writeUserFile(dir.filePath(QLatin1String(kChartsFile)), chartsText);
    writeUserFile(dir.filePath(QLatin1String(kLayoutFile)), saveGeometry());
    writeUserFile(dir.filePath(QLatin1String(kWindowStateFile)), saveState(0));
}

void Client_Terminal::loadWorkspace(qint64 login, const QString &server)
{
    if (!isSafePathComponent(server)) {
        logTerminal(QStringLiteral("Workspace of %1 not loaded: the server name \"%2\" cannot name a folder")
                        .arg(login)
                        .arg(server));
        return;
    }
    // From here on this account's workspace may be written back, even when
    // it has no folder yet.
    loadedWorkspace = workspaceKey(login, server);
    const QDir dir(accountFolderPath(server, login));
    if (!dir.exists())
        return;

    QFile symbolsFile(dir.filePath(QLatin1String(kSymbolsFile)));
    if (symbolsFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&symbolsFile);
        in.setCodec("UTF-8");
        QStringList words;
        while (!in.atEnd()) {
            QString word;
            in >> word;
            if (!word.isEmpty())
                words.append(word);
        }
        symbolStorage.setSymbolList(words, false);
    }

    QFile chartsFile(dir.filePath(QLatin1String(kChartsFile)));
    if (chartsFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        bool created = false;
        QTextStream in(&chartsFile);
        in.setCodec("UTF-8");
        while (!in.atEnd()) {
            const QStringList fields = in.readLine().split(QLatin1Char(','));
            if (fields.size() < kMinimumChartFields)
                continue;
            const QString symbol = fields.at(0);
            if (symbol.isEmpty())
                continue;
            int period = 1;
            if (fields.size() == kChartFields) {
                // A chart of no period cannot be drawn; read it as the shortest.
                period = qMax(1, fields.at(6).toInt());
            }
            if (SymbolChartWidget *existing = findChartBySymbol(symbol)) {
                existing->loadChartData();
                continue;
            }
            if (SymbolChartWidget *chart = createNewChart(symbol, period)) {
                chart->setOneClickTradingEnabled(fields.at(1) == QLatin1String("1"));
                created = true;
            }
        }
        if (created)
            ui->graphArea->tileSubWindows();
    }

    QFile layoutFile(dir.filePath(QLatin1String(kLayoutFile)));
    if (layoutFile.open(QIODevice::ReadOnly))
        restoreGeometry(layoutFile.readAll());
    QFile stateFile(dir.filePath(QLatin1String(kWindowStateFile)));
    if (stateFile.open(QIODevice::ReadOnly))
        restoreState(stateFile.readAll(), 0);
}
