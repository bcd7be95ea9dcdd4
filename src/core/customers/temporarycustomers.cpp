/*
 * Keeps the details of customers added offline and creates each on the server when its id is first
 * asked for. remember() writes an entry; serverIdFor() answers from the entry's server_id or waits
 * on create(), which posts the details, stores the new id and lets giveWay() swap the contact in
 * the customer and parked-sale boxes. Callers that arrive during a creation share its future
 * through m_creating. A creation the server refuses stores no id, so a later call tries again.
 */
#include "customers/temporarycustomers.h"

#include "common/apperror.h"
#include "common/log.h"
#include "customers/customercreation.h"
#include "customers/localcustomerservice.h"
#include "net/apiclient.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

#include <QCoro/QCoroFuture>

namespace {

// One entry: a map of these members.
const QString kName = QStringLiteral("name");
const QString kMobile = QStringLiteral("mobile");
const QString kEmail = QStringLiteral("email");
const QString kCreditLimit = QStringLiteral("credit_limit");
const QString kServerId = QStringLiteral("server_id");

const Value *memberOf(const Value *entry, const QString &name)
{
    if (!entry || !entry->is<ValueMap>())
        return nullptr;
    for (const auto &[key, value] : entry->get<ValueMap>()) {
        if (key.is<QString>() && key.get<QString>() == name)
            return &value;
    }
    return nullptr;
}

QString textOf(const Value *entry, const QString &name)
{
    const Value *v = memberOf(entry, name);
    return v && v->is<QString>() ? v->get<QString>() : QString();
}

// Replaces the member in place when it exists, because the map is a plain sequence of pairs and
// memberOf() would keep finding the older one.
void setMember(ValueMap &map, const QString &name, Value value)
{
    for (auto &[key, old] : map) {
        if (key.is<QString>() && key.get<QString>() == name) {
            old = std::move(value);
            return;
        }
    }
    map.emplace_back(Value(name), std::move(value));
}

} // namespace

TemporaryCustomers::TemporaryCustomers(RecordStore &store, LocalCustomerService &customers, ApiClient &api, QObject *parent)
    : QObject(parent), m_store(store), m_customers(customers), m_api(api)
{
    m_store.openBox(boxName()); // untyped: one map per temporary id
}

Box &TemporaryCustomers::box() const
{
    return m_store.box(boxName());
}

void TemporaryCustomers::remember(const Contact &contact, const QString &mobile, const QString &email)
{
    ValueMap entry;
    entry.emplace_back(Value(kName), Value(contact.name));
    entry.emplace_back(Value(kMobile), Value(mobile));
    entry.emplace_back(Value(kEmail), Value(email));
    // Without a limit the member holds an empty Value, which create() reads as no limit because it
    // is not a double.
    entry.emplace_back(Value(kCreditLimit), contact.creditLimit ? Value(*contact.creditLimit) : Value());
    box().put(QString::number(contact.id), Value(std::move(entry)));
}

std::optional<qint64> TemporaryCustomers::serverIdOf(qint64 temporaryId) const
{
    // None covers both an unknown customer and one whose details still wait without a server_id.
    const Value *id = memberOf(box().getValue(QString::number(temporaryId)), kServerId);
    if (!id || !id->is<qint64>())
        return std::nullopt;
    return id->get<qint64>();
}

QCoro::Task<qint64> TemporaryCustomers::serverIdFor(qint64 temporaryId)
{
    if (const std::optional<qint64> known = serverIdOf(temporaryId))
        co_return *known;
    // Both upload paths may meet sales of this customer at once: one creation serves both.
    QFuture<Outcome> result;
    if (const auto it = m_creating.constFind(temporaryId); it != m_creating.constEnd()) {
        result = *it;
    } else {
        auto promise = std::make_shared<QPromise<Outcome>>();
        promise->start();
        result = promise->future();
        // Registered before create() is called, since a QCoro task runs at once up to its first
        // suspension. If create() fails before that, it has already removed the entry; inserting
        // afterwards would leave a finished failure for every later call to receive.
        m_creating.insert(temporaryId, result);
        create(temporaryId, promise); // runs on; its task handle is not needed
    }
    // The failure travels as a value in the shared outcome, and each waiting caller raises its own
    // AppError from it.
    const Outcome outcome = co_await result;
    if (!outcome.serverId)
        throw AppError(outcome.failure);
    co_return *outcome.serverId;
}

QCoro::Task<void> TemporaryCustomers::create(qint64 temporaryId, std::shared_ptr<QPromise<Outcome>> promise)
{
    Outcome outcome;
    try {
        const QString key = QString::number(temporaryId);
        const Value *stored = box().getValue(key);
        // A copy that is put back whole once the server answers, so the details stay beside the
        // added server_id.
        ValueMap entry = stored && stored->is<ValueMap>() ? stored->get<ValueMap>() : ValueMap();
        QString name = textOf(stored, kName);
        if (!stored) {
            // Added before its details were kept: the stored contact is all there is.
            const std::optional<Contact> contact = m_store.box(BoxNames::customers).get<Contact>(key);
            if (!contact)
                throw AppError(QStringLiteral("nothing is known on this terminal of the customer added offline as %1").arg(temporaryId));
            name = contact->name;
            setMember(entry, kName, Value(name));
        }
        const Value *limit = memberOf(stored, kCreditLimit);
        const std::optional<double> creditLimit = limit && limit->is<double>() ? std::optional<double>(limit->get<double>()) : std::nullopt;
        const ApiResponse response = co_await m_api.post(
            CustomerCreation::kPath,
            CustomerCreation::requestBody(name, textOf(stored, kMobile), textOf(stored, kEmail), creditLimit));
        const Contact contact = CustomerCreation::readAnswer(response);
        // Kept before anything else: from now on every sale of this customer, after a restart
        // too, goes to this one.
        setMember(entry, kServerId, Value(contact.id));
        box().put(key, Value(std::move(entry)));
        blog(QStringLiteral("CustomerService: Customer %1 added offline was created on the server with id %2")
                 .arg(temporaryId)
                 .arg(contact.id));
        outcome.serverId = contact.id;
        // A failure here is only logged: the server has the customer and its id is already kept,
        // so serverIdFor() can still return it.
        try {
            giveWay(temporaryId, contact);
        } catch (...) {
            blog(QStringLiteral("CustomerService: Failed to replace customer %1 by %2: %3")
                     .arg(temporaryId)
                     .arg(contact.id)
                     .arg(currentErrorText()));
        }
        // Comes after the boxes were updated and before the promise finishes, so waiting callers
        // get their id once the signal has gone out.
        emit created(temporaryId, contact);
    } catch (...) {
        outcome.failure = QStringLiteral("Failed to create customer %1 on the server: %2").arg(temporaryId).arg(currentErrorText());
    }
    // Removed before the promise finishes, so a caller that resumes after a failure and asks again
    // starts a new creation instead of finding the old result.
    m_creating.remove(temporaryId);
    promise->addResult(outcome);
    promise->finish();
}

void TemporaryCustomers::giveWay(qint64 temporaryId, const Contact &contact)
{
    // The server's customer is stored before the temporary one goes: an interruption leaves
    // both, never neither. The next customer download brings the same id, so no duplicate.
    m_customers.saveCustomers({contact});
    Box &customers = m_store.box(BoxNames::customers);
    const QString key = QString::number(temporaryId);
    if (customers.containsKey(key))
        customers.deleteKey(key);

    // Parked carts resume with the server's customer.
    Box &parked = m_store.box(BoxNames::suspendedSales);
    // Changed sales are gathered first and written after the walk, so the box is not modified
    // while forEach() is still going through it.
    std::vector<std::pair<BoxKey, Value>> changed;
    parked.forEach([&](const BoxKey &k, const Value &value) {
        const Sale *sale = value.recordAs<Sale>();
        if (sale && sale->contactId == temporaryId) {
            Sale copy = *sale;
            copy.contactId = contact.id;
            changed.emplace_back(k, Value::record(std::move(copy)));
        }
    });
    if (!changed.empty())
        parked.putAll(std::move(changed));
}
