// The object list as the trader reaches it, from the chart's right-click
// menu: every drawing of the period by name, deleted one at a time or all.

#include "chartobjectlistdialog.h"

#include "chartfixture.h"
#include "modalboxcloser.h"
#include "symbolchartwidget.h"
#include "testsupport.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include <functional>

using namespace TestSupport;

namespace {

// These values go into the chart's drawState to pick a drawing tool; the tests use only these
// four.
enum Tool { HorizontalLine = 1, VerticalLine = 2, TrendLine = 4, Fibonacci = 5 };

// The dialog's widgets while it is open.
struct ListDialog
{
    // If the box is not an object list dialog, qobject_cast yields null and every widget pointer
    // stays null. Otherwise the widgets are found by object name.
    explicit ListDialog(QWidget *box)
        : dialog(qobject_cast<ChartObjectListDialog *>(box))
    {
        if (!dialog)
            return;
        list = dialog->findChild<QListWidget *>(QStringLiteral("listWidget"));
        deleteButton = dialog->findChild<QPushButton *>(QStringLiteral("deleteButton"));
        deleteAllButton = dialog->findChild<QPushButton *>(QStringLiteral("deleteAllButton"));
        closeButton = dialog->findChild<QPushButton *>(QStringLiteral("closeButton"));
    }

    // Reads every row's text from top to bottom.
    QStringList rows() const
    {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts.append(list->item(row)->text());
        return texts;
    }
    // Clicks at the centre of the row's rectangle in the viewport, selecting the row as a user
    // would. The row must exist.
    void clickRow(int row) const
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(row)).center());
    }

    ChartObjectListDialog *dialog = nullptr;
    QListWidget *list = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *deleteAllButton = nullptr;
    QPushButton *closeButton = nullptr;
};

// Opens the object list from the chart's menu and runs `use` while it is up;
// the dialog is closed with Escape unless `use` closed it. Returns how many
// object lists opened.
int withObjectList(DrawingChart &t, const std::function<void(const ListDialog &)> &use)
{
    int opened = 0;
    ModalBoxCloser closer;
    // The closer calls this for each modal box while it is open. Other boxes, such as hints, are
    // skipped and not counted.
    closer.setWhileOpen([&](QWidget *box, const ModalBoxCloser::Box &) {
        const ListDialog list(box);
        if (!list.dialog)
            return;
        ++opened;
        use(list);
    });
    chooseFromChartMenu(t.chart.get(), { QStringLiteral("Object list") });
    return opened;
}

void draw(DrawingChart &t, int tool, double fromKey, double toKey)
{
    // The tool is set before the stroke, so the drag from key fromKey at price 1.12 to toKey at
    // 1.16 draws with it.
    t.chart->drawState = tool;
    drawStroke(t.chart.get(), t.at(fromKey, 1.12), t.at(toKey, 1.16));
}

} // namespace

class tst_ObjectList : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test. It resets the config root and clears the client's QSettings so that
    // no objects or settings carry over between tests.
    void init()
    {
        resetConfigRoot();
        QSettings(QStringLiteral("Brovane"), QStringLiteral("Client")).clear();
    }

    void aPeriodWithoutObjectsListsNothing();
    void objectsAreListedInDrawingOrderAndDeletedOneByOne();
    void deleteAllEmptiesTheCurrentPeriodOnly();
};

void tst_ObjectList::aPeriodWithoutObjectsListsNothing()
{
    DrawingChart t;
    // Opening the list on the empty H1 period, which is period 60, logs this warning;
    // ignoreMessage marks it as expected.
    QTest::ignoreMessage(QtWarningMsg, "m_objects for period 60 is empty.");
    const int opened = withObjectList(t, [](const ListDialog &d) {
        QCOMPARE(d.dialog->windowTitle(), QStringLiteral("Object List"));
        QCOMPARE(d.dialog->findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("Object List"));
        QCOMPARE(d.list->count(), 0);
        QVERIFY(!d.deleteButton->isEnabled());
        QVERIFY(!d.deleteAllButton->isEnabled());
        QTest::mouseClick(d.closeButton, Qt::LeftButton);
        QVERIFY(!d.dialog->isVisible());
        // The Close button hides the dialog and accepts it.
        QCOMPARE(d.dialog->result(), int(QDialog::Accepted));
    });
    QCOMPARE(opened, 1);
}

void tst_ObjectList::objectsAreListedInDrawingOrderAndDeletedOneByOne()
{
    DrawingChart t;
    draw(t, HorizontalLine, 30, 40);
    draw(t, TrendLine, 30, 40);
    draw(t, VerticalLine, 30, 40);
    {
        ModalBoxCloser hint; // the retracement's "Now click on the lowest Candle."
        t.chart->drawState = Fibonacci;
        t.click(t.at(50, 1.18));
        t.click(t.at(70, 1.11));
    }
    // The three lines are numbered 1 to 3. The retracement adds objects 4 to 15: a line and a
    // label for each of six levels, all on one shared counter in drawing order.
    QCOMPARE(t.objectNames().size(), 15);
    // Item pointers are taken before any deletion, so hasItem can confirm removal from the chart
    // itself, not just from the names.
    QCPAbstractItem *trendLine = t.objectsByName().value("Trend Line 2");
    QCPAbstractItem *fibonacciLine = t.objectsByName().value("Fibonacci 6 (23.6%)");
    // The spy is created before the dialog opens, so it can see a replot that happens while the
    // dialog is still up.
    QSignalSpy redrawn(t.chart.get(), &QCustomPlot::afterReplot);

    const int opened = withObjectList(t, [&](const ListDialog &d) {
        const QStringList drawn = d.rows();
        QCOMPARE(drawn.mid(0, 6), QStringList({ "Horizontal Line 1", "Trend Line 2", "Vertical Line 3",
                                                "Fibonacci 4 (0%)", "Fibonacci Label 5 (0%)",
                                                "Fibonacci 6 (23.6%)" }));
        QCOMPARE(drawn.size(), 15);
        QCOMPARE(drawn.last(), QStringLiteral("Fibonacci Label 15 (100%)"));
        // Names are shown whole.
        QVERIFY(d.list->viewport()->width() >= d.list->sizeHintForColumn(0));
        QVERIFY(!d.deleteButton->isEnabled());
        QVERIFY(d.deleteAllButton->isEnabled());

        d.clickRow(1);
        QVERIFY(d.deleteButton->isEnabled());
        QTest::mouseClick(d.deleteButton, Qt::LeftButton);
        QVERIFY(!t.chart->hasItem(trendLine));
        QVERIFY(!t.objectNames().contains(QStringLiteral("Trend Line 2")));
        QCOMPARE(d.rows().size(), 14);
        QVERIFY(!d.rows().contains(QStringLiteral("Trend Line 2")));
        QCOMPARE(d.list->currentRow(), -1);
        QVERIFY(!d.deleteButton->isEnabled());
        // The chart shows it at once, with the dialog still up.
        QTRY_VERIFY(redrawn.count() > 0);

        // A retracement's label goes on its own; its line stays.
        d.clickRow(d.rows().indexOf(QStringLiteral("Fibonacci Label 7 (23.6%)")));
        QTest::mouseClick(d.deleteButton, Qt::LeftButton);
        QVERIFY(!d.rows().contains(QStringLiteral("Fibonacci Label 7 (23.6%)")));
        QVERIFY(d.rows().contains(QStringLiteral("Fibonacci 6 (23.6%)")));
        QVERIFY(t.chart->hasItem(fibonacciLine));
    });
    QCOMPARE(opened, 1);
    // 15 objects less the two deleted ones leaves 13.
    QCOMPARE(t.objectNames().size(), 13);
}

void tst_ObjectList::deleteAllEmptiesTheCurrentPeriodOnly()
{
    DrawingChart t;
    QObject actions;
    // Each QAction is parented to `actions`, so all of them are freed with it. History is loaded
    // for H4 before drawing there.
    t.chart->onTimeframeChanged(new QAction(QStringLiteral("H4"), &actions));
    QVERIFY(t.loadHistory());
    draw(t, TrendLine, 30, 40);
    // The counter carries on after the switch to H1: the H4 trend line is number 1, and the H1
    // drawings are 2, 3 and 4.
    t.chart->onTimeframeChanged(new QAction(QStringLiteral("H1"), &actions));
    draw(t, HorizontalLine, 30, 40);
    draw(t, VerticalLine, 30, 40);
    draw(t, TrendLine, 50, 60);
    const int tags = t.tagCount();

    int opened = withObjectList(t, [&](const ListDialog &d) {
        QCOMPARE(d.rows(), QStringList({ "Horizontal Line 2", "Vertical Line 3", "Trend Line 4" }));
        QTest::mouseClick(d.deleteAllButton, Qt::LeftButton);
        QCOMPARE(d.list->count(), 0);
        QVERIFY(!d.deleteButton->isEnabled());
        QVERIFY(!d.deleteAllButton->isEnabled());
    });
    QCOMPARE(opened, 1);
    // Delete All must remove only H1's objects and lower tagCount by exactly one.
    QCOMPARE(t.tagCount(), tags - 1);
    // Reading the names of the now-empty period logs the empty-period warning.
    QTest::ignoreMessage(QtWarningMsg, "m_objects for period 60 is empty.");
    QVERIFY(t.objectNames().isEmpty());

    // Opened again: nothing to list. Escape closes it.
    QTest::ignoreMessage(QtWarningMsg, "m_objects for period 60 is empty.");
    opened = withObjectList(t, [](const ListDialog &d) {
        QCOMPARE(d.list->count(), 0);
        QVERIFY(!d.deleteAllButton->isEnabled());
    });
    QCOMPARE(opened, 1);

    // Switching back to H4 shows the trend line drawn there, untouched by Delete All.
    t.chart->onTimeframeChanged(new QAction(QStringLiteral("H4"), &actions));
    QCOMPARE(t.objectNames(), QStringList{ "Trend Line 1" });
}

QTEST_MAIN(tst_ObjectList)
#include "tst_objectlist.moc"
