#ifndef SYMBOLCHARTWIDGET_H
#define SYMBOLCHARTWIDGET_H

#include "candlestick.h"
#include "chartsettings.h"
#include "diagnosticthrottle.h"
#include "indicators.h"
#include "marketdata.h"

#include <qcustomplot.h>

#include <QColor>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QVector>

class AxisTag;
class ChartManager;
class MyDateTimeTicker;
class OneClickTradingButtons;
class QAction;
class QLabel;
class QMenu;
class QTimer;

// The chart window of one symbol and period: the bid candles in the price
// pane, indicator panes below it, overlays, drawn objects, trade lines, the
// live price tag and the one-click strip.
//
// Bars stand at consecutive keys 0, 1, 2 ... (the bar index, 0 the oldest
// loaded bar); times appear only through the time-axis ticker. The chart shows
// 125 bar widths, the newest bar one unit from the right edge, after every
// history load and every new bar.
//
// One class in several files, by concern:
//   symbolchartwidget.cpp            construction, panes, candle data, timeframe, saved state
//   symbolchartwidget_live.cpp       live candle, price tag, redraw, value-axis fitting
//   symbolchartwidget_colors.cpp     the chart colours
//   symbolchartwidget_objects.cpp    drawn objects as saved: records, rebuild, colour, periods
//   symbolchartwidget_indicators.cpp indicator panes, their update, tooltips and remembered switches
//   symbolchartwidget_menu.cpp       the right-click menu
//   symbolchartwidget_drawing.cpp    the drawing tools, the crosshair, the price-axis stretch
//                                    and the object list
//   symbolchartwidget_tradelines.cpp trade lines
//   symbolchartwidget_oneclick.cpp   the one-click strip
// Everything runs in the window thread.
class SymbolChartWidget : public QCustomPlot
{
    Q_OBJECT

public:
    // --- Construction, panes and candle data (symbolchartwidget.cpp) ---
    SymbolChartWidget(ChartManager *chartManager, const QString &symbol, int period, QWidget *parent = nullptr);
    ~SymbolChartWidget() override;
    QSize sizeHint() const override;

    QString symbol() const { return m_symbol; }
    int period() const { return m_period; }
    // 0 OHLC bars, 1 candlesticks.
    void setChartStyle(int style);
    bool isOneClickTradingEnabled() const { return m_oneClickEnabled; }
    void setOneClickTradingEnabled(bool enabled);
    // Shows the cached candles, asks the server for what the cache lacks and
    // applies the chart's colours.
    void loadChartData();
    // Hands colours, drawn objects and tag values to the chart manager and has
    // it write the chart's settings file.
    void saveChartState();

    // The bars as the indicators read them, oldest first: the bar index and
    // the prices. A bar's entry is written when it opens and again with its
    // final prices when the next bar opens.
    const QVector<double> &barKeys() const { return m_key; }
    const QVector<double> &barOpens() const { return m_open; }
    const QVector<double> &barHighs() const { return m_high; }
    const QVector<double> &barLows() const { return m_low; }
    const QVector<double> &barCloses() const { return m_close; }
    QCPFinancial *candles() const { return m_candles; }
    QSharedPointer<MyDateTimeTicker> timeTicker() const { return m_ticker; }
    // Panes by their indicator settings name ("Adx", "MACD", "RSI" ...) and
    // the indicator lines by name ("adx", "signal", "ml", "jaws", "RSI" ...);
    // null for a name the chart does not have.
    QCPAxisRect *indicatorPane(const QString &name) const { return m_panes.value(name); }
    QCPAbstractPlottable *indicatorLine(const QString &name) const { return m_lines.value(name); }
    // The on/off switches of the overlays "MovingAverage", "ParabolicSAR",
    // "Envelopes" and "Alligator": axis rects outside the layout, visible = on.
    QCPAxisRect *overlaySwitch(const QString &name) const { return m_overlaySwitches.value(name); }

    // --- Live candle, price tag and redraw (symbolchartwidget_live.cpp) ---
    // One tick of the chart's symbol.
    void onTick(const TickData &tick);
    // The last tick of the symbol the chart took.
    TickData lastTick() const { return m_lastTick; }
    AxisTag *priceTag() const { return m_priceTag; }
    bool needsReplot() const { return m_needsReplot; }
    // The redraw interval.
    static constexpr int kDrawIntervalMs = 50;

    // --- Colours (symbolchartwidget_colors.cpp) ---
    // The eight colours in ChartColors order.
    ChartColors chartColors() const;
    void setBackgroundColor(const QColor &color);
    void setAxisColor(const QColor &color);
    void setBullCandleColor(const QColor &color);
    void setBearCandleColor(const QColor &color);
    void setGridColor(const QColor &color);
    void setBullOutlineColor(const QColor &color);
    void setBearOutlineColor(const QColor &color);

    // --- Drawn objects as saved (symbolchartwidget_objects.cpp) ---
    void setObjectColor(const QColor &color);
    // The current period's objects as records, in ascending object number.
    QList<ChartObject> objectRecords() const;
    // The prices of the horizontal lines' tags, in ascending object number.
    QList<double> objectTagValues() const;

    // --- Indicators (symbolchartwidget_indicators.cpp) ---
    // What the indicator lines show, as computed last.
    const Indicators::Results &indicatorResults() const { return m_indicatorResults; }
    // The tooltip probe the mouse-move handler runs: every indicator line that
    // is on screen and hit at the pointer shows the value of its point nearest
    // to the pointer's bar, the last hit winning; with no hit the tooltip goes.
    // Returns whether a line was hit.
    bool showIndicatorTooltips(const QMouseEvent *event);

    // --- Drawing tools (symbolchartwidget_drawing.cpp) ---
    // The tool armed by the main window (a DrawState); the press handler
    // sets the stretch of the price axis.
    enum DrawState {
        NoTool = 0,
        HorizontalLineTool = 1,
        VerticalLineTool = 2,
        CrosshairTool = 3,
        TrendLineTool = 4,
        FibonacciTool = 5,
        StretchingPriceAxis = 6
    };
    int drawState = NoTool;
    // Shows the crosshair at the chart's centre when the crosshair is armed,
    // in place of one already shown.
    void startCrosshair();
    // Ends whatever tool runs on this chart: the crosshair goes, a line being
    // drawn stays as drawn, the state returns to 0 and live prices redraw
    // again. Emits nothing.
    void endTool();
    // The first click of a Fibonacci retracement is forgotten (the tool was
    // armed anew).
    static void resetFibonacciClicks();
    // The current period's objects and their names, keyed by item.
    QMap<QCPAbstractItem *, QString> objectNames() const;
    // The current period's objects in ascending object number.
    QList<QCPAbstractItem *> objectItems() const;
    // Removes one object of the current period and redraws; false when the
    // item is not one.
    bool removeObject(QCPAbstractItem *item);

    // --- Trade lines (symbolchartwidget_tradelines.cpp) ---
    // A dashed line at the price of a trade, labelled "Buy" or "Sell" and the
    // price, spanning whatever the time axis shows. Up to kMaxTradeLines
    // trades each have their line; beyond, the chart draws that many lines
    // spread over the visible prices and a label counting the trades without
    // one, so that a flood of trades costs no more to draw than a few.
    static constexpr int kMaxTradeLines = 30;
    void addTradeLine(bool buy, double price);
    void clearTradeLines();
    // The trade lines again from the main window's trade table.
    void loadTradeLines();
    // The trades the chart marks, with a line of their own or without.
    int tradeLineCount() const { return m_trades.size(); }

    // --- One-click strip (symbolchartwidget_oneclick.cpp) ---
    OneClickTradingButtons *oneClickStrip() const { return m_oneClickButtons; }

signals:
    void sell(QString symbol, double volume);
    void buy(QString symbol, double volume);
    void timeframeChanged(int new_period);
    void drawStateFinished();

public slots:
    // symbolchartwidget.cpp
    void onTimeframeChanged(QAction *timeframe_action);
    void onReadyChartHistory(QString symbol, int period);
    void setCandleStickData(QVector<CandleStick> data);
    // symbolchartwidget_live.cpp
    void onDrawTimer();
    void rescaleYAxis(QCPRange new_range);
    // symbolchartwidget_tradelines.cpp
    void updateTradeLineRange(QCPItemLine *line, QCPItemText *label, double price, QCPRange range);

protected:
    // symbolchartwidget_drawing.cpp
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // symbolchartwidget_menu.cpp
    void contextMenuEvent(QContextMenuEvent *event) override;
    // symbolchartwidget_indicators.cpp
    void resizeEvent(QResizeEvent *event) override;
    QSize minimumSizeHint() const override;

private:
    // symbolchartwidget.cpp
    void setupChart();
    QString titleText(const QString &periodLabel) const;
    QString captionStyleSheet() const;
    // Adds the bar the ticks are forming to bars about to replace the plot's,
    // or joins it with their newest bar of the same period (joinedCandle);
    // false when it has no place there.
    bool keepBarInProgress(QVector<CandleStick> *bars) const;

    // symbolchartwidget_live.cpp
    // The live price's tag at the price, red when it is below the newest
    // bar's open; shown from the chart's first price on.
    void showPriceTag(double price, bool falling);

    // symbolchartwidget_objects.cpp
    // The nearest bar index of a key, halves upwards, also left of bar 0;
    // held within the int range.
    static int barIndex(double key);
    // Both anchors of a straight line on the price pane. Anchors that
    // coincide give no direction and the line would not be drawn, so the
    // second moves one bar (a horizontal line) or one price unit.
    void placeStraightLine(QCPItemStraightLine *line, double key1, double value1, double key2, double value2,
                           bool horizontal);
    void rebuildSavedObjects();
    // Only the current period's objects stand on the plot; the others are kept.
    void showObjectsOfCurrentPeriod();
    // The prices of the horizontal lines' tags with the chart's digits.
    void updateObjectTagTexts();

    // symbolchartwidget_indicators.cpp
    void buildIndicatorMenu(QMenu *menu);           // the "Indicators" entries
    void switchIndicator(int indicator);            // by its place in the menu
    void syncIndicatorActions();                    // check marks from what is shown
    // The candles keep a third of the chart beside the indicator panes,
    // which give way first, down to a value label's height; each value axis
    // shows as many labels as its pane's height holds.
    void fitPanes();
    QList<QCPAxisRect *> panesShown() const;        // in the layout, top to bottom
    static int verticalMargins(const QCPAxisRect *pane);
    void fitTimeTicks();                            // fewer time labels on a narrow chart
    void loadIndicatorSettings();
    void saveIndicatorSettings() const;
    void clearIndicatorResults();                   // before a history load
    // What decides whether an indicator runs: its pane, or for an overlay the
    // lines of it that count and its switch (null for none). Indexed by
    // Indicators::Indicator.
    struct IndicatorParts
    {
        Indicators::Indicator indicator = Indicators::Adx;
        QCPAxisRect *pane = nullptr;
        QVector<QCPAbstractPlottable *> lines;
        QCPAxisRect *overlaySwitch = nullptr;
    };
    const QVector<IndicatorParts> &indicatorParts() const;
    Indicators::IndicatorSet indicatorsOn() const;  // what updateIndicators computes
    void updateIndicators();                        // recomputes what is on
    void feedLine(const QString &line, const Indicators::Series &series);
    void removePaneFromLayout(QCPAxisRect *pane);
    bool showIndicatorTooltip(QCPAbstractPlottable *line, const Indicators::Series &series, const QString &title,
                              const QMouseEvent *event);
    void showNearestIndicatorValue(const Indicators::Series &series, const QString &title,
                                   const QMouseEvent *event);

    // symbolchartwidget_menu.cpp
    void buildContextMenu();
    void syncTimeframeActions();                    // the check mark at the chart's period
    void setChartColor(int index, const QColor &color); // by ChartColors index

    // symbolchartwidget_drawing.cpp
    QPointF pointerCoords(const QPoint &pixel) const; // key and price
    int nextObjectNumber();
    int registerObject(QCPAbstractItem *item, const QString &nameFormat);
    AxisTag *makeObjectTag(double price, const QBrush &brush);
    QCPItemStraightLine *makeStraightLine(const QPen &pen);
    void pressFibonacci(const QPointF &coords);
    void drawFibonacciLevels(double firstKey, double firstPrice, double secondKey, double secondPrice);
    void stretchPriceAxis(const QPoint &pos);
    void removeCrosshair();
    void showObjectList();                          // the menu's "Object list"

    // symbolchartwidget_tradelines.cpp: see the trade lines' members below.

    // symbolchartwidget_oneclick.cpp
    void createOneClickStrip();                     // sets m_oneClickButtons
    void showOneClickStrip(bool visible);
    void updateOneClickStrip(const TickData &tick); // prices and volume limits

    // Not owned; may be null. Told which symbol and period the chart shows,
    // from construction to destruction, so that only what a chart shows is
    // asked for again.
    ChartManager *m_chartManager = nullptr;
    QString m_symbol;
    int m_period = 60;
    // The period of the bars on the plot: after a change of period the old
    // period's bars stay until the new period's history arrives, and until
    // then the live candle goes on in the old period.
    int m_barsPeriod = 60;
    // The account generation of the chart manager when this chart loaded its
    // data: its state is saved into that account's files only.
    quint64 m_accountGeneration = 0;

    QLabel *m_titleLabel = nullptr;
    QLabel *m_indicatorLabel = nullptr;
    QCPFinancial *m_candles = nullptr;
    QSharedPointer<MyDateTimeTicker> m_ticker;
    QTimer *m_drawTimer = nullptr;
    AxisTag *m_priceTag = nullptr;
    QColor m_priceTagColor; // the colour the live price's tag was given last
    bool m_needsReplot = false;
    bool m_rescaling = false;

    // Panes, lines and switches built by setupChart.
    QMap<QString, QCPAxisRect *> m_panes;
    QList<QCPAxisRect *> m_paneOrder;
    QHash<QString, QCPAbstractPlottable *> m_lines;
    // Per pane, the lines whose values fit its value axis.
    QHash<QCPAxisRect *, QList<QCPGraph *>> m_fittedLines;
    QHash<QString, QCPAxisRect *> m_overlaySwitches;
    int m_labelHeight = 0;   // of a value label, in pixels
    int m_minimumHeight = 0; // the chart's minimum height as last told to its parent

    bool m_oneClickEnabled = false;
    OneClickTradingButtons *m_oneClickButtons = nullptr; // built by createOneClickStrip

    // The right-click menu; the dispatch compares the chosen action with these.
    QMenu *m_contextMenu = nullptr;
    QAction *m_oneClickAction = nullptr;                 // "One Click Trading"
    QList<QAction *> m_timeframeActions;                 // the nine timeframes
    QList<QAction *> m_indicatorActions;                 // the 21 indicators, in menu order
    QAction *m_objectListAction = nullptr;               // "Object list"
    QHash<QAction *, int> m_colorActions;                // "Change Colors" entries, in menu order

    // Indicator results, kept between runs so that a new bar adds its points
    // only; emptied before every history load.
    Indicators::Results m_indicatorResults;
    mutable QVector<IndicatorParts> m_indicatorParts; // built at first use
    QString m_lastTooltip; // the indicator tooltip shown last; empty when none

    // The bars, oldest first (see barKeys()).
    QVector<double> m_key;
    QVector<double> m_open;
    QVector<double> m_high;
    QVector<double> m_low;
    QVector<double> m_close;
    qint64 m_lastIndex = 0;
    qint64 m_lastBarTime = 0; // start of the newest bar, UTC seconds
    double m_liveOpen = 0;
    double m_liveHigh = 0;
    double m_liveLow = 0;
    double m_liveClose = 0;
    // The newest bar holds prices of ticks, not only of the history it came
    // with.
    bool m_liveFromTicks = false;
    int m_digits = 0;
    TickData m_lastTick;

    // Colours in ChartColors order.
    QColor m_backgroundColor;
    QColor m_axisColor;
    QColor m_objectColor;
    QColor m_bullCandleColor;
    QColor m_bearCandleColor;
    QColor m_gridColor;
    QColor m_bullOutlineColor;
    QColor m_bearOutlineColor;

    // Drawn objects. The counter numbers new objects, one per symbol, kept in
    // the platform settings.
    int m_objectCounter = 0;
    QMap<int, QMap<int, QCPAbstractItem *>> m_objects; // period -> object number -> item
    QMap<QCPAbstractItem *, QString> m_objectNames;
    // period -> object number -> tag of a horizontal line
    QMap<int, QMap<int, AxisTag *>> m_objectTags;
    // Periods whose saved objects were read back: only their objects are
    // handed to the chart manager, so that a chart that closes before its
    // history came never writes its saved drawings away.
    QSet<int> m_objectsLoaded;

    // The tool in progress: the line being drawn (an object) or the
    // crosshair's horizontal line, the crosshair's vertical line, and the tag
    // of either; null when none.
    QCPAbstractItem *m_currentItem = nullptr;
    QCPItemStraightLine *m_crosshairVerticalLine = nullptr;
    AxisTag *m_currentTag = nullptr;
    QPoint m_scaleAnchor; // last pointer position of a price-axis stretch

    // Trade lines. A trade as marked: its side, the label's two words and
    // its price.
    struct TradeMark
    {
        double price = 0;
        bool buy = false;
        QString kind;      // "Buy", "Sell", "Buy Limit" ...
        QString priceText; // with the trade's digits
    };
    // A line drawn and its label. The plot owns the items.
    struct TradeLine
    {
        QPointer<QCPItemLine> line;
        QPointer<QCPItemText> label;
        double price = 0;
    };
    // Draws the trades not drawn yet, or, beyond kMaxTradeLines, chooses the
    // lines for the visible prices.
    void showTradeLines();
    void chooseTradeLinesInView();
    void setTradeLine(TradeLine &tradeLine, const TradeMark &trade);
    void removeTradeLineItems(const TradeLine &tradeLine);
    void respanTradeLines(const QCPRange &range);

    QVector<TradeMark> m_trades;    // in creation order
    QVector<int> m_tradesByPrice;   // indices of m_trades by price, while beyond kMaxTradeLines
    // Up to kMaxTradeLines trades, one per trade in creation order; beyond,
    // the lines chosen for the view.
    QList<TradeLine> m_tradeLines;
    QPointer<QCPItemText> m_moreTradesLabel; // only while trades lack a line
    // Rows a rebuild skipped, told as developer warnings.
    static void warnOfTradeLines(const QString &line);
    DiagnosticThrottle m_tradeLineDiagnostics{ &SymbolChartWidget::warnOfTradeLines };
};

#endif // SYMBOLCHARTWIDGET_H
