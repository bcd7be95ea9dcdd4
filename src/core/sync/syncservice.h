#pragma once

#include "sales/localsalesservice.h"
#include "sales/sale.h"
#include "sales/saleuploader.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>
#include <functional>
#include <optional>

class AccountService;
class CatalogueDownload;
class ApiClient;
class AuthService;
class BusinessService;
class ExpenseService;
class LocalCashRegisterService;
class LocalProductService;
class NetworkChecker;
class ReferenceDataService;
class SalesInFlight;
class SettingsService;
class TemporaryCustomers;
struct CashRegister;

struct SyncServiceDeps
{
    ApiClient &api;
    LocalSalesService &localSales;
    LocalProductService &localProducts;
    LocalCashRegisterService &registers;
    NetworkChecker &network;
    BusinessService &business;
    SettingsService &settings;
    AccountService &accounts;
    ReferenceDataService &reference;
    ExpenseService &expenses;
    // Shared with SalesService: a sale being sent by the after-sale upload is skipped here.
    SalesInFlight &salesInFlight;
    // The length of one second of the sync_interval setting (tests shorten it).
    std::chrono::milliseconds secondLength{1000};
    // The pause after the last announcement of the initial sync.
    std::chrono::milliseconds finalizeDelay{800};
    // Creates customers added offline on the server before their sales are sent.
    TemporaryCustomers *temporaryCustomers = nullptr;
    // The catalogue download shared with the selling screen; the service makes its own when
    // none is given.
    CatalogueDownload *catalogue = nullptr;
    // Without a login no pass runs (every request would be refused). None: passes always run.
    AuthService *auth = nullptr;
    // Asked before each pass: false skips it (an offline login whose user has not logged in
    // online again, so nothing may go up in their name yet). None: always ready.
    std::function<QCoro::Task<bool>()> readyToUpload;
    // Sales and closed shifts go up only under their own cashier's online login.
    RecordOwners owners{};
};

// Keeps the terminal and the server in step: a background loop uploads unsynced sales,
// closed register shifts and expenses, then refreshes products, payment accounts and the
// reference lists. Also runs the one-time initial sync after a login, announcing its progress
// on two channels. Observable.
class SyncService : public QObject
{
    Q_OBJECT
public:
    // Bounds of the sync_interval setting, in seconds.
    static constexpr qint64 kMinInterval = 30;
    static constexpr qint64 kMaxInterval = 300;

    explicit SyncService(SyncServiceDeps deps, QObject *parent = nullptr);
    ~SyncService() override;

    bool isSyncing() const { return m_isSyncing; }
    std::optional<QString> lastSyncMessage() const { return m_lastSyncMessage; }

    // Starts (or restarts) the loop: a pass every sync_interval seconds (30 to 300, 60 by
    // default; re-armed when the setting changes), one on every change of connectivity, and
    // one at once. Not awaited.
    void startSyncLoop();
    // One pass now; returns when it has ended (at once when a pass is already running or the
    // server cannot be reached).
    QCoro::Task<void> syncNow();
    // The preparation after a login. Fails with "Internet connection required for initial
    // sync." offline, or when the business details cannot be read and none are held.
    QCoro::Task<void> initialSync();

    // The loop's current period; zero before the loop starts.
    std::chrono::milliseconds loopInterval() const;

signals:
    void changed();
    void progressMessage(const QString &message);
    void progressValue(double value);

private:
    struct Counts
    {
        int failed = 0;
        int synced = 0;
        int waiting = 0; // other cashiers' records, kept for their online login
        // The server could not be reached or failed (5xx): why; the rest waits for later.
        std::optional<QString> serverFailure;
    };

    QCoro::Task<void> _attemptSync();
    QCoro::Task<Counts> _syncSales();
    // The upload of one sale through the uploader shared with the after-sale path; it is
    // marked (durably) before this returns.
    QCoro::Task<SaleUploader::Report> _pushSaleToServer(Sale sale);
    QCoro::Task<Counts> _syncRegisters();
    // Yields false when the catalogue could not be had (logged).
    QCoro::Task<bool> _syncProducts();
    void _updateProgress(const QString &message, double value);

    // Whether the shift went up; the failure when the server could not be reached or failed.
    struct RegisterPush
    {
        bool synced = false;
        std::optional<QString> serverFailure;
    };
    QCoro::Task<RegisterPush> pushRegister(CashRegister shift);
    std::chrono::milliseconds configuredInterval() const;
    void rearmIfIntervalChanged();
    void setSyncing(bool syncing);

    SyncServiceDeps m_deps;
    std::unique_ptr<CatalogueDownload> m_ownCatalogue;
    SaleUploader m_uploader;
    bool m_isSyncing = false;
    std::optional<QString> m_lastSyncMessage;
    QTimer *m_syncTimer = nullptr;
    QMetaObject::Connection m_networkConnection;
    QMetaObject::Connection m_settingsConnection;
};
