// The live last candle, the price tag, the 50 ms redraw and the fitting of
// every pane's value axis to what is in view.

#include "symbolchartwidget.h"

#include "axistag.h"
#include "chartmanager.h"
#include "chartperiod.h"
#include "mydatetimeticker.h"
#include "numberformat.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace {

// After a new bar the view shows the newest bars and one free unit.
constexpr double kBarsBeforeNewest = 124;
// A price outside the value axis widens it by this many points.
constexpr double kWidenPoints = 5;

const QColor kRisingTag(Qt::green);
const QColor kFallingTag(Qt::red);

// The smallest and largest finite value seen.
struct Extent
{
    double lower = std::numeric_limits<double>::infinity();
    double upper = -std::numeric_limits<double>::infinity();

    void add(double value)
    {
        if (!std::isfinite(value))
            return;
        lower = qMin(lower, value);
        upper = qMax(upper, value);
    }
    // The plotting library refuses an empty or inverted range.
    bool isRange() const { return lower < upper; }
};

// The fewest decimals, up to the most a price is shown with, that print
// the price as it is.
QString withItsDecimals(double price)
{
    QString text = NumberFormat::price(price, NumberFormat::kMaxDigits);
    if (!text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('e')))
        return text;
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace

void SymbolChartWidget::onTick(const TickData &tick)
{
    if (tick.symbol.isEmpty() || tick.timestamp == 0 || tick.symbol != m_symbol)
        return;
    m_lastTick = tick;
    const int digits = NumberFormat::displayDigits(tick.digits);
    if (digits != m_digits) {
        // Drawings read back before the first tick knew no digits.
        m_digits = digits;
        updateObjectTagTexts();
    }
    updateOneClickStrip(tick);

    if (m_candles->data()->isEmpty())
        return;
    const double price = tick.bid;
    if (!std::isfinite(price))
        return;
    // A server's clock that jumps for a moment: a bar opened that far ahead
    // would leave every later tick older than it, and the chart would stop.
    if (tick.timestamp > QDateTime::currentSecsSinceEpoch() + kMaxCandleSecondsAhead)
        return;
    // The bars on the plot may still be those of the period left; they, and
    // the bar handed to the cache, follow their own period, never the new one.
    const int period = m_barsPeriod;
    const qint64 tickSlot = ChartPeriod::slot(tick.timestamp, period);
    const qint64 barSlot = ChartPeriod::slot(m_lastBarTime, period);
    if (tickSlot < barSlot)
        return;

    if (tickSlot == barSlot) {
        // Keys stay as they are, so the data point may be changed in place.
        QCPFinancialData &live = *(m_candles->data()->end() - 1);
        if (price > m_liveHigh)
            live.high = m_liveHigh = price;
        if (price < m_liveLow)
            live.low = m_liveLow = price;
        live.close = m_liveClose = price;
        m_liveFromTicks = true;
    } else {
        // The finished bar's final prices, for the indicators and the cache.
        m_open.last() = m_liveOpen;
        m_high.last() = m_liveHigh;
        m_low.last() = m_liveLow;
        m_close.last() = m_liveClose;
        if (m_chartManager)
            m_chartManager->appendCandleStick(m_symbol, period, m_lastBarTime, m_liveOpen, m_liveHigh, m_liveLow,
                                              m_liveClose);

        ++m_lastIndex;
        m_candles->addData(double(m_lastIndex), price, price, price, price);
        m_key.append(double(m_lastIndex));
        m_open.append(price);
        m_high.append(price);
        m_low.append(price);
        m_close.append(price);
        updateIndicators();

        m_liveOpen = m_liveHigh = m_liveLow = m_liveClose = price;
        m_liveFromTicks = true;
        // Keyed as the server keys its bars, so that the next reply replaces
        // this bar instead of adding a second one.
        m_lastBarTime = ChartPeriod::barStart(tick.timestamp, period);
        if (m_ticker)
            m_ticker->appendTimestamp(double(m_lastBarTime));
        if (m_lastIndex != 0) {
            const double upper = qMax(double(m_lastIndex), kBarsBeforeNewest);
            xAxis->setRange(upper - kBarsBeforeNewest, upper + 1);
        }
    }

    // A new bar opens at the price: its tag is green.
    showPriceTag(price, price < m_liveOpen);

    const double margin = kWidenPoints * std::pow(0.1, m_digits);
    const QCPRange range = yAxis2->range();
    if (price > range.upper)
        yAxis2->setRange(range.lower, price + margin);
    else if (price < range.lower)
        yAxis2->setRange(price - margin, range.upper);

    m_needsReplot = true;
}

void SymbolChartWidget::showPriceTag(double price, bool falling)
{
    const QColor &color = falling ? kFallingTag : kRisingTag;
    // A pen made per tick was a third of a tick's cost; the colour seldom turns.
    if (color != m_priceTagColor) {
        m_priceTagColor = color;
        m_priceTag->setPen(QPen(color));
    }
    m_priceTag->updatePosition(price);
    // A history that comes before the first tick is shown with the decimals
    // its price has; the tick's digits take over with it.
    m_priceTag->setText(m_lastTick.timestamp != 0 ? NumberFormat::price(price, m_digits) : withItsDecimals(price));
    m_priceTag->setVisible(true);
}

void SymbolChartWidget::onDrawTimer()
{
    if (m_needsReplot)
        replot(rpRefreshHint);
    m_needsReplot = false;
}

void SymbolChartWidget::rescaleYAxis(QCPRange new_range)
{
    // Setting the panes' ranges below signals back here; one pass does all.
    if (m_rescaling)
        return;
    m_rescaling = true;

    // Points are picked by key, widened by one point on each side.
    Extent prices;
    const QSharedPointer<QCPFinancialDataContainer> bars = m_candles->data();
    if (!bars->isEmpty()) {
        const auto end = bars->findEnd(new_range.upper, true);
        for (auto it = bars->findBegin(new_range.lower, true); it != end; ++it) {
            prices.add(it->high);
            prices.add(it->low);
        }
        // The live bar counts even out of view.
        prices.add(m_liveHigh);
        prices.add(m_liveLow);
    }
    if (prices.isRange())
        yAxis2->setRange(prices.lower, prices.upper);
    xAxis->setRange(new_range);

    for (QCPAxisRect *pane : qAsConst(m_paneOrder)) {
        // A hidden pane is fitted when it is shown, by the indicator update
        // that follows.
        if (!pane->visible())
            continue;
        Extent values;
        for (QCPGraph *line : m_fittedLines.value(pane)) {
            const QSharedPointer<QCPGraphDataContainer> data = line->data();
            const auto end = data->findEnd(new_range.upper, true);
            for (auto it = data->findBegin(new_range.lower, true); it != end; ++it)
                values.add(it->value);
        }
        if (values.isRange())
            pane->axis(QCPAxis::atRight)->setRange(values.lower, values.upper);
        pane->axis(QCPAxis::atBottom)->setRange(new_range);
    }

    m_rescaling = false;
    replot(rpQueuedReplot);
}
