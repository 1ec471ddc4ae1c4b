// Drawn objects as the chart settings file keeps them: the conversion to
// records, the rebuild from records when the chart's history arrives, their
// colour, and which period's objects stand on the plot.

#include "symbolchartwidget.h"

#include "axistag.h"
#include "chartmanager.h"
#include "numberformat.h"

#include <cmath>

namespace {

void setAnchors(QCPItemPosition *position, QCPAxis *keyAxis, QCPAxis *valueAxis, double key, double value)
{
    position->setAxes(keyAxis, valueAxis);
    position->setCoords(key, value);
}

} // namespace

int SymbolChartWidget::barIndex(double key)
{
    if (!std::isfinite(key))
        return 0;
    // Rounded, not truncated: left of bar 0 truncation moved every saved
    // object one bar to the right at each save.
    return int(qBound(-2147483648.0, std::floor(key + 0.5), 2147483647.0));
}

void SymbolChartWidget::placeStraightLine(QCPItemStraightLine *line, double key1, double value1, double key2,
                                          double value2, bool horizontal)
{
    if (key1 == key2 && value1 == value2) {
        if (horizontal)
            key2 += 1;
        else
            value2 += 1;
    }
    setAnchors(line->point1, xAxis, yAxis2, key1, value1);
    setAnchors(line->point2, xAxis, yAxis2, key2, value2);
}

QList<ChartObject> SymbolChartWidget::objectRecords() const
{
    QList<ChartObject> records;
    const QMap<int, QCPAbstractItem *> objects = m_objects.value(m_period);
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        ChartObject record;
        record.name = m_objectNames.value(it.value());
        if (auto *straight = qobject_cast<QCPItemStraightLine *>(it.value())) {
            record.x1 = barIndex(straight->point1->key());
            record.y1 = straight->point1->value();
            record.x2 = barIndex(straight->point2->key());
            record.y2 = straight->point2->value();
        } else if (auto *segment = qobject_cast<QCPItemLine *>(it.value())) {
            record.x1 = barIndex(segment->start->key());
            record.y1 = segment->start->value();
            record.x2 = barIndex(segment->end->key());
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
    const QMap<int, AxisTag *> tags = m_objectTags.value(m_period);
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        if (const AxisTag *tag = tags.value(it.key()))
            values.append(tag->value());
    }
    return values;
}

void SymbolChartWidget::rebuildSavedObjects()
{
    m_objectsLoaded.insert(m_period);
    QMap<int, QCPAbstractItem *> &objects = m_objects[m_period];
    const QPen pen(m_objectColor, 1);
    const QList<ChartObject> records = m_chartManager->chartObjects(m_symbol, m_period);
    // New objects are numbered above every saved one, also those that must
    // be numbered anew below.
    for (const ChartObject &record : records)
        m_objectCounter = qMax(m_objectCounter, record.name.split(QLatin1Char(' ')).last().toInt());
    for (const ChartObject &record : records) {
        QStringList words = record.name.split(QLatin1Char(' '));
        const QString kind = words.first();
        const bool horizontal = kind.contains(QLatin1String("Horiz"));
        QCPAbstractItem *item = nullptr;
        if (horizontal || kind.contains(QLatin1String("Vertical"))) {
            auto *line = new QCPItemStraightLine(this);
            line->setPen(pen);
            placeStraightLine(line, record.x1, record.y1, record.x2, record.y2, horizontal);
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

        // The number ends the name ("Trend Line 7").
        bool numbered = false;
        int id = words.last().toInt(&numbered);
        QString name = record.name;
        if (!numbered || id <= 0 || objects.contains(id)) {
            // Drawn before the history came, or a file without numbers: the
            // object keeps its place under a number of its own instead of
            // replacing another.
            if (numbered)
                words.removeLast();
            id = nextObjectNumber();
            name = QStringLiteral("%1 %2").arg(words.join(QLatin1Char(' '))).arg(id);
        }
        objects.insert(id, item);
        m_objectNames.insert(item, name);

        if (horizontal)
            m_objectTags[m_period].insert(id, makeObjectTag(record.y2, QBrush(m_objectColor)));
    }
}

void SymbolChartWidget::showObjectsOfCurrentPeriod()
{
    for (auto period = m_objects.cbegin(); period != m_objects.cend(); ++period) {
        const bool current = period.key() == m_period;
        const QMap<int, AxisTag *> tags = m_objectTags.value(period.key());
        for (auto it = period->cbegin(); it != period->cend(); ++it) {
            it.value()->setVisible(current);
            if (AxisTag *tag = tags.value(it.key()))
                tag->setVisible(current);
        }
    }
}

void SymbolChartWidget::updateObjectTagTexts()
{
    for (const QMap<int, AxisTag *> &tags : qAsConst(m_objectTags)) {
        for (AxisTag *tag : tags)
            tag->setText(NumberFormat::price(tag->value(), m_digits));
    }
}

void SymbolChartWidget::setObjectColor(const QColor &color)
{
    if (color == m_objectColor)
        return;
    m_objectColor = color;
    const QMap<int, QCPAbstractItem *> objects = m_objects.value(m_period);
    const QMap<int, AxisTag *> tags = m_objectTags.value(m_period);
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        if (AxisTag *tag = tags.value(it.key()))
            tag->setBrush(QBrush(color));
        if (auto *straight = qobject_cast<QCPItemStraightLine *>(it.value()))
            straight->setPen(QPen(color, 1));
        else if (auto *segment = qobject_cast<QCPItemLine *>(it.value()))
            segment->setPen(QPen(color, 1));
    }
    replot(rpQueuedReplot);
}
