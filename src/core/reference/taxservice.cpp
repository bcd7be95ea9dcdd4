/*
 * Keeps the list of taxes in memory, backed by a box when a store is given. Construction reads the
 * kept list first and then starts a download, whose result replaces both copies. Errors in
 * reading, keeping or downloading stop inside this class, so callers go on with the taxes already
 * held.
 */
#include "reference/taxservice.h"

#include "common/apperror.h"
#include "common/detached.h"
#include "common/log.h"
#include "net/answerlist.h"
#include "net/apiclient.h"
#include "reference/referencejson.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

using namespace JsonRead;

TaxService::TaxService(ApiClient &api, QObject *parent) : TaxService(api, Options(), parent) {}

TaxService::TaxService(ApiClient &api, Options options, QObject *parent)
    : QObject(parent), m_api(api), m_store(options.store)
{
    // Has to come before the download, so that the kept taxes are there while it runs and remain
    // if it fails.
    loadKept();
    if (options.fetchAtConstruction)
        startDetached(fetchTaxes(), QStringLiteral("TaxService: tax download"));
}

void TaxService::loadKept()
{
    if (!m_store)
        return;
    try {
        m_taxes = m_store->openBox(BoxNames::taxes, RecordTypeId<Tax>::value).values<Tax>();
    } catch (...) {
        blog(QStringLiteral("TaxService: Failed to read the kept taxes: ") + currentErrorText());
    }
}

// Handles its own errors, so a failed write still leaves the new taxes in use for this session.
void TaxService::keep(const QList<Tax> &taxes)
{
    if (!m_store)
        return;
    try {
        std::vector<Value> values;
        values.reserve(size_t(taxes.size()));
        for (const Tax &t : taxes)
            values.push_back(Value::record(t));
        // All at once: a failed write leaves the taxes kept before.
        m_store->openBox(BoxNames::taxes, RecordTypeId<Tax>::value).replaceAll(std::move(values));
    } catch (...) {
        blog(QStringLiteral("TaxService: Failed to keep the taxes: ") + currentErrorText());
    }
}

void TaxService::notifyDeferred()
{
    // Queued, so changed() is emitted from the event loop and not inside the caller's current
    // step.
    QMetaObject::invokeMethod(this, &TaxService::changed, Qt::QueuedConnection);
}

QCoro::Task<void> TaxService::fetchTaxes()
{
    // The flag is tested and set before the first co_await, so a second call made during the wait
    // finds it set and leaves.
    if (m_isLoading)
        co_return;
    m_isLoading = true;
    notifyDeferred();
    try {
        const ApiResponse response = co_await m_api.get(QStringLiteral("/connector/api/tax"));
        if (response.status != 200)
            throw AppError(QStringLiteral("Failed to fetch taxes: %1").arg(response.status));
        // Collected in a local list first: if one element throws, m_taxes is still the old list.
        QList<Tax> taxes;
        for (const Json &element : AnswerList::of(response.body, AnswerList::Other::Fail, "taxes"))
            taxes.append(taxFromJson(asObject(element, "taxes")));
        m_taxes = taxes;
        keep(taxes);
    } catch (...) {
        // The taxes held stay; the screens keep offering them.
    }
    // Placed after the catch so that success and failure both clear the flag; otherwise no later
    // download could start.
    m_isLoading = false;
    notifyDeferred();
}
