// The saved-accounts file: any bytes through the reader, what it read through
// the writer and back (it must read the same), and the two rules that rewrite
// the records at a login, which must keep every entry that is not a record.

#include "accountsfile.h"
#include "fuzzsupport.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace {

// Qt 5.15 reads a whole number beyond 2^53 exactly but writes it through a
// double, so its last digits may change once; numbers count as the same
// when their doubles are. The terminal's own records hold no such number.
bool sameJson(const QJsonValue &a, const QJsonValue &b)
{
    if (a.isDouble() && b.isDouble())
        return a.toDouble() == b.toDouble() || (std::isnan(a.toDouble()) && std::isnan(b.toDouble()));
    if (a.isArray() && b.isArray()) {
        const QJsonArray x = a.toArray();
        const QJsonArray y = b.toArray();
        if (x.size() != y.size())
            return false;
        for (int i = 0; i < x.size(); ++i) {
            if (!sameJson(x.at(i), y.at(i)))
                return false;
        }
        return true;
    }
    if (a.isObject() && b.isObject()) {
        const QJsonObject x = a.toObject();
        const QJsonObject y = b.toObject();
        if (x.keys() != y.keys())
            return false;
        for (auto it = x.begin(); it != x.end(); ++it) {
            if (!sameJson(it.value(), y.value(it.key())))
                return false;
        }
        return true;
    }
    return a == b;
}

void checkRoundTrip(const QJsonArray &accounts)
{
    bool ok = false;
    const QJsonArray again = decodeAccounts(encodeAccounts(accounts), &ok);
    if (!ok || !sameJson(again, accounts))
        FuzzSupport::fail("saved accounts read back differently");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApplication();
    FuzzSupport::silenceDiagnostics();
    const QJsonArray accounts = decodeAccounts(FuzzSupport::bytes(data, size));
    checkRoundTrip(accounts);

    // A login of the first record's account, or a new one, in either mode.
    QJsonObject login{ { "account", "100001" }, { "server", "ws://127.0.0.1:9001" }, { "server_name", "Quolbin" },
                       { "name", "Trader" }, { "master_password", "secret" }, { "status", "online" } };
    if (!accounts.isEmpty() && accounts.first().isObject()) {
        const QJsonObject first = accounts.first().toObject();
        login.insert(QStringLiteral("account"), first.value(QLatin1String("account")));
        login.insert(QStringLiteral("server_name"), first.value(QLatin1String("server_name")));
    }
    QJsonArray updated = accounts;
    mergeAccountRecord(updated, login, size % 2 == 1);
    setOnlineAccount(updated, accountRecordKey(login));
    if (updated.size() != accounts.size() && updated.size() != accounts.size() + 1)
        FuzzSupport::fail("a login removed records or added more than one");
    for (int i = 0; i < accounts.size(); ++i) {
        if (!accounts.at(i).isObject() && updated.at(i) != accounts.at(i))
            FuzzSupport::fail("an entry that is no record was changed");
    }
    for (const QJsonValue &value : updated) {
        if (!value.isObject())
            continue;
        const QJsonObject record = value.toObject();
        const bool online = record.value(QLatin1String("status")) == QLatin1String("online");
        if (online != (accountRecordKey(record) == accountRecordKey(login)))
            FuzzSupport::fail("a record other than the login's is online, or the login's is not");
        accountRecordPassword(record);
    }
    checkRoundTrip(updated);
    return 0;
}
