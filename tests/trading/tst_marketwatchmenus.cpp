/*
 * Tests the market watch table's mouse paths against a logged-in terminal that has been fed a
 * catalogue and ticks. Each test builds a LoggedInTerminal, logs in, sends kCatalogue, shows the
 * window and then drives the table. A PopupMenuChooser is always built before the right click,
 * holding the path of entries to pick. A ModalBoxCloser is built before any action that opens a
 * modal box, and its setWhileOpen callback fills that box in. init resets the configuration root
 * and the global readOnlyMode before every test, so no test inherits another's login state or
 * saved settings.
 */
#include "client_terminal.h"

#include "loggedinterminal.h"
#include "modalboxcloser.h"
#include "new_order.h"
#include "popupmenuchooser.h"
#include "testsupport.h"
#include "tradeviewsfixture.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QDockWidget>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTableWidget>
#include <QToolBar>
#include <QtTest>

using TestSupport::CatalogueSymbol;
using TestSupport::LoggedInTerminal;

namespace {

// Table column indexes run from Symbol = 0 to ChangeLow = 8, in the order the Columns submenu
// lists them, so isColumnHidden(ChangeHigh) checks column 7.
enum Column { Symbol, Bid, Ask, Spread, High, Low, Time, ChangeHigh, ChangeLow };

// The row order is catalogue order, and the tests rely on it. EURUSD gives no digits and takes
// CatalogueSymbol's default, while the other symbols give 3 or 2 decimals. sendBid uses these
// digits to format the bid text it expects to see.
const QList<CatalogueSymbol> kCatalogue = {
    { QStringLiteral("EURUSD") }, { QStringLiteral("GBPJPY"), 3 }, { QStringLiteral("USDJPY"), 3 },
    { QStringLiteral("XAUUSD"), 2 }
};
// Every refused order entry in readOnlyLoginRefusesOrderEntry is compared against this exact text.
const QString kReadOnlyWarning = QStringLiteral("Trade operations restricted in Read Only Mode.");

// Returns the toolbar's button for actionNew_Order, or null when either the toolbar or the action
// is not found.
QWidget *newOrderButton(Client_Terminal *window)
{
    auto *toolBar = window->findChild<QToolBar *>(QStringLiteral("tradeToolBar"));
    auto *action = window->findChild<QAction *>(QStringLiteral("actionNew_Order"));
    return toolBar && action ? toolBar->widgetForAction(action) : nullptr;
}

} // namespace

// The market watch's menus and its ways to the order dialog, as the trader
// uses them with the mouse: the context menu and its columns, colour and
// font choices, hiding a symbol and the Show/Hide Symbols dialog, the double
// click and the New Order button, and the refusal of a read-only login.
class tst_MarketWatchMenus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The window asks for the broker list at once: nobody listens here.
        qputenv("QUOLBIN_BROKER_HOST", "127.0.0.126");
    }

    void init()
    {
        // Each test starts from a fresh configuration root, so the column, font and colour choices
        // made through the menus start from the same point every time.
        TestSupport::resetConfigRoot();
        // readOnlyMode is a global that logIn(1001, true) leaves true, so it is cleared here so
        // the other tests log in with order entry allowed.
        readOnlyMode = false;
    }

    void columnsMenuShowsAndHidesColumns()
    {
        LoggedInTerminal t;
        QVERIFY(t.logIn());
        QVERIFY(t.sendCatalogue(kCatalogue));
        t.window->show();
        QTableWidget *table = t.marketWatch();
        // Both change columns start hidden, which is why the Columns submenu below must show them
        // unchecked.
        QVERIFY(table->isColumnHidden(ChangeHigh));
        QVERIFY(table->isColumnHidden(ChangeLow));
        // This tick arrives while Change %H is still hidden, so the cell shown after the menu pick
        // has to come from the stored last tick.
        QJsonObject tick = LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.2, 1.2);
        tick["ask_high"] = 1.26;
        QVERIFY(t.sendTick(tick));

        {
            // The chooser picks "Columns" in the context menu and then "Change %H" in its submenu.
            // waitForMenus(2) waits for both menus, and menus() records their entries and check
            // states as they were when each menu opened.
            PopupMenuChooser chooser({ QStringLiteral("Columns"), QStringLiteral("Change %H") });
            t.rightClickMarketRow(0);
            QVERIFY(chooser.waitForMenus(2));
            const auto menus = chooser.menus();
            // Each "-" is a separator, and the menu has two of them in a row.
            QCOMPARE(menus.at(0).entries, (QStringList{ "New Order", "Show Chart", "Change Color",
                                                        "Change Font Size", "-", "-", "Hide Symbol",
                                                        "Add Symbol", "Columns" }));
            QCOMPARE(menus.at(1).entries, (QStringList{ "Symbol", "Bid", "Ask", "Spread", "High", "Low", "Time",
                                                        "Change %H", "Change %L" }));
            QCOMPARE(menus.at(1).checked, (QList<bool>{ true, true, true, true, true, true, true, false, false }));
        }
        QVERIFY(!table->isColumnHidden(ChangeHigh));
        // A column shown shows the last tick at once, then follows the ticks.
        const int row = t.marketWatchRow(QStringLiteral("EURUSD"));
        // With ask 1.2 and ask_high 1.26, (1.2 − 1.26) / 1.2 = −0.05, shown as −5.00%. The next
        // tick with ask_high 1.32 gives −0.12 / 1.2 = −10.00%.
        QCOMPARE(table->item(row, ChangeHigh)->text(), QStringLiteral("-5.00%"));
        tick["ask_high"] = 1.32;
        QVERIFY(t.sendTick(tick));
        QCOMPARE(table->item(row, ChangeHigh)->text(), QStringLiteral("-10.00%"));
        // A rebuild keeps what the last tick said.
        auto *filter = t.window->findChild<QLineEdit *>(QStringLiteral("txt_symbol"));
        // Typing into the txt_symbol filter and pressing Return rebuilds the table with EURUSD
        // alone, so its row becomes 0.
        QTest::keyClicks(filter, QStringLiteral("EUR"));
        QTest::keyClick(filter, Qt::Key_Return);
        QCOMPARE(t.marketWatchSymbols(), QStringList{ "EURUSD" });
        QCOMPARE(table->item(0, ChangeHigh)->text(), QStringLiteral("-10.00%"));

        // The first chooser's block has ended before this one is made. Spread is checked in the
        // submenu, so picking it hides that column.
        PopupMenuChooser chooser({ QStringLiteral("Columns"), QStringLiteral("Spread") });
        t.rightClickMarketRow(0);
        QVERIFY(chooser.waitForMenus(2));
        QVERIFY(table->isColumnHidden(Spread));
    }

    void hideSymbolRemovesItsRowOnly_data()
    {
        // Each row hides one of the four catalogue symbols, covering the first, a middle, the row
        // above the last, and the last position.
        QTest::addColumn<QString>("hidden");
        QTest::newRow("the first row: every row moves up") << "EURUSD";
        QTest::newRow("a middle row: a row between it and the last moves up") << "GBPJPY";
        QTest::newRow("the row above the last") << "USDJPY";
        QTest::newRow("the last row: no row moves") << "XAUUSD";
    }
    void hideSymbolRemovesItsRowOnly()
    {
        QFETCH(QString, hidden);
        LoggedInTerminal t;
        QVERIFY(t.logIn());
        QVERIFY(t.sendCatalogue(kCatalogue));
        t.window->show();
        // Each symbol's row shows a bid of its own, so that a row showing
        // another symbol's tick is seen; each later tick raises it by 1 %.
        const QMap<QString, double> firstBids = {
            { "EURUSD", 1.1 }, { "GBPJPY", 190.5 }, { "USDJPY", 150.1 }, { "XAUUSD", 2000.5 }
        };
        // Maps each symbol to the Bid text its row should show. sendBid stores the formatted text
        // and then sends a tick whose ask is 0.1 % above the bid; for example, GBPJPY at 190.5
        // with 3 digits is stored as "190.500".
        QMap<QString, QString> bids;
        const auto sendBid = [&](const CatalogueSymbol &symbol, double bid) {
            bids[symbol.symbol] = QString::number(bid, 'f', symbol.digits);
            return t.sendTick(LoggedInTerminal::tick(symbol.symbol, bid, bid * 1.001, symbol.digits));
        };
        QStringList kept;
        // Every symbol ticks before the hide, and kept collects the remaining symbols in catalogue
        // order, which is the order the rebuilt table must show them in.
        for (const CatalogueSymbol &symbol : kCatalogue) {
            QVERIFY(sendBid(symbol, firstBids.value(symbol.symbol)));
            if (symbol.symbol != hidden)
                kept.append(symbol.symbol);
        }
        PopupMenuChooser chooser({ QStringLiteral("Hide Symbol") });
        // The right click goes to the hidden symbol's own row, found by name, so the menu's Hide
        // Symbol acts on that row and no other.
        t.rightClickMarketRow(t.marketWatchRow(hidden));
        QVERIFY(chooser.waitForMenus(1));
        QCOMPARE(t.marketWatchSymbols(), kept);
        // Hiding removes only the table row: the symbol stays in the store's list, with its
        // visible flag cleared.
        QVERIFY(t.window->symbols().symbolList().contains(hidden));
        QVERIFY(!t.window->symbols().symbolInfo(hidden).visible);

        // "SYMBOL bid" of every row, as shown and as it should be.
        QTableWidget *table = t.marketWatch();
        // Each row's Symbol and Bid cells are joined into one string, so a bid landing on the
        // wrong row makes the comparison fail.
        const auto shownRows = [&] {
            QStringList rows;
            for (int row = 0; row < table->rowCount(); ++row)
                rows.append(table->item(row, Symbol)->text() + QLatin1Char(' ') + table->item(row, Bid)->text());
            return rows;
        };
        const auto expectedRows = [&] {
            QStringList rows;
            for (const QString &symbol : qAsConst(kept))
                rows.append(symbol + QLatin1Char(' ') + bids.value(symbol));
            return rows;
        };
        QCOMPARE(shownRows(), expectedRows());

        // The hidden symbol's tick finds no row; each remaining symbol's
        // tick finds its own, whichever row it moved to, and no other.
        const QList<QStringList> shown = TestSupport::cellTexts(table);
        QVERIFY(t.sendTick(LoggedInTerminal::tick(hidden, 9.5, 9.6)));
        QCOMPARE(TestSupport::cellTexts(table), shown);
        for (const CatalogueSymbol &symbol : kCatalogue) {
            if (symbol.symbol == hidden)
                continue;
            // Raises each kept symbol's bid by 1 %; for example, 190.5 × 1.01 = 192.405, shown as
            // "192.405".
            QVERIFY(sendBid(symbol, firstBids.value(symbol.symbol) * 1.01));
            QCOMPARE(shownRows(), expectedRows());
            // A rising bid paints its cell blue, and looking the row up by name checks that the
            // colour landed on the symbol's own row after the shift.
            QCOMPARE(table->item(t.marketWatchRow(symbol.symbol), Bid)->foreground().color(), QColor(Qt::blue));
        }
    }

    void aSymbolShownInTheDialogJoinsTheEnd()
    {
        LoggedInTerminal t;
        QVERIFY(t.logIn());
        QVERIFY(t.sendCatalogue(kCatalogue));
        t.window->show();
        // EURUSD is hidden through the store directly, not through the menu, so the dialog opens
        // with it unchecked.
        t.window->symbols().setSymbolVisible(QStringLiteral("EURUSD"), false);
        QCOMPARE(t.marketWatchSymbols(), (QStringList{ "GBPJPY", "USDJPY", "XAUUSD" }));

        ModalBoxCloser closer;
        // The dialog's list holds every catalogue symbol in catalogue order, including hidden
        // ones. Item 0 is therefore EURUSD and item 2 is USDJPY.
        closer.setWhileOpen([](QWidget *box, const ModalBoxCloser::Box &) {
            auto *list = box->findChild<QListWidget *>(QStringLiteral("listWidget"));
            list->item(0)->setCheckState(Qt::Checked); // EURUSD
            list->item(2)->setCheckState(Qt::Unchecked); // USDJPY
        });
        PopupMenuChooser chooser({ QStringLiteral("Add Symbol") });
        t.rightClickMarketRow(0);
        QVERIFY(chooser.waitForMenus(1));
        QVERIFY(closer.waitForBoxes(1));
        QCOMPARE(closer.title(), QStringLiteral("Show/Hide Symbols"));
        // The re-shown EURUSD goes to the end rather than back to its catalogue place, and the
        // unchecked USDJPY is gone.
        QCOMPARE(t.marketWatchSymbols(), (QStringList{ "GBPJPY", "XAUUSD", "EURUSD" }));
    }

    void doubleClickOpensTheOrderDialogForTheRow()
    {
        LoggedInTerminal t;
        QVERIFY(t.logIn());
        QVERIFY(t.sendCatalogue(kCatalogue));
        t.window->show();
        auto *dialog = t.window->findChild<New_Order *>();
        // The dialog is left in mode 4 with ticket 77, so the assertions below prove that the
        // double click resets it to mode 0 with ticket 0.
        dialog->setMode(4, 77);
        t.doubleClickMarketRow(t.marketWatchRow(QStringLiteral("USDJPY")));
        // QTRY keeps processing events until the dialog is shown or the wait times out.
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->currentSymbol(), QStringLiteral("USDJPY"));
        QCOMPARE(dialog->mode(), 0);
        QCOMPARE(dialog->ticket(), qint64(0));
    }

    void newOrderButtonTakesTheSelectedRow()
    {
        LoggedInTerminal t;
        QVERIFY(t.logIn());
        QVERIFY(t.sendCatalogue(kCatalogue));
        t.window->show();
        auto *dialog = t.window->findChild<New_Order *>();
        // A left click selects XAUUSD, and the toolbar button opens the dialog for the selected
        // row.
        t.clickMarketRow(t.marketWatchRow(QStringLiteral("XAUUSD")));
        QWidget *button = newOrderButton(t.window.get());
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->currentSymbol(), QStringLiteral("XAUUSD"));
        // Hiding the dialog first means the next isVisible check can only pass if the menu entry
        // opens it again.
        dialog->hide();

        // The menu's entry runs the action, then opens the right-clicked row.
        PopupMenuChooser chooser({ QStringLiteral("New Order") });
        // GBPJPY differs from the still-selected XAUUSD, so the menu's action must use the
        // right-clicked row rather than the selection.
        t.rightClickMarketRow(t.marketWatchRow(QStringLiteral("GBPJPY")));
        QVERIFY(chooser.waitForMenus(1));
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->currentSymbol(), QStringLiteral("GBPJPY"));
    }

    void readOnlyLoginRefusesOrderEntry()
    {
        LoggedInTerminal t;
        QVERIFY(t.logIn(1001, true));
        QVERIFY(readOnlyMode);
        QVERIFY(t.sendCatalogue(kCatalogue));
        t.window->show();
        auto *dialog = t.window->findChild<New_Order *>();

        // waitForBoxes counts boxes across the whole test, so the waits for 1, 2 and 3 each expect
        // one more warning: from the double click, the button and the menu entry.
        ModalBoxCloser closer;
        t.doubleClickMarketRow(0);
        QVERIFY(closer.waitForBoxes(1));
        QTest::mouseClick(newOrderButton(t.window.get()), Qt::LeftButton);
        QVERIFY(closer.waitForBoxes(2));
        PopupMenuChooser chooser({ QStringLiteral("New Order") });
        t.rightClickMarketRow(0);
        QVERIFY(chooser.waitForMenus(1));
        QVERIFY(closer.waitForBoxes(3));
        for (const ModalBoxCloser::Box &box : closer.boxes()) {
            QCOMPARE(box.title, QStringLiteral("Warning"));
            QCOMPARE(box.text, kReadOnlyWarning);
        }
        // None of the three ways in may open the order dialog on a read-only login.
        QVERIFY(!dialog->isVisible());
    }

    void fontSizeLastsUntilTheNextRebuild()
    {
        LoggedInTerminal t;
        QVERIFY(t.logIn());
        QVERIFY(t.sendCatalogue(kCatalogue));
        t.window->show();
        QTableWidget *table = t.marketWatch();
        // The table starts at 8 points, and the rebuild at the end of this test must return it to
        // this size.
        QCOMPARE(table->font().pointSize(), 8);

        ModalBoxCloser closer(QMessageBox::Ok);
        // The callback fills the font-size input dialog with "12"; any other box it receives is
        // left unchanged.
        closer.setWhileOpen([](QWidget *box, const ModalBoxCloser::Box &) {
            if (auto *input = qobject_cast<QInputDialog *>(box))
                input->setTextValue(QStringLiteral("12"));
        });
        PopupMenuChooser chooser({ QStringLiteral("Change Font Size") });
        t.rightClickMarketRow(0);
        QVERIFY(chooser.waitForMenus(1));
        QVERIFY(closer.waitForBoxes(1));
        QCOMPARE(closer.title(), QStringLiteral("Select Font Size"));
        QTRY_COMPARE(table->font().pointSize(), 12);
        // The size plus 5, unless the header's minimum for that font is more.
        QCOMPARE(table->verticalHeader()->defaultSectionSize(), qMax(17, table->verticalHeader()->minimumSectionSize()));

        auto *filter = t.window->findChild<QLineEdit *>(QStringLiteral("txt_symbol"));
        QTest::keyClicks(filter, QStringLiteral("JPY"));
        QTest::keyClick(filter, Qt::Key_Return);
        // The filter's rebuild drops the chosen size and returns the table to 8 points.
        QCOMPARE(table->font().pointSize(), 8);
    }

    void aFontSizeUndoneLeavesTheLayoutAsItWas_data()
    {
        // The test moves from each of 9, 8 and 7 up to 12 and then back again.
        QTest::addColumn<QString>("size");
        QTest::newRow("12, then 9 again") << QStringLiteral("9");
        QTest::newRow("12, then 8 again") << QStringLiteral("8");
        QTest::newRow("12, then 7 again") << QStringLiteral("7");
    }
    void aFontSizeUndoneLeavesTheLayoutAsItWas()
    {
        QFETCH(QString, size);
        LoggedInTerminal t;
        QVERIFY(t.logIn());
        QVERIFY(t.sendCatalogue(kCatalogue));
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.08765, 1.08778)));
        // A fixed window size keeps the dock widths comparable between the steps of the test.
        t.window->resize(1366, 768);
        t.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(t.window.get()));
        auto *dock = t.window->findChild<QDockWidget *>(QStringLiteral("marketDockWidget"));
        QTableWidget *table = t.marketWatch();
        // Each call builds its own closer and chooser, so its waits count only its own menu and
        // box. The call returns true once the table's font actually has the requested size.
        const auto chooseFontSize = [&](const QString &points) {
            ModalBoxCloser closer(QMessageBox::Ok);
            closer.setWhileOpen([points](QWidget *box, const ModalBoxCloser::Box &) {
                if (auto *input = qobject_cast<QInputDialog *>(box))
                    input->setTextValue(points);
            });
            PopupMenuChooser chooser({ QStringLiteral("Change Font Size") });
            t.rightClickMarketRow(0);
            return chooser.waitForMenus(1) && closer.waitForBoxes(1)
                && QTest::qWaitFor([&] { return table->font().pointSize() == points.toInt(); });
        };

        QVERIFY(chooseFontSize(size));
        // The baseline is taken only after the dock's minimum width has caught up with its size
        // hint at the starting font.
        QTRY_COMPARE(dock->minimumSizeHint().width(), dock->minimumWidth());
        const int minimum = dock->minimumWidth();
        const int width = dock->width();

        QVERIFY(chooseFontSize(QStringLiteral("12")));
        QTRY_VERIFY(dock->width() > width);
        QVERIFY(dock->minimumWidth() > minimum);
        // The screenshot is written to the working directory, named after the starting size.
        QVERIFY(t.window->grab().save(QStringLiteral("font-12-from-%1.png").arg(size)));

        // Back at the size before: the dock's minimum and its width are
        // what they were, and it can be made as narrow as before.
        QVERIFY(chooseFontSize(size));
        QTRY_COMPARE(dock->minimumWidth(), minimum);
        QTRY_COMPARE(dock->width(), width);
        QVERIFY(t.window->grab().save(QStringLiteral("font-%1-again.png").arg(size)));
        // Asking for a 1-pixel width gives the dock the narrowest width it allows, which must
        // equal the recorded minimum.
        t.window->resizeDocks({ dock }, { 1 }, Qt::Horizontal);
        QTRY_COMPARE(dock->width(), minimum);
    }

    void tableColourIsChosenByTheTrader_data()
    {
        // Each row gives the message-box button to press, the colours to pick in turn, and the
        // exact stylesheet text expected afterwards. An empty string means the stylesheet is left
        // untouched.
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QList<QColor>>("colours");
        QTest::addColumn<QString>("styleSheet");
        QTest::newRow("one color") << "one color" << QList<QColor>{ QColor("#336699") }
                                   << "QTableWidget { background-color: #336699; alternate-background-color: #336699;}";
        QTest::newRow("custom design")
            << "custom design" << QList<QColor>{ QColor("#ffffee"), QColor("#eeeeff") }
            << "QTableWidget { background-color: #ffffee; alternate-background-color: #eeeeff; }";
        // An invalid QColor leaves the second colour dialog unaccepted, and the table's stylesheet
        // must then stay empty.
        QTest::newRow("cancelled second colour changes nothing")
            << "custom design" << QList<QColor>{ QColor("#ffffee"), QColor() } << "";
        QTest::newRow("box closed without a choice") << "" << QList<QColor>{} << "";
    }
    void tableColourIsChosenByTheTrader()
    {
        QFETCH(QString, choice);
        QFETCH(QList<QColor>, colours);
        QFETCH(QString, styleSheet);
        LoggedInTerminal t;
        QVERIFY(t.logIn());
        QVERIFY(t.sendCatalogue(kCatalogue));
        t.window->show();

        ModalBoxCloser closer;
        QStringList titles;
        // The callback records the title of every box. In a message box it clicks the button whose
        // text equals choice; in a colour dialog it takes the next colour and accepts only if that
        // colour is valid.
        closer.setWhileOpen([&](QWidget *box, const ModalBoxCloser::Box &record) {
            titles.append(record.title);
            if (auto *message = qobject_cast<QMessageBox *>(box)) {
                for (QAbstractButton *button : message->buttons()) {
                    if (button->text() == choice)
                        button->click();
                }
            } else if (auto *dialog = qobject_cast<QColorDialog *>(box)) {
                const QColor colour = colours.isEmpty() ? QColor() : colours.takeFirst();
                if (colour.isValid()) {
                    dialog->setCurrentColor(colour);
                    dialog->accept();
                }
            }
        });
        PopupMenuChooser chooser({ QStringLiteral("Change Color") });
        t.rightClickMarketRow(0);
        QVERIFY(chooser.waitForMenus(1));
        QVERIFY(closer.waitForBoxes(1));
        // Waiting until no modal widget remains ensures that any chained colour dialogs have
        // closed before the stylesheet is read.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(titles.first(), QStringLiteral("Change Table Color"));
        QCOMPARE(t.marketWatch()->styleSheet(), styleSheet);
    }
};

QTEST_MAIN(tst_MarketWatchMenus)
#include "tst_marketwatchmenus.moc"
