/*
 * Tests the Show/Hide Symbols dialog against a main window built by TestSupport::TerminalFixture,
 * whose symbol store is fed catalogues by calling its receive handler directly. Each test fills
 * the store with records from symbol() and may hide some. It then builds the dialog on the window
 * and clicks its list the way a mouse would. Finally it reads back the list's check states, the
 * specification table and the main window's market-watch table. init() resets the configuration
 * root before every test, so visibility chosen in one test does not carry into the next.
 */
#include "showsymboldialog.h"

#include "client_terminal.h"
#include "terminalfixture.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QStyle>
#include <QTableWidget>
#include <QtTest>

#include <limits>

namespace {

QJsonObject symbol(const QString &name, const QString &desc = QString(), double contractSize = 100000,
                   int digits = 5)
{
    // desc falls back to the name, and the volumes and path are the same in every record, so the
    // specification rows differ only in name, description, contract size and digits.
    return QJsonObject{ { "symbol", name },   { "desc", desc.isEmpty() ? name : desc },
                        { "digits", digits }, { "c_size", contractSize },
                        { "min_vol", 100 },   { "max_vol", 100000 },
                        { "step_vol", 100 },  { "path", "Forex\\Majors" } };
}

void sendCatalogue(Client_Terminal *window, const QJsonArray &symbols)
{
    // Calls the store's handler as if a catalogue reply had arrived.
    window->symbols().onSymbolListReceived(QJsonObject{ { "res_code", 8 }, { "array", symbols } });
}

QStringList marketWatch(Client_Terminal *window)
{
    // Reads column 0 of every row, so the result follows the market watch's row order.
    auto *table = window->findChild<QTableWidget *>(QStringLiteral("symbolTableWidget"));
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row)
        rows.append(table->item(row, 0)->text());
    return rows;
}

// A click on the item's check box, where the trader's mouse goes.
void clickCheckBox(QListWidget *list, QListWidgetItem *item)
{
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualItemRect(item);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    // The check indicator's rect comes from the list's own style, so the click lands on the box
    // rather than the text whatever style the platform uses.
    const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

void clickText(QListWidget *list, QListWidgetItem *item)
{
    // The row's centre lies on the text, away from the box; the tests expect this click to select
    // the symbol without ticking it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
}

QStringList specification(ShowSymbolDialog &dialog)
{
    auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row)
        rows.append(table->item(row, 0)->text() + QLatin1String(": ") + table->item(row, 1)->text());
    return rows;
}

} // namespace

// The Show/Hide Symbols dialog over the main window's symbol store: the
// catalogue with each symbol's visibility, a tick of a box that changes the
// market watch at once, and the specification of a clicked symbol.
class tst_ShowSymbolDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("QUOLBIN_BROKER_HOST", "127.0.0.124"); }
    void init() { TestSupport::resetConfigRoot(); }

    void listsTheCatalogueWithEachSymbolsVisibility()
    {
        TestSupport::TerminalFixture t;
        sendCatalogue(t.window.get(), { symbol("USDJPY"), symbol("GBPUSD"), symbol("EURUSD") });
        // GBPUSD is hidden before the dialog exists, so the dialog must read visibility from the
        // store when it fills its list.
        t.window->symbols().setSymbolVisible(QStringLiteral("GBPUSD"), false);

        // The spy is attached before the dialog is built, so any symbolListChanged emitted while
        // it fills and checks its items is counted.
        QSignalSpy listChanges(&t.window->symbols(), &SymbolDataStorage::symbolListChanged);
        ShowSymbolDialog dialog(t.window.get());
        QCOMPARE(listChanges.count(), 0); // filling the list changes nothing
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Show/Hide Symbols"));
        QCOMPARE(dialog.objectName(), QStringLiteral("ShowSymbolDialog"));
        QCOMPARE(dialog.size(), QSize(392, 487));
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidget"));
        QStringList rows;
        for (int row = 0; row < list->count(); ++row)
            rows.append(list->item(row)->text() + (list->item(row)->checkState() == Qt::Checked ? " [x]" : " [ ]"));
        // The catalogue arrived as USDJPY, GBPUSD, EURUSD, but the list is in name order; only
        // GBPUSD is unchecked.
        QCOMPARE(rows, (QStringList{ "EURUSD [x]", "GBPUSD [ ]", "USDJPY [x]" }));
    }

    void aTickedBoxChangesTheMarketWatchAtOnce()
    {
        TestSupport::TerminalFixture t;
        sendCatalogue(t.window.get(), { symbol("EURUSD"), symbol("GBPUSD"), symbol("USDJPY") });
        t.window->symbols().setSymbolVisible(QStringLiteral("GBPUSD"), false);
        // A hidden symbol is left out of the market watch.
        QCOMPARE(marketWatch(t.window.get()), (QStringList{ "EURUSD", "USDJPY" }));

        ShowSymbolDialog dialog(t.window.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidget"));
        // Item 1 is GBPUSD in the sorted list. Ticking it appends it after the visible symbols
        // rather than placing it in catalogue order.
        clickCheckBox(list, list->item(1));
        QCOMPARE(list->item(1)->checkState(), Qt::Checked);
        QCOMPARE(marketWatch(t.window.get()), (QStringList{ "EURUSD", "USDJPY", "GBPUSD" }));
        // The same click showed the symbol's specification.
        QCOMPARE(specification(dialog).first(), QStringLiteral("Symbol: GBPUSD"));

        // Unticking EURUSD removes its row and also clears visible in the store, not only in the
        // table.
        clickCheckBox(list, list->item(0));
        QCOMPARE(marketWatch(t.window.get()), (QStringList{ "USDJPY", "GBPUSD" }));
        QVERIFY(!t.window->symbols().symbolInfo(QStringLiteral("EURUSD")).visible);
    }

    void specificationOfAClickedSymbol_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QStringList>("rows");
        // The expected volumes are the record's values divided by 10,000 with two decimals: 100
        // gives 0.01 and 100000 gives 10.00.
        QTest::newRow("a currency pair")
            << symbol("EURUSD", "Euro vs US Dollar")
            << QStringList{ "Symbol: EURUSD",      "Path: Forex\\Majors",   "Description: Euro vs US Dollar",
                            "Digits: 5",           "Contract Size: 100000", "Minimal volume: 0.01",
                            "Maximal volume: 10.00", "Step volume: 0.01" };
        // A contract size is printed to six significant digits, so 1234567 becomes 1.23457e+06
        // while 100000 stays whole.
        QTest::newRow("a contract size in six significant digits")
            << symbol("XAUUSD", "Gold", 1234567.0, 2)
            << QStringList{ "Symbol: XAUUSD",        "Path: Forex\\Majors",        "Description: Gold",
                            "Digits: 2",             "Contract Size: 1.23457e+06", "Minimal volume: 0.01",
                            "Maximal volume: 10.00", "Step volume: 0.01" };
        // HTML markup, the largest int and a near-maximum double are expected back unchanged in
        // the table's item text.
        QJsonObject hostile = symbol("EVIL", "<b>Bold</b><img src=x>", 1e308, std::numeric_limits<int>::max());
        // 1e18 divided by 10,000 is expected as 100000000000000.00, with no exponent.
        hostile["max_vol"] = 1e18;
        QTest::newRow("a server's markup and absurd numbers, shown as they are")
            << hostile
            << QStringList{ "Symbol: EVIL",          "Path: Forex\\Majors", "Description: <b>Bold</b><img src=x>",
                            "Digits: 2147483647",    "Contract Size: 1e+308", "Minimal volume: 0.01",
                            "Maximal volume: 100000000000000.00", "Step volume: 0.01" };
    }
    void specificationOfAClickedSymbol()
    {
        QFETCH(QJsonObject, record);
        QFETCH(QStringList, rows);
        TestSupport::TerminalFixture t;
        sendCatalogue(t.window.get(), { record });
        ShowSymbolDialog dialog(t.window.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidget"));
        // Clicking the name alone must fill the specification.
        clickText(list, list->item(0));
        QCOMPARE(specification(dialog), rows);
        QCOMPARE(list->item(0)->checkState(), Qt::Checked); // a click on the name is no tick
    }

    void aSymbolGoneFromTheCatalogueKeepsTheLastSpecification()
    {
        TestSupport::TerminalFixture t;
        sendCatalogue(t.window.get(), { symbol("EURUSD"), symbol("USDJPY") });
        ShowSymbolDialog dialog(t.window.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidget"));
        clickText(list, list->item(0));
        // The second catalogue drops USDJPY while the dialog is open. The list still has its row,
        // and clicking it is expected to leave EURUSD's specification in place.
        sendCatalogue(t.window.get(), { symbol("EURUSD") });
        clickText(list, list->item(1));
        QCOMPARE(specification(dialog).first(), QStringLiteral("Symbol: EURUSD"));
    }

    void withoutTheMainWindowItStaysEmpty()
    {
        QWidget other;
        // The parent is a plain widget, not the main window; the dialog is expected to keep its
        // title and leave its list empty.
        ShowSymbolDialog dialog(&other);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Show/Hide Symbols"));
        QCOMPARE(dialog.findChild<QListWidget *>(QStringLiteral("listWidget"))->count(), 0);
    }

    void lookAtIt()
    {
        TestSupport::TerminalFixture t;
        sendCatalogue(t.window.get(), { symbol("EURUSD", "Euro vs US Dollar"), symbol("GBPUSD", "Pound vs US Dollar"),
                                        symbol("USDJPY", "US Dollar vs Yen", 100000, 3),
                                        symbol("XAUUSD", "Gold", 100, 2) });
        t.window->symbols().setSymbolVisible(QStringLiteral("GBPUSD"), false);
        ShowSymbolDialog dialog(t.window.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidget"));
        clickText(list, list->item(0));
        // Saves a picture of the dialog to the working folder for a person to inspect; the only
        // check is that the file was written.
        QVERIFY(dialog.grab().save(QStringLiteral("showsymboldialog.png")));
    }
};

QTEST_MAIN(tst_ShowSymbolDialog)
#include "tst_showsymboldialog.moc"
