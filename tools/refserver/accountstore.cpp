/*
 * Keeps accounts in a hash keyed by login and hands out logins in rising order from firstLogin.
 * add, find, authenticate and the two setters all look an account up by that number.
 */
#include "accountstore.h"

AccountStore::AccountStore(qint64 firstLogin)
    : m_nextLogin(firstLogin)
{
}

qint64 AccountStore::add(Account account)
{
    // Any login the caller set is overwritten; each add takes the next number, for example 100001
    // and then 100002 with the default start.
    account.login = m_nextLogin++;
    m_accounts.insert(account.login, account);
    return account.login;
}

const AccountStore::Account *AccountStore::find(qint64 login) const
{
    auto it = m_accounts.constFind(login);
    // The pointer refers into the hash; it is not a copy.
    return it == m_accounts.constEnd() ? nullptr : &it.value();
}

AccountStore::Access AccountStore::authenticate(qint64 login, const QString &password) const
{
    const Account *account = find(login);
    // An empty password is refused before any comparison, so an account whose stored password is
    // empty cannot be entered with an empty one.
    if (!account || password.isEmpty())
        return Access::Refused;
    // The main password is tried first, so a match on it grants Main access.
    if (password == account->mainPassword)
        return Access::Main;
    if (password == account->investorPassword)
        return Access::Investor;
    return Access::Refused;
}

bool AccountStore::setMainPassword(qint64 login, const QString &password)
{
    auto it = m_accounts.find(login);
    // An unknown login returns false and changes nothing.
    if (it == m_accounts.end())
        return false;
    it->mainPassword = password;
    return true;
}

bool AccountStore::setInvestorPassword(qint64 login, const QString &password)
{
    auto it = m_accounts.find(login);
    if (it == m_accounts.end())
        return false;
    it->investorPassword = password;
    return true;
}
