/*
 * Builds a price tag from three plot items chained by parent anchors: a hidden tracer at the axis
 * rect's right edge and the value's height, an arrow whose tip hangs off the tracer, and a label
 * hung off the arrow's tail. updatePosition moves only the tracer and the tip's offset, and the
 * chain carries the arrow and label along. The setters reach the arrow and label through guarded
 * pointers, so each setter does nothing for an item the plot has already deleted.
 */
#include "axistag.h"

#include <qcustomplot.h>

namespace {

// Pixels between the arrow's tip on the axis line and the label.
constexpr double kArrowLength = 5;
constexpr double kArrowHeadWidth = 8;
constexpr double kArrowHeadLength = 10;
constexpr int kLabelPadding = 3;
const char *const kOverlayLayer = "overlay";

} // namespace

AxisTag::AxisTag(QCPAxis *parentAxis)
    : QObject(parentAxis)
    , m_axis(parentAxis)
{
    QCustomPlot *plot = m_axis->parentPlot();

    // The invisible anchor: at the axis rect's right edge, at the value's height.
    m_tracer = new QCPItemTracer(plot);
    m_tracer->setVisible(false);
    m_tracer->position->setTypeX(QCPItemPosition::ptAxisRectRatio);
    m_tracer->position->setTypeY(QCPItemPosition::ptPlotCoords);
    m_tracer->position->setAxisRect(m_axis->axisRect());
    m_tracer->position->setAxes(nullptr, m_axis);
    // x is a ratio of the axis rect (1 is the right edge) and y is a plot coordinate on this axis,
    // so the height of 0 stands until the first updatePosition.
    m_tracer->position->setCoords(1, 0);

    m_arrow = new QCPItemLine(plot);
    m_arrow->setLayer(QLatin1String(kOverlayLayer));
    m_arrow->setClipToAxisRect(false);
    m_arrow->setHead(QCPLineEnding(QCPLineEnding::esSpikeArrow, kArrowHeadWidth, kArrowHeadLength));
    m_arrow->end->setParentAnchor(m_tracer->position);
    m_arrow->start->setParentAnchor(m_arrow->end);
    // The tail is placed relative to the tip, kArrowLength further out, so the arrow keeps its
    // length whatever value it points at.
    m_arrow->start->setCoords(kArrowLength, 0);

    m_label = new QCPItemText(plot);
    m_label->setLayer(QLatin1String(kOverlayLayer));
    m_label->setClipToAxisRect(false);
    m_label->setPadding(QMargins(kLabelPadding, 0, kLabelPadding, 0));
    m_label->setBrush(QBrush(Qt::white));
    m_label->setPen(QPen(Qt::blue));
    m_label->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_label->position->setParentAnchor(m_arrow->start);
}

AxisTag::~AxisTag()
{
    // Only items still on the plot are taken off; a plot that has already deleted them has nulled
    // the guarded pointers.
    if (m_tracer && m_tracer->parentPlot() && m_tracer->parentPlot()->hasItem(m_tracer))
        m_tracer->parentPlot()->removeItem(m_tracer);
    if (m_arrow && m_arrow->parentPlot())
        m_arrow->parentPlot()->removeItem(m_arrow);
    if (m_label && m_label->parentPlot())
        m_label->parentPlot()->removeItem(m_label);
}

void AxisTag::setPen(const QPen &pen)
{
    if (m_arrow)
        m_arrow->setPen(pen);
    if (m_label)
        m_label->setPen(pen);
}

void AxisTag::setBrush(const QBrush &brush)
{
    if (m_label)
        m_label->setBrush(brush);
}

void AxisTag::setText(const QString &text)
{
    if (m_label)
        m_label->setText(text);
}

void AxisTag::setVisible(bool visible)
{
    if (m_arrow)
        m_arrow->setVisible(visible);
    if (m_label)
        m_label->setVisible(visible);
}

void AxisTag::updatePosition(double value)
{
    m_value = value;
    if (m_tracer)
        m_tracer->position->setCoords(1, value);
    // The tip touches the axis line even when the axis is offset from its rect.
    if (m_arrow)
        m_arrow->end->setCoords(m_axis->offset(), 0);
}
