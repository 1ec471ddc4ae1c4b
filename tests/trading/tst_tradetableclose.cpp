#include "client_terminal.h"

#include "loggedinterminal.h"
#include "modalboxcloser.h"
#include "new_order.h"
#include "summaryitemdelegate.h"
#include "testsupport.h"
#include "tradeviewsfixture.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

using namespace TestSupport;

namespace {

constexpr qint64 kAccount = 1001;
constexpr qint64 kPosition = 3000000001LL; // above 2^31
constexpr qint64 kOrder = 3000000002LL;
constexpr int kPositionRow = 0;
constexpr int kOrderRow = 1;
constexpr int kClosePosition = 4;
constexpr int kDeleteOrder = 3;
const QString kMarker = QStringLiteral(R"({"is_last":1,"login":1001,"req_code":4,"type":5})");

// A window with one position and one order on screen, on the "Trade" tab.
struct CloseControls : LoggedInTerminal
{
    bool load(bool investor = false)
    {
        if (!logIn(kAccount, investor))
            return false;
        server.sendJson(positionsMessage({ positionJson(kPosition, "EURUSD", "buy", 1, 1.1, 5) }));
        server.sendJson(ordersMessage({ orderJson(kOrder, "EURUSD", 2, 1, 1.05, 5) }));
        if (!QTest::qWaitFor([this] { return table()->rowCount() == 2; }, 5000) || !showWindow())
            return false;
        window->findChild<QTabWidget *>(QStringLiteral("tabWidget_3"))->setCurrentIndex(0);
        return QTest::qWaitFor([this] { return table()->isVisible(); }, 5000);
    }
    QTableWidget *table() const { return tradeTable(window.get()); }
    QPushButton *orderButton() const
    {
        QWidget *holder = table()->cellWidget(kOrderRow, 10);
        return holder ? holder->findChild<QPushButton *>() : nullptr;
    }

    // The requests of `type` for `ticket` the server holds once every
    // request sent before now has arrived (requests leave in order).
    int requestsArrived(int type, qint64 ticket)
    {
        const int markers = server.frames().count(kMarker);
        window->requestOpenTrades(kAccount);
        if (!QTest::qWaitFor([&] { return server.frames().count(kMarker) > markers; }, 5000))
            return -1;
        int count = 0;
        for (const QJsonObject &request : server.objects()) {
            if (request.value("req_code").toInt() == 4 && request.value("type").toInt() == type
                && request.value("order_id").toVariant().toLongLong() == ticket)
                ++count;
        }
        return count;
    }
};

} // namespace

// The close controls of the trade table as the mouse reaches them: the close
// icon of a position row and the "Close" button of an order row. One click
// sends one request to the server, whatever else the mouse does.
class tst_TradeTableClose : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("QUOLBIN_BROKER_HOST", "127.0.0.142"); }

    void init()
    {
        TestSupport::resetConfigRoot();
        readOnlyMode = false;
    }

    void theCloseIconSendsOneRequestPerClick_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<int>("requests");
        QTest::newRow("a click") << "click" << 1;
        QTest::newRow("a double click") << "double click" << 1;
        QTest::newRow("two clicks") << "two clicks" << 2;
        QTest::newRow("a click on the strip's left edge") << "click left edge" << 1;
        QTest::newRow("a click just left of the strip") << "click left of strip" << 0;
        QTest::newRow("pressed on the icon, released beside it") << "press on, release off" << 0;
        QTest::newRow("pressed beside the icon, released on it") << "press off, release on" << 0;
    }
    void theCloseIconSendsOneRequestPerClick()
    {
        QFETCH(QString, gesture);
        QFETCH(int, requests);
        CloseControls t;
        QVERIFY(t.load());
        QWidget *viewport = t.table()->viewport();
        const QPoint icon = closeIconPoint(t.table(), kPositionRow);
        const QRect strip =
            SummaryItemDelegate::closeStrip(t.table()->visualRect(t.table()->model()->index(kPositionRow, 10)));
        const QPoint beside(strip.left() - 1, icon.y());
        if (gesture == QLatin1String("click")) {
            clickAt(viewport, icon);
        } else if (gesture == QLatin1String("double click")) {
            doubleClickAt(viewport, icon);
        } else if (gesture == QLatin1String("two clicks")) {
            clickAt(viewport, icon);
            clickAt(viewport, icon);
        } else if (gesture == QLatin1String("click left edge")) {
            clickAt(viewport, QPoint(strip.left(), icon.y()));
        } else if (gesture == QLatin1String("click left of strip")) {
            clickAt(viewport, beside);
        } else if (gesture == QLatin1String("press on, release off")) {
            pressAt(viewport, icon);
            releaseAt(viewport, beside);
        } else {
            pressAt(viewport, beside);
            releaseAt(viewport, icon);
        }
        QCOMPARE(t.requestsArrived(kClosePosition, kPosition), requests);
        // The icon is no way into the order dialog.
        QVERIFY(!t.window->findChild<New_Order *>()->isVisible());
    }

    void theCloseButtonDeletesTheOrderOncePerClick_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("a click") << false;
        QTest::newRow("a double click") << true;
    }
    void theCloseButtonDeletesTheOrderOncePerClick()
    {
        QFETCH(bool, doubleClick);
        CloseControls t;
        QVERIFY(t.load());
        QPushButton *button = t.orderButton();
        QVERIFY(button && button->isVisible());
        const QPoint centre = button->rect().center();
        if (doubleClick)
            doubleClickAt(button, centre);
        else
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, centre);
        QCOMPARE(t.requestsArrived(kDeleteOrder, kOrder), 1);
        QCOMPARE(t.requestsArrived(kClosePosition, kOrder), 0);
        QVERIFY(!t.window->findChild<New_Order *>()->isVisible());
    }

    void anOrderRowNeverAsksToCloseAPosition()
    {
        // Clicks that reach the table beneath the button, where a position
        // row has its close icon.
        CloseControls t;
        QVERIFY(t.load());
        const QPoint strip = closeIconPoint(t.table(), kOrderRow);
        clickAt(t.table()->viewport(), strip);
        doubleClickAt(t.table()->viewport(), strip);
        QCOMPARE(t.requestsArrived(kClosePosition, kOrder), 0);
    }

    void aReadOnlyLoginGetsAWarningAndSendsNothing()
    {
        CloseControls t;
        QVERIFY(t.load(true));
        ModalBoxCloser closer;
        clickAt(t.table()->viewport(), closeIconPoint(t.table(), kPositionRow));
        QTest::mouseClick(t.orderButton(), Qt::LeftButton);
        QVERIFY(closer.waitForBoxes(2));
        for (const ModalBoxCloser::Box &box : closer.boxes()) {
            QCOMPARE(box.title, QStringLiteral("Warning"));
            QCOMPARE(box.text, QStringLiteral("Trade operations restricted in Read Only Mode."));
        }
        QCOMPARE(t.requestsArrived(kClosePosition, kPosition), 0);
        QCOMPARE(t.requestsArrived(kDeleteOrder, kOrder), 0);
    }
};

QTEST_MAIN(tst_TradeTableClose)
#include "tst_tradetableclose.moc"
