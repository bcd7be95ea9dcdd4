#pragma once

#include "auth/recordowners.h"
#include "auth/passwordverifier.h"
#include "common/clock.h"
#include "net/apiclient.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class AccountService;
class AuthService;
class AuthTokenHolder;
class BusinessService;
class CartMirror;
class CartProvider;
class CatalogueDownload;
class ConnectivityCheck;
class CustomerService;
class ExpenseService;
class LocalAccountService;
class LocalCashRegisterService;
class LocalCustomerService;
class LocalDataPurge;
class LocalProductService;
class LocalSalesService;
class NetworkChecker;
class OfflineLogins;
class PrintService;
class PrinterQueue;
class QuickPrintService;
class CashDrawer;
class ShiftReportService;
class ProductService;
class ReceiptService;
class RecordStore;
class ReferenceDataService;
class SalesInFlight;
class SalesService;
class SecondaryDisplayService;
class SecretStore;
class SettingsService;
class SettingsStore;
class StorageService;
class SyncService;
class TaxService;
class TemporaryCustomers;
class WindowFacility;

// The parts of the machine the terminal talks to. None means the real one; what is given
// must outlive the services. Tests and benchmarks put their fakes here.
struct CorePlatform
{
    // The remembered password; none: the OS secret store.
    SecretStore *secrets = nullptr;
    // The offline-login verifiers; none: `secrets` (or the OS store).
    SecretStore *verifierSecrets = nullptr;
    // Whether the server can be reached; none: a probe of the server.
    ConnectivityCheck *connectivity = nullptr;
    // Asked once, when the receipts are built (the print dialog lives above the core).
    std::function<PrintService &()> print{};
    // The printers reached without a dialog (quick print, the cash drawer); none: CUPS.
    PrinterQueue *printers = nullptr;
    // Tells the cashier of a printing problem (a chosen printer gone); none: the log only.
    std::function<void(const QString &)> warn{};
    // The customer display's window; none: a display process of this program.
    WindowFacility *windows = nullptr;
    // The time the sales, registers and expenses are stamped with.
    Clock clock = systemClock();
    // The time the login and its expiry are judged by.
    Clock loginClock = systemClock();
};

struct CoreOptions
{
    // Where the boxes live.
    QString dataFolder{};
    // Opened without the lock and never written (commands that only read, beside a running
    // terminal); nothing is moved from an older version's folder then.
    bool readOnlyStore = false;
    // Boxes an older version left here move to dataFolder before the store opens; empty: none.
    QString legacyDataFolder{};
    // Where the saved receipts go.
    QString documentsFolder{};
    // The settings file; empty: the terminal's own per-user file.
    QString settingsFile{};
    // The server's address; empty: the one in the settings.
    QString apiBaseUrl{};
    ApiClient::Options api{};
    // How long start-up waits for the stored-login check (-1: to its end).
    std::chrono::milliseconds startupWait{5000};
    VerifierCost verifierCost{};
    // The sync loop's second and the pause closing the initial sync (tests shorten them).
    std::chrono::milliseconds syncSecond{1000};
    std::chrono::milliseconds syncFinalizeDelay{800};
    // Without a login no sync pass runs.
    bool syncNeedsLogin = true;
    // An offline login's sales wait for its user's next online login before going up.
    bool uploadsWaitForOnlineLogin = true;
    // The sync loop starts as soon as the engine is built (the program); else whoever uses
    // the engine runs its passes.
    bool startSyncLoop = false;
};

// The one list of the terminal's core services. Each is built on first use, after what it is
// built on, so every composition (the program, the operator tool, the fixtures) gets the same
// wiring and asks only for what it needs; asking for all of them in the order of the members
// below is the program's start-up order. Members are declared in that order and destroyed the
// other way round: no service outlives what it was built on.
class CoreServices
{
public:
    CoreServices(CoreOptions options, CorePlatform platform);
    ~CoreServices();
    CoreServices(const CoreServices &) = delete;
    CoreServices &operator=(const CoreServices &) = delete;

    const CoreOptions &options() const { return m_options; }
    // Before the first store(): the boxes are opened read-only (see RecordStore::readOnly).
    void setReadOnlyStore(bool readOnly) { m_options.readOnlyStore = readOnly; }

    // The program's start-up, in two halves around the stored-login check: the boxes, the
    // settings and the login; then every other service. The order is the one of the members.
    void buildUntilLogin();
    void buildAfterLogin();

    // Opens the boxes; a store that cannot be opened throws.
    RecordStore &store();
    SettingsStore &settingsStore();
    SettingsService &settings();
    AuthTokenHolder &tokenHolder();
    ApiClient &api();
    StorageService &storage();
    SalesInFlight &salesInFlight();
    LocalDataPurge &purge();
    BusinessService &business();
    OfflineLogins &offlineLogins();
    // Not yet initialised: the caller awaits AuthService::init where it wants the stored login.
    AuthService &auth();
    NetworkChecker &network();
    LocalProductService &localProducts();
    CatalogueDownload &catalogue();
    ProductService &products();
    LocalCustomerService &localCustomers();
    TemporaryCustomers &temporaryCustomers();
    CustomerService &customers();
    LocalSalesService &localSales();
    SalesService &sales();
    QuickPrintService &quickPrint();
    ReceiptService &receipts();
    CashDrawer &cashDrawer();
    LocalCashRegisterService &registers();
    ShiftReportService &shiftReports();
    ReferenceDataService &reference();
    LocalAccountService &localAccounts();
    AccountService &accounts();
    ExpenseService &expenses();
    SyncService &sync();
    TaxService &taxes();
    SecondaryDisplayService &secondaryDisplay();
    CartProvider &cart();
    CartMirror &cartMirror();

private:
    RecordOwners recordOwners();
    SecretStore &secrets();
    SecretStore &verifierSecrets();
    ConnectivityCheck &connectivity();
    WindowFacility &windows();
    PrinterQueue &printers();

    CoreOptions m_options;
    CorePlatform m_platform;

    std::unique_ptr<RecordStore> m_store;
    std::unique_ptr<SettingsStore> m_settingsStore;
    std::unique_ptr<SettingsService> m_settings;
    std::unique_ptr<AuthTokenHolder> m_tokenHolder;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<SecretStore> m_ownSecrets;
    std::unique_ptr<StorageService> m_storage;
    std::unique_ptr<SalesInFlight> m_salesInFlight;
    std::unique_ptr<LocalDataPurge> m_purge;
    std::unique_ptr<BusinessService> m_business;
    std::unique_ptr<SecretStore> m_ownVerifierSecrets;
    std::unique_ptr<OfflineLogins> m_offlineLogins;
    std::unique_ptr<AuthService> m_auth;
    std::unique_ptr<ConnectivityCheck> m_ownConnectivity;
    std::unique_ptr<NetworkChecker> m_network;
    std::unique_ptr<LocalProductService> m_localProducts;
    std::unique_ptr<CatalogueDownload> m_catalogue;
    std::unique_ptr<ProductService> m_products;
    std::unique_ptr<LocalCustomerService> m_localCustomers;
    std::unique_ptr<TemporaryCustomers> m_temporaryCustomers;
    std::unique_ptr<CustomerService> m_customers;
    std::unique_ptr<LocalSalesService> m_localSales;
    std::unique_ptr<SalesService> m_sales;
    std::unique_ptr<PrinterQueue> m_ownPrinters;
    std::unique_ptr<QuickPrintService> m_quickPrint;
    std::unique_ptr<ReceiptService> m_receipts;
    std::unique_ptr<CashDrawer> m_cashDrawer;
    std::unique_ptr<LocalCashRegisterService> m_registers;
    std::unique_ptr<ShiftReportService> m_shiftReports;
    std::unique_ptr<ReferenceDataService> m_reference;
    std::unique_ptr<LocalAccountService> m_localAccounts;
    std::unique_ptr<AccountService> m_accounts;
    std::unique_ptr<ExpenseService> m_expenses;
    std::unique_ptr<SyncService> m_sync;
    std::unique_ptr<TaxService> m_taxes;
    std::unique_ptr<WindowFacility> m_ownWindows;
    std::unique_ptr<SecondaryDisplayService> m_secondaryDisplay;
    std::unique_ptr<CartProvider> m_cart;
    std::unique_ptr<CartMirror> m_cartMirror;
};
