#include "client_terminal.h"

#include "historyfixture.h"
#include "popupmenuchooser.h"
#include "refserverprocess.h"
#include "statementpage.h"
#include "terminalfixture.h"
#include "testsupport.h"
#include "tradeviewsfixture.h"

#include <QDockWidget>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestSupport;

namespace {

constexpr int kWaitMs = 15000;

// A column's texts over the data rows (the footer left out).
QStringList columnTexts(const QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row + 1 < table->rowCount(); ++row)
        texts.append(table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}

QString footerText(const QTableWidget *table)
{
    const QTableWidgetItem *item = table->item(table->rowCount() - 1, 0);
    return item ? item->text() : QString();
}

// The amount of a "Name: amount" field of a footer or the account line.
QString field(const QString &text, const QString &name)
{
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString trimmed = part.trimmed();
        if (trimmed.startsWith(name + QLatin1String(": ")))
            return trimmed.mid(name.size() + 2).remove(QLatin1String(" USD"));
    }
    return QString();
}

} // namespace

// The history against the project's reference broker, whose demo account
// has a month of it: each period of the menu shows what the broker keeps
// for that window, and the statement saved from the menu is a well-formed
// page with the account's figures to the cent.
class tst_HistoryEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::resetConfigRoot();
        qputenv("QUOLBIN_BROKER_HOST", "127.0.0.181");
        QVERIFY(broker.start({ QStringLiteral("--tick-rate"), QStringLiteral("0") }));
    }

    void cleanupTestCase() { QVERIFY2(broker.stop(), broker.errors.constData()); }

    void eachPeriodShowsTheDemoAccountsHistoryAndTheStatementItsFigures()
    {
        TerminalFixture t;
        QVERIFY(t.showWindow());
        auto *tabs = t.window->findChild<QTabWidget *>(QStringLiteral("tabWidget_3"));
        for (int index = 0; index < tabs->count(); ++index) {
            if (tabs->tabText(index) == QLatin1String("History"))
                tabs->setCurrentIndex(index);
        }
        const HistoryArrivals arrivals(t.client.get(), t.window.get());
        QSignalSpy tradesChanged(&t.window->positions(), &PositionDataStore::openPositionChanged);
        t.client->connectToServer(broker.tradeUrl.toString(), broker.demoLogin, broker.demoPassword,
                                  QStringLiteral("Quolbin Reference"));
        QTRY_COMPARE_WITH_TIMEOUT(t.window->loggedInAccount(), broker.demoLogin, kWaitMs);
        // The login and every change of the open trades ask for "Today"; all
        // of those answers are in before a period is chosen.
        QTRY_VERIFY_WITH_TIMEOUT(tradesChanged.count() > 0, kWaitMs);
        QVERIFY(arrivals.waitFor(1 + tradesChanged.count(), kWaitMs));

        const QTimeZone zone = t.client->serverTimeZone();
        QTableWidget *positions = positionHistoryTable(t.window.get());
        QTableWidget *orders = orderHistoryTable(t.window.get());
        QTableWidget *deals = dealHistoryTable(t.window.get());
        QMap<QString, int> dealCounts;
        for (const QString entry : { "Today", "This week", "This month", "All" }) {
            const int before = arrivals.count();
            HistoryMenu::choosePeriod(t.window.get(), entry);
            QVERIFY2(arrivals.waitFor(before + 1, kWaitMs), qPrintable(entry));
            dealCounts.insert(entry, deals->rowCount() - 1);

            // Every deal and order lies in the period asked for.
            const QPair<qint64, qint64> window = HistoryMenu::periodWindow(entry);
            for (const QTableWidget *table : { deals, orders }) {
                const int timeColumn = table == deals ? 3 : 2;
                for (const QString &time : columnTexts(table, timeColumn)) {
                    QDateTime shown = QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    shown.setTimeZone(zone);
                    QVERIFY2(shown.isValid(), qPrintable(time));
                    QVERIFY2(shown.toSecsSinceEpoch() >= window.first, qPrintable(entry + ": " + time));
                    if (window.second > 0)
                        QVERIFY2(shown.toSecsSinceEpoch() < window.second, qPrintable(entry + ": " + time));
                }
            }
        }
        QVERIFY(dealCounts.value("Today") <= dealCounts.value("This week"));
        QVERIFY(dealCounts.value("This week") <= dealCounts.value("This month"));
        QCOMPARE(dealCounts.value("All"), dealCounts.value("This month"));

        // "All": the whole month of the demo account.
        QVERIFY(positions->rowCount() > 2);
        QVERIFY(columnTexts(deals, 10).contains(QStringLiteral("Deposit")));
        QVERIFY(columnTexts(deals, 10).contains(QStringLiteral("Withdrawal")));
        QVERIFY(columnTexts(orders, 9).contains(QStringLiteral("canceled")));
        QVERIFY(columnTexts(orders, 9).contains(QStringLiteral("expired")));
        const QString dealsFooter = footerText(deals);
        QCOMPARE(field(dealsFooter, "Deposit"), QStringLiteral("10000.00"));
        QCOMPARE(field(dealsFooter, "Withdraw"), QStringLiteral("-500.00"));
        QVERIFY(footerText(orders).startsWith(QLatin1String("Filled: ")));
        QVERIFY(footerText(positions).startsWith(QLatin1String("Proft: ")));
        // With no trade open, what the history adds up to is the balance, up
        // to the broker's rounding: it keeps its ledger unrounded and sends
        // each profit and swap to the cent.
        const QString line = accountLine(t.window.get())->text();
        const double drift = field(dealsFooter, "Balance").toDouble() - field(line, "Balance").toDouble();
        QVERIFY2(qAbs(drift) <= 0.01 * (positions->rowCount() - 1) + 1e-9,
                 qPrintable(dealsFooter + " / " + line));
        lookAt(t.window.get(), "all");

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("statement.html"));
        LocalFileOpener opener;
        HistoryMenu::saveStatement(t.window.get(), path, QMessageBox::Ok);
        QCOMPARE(opener.opened, QList<QUrl>{ QUrl::fromLocalFile(path) });
        const StatementPage page = StatementPage::readFile(path);
        QVERIFY2(page.wellFormed, qPrintable(page.error));
        QCOMPARE(page.line("Client Name: "), QStringLiteral("Client Name: Demo Trader"));
        QCOMPARE(page.line("Broker Name: "), QStringLiteral("Broker Name: Quolbin Reference"));
        QCOMPARE(page.section("Closed Positions").size(), positions->rowCount());
        const QString profit = field(dealsFooter, "Proft");
        const bool loss = profit.startsWith(QLatin1Char('-'));
        const QMap<QString, QString> expected{
            { "Balance", field(line, "Balance") },   { "Deposit", "10000.00" },
            { "Withdraw", "-500.00" },               { "Equity", field(line, "Equity") },
            { "Profit", loss ? "0.00" : profit },    { "Loss", loss ? profit : "0.00" },
            { "Swap", field(dealsFooter, "Swap") },
        };
        QCOMPARE(page.boxes, expected);
        t.window->close();
    }

private:
    // Not a check: the history tab as the trader sees it, one picture per
    // table, to look at.
    static void lookAt(Client_Terminal *window, const char *name)
    {
        auto *dock = window->findChild<QDockWidget *>(QStringLiteral("toolboxDockWidget"));
        for (const char *table : { "Positions", "Orders", "Deals" }) {
            PopupMenuChooser chooser({ QString::fromLatin1(table) });
            HistoryMenu::rightClick(window);
            dock->grab().save(QDir::temp().filePath(
                QStringLiteral("quolbin-history-%1-%2.png").arg(QLatin1String(name), QString::fromLatin1(table))));
        }
        PopupMenuChooser chooser({ QStringLiteral("Positions") });
        HistoryMenu::rightClick(window);
    }

    RefServerProcess broker;
};

QTEST_MAIN(tst_HistoryEndToEnd)
#include "tst_historyendtoend.moc"
