// The eight chart colours. Each setter does nothing for the colour it already
// holds; otherwise it stores the colour, paints it and asks for one redraw.
// Choosing a colour writes nothing: the chart's saved state carries it.

#include "symbolchartwidget.h"

#include <QLabel>

ChartColors SymbolChartWidget::chartColors() const
{
    return { m_backgroundColor,  m_axisColor, m_objectColor,      m_bullCandleColor,
             m_bearCandleColor,  m_gridColor, m_bullOutlineColor, m_bearOutlineColor };
}

void SymbolChartWidget::setBackgroundColor(const QColor &color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    setBackground(QBrush(color));
    replot(rpQueuedReplot);
}

void SymbolChartWidget::setAxisColor(const QColor &color)
{
    if (color == m_axisColor)
        return;
    m_axisColor = color;
    const QPen pen(color);
    for (QCPAxis *axis : { xAxis, yAxis2 }) {
        axis->setBasePen(pen);
        axis->setTickPen(pen);
        axis->setTickLabelColor(color);
    }
    // The indicator panes' tick marks keep their colour.
    for (QCPAxisRect *pane : qAsConst(m_paneOrder)) {
        QCPAxis *valueAxis = pane->axis(QCPAxis::atRight);
        valueAxis->setTickLabelColor(color);
        valueAxis->setBasePen(pen);
    }
    m_titleLabel->setStyleSheet(captionStyleSheet());
    m_indicatorLabel->setStyleSheet(captionStyleSheet());
    replot(rpQueuedReplot);
}

void SymbolChartWidget::setBullCandleColor(const QColor &color)
{
    if (color == m_bullCandleColor)
        return;
    m_bullCandleColor = color;
    m_candles->setBrushPositive(QBrush(color));
    replot(rpQueuedReplot);
}

void SymbolChartWidget::setBearCandleColor(const QColor &color)
{
    if (color == m_bearCandleColor)
        return;
    m_bearCandleColor = color;
    m_candles->setBrushNegative(QBrush(color));
    replot(rpQueuedReplot);
}

void SymbolChartWidget::setGridColor(const QColor &color)
{
    if (color == m_gridColor)
        return;
    m_gridColor = color;
    // Only the colour changes: a pen style set at construction stays.
    QPen pen = yAxis2->grid()->pen();
    pen.setColor(color);
    yAxis2->grid()->setPen(pen);
    xAxis->grid()->setPen(pen);
    replot(rpQueuedReplot);
}

void SymbolChartWidget::setBullOutlineColor(const QColor &color)
{
    if (color == m_bullOutlineColor)
        return;
    m_bullOutlineColor = color;
    m_candles->setPenPositive(QPen(color, 1));
    replot(rpQueuedReplot);
}

void SymbolChartWidget::setBearOutlineColor(const QColor &color)
{
    if (color == m_bearOutlineColor)
        return;
    m_bearOutlineColor = color;
    m_candles->setPenNegative(QPen(color, 1));
    replot(rpQueuedReplot);
}
