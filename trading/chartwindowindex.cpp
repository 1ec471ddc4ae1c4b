/*
 * Maps each symbol to the chart widgets in the MDI area's sub-windows and rebuilds that map
 * lazily. The event filter only marks the map stale when a child is added or removed, and charts()
 * rebuilds it before answering if needed.
 */
#include "chartwindowindex.h"

#include "symbolchartwidget.h"

#include <QChildEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

ChartWindowIndex::ChartWindowIndex(QMdiArea *area, QObject *parent)
    : QObject(parent)
    , area(area)
{
    // Sub-windows are children of the area's viewport.
    if (area)
        area->viewport()->installEventFilter(this);
}

// A null area, never given or since destroyed, yields no charts.
ChartWindowIndex::Charts ChartWindowIndex::charts(const QString &symbol)
{
    if (!area)
        return Charts();
    if (stale)
        rebuild();
    return bySymbol.value(symbol);
}

bool ChartWindowIndex::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)
        stale = true;
    return QObject::eventFilter(watched, event);
}

// Clears the flag first and then rebuilds the whole map from the current sub-windows. A sub-window
// whose widget is not a SymbolChartWidget is skipped.
void ChartWindowIndex::rebuild()
{
    stale = false;
    bySymbol.clear();
    for (QMdiSubWindow *window : area->subWindowList(QMdiArea::CreationOrder)) {
        // A sub-window may be given its widget after it joined the area.
        window->installEventFilter(this);
        if (auto *chart = qobject_cast<SymbolChartWidget *>(window->widget()))
            bySymbol[chart->symbol()].append(chart);
    }
}
