#pragma once

#include "customers/customersource.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <functional>
#include <optional>

class ApiClient;
class LocalCustomerService;
class NetworkChecker;
class TemporaryCustomers;

// The customers the cart chooses from, kept in customers_box, with the walk-in customer always
// present. Creates customers on the server, or temporary local ones while offline.
// Observable; download notifications are deferred to right after the current step.
class CustomerService : public CustomerSource
{
    Q_OBJECT
public:
    // Draws a whole number r with 0 <= r < 1,000,000 for a temporary customer's id.
    using RandomSource = std::function<int()>;
    static RandomSource systemRandom();

    // `temporary` keeps the details of customers added offline until the server has them;
    // none: they stay on this terminal only.
    CustomerService(ApiClient &api, LocalCustomerService &local, NetworkChecker &network,
                    RandomSource random = systemRandom(), TemporaryCustomers *temporary = nullptr,
                    QObject *parent = nullptr);

    QList<Contact> customers() const override { return m_customers; }
    bool isLoading() const { return m_isLoading; }

    // Downloads the customers and stores them (adding to the box, never removing). Offline or
    // on failure: the stored customers. Returns at once while a download runs.
    QCoro::Task<void> fetchCustomers();
    // Creates the customer on the server; offline, a temporary local one with a negative id
    // ("TEMP-..." code) and the credit limit, whose phone and e-mail wait in
    // TemporaryCustomers until a sale for it is uploaded. Yields none on any failure, which is
    // not raised.
    QCoro::Task<std::optional<Contact>> createCustomer(QString name, QString mobile, QString email,
                                                       std::optional<double> creditLimit);

    // The walk-in customer first when no contact with id 1 is in the list.
    static QList<Contact> withWalkIn(QList<Contact> list);

private:
    void loadLocal();
    void replaceTemporary(qint64 temporaryId, const Contact &contact);
    void notifyDeferred();

    ApiClient &m_api;
    LocalCustomerService &m_local;
    NetworkChecker &m_network;
    RandomSource m_random;
    TemporaryCustomers *m_temporary;
    QList<Contact> m_customers;
    bool m_isLoading = false;
};
