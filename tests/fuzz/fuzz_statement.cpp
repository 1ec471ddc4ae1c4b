// The account statement from what the server and the user hand it: the
// first four lines are the client's name, group and server and the account
// line as shown; the rest is a trade-history message. Its rows and footers
// are made as the history tables make them, and the page written from them
// must always be well-formed XML. The custom-period text is read too.

#include "accountstatement.h"
#include "fuzzsupport.h"
#include "historyviews.h"
#include "jsonduplicates.h"
#include "jsonread.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <QXmlStreamReader>

using namespace HistoryViews;

namespace {

QJsonArray arrayOf(const QJsonObject &message, const char *key)
{
    return JsonRead::array(message, QLatin1String(key)).value_or(QJsonArray());
}

void checkStatement(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    while (lines.size() < 5)
        lines.append(QByteArray());
    AccountStatement::Input input;
    input.login = qint64(bytes.size()) * 1000003;
    input.clientName = QString::fromUtf8(lines.at(0));
    input.group = QString::fromUtf8(lines.at(1));
    input.server = QString::fromUtf8(lines.at(2));
    input.accountLine = QString::fromUtf8(lines.at(3));
    input.dated = QDate(2026, 12, 12);

    // As the client reads a frame: one Qt would leak on is dropped.
    const QByteArray json = lines.mid(4).join('\n');
    const QJsonObject message =
        JsonDuplicates::hasLeakingDuplicate(json) ? QJsonObject() : QJsonDocument::fromJson(json).object();
    const QTimeZone zone(QByteArrayLiteral("UTC"));
    Totals totals;
    for (const QJsonValue &value : arrayOf(message, "positions")) {
        const ClosedPosition position = ClosedPosition::fromJson(value.toObject());
        totals.add(position);
        input.closedPositions.append(positionCells(position, zone));
    }
    for (const QJsonValue &value : arrayOf(message, "orders")) {
        const HistoryOrder order = HistoryOrder::fromJson(value.toObject());
        totals.add(order);
        // Open trades have cells of their own; an order's stand in for them.
        input.openTrades.append(orderCells(order, zone, priceDigits(0, order.digits)));
    }
    for (const QJsonValue &value : arrayOf(message, "deals")) {
        const HistoryDeal deal = HistoryDeal::fromJson(value.toObject());
        totals.add(deal);
        dealCells(deal, zone, priceDigits(0, deal.digits));
    }
    input.closedPositions.append(QStringList{ positionsFooter(totals) });
    input.dealsFooter = dealsFooter(totals);
    ordersFooter(totals);
    input.balance = totals.balance();

    QXmlStreamReader reader(AccountStatement::toXhtml(input));
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        FuzzSupport::fail("the statement is not well-formed");
}

void checkDateRange(const QByteArray &bytes)
{
    QDate first;
    QDate last;
    if (readDateRange(QString::fromUtf8(bytes), &first, &last) != DateRangeError::None)
        return;
    QDate firstAgain;
    QDate lastAgain;
    if (readDateRange(dateRangeText(first, last), &firstAgain, &lastAgain) != DateRangeError::None
        || firstAgain != first || lastAgain != last)
        FuzzSupport::fail("a date range does not read back as itself");
    customHistoryRequest(first, last);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApplication();
    FuzzSupport::silenceDiagnostics();
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    checkStatement(bytes);
    checkDateRange(bytes);
    return 0;
}
