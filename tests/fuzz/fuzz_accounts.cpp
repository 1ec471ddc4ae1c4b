// The saved-accounts file: any bytes through the reader, what it read through
// the writer and back (it must read the same), and the two rules that rewrite
// the records at a login, which must keep every entry that is not a record.

#include "accountsfile.h"
#include "fuzzsupport.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

void checkRoundTrip(const QJsonArray &accounts)
{
    bool ok = false;
    const QJsonArray again = decodeAccounts(encodeAccounts(accounts), &ok);
    if (!ok || again != accounts)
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
