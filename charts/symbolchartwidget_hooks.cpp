// What later parts of the chart window fill in. Each function is replaced
// by the file of its own concern when that part is built; until then the
// chart works without it.

#include "symbolchartwidget.h"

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

// Object list (the drawing tools' part): the context menu's "Object list"
// runs a ChartObjectListDialog with the chart as parent and destroys it after.
void SymbolChartWidget::showObjectList() {}

// Drawing tools (symbolchartwidget_drawing.cpp).
void SymbolChartWidget::startCrosshair() {}

// Trade lines (symbolchartwidget_tradelines.cpp).
void SymbolChartWidget::loadTradeLines() {}
