#include "reference/localaccountservice.h"

#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

LocalAccountService::LocalAccountService(RecordStore &store) : m_store(store) {}

Box &LocalAccountService::accountsBox() const
{
    // Opening an open box returns it.
    return m_store.openBox(BoxNames::paymentAccounts, RecordTypeId<PaymentAccount>::value);
}

QList<PaymentAccount> LocalAccountService::getAccounts() const
{
    return accountsBox().values<PaymentAccount>();
}

void LocalAccountService::saveAccounts(const QList<PaymentAccount> &accounts)
{
    std::vector<Value> values;
    values.reserve(size_t(accounts.size()));
    for (const PaymentAccount &a : accounts)
        values.push_back(Value::record(a));
    // All at once: a failed write leaves the accounts held before.
    accountsBox().replaceAll(std::move(values));
}
