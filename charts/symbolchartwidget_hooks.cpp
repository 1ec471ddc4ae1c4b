// What later parts of the chart window fill in. Each function is replaced
// by the file of its own concern when that part is built; until then the
// chart works without it.

#include "symbolchartwidget.h"

// Context menu (symbolchartwidget_menu.cpp): the "Timeframes" sub-menu with
// m_timeframeActions, "One Click Trading" as m_oneClickAction, "Indicators",
// "Object list" and "Change Colors".
void SymbolChartWidget::buildContextMenu() {}

// One-click strip (symbolchartwidget_oneclick.cpp): an OneClickTradingButtons
// for the symbol at (10, 40), 240 x 55, hidden, its buy and sell clicks
// forwarded to buy() and sell().
void SymbolChartWidget::createOneClickStrip() {}
void SymbolChartWidget::showOneClickStrip(bool visible)
{
    Q_UNUSED(visible)
}
void SymbolChartWidget::updateOneClickStrip(const TickData &tick)
{
    Q_UNUSED(tick)
}

// Indicators (symbolchartwidget_indicators.cpp): the switches from the
// platform settings, the results emptied before a history load, and the
// recomputation at every history load and new bar.
void SymbolChartWidget::loadIndicatorSettings() {}
void SymbolChartWidget::clearIndicatorResults() {}
void SymbolChartWidget::updateIndicators() {}

// Drawing tools (symbolchartwidget_drawing.cpp).
void SymbolChartWidget::startCrosshair() {}

// Trade lines (symbolchartwidget_tradelines.cpp).
void SymbolChartWidget::loadTradeLines() {}
