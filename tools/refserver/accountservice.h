#pragma once

#include "httpmessage.h"

class AccountStore;
class TradeBook;

// The account service: opens demo accounts and changes passwords, with JSON
// bodies in and out. A refused request gets a 4xx status and {"error": reason}.
class AccountService
{
public:
    static constexpr int kMaxPasswordLength = 64;
    static constexpr double kLargestDeposit = 10000000.0;
    static constexpr int kLargestLeverage = 1000;

    AccountService(AccountStore &accounts, TradeBook &book);

    // POST /account/create
    HttpResponse create(const HttpRequest &request);
    // POST /account/update
    HttpResponse update(const HttpRequest &request);

private:
    AccountStore &m_accounts;
    TradeBook &m_book;
};
