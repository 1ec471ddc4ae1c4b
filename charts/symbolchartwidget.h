#ifndef SYMBOLCHARTWIDGET_H
#define SYMBOLCHARTWIDGET_H

#include "marketdata.h"

#include <qcustomplot.h>

class ChartManager;

// One chart window: the candles of one symbol and period. This first form
// draws the history it is given; zoom, drawing tools, indicators and the
// one-click buttons come with the charts.
class SymbolChartWidget : public QCustomPlot
{
    Q_OBJECT

public:
    SymbolChartWidget(ChartManager *manager, const QString &symbol, int period, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    int period() const { return m_period; }
    void setPeriod(int period);

    bool isOneClickTradingEnabled() const { return oneClickTrading; }
    void setOneClickTradingEnabled(bool enabled);

    void loadChartData();
    void onTick(const TickData &tick);
    TickData lastTick() const { return m_lastTick; }

    void setDrawState(int state);
    int drawState() const { return m_drawState; }
    void setChartStyle(int style);
    int chartStyle() const { return m_chartStyle; }
    void startCrosshair();

signals:
    void drawStateFinished();
    void timeframeChanged(int period);

private slots:
    void onChartDataUpdated(QString symbol, int period);

private:
    ChartManager *manager = nullptr;
    QString m_symbol;
    int m_period = 60;
    bool oneClickTrading = false;
    int m_drawState = 0;
    int m_chartStyle = 1;
    TickData m_lastTick;
    QCPFinancial *candles = nullptr;
};

#endif // SYMBOLCHARTWIDGET_H
