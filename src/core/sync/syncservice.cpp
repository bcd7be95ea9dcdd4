#include "sync/syncservice.h"

#include "business/businessservice.h"
#include "common/apperror.h"
#include "common/detached.h"
#include "common/formatting.h"
#include "common/log.h"
#include "expenses/expenseservice.h"
#include "net/answerlist.h"
#include "net/apiclient.h"
#include "net/networkchecker.h"
#include "products/localproductservice.h"
#include "products/productlistreader.h"
#include "reference/accountservice.h"
#include "reference/referencedataservice.h"
#include "registers/localcashregisterservice.h"
#include "store/box.h"
#include "sales/localsalesservice.h"
#include "sales/salesinflight.h"
#include "sales/saleupload.h"
#include "settings/settingsservice.h"
#include "sync/registerupload.h"
#include "sync/uploadlocation.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <algorithm>

using namespace JsonRead;

SyncService::SyncService(SyncServiceDeps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps)) {}

SyncService::~SyncService() = default;

std::chrono::milliseconds SyncService::configuredInterval() const
{
    const qint64 seconds = std::clamp(m_deps.settings.syncIntervalSeconds(), kMinInterval, kMaxInterval);
    return m_deps.secondLength * seconds;
}

std::chrono::milliseconds SyncService::loopInterval() const
{
    return m_syncTimer ? m_syncTimer->intervalAsDuration() : std::chrono::milliseconds(0);
}

void SyncService::startSyncLoop()
{
    delete m_syncTimer;
    m_syncTimer = new QTimer(this);
    m_syncTimer->setInterval(configuredInterval());
    connect(m_syncTimer, &QTimer::timeout, this, [this] { startDetached(_attemptSync(), QStringLiteral("SyncService: sync pass")); });
    m_syncTimer->start();

    // Restarting must not add a second subscription.
    disconnect(m_networkConnection);
    disconnect(m_settingsConnection);
    m_networkConnection = connect(&m_deps.network, &NetworkChecker::statusChanged, this, [this] { startDetached(_attemptSync(), QStringLiteral("SyncService: sync pass")); });
    m_settingsConnection = connect(&m_deps.settings, &SettingsService::changed, this, &SyncService::rearmIfIntervalChanged);
    m_deps.network.startWatching();

    startDetached(_attemptSync(), QStringLiteral("SyncService: sync pass"));
}

void SyncService::rearmIfIntervalChanged()
{
    if (!m_syncTimer)
        return;
    const std::chrono::milliseconds interval = configuredInterval();
    if (interval != m_syncTimer->intervalAsDuration())
        m_syncTimer->start(interval); // the new period counts from now
}

QCoro::Task<void> SyncService::syncNow()
{
    co_await _attemptSync();
}

void SyncService::setSyncing(bool syncing)
{
    m_isSyncing = syncing;
    emit changed();
}

QCoro::Task<void> SyncService::_attemptSync()
{
    if (m_isSyncing)
        co_return;
    if (!co_await m_deps.network.isConnected()) {
        blog(QStringLiteral("SyncService: No internet connection. Skipping sync."));
        co_return;
    }
    // The session's check (an offline login logs in online again first); kept apart from the pass.
    bool ready = true;
    if (m_deps.readyToUpload)
        ready = co_await m_deps.readyToUpload();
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
    m_isSyncing = true;
    m_lastSyncMessage = QStringLiteral("Syncing...");
    emit changed();
    blog(QStringLiteral("SyncService: Starting sync process..."));

    try {
        const Counts sales = co_await _syncSales();
        const Counts registers = co_await _syncRegisters();
        // Expenses made offline would otherwise wait for the next expense made online.
        co_await m_deps.expenses.uploadUnsyncedExpenses();
        co_await _syncProducts();
        co_await m_deps.accounts.fetchAccounts();
        co_await m_deps.reference.fetchAll();

        QString message;
        if (sales.failed == 0 && registers.failed == 0 && sales.synced == 0 && registers.synced == 0)
            message = QStringLiteral("Sync completed successfully.");
        else if (sales.failed == 0 && registers.failed == 0)
            message = QStringLiteral("Sync completed: %1 sales, %2 registers uploaded.").arg(sales.synced).arg(registers.synced);
        else
            message = QStringLiteral("Sync partial: %1 sales, %2 registers deployed. Some failed.").arg(sales.synced).arg(registers.synced);
        m_lastSyncMessage = message;
        blog(QStringLiteral("SyncService: ") + message);
    } catch (...) {
        const QString failure = currentErrorText();
        m_lastSyncMessage = QStringLiteral("Sync failed: ") + failure;
        blog(QStringLiteral("SyncService: Error during sync: ") + failure);
    }
    setSyncing(false);
}

namespace {

// Accepted sales are marked in groups: one durable write costs as much as several uploads on
// a local network. Until its mark is written an accepted sale stays in SalesInFlight, so no
// path sends it again and no purge sets it aside; if the terminal stops before the write, the
// sale is sent again later under the same offline_id.
constexpr int kMarkBatch = 32;
constexpr qint64 kMarkDelayMs = 250;

} // namespace

QCoro::Task<SyncService::Counts> SyncService::_syncSales()
{
    Counts counts;
    // Writes the acceptances waiting for their mark: this pass's, and any whose write failed
    // earlier (here or after a sale).
    auto markAccepted = [&] {
        const QList<SyncMark> pending = m_deps.salesInFlight.acceptedMarks();
        if (pending.isEmpty())
            return;
        try {
            const QList<SyncMark> marks = m_deps.salesInFlight.writeAccepted(m_deps.localSales);
            for (const SyncMark &m : marks)
                blog(QStringLiteral("SyncService: Successfully synced sale %1 -> Server ID %2").arg(m.localId).arg(m.serverId));
            counts.synced += int(marks.size());
        } catch (...) {
            // Kept: the next pass writes them again, and nothing sends these sales meanwhile.
            const QString failure = currentErrorText();
            for (const SyncMark &m : pending)
                blog(QStringLiteral("SyncService: Failed to sync sale %1: %2").arg(m.localId, failure));
            counts.failed += int(pending.size());
        }
    };
    markAccepted();

    const QList<Sale> unsynced = m_deps.localSales.getUnsyncedSales();
    if (unsynced.isEmpty())
        co_return counts;
    blog(QStringLiteral("SyncService: Found %1 unsynced sales.").arg(unsynced.size()));

    QElapsedTimer oldest;
    int waiting = 0; // this pass's acceptances not yet written
    for (const Sale &listed : unsynced) {
        // Local data is being purged: it waits for this pass's sends, so none may start.
        if (m_deps.salesInFlight.isPaused())
            break;
        try {
            // The after-sale upload may be sending this sale, or may have uploaded it since the
            // list was taken: either way it is not sent again.
            SalesInFlight::Claim claim = m_deps.salesInFlight.claim(listed.localId);
            if (!claim) {
                blog(QStringLiteral("SyncService: Skipping sale %1: it is being uploaded already.").arg(listed.localId));
                continue;
            }
            const std::optional<Sale> sale = m_deps.localSales.getSale(listed.localId);
            if (!sale || sale->isSynced)
                continue;
            std::optional<SyncMark> accepted = co_await _pushSaleToServer(*sale);
            if (!accepted) {
                ++counts.failed;
                continue;
            }
            if (waiting++ == 0)
                oldest.start();
            m_deps.salesInFlight.accept(std::move(*accepted)); // before the claim goes
        } catch (...) {
            blog(QStringLiteral("SyncService: Failed to sync sale %1: %2").arg(listed.localId, currentErrorText()));
            ++counts.failed;
        }
        if (waiting >= kMarkBatch || (waiting > 0 && oldest.elapsed() >= kMarkDelayMs)) {
            markAccepted();
            waiting = 0;
        }
    }
    markAccepted();
    co_return counts;
}

QCoro::Task<std::optional<SyncMark>> SyncService::_pushSaleToServer(Sale sale)
{
    try {
        const qint64 location = uploadLocationId(&m_deps.settings, &m_deps.business);
        const Sale toSend = co_await SaleUpload::withServerCustomer(sale, m_deps.temporaryCustomers);
        const ApiResponse response = co_await m_deps.api.post(
            SaleUpload::kPath, SaleUpload::requestBody(toSend, SaleUpload::Path::Background, location));
        SaleUpload::Outcome outcome;
        if (response.status == 200 || response.status == 201)
            outcome = SaleUpload::readAnswer(response.body, sale.localId);
        if (outcome.serverId) {
            if (outcome.sellLines && !outcome.sellLines->is_array() && !outcome.sellLines->is_null())
                throw AppError(QStringLiteral("The server's sell lines are not a list."));
            co_return std::optional<SyncMark>(SyncMark{sale.localId, *outcome.serverId, std::move(outcome.sellLines)});
        }
        if (!outcome.success)
            blog(QStringLiteral("SyncService: Server rejected sale %1. Message: %2")
                     .arg(sale.localId, outcome.message.value_or(QStringLiteral("null"))));
    } catch (...) {
        blog(QStringLiteral("SyncService: FAILURE for sale %1: %2").arg(sale.localId, currentErrorText()));
    }
    co_return std::nullopt;
}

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
        if (co_await pushRegister(shift))
            ++counts.synced;
        else
            ++counts.failed;
    }
    co_return counts;
}

QCoro::Task<bool> SyncService::pushRegister(CashRegister shift)
{
    try {
        const QList<Sale> linked = RegisterUpload::linkedSales(shift, shift.closedAt ? m_deps.localSales.getSalesBetween(shift.openedAt, *shift.closedAt) : QList<Sale>());
        Json body = RegisterUpload::body(shift, linked, uploadLocationId(&m_deps.settings, &m_deps.business));
        blog(QStringLiteral("SyncService: Pushing register %1 with payload: %2").arg(shift.id, toText(body)));
        const ApiResponse response = co_await m_deps.api.post(RegisterUpload::kPath, std::move(body));
        if (response.status != 200 && response.status != 201) {
            blog(QStringLiteral("SyncService: Server rejected register. Status: %1").arg(response.status));
            co_return false;
        }
        m_deps.registers.markAsSynced(shift.id);
        blog(QStringLiteral("SyncService: Successfully synced register %1 with %2 transaction links.").arg(shift.id).arg(linked.size()));
        co_return true;
    } catch (...) {
        blog(QStringLiteral("SyncService: Failed to sync register %1: %2").arg(shift.id, currentErrorText()));
    }
    co_return false;
}

QCoro::Task<void> SyncService::_syncProducts()
{
    blog(QStringLiteral("SyncService: Fetching products from /connector/api/product..."));
    try {
        ApiClient::Query query; // not a braced list: GCC 12 loses it across co_await
        query.append({QStringLiteral("per_page"), QStringLiteral("-1")});
        // The whole catalogue in one answer: read as it is parsed, never held decoded.
        QList<Product> products;
        const BodyReader reader = [&products](const QByteArray &body) {
            products = ProductListReader::read(body);
            return Json();
        };
        const ApiResponse response = co_await m_deps.api.get(QStringLiteral("/connector/api/product"), query, reader,
                                                               ApiClient::Transfer::Catalogue);
        if (response.status != 200) {
            blog(QStringLiteral("SyncService: Failed to fetch products. Status: %1").arg(response.status));
            co_return;
        }
        m_deps.localProducts.saveProducts(products);
        const auto sellable = std::count_if(products.cbegin(), products.cend(), [](const Product &p) { return p.isSellable(); });
        const auto outOfStock = std::count_if(products.cbegin(), products.cend(), [](const Product &p) { return p.currentStock <= 0; });
        blog(QStringLiteral("SyncService: Products synced successfully. Count: %1. Sellable: %2, Out of Stock: %3")
                 .arg(products.size())
                 .arg(sellable)
                 .arg(outOfStock));
    } catch (...) {
        blog(QStringLiteral("SyncService: Product sync failed: ") + currentErrorText());
    }
}

void SyncService::_updateProgress(const QString &message, double value)
{
    emit progressMessage(message);
    emit progressValue(value);
    blog(QStringLiteral("SyncProgress: %1 (%2)").arg(message, Format::real(value)));
}

QCoro::Task<void> SyncService::initialSync()
{
    if (m_isSyncing)
        co_return;
    if (!co_await m_deps.network.isConnected())
        throw AppError(QStringLiteral("Internet connection required for initial sync."));
    if (m_isSyncing)
        co_return;
    setSyncing(true);

    std::exception_ptr failure;
    try {
        _updateProgress(QStringLiteral("Getting your business data..."), 0.1);
        co_await m_deps.business.fetchBusinessDetails();
        _updateProgress(QStringLiteral("Fetching locations and settings..."), 0.3);
        _updateProgress(QStringLiteral("Loading brands and categories..."), 0.5);
        _updateProgress(QStringLiteral("Gething your products for offline sale..."), 0.7);
        co_await _syncProducts();
        _updateProgress(QStringLiteral("Preparing payment accounts..."), 0.9);
        co_await m_deps.accounts.fetchAccounts();
        _updateProgress(QStringLiteral("Fetching reference data..."), 0.95);
        co_await m_deps.reference.fetchAll();
        _updateProgress(QStringLiteral("Finalizing setup..."), 1.0);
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
