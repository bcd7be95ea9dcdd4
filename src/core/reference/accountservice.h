#pragma once

#include "reference/paymentaccount.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

class ApiClient;
class LocalAccountService;

// The payment accounts a payment can be booked to, kept in payment_accounts_box. Observable.
class AccountService : public QObject
{
    Q_OBJECT
public:
    AccountService(ApiClient &api, LocalAccountService &local, QObject *parent = nullptr);

    QList<PaymentAccount> accounts() const { return m_accounts; }

    // The stored accounts; a box that cannot be read throws (start-up stops there).
    void loadLocalAccounts();
    // Downloads the accounts and replaces the stored ones; on any failure logs it and
    // reloads the stored ones. Never fails outward.
    QCoro::Task<void> fetchAccounts();

signals:
    void changed();

private:
    ApiClient &m_api;
    LocalAccountService &m_local;
    QList<PaymentAccount> m_accounts;
};
