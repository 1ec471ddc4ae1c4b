// Drawn objects as the chart settings file keeps them: the conversion to
// records, the rebuild from records when the chart's history arrives, their
// colour, and which period's objects stand on the plot.

#include "symbolchartwidget.h"

#include "axistag.h"
#include "chartmanager.h"
#include "numberformat.h"

#include <cmath>

namespace {

// A key truncated toward zero into a bar index, kept within the int range.
int barIndex(double key)
{
    if (!std::isfinite(key))
        return 0;
    return int(qBound(-2147483648.0, std::trunc(key), 2147483647.0));
}

void setAnchors(QCPItemPosition *position, QCPAxis *keyAxis, QCPAxis *valueAxis, double key, double value)
{
    position->setAxes(keyAxis, valueAxis);
    position->setCoords(key, value);
}

} // namespace

QList<ChartObject> SymbolChartWidget::objectRecords() const
{
    QList<ChartObject> records;
    const QMap<int, QCPAbstractItem *> objects = m_objects.value(m_period);
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        ChartObject record;
        record.name = m_objectNames.value(it.value());
        if (auto *straight = qobject_cast<QCPItemStraightLine *>(it.value())) {
            record.x1 = barIndex(straight->point1->key() + 0.5);
            record.y1 = straight->point1->value();
            record.x2 = barIndex(straight->point2->key() + 0.5);
            record.y2 = straight->point2->value();
        } else if (auto *segment = qobject_cast<QCPItemLine *>(it.value())) {
            record.x1 = barIndex(segment->start->key() + 0.4);
            record.y1 = segment->start->value();
            record.x2 = barIndex(segment->end->key() + 0.4);
            record.y2 = segment->end->value();
        } else {
            continue; // Fibonacci labels are drawn again with their lines
        }
        records.append(record);
    }
    return records;
}

QList<double> SymbolChartWidget::objectTagValues() const
{
    QList<double> values;
    const QMap<int, QCPAbstractItem *> objects = m_objects.value(m_period);
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        if (const AxisTag *tag = m_objectTags.value(it.key()))
            values.append(tag->value());
    }
    return values;
}

void SymbolChartWidget::rebuildSavedObjects()
{
    m_objectsLoaded.insert(m_period);
    QMap<int, QCPAbstractItem *> &objects = m_objects[m_period];
    const QPen pen(m_objectColor, 1);
    for (const ChartObject &record : m_chartManager->chartObjects(m_symbol, m_period)) {
        const QStringList words = record.name.split(QLatin1Char(' '));
        const QString kind = words.first();
        const int id = words.last().toInt();
        // Drawn here before the history came, under the same number.
        if (objects.contains(id))
            continue;

        const bool horizontal = kind.contains(QLatin1String("Horiz"));
        QCPAbstractItem *item = nullptr;
        if (horizontal || kind.contains(QLatin1String("Vertical"))) {
            auto *line = new QCPItemStraightLine(this);
            line->setPen(pen);
            setAnchors(line->point1, xAxis, yAxis2, record.x1, record.y1);
            setAnchors(line->point2, xAxis, yAxis2, record.x2, record.y2);
            item = line;
        } else if (kind.contains(QLatin1String("Trend"))) {
            auto *line = new QCPItemLine(this);
            line->setPen(pen);
            setAnchors(line->start, xAxis, yAxis2, record.x1, record.y1);
            setAnchors(line->end, xAxis, yAxis2, record.x2, record.y2);
            item = line;
        } else {
            continue; // a Fibonacci retracement is not drawn again
        }
        objects.insert(id, item);
        m_objectNames.insert(item, record.name);

        if (horizontal) {
            auto *tag = new AxisTag(yAxis2);
            tag->setPen(Qt::NoPen);
            tag->setBrush(QBrush(m_objectColor));
            tag->setText(NumberFormat::price(record.y2, m_digits));
            tag->updatePosition(record.y2);
            m_objectTags.insert(id, tag);
        }
    }
}

void SymbolChartWidget::showObjectsOfCurrentPeriod()
{
    for (auto period = m_objects.cbegin(); period != m_objects.cend(); ++period) {
        const bool current = period.key() == m_period;
        for (auto it = period->cbegin(); it != period->cend(); ++it) {
            it.value()->setVisible(current);
            if (AxisTag *tag = m_objectTags.value(it.key()))
                tag->setVisible(current);
        }
    }
}

void SymbolChartWidget::updateObjectTagTexts()
{
    for (AxisTag *tag : qAsConst(m_objectTags))
        tag->setText(NumberFormat::price(tag->value(), m_digits));
}

void SymbolChartWidget::setObjectColor(const QColor &color)
{
    if (color == m_objectColor)
        return;
    m_objectColor = color;
    const QMap<int, QCPAbstractItem *> objects = m_objects.value(m_period);
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        if (AxisTag *tag = m_objectTags.value(it.key()))
            tag->setBrush(QBrush(color));
        if (auto *straight = qobject_cast<QCPItemStraightLine *>(it.value()))
            straight->setPen(QPen(color, 1));
        else if (auto *segment = qobject_cast<QCPItemLine *>(it.value()))
            segment->setPen(QPen(color, 1));
    }
    replot(rpQueuedReplot);
}
