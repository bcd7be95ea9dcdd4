#pragma once

#include "customers/contact.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPromise>
#include <QString>
#include <memory>
#include <optional>

class ApiClient;
class Box;
class LocalCustomerService;
class RecordStore;

// Customers added while the server could not be reached. Such a customer has a temporary
// negative id the server does not know; what the server needs to create it (name, phone,
// e-mail, credit limit) waits in temporary_customers_box, keyed by that id. When an upload
// meets a sale for it, the customer is created on the server first - once, whichever upload
// path asks, and the server's id is kept beside the details for good, so later sales, sales
// set aside and restarts all use the same customer. The temporary contact then gives way to
// the server's one in customers_box and in parked carts.
class TemporaryCustomers : public QObject
{
    Q_OBJECT
public:
    TemporaryCustomers(RecordStore &store, LocalCustomerService &customers, ApiClient &api, QObject *parent = nullptr);

    static QString boxName() { return QStringLiteral("temporary_customers_box"); }
    static bool isTemporary(qint64 contactId) { return contactId < 0; }

    // Keeps what the server will need to create this customer.
    void remember(const Contact &contact, const QString &mobile, const QString &email);
    // The server's id for a temporary contact, once known.
    std::optional<qint64> serverIdOf(qint64 temporaryId) const;
    // The server's id, the customer created on the server first when needed; requests made
    // meanwhile share that one creation. Fails with the server's or the network's error (the
    // upload of the sale then fails and is retried), or when nothing is known of the id.
    QCoro::Task<qint64> serverIdFor(qint64 temporaryId);

signals:
    // The server now knows the customer as `contact`; customers_box and the parked carts have
    // given way to it.
    void created(qint64 temporaryId, const Contact &contact);

private:
    struct Outcome
    {
        std::optional<qint64> serverId;
        QString failure;
    };

    QCoro::Task<void> create(qint64 temporaryId, std::shared_ptr<QPromise<Outcome>> promise);
    void giveWay(qint64 temporaryId, const Contact &contact);
    Box &box() const;

    RecordStore &m_store;
    LocalCustomerService &m_customers;
    ApiClient &m_api;
    QHash<qint64, QFuture<Outcome>> m_creating;
};
