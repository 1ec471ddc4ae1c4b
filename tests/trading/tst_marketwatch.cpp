#include "client_terminal.h"

#include "loggedinterminal.h"
#include "new_order.h"
#include "symbolchartwidget.h"
#include "testsupport.h"
#include "tradeviewsfixture.h"

#include <QApplication>
#include <QDrag>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTableWidget>
#include <QtTest>

#include <limits>

using TestSupport::CatalogueSymbol;
using TestSupport::LoggedInTerminal;

namespace {

enum Column { Symbol, Bid, Ask, Spread, High, Low, Time, ChangeHigh, ChangeLow, ColumnCount };

const QList<CatalogueSymbol> kCatalogue = {
    { QStringLiteral("EURUSD") }, { QStringLiteral("GBPJPY"), 3 }, { QStringLiteral("USDJPY"), 3 },
    { QStringLiteral("XAUUSD"), 2 }
};

QStringList rowTexts(QTableWidget *table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts.append(table->item(row, column) ? table->item(row, column)->text() : QStringLiteral("<none>"));
    return texts;
}

QColor colourOf(QTableWidget *table, int row, int column)
{
    return table->item(row, column)->foreground().color();
}

// Logged in with the catalogue, the window on screen.
bool showWithCatalogue(LoggedInTerminal &t)
{
    if (!t.logIn() || !t.sendCatalogue(kCatalogue))
        return false;
    t.window->show();
    return QTest::qWaitForWindowExposed(t.window.get());
}

// What a widget was asked to paint while the recorder lived.
class PaintedRegion : public QObject
{
public:
    explicit PaintedRegion(QWidget *widget)
        : widget(widget)
    {
        widget->installEventFilter(this);
    }
    ~PaintedRegion() override { widget->removeEventFilter(this); }
    QRegion region() const { return painted; }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (object == widget && event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }

private:
    QWidget *widget;
    QRegion painted;
};

// One cell as a drag carries it: "row,column: role=value ...", the roles
// in order, a brush by its colour.
QString describeCell(int row, int column, const QMap<int, QVariant> &roles)
{
    QString text = QStringLiteral("%1,%2:").arg(row).arg(column);
    for (auto role = roles.cbegin(); role != roles.cend(); ++role) {
        const QVariant &value = role.value();
        text += QStringLiteral(" %1=%2").arg(role.key()).arg(value.userType() == QMetaType::QBrush
                                                                  ? value.value<QBrush>().color().name()
                                                                  : value.toString());
    }
    return text;
}

// Drags the row as the trader does: a press on it and a move with the
// button held beyond the drag distance. The drag ends at once where no
// window takes it; what it carried is read before it is deleted. One entry
// per cell carried.
QStringList dragRow(QTableWidget *table, int row)
{
    QWidget *viewport = table->viewport();
    const QPoint from = table->visualRect(table->model()->index(row, 0)).center();
    TestSupport::pressAt(viewport, from);
    for (const QPoint to : { from + QPoint(1, 0), from + QPoint(4 * QApplication::startDragDistance(), 0) }) {
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    TestSupport::releaseAt(viewport, from + QPoint(4 * QApplication::startDragDistance(), 0));
    QStringList cells;
    const QDrag *drag = table->findChild<QDrag *>();
    if (!drag || !drag->mimeData())
        return cells;
    QByteArray encoded = drag->mimeData()->data(QStringLiteral("application/x-qabstractitemmodeldatalist"));
    QDataStream stream(&encoded, QIODevice::ReadOnly);
    while (!stream.atEnd()) {
        int r = -1;
        int column = -1;
        QMap<int, QVariant> roles;
        stream >> r >> column >> roles;
        cells.append(describeCell(r, column, roles));
    }
    return cells;
}

// The bid of the last tick a chart window took. The one place this test
// reads a chart's own state.
double bidSeenBy(const SymbolChartWidget *chart)
{
    return chart->lastTick().bid;
}

} // namespace

// The market watch as a trader meets it: live prices in every column, the
// colour of each movement, the filter, a table wide enough for its prices,
// and ticks that reach every view of their symbol, all fed by a real trade
// server on loopback.
class tst_MarketWatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The window asks for the broker list at once: nobody listens here.
        qputenv("QUOLBIN_BROKER_HOST", "127.0.0.121");
    }

    void init()
    {
        TestSupport::resetConfigRoot();
        readOnlyMode = false;
    }

    void rowShowsEveryColumnOfATick_data()
    {
        QTest::addColumn<QJsonObject>("tick");
        QTest::addColumn<QStringList>("texts");
        const int hugeDigits = std::numeric_limits<int>::max();

        QJsonObject fx = LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.1, 1.1002);
        fx["ask_high"] = 1.1050;
        fx["bid_low"] = 1.0950;
        // 22:13:20 UTC shown in the server's zone, +02:00.
        QTest::newRow("five digits, a 20 point spread, not 19")
            << fx << QStringList{ "EURUSD", "1.10000", "1.10020", "20", "1.10500", "1.09500", "00:13:20", "-0.44%", "0.45%" };

        QJsonObject yen = LoggedInTerminal::tick(QStringLiteral("USDJPY"), 150.1, 150.117, 3);
        yen["server_time"] = 0;
        QTest::newRow("three digits, no server time")
            << yen << QStringList{ "USDJPY", "150.100", "150.117", "17", "150.117", "150.100", "00:00:00", "0.00%", "0.00%" };

        QJsonObject zero = LoggedInTerminal::tick(QStringLiteral("XAUUSD"), 0, 0, 2);
        zero["ask_high"] = 5.0;
        zero["bid_low"] = 5.0;
        QTest::newRow("zero prices show no change")
            << zero << QStringList{ "XAUUSD", "0.00", "0.00", "0", "5.00", "5.00", "00:13:20", "0.00%", "0.00%" };

        QJsonObject digits = LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.5, 2.5, hugeDigits);
        digits["ask_high"] = 2.5;
        digits["bid_low"] = 1.5;
        QTest::newRow("2^31 digits are shown as ten")
            << digits << QStringList{ "EURUSD", "1.5000000000", "2.5000000000", "2147483647", "2.5000000000",
                                      "1.5000000000", "00:13:20", "0.00%", "0.00%" };

        QJsonObject negative = LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.25, 1.75, -7);
        negative["ask_high"] = 2.0;
        negative["bid_low"] = 1.0;
        QTest::newRow("negative digits show none")
            << negative << QStringList{ "EURUSD", "1", "2", "1", "2", "1", "00:13:20", "-14.29%", "20.00%" };

        QJsonObject limits = LoggedInTerminal::tick(QStringLiteral("GBPJPY"), -1e308, 1e308, 3);
        limits["ask_high"] = -1e308;
        limits["bid_low"] = 0;
        limits["server_time"] = std::numeric_limits<qint64>::max() / 2;
        // The spread and the change from the high overflow a double: not
        // finite, so empty or 0, never undefined.
        QTest::newRow("prices at the double limits, a time beyond any date")
            << limits << QStringList{ "GBPJPY", "-1.000e+308", "1.000e+308", "0", "-1.000e+308", "0.000", "", "",
                                      "100.00%" };
    }
    void rowShowsEveryColumnOfATick()
    {
        QFETCH(QJsonObject, tick);
        QFETCH(QStringList, texts);
        LoggedInTerminal t;
        QVERIFY(t.logIn());
        QVERIFY(t.sendCatalogue(kCatalogue));
        t.window->setSymbolColumnVisible(ChangeHigh, true);
        t.window->setSymbolColumnVisible(ChangeLow, true);
        QVERIFY(t.sendTick(tick));
        const int row = t.marketWatchRow(texts.first());
        QVERIFY(row >= 0);
        QCOMPARE(rowTexts(t.marketWatch(), row), texts);
    }

    void eachMovementHasItsColour()
    {
        LoggedInTerminal t;
        QVERIFY(t.logIn());
        QVERIFY(t.sendCatalogue(kCatalogue));
        QTableWidget *table = t.marketWatch();
        const int row = t.marketWatchRow(QStringLiteral("EURUSD"));

        struct Step
        {
            double bid, ask;
            QColor bidColour, askColour, spreadColour;
            int digits = 5;
        };
        // Each movement is judged against the text the cell showed before.
        const QList<Step> steps = {
            { 1.10000, 1.10010, Qt::blue, Qt::blue, Qt::blue },     // from the empty row
            { 1.10010, 1.10030, Qt::blue, Qt::blue, Qt::blue },     // up, spread 10 -> 20
            { 1.10010, 1.10020, Qt::black, Qt::red, Qt::red },      // bid unchanged
            { 1.100104, 1.10020, Qt::blue, Qt::black, Qt::black },  // above the shown 1.10010, same text
            { 1.100104, 1.10020, Qt::blue, Qt::black, Qt::black },  // the same tick again, still above
            { 1.09990, 1.10000, Qt::red, Qt::red, Qt::black },      // down
            { 9.99990, 10.00010, Qt::blue, Qt::blue, Qt::blue },    // a digit more before the point
            { 10.00010, 10.00030, Qt::blue, Qt::blue, Qt::black },
            { 9.99990, 10.00010, Qt::red, Qt::red, Qt::black },     // a digit fewer
            // Fewer decimals: "10.000" is no change from the 10.00010 shown.
            { 9.9999, 10.0001, Qt::black, Qt::black, Qt::red, 3 },
            // Beyond the digits a double tells apart.
            { 123456789012.34567, 123456789012.34569, Qt::blue, Qt::blue, Qt::blue },
            { 123456789012.34560, 123456789012.34569, Qt::red, Qt::black, Qt::blue },
            { 1.09990, 1.10000, Qt::red, Qt::red, Qt::blue },
        };
        for (const Step &step : steps) {
            QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("EURUSD"), step.bid, step.ask, step.digits)));
            const QString when = QStringLiteral("bid %1 ask %2").arg(step.bid, 0, 'f', 6).arg(step.ask, 0, 'f', 6);
            QVERIFY2(colourOf(table, row, Bid) == step.bidColour, qPrintable(when));
            QVERIFY2(colourOf(table, row, Ask) == step.askColour, qPrintable(when));
            QVERIFY2(colourOf(table, row, Spread) == step.spreadColour, qPrintable(when));
            QCOMPARE(colourOf(table, row, High), QColor(Qt::blue));
            QCOMPARE(colourOf(table, row, Low), QColor(Qt::red));
        }
        QCOMPARE(table->item(row, Bid)->text(), QStringLiteral("1.09990"));
    }

    void aTickRunsThroughTheWindowOnce()
    {
        LoggedInTerminal t;
        QVERIFY(t.logIn());
        QVERIFY(t.sendCatalogue(kCatalogue));
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.1, 1.1001)));
        QSignalSpy fanOut(t.window.get(), &Client_Terminal::symbolPriceChanged);
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.2, 1.2001)));
        // A second connection would have run within the same flush.
        QCOMPARE(fanOut.count(), 1);
        // A second run of the row update would compare with its own text.
        QCOMPARE(colourOf(t.marketWatch(), t.marketWatchRow(QStringLiteral("EURUSD")), Bid), QColor(Qt::blue));
    }

    void tickOfASymbolWithoutRowStillReachesTheDialog()
    {
        LoggedInTerminal t;
        QVERIFY(t.logIn());
        QVERIFY(t.sendCatalogue(kCatalogue));
        const QStringList before = t.marketWatchSymbols();
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("NOTLISTED"), 1.0, 1.1)));
        QCOMPARE(t.marketWatchSymbols(), before);
        QCOMPARE(t.window->findChild<New_Order *>()->lastTick(QStringLiteral("NOTLISTED")).ask, 1.1);
    }

    void ticksReachEveryChartOfTheirSymbol()
    {
        LoggedInTerminal t;
        QVERIFY(t.logIn());
        QVERIFY(t.sendCatalogue(kCatalogue));
        auto *area = t.window->findChild<QMdiArea *>(QStringLiteral("graphArea"));
        for (QMdiSubWindow *window : area->subWindowList())
            delete window;
        SymbolChartWidget *hourly = t.window->createNewChart(QStringLiteral("USDJPY"), 60);
        SymbolChartWidget *other = t.window->createNewChart(QStringLiteral("EURUSD"), 60);
        SymbolChartWidget *daily = t.window->createNewChart(QStringLiteral("USDJPY"), 1440);

        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("USDJPY"), 150.1, 150.2, 3)));
        QCOMPARE(bidSeenBy(hourly), 150.1);
        QCOMPARE(bidSeenBy(daily), 150.1);
        QCOMPARE(bidSeenBy(other), 0.0);

        // A chart that goes, and one that comes, are seen by the next tick.
        delete area->subWindowList(QMdiArea::CreationOrder).first();
        SymbolChartWidget *weekly = t.window->createNewChart(QStringLiteral("USDJPY"), 10080);
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("USDJPY"), 150.3, 150.4, 3)));
        QCOMPARE(bidSeenBy(daily), 150.3);
        QCOMPARE(bidSeenBy(weekly), 150.3);
    }

    void filterKeepsTheMatchingSymbols()
    {
        LoggedInTerminal t;
        QVERIFY(t.logIn());
        QVERIFY(t.sendCatalogue(kCatalogue));
        const QStringList all = t.marketWatchSymbols();
        auto *filter = t.window->findChild<QLineEdit *>(QStringLiteral("txt_symbol"));
        QCOMPARE(filter->placeholderText(), QStringLiteral("Search market"));

        QTest::keyClicks(filter, QStringLiteral("usd"));
        QCOMPARE(t.marketWatchSymbols(), all); // applied when editing finishes, not per key
        QTest::keyClick(filter, Qt::Key_Return);
        QCOMPARE(t.marketWatchSymbols(), (QStringList{ "EURUSD", "USDJPY", "XAUUSD" }));

        // The same filter again keeps the rows as they are: a rebuilt row
        // would have lost the colours of its last tick.
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.1, 1.1001)));
        QTest::keyClick(filter, Qt::Key_Return);
        QCOMPARE(colourOf(t.marketWatch(), 0, Bid), QColor(Qt::blue));

        // A filtered-out symbol still ticks into the store, and shows when the filter goes.
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("GBPJPY"), 190.5, 190.6, 3)));
        filter->clear();
        QTest::keyClick(filter, Qt::Key_Return);
        QCOMPARE(t.marketWatchSymbols(), all);
        QCOMPARE(t.marketWatch()->item(t.marketWatchRow(QStringLiteral("GBPJPY")), Bid)->text(),
                 QStringLiteral("190.500"));
    }

    void onlyAChangedListRebuildsTheTable()
    {
        LoggedInTerminal t;
        QVERIFY(showWithCatalogue(t));
        QTableWidget *table = t.marketWatch();
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.1, 1.1002)));
        t.clickMarketRow(t.marketWatchRow(QStringLiteral("USDJPY")));
        QCOMPARE(table->selectionModel()->selectedRows().size(), 1);

        SymbolDataStorage &store = t.window->symbols();
        const QStringList list = store.marketWatchList();
        store.setSymbolList(list, true);
        QCOMPARE(colourOf(table, t.marketWatchRow(QStringLiteral("EURUSD")), Bid), QColor(Qt::blue));
        QCOMPARE(table->selectionModel()->selectedRows().size(), 1);

        // A rebuilt row shows its symbol's last prices without colours, and
        // no row stays selected, whichever symbol it now holds.
        QStringList reversed = list;
        std::reverse(reversed.begin(), reversed.end());
        store.setSymbolList(reversed, true);
        QCOMPARE(t.marketWatchSymbols(), reversed);
        const int row = t.marketWatchRow(QStringLiteral("EURUSD"));
        QCOMPARE(rowTexts(table, row).mid(0, 4), (QStringList{ "EURUSD", "1.10000", "1.10020", "20" }));
        for (int column = 0; column < ColumnCount; ++column) {
            for (int r = 0; r < table->rowCount(); ++r)
                QCOMPARE(table->item(r, column)->data(Qt::ForegroundRole), QVariant());
        }
        QVERIFY(table->selectionModel()->selectedRows().isEmpty());
        QCOMPARE(table->currentRow(), -1);

        // A shorter list and a longer one again; each tick finds its
        // symbol's row, and a symbol that left finds none.
        store.setSymbolList(reversed.mid(0, 2), true);
        QCOMPARE(t.marketWatchSymbols(), reversed.mid(0, 2));
        const QStringList shortened = { rowTexts(table, 0).join(','), rowTexts(table, 1).join(',') };
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.2, 1.2002)));
        QCOMPARE((QStringList{ rowTexts(table, 0).join(','), rowTexts(table, 1).join(',') }), shortened);
        store.setSymbolList(list, true);
        QCOMPARE(t.marketWatchSymbols(), list);
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.3, 1.3002)));
        QCOMPARE(rowTexts(table, t.marketWatchRow(QStringLiteral("EURUSD"))).mid(0, 4),
                 (QStringList{ "EURUSD", "1.30000", "1.30020", "20" }));
    }

    void aTickRepaintsTheCellsItChanged()
    {
        LoggedInTerminal t;
        QVERIFY(showWithCatalogue(t));
        QTableWidget *table = t.marketWatch();
        const int row = t.marketWatchRow(QStringLiteral("USDJPY"));
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("USDJPY"), 150.1, 150.117, 3)));
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.1, 1.1002)));

        PaintedRegion painted(table->viewport());
        QJsonObject tick = LoggedInTerminal::tick(QStringLiteral("USDJPY"), 150.1, 150.127, 3);
        tick["server_time"] = tick["server_time"].toDouble() + 1;
        QVERIFY(t.sendTick(tick));
        for (int column : { Ask, Spread, Time }) {
            const QRect cell = table->visualRect(table->model()->index(row, column));
            QTRY_VERIFY2(painted.region().contains(cell), qPrintable(QStringLiteral("column %1").arg(column)));
        }
        QCOMPARE(table->item(row, Ask)->text(), QStringLiteral("150.127"));
    }

    void aDragCarriesWhatTheRowShows_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("coloured");
        QTest::newRow("a row that ticked: its texts and colours") << "EURUSD" << true;
        QTest::newRow("a row that never ticked: its texts") << "GBPJPY" << false;
    }
    void aDragCarriesWhatTheRowShows()
    {
        // As a row of plain items did: each visible cell's text, and its
        // colour where a tick gave it one.
        QFETCH(QString, symbol);
        QFETCH(bool, coloured);
        LoggedInTerminal t;
        QVERIFY(showWithCatalogue(t));
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.1, 1.1002)));
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.1001, 1.1002)));
        QTableWidget *table = t.marketWatch();
        const int row = t.marketWatchRow(symbol);

        const QStringList dragged = dragRow(table, row);

        QStringList shown;
        for (int column = 0; column < ColumnCount; ++column) {
            if (table->isColumnHidden(column))
                continue;
            QMap<int, QVariant> roles{ { Qt::DisplayRole, table->item(row, column)->text() } };
            if (coloured && column >= Bid && column <= Low)
                roles.insert(Qt::ForegroundRole, table->item(row, column)->foreground());
            shown.append(describeCell(row, column, roles));
        }
        QCOMPARE(dragged, shown);
        QVERIFY(dragged.first().startsWith(QStringLiteral("%1,0: 0=%2").arg(row).arg(symbol)));
        if (coloured)
            QCOMPARE(dragged.at(Bid), QStringLiteral("%1,1: 0=1.10010 9=#0000ff").arg(row));
    }

    void lookAtIt()
    {
        LoggedInTerminal t;
        QVERIFY(t.logIn());
        QList<CatalogueSymbol> catalogue = kCatalogue;
        catalogue.append({ QStringLiteral("US30"), 2 });
        QVERIFY(t.sendCatalogue(catalogue));
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.08765, 1.08778)));
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.08755, 1.08781)));
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("US30"), 38123.45, 38125.95, 2)));
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("USDJPY"), 151.123, 151.135, 3)));
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("USDJPY"), 151.128, 151.139, 3)));
        t.window->resize(1366, 768);
        t.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(t.window.get()));
        QVERIFY(t.window->grab().save(QStringLiteral("marketwatch-window.png")));
    }

    void pricesAreReadableAtALaptopsScreenSize()
    {
        LoggedInTerminal t;
        QVERIFY(t.logIn());
        QList<CatalogueSymbol> catalogue = kCatalogue;
        catalogue.append({ QStringLiteral("US30INDEX"), 2 });
        QVERIFY(t.sendCatalogue(catalogue));
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.08765, 1.08778)));
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("US30INDEX"), 38123.45, 38125.95, 2)));
        // The program shows the window maximized: a laptop's screen.
        t.window->resize(1366, 768);
        t.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(t.window.get()));
        QTableWidget *table = t.marketWatch();
        const QFontMetrics metrics(table->font());
        // What the dock lets the trader see of the table.
        const QRect seen = table->viewport()->visibleRegion().boundingRect();
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < ColumnCount; ++column) {
                if (table->isColumnHidden(column))
                    continue;
                const QString text = table->item(row, column)->text();
                const QRect cell = table->visualRect(table->model()->index(row, column));
                QVERIFY2(metrics.horizontalAdvance(text) + 6 <= cell.width() && seen.contains(cell.topRight()),
                         qPrintable(QStringLiteral("\"%1\" in a cell at %2..%3, %4..%5 visible")
                                        .arg(text).arg(cell.left()).arg(cell.right()).arg(seen.left())
                                        .arg(seen.right())));
            }
        }
    }
};

QTEST_MAIN(tst_MarketWatch)
#include "tst_marketwatch.moc"
