// Trade lines: a dashed line at the price of each of the account's trades in
// the chart's symbol, labelled with its side and price. They are rebuilt from
// the main window's trade table, whose cell texts are read back, and added one
// at a time by the order dialog and the one-click strip. They are no chart
// objects: never numbered, listed or saved.
//
// Every plot item costs each redraw, and the plot removes an item in time
// that grows with its item count, so an account of 100,000 trades froze the
// window for seconds. Up to kMaxTradeLines trades each have their own line,
// in creation order; beyond, the chart keeps that many lines only, one per
// band of the visible prices at the trade nearest the band's middle, and a
// label counting the trades without a line. The lines follow the view.

#include "symbolchartwidget.h"

#include "client_terminal.h"
#include "numberformat.h"
#include "printabletext.h"
#include "tradeviews.h"

#include <QHash>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <limits>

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
// The label counting the trades without a line: in the price pane's lower
// left corner, clear of the one-click strip and the net-volume label above.
const QPointF kMoreTradesAt(kLabelInset, 1);
const QColor kMoreTradesColor(Qt::lightGray);
// How much of a cell's text a diagnostic shows.
constexpr int kDiagnosticTextLength = 64;

// The rows a rebuild skipped, one kind of fault each.
const QString kNoSide = QStringLiteral("No trade line for rows of a type of neither side");
const QString kNoNumber = QStringLiteral("No trade line for rows whose price is no number");
const QString kBeyondMarket = QStringLiteral("No trade line at a price beyond any market");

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

bool isMarketPrice(double price)
{
    return std::isfinite(price) && std::fabs(price) <= kMaxPrice;
}

// Rows of one fault in one rebuild: told once, by the first of them.
struct SkippedRows
{
    int count = 0;
    int firstRow = -1;
    QString firstText;

    void add(int row, const QString &text)
    {
        if (count++ == 0) {
            firstRow = row;
            firstText = text.left(kDiagnosticTextLength);
        }
    }
};

} // namespace

void SymbolChartWidget::addTradeLine(bool buy, double price)
{
    if (!isMarketPrice(price)) {
        m_tradeLineDiagnostics.write(kBeyondMarket,
                                     QStringLiteral("%1 on %2").arg(price).arg(PrintableText::escaped(m_symbol)));
        return;
    }
    m_trades.append(TradeMark{ price, buy, buy ? tr("Buy") : tr("Sell"), NumberFormat::price(price, m_digits) });
    showTradeLines();
    replot(rpQueuedReplot);
}

void SymbolChartWidget::clearTradeLines()
{
    for (const TradeLine &tradeLine : qAsConst(m_tradeLines))
        removeTradeLineItems(tradeLine);
    m_tradeLines.clear();
    if (m_moreTradesLabel)
        removeItem(m_moreTradesLabel);
    m_trades.clear();
    m_tradesByPrice.clear();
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
    const QVariant orderTag(TradeViews::orderTag());
    const QString buyLabel = tr("Buy");
    const QString sellLabel = tr("Sell");
    QHash<QString, QString> orderLabels; // by type text: a few kinds for any number of rows
    SkippedRows noSide;
    SkippedRows noNumber;
    SkippedRows beyondMarket;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *symbol = table->item(row, TradeViews::TradeSymbol);
        const QTableWidgetItem *type = table->item(row, TradeViews::TradeType);
        const QTableWidgetItem *price = table->item(row, TradeViews::TradeOpenPrice);
        if (!symbol || !type || !price || !table->item(row, TradeViews::TradeTime) || symbol->text() != m_symbol)
            continue;
        // Pending orders take their side from their type: "buy limit" is a buy.
        const QString typeText = type->text();
        const bool order = symbol->data(TradeViews::RowTagRole) == orderTag;
        const TradeSide side = order ? TradeViews::orderSide(typeText) : tradeSide(typeText);
        if (side == TradeSide::None) {
            noSide.add(row, typeText);
            continue;
        }
        const bool buy = side == TradeSide::Buy;
        const QString priceText = price->text();
        bool isNumber = false;
        const double value = priceText.toDouble(&isNumber);
        if (!isNumber) {
            noNumber.add(row, priceText);
            continue;
        }
        if (!isMarketPrice(value)) {
            beyondMarket.add(row, priceText);
            continue;
        }
        QString label;
        if (!order) {
            label = buy ? buyLabel : sellLabel;
        } else {
            auto known = orderLabels.constFind(typeText);
            if (known == orderLabels.cend())
                known = orderLabels.insert(typeText, orderTypeLabel(typeText));
            label = *known;
        }
        // The cell shows the price with the trade's own digits, known before
        // the chart's first tick.
        m_trades.append(TradeMark{ value, buy, label, priceText });
    }

    // A rebuild of many faulty rows is told in a line a fault; the throttle
    // keeps a server that repeats them from flooding the output.
    const auto tell = [this](const QString &kind, const SkippedRows &skipped) {
        if (skipped.count == 0)
            return;
        QString detail = QStringLiteral("%1: row %2 reading \"%3\"")
                             .arg(PrintableText::escaped(m_symbol))
                             .arg(skipped.firstRow)
                             .arg(PrintableText::escaped(skipped.firstText));
        if (skipped.count > 1)
            detail += QStringLiteral(", and %1 more").arg(skipped.count - 1);
        m_tradeLineDiagnostics.write(kind, detail);
    };
    tell(kNoSide, noSide);
    tell(kNoNumber, noNumber);
    tell(kBeyondMarket, beyondMarket);

    showTradeLines();
    replot(rpQueuedReplot);
}

void SymbolChartWidget::showTradeLines()
{
    // One connection each re-spans or re-chooses every line.
    connect(xAxis, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged), this,
            &SymbolChartWidget::respanTradeLines, Qt::UniqueConnection);
    connect(yAxis2, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged), this,
            &SymbolChartWidget::chooseTradeLinesInView, Qt::UniqueConnection);
    if (m_trades.size() > kMaxTradeLines) {
        chooseTradeLinesInView();
        return;
    }
    // Few trades: one line each, in creation order. The lines made before
    // stay as they were made, their label on the background of that time.
    for (int i = m_tradeLines.size(); i < m_trades.size(); ++i) {
        TradeLine tradeLine{ new QCPItemLine(this), new QCPItemText(this), 0 };
        setTradeLine(tradeLine, m_trades.at(i));
        m_tradeLines.append(tradeLine);
    }
}

void SymbolChartWidget::chooseTradeLinesInView()
{
    if (m_trades.size() <= kMaxTradeLines)
        return;
    if (m_tradesByPrice.size() != m_trades.size()) {
        m_tradesByPrice.resize(m_trades.size());
        for (int i = 0; i < m_trades.size(); ++i)
            m_tradesByPrice[i] = i;
        std::stable_sort(m_tradesByPrice.begin(), m_tradesByPrice.end(),
                         [this](int a, int b) { return m_trades.at(a).price < m_trades.at(b).price; });
    }

    // One line per band of the visible prices, at the trade nearest the
    // band's middle: spread over the view, the labels stay readable.
    const QCPRange range = yAxis2->range();
    const double band = range.size() / kMaxTradeLines;
    const auto priceBelow = [this](int index, double price) { return m_trades.at(index).price < price; };
    QVector<int> chosen;
    chosen.reserve(kMaxTradeLines);
    for (int i = 0; i < kMaxTradeLines; ++i) {
        const double low = range.lower + i * band;
        const double high = i + 1 == kMaxTradeLines ? range.upper : low + band;
        const double middle = low + band / 2;
        const auto above = std::lower_bound(m_tradesByPrice.cbegin(), m_tradesByPrice.cend(), middle, priceBelow);
        int nearest = -1;
        double distance = std::numeric_limits<double>::infinity();
        if (above != m_tradesByPrice.cend() && m_trades.at(*above).price <= high) {
            nearest = *above;
            distance = m_trades.at(*above).price - middle;
        }
        if (above != m_tradesByPrice.cbegin() && m_trades.at(*(above - 1)).price >= low
            && middle - m_trades.at(*(above - 1)).price < distance)
            nearest = *(above - 1);
        // A trade on the border of two bands is drawn once.
        if (nearest >= 0 && (chosen.isEmpty() || m_trades.at(chosen.last()).price != m_trades.at(nearest).price))
            chosen.append(nearest);
    }

    // A pair whose item went with another hand is made anew.
    for (int i = m_tradeLines.size() - 1; i >= 0; --i) {
        if (!m_tradeLines.at(i).line || !m_tradeLines.at(i).label)
            removeTradeLineItems(m_tradeLines.takeAt(i));
    }
    while (m_tradeLines.size() > chosen.size())
        removeTradeLineItems(m_tradeLines.takeLast());
    while (m_tradeLines.size() < chosen.size())
        m_tradeLines.append(TradeLine{ new QCPItemLine(this), new QCPItemText(this), 0 });
    for (int i = 0; i < chosen.size(); ++i)
        setTradeLine(m_tradeLines[i], m_trades.at(chosen.at(i)));

    if (!m_moreTradesLabel) {
        m_moreTradesLabel = new QCPItemText(this);
        m_moreTradesLabel->setClipAxisRect(yAxis2->axisRect());
        m_moreTradesLabel->position->setType(QCPItemPosition::ptAxisRectRatio);
        m_moreTradesLabel->position->setAxisRect(yAxis2->axisRect());
        m_moreTradesLabel->position->setCoords(kMoreTradesAt);
        m_moreTradesLabel->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
        m_moreTradesLabel->setColor(kMoreTradesColor);
        m_moreTradesLabel->setPen(QPen(kMoreTradesColor));
        m_moreTradesLabel->setPadding(kLabelPadding);
        QFont labelFont = font();
        labelFont.setPointSize(kLabelPoints);
        m_moreTradesLabel->setFont(labelFont);
    }
    const int without = m_trades.size() - chosen.size();
    m_moreTradesLabel->setBrush(QBrush(m_backgroundColor));
    m_moreTradesLabel->setText(without == 1 ? tr("1 more trade") : tr("%1 more trades").arg(without));
    replot(rpQueuedReplot);
}

void SymbolChartWidget::setTradeLine(TradeLine &tradeLine, const TradeMark &trade)
{
    const QColor color = trade.buy ? kBuyColor : kSellColor;
    QCPItemLine *line = tradeLine.line;
    QCPItemText *label = tradeLine.label;
    line->setPen(QPen(color, 1, Qt::DashLine));
    line->start->setAxes(xAxis, yAxis2);
    line->end->setAxes(xAxis, yAxis2);
    label->position->setAxes(xAxis, yAxis2);
    label->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setText(QStringLiteral("%1 %2").arg(trade.kind, trade.priceText));
    label->setColor(color);
    label->setPen(QPen(color));
    label->setBrush(QBrush(m_backgroundColor));
    label->setPadding(kLabelPadding);
    QFont labelFont = font();
    labelFont.setPointSize(kLabelPoints);
    label->setFont(labelFont);
    tradeLine.price = trade.price;
    updateTradeLineRange(line, label, trade.price, xAxis->range());
}

void SymbolChartWidget::removeTradeLineItems(const TradeLine &tradeLine)
{
    if (tradeLine.line)
        removeItem(tradeLine.line);
    if (tradeLine.label)
        removeItem(tradeLine.label);
}

void SymbolChartWidget::warnOfTradeLines(const QString &line)
{
    qWarning().noquote() << line;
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
