/*
 * Handles the two account requests. create reads a JSON body, fills an AccountStore::Account from
 * optional texts and bounded numbers, and generates any password that was not sent. It then checks
 * both passwords, files the account in the AccountStore, and opens it in the TradeBook with its
 * leverage and deposit. update finds an account by the number in "dealer" and replaces exactly one
 * of its two passwords. The helpers report failure through a problem string, which the callers
 * send back with status 400.
 */
#include "accountservice.h"

#include "accountstore.h"
#include "jsonfields.h"
#include "tradebook.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace {

// Generated passwords have this length; passwords a client supplies are held only to
// passwordProblem's limits.
constexpr int kGeneratedPasswordLength = 8;
constexpr int kDefaultLeverage = 100;
constexpr double kDefaultDeposit = 10000.0;

// Two failures are told apart: text that does not parse at all, and valid JSON whose top level is
// an array or scalar. *object is written only on success.
bool bodyObject(const HttpRequest &request, QJsonObject *object, QString *problem)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError) {
        *problem = QStringLiteral("the body is not JSON: %1").arg(error.errorString());
        return false;
    }
    if (!document.isObject()) {
        *problem = QStringLiteral("the body must be a JSON object");
        return false;
    }
    *object = document.object();
    return true;
}

// An optional text: absent is fine, present must be a string.
bool optionalText(const QJsonObject &object, const QString &key, QString *value, QString *problem)
{
    const QJsonValue v = object.value(key);
    // JSON null counts as absent, and in both cases *value keeps what the caller put there, which
    // is how create's default group survives a missing or null "group".
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isString()) {
        *problem = QStringLiteral("\"%1\" is not a string").arg(key);
        return false;
    }
    *value = v.toString();
    return true;
}

// Returns an empty string for an acceptable password, otherwise the reason, naming the key. Length
// is counted in UTF-16 code units, so a character outside the basic plane uses two of the 64.
QString passwordProblem(const QString &key, const QString &password)
{
    if (password.isEmpty())
        return QStringLiteral("\"%1\" is empty").arg(key);
    if (password.size() > AccountService::kMaxPasswordLength)
        return QStringLiteral("\"%1\" is longer than %2 characters").arg(key).arg(AccountService::kMaxPasswordLength);
    for (const QChar c : password) {
        // This category covers tabs, newlines and the other C0 and C1 control codes.
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("\"%1\" holds a control character").arg(key);
    }
    return QString();
}

QString generatedPassword()
{
    static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString password;
    for (int i = 0; i < kGeneratedPasswordLength; ++i)
        password += QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(int(sizeof(kAlphabet) - 1))]);
    return password;
}

} // namespace

AccountService::AccountService(AccountStore &accounts, TradeBook &book)
    : m_accounts(accounts)
    , m_book(book)
{
}

HttpResponse AccountService::create(const HttpRequest &request)
{
    QJsonObject body;
    QString problem;
    if (!bodyObject(request, &body, &problem))
        return HttpResponse::error(400, problem);

    AccountStore::Account account;
    account.group = QStringLiteral("demo");
    // A wrong type on any key stops the chain at that key, so only the first problem is reported.
    if (!optionalText(body, QStringLiteral("name"), &account.name, &problem)
        || !optionalText(body, QStringLiteral("email"), &account.email, &problem)
        || !optionalText(body, QStringLiteral("phone"), &account.phone, &problem)
        || !optionalText(body, QStringLiteral("group"), &account.group, &problem)
        || !optionalText(body, QStringLiteral("master_password"), &account.mainPassword, &problem)
        || !optionalText(body, QStringLiteral("investor_password"), &account.investorPassword, &problem))
        return HttpResponse::error(400, problem);
    // The name is trimmed after reading, so a name of only spaces becomes empty; an empty name is
    // not refused.
    account.name = account.name.trimmed();

    account.leverage = kDefaultLeverage;
    if (body.contains(QStringLiteral("leverage"))) {
        const std::optional<qint64> leverage = JsonFields::whole(body.value(QStringLiteral("leverage")));
        // For example, 500 passes, while 0, 1001 or a value JsonFields::whole does not accept all
        // get this one message.
        if (!leverage || *leverage < 1 || *leverage > kLargestLeverage)
            return HttpResponse::error(400, QStringLiteral("\"leverage\" must be a whole number from 1 to %1").arg(kLargestLeverage));
        account.leverage = static_cast<int>(*leverage);
    }
    double deposit = kDefaultDeposit;
    if (body.contains(QStringLiteral("amount"))) {
        const std::optional<double> amount = JsonFields::number(body.value(QStringLiteral("amount")));
        // The deposit may be fractional; zero, negative values and anything over kLargestDeposit
        // are refused.
        if (!amount || *amount <= 0.0 || *amount > kLargestDeposit)
            return HttpResponse::error(400, QStringLiteral("\"amount\" must be a deposit above 0 and up to %1").arg(kLargestDeposit, 0, 'f', 0));
        deposit = *amount;
    }

    // A password is generated only when its key is absent. A key sent as null leaves the password
    // empty, and passwordProblem then refuses it as empty.
    if (!body.contains(QStringLiteral("master_password")))
        account.mainPassword = generatedPassword();
    if (!body.contains(QStringLiteral("investor_password"))) {
        // The investor password is drawn again until it differs from the main password, whether
        // that one was sent or generated.
        do
            account.investorPassword = generatedPassword();
        while (account.investorPassword == account.mainPassword);
    }
    // Generated passwords also go through these checks. The main password is checked first, so its
    // problem is reported when both are bad.
    problem = passwordProblem(QStringLiteral("master_password"), account.mainPassword);
    if (problem.isEmpty())
        problem = passwordProblem(QStringLiteral("investor_password"), account.investorPassword);
    // With equal passwords the investor login would open the full account.
    if (problem.isEmpty() && account.mainPassword == account.investorPassword)
        problem = QStringLiteral("the investor password must differ from the main password");
    if (!problem.isEmpty())
        return HttpResponse::error(400, problem);

    // The store assigns the login, and only then can the trade book open the account under that
    // number with the deposit and the current time in UTC seconds.
    const qint64 login = m_accounts.add(account);
    m_book.openAccount(login, account.leverage, deposit, QDateTime::currentSecsSinceEpoch());

    QJsonObject reply;
    reply.insert(QStringLiteral("login"), login);
    // The reply returns both passwords, including any that were generated.
    reply.insert(QStringLiteral("master_password"), account.mainPassword);
    reply.insert(QStringLiteral("investor_password"), account.investorPassword);
    reply.insert(QStringLiteral("name"), account.name);
    reply.insert(QStringLiteral("group"), account.group);
    reply.insert(QStringLiteral("leverage"), account.leverage);
    reply.insert(QStringLiteral("balance"), deposit);
    return HttpResponse::json(200, QJsonDocument(reply));
}

HttpResponse AccountService::update(const HttpRequest &request)
{
    QJsonObject body;
    QString problem;
    if (!bodyObject(request, &body, &problem))
        return HttpResponse::error(400, problem);
    // The account number arrives under "dealer"; a missing or non-whole value gets a 400, an
    // unknown number a 404.
    const std::optional<qint64> login = JsonFields::whole(body.value(QStringLiteral("dealer")));
    if (!login)
        return HttpResponse::error(400, QStringLiteral("\"dealer\" must be the account number"));
    const AccountStore::Account *account = m_accounts.find(*login);
    if (!account)
        return HttpResponse::error(404, QStringLiteral("no account %1").arg(*login));

    const QString mainKey = QStringLiteral("master_password");
    const QString investorKey = QStringLiteral("investor_password");
    const bool main = body.contains(mainKey);
    // Equal results mean that both keys or neither were sent.
    if (main == body.contains(investorKey))
        return HttpResponse::error(400, QStringLiteral("send exactly one of \"master_password\" and \"investor_password\""));
    const QString key = main ? mainKey : investorKey;
    const QJsonValue value = body.value(key);
    // Unlike create, this method does not treat null as absent: the chosen key must hold a string.
    if (!value.isString())
        return HttpResponse::error(400, QStringLiteral("\"%1\" is not a string").arg(key));
    const QString password = value.toString();
    problem = passwordProblem(key, password);
    // The new password is compared with the account's other password, so the main and investor
    // passwords stay distinct after every change.
    if (problem.isEmpty() && password == (main ? account->investorPassword : account->mainPassword))
        problem = QStringLiteral("the investor password must differ from the main password");
    if (!problem.isEmpty())
        return HttpResponse::error(400, problem);

    if (main)
        m_accounts.setMainPassword(*login, password);
    else
        m_accounts.setInvestorPassword(*login, password);
    // The log records which password changed, never its value.
    qInfo().noquote() << "account" << *login << "has a new" << (main ? "main" : "investor") << "password";

    QJsonObject reply;
    reply.insert(QStringLiteral("login"), *login);
    reply.insert(QStringLiteral("changed"), key);
    return HttpResponse::json(200, QJsonDocument(reply));
}
