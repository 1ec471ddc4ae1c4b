#ifndef CHARTMANAGER_H
#define CHARTMANAGER_H

#include "candlestick.h"
#include "chartsettings.h"
#include "diagnosticthrottle.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QThread>
#include <QTimer>

class ChartHistoryWorker;
class TradeClient;

// The candle history and the chart settings of the logged-in account, for
// every chart window. One per process, owned by the main window.
//
// Candle cache: bars per (symbol, period) in memory, mirrored in one history
// file per (symbol, period) under "<account>/ChartHistory". The files are read
// and written on one worker thread that the manager owns; everything else runs
// in the window thread. Each account switch starts a new generation: a load
// that finishes after the next switch is dropped, and a file job always writes
// to the folder it was queued for.
//
// Chart settings: colours per symbol, drawn objects and price-tag values per
// (symbol, period), kept in ".csf" files under "<account>/ChartSettings".
class ChartManager : public QObject
{
    Q_OBJECT

public:
    // Asking the trade server for a chart's history. A chart asks with
    // requestChartHistory and waits until an answer for its symbol and period
    // comes; one answer serves every chart of them. Every rule of asking again
    // lives here:
    // - One ask per (symbol, period) and connection while its request is open,
    //   however many paths ask (a second chart of them, the workspace reload
    //   at a login, a period switched back): the later ones wait with the
    //   first. A chart asks from its newest cached bar or from a start that
    //   only moves on, so the open request brings what a later one would.
    // - While a chart waits, the bars its live candle finishes are held
    //   aside, neither cached nor written: they may lie after a gap that only
    //   the answer fills, and a cache or file ending with them would have
    //   every later ask start after the gap. So a repeat, and the ask after a
    //   reconnect, start no later than the newest bar the server or the
    //   files gave. The answer reaches only as far as the moment the server
    //   built it, or less: the held bars newer than all it and the cache hold
    //   then join the cache and the file; those it covers give way to the
    //   server's. An empty answer, or one that ends before them, lets them
    //   all join: nothing lies between them and what the server has. A chart
    //   given up or closed keeps them for whatever answer comes next; an
    //   account switch forgets them with the cache. At most kMaxBarsPerReply
    //   are held per chart, the newest: the answer fills what gave way.
    // - An answer's newest bar was still forming when the server built it:
    //   it holds the period's open and its high and low so far. Where a chart
    //   finished a bar of that period, held or cached, each saw part of it
    //   and the two are joined (joinedCandle): the server's open, the higher
    //   high, the lower low, the chart's close. Otherwise it stays forming,
    //   out of the file, until a chart finishes it (joined again), a later
    //   answer brings it again, or a chart finishes a later bar, when it is
    //   all there is of its period and is written as it is. Two charts of
    //   one symbol and period that hand over the same bar are joined alike.
    // - An open request is asked again (TradeClient::askAgain) only while an
    //   open chart shows its symbol and period, and only when its answer is
    //   plausibly lost: the wait counts from the later of the chart's last ask
    //   and the connection's last answer to any request, so that a server
    //   still answering, however slowly, is left to it; and it doubles with
    //   each ask: kAnswerTimeoutMs, twice that, four times. A connection that
    //   keeps answering other requests holds a repeat back for at most
    //   kBusyConnectionTimeouts answer timeouts after the chart's last ask.
    //   A repeat that left before the first answer came has its own answer,
    //   taken when it comes after the first and merged like it, bars by
    //   their time: it was asked later, so it may hold bars the first could
    //   not (on a slow line the first answer can take minutes to arrive).
    // - After kMaxAsks asks on one connection without an answer the chart is
    //   given up, with a line in the journal: a late answer is still taken,
    //   but it is asked for again only when a chart asks once more (reopened,
    //   switched back to its period) or on the next connection.
    // - A connection that ends takes its open requests along. After the next
    //   login every chart still waiting asks once on the new connection, its
    //   count started afresh, whether or not the workspace reload reaches it.
    // - What no open chart shows any more (closed, or switched to another
    //   period) is not asked again; an answer already on its way is still
    //   taken while its connection lasts.
    static constexpr int kAnswerTimeoutMs = 15000;
    static constexpr int kMaxAsks = 4;
    // Two minutes with the real timeout: a trader whose orders keep the
    // connection answering still gets a lost chart answer asked again.
    static constexpr int kBusyConnectionTimeouts = 8;

    explicit ChartManager(TradeClient *client, QObject *parent = nullptr);
    ChartManager(TradeClient *client, int answerTimeoutMs, QObject *parent = nullptr);
    ~ChartManager() override;

    // --- Account ---
    void setAccount(qint64 login, const QString &serverName);
    qint64 login() const { return m_login; }
    QString serverName() const { return m_serverName; }
    // Counts account switches; a chart saves its state only into the account
    // it was loaded for.
    quint64 accountGeneration() const { return m_generation; }
    // The trader is deleting the account's folder: nothing of it is written
    // again until the folder is back, which only a login the trader starts
    // brings. Returns once the file jobs queued so far have run, so that none
    // makes the folder again behind the deletion.
    void forgetAccountFiles(qint64 login, const QString &serverName);
    // The account's folders; empty while no account is set, its server's
    // name cannot name a folder, or it was deleted and its folder is gone.
    QString historyFolder() const;
    QString settingsFolder() const;

    // --- Candle cache ---
    // While the account's files are still being read, a request waits for
    // them and then asks only from the newest bar they held. A reply is taken
    // for a chart still waiting, or as the answer to one of the chart's
    // requests that the connection still owes.
    void requestChartHistory(const QString &symbol, int interval, qint64 from, qint64 to);
    bool waitsForHistory(const QString &symbol, int interval) const;
    // A chart window starts or stops showing a symbol and period: opened,
    // closed, or its period changed. Two charts of the same count twice.
    void chartOpened(const QString &symbol, int period);
    void chartClosed(const QString &symbol, int period);
    // The reference broker sends at most 50,000 bars a reply and a chart asks
    // for 2,000; a reply beyond this keeps its newest bars only (4 MB of
    // cache and of file per chart).
    static constexpr int kMaxBarsPerReply = 100000;
    bool isLoadingHistory() const { return m_loadingHistory; }
    // The cached bars in ascending time; empty when none are cached.
    QVector<CandleStick> candleSticks(const QString &symbol, int period) const;
    // Waits until every file job queued so far has run (tests, benchmarks).
    void waitForFileJobs();

    // --- Chart settings ---
    static ChartColors defaultColors();
    // Always eight valid colours: the symbol's, from its file when none are
    // held, padded and mended with the defaults.
    ChartColors chartColors(const QString &symbol, int period);
    QList<ChartObject> chartObjects(const QString &symbol, int period);
    QList<double> chartTags(const QString &symbol, int period) const;
    void setChartColors(const QString &symbol, int period, const ChartColors &colors, bool save);
    void setChartObjects(const QString &symbol, int period, const QList<ChartObject> &objects, bool save);
    void setChartTags(const QString &symbol, int period, const QList<double> &values, bool save);
    bool saveChartSettings(const QString &symbol, int period);

signals:
    void readyChartHistory(QString symbol, int period);

public slots:
    void updateChartHistoryFromServer(QJsonObject chart_object);
    // A bar that a live chart has just finished; held aside while the chart
    // waits for its history.
    void appendCandleStick(QString symbol, int period, qlonglong timestamp, double open, double high, double low,
                           double close);

private:
    void onHistoryLoaded(quint64 generation, const QString &symbol, int period, const QVector<CandleStick> &bars);
    void onFolderLoaded(quint64 generation);
    using ChartKey = QPair<QString, int>;
    struct Waiting;
    void ask(const ChartKey &chart, Waiting &waiting, bool repeat);
    void holdBar(const ChartKey &chart, const CandleStick &bar);
    bool takeOwedAnswer(const ChartKey &chart);
    void appendToFile(const QString &symbol, int period, const QVector<CandleStick> &bars);
    void askAgain();
    void keepAsking();
    void onConnectionEnded();
    void onLoggedIn();
    qint64 waitBeforeAsking(int asks) const;
    QString accountFolder() const;
    // The folder, or empty when the symbol cannot name a file (kept in memory
    // only, with a warning).
    QString fileFolder(const QString &folder, const QString &symbol) const;
    bool loadChartSettings(const QString &symbol, int period);
    enum class SettingsFile { Missing, Read, Damaged };
    SettingsFile readChartSettings(const QString &symbol, int period, ChartSettings *settings) const;

    qint64 m_login = 0;
    QString m_serverName;
    TradeClient *m_tradeClient = nullptr;
    quint64 m_generation = 0;
    // The account set was deleted by the trader (forgetAccountFiles).
    bool m_accountDeleted = false;
    QMap<QString, QMap<int, QVector<CandleStick>>> m_candleCache;
    bool m_loadingHistory = false;
    // A chart's history asked for and not answered yet.
    struct Waiting
    {
        qint64 from = 0;
        qint64 to = -1;
        // The connection it was last asked on (m_connection then); 0: none.
        quint64 connection = 0;
        int asks = 0; // on that connection
        bool givenUp = false;
        QElapsedTimer sinceAsked;
    };
    QHash<ChartKey, Waiting> m_waiting;
    // Bars finished while their chart waited, in ascending time, until an
    // answer for the chart comes.
    QHash<ChartKey, QVector<CandleStick>> m_held;
    // The answers the current connection still owes each chart: one per
    // request and repeat asked on it, less those that came.
    QHash<ChartKey, int> m_owedAnswers;
    // The time of a chart's newest cached bar while it is an answer's bar
    // still forming, which the file does not hold yet.
    QHash<ChartKey, qint64> m_formingBars;
    // Waiting for the account's files, in the order asked.
    QVector<ChartKey> m_pendingRequests;
    // The open charts of each symbol and period.
    QHash<ChartKey, int> m_shown;
    // Counts the connections that ended: a request is open while it was
    // asked on the current one.
    quint64 m_connection = 1;
    const int m_answerTimeoutMs;
    QTimer m_askAgainTimer;
    // Replies nobody asked for, a line a second: a server repeating them
    // would otherwise write a line a reply.
    DiagnosticThrottle m_unaskedReplies;
    QMap<QString, ChartColors> m_chartColors;
    QMap<QString, QMap<int, QList<ChartObject>>> m_chartObjects;
    QMap<QString, QMap<int, QList<double>>> m_chartTags;

    QThread m_fileThread;
    ChartHistoryWorker *m_worker = nullptr;
};

#endif // CHARTMANAGER_H
