#include "customers/localcustomerservice.h"

#include "records/storedrecords.h"
#include "store/box.h"

LocalCustomerService::LocalCustomerService(Box &customersBox) : m_box(customersBox) {}

QList<Contact> LocalCustomerService::getCustomers() const
{
    return m_box.values<Contact>();
}

void LocalCustomerService::saveCustomers(const QList<Contact> &customers)
{
    std::vector<std::pair<BoxKey, Value>> entries;
    entries.reserve(size_t(customers.size()));
    for (const Contact &c : customers)
        entries.emplace_back(BoxKey(QString::number(c.id)), Value::record(c));
    m_box.putAll(std::move(entries));
}
