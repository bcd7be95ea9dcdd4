/*
 * Downloads the tax list and keeps the last good one in memory. m_isLoading lets one download run
 * at a time, and a queued signal marks both its start and its end.
 */
#include "reference/taxservice.h"

#include "common/apperror.h"
#include "common/detached.h"
#include "net/answerlist.h"
#include "net/apiclient.h"
#include "reference/referencejson.h"

using namespace JsonRead;

TaxService::TaxService(ApiClient &api, QObject *parent) : TaxService(api, Options(), parent) {}

TaxService::TaxService(ApiClient &api, Options options, QObject *parent) : QObject(parent), m_api(api)
{
    if (options.fetchAtConstruction)
        startDetached(fetchTaxes(), QStringLiteral("TaxService: tax download"));
}

void TaxService::notifyDeferred()
{
    // Queued, so listeners run from the event loop and see the state as it is by then.
    QMetaObject::invokeMethod(this, &TaxService::changed, Qt::QueuedConnection);
}

QCoro::Task<void> TaxService::fetchTaxes()
{
    if (m_isLoading)
        co_return;
    m_isLoading = true;
    notifyDeferred();
    try {
        const ApiResponse response = co_await m_api.get(QStringLiteral("/connector/api/tax"));
        // Caught below, so a refused request ends the same way as a failed one.
        if (response.status != 200)
            throw AppError(QStringLiteral("Failed to fetch taxes: %1").arg(response.status));
        QList<Tax> taxes;
        for (const Json &element : AnswerList::of(response.body, AnswerList::Other::Fail, "taxes"))
            taxes.append(taxFromJson(asObject(element, "taxes")));
        m_taxes = taxes;
    } catch (...) {
        // The taxes held stay; the screens keep offering them.
    }
    // Reached after success and failure alike; left set, it would turn away every later download.
    m_isLoading = false;
    notifyDeferred();
}
