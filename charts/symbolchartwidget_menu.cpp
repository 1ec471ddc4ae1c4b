// The chart's right-click menu: timeframes, the one-click strip, indicators,
// the object list and the eight colours. The chosen entry is told by its
// action, never by its text, which a translation changes.

#include "symbolchartwidget.h"

#include "chartperiod.h"

#include <QActionGroup>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include <iterator>

namespace {

const char *const kTimeframes[] = { "M1", "M5", "M15", "M30", "H1", "H4", "D1", "W1", "MN" };

struct ColorEntry
{
    const char *text;
    const char *dialogTitle;
    ChartColorIndex color;
};

const ColorEntry kColorEntries[] = {
    { QT_TRANSLATE_NOOP("SymbolChartWidget", "Background Color"),
      QT_TRANSLATE_NOOP("SymbolChartWidget", "Select Background Color"), BackgroundColor },
    { QT_TRANSLATE_NOOP("SymbolChartWidget", "Trend Line Color"),
      QT_TRANSLATE_NOOP("SymbolChartWidget", "Select Line Color"), ObjectColor },
    { QT_TRANSLATE_NOOP("SymbolChartWidget", "Bull Candle Color"),
      QT_TRANSLATE_NOOP("SymbolChartWidget", "Select Candle Color"), BullCandleColor },
    { QT_TRANSLATE_NOOP("SymbolChartWidget", "Bull Outline Color"),
      QT_TRANSLATE_NOOP("SymbolChartWidget", "Select Candle Pen Color"), BullOutlineColor },
    { QT_TRANSLATE_NOOP("SymbolChartWidget", "Bear Candle Color"),
      QT_TRANSLATE_NOOP("SymbolChartWidget", "Select Candle Color"), BearCandleColor },
    { QT_TRANSLATE_NOOP("SymbolChartWidget", "Bear Outline Color"),
      QT_TRANSLATE_NOOP("SymbolChartWidget", "Select Candle Pen Color"), BearOutlineColor },
    { QT_TRANSLATE_NOOP("SymbolChartWidget", "Grid Color"),
      QT_TRANSLATE_NOOP("SymbolChartWidget", "Select Grid Color"), GridColor },
    { QT_TRANSLATE_NOOP("SymbolChartWidget", "Axis Color"),
      QT_TRANSLATE_NOOP("SymbolChartWidget", "Select Axis Color"), AxisColor },
};

// The drawing state of a right-button stretch of the price axis.
constexpr int kStretchingPriceAxis = 6;

} // namespace

void SymbolChartWidget::buildContextMenu()
{
    m_contextMenu = new QMenu(this);

    QMenu *timeframes = m_contextMenu->addMenu(tr("Timeframes"));
    auto *group = new QActionGroup(timeframes);
    group->setExclusive(true);
    for (const char *label : kTimeframes) {
        // Not translated: the label is how the chart finds the period.
        QAction *action = timeframes->addAction(QLatin1String(label));
        action->setCheckable(true);
        group->addAction(action);
        m_timeframeActions.append(action);
    }
    syncTimeframeActions();

    m_oneClickAction = m_contextMenu->addAction(tr("One Click Trading"));
    m_oneClickAction->setCheckable(true);
    m_oneClickAction->setChecked(m_oneClickEnabled);

    buildIndicatorMenu(m_contextMenu->addMenu(tr("Indicators")));

    m_objectListAction = m_contextMenu->addAction(tr("Object list"));

    QMenu *colors = m_contextMenu->addMenu(tr("Change Colors"));
    for (int i = 0; i < int(std::size(kColorEntries)); ++i)
        m_colorActions.insert(colors->addAction(tr(kColorEntries[i].text)), i);
}

void SymbolChartWidget::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    // Where the menu opens on the right press, it takes the release that
    // would end a stretch of the price axis; ending it here keeps the live
    // candle redrawing.
    if (drawState == kStretchingPriceAxis) {
        drawState = 0;
        m_drawTimer->start(kDrawIntervalMs);
    }

    // The tool bar changes the period with actions of its own.
    syncTimeframeActions();
    syncIndicatorActions();
    QAction *chosen = m_contextMenu->exec(event->globalPos());
    if (!chosen)
        return;
    if (chosen == m_oneClickAction) {
        setOneClickTradingEnabled(chosen->isChecked());
        return;
    }
    if (chosen == m_objectListAction) {
        showObjectList();
        return;
    }
    const auto color = m_colorActions.constFind(chosen);
    if (color != m_colorActions.constEnd()) {
        const ColorEntry &entry = kColorEntries[*color];
        const QColor picked = QColorDialog::getColor(chartColors().at(entry.color), this, tr(entry.dialogTitle));
        if (picked.isValid()) // invalid when cancelled
            setChartColor(entry.color, picked);
        return;
    }

    // An indicator or a timeframe.
    m_indicatorLabel->setText(chosen->text());
    // Long entries ("Accumulation/Distribution") are shown whole.
    m_indicatorLabel->resize(qMax(m_indicatorLabel->width(), m_indicatorLabel->sizeHint().width()),
                             m_indicatorLabel->height());
    const int indicator = m_indicatorActions.indexOf(chosen);
    if (indicator >= 0)
        switchIndicator(indicator);
    else
        onTimeframeChanged(chosen);
    fitPanes();
    updateIndicators();
    saveIndicatorSettings();
}

void SymbolChartWidget::syncTimeframeActions()
{
    const QString current = ChartPeriod::label(m_period);
    for (QAction *action : qAsConst(m_timeframeActions))
        action->setChecked(action->text() == current);
}

void SymbolChartWidget::setChartColor(int index, const QColor &color)
{
    switch (index) {
    case BackgroundColor:
        setBackgroundColor(color);
        break;
    case AxisColor:
        setAxisColor(color);
        break;
    case ObjectColor:
        setObjectColor(color);
        break;
    case BullCandleColor:
        setBullCandleColor(color);
        break;
    case BearCandleColor:
        setBearCandleColor(color);
        break;
    case GridColor:
        setGridColor(color);
        break;
    case BullOutlineColor:
        setBullOutlineColor(color);
        break;
    case BearOutlineColor:
        setBearOutlineColor(color);
        break;
    default:
        break;
    }
}
