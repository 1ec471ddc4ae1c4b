// The price label with an arrow on the outer edge of a value axis.

#include "axistag.h"

#include <qcustomplot.h>

#include <QtTest>

#include <memory>

namespace {

// Collects every item of the plot that casts to Item, in the plot's item order, so a test can
// reach the tag's arrow and label without touching the tag's own members.
template <typename Item>
QList<Item *> itemsOf(QCustomPlot &plot)
{
    QList<Item *> found;
    for (int i = 0; i < plot.itemCount(); ++i) {
        if (auto *item = qobject_cast<Item *>(plot.item(i)))
            found.append(item);
    }
    return found;
}

} // namespace

class tst_AxisTag : public QObject
{
    Q_OBJECT

private slots:
    void tagPointsAtItsValueOnTheOuterEdgeOfTheAxis_data();
    void tagPointsAtItsValueOnTheOuterEdgeOfTheAxis();
    void penBrushAndTextReachTheLabelAndTheArrow();
    void removingTheTagTakesItsItemsOffThePlot();
    void aPlotThatGoesFirstTakesTheTagWithIt();
};

// The third row puts the value at 5.0, above the axis range of 1.0 to 1.5 that the test sets, so
// the tag must follow the value's pixel even off the axis rect.
void tst_AxisTag::tagPointsAtItsValueOnTheOuterEdgeOfTheAxis_data()
{
    QTest::addColumn<int>("axisOffset");
    QTest::addColumn<double>("value");
    QTest::newRow("axis on its rect") << 0 << 1.23456;
    QTest::newRow("axis moved out by 12 pixels") << 12 << 1.1;
    QTest::newRow("value outside the visible range") << 0 << 5.0;
}

// Besides the line and the text, the tag makes a third item, as the item count below shows, so
// exactly one item of each of these two kinds is expected.
void tst_AxisTag::tagPointsAtItsValueOnTheOuterEdgeOfTheAxis()
{
    QFETCH(int, axisOffset);
    QFETCH(double, value);

    QCustomPlot plot;
    plot.resize(400, 300);
    plot.yAxis2->setVisible(true);
    plot.yAxis2->setRange(1.0, 1.5);
    plot.yAxis2->setOffset(axisOffset);
    AxisTag tag(plot.yAxis2);
    tag.updatePosition(value);
    plot.replot();

    QCOMPARE(tag.value(), value);
    const QList<QCPItemLine *> arrows = itemsOf<QCPItemLine>(plot);
    const QList<QCPItemText *> labels = itemsOf<QCPItemText>(plot);
    QCOMPARE(arrows.size(), 1);
    QCOMPARE(labels.size(), 1);

    // Worked example: a rect starting at x 50 and 300 wide has right() 349, so its edge lies at
    // 350, and with an offset of 12 the arrow's tip is expected at 362.
    const double right = plot.axisRect()->rect().right() + 1; // QRect::right is one short
    const double y = plot.yAxis2->coordToPixel(value);
    const QPointF tip = arrows.first()->end->pixelPosition();
    QCOMPARE(tip.x(), right + axisOffset);
    QCOMPARE(tip.y(), y);
    // The label starts 5 pixels further out, centred on the value's height.
    const QPointF labelAnchor = labels.first()->position->pixelPosition();
    QCOMPARE(labelAnchor.x(), tip.x() + 5);
    QCOMPARE(labelAnchor.y(), y);
    QCOMPARE(labels.first()->positionAlignment(), Qt::AlignLeft | Qt::AlignVCenter);
    // The label is drawn outside the axis rect, over the tick labels, so it must not be clipped to
    // the rect.
    QVERIFY(!labels.first()->clipToAxisRect());
    QCOMPARE(labels.first()->layer()->name(), QStringLiteral("overlay"));
    QCOMPARE(arrows.first()->head().style(), QCPLineEnding::esSpikeArrow);
}

void tst_AxisTag::penBrushAndTextReachTheLabelAndTheArrow()
{
    QCustomPlot plot;
    AxisTag tag(plot.yAxis2);
    QCustomPlot *p = &plot;
    // value(0) gives null when no such item exists, so the check below fails the test instead of
    // crashing it.
    QCPItemText *label = itemsOf<QCPItemText>(*p).value(0);
    QCPItemLine *arrow = itemsOf<QCPItemLine>(*p).value(0);
    QVERIFY(label && arrow);
    // A new tag: white box, blue border.
    QCOMPARE(label->brush().color(), QColor(Qt::white));
    QCOMPARE(label->pen().color(), QColor(Qt::blue));

    // The setters take effect on the items at once, with no replot, and the one pen reaches both
    // the label's border and the arrow.
    tag.setPen(QPen(Qt::red));
    tag.setBrush(QBrush(Qt::black));
    tag.setText(QStringLiteral("1.23456"));
    QCOMPARE(label->pen().color(), QColor(Qt::red));
    QCOMPARE(arrow->pen().color(), QColor(Qt::red));
    QCOMPARE(label->brush().color(), QColor(Qt::black));
    QCOMPARE(label->text(), QStringLiteral("1.23456"));
}

void tst_AxisTag::removingTheTagTakesItsItemsOffThePlot()
{
    QCustomPlot plot;
    auto *other = new QCPItemText(&plot);
    auto tag = std::make_unique<AxisTag>(plot.yAxis2);
    // The tag's three items come after the unrelated text item, which must be the only one left
    // once the tag is destroyed.
    QCOMPARE(plot.itemCount(), 4); // tracer, arrow, label and the other item
    tag.reset();
    QCOMPARE(plot.itemCount(), 1);
    QCOMPARE(plot.item(0), other);
}

void tst_AxisTag::aPlotThatGoesFirstTakesTheTagWithIt()
{
    auto plot = std::make_unique<QCustomPlot>();
    // QPointer turns null when the tag is deleted, which shows that destroying the plot also
    // destroyed the tag.
    QPointer<AxisTag> tag = new AxisTag(plot->yAxis2);
    plot.reset(); // the items go first, then the axis with its tag
    QVERIFY(tag.isNull());

    // A tag whose items someone else removed still goes quietly.
    QCustomPlot second;
    auto *lonely = new AxisTag(second.yAxis2);
    // The tag's items are deleted here before the tag itself, so deleting the tag afterwards must
    // not try to remove them a second time.
    second.clearItems();
    delete lonely;
    QCOMPARE(second.itemCount(), 0);
}

QTEST_MAIN(tst_AxisTag)
#include "tst_axistag.moc"
