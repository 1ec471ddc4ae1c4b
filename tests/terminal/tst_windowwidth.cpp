#include "client_terminal.h"

#include "loggedinterminal.h"
#include "popupmenuchooser.h"
#include "symbolchartwidget.h"
#include "testsupport.h"
#include "tradeviewsfixture.h"

#include <QDockWidget>
#include <QMdiArea>
#include <QScreen>
#include <QTableWidget>
#include <QtTest>

using namespace TestSupport;

namespace {

constexpr qint64 kAccount = 1001;

// Twelve symbols: the four first in order get the charts of the login, the
// other eight are left for the menu.
const QStringList kSymbols = { "AUDUSD", "EURGBP", "EURJPY", "EURUSD", "GBPJPY", "GBPUSD",
                               "NZDUSD", "USDCAD", "USDCHF", "USDJPY", "XAGUSD", "XAUUSD" };

// The window as the program shows it, maximized on the screen (the
// offscreen screen: 800 x 600 available), logged in with the symbols above.
struct MaximizedTerminal : LoggedInTerminal
{
    bool start()
    {
        QList<CatalogueSymbol> symbols;
        for (const QString &symbol : kSymbols)
            symbols.append({ symbol, 5 });
        if (!logIn(kAccount) || !sendCatalogue(symbols))
            return false;
        window->showMaximized();
        return QTest::qWaitForWindowExposed(window.get()) && charts().size() == 4;
    }
    QRect screen() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    bool fitsTheScreen() const { return screen().contains(window->frameGeometry()); }
    QList<SymbolChartWidget *> charts() const { return window->findChildren<SymbolChartWidget *>(); }
    QString frame() const
    {
        return QStringLiteral("window %1 x %2 on a screen of %3 x %4")
            .arg(window->frameGeometry().width())
            .arg(window->frameGeometry().height())
            .arg(screen().width())
            .arg(screen().height());
    }
};

} // namespace

// The main window never grows beyond the available screen, whatever the
// server sends and however many charts the trader opens.
class tst_WindowWidth : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("QUOLBIN_BROKER_HOST", "127.0.0.147"); }
    void init() { TestSupport::resetConfigRoot(); }

    void anAbsurdAccountStaysOnTheScreen()
    {
        MaximizedTerminal t;
        QVERIFY(t.start());
        QVERIFY2(t.fitsTheScreen(), qPrintable(t.frame()));
        t.server.sendJson(positionsMessage({ positionJson(1, "EURUSD", "buy", 1, 1.1, 5) }, 1e308, 0, 1e308));
        QTRY_VERIFY(accountLine(t.window.get())->text().contains(QLatin1String("Balance: 1.00e+308 USD")));
        // Past a layout pass and a tick, which write the line again.
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.1, 1.1002)));
        QCoreApplication::processEvents();
        QVERIFY2(t.fitsTheScreen(), qPrintable(t.frame()));
    }

    void chartsOpenedThroughTheMenuStayOnTheScreen()
    {
        MaximizedTerminal t;
        QVERIFY(t.start());
        QTableWidget *watch = t.marketWatch();
        // From five charts on, the area tiles them three to a row.
        for (const QString &symbol : kSymbols.mid(4, 8)) {
            const int row = t.marketWatchRow(symbol);
            watch->scrollToItem(watch->item(row, 0));
            PopupMenuChooser chooser({ QStringLiteral("Show Chart") });
            t.rightClickMarketRow(row);
            QVERIFY(chooser.waitForMenus(1));
            QTRY_VERIFY(t.window->findChild<QMdiArea *>()->activeSubWindow());
            QVERIFY2(t.fitsTheScreen(), qPrintable(symbol + QLatin1String(": ") + t.frame()));
        }
        QCOMPARE(t.charts().size(), 12);
        QCoreApplication::processEvents();
        QVERIFY2(t.fitsTheScreen(), qPrintable(t.frame()));
    }
};

QTEST_MAIN(tst_WindowWidth)
#include "tst_windowwidth.moc"
