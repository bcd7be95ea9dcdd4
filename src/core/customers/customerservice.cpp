#include "customers/customerservice.h"

#include "common/apperror.h"
#include "customers/contactjson.h"
#include "customers/customercreation.h"
#include "customers/temporarycustomers.h"
#include "customers/localcustomerservice.h"
#include "net/pagedlist.h"
#include "net/answerlist.h"
#include "net/apiclient.h"
#include "net/networkchecker.h"

#include <QRandomGenerator>

using namespace JsonRead;

namespace {
constexpr int kTempIdRange = 1000000;
// Keeps the number at four digits or more: draws of 0 to 999,999 give 1,000 to 1,000,999.
constexpr int kTempIdOffset = 1000;
} // namespace

CustomerService::RandomSource CustomerService::systemRandom()
{
    return [] { return int(QRandomGenerator::global()->bounded(kTempIdRange)); };
}

CustomerService::CustomerService(ApiClient &api, LocalCustomerService &local, NetworkChecker &network,
                                 RandomSource random, TemporaryCustomers *temporary, QObject *parent)
    : CustomerSource(parent), m_api(api), m_local(local), m_network(network), m_random(std::move(random)),
      m_temporary(temporary)
{
    // Gives customers() an answer before the first download, the walk-in customer at least.
    loadLocal();
    if (m_temporary)
        connect(m_temporary, &TemporaryCustomers::created, this, &CustomerService::replaceTemporary);
}

void CustomerService::replaceTemporary(qint64 temporaryId, const Contact &contact)
{
    // customers_box has changed already; the list keeps its order, the server's customer in
    // the temporary one's place (once: the download may have brought it meanwhile).
    QList<Contact> list;
    // With -5000 replaced by 42, the list 1, -5000, 42 becomes 1, 42: the new contact goes in at
    // the temporary one's position and its own later entry is skipped.
    for (const Contact &c : std::as_const(m_customers)) {
        if (c.id == temporaryId)
            list.append(contact);
        else if (c.id != contact.id)
            list.append(c);
    }
    m_customers = list;
    emit contactReplaced(temporaryId, contact);
    emit changed();
}

QList<Contact> CustomerService::withWalkIn(QList<Contact> list)
{
    const bool hasWalkIn = std::any_of(list.cbegin(), list.cend(), [](const Contact &c) { return c.id == 1; });
    if (!hasWalkIn)
        list.prepend(Contact::walkIn());
    return list;
}

void CustomerService::loadLocal()
{
    m_customers = withWalkIn(m_local.getCustomers());
}

void CustomerService::notifyDeferred()
{
    // Queued, so observers run from the event loop and not in the middle of the coroutine's step;
    // two calls bring two signals.
    QMetaObject::invokeMethod(this, &CustomerService::changed, Qt::QueuedConnection);
}

namespace {
constexpr int kPageSize = 500;
} // namespace

QCoro::Task<void> CustomerService::fetchCustomers()
{
    if (m_isLoading)
        co_return;
    m_isLoading = true;
    notifyDeferred();
    if (!co_await m_network.isConnected()) {
        m_isLoading = false;
        loadLocal();
        notifyDeferred();
        co_return;
    }
    try {
        ApiClient::Query query; // not a braced list: GCC 12 loses it across co_await
        query.append({QStringLiteral("type"), QStringLiteral("customer")});
        // Every page: a server that pages its lists would otherwise give the first ten only.
        const ApiResponse response = co_await PagedList::getAll(m_api, QStringLiteral("/connector/api/contactapi"), query, kPageSize);
        if (response.status != 200)
            throw AppError(QStringLiteral("Failed to fetch customers: %1").arg(response.status));
        QList<Contact> contacts;
        for (const Json &element : AnswerList::of(response.body, AnswerList::Other::Fail, "customers"))
            contacts.append(contactFromJson(asObject(element, "customers")));
        contacts = withWalkIn(std::move(contacts));
        m_customers = contacts;
        // Added to what the box holds: customers the server stopped listing stay.
        m_local.saveCustomers(contacts);
        m_isLoading = false;
        notifyDeferred();
    } catch (...) {
        m_isLoading = false;
        try {
            loadLocal();
        } catch (...) {
            // the list in memory stays as it was
        }
        notifyDeferred();
    }
}

QCoro::Task<std::optional<Contact>> CustomerService::createCustomer(QString name, QString mobile, QString email,
                                                                    std::optional<double> creditLimit)
{
    m_isLoading = true;
    emit changed();
    try {
        Contact contact;
        if (co_await m_network.isConnected()) {
            const ApiResponse response = co_await m_api.post(CustomerCreation::kPath,
                                                             CustomerCreation::requestBody(name, mobile, email, creditLimit));
            contact = CustomerCreation::readAnswer(response);
        } else {
            // Offline: a temporary customer with a negative id the server does not know. Its
            // details are kept, so the customer is created on the server with the first upload
            // of a sale made for it.
            const int number = m_random() + kTempIdOffset;
            // A draw of 0 gives id -1000 and code "TEMP-1000"; the sign keeps the id apart from
            // the walk-in customer's 1.
            contact.id = -qint64(number);
            contact.contactId = QStringLiteral("TEMP-%1").arg(number);
            contact.name = name;
            contact.type = QStringLiteral("customer");
            if (creditLimit && *creditLimit > 0)
                contact.creditLimit = creditLimit;
            if (m_temporary)
                m_temporary->remember(contact, mobile, email);
        }
        // The new contact goes into a copy that is saved first, so a failed save leaves
        // m_customers as it was.
        QList<Contact> list = m_customers;
        list.append(contact);
        m_local.saveCustomers(list);
        m_customers = list;
        m_isLoading = false;
        emit changed();
        co_return std::optional<Contact>(contact);
    } catch (...) {
        m_isLoading = false;
        emit changed();
        co_return std::nullopt;
    }
}
