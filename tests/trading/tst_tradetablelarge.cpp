#include "client_terminal.h"

#include "loggedinterminal.h"
#include "testsupport.h"
#include "tradeviewsfixture.h"

#include <QJsonDocument>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>


using namespace TestSupport;

namespace {

constexpr qint64 kAccount = 1001;
constexpr qint64 kFirstTicket = 3000000050LL; // above 2^31
constexpr int kOrders = 100000;

} // namespace

// A list no trader has, as a hostile server may send it: the message alone
// must not cost the window a widget, a layout and a button per row.
class tst_TradeTableLarge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("QUOLBIN_BROKER_HOST", "127.0.0.148"); }
    void init() { TestSupport::resetConfigRoot(); }

    void aLongOrderListTakesNoWidgetPerRow()
    {
        // Made before the login: the local server runs in the window's
        // thread, which answers the client's pings only between its tasks.
        QJsonArray orders;
        for (int i = 0; i < kOrders; ++i)
            orders.append(orderJson(kFirstTicket + i, "XAGUSD", 2 + i % 6, 0.1, 23.5, 3));
        const QString message = QString::fromUtf8(QJsonDocument(ordersMessage(orders)).toJson(QJsonDocument::Compact));
        orders = QJsonArray();

        // Taking the list keeps the window's thread, and with it the local
        // server, busy for seconds in a sanitizer build on a loaded machine:
        // the fixture's client waits that long for its pings' answers.
        LoggedInTerminal t;
        QVERIFY(t.logIn(kAccount));
        QVERIFY(t.showWindow());
        t.window->findChild<QTabWidget *>(QStringLiteral("tabWidget_3"))->setCurrentIndex(0);
        QTableWidget *table = tradeTable(t.window.get());
        QTRY_VERIFY(table->isVisible());
        const int widgets = t.window->findChildren<QWidget *>().size();

        t.server.sendText(message);
        QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), kOrders, 240000);
        const int added = t.window->findChildren<QWidget *>().size() - widgets;
        QVERIFY2(added < 10, qPrintable(QStringLiteral("%1 widgets more").arg(added)));

        // The last row's button deletes its order.
        table->scrollToBottom();
        QTRY_VERIFY(table->viewport()->rect().contains(closeButtonPoint(table, kOrders - 1)));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, closeButtonPoint(table, kOrders - 1));
        const QJsonObject deletion{ { "req_code", 4 }, { "type", 3 }, { "order_id", kFirstTicket + kOrders - 1 },
                                    { "login", kAccount } };
        QVERIFY(requestsSentSoFar(t).contains(deletion));
    }
};

QTEST_MAIN(tst_TradeTableLarge)
#include "tst_tradetablelarge.moc"
