// The account workspace: the saved login, the market watch, the chart
// windows and the window layout of one account, in its own folder.

#include "client_terminal.h"
#include "ui_client_terminal.h"

#include "configroot.h"
#include "filewriter.h"
#include "logger.h"
#include "symbolchartwidget.h"
#include "tradeclient.h"
#include "windowrestore.h"
#include "workspacefiles.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

const char *const kSymbolsFile = "symbols";
const char *const kChartsFile = "charts";
const char *const kLayoutFile = "layout";
const char *const kWindowStateFile = "windowState";
// Far beyond what a trader's workspace holds; the rest of a larger file is
// not read into memory.
constexpr qint64 kMaxListFileBytes = qint64(16) * 1024 * 1024;
// The window's geometry and its tool-bar and dock state take a few kilobytes.
constexpr qint64 kMaxLayoutFileBytes = qint64(1024) * 1024;

void logTerminal(const QString &message)
{
    Logger::instance()->log(QStringLiteral("Terminal"), message);
}

// A list read only in part ends at its last whole line.
QByteArray wholeLines(QByteArray bytes, bool truncated)
{
    if (truncated)
        bytes.truncate(bytes.lastIndexOf('\n') + 1);
    return bytes;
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
    FileWriter::replace(dir.filePath(QLatin1String(kSymbolsFile)), symbolsText);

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
    FileWriter::replace(dir.filePath(QLatin1String(kChartsFile)), chartsText);
    FileWriter::replace(dir.filePath(QLatin1String(kLayoutFile)), saveGeometry());
    FileWriter::replace(dir.filePath(QLatin1String(kWindowStateFile)), saveState(0));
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

    bool truncated = false;
    if (const auto symbols = readWorkspaceFile(dir.filePath(QLatin1String(kSymbolsFile)), kMaxListFileBytes, &truncated))
        symbolStorage.setSymbolList(parseSymbolsText(wholeLines(*symbols, truncated)), false);

    if (const auto charts = readWorkspaceFile(dir.filePath(QLatin1String(kChartsFile)), kMaxListFileBytes, &truncated)) {
        const SavedCharts saved = parseChartsText(wholeLines(*charts, truncated));
        bool created = false;
        for (const SavedChart &line : saved.charts) {
            // Still open after an automatic reconnection: reloaded, not opened twice.
            if (SymbolChartWidget *existing = findChartBySymbol(line.symbol)) {
                existing->loadChartData();
                continue;
            }
            if (SymbolChartWidget *chart = createNewChart(line.symbol, line.period)) {
                chart->setOneClickTradingEnabled(line.oneClick);
                created = true;
            }
        }
        if (created)
            tileChartWindows();
        if (saved.skipped > 0 || truncated) {
            logTerminal(QStringLiteral("Workspace of %1: %2 charts restored, %3 more skipped%4")
                            .arg(login)
                            .arg(saved.charts.size())
                            .arg(saved.skipped)
                            .arg(truncated ? QStringLiteral(", and the chart list past %1 MB not read")
                                                 .arg(kMaxListFileBytes / (1024 * 1024))
                                           : QString()));
        }
    }

    // A layout read in part is no layout.
    const auto layout = readWorkspaceFile(dir.filePath(QLatin1String(kLayoutFile)), kMaxLayoutFileBytes, &truncated);
    if (layout && !truncated && !restoreWindowGeometry(this, *layout))
        logTerminal(QStringLiteral("Workspace of %1: the saved window size is damaged and was not restored").arg(login));
    const auto state = readWorkspaceFile(dir.filePath(QLatin1String(kWindowStateFile)), kMaxLayoutFileBytes, &truncated);
    if (state && !truncated && !restoreWindowState(this, *state, 0))
        logTerminal(QStringLiteral("Workspace of %1: the saved window layout is damaged and was not restored").arg(login));
}
