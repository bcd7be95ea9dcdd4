#pragma once

#include "reference/paymentaccount.h"

#include <QList>

class Box;
class RecordStore;

// Payment accounts in payment_accounts_box. A plain service.
class LocalAccountService
{
public:
    explicit LocalAccountService(RecordStore &store);

    QList<PaymentAccount> getAccounts() const;
    // Replaces every stored account with the list, in its order.
    void saveAccounts(const QList<PaymentAccount> &accounts);

private:
    Box &accountsBox() const;

    RecordStore &m_store;
};
