/*
 * Tests how RequestLedger matches the trade server's answers to the requests sent before them, by
 * playing text scripts against a single ledger. Script parses each step and turns a send into
 * Request::read, mayLeave, roomFor and sent, in that order. It turns an answer into
 * takeChartHistory, takeTradeHistory or takeVerdict and writes each outcome as a word compared
 * with the text after " = ". Trade requests get names from the script, so verdicts and refused or
 * abandoned requests are reported by name. Each data row is one script, and the test function
 * fails on the first step that does not match.
 */
#include "requestledger.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

namespace {

using Answer = RequestLedger::Answer;

// OutOfStep's word ends in a colon because verdict() appends the names of the waiting requests
// after it.
QString answerName(Answer answer)
{
    switch (answer) {
    case Answer::Taken:
        return QStringLiteral("taken");
    case Answer::Unasked:
        return QStringLiteral("unasked");
    case Answer::OutOfStep:
        return QStringLiteral("out of step:");
    }
    return QString();
}

// Malformed text gives an empty object, since fromJson then returns a null document.
QJsonObject object(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// Plays a script of sends and answers on one ledger, one step a line, and
// tells the first step whose outcome differs from the one written after "=".
//   chart EURUSD 60            a chart's request leaves
//   charts 1024                that many requests of charts SYM0001 and on
//   repeat EURUSD 60 = leaves  a chart's repeat: "leaves" or "stays"
//   chart-answer EURUSD 60 = taken
//   lost EURUSD 60             the answer taken was dropped on its way
//   history [x N]              the window's trade-history request, N times
//   history-answer = taken     or "unasked", or "again" (the newest asked
//                              again, which then leaves)
//   trade A {json}             a trade request named A; `trades N` sends N
//                              new orders named T1 and on
//   refused = T1 (why)         the trade requests the ledger kept from
//                              leaving since the last "refused", each with
//                              why: "at the bound" or "out of step"; "none"
//   verdict {json} = A         the request it answers; "unasked";
//                              "out of step: A B", the requests that waited
//   verdicts N {json} = A      N verdicts, each answered so; "T5..T9":
//                              T5, then T6 and on
//   clear                      a new connection
//   abandon = A B              the connection ended with these waiting
class Script
{
public:
    // Stops at the first step that differs and prefixes the step's own text to the fault; an empty
    // result means every step matched.
    QString play(const QStringList &steps)
    {
        for (const QString &step : steps) {
            const QString fault = playStep(step);
            if (!fault.isEmpty())
                return QStringLiteral("%1: %2").arg(step, fault);
        }
        return QString();
    }

private:
    // Splitting at the last " = " keeps the scripts' JSON, which holds no " = ", in the action:
    // "chart-answer EURUSD 60 = taken" gives the action "chart-answer EURUSD 60" and the expected
    // word "taken". Steps that only act return an empty fault, and steps that check return
    // compare's result.
    QString playStep(const QString &step)
    {
        const int equals = step.lastIndexOf(QLatin1String(" = "));
        const QString action = equals < 0 ? step : step.left(equals);
        const QString expected = equals < 0 ? QString() : step.mid(equals + 3);
        // A missing word comes back empty from value(), so its toInt() is 0.
        const QStringList words = action.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.value(0);
        if (verb == QLatin1String("chart")) {
            send(chartBody(words.value(1), words.value(2).toInt()));
        } else if (verb == QLatin1String("charts")) {
            // Zero padding to four digits gives SYM0001 to SYM1024, the names the bound rows
            // query.
            for (int i = 1; i <= words.value(1).toInt(); ++i)
                send(chartBody(QStringLiteral("SYM%1").arg(i, 4, 10, QLatin1Char('0')), 60));
        } else if (verb == QLatin1String("repeat")) {
            // A repeat is read from the same chart body with empty text and the final flag set,
            // and it goes through mayLeave and sent only, skipping roomFor.
            const auto repeat = RequestLedger::Request::read(chartBody(words.value(1), words.value(2).toInt()),
                                                             QString(), ++lastId, true);
            const bool leaves = ledger.mayLeave(repeat);
            if (leaves)
                ledger.sent(repeat);
            return compare(leaves ? QStringLiteral("leaves") : QStringLiteral("stays"), expected);
        } else if (verb == QLatin1String("chart-answer")) {
            return compare(answerName(ledger.takeChartHistory(words.value(1), words.value(2).toInt())), expected);
        } else if (verb == QLatin1String("lost")) {
            ledger.chartAnswerLost(words.value(1), words.value(2).toInt());
        } else if (verb == QLatin1String("history")) {
            // "history x N" sends N requests; a bare "history" sends one.
            const int times = words.value(1) == QLatin1String("x") ? words.value(2).toInt() : 1;
            for (int i = 0; i < times; ++i)
                send(QJsonObject{ { "req_code", 5 }, { "from", 0 }, { "to", 1 } });
        } else if (verb == QLatin1String("history-answer")) {
            // When the ledger hands back a TradeHistory request to ask again, the step sends it
            // and reports "again" instead of the answer word.
            const RequestLedger::TradeHistory taken = ledger.takeTradeHistory();
            const bool again = taken.askAgain.kind == RequestLedger::Request::Kind::TradeHistory;
            if (again) {
                // A request asked again must be marked as a repeat and carry the text to resend,
                // or the row fails.
                if (!taken.askAgain.repeat || taken.askAgain.text.isEmpty())
                    return QStringLiteral("asked again without the repeat's text");
                ledger.sent(taken.askAgain);
            }
            return compare(again ? QStringLiteral("again") : answerName(taken.answer), expected);
        } else if (verb == QLatin1String("trade")) {
            // The name is set before send() so that send() can record it against the new id.
            pendingName = words.value(1);
            // section(' ', 2) keeps everything after the name, including any spaces inside the
            // JSON.
            send(object(action.section(QLatin1Char(' '), 2)));
        } else if (verb == QLatin1String("trades")) {
            for (int i = 1; i <= words.value(1).toInt(); ++i) {
                pendingName = QStringLiteral("T%1").arg(i);
                // All N bodies are identical; only the names T1 to TN tell them apart.
                send(QJsonObject{ { "req_code", 4 }, { "type", 0 }, { "order_type", 0 } });
            }
        } else if (verb == QLatin1String("refused")) {
            // Reporting also empties the list, so each "refused" step sees only the refusals since
            // the previous one.
            const QString told = refused.isEmpty() ? QStringLiteral("none") : refused.join(QLatin1Char(' '));
            refused.clear();
            return compare(told, expected);
        } else if (verb == QLatin1String("verdict")) {
            return compare(verdict(object(action.section(QLatin1Char(' '), 1))), expected);
        } else if (verb == QLatin1String("verdicts")) {
            const QJsonObject body = object(action.section(QLatin1Char(' '), 2));
            // "T5..T9": each verdict answers the next of these in turn.
            const QRegularExpressionMatch range = QRegularExpression(QStringLiteral("^T(\\d+)\\.\\.T\\d+$")).match(expected);
            for (int i = 1; i <= words.value(1).toInt(); ++i) {
                const QString each =
                    range.hasMatch() ? QStringLiteral("T%1").arg(range.captured(1).toInt() + i - 1) : expected;
                const QString fault = compare(verdict(body), each);
                if (!fault.isEmpty())
                    return QStringLiteral("verdict %1: %2").arg(i).arg(fault);
            }
        } else if (verb == QLatin1String("clear")) {
            ledger.clear();
        } else if (verb == QLatin1String("abandon")) {
            // Waiting trade requests are reported by name, or "none" if there are none.
            return compare(namesOf(ledger.abandonTradeRequests()), expected);
        } else {
            // An unknown verb fails the row instead of being skipped.
            return QStringLiteral("no such step");
        }
        return QString();
    }

    // A taken verdict is told by the request's name, and an id with no recorded name reads "an
    // unknown request". Out of step gives, for example, "out of step: oneclick dialog". Any other
    // answer gives its bare word.
    QString verdict(const QJsonObject &body)
    {
        const RequestLedger::Verdict verdict = ledger.takeVerdict(body);
        switch (verdict.answer) {
        case Answer::Taken:
            return names.value(verdict.request, QStringLiteral("an unknown request"));
        case Answer::OutOfStep:
            return answerName(verdict.answer) + QLatin1Char(' ') + namesOf(verdict.unknown);
        default:
            return answerName(verdict.answer);
        }
    }

    QString namesOf(const QList<RequestLedger::RequestId> &requests) const
    {
        QStringList named;
        for (const RequestLedger::RequestId id : requests)
            named.append(names.value(id, QStringLiteral("an unknown request")));
        return named.isEmpty() ? QStringLiteral("none") : named.join(QLatin1Char(' '));
    }

    // Only the symbol and interval vary between the chart rows; the remaining fields are fixed.
    static QJsonObject chartBody(const QString &symbol, int interval)
    {
        return QJsonObject{ { "req_code", 3 }, { "symbol", symbol }, { "interval", interval }, { "from", 0 }, { "to", -1 } };
    }

    // Every read takes a fresh id, even for a request that never leaves. A request mayLeave
    // rejects is dropped silently with 0. A trade is named before roomFor so that a refusal can
    // still be reported by name. AtTheBound and OutOfStep add that name to refused and return 0,
    // and only Free reaches sent.
    RequestLedger::RequestId send(const QJsonObject &body)
    {
        const QString text = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
        const auto request = RequestLedger::Request::read(body, text, ++lastId);
        if (!ledger.mayLeave(request))
            return 0;
        // Names are recorded only for trades, which are the only requests that verdicts and
        // abandonTradeRequests report.
        if (request.kind == RequestLedger::Request::Kind::Trade)
            names.insert(request.id, pendingName);
        switch (ledger.roomFor(request)) {
        case RequestLedger::Room::Free:
            break;
        case RequestLedger::Room::AtTheBound:
            refused.append(pendingName + QStringLiteral(" (at the bound)"));
            return 0;
        case RequestLedger::Room::OutOfStep:
            refused.append(pendingName + QStringLiteral(" (out of step)"));
            return 0;
        }
        ledger.sent(request);
        return request.id;
    }

    // An empty result means a match; otherwise it quotes both words for the failure message.
    static QString compare(const QString &actual, const QString &expected)
    {
        return actual == expected ? QString() : QStringLiteral("got \"%1\", expected \"%2\"").arg(actual, expected);
    }

    RequestLedger ledger;
    // Ids start at 1 and are never reused within a Script, which leaves 0 free as send()'s "did
    // not leave".
    RequestLedger::RequestId lastId = 0;
    // Maps each trade request's id to the name the script gave it.
    QHash<RequestLedger::RequestId, QString> names;
    QString pendingName; // of the trade request being sent
    QStringList refused; // kept from leaving since the last "refused" step
};

// The two buys differ in volume, symbol and price, while the refused and filled verdicts carry
// neither symbol nor ticket, so each is expected to go to whichever buy has waited longest.
const char *const kOneClickBuy = R"({"req_code":4,"type":0,"order_type":0,"volume":400000,"symbol":"AUDUSD"})";
const char *const kDialogBuy = R"({"req_code":4,"type":0,"order_type":0,"volume":100,"symbol":"EURUSD","price":1.1})";
const char *const kRefusedBuy = R"({"res_code":7,"status":10019,"type":0,"order_type":0,"msg":"Not enough money"})";
const char *const kFilledBuy = R"({"res_code":7,"status":10009,"type":0,"order_type":0,"ticket":5001,"price":1.1})";

} // namespace

// The rules by which an answer of the trade server is taken for a request:
// played as scripts of sends, answers, losses and reconnects.
class tst_RequestLedger : public QObject
{
    Q_OBJECT

private slots:
    // Each row is a script of steps. A step after " = " names the outcome it expects.
    void answersAreTakenForTheRequestsTheyAnswer_data()
    {
        QTest::addColumn<QStringList>("script");

        // Chart history.
        QTest::newRow("a chart's answer closes its request")
            << QStringList{ "chart EURUSD 60", "chart-answer EURUSD 60 = taken", "chart-answer EURUSD 60 = unasked" };
        // Both the period and the symbol must match; the mismatched answers leave the chart still
        // open for its own answer.
        QTest::newRow("another period or symbol is answered by nothing asked")
            << QStringList{ "chart EURUSD 60", "chart-answer EURUSD 240 = unasked", "chart-answer GBPUSD 60 = unasked",
                            "chart-answer EURUSD 60 = taken" };
        QTest::newRow("charts answered in another order than asked")
            << QStringList{ "chart EURUSD 60", "chart GBPUSD 15", "chart-answer GBPUSD 15 = taken",
                            "chart-answer EURUSD 60 = taken" };
        // Two identical charts wait side by side, and each takes one answer.
        QTest::newRow("two charts of one symbol and period each get an answer")
            << QStringList{ "chart EURUSD 60", "chart EURUSD 60", "chart-answer EURUSD 60 = taken",
                            "chart-answer EURUSD 60 = taken", "chart-answer EURUSD 60 = unasked" };
        // Asked later, the repeat's answer may hold bars the first could not.
        QTest::newRow("a repeat leaves while the chart waits; its answer after the first is taken too")
            << QStringList{ "chart EURUSD 60", "repeat EURUSD 60 = leaves", "chart-answer EURUSD 60 = taken",
                            "repeat EURUSD 60 = stays", "chart-answer EURUSD 60 = taken",
                            "chart-answer EURUSD 60 = unasked" };
        QTest::newRow("a repeat made after the answer came stays home")
            << QStringList{ "chart EURUSD 60", "chart-answer EURUSD 60 = taken", "repeat EURUSD 60 = stays" };
        // After lost, the row expects the chart to wait again, so the repeat leaves, and two more
        // answers are taken: one for the chart and one for the repeat.
        QTest::newRow("an answer lost on its way to the window lets the repeat leave")
            << QStringList{ "chart EURUSD 60", "chart-answer EURUSD 60 = taken", "lost EURUSD 60",
                            "repeat EURUSD 60 = leaves", "chart-answer EURUSD 60 = taken",
                            "chart-answer EURUSD 60 = taken", "chart-answer EURUSD 60 = unasked" };
        // Here the repeat had already left, so after lost only one more answer is taken before the
        // next is unasked.
        QTest::newRow("a repeat overtaken by an answer that was then lost serves the chart")
            << QStringList{ "chart EURUSD 60", "repeat EURUSD 60 = leaves", "chart-answer EURUSD 60 = taken",
                            "lost EURUSD 60", "chart-answer EURUSD 60 = taken", "chart-answer EURUSD 60 = unasked" };
        // clear forgets the waiting chart, so its answer is unasked and a repeat has nothing to
        // serve.
        QTest::newRow("a chart's answer on a new connection")
            << QStringList{ "chart EURUSD 60", "clear", "chart-answer EURUSD 60 = unasked",
                            "repeat EURUSD 60 = stays" };
        // 1024 waiting charts all stay answerable; the next row shows the 1025th pushing out the
        // oldest.
        QTest::newRow("1024 charts waiting: the oldest is still answered")
            << QStringList{ "charts 1024", "chart-answer SYM0001 60 = taken", "chart-answer SYM1024 60 = taken" };
        QTest::newRow("1025 charts waiting: the oldest is forgotten")
            << QStringList{ "charts 1025", "chart-answer SYM0001 60 = unasked", "chart-answer SYM0002 60 = taken",
                            "chart-answer SYM1025 60 = taken" };

        // Trade history.
        QTest::newRow("a history nobody asked for")
            << QStringList{ "history-answer = unasked", "history-answer = unasked" };
        // Two answers close the two requests. The third finds none open and asks the newest again,
        // and that re-ask's answer is taken once.
        QTest::newRow("histories close their requests oldest first; one too many asks the newest again, once")
            << QStringList{ "history x 2", "history-answer = taken", "history-answer = taken", "history-answer = again",
                            "history-answer = taken", "history-answer = unasked", "history-answer = unasked" };
        // The re-ask happens once per request; a fresh request may be asked again once more.
        QTest::newRow("each request of the window's may be asked again once")
            << QStringList{ "history", "history-answer = taken", "history-answer = again", "history-answer = taken",
                            "history-answer = unasked", "history", "history-answer = taken",
                            "history-answer = again" };
        QTest::newRow("a history on a new connection")
            << QStringList{ "history", "clear", "history-answer = unasked", "history-answer = unasked" };
        // Each count sends that many unanswered histories, then three asked-and-answered pairs
        // that must each be taken.
        for (int unanswered : { 63, 64, 65, 200 }) {
            // Requests the server leaves unanswered hold back none of the
            // answers to later ones.
            QTest::addRow("%d histories unanswered, then each answered", unanswered)
                << QStringList{ QStringLiteral("history x %1").arg(unanswered), "history", "history-answer = taken",
                                "history", "history-answer = taken", "history", "history-answer = taken" };
        }
        // All 64 answers are taken. A 65th finds none open and asks the newest again.
        QTest::newRow("64 asked and answered: every answer taken")
            << (QStringList{ "history x 64" } + QVector<QString>(64, "history-answer = taken").toList()
                + QStringList{ "history-answer = again" });
        // The bound forgot the first request: the newest answer finds none
        // open, and the newest request is asked once more.
        QTest::newRow("65 asked and answered: the 65th answer asks the newest again")
            << (QStringList{ "history x 65" } + QVector<QString>(64, "history-answer = taken").toList()
                + QStringList{ "history-answer = again", "history-answer = taken", "history-answer = unasked" });

        // Trade verdicts.
        QTest::newRow("a one-click order refused, then the dialog's filled")
            << QStringList{ QStringLiteral("trade oneclick %1").arg(kOneClickBuy),
                            QStringLiteral("trade dialog %1").arg(kDialogBuy),
                            QStringLiteral("verdict %1 = oneclick").arg(kRefusedBuy),
                            QStringLiteral("verdict %1 = dialog").arg(kFilledBuy) };
        // The reverse order: the refusal goes to the dialog's order, which waits oldest.
        QTest::newRow("the dialog's order refused, then a one-click filled")
            << QStringList{ QStringLiteral("trade dialog %1").arg(kDialogBuy),
                            QStringLiteral("trade oneclick %1").arg(kOneClickBuy),
                            QStringLiteral("verdict %1 = dialog").arg(kRefusedBuy),
                            QStringLiteral("verdict %1 = oneclick").arg(kFilledBuy) };
        // One verdict closes one request, and an identical second one finds nothing waiting.
        QTest::newRow("a verdict answers one request alone")
            << QStringList{ QStringLiteral("trade buy %1").arg(kDialogBuy),
                            QStringLiteral("verdict %1 = buy").arg(kFilledBuy),
                            QStringLiteral("verdict %1 = unasked").arg(kFilledBuy) };
        // The server answers in the order asked: a verdict is the oldest's,
        // and one that contradicts it is nobody's that can be told.
        QTest::newRow("a verdict that contradicts the oldest request's action is given to none")
            << QStringList{ R"(trade close {"req_code":4,"type":4,"order_id":5})", QStringLiteral("trade buy %1").arg(kDialogBuy),
                            QStringLiteral("verdict %1 = out of step: close buy").arg(kRefusedBuy),
                            R"(verdict {"res_code":7,"status":10036,"type":4} = unasked)" };
        // The verdicts the server still owes would each be taken for a later
        // request's: nothing is matched on the connection again.
        QTest::newRow("once out of step, no trade request leaves and no verdict is taken")
            << QStringList{ QStringLiteral("trade oneclick %1").arg(kOneClickBuy),
                            QStringLiteral("trade dialog %1").arg(kDialogBuy),
                            R"(verdict {"res_code":7,"status":10013,"type":0,"order_type":1} = out of step: oneclick dialog)",
                            QStringLiteral("trade again %1").arg(kDialogBuy), "refused = again (out of step)",
                            QStringLiteral("verdict %1 = unasked").arg(kRefusedBuy),
                            QStringLiteral("verdict %1 = unasked").arg(kFilledBuy), "clear",
                            QStringLiteral("trade next %1").arg(kDialogBuy), "refused = none",
                            QStringLiteral("verdict %1 = next").arg(kFilledBuy) };
        // The ticket 6 names the second request, not the oldest, so both waiting requests are
        // reported out of step.
        QTest::newRow("a ticket the verdict names must be the oldest request's")
            << QStringList{ R"(trade first {"req_code":4,"type":4,"order_id":5})",
                            R"(trade second {"req_code":4,"type":4,"order_id":6})",
                            R"(verdict {"res_code":7,"status":10009,"type":4,"ticket":6} = out of step: first second)" };
        // When each ticket matches the oldest request's order_id in turn, both verdicts are taken.
        QTest::newRow("verdicts naming their tickets, in order")
            << QStringList{ R"(trade first {"req_code":4,"type":4,"order_id":5})",
                            R"(trade second {"req_code":4,"type":4,"order_id":6})",
                            R"(verdict {"res_code":7,"status":10009,"type":4,"ticket":5} = first)",
                            R"(verdict {"res_code":7,"status":10036,"type":4,"ticket":6} = second)" };
        // The ticket 7 matches position_by_id, not order_id 5, and the verdict is still taken.
        QTest::newRow("a close by names the opposite position")
            << QStringList{ R"(trade closeby {"req_code":4,"type":10,"order_id":5,"position_by_id":7})",
                            R"(verdict {"res_code":7,"status":10009,"type":10,"ticket":7} = closeby)" };
        // A verdict whose type differs from the waiting delete puts the ledger out of step, after
        // which even a matching verdict is unasked.
        QTest::newRow("a delete is not a close")
            << QStringList{ R"(trade delete {"req_code":4,"type":3,"order_id":5})",
                            R"(verdict {"res_code":7,"status":10036,"type":4} = out of step: delete)",
                            R"(verdict {"res_code":7,"status":10013,"type":3} = unasked)" };
        // The middle verdict omits the symbol and is still taken; the others repeat both kind and
        // symbol.
        QTest::newRow("new orders answered in order, their kind and symbol repeated or not")
            << QStringList{ R"(trade buy {"req_code":4,"type":0,"order_type":0,"symbol":"EURUSD"})",
                            R"(trade sell {"req_code":4,"type":0,"order_type":1,"symbol":"EURUSD"})",
                            R"(trade gbp {"req_code":4,"type":0,"order_type":1,"symbol":"GBPUSD"})",
                            R"(verdict {"res_code":7,"status":10009,"type":0,"order_type":0,"symbol":"EURUSD"} = buy)",
                            R"(verdict {"res_code":7,"status":10009,"type":0,"order_type":1} = sell)",
                            R"(verdict {"res_code":7,"status":10009,"type":0,"order_type":1,"symbol":"GBPUSD"} = gbp)" };
        // A symbol that differs from the oldest order's puts the ledger out of step, even though
        // it matches the later order's.
        QTest::newRow("another symbol than the oldest order's is out of step")
            << QStringList{ R"(trade eur {"req_code":4,"type":0,"order_type":1,"symbol":"EURUSD"})",
                            R"(trade gbp {"req_code":4,"type":0,"order_type":1,"symbol":"GBPUSD"})",
                            R"(verdict {"res_code":7,"status":10009,"type":0,"order_type":1,"symbol":"GBPUSD"} = out of step: eur gbp)" };
        // A refusal of a request the server could not read may carry the
        // field's default: taken by the dialog's order after it, it would
        // show its refusal on an order the server then fills.
        QTest::newRow("a one-click sell refused with order_type 0, then the dialog's buy filled")
            << QStringList{ R"(trade oneclick {"req_code":4,"type":0,"order_type":1,"volume":100,"symbol":"EURUSD"})",
                            QStringLiteral("trade dialog %1").arg(kDialogBuy),
                            R"(verdict {"res_code":7,"status":10013,"type":0,"order_type":0,"msg":"Invalid request"} = out of step: oneclick dialog)",
                            QStringLiteral("verdict %1 = unasked").arg(kFilledBuy) };
        // The refusal's order_type 1 agrees with the one-click sell, so it goes to that sell, and
        // the fill goes to the dialog.
        QTest::newRow("a one-click sell refused with order_type 1, then the dialog's buy filled")
            << QStringList{ R"(trade oneclick {"req_code":4,"type":0,"order_type":1,"volume":100,"symbol":"EURUSD"})",
                            QStringLiteral("trade dialog %1").arg(kDialogBuy),
                            R"(verdict {"res_code":7,"status":10013,"type":0,"order_type":1,"msg":"Invalid request"} = oneclick)",
                            QStringLiteral("verdict %1 = dialog").arg(kFilledBuy) };
        // Fields a verdict leaves out contradict nothing.
        QTest::newRow("a sell's refusal without order_type")
            << QStringList{ R"(trade sell {"req_code":4,"type":0,"order_type":1,"volume":100,"symbol":"EURUSD"})",
                            R"(verdict {"res_code":7,"status":10019,"type":0,"msg":"Not enough money"} = sell)" };
        // A verdict with only res_code and status contradicts nothing and goes to the oldest
        // request.
        QTest::newRow("a verdict without type, ticket, kind or symbol")
            << QStringList{ R"(trade close {"req_code":4,"type":4,"order_id":5})",
                            R"(verdict {"res_code":7,"status":10013} = close)" };
        // Requests that name no symbol: a verdict's symbol says nothing.
        QTest::newRow("a close's verdict naming its position's symbol")
            << QStringList{ R"(trade close {"req_code":4,"type":4,"order_id":5})",
                            R"(verdict {"res_code":7,"status":10009,"type":4,"ticket":5,"symbol":"EURUSD"} = close)" };
        // A delete names no symbol, so the symbol in its verdict is not checked.
        QTest::newRow("a delete's verdict naming its order's symbol")
            << QStringList{ R"(trade delete {"req_code":4,"type":3,"order_id":5})",
                            R"(verdict {"res_code":7,"status":10009,"type":3,"symbol":"EURUSD"} = delete)" };
        // A bulk close names no symbol either, so the verdict's symbol is ignored.
        QTest::newRow("a bulk close's verdict naming a symbol")
            << QStringList{ R"(trade bulk {"req_code":4,"type":9,"sub_type":0,"dealer":1000})",
                            R"(verdict {"res_code":7,"status":10009,"type":9,"symbol":"EURUSD"} = bulk)" };
        // The refresh is expected to leave without waiting, so its verdict is unasked.
        QTest::newRow("a refresh of the open trades waits for no verdict")
            << QStringList{ R"(trade refresh {"req_code":4,"type":5,"login":1001})",
                            R"(verdict {"res_code":7,"status":10009,"type":5} = unasked)" };
        // Unlike the refresh, a bulk close waits for its verdict.
        QTest::newRow("a bulk close is answered")
            << QStringList{ R"(trade bulk {"req_code":4,"type":9,"sub_type":1,"dealer":1000})",
                            R"(verdict {"res_code":7,"status":10036,"type":9} = bulk)" };
        // An empty ledger answers unasked.
        QTest::newRow("a verdict when none waits")
            << QStringList{ QStringLiteral("verdict %1 = unasked").arg(kFilledBuy) };
        // clear drops the waiting trade, so its verdict is unasked.
        QTest::newRow("a verdict on a new connection")
            << QStringList{ QStringLiteral("trade buy %1").arg(kDialogBuy), "clear",
                            QStringLiteral("verdict %1 = unasked").arg(kFilledBuy) };
        // a is answered and b is abandoned. A second abandon finds nothing, and a verdict after
        // that is unasked.
        QTest::newRow("a connection that ends gives up every waiting request")
            << QStringList{ QStringLiteral("trade a %1").arg(kDialogBuy), QStringLiteral("trade b %1").arg(kOneClickBuy),
                            QStringLiteral("verdict %1 = a").arg(kFilledBuy), "abandon = b", "abandon = none",
                            QStringLiteral("verdict %1 = unasked").arg(kFilledBuy) };
        // 64 trade requests all leave, and their verdicts come back in order.
        QTest::newRow("64 trade requests waiting: each leaves and gets its verdict")
            << QStringList{ "trades 64", "refused = none", QStringLiteral("verdict %1 = T1").arg(kFilledBuy),
                            QStringLiteral("verdict %1 = T2").arg(kFilledBuy) };
        // A verdict the ledger stopped waiting for would be taken for the
        // next request's: the 65th does not leave.
        QTest::newRow("64 waiting: the 65th is kept from leaving")
            << QStringList{ "trades 65", "refused = T65 (at the bound)", QStringLiteral("verdicts 64 %1 = T1..T64").arg(kFilledBuy),
                            QStringLiteral("verdict %1 = unasked").arg(kFilledBuy) };
        // T1's verdict frees one place, so "last" leaves and gets the verdict after T64's.
        QTest::newRow("room again once a verdict came")
            << QStringList{ "trades 64", QStringLiteral("verdict %1 = T1").arg(kFilledBuy),
                            QStringLiteral("trade last %1").arg(kDialogBuy), "refused = none",
                            QStringLiteral("verdicts 63 %1 = T2..T64").arg(kFilledBuy),
                            QStringLiteral("verdict %1 = last").arg(kFilledBuy) };
    }

    // Plays the row's script on a fresh Script, and so on a fresh ledger, and reports the first
    // step that differs.
    void answersAreTakenForTheRequestsTheyAnswer()
    {
        QFETCH(QStringList, script);
        Script play;
        const QString fault = play.play(script);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
};

// The ledger needs no GUI, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_RequestLedger)
#include "tst_requestledger.moc"
