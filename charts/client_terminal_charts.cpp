// The main window's chart commands: chart windows in the chart area, the
// timeframe, zoom, chart style and drawing-tool actions.

#include "client_terminal.h"
#include "ui_client_terminal.h"

#include "chartmanager.h"
#include "new_order.h"
#include "symbolchartwidget.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QWheelEvent>

namespace {

constexpr int kDefaultPeriod = 60;
constexpr int kDefaultChartCount = 4;

enum DrawState { Cursor = 0, HorizontalLine = 1, VerticalLine = 2, Crosshair = 3, Trendline = 4, Fibonacci = 5 };

SymbolChartWidget *chartOf(QMdiSubWindow *window)
{
    return window ? qobject_cast<SymbolChartWidget *>(window->widget()) : nullptr;
}

} // namespace

QList<SymbolChartWidget *> Client_Terminal::chartWindows() const
{
    QList<SymbolChartWidget *> charts;
    for (QMdiSubWindow *window : ui->graphArea->subWindowList(QMdiArea::CreationOrder)) {
        if (SymbolChartWidget *chart = chartOf(window))
            charts.append(chart);
    }
    return charts;
}

SymbolChartWidget *Client_Terminal::activeChart() const
{
    return chartOf(ui->graphArea->activeSubWindow());
}

SymbolChartWidget *Client_Terminal::createNewChart(QString symbol, int period)
{
    if (!chartManager || !ui || !ui->graphArea) {
        qCritical() << "Chart manager or graph area is not initialized!";
        return nullptr;
    }
    auto *chart = new SymbolChartWidget(chartManager, symbol, period);
    connect(chart, &SymbolChartWidget::drawStateFinished, this, &Client_Terminal::onDrawStateFinished);
    connect(chart, &SymbolChartWidget::timeframeChanged, this, &Client_Terminal::onTimeframeChanged);
    QMdiSubWindow *window = ui->graphArea->addSubWindow(chart);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(symbol);
    const TickData tick = symbolStorage.lastTick(symbol);
    if (!tick.symbol.isEmpty())
        chart->onTick(tick);
    window->show();
    return chart;
}

SymbolChartWidget *Client_Terminal::createNewChart(QString symbol)
{
    return createNewChart(symbol, kDefaultPeriod);
}

void Client_Terminal::openDefaultCharts()
{
    const QStringList visible = symbolStorage.visibleSymbols();
    for (const QString &symbol : visible.mid(0, kDefaultChartCount))
        createNewChart(symbol, kDefaultPeriod);
    ui->graphArea->tileSubWindows();
}

SymbolChartWidget *Client_Terminal::findChartBySymbol(const QString &symbol) const
{
    for (SymbolChartWidget *chart : chartWindows()) {
        if (chart->symbol() == symbol)
            return chart;
    }
    return nullptr;
}

void Client_Terminal::showChartGraph(QString symbol)
{
    if (SymbolChartWidget *chart = findChartBySymbol(symbol)) {
        for (QMdiSubWindow *window : ui->graphArea->subWindowList()) {
            if (window->widget() == chart)
                ui->graphArea->setActiveSubWindow(window);
        }
    } else {
        createNewChart(symbol);
    }
    adjustFontAndUI();
}

void Client_Terminal::onSymbolSettingChanged()
{
    if (chartWindows().isEmpty())
        openDefaultCharts();
    newOrderDlg->setSymbolList(symbolStorage.symbolList());
}

void Client_Terminal::onTimeframeChanged(int interval)
{
    const QList<QAction *> actions = { ui->actionM1, ui->actionM5, ui->actionM15, ui->actionM30, ui->actionH1,
                                       ui->actionH4, ui->actionD1, ui->actionW1, ui->actionMN };
    for (QAction *action : actions) {
        if (action->data().toInt() == interval)
            action->setChecked(true);
    }
}

void Client_Terminal::onTimeframeActionSelected()
{
    auto *action = qobject_cast<QAction *>(sender());
    SymbolChartWidget *chart = activeChart();
    if (!chart) {
        qWarning() << "No active chart window for the timeframe";
        return;
    }
    if (action)
        chart->setPeriod(action->data().toInt());
}

void Client_Terminal::onZoomIn()
{
    zoomActiveChart(120);
}

void Client_Terminal::onZoomOut()
{
    zoomActiveChart(-120);
}

void Client_Terminal::zoomActiveChart(int delta)
{
    SymbolChartWidget *chart = activeChart();
    if (!chart)
        return;
    const QPointF centre(chart->width() / 2.0, chart->height() / 2.0);
    QWheelEvent wheel(centre, chart->mapToGlobal(centre.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart, &wheel);
}

void Client_Terminal::viewChartAction()
{
    for (QMdiSubWindow *window : ui->graphArea->subWindowList()) {
        if (chartOf(window))
            window->show();
    }
}

void Client_Terminal::viewCopyTradingAction()
{
    for (QMdiSubWindow *window : ui->graphArea->subWindowList()) {
        if (chartOf(window))
            window->hide();
    }
}

void Client_Terminal::on_actionTile_Windows_triggered()
{
    ui->graphArea->tileSubWindows();
}

void Client_Terminal::on_actionCascade_triggered()
{
    ui->graphArea->cascadeSubWindows();
}

void Client_Terminal::on_actionBar_Chart_triggered()
{
    if (SymbolChartWidget *chart = activeChart())
        chart->setChartStyle(0);
}

void Client_Terminal::on_actionCandlesticks_triggered()
{
    if (SymbolChartWidget *chart = activeChart())
        chart->setChartStyle(1);
}

void Client_Terminal::setDrawStateOfAllCharts(int state)
{
    for (SymbolChartWidget *chart : chartWindows())
        chart->setDrawState(state);
}

void Client_Terminal::on_actionCursor_triggered()
{
    setDrawStateOfAllCharts(Cursor);
}

void Client_Terminal::on_actionHorizontal_Line_triggered()
{
    setDrawStateOfAllCharts(HorizontalLine);
}

void Client_Terminal::on_actionVertical_Line_triggered()
{
    setDrawStateOfAllCharts(VerticalLine);
}

void Client_Terminal::on_actionCrosshair_triggered()
{
    setDrawStateOfAllCharts(Crosshair);
    for (SymbolChartWidget *chart : chartWindows())
        chart->startCrosshair();
}

void Client_Terminal::on_actionTrendline_triggered()
{
    setDrawStateOfAllCharts(Trendline);
}

void Client_Terminal::on_actionFibonacciRetracement_triggered()
{
    QMessageBox::information(this, tr("Draw Fibonacci Retracement"),
                             tr("Click on the highest Candle in chart first."));
    setDrawStateOfAllCharts(Fibonacci);
}

void Client_Terminal::onDrawStateFinished()
{
    setDrawStateOfAllCharts(Cursor);
    ui->actionCursor->setChecked(true);
}

void Client_Terminal::resetChartColors()
{
    qDebug() << "Client_Terminal: chart colours are not built yet";
}

void Client_Terminal::updateChartWithnetVolume(QString symbol, SymbolChartWidget *chart)
{
    Q_UNUSED(symbol)
    Q_UNUSED(chart)
    qDebug() << "Client_Terminal: the net-volume label of the charts is not built yet";
}
