#pragma once

#include "sales/localsalesservice.h"
#include "sales/sale.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

class AccountService;
class ApiClient;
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
    // Asked before each pass: false skips it (an offline login whose user has not logged in
    // online again, so nothing may go up in their name yet). None: always ready.
    std::function<QCoro::Task<bool>()> readyToUpload;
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
    };

    QCoro::Task<void> _attemptSync();
    QCoro::Task<Counts> _syncSales();
    // The upload of one sale: the server's acceptance, or none (logged). The sale is marked
    // by _syncSales, several at a time.
    QCoro::Task<std::optional<SyncMark>> _pushSaleToServer(Sale sale);
    QCoro::Task<Counts> _syncRegisters();
    QCoro::Task<void> _syncProducts();
    void _updateProgress(const QString &message, double value);

    QCoro::Task<bool> pushRegister(CashRegister shift);
    std::chrono::milliseconds configuredInterval() const;
    void rearmIfIntervalChanged();
    void setSyncing(bool syncing);

    SyncServiceDeps m_deps;
    bool m_isSyncing = false;
    std::optional<QString> m_lastSyncMessage;
    QTimer *m_syncTimer = nullptr;
    QMetaObject::Connection m_networkConnection;
    QMetaObject::Connection m_settingsConnection;
};
