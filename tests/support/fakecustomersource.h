#pragma once

#include "customers/customersource.h"

// A customer list set by the test; setCustomers signals a change like CustomerService does.
class FakeCustomerSource : public CustomerSource
{
public:
    explicit FakeCustomerSource(QList<Contact> list = {}) : m_list(std::move(list)) {}
    QList<Contact> customers() const override { return m_list; }
    void setCustomers(QList<Contact> list)
    {
        m_list = std::move(list);
        emit changed();
    }

private:
    QList<Contact> m_list;
};
