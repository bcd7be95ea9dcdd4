/*
 * Serves four reference lists from memory, each with its own cache entry. init fills them from the
 * cache, and fetchAll replaces each list whose download succeeds and writes it back. Both ends go
 * through refItemFromJson, so server answers and cached text are read by the same rules. Errors in
 * one list are logged and stay within it, leaving the other three unaffected.
 */
#include "reference/referencedataservice.h"

#include "common/apperror.h"
#include "common/log.h"
#include "net/answerlist.h"
#include "net/apiclient.h"
#include "net/networkchecker.h"
#include "reference/referencejson.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

using namespace JsonRead;

ReferenceDataService::ReferenceDataService(ApiClient &api, RecordStore &store, NetworkChecker &network, QObject *parent)
    : QObject(parent), m_api(api), m_store(store), m_network(network)
{
}

void ReferenceDataService::init()
{
    m_priceGroups = _loadCache(kPriceGroupsKey);
    m_typesOfService = _loadCache(kTypesOfServiceKey);
    m_serviceStaff = _loadCache(kServiceStaffKey);
    m_commissionAgents = _loadCache(kCommissionAgentsKey);
    emit changed();
}

QCoro::Task<void> ReferenceDataService::fetchAll()
{
    if (!co_await m_network.isConnected())
        co_return;
    // Started together; each writes only its own list and cache entry.
    auto priceGroups = _fetchList(kPriceGroupsKey, QStringLiteral("/connector/api/selling-price-group"),
                                  &ReferenceDataService::m_priceGroups);
    auto typesOfService = _fetchList(kTypesOfServiceKey, QStringLiteral("/connector/api/types-of-service"),
                                     &ReferenceDataService::m_typesOfService);
    auto serviceStaff = _fetchList(kServiceStaffKey, QStringLiteral("/connector/api/user?service_staff=1"),
                                   &ReferenceDataService::m_serviceStaff);
    auto agents = _fetchList(kCommissionAgentsKey, QStringLiteral("/connector/api/user?commission_agent=1"),
                             &ReferenceDataService::m_commissionAgents);
    // The tasks are already running, so awaiting them one after another only waits for the
    // slowest. The signal below follows even if no list changed.
    co_await priceGroups;
    co_await typesOfService;
    co_await serviceStaff;
    co_await agents;
    emit changed();
}

// Key and path are taken by value: the coroutine suspends during the request, when the caller's
// temporaries are already gone. The member pointer picks the list to replace.
QCoro::Task<void> ReferenceDataService::_fetchList(QString key, QString path, ListMember list)
{
    try {
        const ApiResponse response = co_await m_api.get(path);
        if (response.status != 200)
            co_return;
        QList<RefItem> items;
        for (const Json &element : AnswerList::of(response.body, AnswerList::Other::Empty, "reference items")) {
            RefItem item = refItemFromJson(asObject(element, "reference items"));
            // refItemFromJson gives id 0 and an empty name for what it cannot read, so such
            // entries are dropped here, one by one, without losing the rest.
            if (item.id > 0 && !item.name.isEmpty())
                items.append(std::move(item));
        }
        // Replaced only once the whole answer is read. _saveCache catches its own errors, so the
        // new list stays in use even if it cannot be written.
        this->*list = items;
        _saveCache(key, items);
    } catch (...) {
        blog(QStringLiteral("ReferenceDataService: Failed to fetch %1: %2").arg(key, currentErrorText()));
    }
}

void ReferenceDataService::_saveCache(const QString &key, const QList<RefItem> &list)
{
    try {
        Json array = Json::array();
        for (const RefItem &item : list)
            array.push_back(toJson(item));
        m_store.box(BoxNames::referenceData).put(key, Value(toText(array)));
    } catch (...) {
        blog(QStringLiteral("ReferenceDataService: Failed to save cache for %1: %2").arg(key, currentErrorText()));
    }
}

QList<RefItem> ReferenceDataService::_loadCache(const QString &key) const
{
    try {
        const Value *value = m_store.box(BoxNames::referenceData).getValue(key);
        // No entry yet, as before the first download, is normal and is not logged.
        if (!value || !value->is<QString>())
            return {};
        const Json array = parseText(value->get<QString>());
        if (!array.is_array())
            throw AppError(QStringLiteral("Expected an array, found %1").arg(qtext(array.type_name())));
        // Built aside and returned whole: an exception at a later element gives an empty list, not
        // half of one.
        QList<RefItem> items;
        for (const Json &element : array)
            items.append(refItemFromJson(asObject(element, "reference items")));
        return items;
    } catch (...) {
        blog(QStringLiteral("ReferenceDataService: Failed to load cache for %1: %2").arg(key, currentErrorText()));
        return {};
    }
}
