// The chart window's construction, panes, candle data, timeframe change and
// saved state.

#include "symbolchartwidget.h"

#include "axistag.h"
#include "chartmanager.h"
#include "chartperiod.h"
#include "mydatetimeticker.h"

#include <QAction>
#include <QDateTime>
#include <QDebug>
#include <QLabel>
#include <QSettings>
#include <QTimer>

namespace {

// Bar widths in view after every history load and every new bar.
constexpr int kVisibleBars = 125;
constexpr double kCandleWidth = 0.6;
constexpr int kSubPaneMaxHeight = 100;
constexpr int kSubPaneTicks = 3;
constexpr int kAxisFontPoints = 8;
// The price axis keeps room for this text, so that every pane lines up.
const char *const kPriceAxisWidthText = "000000000";
const char *const kTimeLabelFormat = "dd MMM HH:mm";
// Room one time label needs, and the axis's own width beside the plot: five
// labels fit from about 600 pixels on.
constexpr int kTimeLabelSpacingPx = 110;
constexpr int kPriceAxisWidthPx = 60;
constexpr int kMostTimeTicks = 5;
const char *const kObjectCounterKey = "%1_objects";

// The platform settings that keep the object counter of each symbol.
QSettings objectCounterSettings()
{
    return QSettings(QStringLiteral("Brovane"), QStringLiteral("Client"));
}

enum class LineKind { Line, Bars, Impulse, Dots };

struct LineSpec
{
    const char *name;
    QColor pen;
    LineKind kind = LineKind::Line;
    // Whether the pane's value axis is fitted to it (the MACD histogram is not).
    bool fitted = true;
};

struct PaneSpec
{
    const char *name;
    QVector<LineSpec> lines;
};

// Toolkit colours the indicator lines are drawn in.
const QColor kRed(Qt::red);
const QColor kGreen(Qt::green);
const QColor kBlue(Qt::blue);
const QColor kYellow(Qt::yellow);
const QColor kGray(Qt::gray);
const QColor kDarkGreen(Qt::darkGreen);
const QColor kDarkBlue(Qt::darkBlue);

// The indicator sub-panes in creation order; a single-line pane names its line
// after itself.
const QVector<PaneSpec> &subPanes()
{
    static const QVector<PaneSpec> panes = {
        { "Adx", { { "adx", kRed }, { "pdi", kGreen }, { "mdi", kYellow } } },
        { "CommodityChannelIndex", { { "CommodityChannelIndex", kBlue } } },
        { "MACD", { { "MACD", kGray, LineKind::Bars, false }, { "signal", kRed } } },
        { "Momentum", { { "Momentum", kGreen } } },
        { "RSI", { { "RSI", kGreen } } },
        { "StandardDeviation", { { "StandardDeviation", kGreen } } },
        { "ForceIndex", { { "ForceIndex", kBlue } } },
        { "WilliamsPercentRange", { { "WilliamsPercentRange", kBlue } } },
        { "AverageTrueRange", { { "AverageTrueRange", kBlue } } },
        { "DeMarker", { { "DeMarker", kBlue } } },
        { "AccumulationDistribution", { { "AccumulationDistribution", kDarkGreen } } },
        { "OnBalanceVolume", { { "OnBalanceVolume", kDarkBlue } } },
        { "MoneyFlowIndex", { { "MoneyFlowIndex", kBlue } } },
        { "RelativeVigorIndex", { { "rvi1", kRed }, { "rvi2", kGreen } } },
        { "BearsPower", { { "BearsPower", kGray, LineKind::Impulse } } },
        { "BullsPower", { { "BullsPower", kGreen, LineKind::Impulse } } },
    };
    return panes;
}

// Overlays on the price pane, hidden until switched on.
const QVector<LineSpec> &overlays()
{
    static const QVector<LineSpec> lines = {
        { "ml", kRed },    { "tl", kGreen },   { "bl", kBlue },  { "MovingAverage", kGreen },
        { "ParabolicSAR", kGreen, LineKind::Dots }, { "lower", kRed }, { "upper", kBlue },
        { "jaws", kGreen }, { "teeth", kRed }, { "lips", kBlue },
    };
    return lines;
}

const char *const kOverlaySwitches[] = { "MovingAverage", "ParabolicSAR", "Envelopes", "Alligator" };

QCPAbstractPlottable *makeLine(const LineSpec &spec, QCPAxis *keyAxis, QCPAxis *valueAxis)
{
    if (spec.kind == LineKind::Bars) {
        auto *bars = new QCPBars(keyAxis, valueAxis);
        bars->setName(QLatin1String(spec.name));
        bars->setPen(QPen(spec.pen));
        bars->setBrush(QBrush(spec.pen));
        return bars;
    }
    auto *graph = new QCPGraph(keyAxis, valueAxis);
    graph->setName(QLatin1String(spec.name));
    graph->setPen(QPen(spec.pen));
    if (spec.kind == LineKind::Impulse) {
        graph->setLineStyle(QCPGraph::lsImpulse);
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 6));
    } else if (spec.kind == LineKind::Dots) {
        graph->setLineStyle(QCPGraph::lsNone);
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, spec.pen, spec.pen, 8));
    }
    return graph;
}

} // namespace

SymbolChartWidget::SymbolChartWidget(ChartManager *chartManager, const QString &symbol, int period,
                                     QWidget *parent)
    : QCustomPlot(parent)
    , m_chartManager(chartManager)
    , m_symbol(symbol)
    , m_period(ChartPeriod::checked(period))
    , m_barsPeriod(m_period)
{
    const ChartColors defaults = defaultChartColors();
    m_backgroundColor = defaults.at(BackgroundColor);
    m_axisColor = defaults.at(AxisColor);
    m_objectColor = defaults.at(ObjectColor);
    m_bullCandleColor = defaults.at(BullCandleColor);
    m_bearCandleColor = defaults.at(BearCandleColor);
    m_gridColor = defaults.at(GridColor);
    m_bullOutlineColor = defaults.at(BullOutlineColor);
    m_bearOutlineColor = defaults.at(BearOutlineColor);

    QPixmap icon(1, 1);
    icon.fill(Qt::transparent);
    setWindowIcon(QIcon(icon));

    m_objectCounter = objectCounterSettings().value(QString::fromLatin1(kObjectCounterKey).arg(m_symbol), 0).toInt();

    const QString periodLabel = ChartPeriod::label(m_period);
    setWindowTitle(QStringLiteral("%1, %2").arg(m_symbol, periodLabel));

    m_drawTimer = new QTimer(this);
    connect(m_drawTimer, &QTimer::timeout, this, &SymbolChartWidget::onDrawTimer);
    m_drawTimer->start(kDrawIntervalMs);

    setupChart();

    // The symbol is the server's: shown as it is, never rendered as markup,
    // which could make Qt load files it names or lay out tables without end.
    m_titleLabel = new QLabel(this);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setText(titleText(periodLabel));
    m_titleLabel->setStyleSheet(captionStyleSheet());
    m_titleLabel->adjustSize();
    m_indicatorLabel = new QLabel(this);
    m_indicatorLabel->setTextFormat(Qt::PlainText);
    m_indicatorLabel->setStyleSheet(captionStyleSheet());
    m_indicatorLabel->setGeometry(10, 50, 110, 15);

    createOneClickStrip();
    buildContextMenu();

    if (m_chartManager) {
        connect(m_chartManager, &ChartManager::readyChartHistory, this, &SymbolChartWidget::onReadyChartHistory,
                Qt::QueuedConnection);
        m_chartManager->chartOpened(m_symbol, m_period);
        loadChartData();
    }

    setMouseTracking(true);
    loadIndicatorSettings();

    axisRect()->setRangeDrag(Qt::Horizontal);
    axisRect()->setRangeDragAxes(xAxis, nullptr);
    axisRect()->setRangeZoom(Qt::Horizontal);
    axisRect()->setRangeZoomAxes(xAxis, nullptr);
    setInteraction(QCP::iRangeDrag, true);
}

SymbolChartWidget::~SymbolChartWidget()
{
    if (m_chartManager) {
        saveChartState();
        m_chartManager->chartClosed(m_symbol, m_period);
    }
}

QSize SymbolChartWidget::sizeHint() const
{
    return QSize(800, 600);
}

QString SymbolChartWidget::titleText(const QString &periodLabel) const
{
    return QStringLiteral("Chart: %1 Time Frame: %2").arg(m_symbol, periodLabel);
}

QString SymbolChartWidget::captionStyleSheet() const
{
    return QStringLiteral("QLabel { color: %1; font-size: 12px}").arg(m_axisColor.name(QColor::HexArgb));
}

void SymbolChartWidget::setupChart()
{
    // The legend is never shown, yet every replot would lay out the text of
    // each of its items: keep the plottables out of it.
    setAutoAddPlottableToLegend(false);
    // Sub-panes and overlay switches stay outside the layout until an
    // indicator places its pane.
    for (const PaneSpec &spec : subPanes()) {
        auto *pane = new QCPAxisRect(this);
        pane->setVisible(false);
        m_panes.insert(QLatin1String(spec.name), pane);
        m_paneOrder.append(pane);
    }
    for (const char *name : kOverlaySwitches) {
        auto *onOff = new QCPAxisRect(this);
        for (QCPAxis *axis : onOff->axes())
            axis->setVisible(false);
        m_overlaySwitches.insert(QLatin1String(name), onOff);
    }

    plotLayout()->setFillOrder(QCPLayoutGrid::foRowsFirst);
    plotLayout()->setRowSpacing(0);
    plotLayout()->setColumnSpacing(0);

    connect(xAxis, SIGNAL(rangeChanged(QCPRange)), this, SLOT(rescaleYAxis(QCPRange)));
    for (QCPAxisRect *pane : qAsConst(m_paneOrder))
        connect(pane->axis(QCPAxis::atBottom), SIGNAL(rangeChanged(QCPRange)), this, SLOT(rescaleYAxis(QCPRange)));
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);

    QCPAxisRect *pricePane = axisRect();
    const int priceAxisWidth =
        QFontMetrics(yAxis->tickLabelFont()).horizontalAdvance(QLatin1String(kPriceAxisWidthText));
    pricePane->setAutoMargins(QCP::msLeft | QCP::msTop | QCP::msBottom);
    pricePane->setMargins(QMargins(0, 0, priceAxisWidth, 0));
    setBackground(QBrush(m_backgroundColor));

    QFont axisFont = xAxis->tickLabelFont();
    axisFont.setPointSize(kAxisFontPoints);
    xAxis->setTickLabelFont(axisFont);
    yAxis2->setTickLabelFont(axisFont);

    const QPen axisPen(m_axisColor);
    yAxis2->setVisible(true);
    yAxis2->setTickLabels(true);
    yAxis2->grid()->setVisible(true);
    QPen gridPen = yAxis2->grid()->pen();
    gridPen.setColor(m_gridColor);
    yAxis2->grid()->setPen(gridPen);
    yAxis2->setBasePen(axisPen);
    yAxis2->setTickPen(axisPen);
    yAxis2->setSubTicks(false);
    yAxis2->setTickLabelColor(m_axisColor);
    yAxis->setVisible(false);
    xAxis->grid()->setPen(gridPen);
    xAxis->setTickLabelColor(m_axisColor);
    xAxis->setBasePen(axisPen);
    xAxis->setTickPen(axisPen);

    // The panes' value labels in the price axis's font: a tiled chart keeps
    // room for the candles beside them.
    m_labelHeight = QFontMetrics(axisFont).height();
    for (QCPAxisRect *pane : qAsConst(m_paneOrder)) {
        pane->setAutoMargins(QCP::msLeft | QCP::msTop | QCP::msBottom);
        pane->setMargins(pricePane->margins());
        pane->axis(QCPAxis::atLeft)->setVisible(false);
        pane->axis(QCPAxis::atBottom)->setVisible(false);
        QCPAxis *valueAxis = pane->axis(QCPAxis::atRight);
        valueAxis->setVisible(true);
        valueAxis->grid()->setVisible(true);
        valueAxis->setTickLabelColor(m_axisColor);
        valueAxis->setTickLabelFont(axisFont);
        valueAxis->setBasePen(axisPen);
        valueAxis->ticker()->setTickCount(kSubPaneTicks);
        // At least one value label high (fitPanes lets it give way to the
        // candles), with half a label above and below it for the labels at
        // its edges, less than the library's own 50 and 15 pixels.
        pane->setMinimumSize(0, m_labelHeight);
        QMargins around = pane->minimumMargins();
        around.setTop(m_labelHeight / 2);
        around.setBottom(m_labelHeight / 2);
        pane->setMinimumMargins(around);
        pane->setMaximumSize(QWIDGETSIZE_MAX, kSubPaneMaxHeight);
    }
    // Every layout shares the chart out anew: the candles' third first.
    connect(this, &QCustomPlot::afterLayout, this, &SymbolChartWidget::fitPanes);

    m_candles = new QCPFinancial(xAxis, yAxis2);
    m_candles->setName(QStringLiteral("Candlestick"));
    m_candles->setChartStyle(QCPFinancial::csCandlestick);
    m_candles->setWidthType(QCPFinancial::wtPlotCoords);
    m_candles->setWidth(kCandleWidth);
    m_candles->setTwoColored(true);
    m_candles->setBrushPositive(QBrush(m_bullCandleColor));
    m_candles->setBrushNegative(QBrush(m_bearCandleColor));
    m_candles->setPenPositive(QPen(m_bullOutlineColor, 1));
    m_candles->setPenNegative(QPen(m_bearOutlineColor, 1));

    m_priceTag = new AxisTag(yAxis2);
    m_priceTag->setPen(QPen(Qt::white));
    // Until the first price: the label's own text over a made-up axis
    // otherwise.
    m_priceTag->setVisible(false);

    for (const LineSpec &spec : overlays()) {
        QCPAbstractPlottable *line = makeLine(spec, xAxis, yAxis2);
        line->setVisible(false);
        m_lines.insert(QLatin1String(spec.name), line);
    }
    for (const PaneSpec &spec : subPanes()) {
        QCPAxisRect *pane = m_panes.value(QLatin1String(spec.name));
        for (const LineSpec &lineSpec : spec.lines) {
            QCPAbstractPlottable *line =
                makeLine(lineSpec, pane->axis(QCPAxis::atBottom), pane->axis(QCPAxis::atRight));
            m_lines.insert(QLatin1String(lineSpec.name), line);
            if (lineSpec.fitted)
                m_fittedLines[pane].append(static_cast<QCPGraph *>(line));
        }
    }
}

void SymbolChartWidget::setChartStyle(int style)
{
    if (style != QCPFinancial::csOhlc && style != QCPFinancial::csCandlestick) {
        qWarning() << "Unknown chart style" << style;
        return;
    }
    m_candles->setChartStyle(QCPFinancial::ChartStyle(style));
    replot(rpQueuedReplot);
}

void SymbolChartWidget::setOneClickTradingEnabled(bool enabled)
{
    m_oneClickEnabled = enabled;
    if (m_oneClickAction)
        m_oneClickAction->setChecked(enabled);
    showOneClickStrip(enabled);
}

void SymbolChartWidget::setCandleStickData(QVector<CandleStick> data)
{
    m_key.clear();
    m_open.clear();
    m_high.clear();
    m_low.clear();
    m_close.clear();
    m_key.reserve(data.size());
    m_open.reserve(data.size());
    m_high.reserve(data.size());
    m_low.reserve(data.size());
    m_close.reserve(data.size());

    m_ticker.reset(new MyDateTimeTicker);
    m_ticker->setDateTimeFormat(QLatin1String(kTimeLabelFormat));
    m_ticker->setAxis(xAxis);
    for (int i = 0; i < data.size(); ++i) {
        const CandleStick &bar = data.at(i);
        m_key.append(i);
        m_open.append(bar.open);
        m_high.append(bar.high);
        m_low.append(bar.low);
        m_close.append(bar.close);
        m_ticker->appendTimestamp(double(bar.timestamp));
    }
    if (!data.isEmpty()) {
        const CandleStick &newest = data.constLast();
        m_lastIndex = data.size() - 1;
        m_lastBarTime = newest.timestamp;
        m_liveOpen = newest.open;
        m_liveHigh = newest.high;
        m_liveLow = newest.low;
        m_liveClose = newest.close;
    }
    m_liveFromTicks = false;
    m_barsPeriod = m_period;
    xAxis->setTicker(m_ticker);
    fitTimeTicks();
    xAxis->setTickLabelRotation(0);
    xAxis->setTickLabelPadding(4);
    m_candles->setData(m_key, m_open, m_high, m_low, m_close, true);

    clearIndicatorResults();
    updateIndicators();

    if (!data.isEmpty()) {
        const double upper = qMax(data.size(), kVisibleBars);
        const QCPRange view(upper - kVisibleBars, upper);
        xAxis->setRange(view);
        for (QCPAxisRect *pane : qAsConst(m_paneOrder))
            pane->axis(QCPAxis::atBottom)->setRange(view);
        showPriceTag(m_liveClose, m_liveClose < m_liveOpen);
    } else {
        m_priceTag->setVisible(false);
    }
    // The view may not have moved while the prices did.
    rescaleYAxis(xAxis->range());
}

void SymbolChartWidget::loadChartData()
{
    if (!m_chartManager) {
        qWarning() << "Chart manager is null.";
        return;
    }
    m_accountGeneration = m_chartManager->accountGeneration();
    const QVector<CandleStick> cached = m_chartManager->candleSticks(m_symbol, m_period);
    if (cached.isEmpty()) {
        // The plot keeps what it shows until the reply comes.
        m_chartManager->requestChartHistory(
            m_symbol, m_period, ChartPeriod::historyStart(QDateTime::currentSecsSinceEpoch(), m_period), -1);
    } else {
        if (cached.constLast().timestamp > 0)
            m_chartManager->requestChartHistory(m_symbol, m_period, cached.constLast().timestamp, -1);
        // Reloaded at an automatic re-login in the middle of a bar: the next
        // tick would open it again at its price.
        QVector<CandleStick> bars = cached;
        const bool kept = keepBarInProgress(&bars);
        setCandleStickData(bars);
        m_liveFromTicks = kept;
    }

    const ChartColors colors = m_chartManager->chartColors(m_symbol, m_period);
    setBackgroundColor(colors.at(BackgroundColor));
    setAxisColor(colors.at(AxisColor));
    setObjectColor(colors.at(ObjectColor));
    setBullCandleColor(colors.at(BullCandleColor));
    setBearCandleColor(colors.at(BearCandleColor));
    setGridColor(colors.at(GridColor));
    setBullOutlineColor(colors.at(BullOutlineColor));
    setBearOutlineColor(colors.at(BearOutlineColor));
}

void SymbolChartWidget::onReadyChartHistory(QString symbol, int period)
{
    if (symbol != m_symbol || period != m_period || !m_chartManager)
        return;
    QVector<CandleStick> bars = m_chartManager->candleSticks(m_symbol, m_period);
    const bool kept = keepBarInProgress(&bars);
    setCandleStickData(bars);
    m_liveFromTicks = kept;
    if (!m_objectsLoaded.contains(m_period))
        rebuildSavedObjects();
}

bool SymbolChartWidget::keepBarInProgress(QVector<CandleStick> *bars) const
{
    // The plot's bars of the period left, or only a copy of the history's.
    if (bars->isEmpty() || !m_liveFromTicks || m_barsPeriod != m_period || m_candles->data()->isEmpty())
        return false;
    const CandleStick live{ m_lastBarTime, m_liveOpen, m_liveHigh, m_liveLow, m_liveClose };
    const qint64 liveSlot = ChartPeriod::slot(m_lastBarTime, m_period);
    const qint64 newestSlot = ChartPeriod::slot(bars->constLast().timestamp, m_period);
    // Newer than any the cache holds: the next tick would otherwise open it
    // again at its price, and its open, high and low so far would be lost.
    if (liveSlot > newestSlot) {
        bars->append(live);
        return true;
    }
    // The server built its bar of the period before it ended, and the ticks
    // may have begun after the period did: each saw part of it.
    if (liveSlot == newestSlot) {
        bars->last() = joinedCandle(bars->constLast(), live);
        return true;
    }
    return false;
}

void SymbolChartWidget::onTimeframeChanged(QAction *timeframe_action)
{
    if (!timeframe_action) {
        qWarning() << "Null timeframe action.";
        return;
    }
    const QString label = timeframe_action->text();
    if (label.isEmpty()) {
        qWarning() << "Empty action label.";
        return;
    }
    setWindowTitle(QStringLiteral("%1, %2").arg(m_symbol, label));
    m_titleLabel->setText(titleText(label));
    m_titleLabel->adjustSize();
    for (QAction *action : qAsConst(m_timeframeActions))
        action->setChecked(false);
    timeframe_action->setChecked(true);

    const int period = ChartPeriod::fromLabel(label);
    if (period == 0) {
        qWarning() << "Invalid timeframe action label: " << label;
    } else if (period != m_period) {
        saveChartState();
        if (m_chartManager)
            m_chartManager->chartClosed(m_symbol, m_period);
        m_period = period;
        if (m_chartManager)
            m_chartManager->chartOpened(m_symbol, m_period);
        showObjectsOfCurrentPeriod();
        emit timeframeChanged(period);
        loadChartData();
    }
    QTimer::singleShot(500, this, [this] { loadTradeLines(); });
}

void SymbolChartWidget::saveChartState()
{
    if (!m_chartManager)
        return;
    // Loaded for an account that is no longer logged in: its drawings must not
    // land in the next account's files.
    if (m_chartManager->accountGeneration() != m_accountGeneration) {
        qWarning() << "Chart state of" << m_symbol << "not saved: the account changed since it was loaded";
        return;
    }
    // Another chart of the symbol may have numbered further: the counter
    // never goes back, so numbers are never handed out twice.
    QSettings counters = objectCounterSettings();
    const QString counterKey = QString::fromLatin1(kObjectCounterKey).arg(m_symbol);
    counters.setValue(counterKey, qMax(counters.value(counterKey, 0).toInt(), m_objectCounter));

    m_chartManager->setChartColors(m_symbol, m_period, chartColors(), false);
    if (m_objectsLoaded.contains(m_period)) {
        m_chartManager->setChartObjects(m_symbol, m_period, objectRecords(), false);
        m_chartManager->setChartTags(m_symbol, m_period, objectTagValues(), false);
    }
    m_chartManager->saveChartSettings(m_symbol, m_period);
}

void SymbolChartWidget::fitTimeTicks()
{
    // Tiled charts are narrow: fewer labels rather than labels written over
    // each other.
    if (m_ticker)
        m_ticker->setTickCount(qBound(2, (width() - kPriceAxisWidthPx) / kTimeLabelSpacingPx, kMostTimeTicks));
}
