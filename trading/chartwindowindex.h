#ifndef CHARTWINDOWINDEX_H
#define CHARTWINDOWINDEX_H

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

class QMdiArea;
class SymbolChartWidget;

// The chart windows of the chart area by symbol, in creation order, for the
// tick fan-out. The area's sub-windows stay the one list of charts; this
// index is rebuilt from them only after a sub-window (or the widget in one)
// came or went, not on every tick.
class ChartWindowIndex : public QObject
{
    Q_OBJECT

public:
    using Charts = QVector<QPointer<SymbolChartWidget>>;

    explicit ChartWindowIndex(QMdiArea *area, QObject *parent = nullptr);

    // Every chart of the symbol, oldest first. A copy, so that a chart
    // closed while the caller walks it leaves a null entry, not a dangling one.
    Charts charts(const QString &symbol);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();

    QPointer<QMdiArea> area;
    QHash<QString, Charts> bySymbol;
    bool stale = true;
};

#endif // CHARTWINDOWINDEX_H
