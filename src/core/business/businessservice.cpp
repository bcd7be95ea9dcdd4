/*
 * Holds the business details and locations in memory, backed by their stored JSON texts. init
 * fills them from storage, and the fetch methods replace them from the server, saving each answer
 * as it is accepted. The data owner is told of the business both after a restore and after a
 * download, and is asked to purge first when the id has changed. Listeners learn of new data
 * through changed().
 */
#include "business/businessservice.h"

#include "business/localdataowner.h"
#include "business/businessjson.h"
#include "common/apperror.h"
#include "common/detached.h"
#include "common/log.h"
#include "net/apiclient.h"
#include "settings/storageservice.h"

using namespace JsonRead;

namespace {

// The "data" member of an object answer, or the object itself.
const Json &payloadOf(const Json &answer, const char *what)
{
    // A bare array is refused here too: a list has to arrive inside "data".
    if (!answer.is_object())
        throw AppError(QStringLiteral("Expected a JSON object as the %1 answer, found %2")
                           .arg(QLatin1String(what), qtext(answer.type_name())));
    const Json *data = member(answer, "data");
    // The result refers into the answer, so the response must stay alive while it is used.
    return isNull(data) ? answer : *data;
}

} // namespace

BusinessService::BusinessService(ApiClient &api, StorageService &storage, LocalDataOwner &purge, QObject *parent)
    : BusinessDetailsSource(parent), m_api(api), m_storage(storage), m_purge(purge)
{
}

void BusinessService::init()
{
    try {
        if (const std::optional<QString> text = m_storage.getBusinessData()) {
            m_details = businessDetailsFromJson(parseText(*text));
            emit changed();
        }
    } catch (...) {
        blog(QStringLiteral("Failed to load stored business details: ") + currentErrorText());
    }
    // A separate try block, so that unreadable details do not keep the stored locations from
    // loading.
    try {
        if (const std::optional<QString> text = m_storage.getLocationsData())
            m_locations = businessLocationsFromJson(parseText(*text));
    } catch (...) {
        blog(QStringLiteral("Failed to load stored business locations: ") + currentErrorText());
    }
    if (m_details)
        // Nothing uploads yet at start: done before this returns.
        startDetached(confirmRestored(m_details->id), QStringLiteral("BusinessService: confirming the stored business"));
}

// The id is taken by value: the coroutine keeps its own copy even if m_details is replaced while
// it waits.
QCoro::Task<void> BusinessService::confirmRestored(std::optional<qint64> businessId)
{
    try {
        co_await m_purge.businessConfirmed(businessId);
    } catch (...) {
        blog(QStringLiteral("BusinessService: Failed to restore sales set aside: ") + currentErrorText());
    }
}

QCoro::Task<void> BusinessService::fetchBusinessDetails()
{
    try {
        const ApiResponse response = co_await m_api.get(QStringLiteral("/connector/api/business-details"));
        // Another status is not thrown, so it leaves the held details as they are and emits
        // nothing.
        if (response.status != 200)
            co_return;
        BusinessDetails fresh = businessDetailsFromJson(payloadOf(response.body, "business details"));

        // Both ids must be known to speak of a change: held 3 and fresh 7 purges, while a first
        // download or stored details without an id does not.
        if (m_details && m_details->id && fresh.id && *m_details->id != *fresh.id) {
            blog(QStringLiteral("BusinessService: Business ID mismatch detected! Purging local data."));
            // Purging comes before the new details are held. If it throws, the old id stays in
            // m_details and the next download finds the mismatch again.
            co_await m_purge.purgeKeepingUnsyncedSales();
        }
        m_details = std::move(fresh);
        m_storage.saveBusinessData(toText(toJson(*m_details)));
        // From here on details are held, so a failure of this step is logged below and not
        // rethrown; the locations are then not fetched.
        co_await m_purge.businessConfirmed(m_details->id);

        // This handles its own failures, so changed() still announces the new details when the
        // locations could not be had.
        co_await fetchBusinessLocations();
        emit changed();
    } catch (...) {
        blog(QStringLiteral("Failed to fetch business details: ") + currentErrorText());
        if (!m_details)
            throw;
    }
}

QCoro::Task<void> BusinessService::fetchBusinessLocations()
{
    try {
        const ApiResponse response = co_await m_api.get(QStringLiteral("/connector/api/business-location"));
        if (response.status != 200)
            co_return;
        const Json &list = payloadOf(response.body, "business locations");
        if (!list.is_array())
            co_return;
        // Parsed and saved before the member is replaced: a throw in either step keeps the current
        // list.
        QList<BusinessLocation> locations = businessLocationsFromJson(list);
        m_storage.saveLocationsData(toText(toJson(locations)));
        m_locations = std::move(locations);
        emit changed();
    } catch (...) {
        blog(QStringLiteral("Failed to fetch business locations: ") + currentErrorText());
    }
}
