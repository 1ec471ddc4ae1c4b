#include "symbolchartwidget.h"

#include "chartmanager.h"

#include <QDateTime>
#include <QDebug>

namespace {
// How far back a chart asks for bars when it has none: 300 bars of its period.
constexpr int kInitialBars = 300;
}

SymbolChartWidget::SymbolChartWidget(ChartManager *manager, const QString &symbol, int period, QWidget *parent)
    : QCustomPlot(parent)
    , manager(manager)
    , m_symbol(symbol)
    , m_period(period > 0 ? period : 1)
{
    setWindowTitle(QStringLiteral("%1").arg(symbol));
    candles = new QCPFinancial(xAxis, yAxis);
    candles->setChartStyle(QCPFinancial::csCandlestick);
    candles->setTwoColored(true);
    candles->setWidthType(QCPFinancial::wtPlotCoords);
    QSharedPointer<QCPAxisTickerDateTime> ticker(new QCPAxisTickerDateTime);
    ticker->setDateTimeFormat(QStringLiteral("dd MMM\nHH:mm"));
    ticker->setDateTimeSpec(Qt::UTC);
    xAxis->setTicker(ticker);
    yAxis->setVisible(false);
    yAxis2->setVisible(true);
    yAxis2->setTickLabels(true);
    connect(yAxis, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged),
            yAxis2, QOverload<const QCPRange &>::of(&QCPAxis::setRange));
    if (manager)
        connect(manager, &ChartManager::chartDataUpdated, this, &SymbolChartWidget::onChartDataUpdated);
    loadChartData();
}

void SymbolChartWidget::setPeriod(int period)
{
    if (period < 1 || period == m_period)
        return;
    m_period = period;
    loadChartData();
    emit timeframeChanged(period);
}

void SymbolChartWidget::setOneClickTradingEnabled(bool enabled)
{
    oneClickTrading = enabled;
    if (enabled)
        qDebug() << "SymbolChartWidget: one-click trading buttons are not built yet";
}

void SymbolChartWidget::loadChartData()
{
    if (!manager)
        return;
    const QVector<CandleStick> bars = manager->candles(m_symbol, m_period);
    if (bars.isEmpty()) {
        const qint64 from = QDateTime::currentSecsSinceEpoch() - qint64(kInitialBars) * m_period * 60;
        manager->requestHistory(m_symbol, m_period, from);
        return;
    }
    QVector<double> t, o, h, l, c;
    for (const CandleStick &bar : bars) {
        t << bar.timestamp;
        o << bar.open;
        h << bar.high;
        l << bar.low;
        c << bar.close;
    }
    candles->setData(t, o, h, l, c, true);
    candles->setWidth(m_period * 60 * 0.7);
    rescaleAxes();
    replot(QCustomPlot::rpQueuedReplot);
}

void SymbolChartWidget::onTick(const TickData &tick)
{
    if (tick.symbol != m_symbol || tick.timestamp == 0)
        return;
    m_lastTick = tick;
}

void SymbolChartWidget::setDrawState(int state)
{
    m_drawState = state;
    if (state != 0)
        qDebug() << "SymbolChartWidget: drawing tools are not built yet";
}

void SymbolChartWidget::setChartStyle(int style)
{
    m_chartStyle = style;
    candles->setChartStyle(style == 0 ? QCPFinancial::csOhlc : QCPFinancial::csCandlestick);
    replot(QCustomPlot::rpQueuedReplot);
}

void SymbolChartWidget::startCrosshair()
{
    qDebug() << "SymbolChartWidget: the crosshair is not built yet";
}

void SymbolChartWidget::onChartDataUpdated(QString symbol, int period)
{
    if (symbol == m_symbol && period == m_period)
        loadChartData();
}
