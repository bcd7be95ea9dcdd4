/*
 * Reads and writes contacts in the box it is given, under the id as decimal text. Lookups by id go
 * through customerIn(), which supplies the walk-in customer when the box has none, whereas
 * getCustomers() returns just what is stored.
 */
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

namespace {

std::optional<Contact> customerIn(const Box &box, qint64 id)
{
    if (std::optional<Contact> stored = box.get<Contact>(BoxKey(QString::number(id))))
        return stored;
    // Reached only when the box has no such contact, so a stored contact with id 1 is preferred to
    // the built-in one.
    if (id == Contact::walkIn().id)
        return Contact::walkIn();
    return std::nullopt;
}

} // namespace

std::optional<Contact> LocalCustomerService::getCustomer(qint64 id) const
{
    return customerIn(m_box, id);
}

std::optional<QString> LocalCustomerService::nameIn(const Box &customersBox, qint64 id)
{
    // The anonymous buyer is named as the cart names it, whatever the server calls its contact.
    if (id == Contact::walkIn().id)
        return Contact::walkIn().name;
    const std::optional<Contact> c = customerIn(customersBox, id);
    // A blank name counts as unknown; any other name is returned untrimmed.
    if (!c || c->name.trimmed().isEmpty())
        return std::nullopt;
    return c->name;
}
