/*
 * Turns trade history records into table rows, totals and footer texts, and builds the history
 * requests. fromJson reads each record kind from a JSON object, and the cell functions format a
 * record into strings in the order of the matching header list. Totals gathers sums and counts
 * that the footer functions print, and readDealsFooter reads some amounts back from a deals
 * footer. Date ranges are written and read as two dates in kDateFormat joined by kRangeSeparator,
 * and a custom request spans local midnights.
 */
#include "historyviews.h"

#include "jsonread.h"
#include "numberformat.h"
#include "protocol.h"
#include "timeformat.h"
#include "tradeviews.h"

#include <QDateTime>
#include <QTime>

#include <cmath>
#include <limits>

namespace HistoryViews {

namespace {

// Indexed by state and deal type code; a code outside a table is printed as its number.
const char *const kOrderStateNames[] = { "started", "placed", "canceled", "partial", "filled", "rejected", "expired" };
const char *const kDealTypeNames[] = { "buy", "sell", "balance", "credit", "charge" };
// Counted from the arrays, so each bound matches its table.
constexpr int kOrderStates = int(sizeof(kOrderStateNames) / sizeof(kOrderStateNames[0]));
constexpr int kDealTypes = int(sizeof(kDealTypeNames) / sizeof(kDealTypeNames[0]));

const QString kRangeSeparator = QStringLiteral(" to ");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// Lots, after fromJson's division by kVolumeScale.
QString volumeText(double lots)
{
    return NumberFormat::volume(lots);
}

// The state as the orders table counts it: cut toward zero; nothing for a
// value no int holds.
std::optional<int> stateCode(double state)
{
    // Example: 4.7 gives 4 and -0.5 gives 0; NaN, the infinities and values beyond int give
    // nothing.
    const double cut = std::trunc(state);
    if (!std::isfinite(cut) || cut < double(std::numeric_limits<int>::min())
        || cut > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(cut);
}

// The Unix seconds of the date's first local moment.
qint64 localMidnight(const QDate &date)
{
#if QT_VERSION >= QT_VERSION_CHECK(5, 14, 0)
    // Also right where a daylight-saving change skips local midnight.
    return date.startOfDay().toSecsSinceEpoch();
#else
    return QDateTime(date, QTime(0, 0)).toSecsSinceEpoch();
#endif
}

// The amount after the ":" of one comma-separated field.
std::optional<double> fieldAmount(const QStringList &fields, int index)
{
    // A missing field, one without a colon, or an amount that does not parse or is not finite
    // gives nothing. Example: " Swap: -1.50" gives -1.5.
    if (index >= fields.size())
        return std::nullopt;
    const QString &field = fields.at(index);
    const int colon = field.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    bool ok = false;
    // QString::toDouble reads the C locale's form, which the footer is written in.
    const double value = field.mid(colon + 1).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

// Twelve columns, in the order positionCells writes them.
QStringList positionHeaders()
{
    return { QStringLiteral("symbol"), QStringLiteral("ticket"),       QStringLiteral("time"),
             QStringLiteral("type"),   QStringLiteral("volume"),       QStringLiteral("s/l"),
             QStringLiteral("t/p"),    QStringLiteral("price (open)"), QStringLiteral("price"),
             QStringLiteral("swap"),   QStringLiteral("commission"),   QStringLiteral("profit") };
}

// The two "price" columns hold the order price and then the stop-limit price, in the order
// orderCells writes them.
QStringList orderHeaders()
{
    return { QStringLiteral("symbol"), QStringLiteral("ticket"), QStringLiteral("time"),  QStringLiteral("type"),
             QStringLiteral("volume"), QStringLiteral("s/l"),    QStringLiteral("t/p"),   QStringLiteral("price"),
             QStringLiteral("price"),  QStringLiteral("state") };
}

// Eleven columns, in the order dealCells writes them.
QStringList dealHeaders()
{
    return { QStringLiteral("symbol"),     QStringLiteral("ticket"), QStringLiteral("order"), QStringLiteral("time"),
             QStringLiteral("type"),       QStringLiteral("volume"), QStringLiteral("price"), QStringLiteral("swap"),
             QStringLiteral("commission"), QStringLiteral("profit"), QStringLiteral("comment") };
}

ClosedPosition ClosedPosition::fromJson(const QJsonObject &o)
{
    ClosedPosition p;
    p.ticket = JsonRead::int64(o, QLatin1String("ticket"));
    p.symbol = JsonRead::string(o, QLatin1String("symbol"));
    p.type = JsonRead::string(o, QLatin1String("type"));
    p.time = JsonRead::int64(o, QLatin1String("time"));
    p.digits = JsonRead::int32(o, QLatin1String("digits"));
    // Volume is divided by kVolumeScale to give the lots that volumeText shows.
    p.volume = JsonRead::real(o, QLatin1String("volume")) / kVolumeScale;
    p.openPrice = JsonRead::real(o, QLatin1String("price_o"));
    p.closePrice = JsonRead::real(o, QLatin1String("price_c"));
    p.stopLoss = JsonRead::real(o, QLatin1String("sl"));
    p.takeProfit = JsonRead::real(o, QLatin1String("tp"));
    p.swap = JsonRead::real(o, QLatin1String("swap"));
    p.commission = JsonRead::real(o, QLatin1String("commission"));
    p.profit = JsonRead::real(o, QLatin1String("profit"));
    return p;
}

HistoryOrder HistoryOrder::fromJson(const QJsonObject &o)
{
    HistoryOrder order;
    order.ticket = JsonRead::int64(o, QLatin1String("ticket"));
    order.symbol = JsonRead::string(o, QLatin1String("symbol"));
    order.type = JsonRead::int32(o, QLatin1String("type"));
    order.time = JsonRead::int64(o, QLatin1String("time"));
    order.digits = JsonRead::int32(o, QLatin1String("digits"));
    order.volume = JsonRead::real(o, QLatin1String("volume")) / kVolumeScale;
    order.price = JsonRead::real(o, QLatin1String("price"));
    order.stopLimitPrice = JsonRead::real(o, QLatin1String("s_price"));
    order.stopLoss = JsonRead::real(o, QLatin1String("sl"));
    order.takeProfit = JsonRead::real(o, QLatin1String("tp"));
    // Kept as a double; stateCode turns it into a code where it fits an int.
    order.state = JsonRead::real(o, QLatin1String("state"));
    return order;
}

HistoryDeal HistoryDeal::fromJson(const QJsonObject &o)
{
    HistoryDeal d;
    d.ticket = JsonRead::int64(o, QLatin1String("ticket"));
    d.order = JsonRead::int64(o, QLatin1String("order"));
    d.type = JsonRead::int32(o, QLatin1String("type"));
    d.symbol = JsonRead::string(o, QLatin1String("symbol"));
    d.comment = JsonRead::string(o, QLatin1String("comment"));
    d.time = JsonRead::int64(o, QLatin1String("time"));
    d.digits = JsonRead::int32(o, QLatin1String("digits"));
    d.volume = JsonRead::real(o, QLatin1String("volume")) / kVolumeScale;
    d.price = JsonRead::real(o, QLatin1String("price"));
    d.swap = JsonRead::real(o, QLatin1String("swap"));
    d.commission = JsonRead::real(o, QLatin1String("commission"));
    d.profit = JsonRead::real(o, QLatin1String("profit"));
    // Only Totals reads the fee; no deal cell shows it.
    d.fee = JsonRead::real(o, QLatin1String("fee"));
    return d;
}

bool HistoryDeal::isTrade() const
{
    // Only buy and sell deals are trades.
    return type == DealType::Buy || type == DealType::Sell;
}

int priceDigits(int catalogueDigits, int ownDigits)
{
    // The catalogue's digits take precedence; 0 there falls back to the record's own digits.
    return catalogueDigits != 0 ? catalogueDigits : ownDigits;
}

QStringList positionCells(const ClosedPosition &p, const QTimeZone &zone)
{
    // Prices use the position's own digits; stop loss and take profit go through optionalPrice.
    return { p.symbol,
             QString::number(p.ticket),
             formatDateTime(p.time, zone),
             p.type,
             volumeText(p.volume),
             TradeViews::optionalPrice(p.stopLoss, p.digits),
             TradeViews::optionalPrice(p.takeProfit, p.digits),
             NumberFormat::price(p.openPrice, p.digits),
             NumberFormat::price(p.closePrice, p.digits),
             NumberFormat::money(p.swap),
             NumberFormat::money(p.commission),
             NumberFormat::money(p.profit) };
}

QStringList orderCells(const HistoryOrder &o, const QTimeZone &zone, int digits)
{
    // Digits come from the caller, which can pick them with priceDigits.
    return { o.symbol,
             QString::number(o.ticket),
             formatDateTime(o.time, zone),
             TradeViews::orderTypeName(o.type),
             volumeText(o.volume),
             TradeViews::optionalPrice(o.stopLoss, digits),
             TradeViews::optionalPrice(o.takeProfit, digits),
             NumberFormat::price(o.price, digits),
             TradeViews::optionalPrice(o.stopLimitPrice, digits),
             orderStateName(o.state) };
}

QStringList dealCells(const HistoryDeal &d, const QTimeZone &zone, int digits)
{
    // Only a trade has an order, a volume and a price; a balance, credit or
    // charge deal, or a kind a newer server adds, leaves them empty.
    const bool trade = d.isTrade();
    return { d.symbol,
             QString::number(d.ticket),
             trade ? QString::number(d.order) : QString(),
             formatDateTime(d.time, zone),
             dealTypeName(d.type),
             trade ? volumeText(d.volume) : QString(),
             trade ? NumberFormat::price(d.price, digits) : QString(),
             NumberFormat::money(d.swap),
             NumberFormat::money(d.commission),
             NumberFormat::money(d.profit),
             d.comment };
}

QString orderStateName(double state)
{
    // Example: 4.0 gives "filled", 9 gives "9", and a NaN is printed as the double.
    const std::optional<int> code = stateCode(state);
    if (!code)
        return QString::number(state);
    return *code >= 0 && *code < kOrderStates ? QString::fromLatin1(kOrderStateNames[*code])
                                               : QString::number(*code);
}

QString dealTypeName(int type)
{
    // Example: 1 gives "sell" and 7 gives "7".
    return type >= 0 && type < kDealTypes ? QString::fromLatin1(kDealTypeNames[type]) : QString::number(type);
}

QColor dealTint(const QString &comment)
{
    // The comment is trimmed first; "TP" gets one tint, "SL" and "SO" share another, and anything
    // else gets an invalid QColor.
    const QString mark = comment.trimmed();
    if (mark == QLatin1String("TP"))
        return QColor(173, 216, 230);
    if (mark == QLatin1String("SL") || mark == QLatin1String("SO"))
        return QColor(255, 182, 193);
    return QColor();
}

void Totals::add(const ClosedPosition &position)
{
    // Money only; positions add no counts.
    profit += position.profit;
    commission += position.commission;
    swap += position.swap;
}

void Totals::add(const HistoryOrder &order)
{
    // Every order counts toward orders; a state that fits no int counts toward neither filled nor
    // canceled.
    ++orders;
    const std::optional<int> code = stateCode(order.state);
    if (code == OrderState::Filled)
        ++filled;
    else if (code == OrderState::Canceled)
        ++canceled;
}

void Totals::add(const HistoryDeal &deal)
{
    // Balance deals split by sign: a positive profit goes to deposit, a zero or negative one to
    // withdrawal, which therefore stays at or below 0. Credit deals add to credit, and a deal's
    // profit is never added to profit.
    swap += deal.swap;
    fee += deal.fee;
    if (deal.type == DealType::Balance) {
        if (deal.profit > 0)
            deposit += deal.profit;
        else
            withdrawal += deal.profit;
    } else if (deal.type == DealType::Credit) {
        credit += deal.profit;
    }
}

double Totals::balance() const
{
    // Withdrawal is already negative, so it is added. Example: a deposit of 1000, a profit of 50
    // and a withdrawal of -200, with the rest 0, give 850.
    return deposit + profit + withdrawal + credit + swap + commission + fee;
}

QString positionsFooter(const Totals &t)
{
    return QStringLiteral("Proft: %1, Credit: %2, Deposit: %3, Withdraw: %4, Commission: %5")
        .arg(NumberFormat::money(t.profit), NumberFormat::money(t.credit), NumberFormat::money(t.deposit),
             NumberFormat::money(t.withdrawal), NumberFormat::money(t.commission));
}

QString ordersFooter(const Totals &t)
{
    return QStringLiteral("Filled: %1, Canceled: %2, Total: %3").arg(t.filled).arg(t.canceled).arg(t.orders);
}

QString dealsFooter(const Totals &t)
{
    return QStringLiteral("Proft: %1, Credit: %2, Deposit: %3, Withdraw: %4, Swap: %5, Commission: %6, Balance: %7")
        .arg(NumberFormat::money(t.profit), NumberFormat::money(t.credit), NumberFormat::money(t.deposit),
             NumberFormat::money(t.withdrawal), NumberFormat::money(t.swap), NumberFormat::money(t.commission),
             NumberFormat::money(t.balance()));
}

DealsFooterValues readDealsFooter(const QString &text)
{
    // By the order of the fields: profit, credit, deposit, withdrawal, swap.
    const QStringList fields = text.split(QLatin1Char(','));
    DealsFooterValues values;
    values.profit = fieldAmount(fields, 0);
    values.deposit = fieldAmount(fields, 2);
    values.withdrawal = fieldAmount(fields, 3);
    values.swap = fieldAmount(fields, 4);
    return values;
}

QJsonObject historyRequest(qint64 from, qint64 to)
{
    // The bounds are seconds, and req_code is RequestCode::TradeHistory.
    return QJsonObject{ { QStringLiteral("from"), from },
                        { QStringLiteral("to"), to },
                        { QStringLiteral("req_code"), RequestCode::TradeHistory } };
}

QJsonObject allHistoryRequest()
{
    // Asks with the bounds 0 and -1.
    return historyRequest(0, -1);
}

QJsonObject customHistoryRequest(const QDate &first, const QDate &last)
{
    // Ends at the midnight after last, so the last day is included whole: a single day asks from
    // its own midnight to the next.
    return historyRequest(localMidnight(first), localMidnight(last.addDays(1)));
}

DateRangeError readDateRange(const QString &text, QDate *first, QDate *last)
{
    // Exactly one separator is allowed, both halves must parse in kDateFormat, and equal dates are
    // accepted. first and last are written only on success.
    const QStringList parts = text.split(kRangeSeparator);
    if (parts.size() != 2)
        return DateRangeError::NotTwoDates;
    const QDate start = QDate::fromString(parts.at(0), kDateFormat);
    const QDate end = QDate::fromString(parts.at(1), kDateFormat);
    if (!start.isValid() || !end.isValid())
        return DateRangeError::InvalidDate;
    if (end < start)
        return DateRangeError::EndBeforeStart;
    *first = start;
    *last = end;
    return DateRangeError::None;
}

QString dateRangeText(const QDate &first, const QDate &last)
{
    // Writes the form readDateRange reads back.
    return first.toString(kDateFormat) + kRangeSeparator + last.toString(kDateFormat);
}

} // namespace HistoryViews
