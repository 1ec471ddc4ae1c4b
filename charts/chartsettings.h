#ifndef CHARTSETTINGS_H
#define CHARTSETTINGS_H

#include <QColor>
#include <QList>
#include <QString>

// The eight colours of a chart, by index.
using ChartColors = QList<QColor>;

enum ChartColorIndex {
    BackgroundColor = 0,
    AxisColor = 1, // axes, their labels and the chart's captions
    ObjectColor = 2, // drawn objects and their price tags
    BullCandleColor = 3,
    BearCandleColor = 4,
    GridColor = 5,
    BullOutlineColor = 6,
    BearOutlineColor = 7,
    ChartColorCount = 8
};

ChartColors defaultChartColors();

// One drawn object as saved: two anchors (bar index, price) and a name whose
// first word tells the kind ("Horizontal Line 7", "Trend Line 3").
struct ChartObject
{
    int x1 = 0;
    double y1 = 0;
    int x2 = 0;
    double y2 = 0;
    QString name;

    // The anchors only: a list that differs only in names is the same drawing.
    bool operator==(const ChartObject &other) const;
    bool operator!=(const ChartObject &other) const { return !(*this == other); }
};

// What a chart's settings file holds.
struct ChartSettings
{
    ChartColors colors;
    QList<ChartObject> objects;
    QList<double> tags; // prices of the chart's price tags
};

#endif // CHARTSETTINGS_H
