#include "customers/customerservice.h"

#include "common/apperror.h"
#include "customers/contactjson.h"
#include "customers/localcustomerservice.h"
#include "net/answerlist.h"
#include "net/apiclient.h"
#include "net/networkchecker.h"

#include <QRandomGenerator>

using namespace JsonRead;

namespace {
constexpr int kTempIdRange = 1000000;
constexpr int kTempIdOffset = 1000;
} // namespace

CustomerService::RandomSource CustomerService::systemRandom()
{
    return [] { return int(QRandomGenerator::global()->bounded(kTempIdRange)); };
}

CustomerService::CustomerService(ApiClient &api, LocalCustomerService &local, NetworkChecker &network,
                                 RandomSource random, QObject *parent)
    : CustomerSource(parent), m_api(api), m_local(local), m_network(network), m_random(std::move(random))
{
    loadLocal();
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
    QMetaObject::invokeMethod(this, &CustomerService::changed, Qt::QueuedConnection);
}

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
        const ApiResponse response = co_await m_api.get(QStringLiteral("/connector/api/contactapi"), query);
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
            Json body = Json::object();
            body["type"] = "customer";
            body["first_name"] = utf8(name);
            body["mobile"] = utf8(mobile);
            if (!email.isEmpty())
                body["email"] = utf8(email);
            if (creditLimit && *creditLimit > 0)
                body["credit_limit"] = *creditLimit;
            const ApiResponse response = co_await m_api.post(QStringLiteral("/connector/api/contactapi"), std::move(body));
            if (response.status != 200 && response.status != 201)
                throw AppError(QStringLiteral("Failed to create customer on server"));
            const Json *data = response.body.is_object() ? member(response.body, "data") : nullptr;
            contact = contactFromJson(asObject(isNull(data) ? response.body : *data, "customer"));
        } else {
            // Offline: a temporary customer, kept on this terminal only.
            const int number = m_random() + kTempIdOffset;
            contact.id = -qint64(number);
            contact.contactId = QStringLiteral("TEMP-%1").arg(number);
            contact.name = name;
            contact.type = QStringLiteral("customer");
        }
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
