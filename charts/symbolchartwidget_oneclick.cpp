// The chart's one-click strip: built hidden at construction, shown with the
// chart's one-click setting, fed by every tick of the symbol, its clicks
// forwarded as the chart's buy() and sell().

#include "symbolchartwidget.h"

#include "oneclicktradingbuttons.h"

namespace {

const QRect kStripGeometry(10, 40, 240, 55);

} // namespace

void SymbolChartWidget::createOneClickStrip()
{
    m_oneClickButtons = new OneClickTradingButtons(m_symbol, this);
    m_oneClickButtons->setGeometry(kStripGeometry);
    m_oneClickButtons->hide();
    connect(m_oneClickButtons, &OneClickTradingButtons::buyButtonClicked, this, &SymbolChartWidget::buy);
    connect(m_oneClickButtons, &OneClickTradingButtons::sellButtonClicked, this, &SymbolChartWidget::sell);
}

void SymbolChartWidget::showOneClickStrip(bool visible)
{
    m_oneClickButtons->setVisible(visible);
}

void SymbolChartWidget::updateOneClickStrip(const TickData &tick)
{
    // Prices and limits come while the strip is hidden too, so that it shows
    // the market at once when it is switched on.
    m_oneClickButtons->setBuyPrice(tick.ask, tick.digits);
    m_oneClickButtons->setSellPrice(tick.bid, tick.digits);
    m_oneClickButtons->setMinimumVolume(tick.min_vol);
    m_oneClickButtons->setMaximumVolume(tick.max_vol);
    m_oneClickButtons->setVolumeStep(tick.step_vol);
}
