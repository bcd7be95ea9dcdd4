#pragma once

#include "customers/contact.h"

#include <QList>
#include <optional>

class Box;

// Customers in customers_box, keyed by their id as decimal text. A plain service over the box
// it is given.
class LocalCustomerService
{
public:
    explicit LocalCustomerService(Box &customersBox);

    QList<Contact> getCustomers() const; // key order ("1", "10", "2")
    // The stored customer of that id; the walk-in customer for its id even when not stored.
    std::optional<Contact> getCustomer(qint64 id) const;
    // Its name when known (the walk-in's for id 1), for receipts and the history.
    static std::optional<QString> nameIn(const Box &customersBox, qint64 id);
    // Stores every contact in one write, replacing those with the same id; contacts missing
    // from the list stay.
    void saveCustomers(const QList<Contact> &customers);

private:
    Box &m_box;
};
