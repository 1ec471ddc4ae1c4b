// The chart's indicators: which calculator feeds which line, when they are
// recomputed, how a menu entry switches an indicator and its pane, the
// switches remembered per symbol in the platform settings, and the value
// tooltips of the lines.

#include "symbolchartwidget.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Value labels of the price pane and of an indicator pane, at most.
constexpr int kMostPriceTicks = 5;
constexpr int kMostPaneTicks = 3;

// One entry of the "Indicators" sub-menu: an indicator with a pane of its own
// (named as its settings name) or overlays on the price pane, and the lines it
// feeds.
struct IndicatorEntry
{
    const char *text;
    Indicators::Indicator indicator;
    const char *pane; // null for overlays
    QVector<const char *> lines;
};

const QVector<IndicatorEntry> &indicatorEntries()
{
    using namespace Indicators;
    static const QVector<IndicatorEntry> entries = {
        { QT_TRANSLATE_NOOP("SymbolChartWidget", "Adx"), Adx, "Adx", { "adx", "pdi", "mdi" } },
        { QT_TRANSLATE_NOOP("SymbolChartWidget", "Bollinger"), Bollinger, nullptr, { "ml", "tl", "bl" } },
        { QT_TRANSLATE_NOOP("SymbolChartWidget", "Commodity Channel Index"), CommodityChannelIndex,
          "CommodityChannelIndex", { "CommodityChannelIndex" } },
        // The fast and slow averages are not drawn.
        { QT_TRANSLATE_NOOP("SymbolChartWidget", "MACD"), Macd, "MACD", { "MACD", "signal" } },
        { QT_TRANSLATE_NOOP("SymbolChartWidget", "Momentum"), Momentum, "Momentum", { "Momentum" } },
        { QT_TRANSLATE_NOOP("SymbolChartWidget", "Moving Average"), MovingAverage, nullptr, { "MovingAverage" } },
        { QT_TRANSLATE_NOOP("SymbolChartWidget", "Parabolic SAR"), ParabolicSar, nullptr, { "ParabolicSAR" } },
        { QT_TRANSLATE_NOOP("SymbolChartWidget", "Envelopes"), Envelopes, nullptr, { "lower", "upper" } },
        { QT_TRANSLATE_NOOP("SymbolChartWidget", "Alligator"), Alligator, nullptr, { "jaws", "teeth", "lips" } },
        { QT_TRANSLATE_NOOP("SymbolChartWidget", "RSI"), Rsi, "RSI", { "RSI" } },
        { QT_TRANSLATE_NOOP("SymbolChartWidget", "Standard Deviation"), StandardDeviation, "StandardDeviation",
          { "StandardDeviation" } },
        { QT_TRANSLATE_NOOP("SymbolChartWidget", "Force Index"), ForceIndex, "ForceIndex", { "ForceIndex" } },
        { QT_TRANSLATE_NOOP("SymbolChartWidget", "Williams' Percent Range"), WilliamsR, "WilliamsPercentRange",
          { "WilliamsPercentRange" } },
        { QT_TRANSLATE_NOOP("SymbolChartWidget", "Average True Range"), AverageTrueRange, "AverageTrueRange",
          { "AverageTrueRange" } },
        { QT_TRANSLATE_NOOP("SymbolChartWidget", "DeMarker"), DeMarker, "DeMarker", { "DeMarker" } },
        { QT_TRANSLATE_NOOP("SymbolChartWidget", "Accumulation/Distribution"), AccumulationDistribution,
          "AccumulationDistribution", { "AccumulationDistribution" } },
        { QT_TRANSLATE_NOOP("SymbolChartWidget", "On Balance Volume"), OnBalanceVolume, "OnBalanceVolume",
          { "OnBalanceVolume" } },
        { QT_TRANSLATE_NOOP("SymbolChartWidget", "Bulls Power"), BullsPower, "BullsPower", { "BullsPower" } },
        { QT_TRANSLATE_NOOP("SymbolChartWidget", "Bears Power"), BearsPower, "BearsPower", { "BearsPower" } },
        { QT_TRANSLATE_NOOP("SymbolChartWidget", "Money Flow Index"), MoneyFlowIndex, "MoneyFlowIndex",
          { "MoneyFlowIndex" } },
        { QT_TRANSLATE_NOOP("SymbolChartWidget", "Relative Vigor Index"), RelativeVigorIndex, "RelativeVigorIndex",
          { "rvi1", "rvi2" } },
    };
    return entries;
}

// Where each indicator line of the chart takes its points from.
struct LineSource
{
    Indicators::Series Indicators::Results::*series = nullptr;
    Indicators::Lines Indicators::Results::*lines = nullptr; // by the line's name
};

const QHash<QString, LineSource> &lineSources()
{
    using Indicators::Results;
    static const QHash<QString, LineSource> sources = {
        { "adx", { nullptr, &Results::adx } },
        { "pdi", { nullptr, &Results::adx } },
        { "mdi", { nullptr, &Results::adx } },
        { "ml", { nullptr, &Results::bollinger } },
        { "tl", { nullptr, &Results::bollinger } },
        { "bl", { nullptr, &Results::bollinger } },
        { "CommodityChannelIndex", { &Results::cci, nullptr } },
        { "MACD", { nullptr, &Results::macd } },
        { "signal", { nullptr, &Results::macd } },
        { "Momentum", { &Results::momentum, nullptr } },
        { "MovingAverage", { &Results::movingAverage, nullptr } },
        { "ParabolicSAR", { &Results::parabolicSar, nullptr } },
        { "lower", { nullptr, &Results::envelopes } },
        { "upper", { nullptr, &Results::envelopes } },
        { "jaws", { nullptr, &Results::alligator } },
        { "teeth", { nullptr, &Results::alligator } },
        { "lips", { nullptr, &Results::alligator } },
        { "RSI", { &Results::rsi, nullptr } },
        { "StandardDeviation", { &Results::standardDeviation, nullptr } },
        { "ForceIndex", { &Results::forceIndex, nullptr } },
        { "WilliamsPercentRange", { &Results::williamsR, nullptr } },
        { "AverageTrueRange", { &Results::atr, nullptr } },
        { "DeMarker", { &Results::deMarker, nullptr } },
        { "AccumulationDistribution", { &Results::accumulationDistribution, nullptr } },
        { "OnBalanceVolume", { &Results::onBalanceVolume, nullptr } },
        { "BearsPower", { &Results::bearsPower, nullptr } },
        { "BullsPower", { &Results::bullsPower, nullptr } },
        { "MoneyFlowIndex", { &Results::moneyFlowIndex, nullptr } },
        { "rvi1", { nullptr, &Results::rvi } },
        { "rvi2", { nullptr, &Results::rvi } },
    };
    return sources;
}

// The series a line shows; null for a line no calculator has filled.
Indicators::Series *seriesOfLine(Indicators::Results &results, const QString &line)
{
    const LineSource source = lineSources().value(line);
    if (source.series)
        return &(results.*source.series);
    if (source.lines) {
        Indicators::Lines &lines = results.*source.lines;
        const auto it = lines.find(line);
        if (it != lines.end())
            return &*it;
    }
    return nullptr;
}

// Brings a line's points in step with its series: only the points from the
// first one the series changed are replaced.
template <typename Container, typename Point>
void syncPoints(Container &points, const Indicators::Series &series)
{
    const int keep = series.changedFrom;
    if (keep <= 0 || keep > points.size()) {
        QVector<Point> all;
        all.reserve(series.size());
        for (int i = 0; i < series.size(); ++i)
            all.append(Point(series.keys.at(i), series.values.at(i)));
        points.set(all, true);
        return;
    }
    // Keys ascend and are unique: what follows the last kept key goes.
    points.removeAfter((points.constBegin() + (keep - 1))->key);
    QVector<Point> tail;
    tail.reserve(series.size() - keep);
    for (int i = keep; i < series.size(); ++i)
        tail.append(Point(series.keys.at(i), series.values.at(i)));
    points.add(tail, true);
}

// One remembered switch: the visibility of a pane or of an overlay line.
struct Switch
{
    const char *name; // settings name
    const char *pane; // or null
    const char *line; // when pane is null
};

// In the order they are read, which is the order the panes that are on stack
// up under the price pane.
const Switch kReadSwitches[] = {
    { "Adx", "Adx", nullptr },
    { "BollingerML", nullptr, "ml" },
    { "BollingerTL", nullptr, "tl" },
    { "BollingerBL", nullptr, "bl" },
    { "CommodityChannelIndex", "CommodityChannelIndex", nullptr },
    { "MACD", "MACD", nullptr },
    { "Momentum", "Momentum", nullptr },
    { "MovingAverage", nullptr, "MovingAverage" },
    { "ParabolicSAR", nullptr, "ParabolicSAR" },
    { "EnvelopesUpper", nullptr, "upper" },
    { "EnvelopesLower", nullptr, "lower" },
    { "AlligatorJaws", nullptr, "jaws" },
    { "AlligatorTeeth", nullptr, "teeth" },
    { "AlligatorLips", nullptr, "lips" },
    { "RSI", "RSI", nullptr },
    { "StandardDeviation", "StandardDeviation", nullptr },
    { "ForceIndex", "ForceIndex", nullptr },
    { "WilliamsPercentRange", "WilliamsPercentRange", nullptr },
    { "AverageTrueRange", "AverageTrueRange", nullptr },
    { "DeMarker", "DeMarker", nullptr },
    { "AccumulationDistribution", "AccumulationDistribution", nullptr },
    { "OnBalanceVolume", "OnBalanceVolume", nullptr },
    { "MoneyFlowIndex", "MoneyFlowIndex", nullptr },
    { "BullsPower", "BullsPower", nullptr },
    { "BearsPower", "BearsPower", nullptr },
    { "RelativeVigorIndex", "RelativeVigorIndex", nullptr },
};
// Written with the others and never read: the RVI pane shows both lines.
const Switch kWrittenOnlySwitches[] = {
    { "RelativeVigorIndex1", nullptr, "rvi1" },
    { "RelativeVigorIndex2", nullptr, "rvi2" },
};

const char *const kRviPane = "RelativeVigorIndex";
const char *const kRviLines[] = { "rvi1", "rvi2" };

// The switches of all charts of a symbol, whatever their period.
QSettings indicatorSettings()
{
    return QSettings(QStringLiteral("BroVane"), QStringLiteral("Client"));
}

QString settingsKey(const QString &symbol, const char *name)
{
    return QStringLiteral("Indicator/%1/%2").arg(symbol, QLatin1String(name));
}

} // namespace

void SymbolChartWidget::buildIndicatorMenu(QMenu *menu)
{
    for (const IndicatorEntry &entry : indicatorEntries()) {
        QAction *action = menu->addAction(tr(entry.text));
        action->setCheckable(true);
        m_indicatorActions.append(action);
    }
    syncIndicatorActions();
}

void SymbolChartWidget::syncIndicatorActions()
{
    const QVector<IndicatorEntry> &entries = indicatorEntries();
    for (int i = 0; i < entries.size() && i < m_indicatorActions.size(); ++i) {
        const IndicatorEntry &entry = entries.at(i);
        // A pane when it is shown; overlays when any of their lines is.
        bool shown = false;
        if (entry.pane) {
            shown = m_panes.value(QLatin1String(entry.pane))->visible();
        } else {
            for (const char *line : entry.lines)
                shown = shown || m_lines.value(QLatin1String(line))->visible();
        }
        m_indicatorActions.at(i)->setChecked(shown);
    }
}

void SymbolChartWidget::switchIndicator(int indicator)
{
    if (indicator < 0 || indicator >= indicatorEntries().size())
        return;
    const IndicatorEntry &entry = indicatorEntries().at(indicator);
    if (!entry.pane) {
        for (const char *name : entry.lines) {
            QCPAbstractPlottable *line = m_lines.value(QLatin1String(name));
            line->setVisible(!line->visible());
        }
        return;
    }
    QCPAxisRect *pane = m_panes.value(QLatin1String(entry.pane));
    if (pane->visible()) {
        if (pane->layout() == plotLayout()) {
            plotLayout()->take(pane);
            plotLayout()->simplify(); // the emptied row goes
        }
        pane->setVisible(false);
        return;
    }
    // The next free row: under the panes already shown.
    plotLayout()->addElement(pane);
    pane->setVisible(true);
    if (pane == m_panes.value(QLatin1String(kRviPane))) {
        for (const char *line : kRviLines)
            m_lines.value(QLatin1String(line))->setVisible(true);
    }
}

void SymbolChartWidget::loadIndicatorSettings()
{
    QSettings settings = indicatorSettings();
    for (const Switch &entry : kReadSwitches) {
        const bool on = settings.value(settingsKey(m_symbol, entry.name), false).toBool();
        if (!entry.pane) {
            m_lines.value(QLatin1String(entry.line))->setVisible(on);
            continue;
        }
        QCPAxisRect *pane = m_panes.value(QLatin1String(entry.pane));
        pane->setVisible(on);
        if (on)
            plotLayout()->addElement(pane);
        else
            removePaneFromLayout(pane);
    }
    fitPanes();
    syncIndicatorActions();
}

// Above and below a pane, also before the layout has placed a pane just shown.
int SymbolChartWidget::verticalMargins(const QCPAxisRect *pane)
{
    return qMax(pane->margins().top(), pane->minimumMargins().top())
           + qMax(pane->margins().bottom(), pane->minimumMargins().bottom());
}

QList<QCPAxisRect *> SymbolChartWidget::panesShown() const
{
    QList<QCPAxisRect *> shown;
    for (int i = 0; i < plotLayout()->elementCount(); ++i) {
        auto *pane = qobject_cast<QCPAxisRect *>(plotLayout()->elementAt(i));
        if (pane && pane != axisRect() && pane->visible())
            shown.append(pane);
    }
    return shown;
}

void SymbolChartWidget::fitPanes()
{
    // Run when the shown panes or the chart's size change, and whenever the
    // layout has placed the panes with the margins their axes need: it
    // shares the height out again and places them anew, within the same
    // redraw.
    QCPAxisRect *pricePane = axisRect();
    const QList<QCPAxisRect *> panes = panesShown();
    const int chartHeight = height();
    int room = chartHeight - verticalMargins(pricePane);
    for (const QCPAxisRect *pane : panes)
        room -= verticalMargins(pane);
    // The candles half the chart; where the panes would have less than a
    // label each beside that, the panes give way first, and then the candles
    // down to a third.
    const int half = qMin(chartHeight / 2, room - int(panes.size()) * m_labelHeight);
    const int candles = qBound(0, qMax(half, (chartHeight + 2) / 3), qMax(room, 0));
    // The panes a label each, or what a chart smaller than its minimum leaves.
    const int paneHeight = panes.isEmpty() ? 0 : qBound(0, (room - candles) / int(panes.size()), m_labelHeight);
    bool moved = false;
    if (pricePane->minimumSize().height() != candles) {
        pricePane->setMinimumSize(0, candles);
        moved = true;
    }
    for (QCPAxisRect *pane : panes) {
        if (pane->minimumSize().height() != paneHeight) {
            pane->setMinimumSize(0, paneHeight);
            moved = true;
        }
    }
    if (moved)
        plotLayout()->update(QCPLayoutElement::upLayout);
    // The chart's minimum follows the panes shown and their margins.
    const int minimumHeight = minimumSizeHint().height();
    if (minimumHeight != m_minimumHeight) {
        m_minimumHeight = minimumHeight;
        updateGeometry();
    }

    // As many value labels as a pane holds a label and a half apart: more
    // are written over each other.
    const auto fitValueTicks = [this](QCPAxisRect *pane, int most) {
        const int ticks = qBound(1, pane->rect().height() * 2 / (3 * qMax(1, m_labelHeight)) + 1, most);
        QCPAxisTicker *ticker = pane->axis(QCPAxis::atRight)->ticker().data();
        if (ticker->tickCount() != ticks) {
            ticker->setTickCount(ticks);
            pane->update(QCPLayoutElement::upPreparation);
        }
    };
    fitValueTicks(pricePane, kMostPriceTicks);
    for (QCPAxisRect *pane : panes)
        fitValueTicks(pane, kMostPaneTicks);
}

QSize SymbolChartWidget::minimumSizeHint() const
{
    // The candles' share is a share of whatever height the chart is given,
    // not a height the chart asks for: counted, every size a chart took held
    // it at that share and more, and a chart once tall never fitted a smaller
    // area again. With panes shown it is the height at which the candles'
    // third and a label for each pane fit beside the panes' and the price
    // pane's margins; a smaller tile scrolls the chart area.
    QSize hint = QCustomPlot::minimumSizeHint();
    const QList<QCPAxisRect *> panes = panesShown();
    if (panes.isEmpty()) {
        hint.rheight() -= axisRect()->minimumSize().height();
        return hint;
    }
    int fixed = verticalMargins(axisRect());
    for (const QCPAxisRect *pane : panes)
        fixed += verticalMargins(pane) + m_labelHeight;
    hint.setHeight((fixed * 3 + 1) / 2);
    return hint;
}

void SymbolChartWidget::resizeEvent(QResizeEvent *event)
{
    fitTimeTicks();
    QCustomPlot::resizeEvent(event);
    fitPanes();
}

void SymbolChartWidget::saveIndicatorSettings() const
{
    QSettings settings = indicatorSettings();
    const auto save = [&](const Switch &entry) {
        const bool shown = entry.pane ? m_panes.value(QLatin1String(entry.pane))->visible()
                                      : m_lines.value(QLatin1String(entry.line))->visible();
        settings.setValue(settingsKey(m_symbol, entry.name), shown);
    };
    for (const Switch &entry : kReadSwitches)
        save(entry);
    for (const Switch &entry : kWrittenOnlySwitches)
        save(entry);
}

void SymbolChartWidget::removePaneFromLayout(QCPAxisRect *pane)
{
    for (int i = 0; i < plotLayout()->elementCount(); ++i) {
        if (plotLayout()->elementAt(i) == pane) {
            plotLayout()->take(pane);
            return;
        }
    }
}

void SymbolChartWidget::clearIndicatorResults()
{
    m_indicatorResults = Indicators::Results();
}

void SymbolChartWidget::feedLine(const QString &name, const Indicators::Series &series)
{
    // Keys are bar indices, ascending by construction.
    QCPAbstractPlottable *line = m_lines.value(name);
    if (auto *graph = qobject_cast<QCPGraph *>(line))
        syncPoints<QCPGraphDataContainer, QCPGraphData>(*graph->data(), series);
    else if (auto *bars = qobject_cast<QCPBars *>(line))
        syncPoints<QCPBarsDataContainer, QCPBarsData>(*bars->data(), series);
}

const QVector<SymbolChartWidget::IndicatorParts> &SymbolChartWidget::indicatorParts() const
{
    // Resolved once: by name, every new bar paid for two dozen string look-ups.
    if (m_indicatorParts.isEmpty()) {
        m_indicatorParts.resize(Indicators::IndicatorCount);
        for (const IndicatorEntry &entry : indicatorEntries()) {
            IndicatorParts &parts = m_indicatorParts[entry.indicator];
            parts.indicator = entry.indicator;
            if (entry.pane) {
                parts.pane = m_panes.value(QLatin1String(entry.pane));
                continue;
            }
            for (const char *line : entry.lines)
                parts.lines.append(m_lines.value(QLatin1String(line)));
        }
        // Only the middle line decides for the bands.
        m_indicatorParts[Indicators::Bollinger].lines = { m_lines.value(Indicators::Line::Middle) };
        // These overlays also have a switch of their own, which starts on.
        static const QPair<Indicators::Indicator, const char *> switched[] = {
            { Indicators::MovingAverage, "MovingAverage" },
            { Indicators::ParabolicSar, "ParabolicSAR" },
            { Indicators::Envelopes, "Envelopes" },
            { Indicators::Alligator, "Alligator" },
        };
        for (const auto &overlay : switched)
            m_indicatorParts[overlay.first].overlaySwitch = m_overlaySwitches.value(QLatin1String(overlay.second));
    }
    return m_indicatorParts;
}

Indicators::IndicatorSet SymbolChartWidget::indicatorsOn() const
{
    // An indicator that shows nothing costs nothing: a pane indicator runs
    // while its pane is shown, an overlay while one of its lines is. The
    // results are kept meanwhile, so one switched on again resumes where it
    // stopped and shows what it would have shown had it run all along.
    Indicators::IndicatorSet on;
    for (const IndicatorParts &parts : indicatorParts()) {
        bool shown = parts.pane && parts.pane->visible();
        for (const QCPAbstractPlottable *line : parts.lines)
            shown = shown || line->visible();
        on[parts.indicator] = shown && (!parts.overlaySwitch || parts.overlaySwitch->visible());
    }
    return on;
}

void SymbolChartWidget::updateIndicators()
{
    const Indicators::IndicatorSet on = indicatorsOn();
    Indicators::update(m_indicatorResults, { m_key, m_open, m_high, m_low, m_close }, on);
    for (const IndicatorEntry &entry : indicatorEntries()) {
        if (!on[entry.indicator])
            continue;
        for (const char *name : entry.lines) {
            const QString line = QLatin1String(name);
            if (Indicators::Series *series = seriesOfLine(m_indicatorResults, line)) {
                feedLine(line, *series);
                series->markUnchanged();
            }
        }
    }
    // Lines up the panes and fits each to its values in view.
    rescaleYAxis(xAxis->range());
}

bool SymbolChartWidget::showIndicatorTooltips(const QMouseEvent *event)
{
    // Lines and their titles in the order they are probed; MACD has none.
    static const struct
    {
        const char *line;
        const char *title;
    } probes[] = {
        { "BearsPower", QT_TR_NOOP("Bears Power") },
        { "BullsPower", QT_TR_NOOP("Bulls Power") },
        { "MoneyFlowIndex", QT_TR_NOOP("Money Flow Index") },
        { "RSI", QT_TR_NOOP("RSI") },
        { "CommodityChannelIndex", QT_TR_NOOP("Commodity Channel Index") },
        { "Momentum", QT_TR_NOOP("Momentum") },
        { "StandardDeviation", QT_TR_NOOP("Standard Deviation") },
        { "ForceIndex", QT_TR_NOOP("Force Index") },
        { "WilliamsPercentRange", QT_TR_NOOP("Williams %R") },
        { "DeMarker", QT_TR_NOOP("DeMarker") },
        { "AverageTrueRange", QT_TR_NOOP("Average True Range") },
        { "OnBalanceVolume", QT_TR_NOOP("On Balance Volume") },
        { "AccumulationDistribution", QT_TR_NOOP("Accumulation/Distribution") },
        { "adx", QT_TR_NOOP("ADX") },
        { "bl", QT_TR_NOOP("Bollinger") },
        { "MovingAverage", QT_TR_NOOP("Moving Average") },
        { "ParabolicSAR", QT_TR_NOOP("Parabolic SAR") },
        { "upper", QT_TR_NOOP("Envelope Upper") },
        { "lower", QT_TR_NOOP("Envelope Lower") },
        { "jaws", QT_TR_NOOP("Alligator Jaws") },
        { "teeth", QT_TR_NOOP("Alligator Teeth") },
        { "lips", QT_TR_NOOP("Alligator Lips") },
        { "rvi1", QT_TR_NOOP("RVI Line 1") },
        { "rvi2", QT_TR_NOOP("RVI Line 2") },
    };
    bool hit = false;
    for (const auto &probe : probes) {
        static const Indicators::Series none;
        const QString line = QLatin1String(probe.line);
        const Indicators::Series *series = seriesOfLine(m_indicatorResults, line);
        if (showIndicatorTooltip(m_lines.value(line), series ? *series : none, tr(probe.title), event))
            hit = true;
    }
    if (!hit) {
        QToolTip::hideText();
        m_lastTooltip.clear();
    }
    return hit;
}

bool SymbolChartWidget::showIndicatorTooltip(QCPAbstractPlottable *line, const Indicators::Series &series,
                                             const QString &title, const QMouseEvent *event)
{
    // A hidden pane keeps the place it last had, over what is shown there now.
    if (!line || !line->realVisibility() || !line->keyAxis()->axisRect()->layout())
        return false;
    if (line->selectTest(event->pos(), false) < 0)
        return false;
    showNearestIndicatorValue(series, title, event);
    return true;
}

void SymbolChartWidget::showNearestIndicatorValue(const Indicators::Series &series, const QString &title,
                                                  const QMouseEvent *event)
{
    if (series.keys.isEmpty() || series.values.size() < series.keys.size()) {
        QToolTip::showText(QPoint(0, 0), QString());
        m_lastTooltip.clear();
        return;
    }
    const double x = xAxis->pixelToCoord(event->pos().x());
    // Keys ascend: the nearest is at the first key not below x or just before
    // it, the earlier one on a tie.
    const auto above = std::lower_bound(series.keys.cbegin(), series.keys.cend(), x);
    int nearest = int(above - series.keys.cbegin());
    if (nearest == series.keys.size()
        || (nearest > 0 && std::abs(series.keys.at(nearest - 1) - x) <= std::abs(series.keys.at(nearest) - x)))
        --nearest;

    const QString text = tr("%1\nValue: %2").arg(title).arg(series.values.at(nearest), 0, 'g', -1);
    if (text == m_lastTooltip)
        return;
    QToolTip::showText(event->globalPos(), text, this);
    m_lastTooltip = text;
}
