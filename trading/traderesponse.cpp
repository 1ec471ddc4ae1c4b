/*
 * Reads the trade server's verdict into a `TradeResponse`, names a status code, and words the
 * messages for a request whose verdict will not come. The user-facing messages are marked for
 * translation under the context "TradeResponse" and translated only when a text is built, through
 * `translated`. `lostVerdictText` picks a reason for the lost verdict and, except when the request
 * was never sent, adds a sentence saying where to look for an order that may have been executed.
 * `lostVerdictLine` wraps that text in the journal's line.
 */
#include "traderesponse.h"

#include "jsonread.h"
#include "protocol.h"

#include <QCoreApplication>

namespace {

// QT_TRANSLATE_NOOP only marks the text for extraction: the pointer stays the English source, and
// `translated` looks it up later under the same context.
const char *const kConnectionEnded = QT_TRANSLATE_NOOP(
    "TradeResponse", "The connection to the trade server ended before the verdict came: no later connection brings it.");
const char *const kTooMany = QT_TRANSLATE_NOOP(
    "TradeResponse", "Too many trade requests or verdicts were waiting: the verdict is no longer waited for.");
const char *const kOutOfStep = QT_TRANSLATE_NOOP(
    "TradeResponse",
    "The trade server's verdicts are out of step with the requests: the verdict cannot be told from another's.");
const char *const kMayBeExecuted = QT_TRANSLATE_NOOP(
    "TradeResponse", "The order may have been executed: look at the Trade tab before sending it again.");
const char *const kNotSent = QT_TRANSLATE_NOOP("TradeResponse", "Request not sent: no connection to the trade server.");
const char *const kNotSentTooMany = QT_TRANSLATE_NOOP(
    "TradeResponse", "Request not sent: too many trade requests were waiting for the trade server's verdict. It never "
                     "left the terminal: nothing was executed.");
const char *const kMayBeExecutedOnLeftAccount =
    QT_TRANSLATE_NOOP("TradeResponse", "The order may have been executed on account %1 (server %2): look at that "
                                       "account's trades before sending it again.");

// The context here must match the one the texts were marked with. Otherwise no translation is
// found and the English text is shown.
QString translated(const char *text)
{
    return QCoreApplication::translate("TradeResponse", text);
}

// Where the trader finds out: the Trade tab shows only the account in use.
QString mayBeExecuted(qint64 leftLogin, const QString &leftServer)
{
    // A login of 0 or below names no account and points to the Trade tab. Login 5 on server
    // "Demo", for example, gives "...executed on account 5 (server Demo)...".
    if (leftLogin <= 0)
        return translated(kMayBeExecuted);
    return translated(kMayBeExecutedOnLeftAccount).arg(QString::number(leftLogin), leftServer);
}

} // namespace

// Only one status counts. Every other code, known to `statusText` or not, reads as not fulfilled.
bool TradeResponse::fulfilled() const
{
    return status == kTradeStatusDone;
}

// Each key is read on its own and other keys are ignored. An empty object therefore gives zeros
// and empty strings, never a failure.
TradeResponse TradeResponse::fromJson(const QJsonObject &response)
{
    TradeResponse r;
    r.status = JsonRead::int32(response, QLatin1String("status"));
    r.type = JsonRead::int32(response, QLatin1String("type"));
    r.orderType = JsonRead::int32(response, QLatin1String("order_type"));
    r.price = JsonRead::real(response, QLatin1String("price"));
    r.msg = JsonRead::string(response, QLatin1String("msg"));
    r.failReason = JsonRead::string(response, QLatin1String("fail_reason"));
    return r;
}

// Status texts come from a fixed table searched in order and are not translated.
QString TradeResponse::statusText(int status)
{
    struct Entry
    {
        int status;
        const char *text;
    };
    static const Entry kTexts[] = {
        { 10001, "Request is on the way" },
        { 10002, "Request accepted" },
        { 10003, "Request processed" },
        { 10004, "Requote in response to the request" },
        { 10005, "Prices in response to the request" },
        { 10006, "Request rejected" },
        { 10007, "Request canceled" },
        { 10008, "An order placed as a result of the request" },
        { 10009, "Request fulfilled" },
        { 10010, "Request partially fulfilled" },
        { 10011, "Common error of request" },
        { 10012, "Request timed out" },
        { 10013, "Invalid request" },
        { 10014, "Invalid volume" },
        { 10015, "Invalid price" },
        { 10016, "Wrong stop levels or price" },
        { 10017, "Trade is disabled" },
        { 10018, "Market is closed" },
        { 10019, "Not enough money" },
        { 10020, "Price has changed" },
        { 10021, "No price" },
        { 10022, "Invalid order expiration" },
        { 10023, "Order has been changed" },
        { 10024, "Too many trade requests" },
        { 10025, "Request does not contain changes" },
        { 10026, "Autotrading disabled on the server" },
        { 10027, "Autotrading disabled on the client side" },
        { 10028, "Request blocked by the dealer" },
        { 10029, "Modification failed due to order or position being close to market" },
        { 10030, "Fill mode is not supported" },
        { 10031, "No connection" },
        { 10032, "Allowed only for real accounts" },
        { 10033, "Reached the limit on the number of orders" },
        { 10034, "Reached the volume limit" },
        { 10035, "Invalid or prohibited order type" },
        { 10036, "Position is already closed" },
        { 10037, "Used for internal purposes" },
        { 10038, "Volume to be closed exceeds the current volume of the position" },
        { 10039, "Order to close the position already exists" },
        { 10041, "Request rejected, order canceled" },
        { 10042, "The request is rejected, because the 'Only long positions are allowed' rule is set for the symbol" },
        { 10043, "The request is rejected, because the 'Only short positions are allowed' rule is set for the symbol" },
        { 10044, "The request is rejected, because the 'Only position closing is allowed' rule is set for the symbol" },
        { 10045, "Position closure is not allowed by the FIFO rule" },
        { 10046, "Opening of a position or placing of a pending order is not possible because hedge positions are "
                 "prohibited" },
        { 16002, "Account has locked" },
    };
    // A linear search over the table. A code missing from it, such as 10040, falls through to
    // "Unknown status code: 10040".
    for (const Entry &entry : kTexts) {
        if (entry.status == status)
            return QString::fromLatin1(entry.text);
    }
    return QStringLiteral("Unknown status code: %1").arg(status);
}

QString TradeResponse::lostVerdictText(TradeClient::LostVerdict why, qint64 leftLogin, const QString &leftServer)
{
    // Starting from a real message means a `why` outside the listed cases still yields a readable
    // reason rather than a null text.
    const char *reason = kConnectionEnded;
    switch (why) {
    case TradeClient::LostVerdict::NotSent:
        // The server never saw it: nothing to look for in the Trade tab.
        return translated(kNotSent);
    // Like NotSent, this case returns alone: its text already says the request never left the
    // terminal.
    case TradeClient::LostVerdict::NotSentTooMany:
        return translated(kNotSentTooMany);
    case TradeClient::LostVerdict::ConnectionEnded:
        reason = kConnectionEnded;
        break;
    case TradeClient::LostVerdict::TooMany:
        reason = kTooMany;
        break;
    case TradeClient::LostVerdict::OutOfStep:
        reason = kOutOfStep;
        break;
    }
    // The reason, a space, then the may-be-executed sentence for the account the request was sent
    // for.
    return translated(reason) + QLatin1Char(' ') + mayBeExecuted(leftLogin, leftServer);
}

QString TradeResponse::lostVerdictLine(const QString &sender, const QString &request, TradeClient::LostVerdict why,
                                       qint64 leftLogin, const QString &leftServer)
{
    // The three arguments are filled in one pass, so a "%" inside the sender or the request text
    // is not taken as a placeholder. The frame "No verdict for" is not itself translated, only the
    // text inside it.
    return QStringLiteral("No verdict for %1 (%2). %3").arg(sender, request, lostVerdictText(why, leftLogin, leftServer));
}
