// Trade lines: a dashed line at the price of each of the account's trades in
// the chart's symbol, labelled with its side and price. They are rebuilt from
// the main window's trade table, whose cell texts are read back, and added one
// at a time by the order dialog and the one-click strip. They are no chart
// objects: never numbered, listed or saved.

#include "symbolchartwidget.h"

#include "client_terminal.h"
#include "numberformat.h"
#include "tradeviews.h"

#include <QTableWidget>

#include <cmath>

namespace {

// The line reaches this many view widths beyond each edge of the time axis,
// so that panning within them never shows its end.
constexpr double kReachInWidths = 100;
// The label stands this far into the view from its left edge.
constexpr double kLabelInset = 0.02;
constexpr int kLabelPoints = 6;
const QMargins kLabelPadding(4, 2, 4, 2);
// Beyond any market's price: farther out the plot's pixel positions of the
// line and its label would overflow.
constexpr double kMaxPrice = 1e9;
const QColor kBuyColor(Qt::white);
const QColor kSellColor(Qt::lightGray);

// A pending order's label names its type: "buy limit" is "Buy Limit".
QString orderTypeLabel(const QString &type)
{
    QString label = type;
    for (int i = 0; i < label.size(); ++i) {
        if (i == 0 || label.at(i - 1) == QLatin1Char(' '))
            label[i] = label.at(i).toUpper();
    }
    return label;
}

} // namespace

void SymbolChartWidget::addTradeLine(bool buy, double price)
{
    addTradeLine(buy, price, QStringLiteral("%1 %2").arg(buy ? tr("Buy") : tr("Sell"), NumberFormat::price(price, m_digits)));
    replot(rpQueuedReplot);
}

void SymbolChartWidget::addTradeLine(bool buy, double price, const QString &text)
{
    if (!std::isfinite(price) || std::fabs(price) > kMaxPrice) {
        qWarning() << "No trade line at" << price << "on" << m_symbol;
        return;
    }
    const QColor color = buy ? kBuyColor : kSellColor;

    auto *line = new QCPItemLine(this);
    line->setPen(QPen(color, 1, Qt::DashLine));
    line->start->setAxes(xAxis, yAxis2);
    line->end->setAxes(xAxis, yAxis2);

    auto *label = new QCPItemText(this);
    label->position->setAxes(xAxis, yAxis2);
    label->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setText(text);
    label->setColor(color);
    label->setPen(QPen(color));
    label->setBrush(QBrush(m_backgroundColor));
    label->setPadding(kLabelPadding);
    QFont labelFont = font();
    labelFont.setPointSize(kLabelPoints);
    label->setFont(labelFont);

    m_tradeLines.append(TradeLine{ line, label, price });
    // One connection re-spans every line.
    connect(xAxis, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged), this,
            &SymbolChartWidget::respanTradeLines, Qt::UniqueConnection);
    updateTradeLineRange(line, label, price, xAxis->range());
}

void SymbolChartWidget::clearTradeLines()
{
    for (const TradeLine &tradeLine : qAsConst(m_tradeLines)) {
        if (tradeLine.line)
            removeItem(tradeLine.line);
        if (tradeLine.label)
            removeItem(tradeLine.label);
    }
    m_tradeLines.clear();
    replot(rpQueuedReplot);
}

void SymbolChartWidget::loadTradeLines()
{
    clearTradeLines();
    auto *terminal = qobject_cast<Client_Terminal *>(window());
    if (!terminal)
        return;
    const auto *table = terminal->findChild<QTableWidget *>(QStringLiteral("tradeTableWidget"));
    if (!table)
        return;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *symbol = table->item(row, TradeViews::TradeSymbol);
        const QTableWidgetItem *type = table->item(row, TradeViews::TradeType);
        const QTableWidgetItem *price = table->item(row, TradeViews::TradeOpenPrice);
        if (!symbol || !type || !price || !table->item(row, TradeViews::TradeTime) || symbol->text() != m_symbol)
            continue;
        // Pending orders take their side from their type: "buy limit" is a buy.
        const bool order = symbol->data(TradeViews::RowTagRole) == QVariant(TradeViews::orderTag());
        const TradeSide side = order ? TradeViews::orderSide(type->text()) : tradeSide(type->text());
        if (side == TradeSide::None) {
            qWarning() << "No trade line for the type" << type->text() << "of row" << row;
            continue;
        }
        const bool buy = side == TradeSide::Buy;
        bool isNumber = false;
        const double value = price->text().toDouble(&isNumber);
        if (!isNumber) {
            qWarning() << "No trade line for the price" << price->text() << "of row" << row;
            continue;
        }
        const QString label = order ? orderTypeLabel(type->text()) : buy ? tr("Buy") : tr("Sell");
        // The cell shows the price with the trade's own digits, known before
        // the chart's first tick.
        addTradeLine(buy, value, QStringLiteral("%1 %2").arg(label, price->text()));
    }
    replot(rpQueuedReplot);
}

void SymbolChartWidget::respanTradeLines(const QCPRange &range)
{
    for (const TradeLine &tradeLine : qAsConst(m_tradeLines))
        updateTradeLineRange(tradeLine.line, tradeLine.label, tradeLine.price, range);
}

void SymbolChartWidget::updateTradeLineRange(QCPItemLine *line, QCPItemText *label, double price, QCPRange range)
{
    const double width = range.upper - range.lower;
    if (line) {
        line->start->setCoords(range.lower - kReachInWidths * width, price);
        line->end->setCoords(range.upper + kReachInWidths * width, price);
    }
    if (label)
        label->position->setCoords(range.lower + kLabelInset * width, price);
    // Asked for once per pass however many lines moved.
    replot(rpQueuedReplot);
}
