#ifndef CHARTFIXTURE_H
#define CHARTFIXTURE_H

#include "candlestick.h"
#include "marketdata.h"
#include "traderecords.h"
#include "popupmenuchooser.h"

#include <QEvent>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QStringList>
#include <QVector>

#include <qcustomplot.h>

#include <memory>

class ChartManager;
class SymbolChartWidget;

namespace TestSupport {

// Hourly bars from `first` (UTC seconds) on, in a gentle wave so that candles
// rise and fall and every indicator has something to show.
QVector<CandleStick> wavyHourlyBars(int count, qint64 first = 1709510400);

// A chart-history reply of the server ("res_code" 3) carrying the bars.
QJsonObject historyReply(const QString &symbol, int period, const QVector<CandleStick> &bars);

// A tick of the symbol at a time, with its bid and ask.
TickData chartTick(const QString &symbol, qint64 time, double bid, int digits = 5);

// Right-clicks the chart as the platform reports it (a context-menu request
// at a point of the chart) and answers the menus that open with `choices`,
// by entry text, one menu after the other; returns what each menu offered.
QList<PopupMenuChooser::Menu> chooseFromChartMenu(SymbolChartWidget *chart, const QStringList &choices,
                                                  QPoint at = QPoint(100, 100));

// The texts of the chart's trade lines ("Buy 1.10012"), sorted.
QStringList tradeLineTexts(const SymbolChartWidget *chart);
// The texts of the lines the chart should show for these positions of its
// symbol, sorted.
QStringList tradeLineTextsOf(const QList<Position> &positions, const QString &symbol);

// The pixel of a bar key and a price on the chart's price pane.
QPoint chartPixel(const SymbolChartWidget *chart, double key, double price);

// A mouse event on the chart as the window system delivers it: `button` is
// the one pressed or released, `held` the buttons down during and after it.
void chartMouse(SymbolChartWidget *chart, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                Qt::MouseButtons held = Qt::LeftButton);
// One stroke of a drawing tool: a left press, a move with the button held and
// the release.
void drawStroke(SymbolChartWidget *chart, QPoint from, QPoint to);

// A chart of an account with 100 bars from the server, laid out at 800 x 600
// and showing keys -20 to 105 and prices 1.0 to 1.2, above the bars' prices:
// the ground of the drawing tools' tests.
struct DrawingChart
{
    static const QString kServer;
    static const QString kSymbol;
    static constexpr qint64 kLogin = 1001;
    static constexpr int kBars = 100;

    explicit DrawingChart(int period = 60, bool withHistory = true);
    ~DrawingChart();

    // The server's bars for the chart's period, and a tick within the newest
    // (prices with five digits); false when they never arrived.
    bool loadHistory();
    void view(double lowKey = -20, double highKey = 105, double lowPrice = 1.0, double highPrice = 1.2);

    QPoint at(double key, double price) const;
    // What the chart reads at a pixel.
    double keyAt(QPoint pixel) const;
    double priceAt(QPoint pixel) const;

    QMap<QString, QCPAbstractItem *> objectsByName() const;
    QStringList objectNames() const;
    QStringList orderedNames() const; // in drawing order

    // A left press and release.
    void click(QPoint pos);
    bool redrawTimerRuns() const;

    template <typename Item>
    QList<Item *> itemsOnPlot() const
    {
        QList<Item *> found;
        for (QCPAbstractItem *item : allItems()) {
            if (auto *typed = qobject_cast<Item *>(item))
                found.append(typed);
        }
        return found;
    }
    // The price tags on the price axis, the live price's among them.
    int tagCount() const;
    // Whether a visible text item of the plot reads so.
    bool showsText(const QString &text) const;

    std::unique_ptr<ChartManager> manager;
    std::unique_ptr<SymbolChartWidget> chart;

private:
    QList<QCPAbstractItem *> allItems() const;
};

} // namespace TestSupport

#endif // CHARTFIXTURE_H
