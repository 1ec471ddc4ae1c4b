// The journal tab and the table item that sorts numbers as numbers and keeps
// summary rows last.

#include "footeritem.h"
#include "journalwidget.h"
#include "logger.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// Returns the first QTableWidget found among the journal's children, or nullptr if there is none;
// the first test checks the pointer with QVERIFY before the others use it freely.
QTableWidget *tableOf(JournalWidget &journal)
{
    return journal.findChild<QTableWidget *>();
}

// Reads one column top to bottom. A row without an item adds an empty string, so the list always
// has rowCount() entries and positions stay aligned when it is compared with an expected list.
QStringList column(const QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}

// A line as the logger hands it to its listeners, with a time of our choice.
void logAt(const QDateTime &time, const QString &title, const QString &message)
{
    // Emits the logger's signal directly instead of calling log(), so the test chooses the
    // timestamp. Callers read the table right after this returns, so they rely on the row being
    // added before the emit returns.
    emit Logger::instance()->logMessage(time, title, message);
}

// Every line on the same fixed date, so tests differ only by time of day; for example at(21, 7, 3,
// 45) is 21:07:03.045 on that date.
QDateTime at(int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(2024, 3, 5), QTime(hour, minute, second, ms));
}

// A cell marked as a summary row by setting FooterRole to true. It is heap-allocated because
// QTableWidget::setItem takes ownership.
FooterItem *footer(const QString &text)
{
    auto *item = new FooterItem(text);
    item->setData(FooterItem::FooterRole, true);
    return item;
}

} // namespace

// The first three slots test FooterItem on its own or in a bare QTableWidget; the rest drive a
// JournalWidget through the Logger singleton.
class tst_Journal : public QObject
{
    Q_OBJECT

private slots:
    void footerItemComparesNumbersAsNumbersAndTheRestAsText_data();
    void footerItemComparesNumbersAsNumbersAndTheRestAsText();
    void sortingKeepsTheFooterRowLastInBothDirections_data();
    void sortingKeepsTheFooterRowLastInBothDirections();
    void footerItemIsAPlainTableItem();

    void eachLineShowsItsTimeSourceAndMessage();
    void linesLoggedAnywhereAppearAndEmptyOnesDoNot();
    void linesFromAnotherThreadArriveInTheirOrder();
    void linesOfTheSameMillisecondKeepTheirArrivalOrder();
    void anEarlierLineIsPlacedByItsTime();
    void aHeaderClickSortsUntilTheNextLineRestoresTimeOrder();
    void theNewestLineIsScrolledIntoView();
    void timeAndSourceAreShownInFull();
    void clearRemovesEveryRow();
    void olderLinesCanBeGivenAPlainBackground();
};

// Each row gives two cell texts, whether each is a footer, and the expected a < b. When both texts
// parse as whole numbers they compare by value: "9" < "10" is true, although as text "10" would
// come first. Anything else compares as text, so "1,000" < "999" is true because '1' sorts before
// '9', and "10" < "apple" is true because digits sort before letters.
void tst_Journal::footerItemComparesNumbersAsNumbersAndTheRestAsText_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<bool>("leftIsFooter");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("rightIsFooter");
    QTest::addColumn<bool>("less");

    QTest::newRow("nine before ten as numbers") << "9" << false << "10" << false << true;
    QTest::newRow("ten not before nine") << "10" << false << "9" << false << false;
    QTest::newRow("3 before 12.5") << "3" << false << "12.5" << false << true;
    QTest::newRow("negative before positive") << "-5.25" << false << "2" << false << true;
    QTest::newRow("blanks around a number") << " 3 " << false << "12.5" << false << true;
    // 1.50 and 1.5 are the same value, so neither is less; the reversed case would be false as
    // well.
    QTest::newRow("equal numbers in other spelling") << "1.50" << false << "1.5" << false << false;
    QTest::newRow("word against number as text") << "10" << false << "apple" << false << true;
    QTest::newRow("word against number reversed") << "apple" << false << "10" << false << false;
    QTest::newRow("words as text") << "AUDUSD" << false << "EURUSD" << false << true;
    QTest::newRow("comma-grouped number as text") << "1,000" << false << "999" << false << true;
    QTest::newRow("number with a unit as text") << "10 lots" << false << "9 lots" << false << true;
    // Read as numbers these would be NaN and compare false both ways.
    QTest::newRow("NaN is a word") << "5" << false << "NaN" << false << true;
    // As text, "NaN" < "5" is false because 'N' sorts after '5'; "Inf" against "5" gives false the
    // same way.
    QTest::newRow("NaN is a word reversed") << "NaN" << false << "5" << false << false;
    QTest::newRow("Inf is a word") << "Inf" << false << "5" << false << false;
    // With a footer on either side the expected answer is false in every row, whatever the texts
    // hold, including a footer "0" against a plain "100".
    QTest::newRow("footer after nothing") << "Total" << true << "1" << false << false;
    QTest::newRow("nothing before a footer") << "1" << false << "Total" << true << false;
    QTest::newRow("footer number against number") << "0" << true << "100" << false << false;
    QTest::newRow("two footers") << "1" << true << "2" << true << false;
}

// Compares the two items, then the left item against a plain QTableWidgetItem with the right-hand
// text. FooterItem's operator< must therefore give the same answer when the other side is not a
// FooterItem. That second check is skipped when the right side is a footer, because a plain item
// carries no footer flag.
void tst_Journal::footerItemComparesNumbersAsNumbersAndTheRestAsText()
{
    QFETCH(QString, left);
    QFETCH(bool, leftIsFooter);
    QFETCH(QString, right);
    QFETCH(bool, rightIsFooter);
    QFETCH(bool, less);

    FooterItem a(left);
    FooterItem b(right);
    if (leftIsFooter)
        a.setData(FooterItem::FooterRole, true);
    if (rightIsFooter)
        b.setData(FooterItem::FooterRole, true);
    QCOMPARE(a < b, less);
    // Also against a plain cell on the other side.
    QTableWidgetItem plain(right);
    if (!rightIsFooter)
        QCOMPARE(a < plain, less);
}

// In every row the last cell is the footer. The expected lists keep it last in both directions. In
// "footer holding a number", 62 would come last in ascending order anyway, but in descending order
// a plain 62 would sort first, so that row tests the footer rule rather than the numbers.
void tst_Journal::sortingKeepsTheFooterRowLastInBothDirections_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("ascending");
    QTest::addColumn<QStringList>("descending");

    QTest::newRow("profits")
        << QStringList({"10", "-3.5", "100", "9", "0.25", "Total"})
        << QStringList({"-3.5", "0.25", "9", "10", "100", "Total"})
        << QStringList({"100", "10", "9", "0.25", "-3.5", "Total"});
    QTest::newRow("symbols")
        << QStringList({"GBPUSD", "AUDUSD", "USDJPY", "EURUSD", "4 symbols"})
        << QStringList({"AUDUSD", "EURUSD", "GBPUSD", "USDJPY", "4 symbols"})
        << QStringList({"USDJPY", "GBPUSD", "EURUSD", "AUDUSD", "4 symbols"});
    QTest::newRow("footer holding a number")
        << QStringList({"5", "50", "7", "62"}) << QStringList({"5", "7", "50", "62"})
        << QStringList({"50", "7", "5", "62"});
    QTest::newRow("many rows")
        << QStringList({"12", "3", "45", "7", "1", "30", "2", "8", "19", "11", "5", "99", "0", "64", "Sum"})
        << QStringList({"0", "1", "2", "3", "5", "7", "8", "11", "12", "19", "30", "45", "64", "99", "Sum"})
        << QStringList({"99", "64", "45", "30", "19", "12", "11", "8", "7", "5", "3", "2", "1", "0", "Sum"});
}

// The second column holds "row N", labelled by each row's original index. After sorting, the
// bottom cell of that column must still be the footer row's label, which shows that whole rows
// move and not just the sorted column.
void tst_Journal::sortingKeepsTheFooterRowLastInBothDirections()
{
    QFETCH(QStringList, cells);
    QFETCH(QStringList, ascending);
    QFETCH(QStringList, descending);

    QTableWidget table(cells.size(), 2);
    for (int row = 0; row < cells.size(); ++row) {
        const bool isFooter = row == cells.size() - 1;
        table.setItem(row, 0, isFooter ? footer(cells[row]) : new FooterItem(cells[row]));
        // The rest of the row travels with it.
        table.setItem(row, 1, new FooterItem(QStringLiteral("row %1").arg(row)));
    }
    table.sortItems(0, Qt::AscendingOrder);
    QCOMPARE(column(&table, 0), ascending);
    QCOMPARE(table.item(table.rowCount() - 1, 1)->text(), QStringLiteral("row %1").arg(cells.size() - 1));
    table.sortItems(0, Qt::DescendingOrder);
    QCOMPARE(column(&table, 0), descending);
    // Sorting ascending again after descending checks that the footer is still last once the order
    // flips back.
    table.sortItems(0, Qt::AscendingOrder);
    QCOMPARE(column(&table, 0), ascending);
}

// FooterItem keeps the plain QTableWidgetItem::Type, and a new item reads false under FooterRole
// because the role is unset. The role's value is pinned to 356. The clone comes back as a
// QTableWidgetItem with the same text and is owned by the unique_ptr.
void tst_Journal::footerItemIsAPlainTableItem()
{
    FooterItem item(QStringLiteral("12.5"));
    QCOMPARE(item.text(), QStringLiteral("12.5"));
    QCOMPARE(item.type(), int(QTableWidgetItem::Type));
    QVERIFY(!item.data(FooterItem::FooterRole).toBool());
    QCOMPARE(FooterItem::FooterRole, 356);
    std::unique_ptr<QTableWidgetItem> copy(item.clone());
    QCOMPARE(copy->text(), item.text());
}

// Checks the empty table's layout first: three columns, a hidden row header, a stretched Message
// column, an interactively sized Time column, single whole-row selection and a clickable sort
// indicator. Then one logged line is checked cell by cell.
void tst_Journal::eachLineShowsItsTimeSourceAndMessage()
{
    JournalWidget journal;
    QTableWidget *table = tableOf(journal);
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Time"));
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Source"));
    QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("Message"));
    QVERIFY(table->verticalHeader()->isHidden());
    // Rows as low as 12 pixels, but never lower than Qt lets the font fit.
    QCOMPARE(table->verticalHeader()->defaultSectionSize(), qMax(12, table->verticalHeader()->minimumSectionSize()));
    QCOMPARE(table->horizontalHeader()->sectionResizeMode(2), QHeaderView::Stretch);
    QCOMPARE(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    QCOMPARE(table->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(table->horizontalHeader()->isSortIndicatorShown());
    QVERIFY(table->horizontalHeader()->sectionsClickable());

    const QDateTime time = at(21, 7, 3, 45);
    logAt(time, QStringLiteral("Network"), QStringLiteral("Connected to 127.0.0.1:9001"));
    QCOMPARE(table->rowCount(), 1);
    // The display text zero-pads every field, so 45 ms shows as ".045". The QDateTime itself is
    // kept under Qt::UserRole, which the time ordering can use.
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("2024.03.05 21:07:03.045"));
    QCOMPARE(table->item(0, 0)->data(Qt::UserRole).toDateTime(), time);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Network"));
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("Connected to 127.0.0.1:9001"));
    // Every cell is a FooterItem that can be selected but not edited, and none is marked as a
    // footer.
    for (int c = 0; c < 3; ++c) {
        QVERIFY(dynamic_cast<FooterItem *>(table->item(0, c)));
        QCOMPARE(table->item(0, c)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        QVERIFY(!table->item(0, c)->data(FooterItem::FooterRole).toBool());
    }
    QCOMPARE(table->rowHeight(0), table->verticalHeader()->defaultSectionSize());
    QVERIFY(table->rowHeight(0) >= table->fontMetrics().height());
    // The indicator on column 0, ascending, is the journal's normal oldest-first time order.
    QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), 0);
    QCOMPARE(table->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
}

// log() stamps the line with the current time. The empty message that follows adds no row, so
// exactly one row remains.
void tst_Journal::linesLoggedAnywhereAppearAndEmptyOnesDoNot()
{
    JournalWidget journal;
    QTableWidget *table = tableOf(journal);
    const QDateTime before = QDateTime::currentDateTime();
    Logger::instance()->log(QStringLiteral("Terminal"), QStringLiteral("Started"));
    Logger::instance()->log(QStringLiteral("Terminal"), QString());
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(column(table, 1), QStringList({"Terminal"}));
    QCOMPARE(column(table, 2), QStringList({"Started"}));
    const QDateTime time = table->item(0, 0)->data(Qt::UserRole).toDateTime();
    // The stored time must fall between the moment before logging (less one millisecond of margin)
    // and now. The displayed text must be exactly that time in the journal's format, and the
    // pattern pins the digit count of each field.
    QVERIFY(time >= before.addMSecs(-1) && time <= QDateTime::currentDateTime());
    QCOMPARE(table->item(0, 0)->text(), time.toString(QStringLiteral("yyyy.MM.dd hh:mm:ss.zzz")));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"))
                .match(table->item(0, 0)->text())
                .hasMatch());
}

// A worker thread logs 200 lines through log(). wait() allows it up to 30 seconds, and
// QTRY_COMPARE then spins the event loop until all 200 rows are there.
void tst_Journal::linesFromAnotherThreadArriveInTheirOrder()
{
    JournalWidget journal;
    QTableWidget *table = tableOf(journal);
    constexpr int kLines = 200;
    std::unique_ptr<QThread> worker(QThread::create([] {
        for (int i = 0; i < kLines; ++i)
            Logger::instance()->log(QStringLiteral("Network"), QStringLiteral("line %1").arg(i));
    }));
    worker->start();
    QVERIFY(worker->wait(30000));
    // Queued to the window thread: nothing arrives before the event loop runs.
    QCOMPARE(table->rowCount(), 0);
    QTRY_COMPARE(table->rowCount(), kLines);

    QStringList expected;
    for (int i = 0; i < kLines; ++i)
        expected << QStringLiteral("line %1").arg(i);
    // Many of these share a millisecond: arrival order must hold among them.
    QCOMPARE(column(table, 2), expected);
    for (int row = 1; row < kLines; ++row)
        QVERIFY(table->item(row - 1, 0)->data(Qt::UserRole).toDateTime()
                <= table->item(row, 0)->data(Qt::UserRole).toDateTime());
}

// First a line at 10:00:01, then seven lines at the same 10:00:00.500, then one at 09:59:59. The
// expected order puts "earlier" first, the burst in the order it was logged, and "later" last. A
// line whose time equals existing rows therefore goes after them, not before.
void tst_Journal::linesOfTheSameMillisecondKeepTheirArrivalOrder()
{
    JournalWidget journal;
    QTableWidget *table = tableOf(journal);
    const QDateTime same = at(10, 0, 0, 500);
    logAt(at(10, 0, 1), QStringLiteral("Terminal"), QStringLiteral("later"));
    const QStringList burst = {"Connecting", "Connected", "Login request sent", "Authorized", "Symbols received",
                               "Positions received", "Orders received"};
    for (const QString &message : burst)
        logAt(same, QStringLiteral("Network"), message);
    logAt(at(9, 59, 59), QStringLiteral("Terminal"), QStringLiteral("earlier"));

    QCOMPARE(column(table, 2), QStringList() << "earlier" << burst << "later");
}

// Traced insertions: "second", then "third" below it; "first" (12:00:01) goes above both;
// "yesterday" goes to the top; and 12:00:02.001 falls between "second" and "third".
void tst_Journal::anEarlierLineIsPlacedByItsTime()
{
    JournalWidget journal;
    QTableWidget *table = tableOf(journal);
    logAt(at(12, 0, 2), QStringLiteral("Network"), QStringLiteral("second"));
    logAt(at(12, 0, 3), QStringLiteral("Network"), QStringLiteral("third"));
    logAt(at(12, 0, 1), QStringLiteral("Order Request"), QStringLiteral("first"));
    // A day earlier at a later hour: the date decides.
    logAt(QDateTime(QDate(2024, 3, 4), QTime(23, 59, 59, 999)), QStringLiteral("Terminal"), QStringLiteral("yesterday"));
    logAt(at(12, 0, 2, 1), QStringLiteral("Network"), QStringLiteral("second and a bit"));

    QCOMPARE(column(table, 2), QStringList({"yesterday", "first", "second", "second and a bit", "third"}));
    QCOMPARE(column(table, 1), QStringList({"Terminal", "Order Request", "Network", "Network", "Network"}));
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("2024.03.04 23:59:59.999"));
}

// The window is shown so the mouse click reaches the header. The click lands in the middle of the
// Source section.
void tst_Journal::aHeaderClickSortsUntilTheNextLineRestoresTimeOrder()
{
    JournalWidget journal;
    journal.resize(600, 300);
    journal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&journal));
    QTableWidget *table = tableOf(journal);
    logAt(at(8, 0, 1), QStringLiteral("Terminal"), QStringLiteral("b"));
    logAt(at(8, 0, 2), QStringLiteral("Network"), QStringLiteral("c"));
    logAt(at(8, 0, 3), QStringLiteral("History Request"), QStringLiteral("a"));

    QHeaderView *header = table->horizontalHeader();
    const QPoint sourceHeader(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, sourceHeader);
    // The direction the first click chooses is not fixed here, so the expectation follows
    // whichever order the indicator shows. Ascending puts "History Request" first and descending
    // puts "Terminal" first.
    QCOMPARE(header->sortIndicatorSection(), 1);
    QCOMPARE(column(table, 1).first(), header->sortIndicatorOrder() == Qt::AscendingOrder
                                           ? QStringLiteral("History Request")
                                           : QStringLiteral("Terminal"));

    // The next line puts the rows back in time order and resets the indicator to Time, ascending.
    logAt(at(8, 0, 4), QStringLiteral("Terminal"), QStringLiteral("d"));
    QCOMPARE(column(table, 2), QStringList({"b", "c", "a", "d"}));
    QCOMPARE(header->sortIndicatorSection(), 0);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
}

// A 150-pixel-high window so 100 lines overflow it. newestInView needs a scroll bar, the bar at
// its maximum, and the last row's rectangle overlapping the viewport.
void tst_Journal::theNewestLineIsScrolledIntoView()
{
    JournalWidget journal;
    journal.resize(500, 150);
    journal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&journal));
    QTableWidget *table = tableOf(journal);
    QScrollBar *bar = table->verticalScrollBar();
    const auto newestInView = [table, bar] {
        const QRect lastRow = table->visualItemRect(table->item(table->rowCount() - 1, 2));
        return bar->maximum() > 0 && bar->value() == bar->maximum() && table->viewport()->rect().intersects(lastRow);
    };
    // Bursts, as a flood of lines comes: each ends with its newest line in view.
    for (int burst = 0; burst < 2; ++burst) {
        // Lines run from 9:00:00 to 9:01:39 in the first burst and from 10:00:00 in the second, so
        // each burst appends below all earlier rows.
        for (int i = 0; i < 100; ++i)
            logAt(at(9 + burst, 0, 0).addSecs(i), QStringLiteral("Terminal"), QStringLiteral("line %1").arg(i));
        QTRY_VERIFY(newestInView());
        QCOMPARE(table->item(table->rowCount() - 1, 2)->text(), QStringLiteral("line 99"));
    }
}

// The window is never shown; column widths are read directly. fits() needs the column to be
// strictly wider than the text's advance in the table's current font.
void tst_Journal::timeAndSourceAreShownInFull()
{
    JournalWidget journal;
    journal.resize(900, 200);
    QTableWidget *table = tableOf(journal);
    logAt(at(9, 0, 0), QStringLiteral("Terminal"), QStringLiteral("Started"));
    const auto fits = [table](int row, int column) {
        return table->columnWidth(column) > table->fontMetrics().horizontalAdvance(table->item(row, column)->text());
    };
    QVERIFY(fits(0, 0));
    QVERIFY(fits(0, 1));

    // The program sets a larger font after the first lines.
    QFont larger = table->font();
    // A font six points larger: the Time and Source columns must widen again, both for the
    // existing row and for the next line.
    larger.setPointSize(larger.pointSize() + 6);
    table->setFont(larger);
    QVERIFY(fits(0, 0));
    QVERIFY(fits(0, 1));
    logAt(at(9, 0, 1), QStringLiteral("History Request"), QStringLiteral("Period: today"));
    QVERIFY(fits(1, 0));
    QVERIFY(fits(1, 1));

    // A column the trader made wider stays so.
    table->setColumnWidth(1, 400);
    logAt(at(9, 0, 2), QStringLiteral("Network"), QStringLiteral("Connected"));
    QCOMPARE(table->columnWidth(1), 400);
    QCOMPARE(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
}

// After clear() the table is empty. The next line is then the only row, with none of the old rows
// coming back.
void tst_Journal::clearRemovesEveryRow()
{
    JournalWidget journal;
    QTableWidget *table = tableOf(journal);
    logAt(at(1, 0, 0), QStringLiteral("Terminal"), QStringLiteral("one"));
    logAt(at(1, 0, 1), QStringLiteral("Terminal"), QStringLiteral("two"));
    QCOMPARE(table->rowCount(), 2);
    journal.clear();
    QCOMPARE(table->rowCount(), 0);
    logAt(at(1, 0, 2), QStringLiteral("Terminal"), QStringLiteral("three"));
    QCOMPARE(column(table, 2), QStringList({"three"}));
}

// The first line is two minutes old and the second is current. Because rows follow time order, the
// old line is row 0.
void tst_Journal::olderLinesCanBeGivenAPlainBackground()
{
    JournalWidget journal;
    QTableWidget *table = tableOf(journal);
    const QDateTime now = QDateTime::currentDateTime();
    logAt(now.addSecs(-120), QStringLiteral("Terminal"), QStringLiteral("old"));
    logAt(now, QStringLiteral("Terminal"), QStringLiteral("fresh"));
    // Calls updateItem by name through the meta-object. invokeMethod returns false when no
    // invokable member has that name, so the QVERIFY also checks that it exists.
    QVERIFY(QMetaObject::invokeMethod(&journal, "updateItem"));
    for (int c = 0; c < 3; ++c) {
        // Every cell of the old row gets a solid opaque white brush, while the fresh row keeps no
        // brush at all.
        QCOMPARE(table->item(0, c)->background().color(), QColor(255, 255, 255, 255));
        QCOMPARE(table->item(0, c)->background().style(), Qt::SolidPattern);
        QCOMPARE(table->item(1, c)->background().style(), Qt::NoBrush);
    }
}

// Creates the application object and runs the private slots in declaration order, calling each
// _data function before its test.
QTEST_MAIN(tst_Journal)
#include "tst_journal.moc"
