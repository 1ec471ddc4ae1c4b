// The drawing tools: the mouse turns into horizontal, vertical and trend
// lines, Fibonacci retracements, a crosshair that follows the pointer and a
// right-button stretch of the price axis. Finished drawings are the chart's
// objects, numbered per symbol and kept per period; the object list shows
// and deletes them.

#include "symbolchartwidget.h"

#include "axistag.h"
#include "chartobjectlistdialog.h"
#include "numberformat.h"
#include "plainmessagebox.h"

#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <climits>
#include <cmath>

namespace {

// Every mouse event is traced here; off unless a developer switches it on
// (QT_LOGGING_RULES="quolbin.chart.mouse.debug=true").
Q_LOGGING_CATEGORY(lcMouse, "quolbin.chart.mouse", QtInfoMsg)

// A trend line starts this far above its first point until the pointer moves.
constexpr double kTrendLineRise = 1.0;
constexpr double kStretchPerPixel = 0.01;
constexpr double kMinStretch = 0.5;
constexpr double kMaxStretch = 2.0;
constexpr double kMinPriceRange = 0.001;
constexpr double kMaxPriceRange = 1000000;
constexpr double kFibonacciLevels[] = { 0, 23.6, 38.2, 50, 61.8, 100 };
constexpr int kLevelDigits = 6;

const char *const kHorizontalLineName = "Horizontal Line %1";
const char *const kVerticalLineName = "Vertical Line %1";
const char *const kTrendLineName = "Trend Line %1";
const char *const kFibonacciLineName = "Fibonacci %1 (%2%)";
const char *const kFibonacciLabelName = "Fibonacci Label %1 (%2%)";

const QColor kFibonacciColor(Qt::yellow);
const QColor kCrosshairColor(Qt::gray);
const QColor kCrosshairTagColor(Qt::red);

// The first click of a retracement, waiting for the second. One for the
// program, since the tool is armed in every chart at once; it belongs to the
// chart it was made on, so a click on another chart starts over.
struct FibonacciClick
{
    QPointer<SymbolChartWidget> chart;
    double key = 0;
    double price = 0;
};
FibonacciClick fibonacciClick;

bool firstFibonacciClickOn(const SymbolChartWidget *chart)
{
    return fibonacciClick.chart && fibonacciClick.chart == chart;
}

} // namespace

QPointF SymbolChartWidget::pointerCoords(const QPoint &pixel) const
{
    return QPointF(xAxis->pixelToCoord(pixel.x()), yAxis2->pixelToCoord(pixel.y()));
}

int SymbolChartWidget::nextObjectNumber()
{
    // Numbers of deleted objects are not handed out again, and numbers that
    // saved objects already carry are skipped.
    const auto taken = [this](int number) {
        for (const QMap<int, QCPAbstractItem *> &objects : qAsConst(m_objects)) {
            if (objects.contains(number))
                return true;
        }
        return false;
    };
    do {
        m_objectCounter = m_objectCounter <= 0 || m_objectCounter == INT_MAX ? 1 : m_objectCounter + 1;
    } while (taken(m_objectCounter));
    return m_objectCounter;
}

int SymbolChartWidget::registerObject(QCPAbstractItem *item, const QString &nameFormat)
{
    const int number = nextObjectNumber();
    m_objects[m_period].insert(number, item);
    m_objectNames.insert(item, nameFormat.arg(number));
    return number;
}

AxisTag *SymbolChartWidget::makeObjectTag(double price, const QBrush &brush)
{
    auto *tag = new AxisTag(yAxis2);
    tag->setPen(Qt::NoPen);
    tag->setBrush(brush);
    tag->setText(NumberFormat::price(price, m_digits));
    tag->updatePosition(price);
    return tag;
}

QCPItemStraightLine *SymbolChartWidget::makeStraightLine(const QPen &pen)
{
    auto *line = new QCPItemStraightLine(this);
    line->setPen(pen);
    return line;
}

void SymbolChartWidget::mousePressEvent(QMouseEvent *event)
{
    qCDebug(lcMouse) << "mouse press: " << event->button() << ' ' << event->pos();
    // A line is being drawn or the crosshair is shown: its release ends it.
    if (m_currentItem)
        return;
    m_drawTimer->stop();

    const QPointF coords = pointerCoords(event->pos());
    // The tools draw with the left button; the right one opens the menu. A
    // plot not laid out yet has no coordinates to draw at.
    const bool drawing = event->button() == Qt::LeftButton && std::isfinite(coords.x()) && std::isfinite(coords.y());
    const int bar = barIndex(coords.x());
    const double price = coords.y();
    const QPen pen(m_objectColor, 1);
    switch (drawState) {
    case NoTool:
        if (event->button() == Qt::RightButton) {
            drawState = StretchingPriceAxis;
            m_scaleAnchor = event->pos();
            return;
        }
        break;
    case HorizontalLineTool:
        if (!drawing)
            break;
        {
            QCPItemStraightLine *line = makeStraightLine(pen);
            placeStraightLine(line, 0, price, bar, price, true);
            m_currentItem = line;
            const int number = registerObject(line, QLatin1String(kHorizontalLineName));
            m_currentTag = makeObjectTag(price, QBrush(m_objectColor));
            m_objectTags[m_period].insert(number, m_currentTag);
        }
        return;
    case VerticalLineTool:
        if (!drawing)
            break;
        {
            QCPItemStraightLine *line = makeStraightLine(pen);
            placeStraightLine(line, bar, 0, bar, price, false);
            m_currentItem = line;
            registerObject(line, QLatin1String(kVerticalLineName));
        }
        return;
    case TrendLineTool:
        if (!drawing)
            break;
        {
            auto *line = new QCPItemLine(this);
            line->setPen(pen);
            line->start->setAxes(xAxis, yAxis2);
            line->end->setAxes(xAxis, yAxis2);
            line->start->setCoords(bar, price);
            line->end->setCoords(bar, price + kTrendLineRise);
            m_currentItem = line;
            registerObject(line, QLatin1String(kTrendLineName));
        }
        return;
    case FibonacciTool:
        if (!drawing)
            break;
        pressFibonacci(coords);
        return;
    default:
        break;
    }
    QCustomPlot::mousePressEvent(event);
}

void SymbolChartWidget::mouseMoveEvent(QMouseEvent *event)
{
    qCDebug(lcMouse) << "mouse move: " << event->buttons() << ' ' << event->pos();
    if (drawState == StretchingPriceAxis && (event->buttons() & Qt::RightButton)) {
        stretchPriceAxis(event->pos());
        return;
    }
    if (!m_currentItem) {
        QCustomPlot::mouseMoveEvent(event);
        return;
    }
    showIndicatorTooltips(event);

    const QPointF coords = pointerCoords(event->pos());
    if (!std::isfinite(coords.x()) || !std::isfinite(coords.y()))
        return;
    const int bar = barIndex(coords.x());
    const double price = coords.y();
    switch (drawState) {
    case HorizontalLineTool:
    case CrosshairTool:
        if (auto *line = qobject_cast<QCPItemStraightLine *>(m_currentItem))
            placeStraightLine(line, 0, price, bar, price, true);
        if (m_currentTag) {
            m_currentTag->setText(NumberFormat::price(price, m_digits));
            m_currentTag->updatePosition(price);
        }
        if (m_crosshairVerticalLine)
            placeStraightLine(m_crosshairVerticalLine, bar, 0, bar, price, false);
        break;
    case VerticalLineTool:
        if (auto *line = qobject_cast<QCPItemStraightLine *>(m_currentItem))
            placeStraightLine(line, bar, 0, bar, price, false);
        break;
    case TrendLineTool:
        if (auto *line = qobject_cast<QCPItemLine *>(m_currentItem)) {
            line->end->setCoords(bar, price);
            qCDebug(lcMouse) << bar << ", " << price;
        }
        break;
    default:
        QCustomPlot::mouseMoveEvent(event);
        return;
    }
    replot(rpRefreshHint);
}

void SymbolChartWidget::mouseReleaseEvent(QMouseEvent *event)
{
    qCDebug(lcMouse) << "mouse release: " << event->button() << ' ' << event->pos();
    if (drawState == StretchingPriceAxis && event->button() == Qt::RightButton) {
        drawState = NoTool;
        m_drawTimer->start(kDrawIntervalMs);
        return;
    }
    // The release of a retracement's first click keeps the tool armed for
    // the second, wherever the platform delivers it.
    if (drawState == FibonacciTool && firstFibonacciClickOn(this)) {
        m_drawTimer->start(kDrawIntervalMs);
        return;
    }
    endTool();
    QCustomPlot::mouseReleaseEvent(event);
    emit drawStateFinished();
}

void SymbolChartWidget::endTool()
{
    removeCrosshair();
    // A line being drawn stays on the plot as an object, its tag with it.
    m_currentItem = nullptr;
    m_currentTag = nullptr;
    drawState = NoTool;
    m_drawTimer->start(kDrawIntervalMs);
}

void SymbolChartWidget::removeCrosshair()
{
    if (!m_crosshairVerticalLine)
        return;
    removeItem(m_crosshairVerticalLine);
    removeItem(m_currentItem);
    delete m_currentTag;
    m_crosshairVerticalLine = nullptr;
    m_currentItem = nullptr;
    m_currentTag = nullptr;
    replot(rpQueuedReplot);
}

void SymbolChartWidget::startCrosshair()
{
    if (drawState != CrosshairTool)
        return;
    removeCrosshair();
    const QPointF coords = pointerCoords(QPoint(width() / 2, height() / 2));
    if (!std::isfinite(coords.x()) || !std::isfinite(coords.y()))
        return; // not laid out yet
    const int bar = barIndex(coords.x());
    const double price = coords.y();
    const QPen pen(kCrosshairColor, 1);

    QCPItemStraightLine *horizontal = makeStraightLine(pen);
    placeStraightLine(horizontal, 0, price, bar, price, true);
    m_currentItem = horizontal;
    m_currentTag = makeObjectTag(price, QBrush(kCrosshairTagColor));
    m_crosshairVerticalLine = makeStraightLine(pen);
    placeStraightLine(m_crosshairVerticalLine, bar, 0, bar, price, false);
    replot(rpRefreshHint);
}

void SymbolChartWidget::resetFibonacciClicks()
{
    fibonacciClick = FibonacciClick();
}

void SymbolChartWidget::pressFibonacci(const QPointF &coords)
{
    if (firstFibonacciClickOn(this)) {
        const FibonacciClick first = fibonacciClick;
        resetFibonacciClicks();
        drawFibonacciLevels(first.key, first.price, coords.x(), coords.y());
        return;
    }
    // A first click, also after a first click on another chart.
    fibonacciClick.chart = this;
    fibonacciClick.key = coords.x();
    fibonacciClick.price = coords.y();
    PlainMessageBox::information(this, tr("Draw Fibonacci Retracement"), tr("Now click on the lowest Candle."));
    // The press stopped the redraw; live prices go on while the second
    // click is awaited.
    m_drawTimer->start(kDrawIntervalMs);
}

void SymbolChartWidget::drawFibonacciLevels(double firstKey, double firstPrice, double secondKey,
                                            double secondPrice)
{
    const QPen pen(kFibonacciColor, 1);
    for (double level : kFibonacciLevels) {
        // 0 % at the second click, 100 % at the first.
        const double price = secondPrice + level / 100 * (firstPrice - secondPrice);
        const QString percent = QString::number(level, 'g', kLevelDigits);

        QCPItemStraightLine *line = makeStraightLine(pen);
        placeStraightLine(line, firstKey, price, secondKey, price, true);
        registerObject(line, QString::fromLatin1(kFibonacciLineName).arg(QStringLiteral("%1"), percent));

        auto *label = new QCPItemText(this);
        label->position->setAxes(xAxis, yAxis2);
        label->position->setCoords(secondKey, price);
        label->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setColor(kFibonacciColor);
        label->setText(QStringLiteral("%1%").arg(percent));
        registerObject(label, QString::fromLatin1(kFibonacciLabelName).arg(QStringLiteral("%1"), percent));
    }
    replot(rpRefreshHint);
}

void SymbolChartWidget::stretchPriceAxis(const QPoint &pos)
{
    const double factor =
        qBound(kMinStretch, (pos.y() - m_scaleAnchor.y()) * kStretchPerPixel + 1.0, kMaxStretch);
    const QCPRange range = yAxis2->range();
    const double size = factor * range.size();
    if (size > kMinPriceRange && size < kMaxPriceRange) {
        const double centre = range.center();
        yAxis2->setRange(centre - size / 2, centre + size / 2);
    }
    m_scaleAnchor = pos;
    replot(rpRefreshHint);
}

QMap<QCPAbstractItem *, QString> SymbolChartWidget::objectNames() const
{
    QMap<QCPAbstractItem *, QString> names;
    const auto objects = m_objects.constFind(m_period);
    if (objects == m_objects.constEnd() || objects->isEmpty()) {
        qWarning() << "m_objects for period" << m_period << "is empty.";
        return names;
    }
    for (QCPAbstractItem *item : *objects)
        names.insert(item, m_objectNames.value(item));
    return names;
}

QList<QCPAbstractItem *> SymbolChartWidget::objectItems() const
{
    return m_objects.value(m_period).values();
}

bool SymbolChartWidget::removeObject(QCPAbstractItem *item)
{
    if (!item)
        return false;
    // Found by its address only: the item is not touched unless it is one.
    const auto objects = m_objects.find(m_period);
    if (objects == m_objects.end())
        return false;
    // Object numbers start at 1.
    const int number = objects->key(item, 0);
    if (number == 0)
        return false;
    if (item == m_currentItem)
        endTool();
    removeItem(item);
    objects->remove(number);
    const auto tags = m_objectTags.find(m_period);
    if (tags != m_objectTags.end())
        delete tags->take(number);
    m_objectNames.remove(item);
    replot(rpQueuedReplot);
    return true;
}

void SymbolChartWidget::showObjectList()
{
    // On the heap: the chart may be closed under the modal dialog, taking
    // its children with it.
    QPointer<ChartObjectListDialog> dialog = new ChartObjectListDialog(this);
    dialog->exec();
    delete dialog;
}
