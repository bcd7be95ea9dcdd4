#pragma once

#include "customers/contact.h"

#include <QList>

class Box;

// Customers in customers_box, keyed by their id as decimal text. A plain service over the box
// it is given.
class LocalCustomerService
{
public:
    explicit LocalCustomerService(Box &customersBox);

    QList<Contact> getCustomers() const; // key order ("1", "10", "2")
    // Stores every contact in one write, replacing those with the same id; contacts missing
    // from the list stay.
    void saveCustomers(const QList<Contact> &customers);

private:
    Box &m_box;
};
