#include "chartmanager.h"

#include "charthistoryworker.h"
#include "chartperiod.h"
#include "chartsettingsfile.h"
#include "configroot.h"
#include "filewriter.h"
#include "jsonread.h"
#include "logger.h"
#include "printabletext.h"
#include "protocol.h"
#include "symboldatastorage.h"
#include "tradeclient.h"
#include "workspacefiles.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <iterator>

namespace {

const char *const kHistoryFolder = "ChartHistory";
const char *const kSettingsFolder = "ChartSettings";
// A settings file holds a few hundred objects at most; anything far beyond is
// damaged and is not read into memory.
constexpr qint64 kMaxSettingsFileBytes = qint64(16) * 1024 * 1024;
const QString kTerminalTitle = QStringLiteral("Terminal");

// "1 bar", "2 bars".
QString barCount(int count)
{
    return count == 1 ? QStringLiteral("1 bar") : QStringLiteral("%1 bars").arg(count);
}

QJsonObject chartHistoryRequest(const QString &symbol, int interval, qint64 from, qint64 to)
{
    QJsonObject request;
    request.insert(QStringLiteral("from"), from);
    request.insert(QStringLiteral("to"), to);
    request.insert(QStringLiteral("symbol"), symbol);
    request.insert(QStringLiteral("interval"), interval);
    request.insert(QStringLiteral("req_code"), RequestCode::ChartHistory);
    return request;
}

} // namespace

ChartManager::ChartManager(TradeClient *client, QObject *parent)
    : ChartManager(client, kAnswerTimeoutMs, parent)
{
}

ChartManager::ChartManager(TradeClient *client, int answerTimeoutMs, QObject *parent)
    : QObject(parent)
    , m_tradeClient(client)
    , m_answerTimeoutMs(answerTimeoutMs)
    , m_unaskedReplies([](const QString &line) { qWarning().noquote() << line; })
{
    // Checked a few times per timeout: a chart asks again within a quarter
    // of it after it is due.
    m_askAgainTimer.setInterval(qMax(1, answerTimeoutMs / 4));
    connect(&m_askAgainTimer, &QTimer::timeout, this, &ChartManager::askAgain);
    if (m_tradeClient) {
        connect(m_tradeClient, &TradeClient::websocketDisconnected, this, &ChartManager::onConnectionEnded);
        // Queued: after the window's own login handling, which sets the
        // account and reloads the workspace's charts, each asking itself.
        connect(m_tradeClient, &TradeClient::loginSuccess, this, &ChartManager::onLoggedIn, Qt::QueuedConnection);
    }
    qRegisterMetaType<QVector<CandleStick>>();
    m_fileThread.setObjectName(QStringLiteral("Chart files"));
    m_worker = new ChartHistoryWorker;
    m_worker->moveToThread(&m_fileThread);
    connect(m_worker, &ChartHistoryWorker::historyLoaded, this, &ChartManager::onHistoryLoaded,
            Qt::QueuedConnection);
    connect(m_worker, &ChartHistoryWorker::folderLoaded, this, &ChartManager::onFolderLoaded, Qt::QueuedConnection);
    m_fileThread.start();
}

ChartManager::~ChartManager()
{
    // Every job queued so far still runs, so no finished bar or reply is lost
    // at the end; then the worker's loop ends and the thread is joined.
    QMetaObject::invokeMethod(m_worker, [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
    m_fileThread.wait();
    delete m_worker;
}

void ChartManager::setAccount(qint64 login, const QString &serverName)
{
    if (login == m_login && serverName == m_serverName)
        return;
    m_login = login;
    m_serverName = serverName;
    ++m_generation;
    m_accountDeleted = false;
    m_candleCache.clear();
    // Drawings and tags belong to one account's files; colours are the
    // trader's choice per symbol and stay in force.
    m_chartObjects.clear();
    m_chartTags.clear();
    m_pendingRequests.clear();
    // An answer to the old account's request must not fill the new one's cache.
    m_waiting.clear();
    m_held.clear();
    m_owedAnswers.clear();
    m_formingBars.clear();
    m_askAgainTimer.stop();

    const QString folder = historyFolder();
    m_loadingHistory = !folder.isEmpty();
    if (folder.isEmpty())
        return;
    const quint64 generation = m_generation;
    ChartHistoryWorker *worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker, folder, generation] { worker->loadFolder(folder, generation); },
                              Qt::QueuedConnection);
}

void ChartManager::forgetAccountFiles(qint64 login, const QString &serverName)
{
    if (login == m_login && serverName == m_serverName)
        m_accountDeleted = true;
    // Jobs of an account set before may still be queued as well.
    waitForFileJobs();
}

QString ChartManager::accountFolder() const
{
    if (m_login <= 0 || m_serverName.isEmpty())
        return QString();
    if (!isSafePathComponent(m_serverName)) {
        qWarning() << "Chart files not kept: the server name" << m_serverName << "cannot name a folder";
        return QString();
    }
    const QString folder = accountFolderPath(m_serverName, m_login);
    if (m_accountDeleted && !QDir(folder).exists())
        return QString();
    return folder;
}

QString ChartManager::historyFolder() const
{
    const QString account = accountFolder();
    return account.isEmpty() ? QString() : account + QLatin1Char('/') + QLatin1String(kHistoryFolder);
}

QString ChartManager::settingsFolder() const
{
    const QString account = accountFolder();
    return account.isEmpty() ? QString() : account + QLatin1Char('/') + QLatin1String(kSettingsFolder);
}

QString ChartManager::fileFolder(const QString &folder, const QString &symbol) const
{
    if (folder.isEmpty())
        return QString();
    if (!isSafePathComponent(symbol)) {
        qWarning() << "Chart files not kept: the symbol" << symbol << "cannot name a file";
        return QString();
    }
    return folder;
}

void ChartManager::waitForFileJobs()
{
    QMetaObject::invokeMethod(m_worker, [] {}, Qt::BlockingQueuedConnection);
}

// --- Candle cache ----------------------------------------------------------

void ChartManager::requestChartHistory(const QString &symbol, int interval, qint64 from, qint64 to)
{
    if (symbol.isEmpty() || interval <= 0 || from < 0)
        return;
    const ChartKey chart(symbol, interval);
    // Waiting even while the files are read or no client would send it: a
    // chart is waiting for its history either way.
    auto it = m_waiting.find(chart);
    if (it == m_waiting.end()) {
        it = m_waiting.insert(chart, Waiting());
        it->from = from;
        it->to = to;
    } else {
        it->from = qMin(it->from, from);
        it->to = it->to < 0 || to < 0 ? -1 : qMax(it->to, to);
    }
    keepAsking();
    // Asked now, the request would fetch again what the files are about to give.
    if (m_loadingHistory) {
        if (!m_pendingRequests.contains(chart))
            m_pendingRequests.append(chart);
        return;
    }
    // A chart that was given up asks once more when it asks itself.
    if (it->connection != m_connection || it->givenUp)
        ask(chart, *it, false);
}

bool ChartManager::waitsForHistory(const QString &symbol, int interval) const
{
    return m_waiting.contains(ChartKey(symbol, interval));
}

void ChartManager::chartOpened(const QString &symbol, int period)
{
    ++m_shown[ChartKey(symbol, period)];
    keepAsking();
}

void ChartManager::chartClosed(const QString &symbol, int period)
{
    const auto it = m_shown.find(ChartKey(symbol, period));
    if (it != m_shown.end() && --it.value() <= 0)
        m_shown.erase(it);
}

void ChartManager::ask(const ChartKey &chart, Waiting &waiting, bool repeat)
{
    if (!m_tradeClient)
        return;
    const QVector<CandleStick> cached = candleSticks(chart.first, chart.second);
    const qint64 from = cached.isEmpty() ? waiting.from : qMax(waiting.from, cached.constLast().timestamp);
    const QJsonObject request = chartHistoryRequest(chart.first, chart.second, from, waiting.to);
    if (repeat) {
        m_tradeClient->askAgain(request);
        ++waiting.asks;
    } else {
        // Dropped at once, with no connection up: the next login asks.
        if (m_tradeClient->sendRequest(request) == 0)
            return;
        waiting.connection = m_connection;
        waiting.asks = 1;
        waiting.givenUp = false;
    }
    ++m_owedAnswers[chart];
    waiting.sinceAsked.start();
    keepAsking();
}

qint64 ChartManager::waitBeforeAsking(int asks) const
{
    return qint64(m_answerTimeoutMs) << qBound(0, asks - 1, kMaxAsks);
}

void ChartManager::keepAsking()
{
    if (m_tradeClient && !m_waiting.isEmpty() && !m_askAgainTimer.isActive())
        m_askAgainTimer.start();
}

void ChartManager::askAgain()
{
    // -1 while no connection is logged in: a request would be dropped, and
    // the next login asks anyway.
    const qint64 sinceAnswer = m_tradeClient ? m_tradeClient->msSinceLastAnswer() : -1;
    bool waitingHere = false;
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        Waiting &waiting = it.value();
        if (waiting.givenUp || waiting.connection != m_connection || !m_shown.contains(it.key()))
            continue;
        waitingHere = true;
        if (sinceAnswer < 0)
            continue;
        const qint64 wait = waitBeforeAsking(waiting.asks);
        const qint64 sinceAsked = waiting.sinceAsked.elapsed();
        const qint64 busyWait = qMax(wait, qint64(m_answerTimeoutMs) * kBusyConnectionTimeouts);
        if (sinceAsked < wait || (sinceAnswer < wait && sinceAsked < busyWait))
            continue;
        if (waiting.asks >= kMaxAsks) {
            waiting.givenUp = true;
            Logger::instance()->log(kTerminalTitle,
                                    QStringLiteral("No chart history of %1, period %2, from the trade server after %3 "
                                                   "requests: it is not asked for again until the chart is reopened")
                                        .arg(PrintableText::escaped(it.key().first))
                                        .arg(it.key().second)
                                        .arg(waiting.asks));
            continue;
        }
        ask(it.key(), waiting, true);
    }
    // Started again by the next ask or the next chart that opens.
    if (!waitingHere)
        m_askAgainTimer.stop();
}

void ChartManager::onConnectionEnded()
{
    ++m_connection;
    m_owedAnswers.clear();
    // Nobody shows them and nothing will answer them now.
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (m_shown.contains(it.key()))
            ++it;
        else
            it = m_waiting.erase(it);
    }
}

void ChartManager::onLoggedIn()
{
    // Ended again meanwhile: the next login asks. The account's files still
    // being read: what waits for them asks once they are.
    if (!m_tradeClient || m_tradeClient->msSinceLastAnswer() < 0 || m_loadingHistory)
        return;
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        if (it->connection != m_connection && m_shown.contains(it.key()))
            ask(it.key(), it.value(), false);
    }
}

QVector<CandleStick> ChartManager::candleSticks(const QString &symbol, int period) const
{
    return m_candleCache.value(symbol).value(period);
}

void ChartManager::updateChartHistoryFromServer(QJsonObject chart_object)
{
    const QString symbol = JsonRead::string(chart_object, QLatin1String("symbol"));
    const int interval = JsonRead::int32(chart_object, QLatin1String("interval"));
    if (symbol.isEmpty() || interval < 1 || !SymbolDataStorage::acceptsSymbolName(symbol))
        return;
    const ChartKey chart(symbol, interval);
    // History nobody asked for would fill the cache and the disk with charts
    // that no window shows, and the next start would load them all.
    const bool owed = takeOwedAnswer(chart);
    if (m_waiting.remove(chart) == 0 && !owed) {
        m_unaskedReplies.write(QStringLiteral("Chart history that no chart asked for, ignored"),
                               QStringLiteral("%1, period %2").arg(PrintableText::escaped(symbol)).arg(interval));
        return;
    }
    const QVector<CandleStick> held = m_held.take(chart);
    QVector<CandleStick> bars;
    // An answer without bars tells that the server has nothing newer: the
    // held bars join then.
    if (const auto array = JsonRead::array(chart_object, QLatin1String("array"))) {
        int skipped = 0;
        bars = candlesFromJson(*array, &skipped);
        if (skipped > 0)
            qWarning() << "Chart history of" << symbol << interval << ":" << skipped << "bars without a time skipped";
    }
    const int future = dropFutureCandles(&bars, QDateTime::currentSecsSinceEpoch());
    if (future > 0) {
        Logger::instance()->log(kTerminalTitle, QStringLiteral("Chart history of %1, period %2 from the trade server: "
                                                               "%3 dated more than a day ahead of this computer's "
                                                               "clock left out")
                                                    .arg(PrintableText::escaped(symbol))
                                                    .arg(interval)
                                                    .arg(barCount(future)));
    }
    if (bars.size() > kMaxBarsPerReply) {
        qWarning() << "Chart history of" << symbol << interval << ":" << bars.size() << "bars, only the newest"
                   << kMaxBarsPerReply << "taken";
        bars = bars.mid(bars.size() - kMaxBarsPerReply);
    }
    if (bars.isEmpty() && held.isEmpty())
        return;

    QVector<CandleStick> &cached = m_candleCache[symbol][interval];
    const auto slotOf = [interval](const CandleStick &bar) { return ChartPeriod::slot(bar.timestamp, interval); };
    const auto bySlot = [&slotOf](const CandleStick &bar, qint64 slot) { return slotOf(bar) < slot; };
    const auto formingBefore = m_formingBars.find(chart);
    const qint64 formingTime = formingBefore != m_formingBars.end() ? *formingBefore : 0;
    const bool wasForming = formingBefore != m_formingBars.end() && !cached.isEmpty()
                            && cached.constLast().timestamp == formingTime;
    if (formingBefore != m_formingBars.end())
        m_formingBars.erase(formingBefore);
    bool forming = false;
    if (!bars.isEmpty()) {
        CandleStick &newest = bars.last();
        const qint64 newestTime = newest.timestamp;
        const auto same = std::lower_bound(cached.cbegin(), cached.cend(), slotOf(newest), bySlot);
        if (same != cached.cend() && slotOf(*same) == slotOf(newest)) {
            // A bar of the same period that a chart finished saw the rest of
            // it; one still forming is an older copy of the answer's.
            if (wasForming && same->timestamp == formingTime)
                forming = true;
            else
                newest = joinedCandle(newest, *same);
            // Keyed as the server keys it from now on.
            if (same->timestamp != newestTime)
                cached.remove(int(same - cached.cbegin()));
        } else {
            forming = true;
        }
        cached = mergeCandles(cached, bars);
        forming = forming && cached.constLast().timestamp == newestTime;
    } else {
        forming = wasForming;
    }

    // Held bars older than the cache's newest gave way to the server's.
    auto firstNewer = held.cbegin();
    bool heldJoin = false;
    if (!cached.isEmpty()) {
        const qint64 newestSlot = slotOf(cached.constLast());
        firstNewer = std::lower_bound(held.cbegin(), held.cend(), newestSlot, bySlot);
        if (firstNewer != held.cend() && slotOf(*firstNewer) == newestSlot) {
            // The chart finished the bar that was still forming; any other bar
            // the cache holds is whole already.
            if (forming) {
                cached.last() = joinedCandle(cached.constLast(), *firstNewer);
                forming = false;
                heldJoin = true;
            }
            ++firstNewer;
        }
    }
    if (firstNewer != held.cend()) {
        heldJoin = true;
        forming = false;
        std::copy(firstNewer, held.cend(), std::back_inserter(cached));
    }
    if (forming)
        m_formingBars.insert(chart, cached.constLast().timestamp);
    if (bars.isEmpty() && !heldJoin)
        return;
    emit readyChartHistory(symbol, interval);

    const QString folder = fileFolder(historyFolder(), symbol);
    const QVector<CandleStick> finished = forming ? cached.mid(0, cached.size() - 1) : cached;
    if (folder.isEmpty() || finished.isEmpty())
        return;
    ChartHistoryWorker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, folder, symbol, interval, finished] { worker->saveBars(folder, symbol, interval, finished); },
        Qt::QueuedConnection);
}

void ChartManager::appendCandleStick(QString symbol, int period, qlonglong timestamp, double open, double high,
                                     double low, double close)
{
    const ChartKey chart(symbol, period);
    const CandleStick bar{ timestamp, open, high, low, close };
    // A tick stamped far ahead made it: kept, it would end the cache in the
    // future as a bar of an answer would.
    if (timestamp > QDateTime::currentSecsSinceEpoch() + kMaxCandleSecondsAhead) {
        m_unaskedReplies.write(QStringLiteral("Finished bar dated more than a day ahead of this computer's clock, "
                                              "not kept"),
                               QStringLiteral("%1, period %2").arg(PrintableText::escaped(symbol)).arg(period));
        return;
    }
    // Bars still held lie after a gap too, until an answer for the chart
    // comes: the ones after them wait with them.
    if (m_waiting.contains(chart) || m_held.contains(chart)) {
        holdBar(chart, bar);
        return;
    }
    const auto bySymbol = m_candleCache.find(symbol);
    if (bySymbol == m_candleCache.end())
        return;
    const auto byPeriod = bySymbol->find(period);
    if (byPeriod == bySymbol->end() || byPeriod->isEmpty())
        return;
    QVector<CandleStick> &cached = *byPeriod;
    const qint64 newestSlot = ChartPeriod::slot(cached.constLast().timestamp, period);
    const qint64 barSlot = ChartPeriod::slot(timestamp, period);
    if (newestSlot > barSlot)
        return;
    const auto forming = m_formingBars.find(chart);
    const bool newestForming = forming != m_formingBars.end() && *forming == cached.constLast().timestamp;
    if (forming != m_formingBars.end())
        m_formingBars.erase(forming);
    QVector<CandleStick> toFile;
    if (newestSlot == barSlot) {
        // The server's bar of that time still forming, or the one another
        // chart of the same handed over (the chart opened first takes each
        // tick first, and hands over first): each saw part of it.
        const CandleStick joined = joinedCandle(cached.constLast(), bar);
        // Finished and written before, and nothing new in it.
        if (!newestForming && joined == cached.constLast())
            return;
        cached.last() = joined;
        toFile.append(joined);
    } else {
        // An answer's bar still forming that the chart went past: nothing
        // more of its period will come.
        if (newestForming)
            toFile.append(cached.constLast());
        cached.append(bar);
        toFile.append(bar);
    }
    appendToFile(symbol, period, toFile);
}

void ChartManager::appendToFile(const QString &symbol, int period, const QVector<CandleStick> &bars)
{
    const QString folder = fileFolder(historyFolder(), symbol);
    if (folder.isEmpty() || period <= 0)
        return;
    ChartHistoryWorker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, folder, symbol, period, bars] { worker->appendBars(folder, symbol, period, bars); },
        Qt::QueuedConnection);
}

bool ChartManager::takeOwedAnswer(const ChartKey &chart)
{
    const auto owed = m_owedAnswers.find(chart);
    if (owed == m_owedAnswers.end())
        return false;
    if (--owed.value() <= 0)
        m_owedAnswers.erase(owed);
    return true;
}

void ChartManager::holdBar(const ChartKey &chart, const CandleStick &bar)
{
    QVector<CandleStick> &held = m_held[chart];
    // Two charts of the same finish the same bars, each seeing part of one
    // that began before either opened; the one opened first hands over first.
    if (!held.isEmpty()) {
        const qint64 newestSlot = ChartPeriod::slot(held.constLast().timestamp, chart.second);
        const qint64 barSlot = ChartPeriod::slot(bar.timestamp, chart.second);
        if (newestSlot == barSlot)
            held.last() = joinedCandle(held.constLast(), bar);
        if (newestSlot >= barSlot)
            return;
    }
    held.append(bar);
    if (held.size() > kMaxBarsPerReply)
        held.removeFirst();
}

void ChartManager::onHistoryLoaded(quint64 generation, const QString &symbol, int period,
                                   const QVector<CandleStick> &bars)
{
    // Read for an account that is no longer the logged-in one.
    if (generation != m_generation)
        return;
    QVector<CandleStick> &cached = m_candleCache[symbol][period];
    // What a reply brought meanwhile is newer than the file.
    cached = mergeCandles(bars, cached);
    emit readyChartHistory(symbol, period);
}

void ChartManager::onFolderLoaded(quint64 generation)
{
    if (generation != m_generation)
        return;
    m_loadingHistory = false;
    const QVector<ChartKey> pending = m_pendingRequests;
    m_pendingRequests.clear();
    // Each asks only from the newest bar the files held.
    for (const ChartKey &chart : pending) {
        const auto it = m_waiting.find(chart);
        if (it != m_waiting.end() && it->connection != m_connection)
            ask(chart, *it, false);
    }
}

// --- Chart settings --------------------------------------------------------

ChartColors ChartManager::defaultColors()
{
    return defaultChartColors();
}

ChartManager::SettingsFile ChartManager::readChartSettings(const QString &symbol, int period,
                                                          ChartSettings *settings) const
{
    const QString folder = fileFolder(settingsFolder(), symbol);
    if (folder.isEmpty())
        return SettingsFile::Missing;
    QFile file(QDir(folder).filePath(ChartSettingsFile::fileName(symbol, period)));
    if (!file.exists())
        return SettingsFile::Missing;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSettingsFileBytes
        || !ChartSettingsFile::decode(file.readAll(), settings)) {
        qWarning() << "Chart settings file is damaged and was not read:" << file.fileName();
        return SettingsFile::Damaged;
    }
    return SettingsFile::Read;
}

bool ChartManager::loadChartSettings(const QString &symbol, int period)
{
    ChartSettings settings;
    if (readChartSettings(symbol, period, &settings) != SettingsFile::Read)
        return false;
    if (m_chartColors.value(symbol).isEmpty())
        m_chartColors.insert(symbol, settings.colors.mid(0, ChartColorCount));
    m_chartObjects[symbol].insert(period, settings.objects);
    m_chartTags[symbol].insert(period, settings.tags);
    return true;
}

ChartColors ChartManager::chartColors(const QString &symbol, int period)
{
    ChartColors colors = m_chartColors.value(symbol);
    if (colors.isEmpty() && loadChartSettings(symbol, period))
        colors = m_chartColors.value(symbol);
    const ChartColors defaults = defaultColors();
    while (colors.size() < ChartColorCount)
        colors.append(defaults.at(colors.size()));
    for (int i = 0; i < ChartColorCount; ++i) {
        if (!colors.at(i).isValid()) {
            qWarning() << "Invalid color in chart settings for symbol" << symbol << "at index" << i
                       << ". Replacing with default.";
            colors[i] = defaults.at(i);
        }
    }
    return colors;
}

QList<ChartObject> ChartManager::chartObjects(const QString &symbol, int period)
{
    QList<ChartObject> objects = m_chartObjects.value(symbol).value(period);
    if (objects.isEmpty() && loadChartSettings(symbol, period))
        objects = m_chartObjects.value(symbol).value(period);
    return objects;
}

QList<double> ChartManager::chartTags(const QString &symbol, int period) const
{
    return m_chartTags.value(symbol).value(period);
}

void ChartManager::setChartColors(const QString &symbol, int period, const ChartColors &colors, bool save)
{
    ChartColors &held = m_chartColors[symbol];
    if (held == colors)
        return;
    held = colors;
    if (save)
        saveChartSettings(symbol, period);
}

void ChartManager::setChartObjects(const QString &symbol, int period, const QList<ChartObject> &objects, bool save)
{
    QMap<int, QList<ChartObject>> &byPeriod = m_chartObjects[symbol];
    const auto held = byPeriod.constFind(period);
    if (held != byPeriod.constEnd() && *held == objects)
        return;
    byPeriod.insert(period, objects);
    if (save)
        saveChartSettings(symbol, period);
}

void ChartManager::setChartTags(const QString &symbol, int period, const QList<double> &values, bool save)
{
    QMap<int, QList<double>> &byPeriod = m_chartTags[symbol];
    const auto held = byPeriod.constFind(period);
    if (held != byPeriod.constEnd() && *held == values)
        return;
    byPeriod.insert(period, values);
    if (save)
        saveChartSettings(symbol, period);
}

bool ChartManager::saveChartSettings(const QString &symbol, int period)
{
    const bool colorsHeld = m_chartColors.contains(symbol);
    const bool objectsHeld = m_chartObjects.value(symbol).contains(period);
    const bool tagsHeld = m_chartTags.value(symbol).contains(period);
    if (!colorsHeld && !objectsHeld && !tagsHeld)
        return true;
    const QString folder = fileFolder(settingsFolder(), symbol);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;

    // What is not held comes from the file as it stands, so that a chart that
    // saves before its drawings were read never writes them away. A file that
    // cannot be read may hold every drawing of the chart (a write cut short by
    // a full disk): it is kept beside before it is replaced, or not replaced.
    const QString path = QDir(folder).filePath(ChartSettingsFile::fileName(symbol, period));
    ChartSettings onDisk;
    if (readChartSettings(symbol, period, &onDisk) == SettingsFile::Damaged) {
        const QString backup = FileWriter::keepBackup(path);
        if (backup.isEmpty()) {
            Logger::instance()->log(kTerminalTitle,
                                    QStringLiteral("Chart settings not written: %1 cannot be read or kept as a backup")
                                        .arg(QDir::toNativeSeparators(path)));
            return false;
        }
        Logger::instance()->log(kTerminalTitle, QStringLiteral("Chart settings %1 could not be read; kept as %2")
                                                    .arg(QDir::toNativeSeparators(path),
                                                         QDir::toNativeSeparators(backup)));
    }
    ChartSettings settings;
    settings.colors = colorsHeld ? m_chartColors.value(symbol) : onDisk.colors;
    settings.objects = objectsHeld ? m_chartObjects.value(symbol).value(period) : onDisk.objects;
    settings.tags = tagsHeld ? m_chartTags.value(symbol).value(period) : onDisk.tags;
    return FileWriter::replace(path, ChartSettingsFile::encode(settings));
}
