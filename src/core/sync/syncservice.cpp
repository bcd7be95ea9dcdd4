/*
 * Runs the passes that bring terminal and server into step, started by a timer, a connectivity
 * change or a direct call. A pass goes through its checks, uploads sales, then closed shifts, then
 * expenses, and only afterwards downloads products, accounts and reference lists. The upload steps
 * hand back counts, which the pass combines with the API client's request counters to word its
 * closing message. The flag m_isSyncing is shared by background passes and the initial sync, so
 * that one excludes the other; it has to be checked again after each wait that precedes setting
 * it. startSyncLoop must run once before the timer and the subscriptions exist.
 */
#include "sync/syncservice.h"

#include "auth/authservice.h"
#include "business/businessservice.h"
#include "common/apperror.h"
#include "common/detached.h"
#include "common/formatting.h"
#include "common/log.h"
#include "expenses/expenseservice.h"
#include "net/answerlist.h"
#include "net/apiclient.h"
#include "net/httperror.h"
#include "net/networkchecker.h"
#include "products/cataloguedownload.h"
#include "products/localproductservice.h"
#include "reference/accountservice.h"
#include "reference/referencedataservice.h"
#include "registers/localcashregisterservice.h"
#include "store/box.h"
#include "sales/localsalesservice.h"
#include "sales/salesinflight.h"
#include "sales/saleupload.h"
#include "settings/settingsservice.h"
#include "sync/registerupload.h"
#include "business/uploadlocation.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <algorithm>

using namespace JsonRead;

// The uploader is built from m_deps, not from deps, which has been moved from by then. This relies
// on m_deps being declared before m_uploader in the class, as members are initialised in
// declaration order.
SyncService::SyncService(SyncServiceDeps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)),
      m_uploader(SaleUploaderDeps{.api = m_deps.api,
                                  .localSales = m_deps.localSales,
                                  .inFlight = m_deps.salesInFlight,
                                  .settings = &m_deps.settings,
                                  .business = &m_deps.business,
                                  .temporaryCustomers = m_deps.temporaryCustomers,
                                  .owners = m_deps.owners})
{
    if (!m_deps.catalogue) {
        // The callbacks capture plain pointers to the services instead of this, and look up the
        // location and the pending quantities when they are called, so a later change of settings
        // or sales is seen.
        LocalSalesService *sales = &m_deps.localSales;
        SettingsService *settings = &m_deps.settings;
        BusinessService *business = &m_deps.business;
        m_ownCatalogue = std::make_unique<CatalogueDownload>(CatalogueDownloadDeps{
            .api = m_deps.api,
            .products = m_deps.localProducts,
            .settings = m_deps.settings,
            .location = [settings, business] { return uploadLocationId(settings, business); },
            .pending = [sales] { return sales->pendingQuantities(); },
        });
        // From here on m_deps.catalogue is set in either case, and the sync code uses it without a
        // null check. m_ownCatalogue stays empty when a shared download was given, so ownership is
        // never taken of that one.
        m_deps.catalogue = m_ownCatalogue.get();
    }
}

// Defined here because the header only forward-declares CatalogueDownload, and the unique_ptr
// needs the complete type to delete it.
SyncService::~SyncService() = default;

// The setting is clamped before use: 10 gives 30 and 900 gives 300, so with the default
// secondLength the period lies between 30,000 and 300,000 ms.
std::chrono::milliseconds SyncService::configuredInterval() const
{
    const qint64 seconds = std::clamp(m_deps.settings.syncIntervalSeconds(), kMinInterval, kMaxInterval);
    return m_deps.secondLength * seconds;
}

std::chrono::milliseconds SyncService::loopInterval() const
{
    return m_syncTimer ? m_syncTimer->intervalAsDuration() : std::chrono::milliseconds(0);
}

// May be called again at any time: the timer and both subscriptions are replaced, not added to.
// The passes are started detached, so this returns without waiting for them, and triggers that
// overlap a running pass end at the m_isSyncing check.
void SyncService::startSyncLoop()
{
    // Deleting the old timer also drops its timeout connection; on the first call the pointer is
    // null and delete does nothing.
    delete m_syncTimer;
    m_syncTimer = new QTimer(this);
    m_syncTimer->setInterval(configuredInterval());
    // The uploads that wait for a failing server never wait longer than the next pass.
    m_deps.salesInFlight.setMaxBackoff(configuredInterval());
    connect(m_syncTimer, &QTimer::timeout, this, [this] { startDetached(_attemptSync(), QStringLiteral("SyncService: sync pass")); });
    m_syncTimer->start();

    // Restarting must not add a second subscription.
    disconnect(m_networkConnection);
    disconnect(m_settingsConnection);
    // The signal is not filtered by direction: a lost connection also starts an attempt, which
    // then stops at its own connectivity check.
    m_networkConnection = connect(&m_deps.network, &NetworkChecker::statusChanged, this, [this] { startDetached(_attemptSync(), QStringLiteral("SyncService: sync pass")); });
    m_settingsConnection = connect(&m_deps.settings, &SettingsService::changed, this, &SyncService::rearmIfIntervalChanged);
    m_deps.network.startWatching();

    // The timer first fires after a whole interval, so without this call nothing would be synced
    // until then.
    startDetached(_attemptSync(), QStringLiteral("SyncService: sync pass"));
}

// Runs on every settings change, whichever setting it was.
void SyncService::rearmIfIntervalChanged()
{
    if (!m_syncTimer)
        return;
    const std::chrono::milliseconds interval = configuredInterval();
    // Restarting the timer begins its countdown again, so it is done only for a new period.
    // Otherwise frequent changes to unrelated settings could keep postponing the next pass.
    if (interval != m_syncTimer->intervalAsDuration()) {
        m_syncTimer->start(interval); // the new period counts from now
        m_deps.salesInFlight.setMaxBackoff(interval);
    }
}

// The outcome is not returned; callers read it from lastSyncMessage().
QCoro::Task<void> SyncService::syncNow()
{
    co_await _attemptSync();
}

// Observers are told after the flag has changed. Callers that end a sync set m_lastSyncMessage
// first, so one signal covers both values.
void SyncService::setSyncing(bool syncing)
{
    m_isSyncing = syncing;
    emit changed();
}

// Does one background pass, or none if a check fails. Failures inside the pass are caught and end
// up in m_lastSyncMessage instead of reaching the caller.
QCoro::Task<void> SyncService::_attemptSync()
{
    if (m_isSyncing)
        co_return;
    if (!co_await m_deps.network.isConnected()) {
        blog(QStringLiteral("SyncService: No internet connection. Skipping sync."));
        co_return;
    }
    // Before a login (or after a refused one) every request would be refused: nothing to do.
    if (m_deps.auth && !m_deps.auth->isAuthenticated()) {
        blog(QStringLiteral("SyncService: Not logged in. Skipping sync."));
        co_return;
    }
    // The session's check (an offline login logs in online again first); kept apart from the pass.
    bool ready = true;
    if (m_deps.readyToUpload)
        ready = co_await m_deps.readyToUpload();
    // Unlike the offline and logged-out skips above, which leave the last message alone, this one
    // is shown, because the user can end it by logging in online.
    if (!ready) {
        blog(QStringLiteral("SyncService: The session may not upload yet (an offline login not logged in online again, "
                            "or a business not confirmed). Skipping sync."));
        m_lastSyncMessage = QStringLiteral("Sync failed: this session may not upload yet; an offline login must log in online first.");
        emit changed();
        co_return;
    }
    // Another pass may have started while the checks were answered.
    if (m_isSyncing)
        co_return;
    // There must be no co_await between the check above and this line, or two passes could both
    // get through. The flag is set directly, not by setSyncing, so that the new message goes out
    // with the same signal.
    m_isSyncing = true;
    m_lastSyncMessage = QStringLiteral("Syncing...");
    emit changed();
    blog(QStringLiteral("SyncService: Starting sync process..."));

    // Taken as a copy before the first request, so that the counters can be compared with their
    // later values to see what happened during this pass.
    const ApiClient::Health before = m_deps.api.health();
    bool serverFailing = false;
    try {
        // Sales go before shifts because a shift's body lists only sales that already have a
        // server id. A sale uploaded here can therefore be linked to its shift in the same pass.
        const Counts sales = co_await _syncSales();
        const Counts registers = co_await _syncRegisters();
        // Expenses made offline would otherwise wait for the next expense made online.
        co_await m_deps.expenses.uploadUnsyncedExpenses();
        co_await _syncProducts();
        co_await m_deps.accounts.fetchAccounts();
        co_await m_deps.reference.fetchAll();

        // The downloads keep their failures to themselves; the client saw them.
        const ApiClient::Health &after = m_deps.api.health();
        const bool requestsFailed = after.failed > before.failed;
        const bool nothingAnswered = after.answered == before.answered;
        const int failed = sales.failed + registers.failed;
        const int synced = sales.synced + registers.synced;
        QString message;
        // Sales take precedence: the shifts' failure is used only when the sales reported none.
        const std::optional<QString> uploadFailure = sales.serverFailure ? sales.serverFailure : registers.serverFailure;
        // With one record uploaded the pass is no longer a failed one. If three of five sales go
        // up and the fourth meets a failing server, synced is 3 and failed is 2, so the message is
        // the partial one and serverFailing stays false.
        if (synced == 0 && (uploadFailure || (requestsFailed && nothingAnswered))) {
            // Nothing went up because the server could not be reached or failed (or not one
            // request got an answer): that is a failed pass, whatever the downloads did.
            serverFailing = true;
            message = QStringLiteral("Sync failed: ") + uploadFailure.value_or(after.lastFailure);
        } else if (failed == 0 && !requestsFailed && synced == 0) {
            message = QStringLiteral("Sync completed successfully.");
        } else if (failed == 0 && !requestsFailed) {
            message = QStringLiteral("Sync completed: %1 sales, %2 registers uploaded.").arg(sales.synced).arg(registers.synced);
        } else {
            // Also reached when every upload succeeded but some request failed, such as a
            // download: failed is 0 then, yet requestsFailed is true.
            message = QStringLiteral("Sync partial: %1 sales, %2 registers deployed. Some failed.").arg(sales.synced).arg(registers.synced);
        }
        // Waiting records are not failures: they add this sentence but do not turn a completed
        // pass into a partial one.
        if (const int waiting = sales.waiting + registers.waiting; waiting > 0)
            message += QStringLiteral(" %1 records of other cashiers wait for them to log in online.").arg(waiting);
        m_lastSyncMessage = message;
        blog(QStringLiteral("SyncService: ") + message);
    } catch (...) {
        const QString failure = currentErrorText();
        m_lastSyncMessage = QStringLiteral("Sync failed: ") + failure;
        blog(QStringLiteral("SyncService: Error during sync: ") + failure);
    }
    // Reported after every pass that got past the checks, so a pass that does not end as a server
    // failure withdraws an earlier report.
    m_deps.network.noteServerFailing(serverFailing);
    setSyncing(false);
}

// Counts by sale. A problem with one sale does not stop the others, while a failing server, an
// ended login or a purge of local data ends the loop.
QCoro::Task<SyncService::Counts> SyncService::_syncSales()
{
    Counts counts;
    // Acceptances whose mark could not be written earlier (here or after a sale) go first.
    const QList<SyncMark> waiting = m_deps.salesInFlight.acceptedMarks();
    // The list is taken before writing and supplies the count in both branches: the marks are
    // counted together, as synced or as failed.
    if (!waiting.isEmpty()) {
        try {
            for (const SyncMark &m : m_uploader.writeWaitingMarks())
                blog(QStringLiteral("SyncService: Successfully synced sale %1 -> Server ID %2").arg(m.localId).arg(m.serverId));
            counts.synced += int(waiting.size());
        } catch (...) {
            // Kept: the next pass writes them again, and nothing sends these sales meanwhile.
            const QString failure = currentErrorText();
            for (const SyncMark &m : waiting)
                blog(QStringLiteral("SyncService: Failed to sync sale %1: %2").arg(m.localId, failure));
            counts.failed += int(waiting.size());
        }
    }

    const QList<Sale> unsynced = m_deps.localSales.getUnsyncedSales();
    if (unsynced.isEmpty())
        co_return counts;
    blog(QStringLiteral("SyncService: Found %1 unsynced sales.").arg(unsynced.size()));

    // An index is used because the early exits need the number left, including the current sale:
    // with 10 sales and i at 3, size minus i is 7.
    for (qsizetype i = 0; i < unsynced.size(); ++i) {
        const Sale &listed = unsynced[i];
        // Local data is being purged: it waits for this pass's sends, so none may start.
        if (m_deps.salesInFlight.isPaused())
            break;
        // The login ended during the pass (its token refused for good): the rest wait for the
        // next login, kept as they are.
        if (m_deps.auth && !m_deps.auth->isAuthenticated()) {
            counts.failed += int(unsynced.size() - i);
            break;
        }
        SaleUploader::Report report;
        // An exception concerns this sale alone; it is counted as failed and the loop goes on.
        try {
            report = co_await _pushSaleToServer(listed);
        } catch (...) {
            blog(QStringLiteral("SyncService: Failed to sync sale %1: %2").arg(listed.localId, currentErrorText()));
            ++counts.failed;
            continue;
        }
        switch (report.result) {
        case SaleUploader::Result::Uploaded:
            ++counts.synced;
            break;
        // Skipped sales enter no count, since this pass neither sent them nor failed to.
        case SaleUploader::Result::Skipped:
            break;
        case SaleUploader::Result::Waiting:
            ++counts.waiting;
            break;
        case SaleUploader::Result::Pending:
            ++counts.failed;
            break;
        case SaleUploader::Result::ServerDown:
            // Every further sale would meet the same server: they wait for the next pass.
            counts.failed += int(unsynced.size() - i);
            counts.serverFailure = report.failure;
            blog(QStringLiteral("SyncService: The server is failing (%1); %2 sales wait for the next pass.")
                     .arg(report.failure)
                     .arg(unsynced.size() - i));
            co_return counts;
        }
    }
    co_return counts;
}

// The sale is taken by value, so the coroutine keeps its own copy while suspended. Only its
// localId goes to the uploader.
QCoro::Task<SaleUploader::Report> SyncService::_pushSaleToServer(Sale sale)
{
    // The after-sale upload may be sending this sale, or may have uploaded it since the list
    // was taken: either way the uploader skips it.
    SaleUploader::Report report = co_await m_uploader.upload(sale.localId, SaleUpload::Path::Background);
    // A sale can be skipped for other reasons, so the message is logged only if it is still in
    // flight now.
    if (report.result == SaleUploader::Result::Skipped && m_deps.salesInFlight.contains(sale.localId))
        blog(QStringLiteral("SyncService: Skipping sale %1: it is being uploaded already.").arg(sale.localId));
    co_return report;
}

// Sends closed shifts one after another, each only if the current login may upload for the user
// who closed it.
QCoro::Task<SyncService::Counts> SyncService::_syncRegisters()
{
    const QList<CashRegister> unsynced = m_deps.registers.getUnsyncedRegisters();
    Counts counts;
    if (unsynced.isEmpty())
        co_return counts;
    blog(QStringLiteral("SyncService: Found %1 unsynced closed registers.").arg(unsynced.size()));
    for (const CashRegister &shift : unsynced) {
        if (!shift.closedAt)
            continue; // still open: neither sent nor counted
        if (!m_deps.owners.mayUpload(shift.closedBy)) {
            blog(QStringLiteral("SyncService: Register %1 is not uploaded under this login: it waits for its cashier "
                                "(user %2) to log in online.")
                     .arg(shift.id)
                     .arg(*shift.closedBy));
            ++counts.waiting;
            continue;
        }
        const RegisterPush push = co_await pushRegister(shift);
        if (push.synced) {
            ++counts.synced;
        } else if (push.serverFailure) {
            // The next shifts would meet the same server.
            counts.serverFailure = push.serverFailure;
            ++counts.failed;
            break;
        } else {
            ++counts.failed;
        }
    }
    co_return counts;
}

// Turns every failure into a result, so the loop in _syncRegisters needs no try block. Only a
// failure that would hit the next shift too carries serverFailure; an empty result means that this
// shift alone failed.
QCoro::Task<SyncService::RegisterPush> SyncService::pushRegister(CashRegister shift)
{
    try {
        // linkedSales narrows the range further: it drops sales without a server id and those
        // exactly at the opening or closing time. Two sales with ids 41 and 42 go up as "41,42",
        // and no linked sales as an empty text.
        const QList<Sale> linked = RegisterUpload::linkedSales(shift, shift.closedAt ? m_deps.localSales.getSalesBetween(shift.openedAt, *shift.closedAt) : QList<Sale>());
        Json body = RegisterUpload::body(shift, linked, uploadLocationId(&m_deps.settings, &m_deps.business));
        blog(QStringLiteral("SyncService: Pushing register %1 with payload: %2").arg(shift.id, toText(body)));
        const ApiResponse response = co_await m_deps.api.post(RegisterUpload::kPath, std::move(body));
        // Any other status is a refusal of this shift only, so serverFailure stays unset and the
        // next shift is still tried.
        if (response.status != 200 && response.status != 201) {
            blog(QStringLiteral("SyncService: Server rejected register. Status: %1").arg(response.status));
            co_return RegisterPush{};
        }
        // Marked only once the server has accepted the shift; after a failure it stays unsynced
        // for a later pass.
        m_deps.registers.markAsSynced(shift.id);
        blog(QStringLiteral("SyncService: Successfully synced register %1 with %2 transaction links.").arg(shift.id).arg(linked.size()));
        co_return RegisterPush{.synced = true};
    } catch (const HttpError &e) {
        blog(QStringLiteral("SyncService: Failed to sync register %1: %2").arg(shift.id, e.message()));
        // Status 0 or 500 and above is put down to the server and stops the loop. A 422, for
        // example, falls through to the empty result, and the loop continues.
        if (e.status() == 0 || e.status() >= 500)
            co_return RegisterPush{.serverFailure = e.message()};
    } catch (...) {
        blog(QStringLiteral("SyncService: Failed to sync register %1: %2").arg(shift.id, currentErrorText()));
    }
    co_return RegisterPush{};
}

// Runs the download and logs its outcome. The background pass ignores the returned value and
// judges by the client's counters, whereas the initial sync fails on false.
QCoro::Task<bool> SyncService::_syncProducts()
{
    blog(QStringLiteral("SyncService: Fetching products from /connector/api/product..."));
    const CatalogueDownload::Result result = co_await m_deps.catalogue->run();
    switch (result.outcome) {
    case CatalogueDownload::Outcome::Replaced:
        blog(QStringLiteral("SyncService: Products synced successfully. Count: %1. Sellable: %2, Out of Stock: %3")
                 .arg(result.count)
                 .arg(result.sellable)
                 .arg(result.outOfStock));
        co_return true;
    case CatalogueDownload::Outcome::Unchanged:
        blog(QStringLiteral("SyncService: Products unchanged. Count: %1.").arg(result.count));
        co_return true;
    // Counts as success, since the stored products remain in place and can still be sold.
    case CatalogueDownload::Outcome::Held:
        blog(QStringLiteral("SyncService: The server sent an empty product list; the %1 stored products are kept until the cashier confirms.")
                 .arg(result.count));
        co_return true;
    case CatalogueDownload::Outcome::Failed:
        // A status of 0 means there is no HTTP status to report, so the failure text is logged
        // instead.
        if (result.status != 0)
            blog(QStringLiteral("SyncService: Failed to fetch products. Status: %1").arg(result.status));
        else
            blog(QStringLiteral("SyncService: Product sync failed: ") + result.failure);
        break;
    }
    co_return false;
}

// The value is a fraction that reaches 1.0 at the last step. The text is emitted before the
// number.
void SyncService::_updateProgress(const QString &message, double value)
{
    emit progressMessage(message);
    emit progressValue(value);
    blog(QStringLiteral("SyncProgress: %1 (%2)").arg(message, Format::real(value)));
}

// Unlike a background pass, this passes its failure on to the caller, after recording it in
// m_lastSyncMessage.
QCoro::Task<void> SyncService::initialSync()
{
    if (m_isSyncing)
        co_return;
    // Thrown before the flag is set, so there is nothing to undo, and the last message stays as it
    // was.
    if (!co_await m_deps.network.isConnected())
        throw AppError(QStringLiteral("Internet connection required for initial sync."));
    // Checked again because a background pass may have started while the connectivity check was
    // awaited.
    if (m_isSyncing)
        co_return;
    setSyncing(true);

    // The exception is held so that the flag is cleared and observers are told before it leaves.
    // Without this a failed preparation would leave m_isSyncing set and block every later pass.
    std::exception_ptr failure;
    try {
        _updateProgress(QStringLiteral("Getting your business data..."), 0.1);
        // Comes before the catalogue, whose own download asks the business and the settings for
        // its location.
        co_await m_deps.business.fetchBusinessDetails();
        _updateProgress(QStringLiteral("Fetching locations and settings..."), 0.3);
        _updateProgress(QStringLiteral("Loading brands and categories..."), 0.5);
        _updateProgress(QStringLiteral("Getting your products for offline sale..."), 0.7);
        // A terminal without its catalogue cannot sell: the preparation fails.
        if (!co_await _syncProducts()) {
            // The reason comes from the stored result, as _syncProducts returns only a bool; "no
            // answer" stands in when there is no result or its failure text is empty.
            const std::optional<CatalogueDownload::Result> &last = m_deps.catalogue->lastResult();
            throw AppError(QStringLiteral("The product catalogue could not be downloaded: %1")
                               .arg(last && !last->failure.isEmpty() ? last->failure : QStringLiteral("no answer")));
        }
        _updateProgress(QStringLiteral("Preparing payment accounts..."), 0.9);
        co_await m_deps.accounts.fetchAccounts();
        _updateProgress(QStringLiteral("Fetching reference data..."), 0.95);
        co_await m_deps.reference.fetchAll();
        _updateProgress(QStringLiteral("Finalizing setup..."), 1.0);
        // The flag stays set during this pause, so no background pass can begin before the
        // preparation is over.
        co_await QCoro::sleepFor(m_deps.finalizeDelay);
        m_lastSyncMessage = QStringLiteral("Initial sync completed successfully");
    } catch (...) {
        failure = std::current_exception();
        m_lastSyncMessage = QStringLiteral("Initial sync failed: ") + currentErrorText();
    }
    setSyncing(false);
    if (failure)
        std::rethrow_exception(failure);
}
