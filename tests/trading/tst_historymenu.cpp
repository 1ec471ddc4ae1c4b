/*
 * Drives the right-click menu of the history tab on a terminal connected to a local trade server.
 * It checks which table the menu shows, which period carries the mark and what request reaches the
 * server. HistoryOnScreen adds three things to the HistoryTerminal fixture: the click that opens
 * the menu, a period choice that waits until the server holds a request for that period's window,
 * and a read of the period check marks. A PopupMenuChooser is made before each click; it picks the
 * given entries, top menu first, and records what each opened menu offered, chose and marked.
 * ModalBoxCloser answers the custom-range dialog and its warnings. Requests are picked out of
 * everything the server received by their req_code and compared by their from and to fields.
 */
#include "client_terminal.h"

#include "historyfixture.h"
#include "orderdialogfixture.h"
#include "modalboxcloser.h"
#include "popupmenuchooser.h"
#include "testsupport.h"

#include <QInputDialog>
#include <QTableWidget>
#include <QtTest>

using namespace TestSupport;

namespace {

// The login every history request must carry; aPeriodAsksTheServerForItsWindow compares the
// request's login field with it.
constexpr qint64 kAccount = 1001;
// Log title under which LoggedLines collects the lines the period tests compare.
const QString kHistoryTitle = QStringLiteral("History Request");

// JSON numbers arrive as doubles, so from and to are cast back to qint64 to compare with the pairs
// HistoryMenu::periodWindow and localMidnight give.
QPair<qint64, qint64> windowOf(const QJsonObject &request)
{
    return { qint64(request.value(QLatin1String("from")).toDouble()),
             qint64(request.value(QLatin1String("to")).toDouble()) };
}

// Keeps every object whose req_code is 5, in the order the server received them. The tests take
// the last one as the newest history request and count the list to tell whether a choice sent one.
// An object without req_code reads as 0 and is left out.
QList<QJsonObject> historyRequests(const LocalTradeServer &server)
{
    QList<QJsonObject> found;
    for (const QJsonObject &object : server.objects()) {
        if (object.value(QLatin1String("req_code")).toInt() == 5)
            found.append(object);
    }
    return found;
}

// The sample history on screen, and the period menu.
struct HistoryOnScreen : HistoryTerminal
{
    bool load() { return loadSample(); }
    QTableWidget *shownTable() const { return HistoryMenu::shownTable(window.get()); }
    void rightClickHistory() const { HistoryMenu::rightClick(window.get()); }

    // Chooses a period and waits until its request reached the server: the
    // requests of the login and of the trade messages, sent before it, are
    // in then too.
    bool choosePeriod(const QString &entry) const
    {
        // Takes the Period entry of the menu, then this entry of its submenu.
        PopupMenuChooser chooser({ QStringLiteral("Period"), entry });
        rightClickHistory();
        // Polls for up to five seconds; false means no request with this period's window arrived,
        // and the QVERIFY around each call then fails the test.
        return QTest::qWaitFor(
            [&] {
                const QList<QJsonObject> requests = historyRequests(server);
                return !requests.isEmpty() && windowOf(requests.last()) == HistoryMenu::periodWindow(entry);
            },
            5000);
    }

    // The entries of the "Period" submenu that carry the check mark.
    QList<bool> periodMarks() const
    {
        // An empty second entry opens the submenu so its marks can be read;
        // aCustomRangeAsksForItsDays counts the server's requests after this call and finds none
        // added by it.
        PopupMenuChooser chooser({ QStringLiteral("Period"), QString() });
        rightClickHistory();
        // value(1) gives an empty list when no submenu opened, so the comparison fails rather than
        // indexing past the end.
        return chooser.menus().value(1).withIcon;
    }
};

} // namespace

// The menu of the history tables as the trader uses it: which table shows
// and which period the server is asked for.
class tst_HistoryMenu : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before any test function, so every terminal in this file uses the
    // same broker host.
    void initTestCase() { qputenv("QUOLBIN_BROKER_HOST", "127.0.0.183"); }
    // Qt Test calls this before each test function and each data row, so every row starts from the
    // configuration the reset leaves.
    void init() { TestSupport::resetConfigRoot(); }

    void theMenuOffersTablesPeriodsAndTheStatement()
    {
        HistoryOnScreen t;
        QVERIFY(t.load());
        {
            PopupMenuChooser periods({ QStringLiteral("Period"), QString() });
            t.rightClickHistory();
            // The menu and its submenu, and no second menu: the menu's
            // signal is connected once.
            QCOMPARE(periods.menus().size(), 2);
            QCOMPARE(periods.menus().at(0).entries,
                     (QStringList{ "Positions", "Orders", "Deals", "Period", "Report" }));
            QCOMPARE(periods.menus().at(1).entries,
                     (QStringList{ "Today", "This week", "This month", "All", "Custom date" }));
            // After loading, only Today carries the mark.
            QCOMPARE(periods.menus().at(1).withIcon, (QList<bool>{ true, false, false, false, false }));
        }
        // The Report submenu holds the statement entry alone.
        PopupMenuChooser report({ QStringLiteral("Report"), QString() });
        t.rightClickHistory();
        QCOMPARE(report.menus().size(), 2);
        QCOMPARE(report.menus().at(1).entries, QStringList{ HistoryMenu::kStatementEntry });
    }

    void aRightClickOpensTheMenuOnce()
    {
        HistoryOnScreen t;
        QVERIFY(t.load());
        PopupMenuChooser chooser({ QStringLiteral("Deals") });
        t.rightClickHistory();
        // A second connection would have run a second menu within the same
        // click, after the first.
        QCOMPARE(chooser.menus().size(), 1);
        // Choosing Deals in the one menu is enough to show the deals table.
        QVERIFY(t.dealsTable()->isVisible());
    }

    void aChosenPeriodShowsThoughEarlierRequestsWentUnanswered_data()
    {
        QTest::addColumn<int>("unanswered");
        // Each row sets how many history requests the server leaves unanswered before the trader
        // chooses a period.
        for (int unanswered : { 63, 64, 65, 200 })
            QTest::addRow("%d requests unanswered", unanswered) << unanswered;
    }

    // The server leaves the history requests of as many changes of the open
    // trades unanswered; the period the trader then chooses still shows when
    // the server answers it, and so does the next.
    void aChosenPeriodShowsThoughEarlierRequestsWentUnanswered()
    {
        QFETCH(int, unanswered);
        HistoryOnScreen t;
        QVERIFY(t.load());
        // Counts the requests already sent by the login and the sample load; the wait below counts
        // the unanswered ones on top of these.
        const int asked = historyRequests(t.server).size();
        for (int i = 0; i < unanswered; ++i)
            t.client->requestTradeHistory(-1);
        // The window may ask once more for the sample's trades meanwhile.
        QTRY_VERIFY(historyRequests(t.server).size() >= asked + unanswered);
        for (const QString &entry : { QStringLiteral("This week"), QStringLiteral("This month") }) {
            QVERIFY(t.choosePeriod(entry));
            // Set up after the period's request reached the server and before the reply is sent,
            // so waitFor(1) waits for that reply.
            const HistoryArrivals arrivals(t.client.get(), t.window.get());
            // The ticket 700 + unanswered, e.g. 764 for 64 unanswered requests, tells this reply's
            // row apart from the sample's positions.
            const QJsonArray positions{ closedPositionJson(700 + unanswered, "EURUSD", "sell", 100, 1.1, 1.09, 5) };
            t.server.sendJson(historyMessage(positions, {}, {}));
            QVERIFY2(arrivals.waitFor(1), qPrintable(entry));
            QCOMPARE(t.positionsTable()->rowCount(), 2); // and the footer
            // Column 1 holds the ticket, so the shown row is the one just sent, not a leftover.
            QCOMPARE(t.positionsTable()->item(0, 1)->text(), QString::number(700 + unanswered));
        }
    }

    void theTableEntriesChooseTheShownTable()
    {
        HistoryOnScreen t;
        QVERIFY(t.load());
        // Deals twice in a row checks that choosing the shown table again keeps it shown; the list
        // ends on Orders, which the checks after the loop rely on.
        const QList<QPair<QString, QTableWidget *>> steps = {
            { "Orders", t.ordersTable() }, { "Deals", t.dealsTable() }, { "Deals", t.dealsTable() },
            { "Positions", t.positionsTable() }, { "Deals", t.dealsTable() }, { "Orders", t.ordersTable() },
        };
        for (const auto &step : steps) {
            PopupMenuChooser chooser({ step.first });
            t.rightClickHistory();
            QCOMPARE(chooser.menus().value(0).chosen, step.first);
            for (QTableWidget *table : { t.positionsTable(), t.ordersTable(), t.dealsTable() })
                QCOMPARE(table->isVisible(), table == step.second);
        }
        // An index that names no table changes nothing.
        t.window->historySwitch(3);
        t.window->historySwitch(-1);
        // Still Orders, the last table chosen through the menu.
        QCOMPARE(t.shownTable(), t.ordersTable());
        // A new history keeps the table the trader chose.
        QVERIFY(t.sendHistory(historyMessage({}, {}, {})));
        QCOMPARE(t.shownTable(), t.ordersTable());
    }

    void aPeriodAsksTheServerForItsWindow_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("period");
        // period is the index of the entry that should carry the mark afterwards, counted over
        // Today, This week, This month, All and Custom date.
        QTest::newRow("Today: from yesterday") << "Today" << 0;
        QTest::newRow("This week: from 7 days ago") << "This week" << 1;
        QTest::newRow("This month: from 30 days ago") << "This month" << 2;
        QTest::newRow("All: from the beginning to the server's now") << "All" << 3;
    }

    void aPeriodAsksTheServerForItsWindow()
    {
        QFETCH(QString, entry);
        QFETCH(int, period);
        HistoryOnScreen t;
        QVERIFY(t.load());
        // From another period than the one chosen.
        QVERIFY(t.choosePeriod(entry == QLatin1String("All") ? "This week" : "All"));
        // Counted after the first choice, so exactly one more request is expected from the second.
        const int before = historyRequests(t.server).size();

        LoggedLines log(kHistoryTitle);
        {
            PopupMenuChooser chooser({ QStringLiteral("Period"), entry });
            t.rightClickHistory();
        }
        QTRY_COMPARE(historyRequests(t.server).size(), before + 1);
        const QJsonObject request = historyRequests(t.server).last();
        // The window must equal the one the fixture computes for the same entry.
        QCOMPARE(windowOf(request), HistoryMenu::periodWindow(entry));
        QCOMPARE(request.value("login").toDouble(), double(kAccount));
        QCOMPARE(request.size(), 4); // from, to, req_code and the login
        // One log line per choice, naming the entry as the menu shows it.
        QCOMPARE(log.lines(), QStringList{ "Requested period: " + entry });

        QList<bool> marks{ false, false, false, false, false };
        // e.g. This week, period 1, gives false, true, false, false, false: the mark has moved
        // away from the earlier choice.
        marks[period] = true;
        QCOMPARE(t.periodMarks(), marks);
        // The request does not empty the tables; the reply replaces them.
        QCOMPARE(t.positionsTable()->rowCount(), 2);
    }

    void aCustomRangeAsksForItsDays_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("warningTitle"); // empty: none
        QTest::addColumn<QString>("warningText");
        QTest::addColumn<QDate>("first");          // invalid: nothing is sent
        QTest::addColumn<QDate>("last");
        // An invalid QDate; as first it marks a row in which no request is sent.
        const QDate none;
        QTest::newRow("one day") << "2024-05-01 to 2024-05-01" << true << "" << "" << QDate(2024, 5, 1)
                                 << QDate(2024, 5, 1);
        QTest::newRow("three days over a month's end") << "2024-04-29 to 2024-05-01" << true << "" << ""
                                                       << QDate(2024, 4, 29) << QDate(2024, 5, 1);
        const QString format = QStringLiteral("Please use the format: YYYY-MM-DD to YYYY-MM-DD.");
        // The text must be two dates joined by a lower-case " to "; a dash, a third date or TO in
        // capitals fail this check before any date is read.
        QTest::newRow("a dash between the dates") << "2024-05-01 - 2024-05-02" << true << "Input Error" << format
                                                  << none << none;
        QTest::newRow("three dates") << "2024-05-01 to 2024-05-02 to 2024-05-03" << true << "Input Error" << format
                                     << none << none;
        QTest::newRow("TO in capitals") << "2024-05-01 TO 2024-05-02" << true << "Input Error" << format << none
                                        << none;
        const QString valid = QStringLiteral("Please enter valid dates in the format YYYY-MM-DD.");
        // These split into two parts, but one part does not parse as yyyy-MM-dd: month 13, or a
        // date led by a blank.
        QTest::newRow("a thirteenth month") << "2024-13-01 to 2024-05-02" << true << "Invalid Date Format" << valid
                                            << none << none;
        QTest::newRow("a blank before the date") << " 2024-05-01 to 2024-05-02" << true << "Invalid Date Format"
                                                 << valid << none << none;
        QTest::newRow("the end before the start")
            << "2024-05-02 to 2024-05-01" << true << "Invalid Dates"
            << "The start date must be before or equal to the end date." << none << none;
        // An accepted empty text and a cancelled dialog both end quietly: no warning, no request
        // and no log line.
        QTest::newRow("an empty text") << "" << true << "" << "" << none << none;
        QTest::newRow("cancelled") << "2024-05-01 to 2024-05-02" << false << "" << "" << none << none;
    }

    void aCustomRangeAsksForItsDays()
    {
        QFETCH(QString, text);
        QFETCH(bool, accept);
        QFETCH(QString, warningTitle);
        QFETCH(QString, warningText);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        HistoryOnScreen t;
        // start() rather than load(): the range dialog needs no sample history.
        QVERIFY(t.start());
        // All is chosen first, so a range that sends nothing can be seen to leave All's mark in
        // place.
        QVERIFY(t.choosePeriod(QStringLiteral("All")));
        const int before = historyRequests(t.server).size();

        LoggedLines log(kHistoryTitle);
        QStringList dialogSaw;
        // Every box the closer meets gets the same answer: Ok, or Cancel for the cancelled row,
        // including the warnings after an accepted text.
        ModalBoxCloser closer(accept ? QMessageBox::Ok : QMessageBox::Cancel);
        // Runs while the input dialog is open: records its title, label, prefilled text and size,
        // then overwrites the text with the row's text before the closer answers.
        closer.setWhileOpen([&](QWidget *box, const ModalBoxCloser::Box &) {
            if (auto *input = qobject_cast<QInputDialog *>(box)) {
                dialogSaw = QStringList{ input->windowTitle(), input->labelText(), input->textValue(),
                                         QStringLiteral("%1x%2").arg(input->width()).arg(input->height()) };
                input->setTextValue(text);
            }
        });
        {
            PopupMenuChooser chooser({ QStringLiteral("Period"), QStringLiteral("Custom date") });
            t.rightClickHistory();
        }

        // The dialog prefills today to today, in the same yyyy-MM-dd form the check expects.
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(dialogSaw, (QStringList{ "Select Custom Date Range", "Enter the start and the end date:",
                                          today + " to " + today, "400x150" }));
        // One box for the input dialog, plus the warning box when the row expects one.
        QCOMPARE(closer.count(), warningTitle.isEmpty() ? 1 : 2);
        if (!warningTitle.isEmpty()) {
            QCOMPARE(closer.boxes().at(1).title, warningTitle);
            QCOMPARE(closer.boxes().at(1).text, warningText);
            QCOMPARE(closer.boxes().at(1).icon, QMessageBox::Warning);
        }

        // After a custom range is sent, none of the five entries carries the mark, Custom date
        // included.
        QList<bool> marks{ false, false, false, false, false };
        if (first.isValid()) {
            QTRY_COMPARE(historyRequests(t.server).size(), before + 1);
            const QJsonObject request = historyRequests(t.server).last();
            // From local midnight of the first day to local midnight of the day after the last:
            // "2024-04-29 to 2024-05-01" asks for three whole days ending at midnight of May 2.
            QCOMPARE(windowOf(request), qMakePair(HistoryMenu::localMidnight(first), HistoryMenu::localMidnight(last.addDays(1))));
            QCOMPARE(log.lines(), QStringList{ QStringLiteral("Requested period: Custom date from %1 to %2")
                                                   .arg(first.toString(Qt::TextDate), last.toString(Qt::TextDate)) });
        } else {
            // Nothing is sent, and "All" keeps its mark.
            QCOMPARE(log.lines(), QStringList());
            // Index 3 is All, chosen at the start of the test.
            marks[3] = true;
        }
        QCOMPARE(t.periodMarks(), marks);
        QCOMPARE(historyRequests(t.server).size(), before + (first.isValid() ? 1 : 0));
    }
};

QTEST_MAIN(tst_HistoryMenu)
#include "tst_historymenu.moc"
