/*
 * Gives the default colour list in ChartColorIndex order and compares drawn objects by their two
 * anchors, ignoring names.
 */
#include "chartsettings.h"

ChartColors defaultChartColors()
{
    return { QColor(Qt::black), QColor(Qt::white), QColor(Qt::white), QColor(0, 200, 200),
             QColor(220, 38, 38), QColor(70, 70, 70), QColor(0, 200, 200), QColor(220, 38, 38) };
}

bool ChartObject::operator==(const ChartObject &other) const
{
    return x1 == other.x1 && y1 == other.y1 && x2 == other.x2 && y2 == other.y2;
}
