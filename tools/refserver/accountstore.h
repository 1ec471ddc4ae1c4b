#pragma once

#include <QHash>
#include <QString>

// Who may log in: account numbers, their two passwords and owner details,
// kept in memory for the life of the process.
class AccountStore
{
public:
    struct Account
    {
        qint64 login = 0;
        QString mainPassword;
        QString investorPassword;
        QString name;
        QString email;
        QString phone;
        QString group;
        int leverage = 100;
    };

    enum class Access { Refused, Main, Investor };

    explicit AccountStore(qint64 firstLogin = 100001);

    // Files the account under the next free number and returns that number.
    qint64 add(Account account);
    const Account *find(qint64 login) const;
    Access authenticate(qint64 login, const QString &password) const;
    bool setMainPassword(qint64 login, const QString &password);
    bool setInvestorPassword(qint64 login, const QString &password);

private:
    QHash<qint64, Account> m_accounts;
    qint64 m_nextLogin;
};
