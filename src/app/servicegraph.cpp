#include "servicegraph.h"

#include "auth/authservice.h"
#include "auth/authtokenholder.h"
#include "auth/localdatapurge.h"
#include "auth/offlinelogins.h"
#include "business/businessservice.h"
#include "customers/customerservice.h"
#include "customers/localcustomerservice.h"
#include "customers/temporarycustomers.h"
#include "display/processwindowfacility.h"
#include "display/secondarydisplayservice.h"
#include "expenses/expenseservice.h"
#include "net/apiclient.h"
#include "net/networkchecker.h"
#include "net/serverconnectivitycheck.h"
#include "notices/noticecenter.h"
#include "products/cataloguedownload.h"
#include "products/localproductservice.h"
#include "products/productservice.h"
#include "printing/dialogprintservice.h"
#include "receipts/printerqueue.h"
#include "receipts/quickprintservice.h"
#include "receipts/receiptservice.h"
#include "registers/cashdrawer.h"
#include "reference/accountservice.h"
#include "reference/localaccountservice.h"
#include "reference/referencedataservice.h"
#include "reference/taxservice.h"
#include "registers/localcashregisterservice.h"
#include "registers/shiftreportservice.h"
#include "sales/cartprovider.h"
#include "sales/localsalesservice.h"
#include "sales/salesinflight.h"
#include "sales/salesservice.h"
#include "settings/keychainsecretstore.h"
#include "settings/settingsservice.h"
#include "settings/settingsstore.h"
#include "settings/storageservice.h"
#include "shell/appservices.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "sync/syncservice.h"
#include "sync/uploadlocation.h"

ServiceGraph::ServiceGraph(Options options) : m_options(std::move(options)) {}

// The screens go first (they hold the services), then the services in reverse build order.
ServiceGraph::~ServiceGraph()
{
    m_services.reset();
}

QCoro::Task<void> ServiceGraph::build()
{
    // The boxes: a store that cannot be opened ends start-up.
    m_store = std::make_unique<RecordStore>(m_options.dataFolder.isEmpty() ? m_options.documentsFolder : m_options.dataFolder);
    StoreSetup(*m_store).init();

    // The settings, loaded once.
    m_settingsStore = m_options.settingsFile.isEmpty() ? SettingsStore::openDefault()
                                                       : std::make_unique<SettingsStore>(m_options.settingsFile);
    m_settings = std::make_unique<SettingsService>(*m_settingsStore);

    // The client asks for tokens through a holder that stays empty until AuthService exists.
    m_tokenHolder = std::make_unique<AuthTokenHolder>();
    // Read once: a changed address takes effect at the next start.
    m_api = std::make_unique<ApiClient>(m_settings->apiBaseUrl(), m_tokenHolder->provider(), m_options.api);

    SecretStore *secrets = m_options.secrets;
    if (!secrets) {
        m_ownSecrets = std::make_unique<KeychainSecretStore>();
        secrets = m_ownSecrets.get();
    }
    m_storage = std::make_unique<StorageService>(*m_settingsStore, *secrets);

    // Shared by both upload paths and the purge, which waits for the uploads under way.
    m_salesInFlight = std::make_unique<SalesInFlight>();
    m_purge = std::make_unique<LocalDataPurge>(*m_store, m_salesInFlight.get());
    m_business = std::make_unique<BusinessService>(*m_api, *m_storage, *m_purge);
    m_business->init();

    m_offlineLogins = std::make_unique<OfflineLogins>(*m_settingsStore, *secrets, *m_settings, systemClock(),
                                                      m_options.verifierCost);
    m_auth = std::make_unique<AuthService>(*m_api, *m_storage, *m_settings, *m_business, *m_purge, systemClock(),
                                           m_options.startupWait, m_offlineLogins.get());
    m_tokenHolder->set(m_auth.get());
    co_await m_auth->init();

    // The catalogue services ask the connectivity check before downloading, so the check is
    // built here rather than just before the sync engine. Building it sends nothing.
    ConnectivityCheck *connectivity = m_options.connectivity;
    if (!connectivity) {
        m_ownConnectivity = std::make_unique<ServerConnectivityCheck>(m_settings->apiBaseUrl());
        connectivity = m_ownConnectivity.get();
    }
    m_network = std::make_unique<NetworkChecker>(*connectivity);

    m_localProducts = std::make_unique<LocalProductService>(*m_store);
    // One catalogue download for the sync loop and the selling screen. The sales service comes
    // later: its pending quantities are asked for when a download runs.
    m_catalogue = std::make_unique<CatalogueDownload>(CatalogueDownloadDeps{
        .api = *m_api,
        .products = *m_localProducts,
        .settings = *m_settings,
        .location = [this] { return uploadLocationId(m_settings.get(), m_business.get()); },
        .pending = [this] { return m_localSales ? m_localSales->pendingQuantities() : QHash<qint64, double>(); },
    });
    m_products = std::make_unique<ProductService>(*m_api, *m_localProducts, *m_network, *m_catalogue);

    m_localCustomers = std::make_unique<LocalCustomerService>(m_store->box(BoxNames::customers));
    m_temporaryCustomers = std::make_unique<TemporaryCustomers>(*m_store, *m_localCustomers, *m_api);
    m_customers = std::make_unique<CustomerService>(*m_api, *m_localCustomers, *m_network, CustomerService::systemRandom(),
                                                    m_temporaryCustomers.get());

    m_localSales = std::make_unique<LocalSalesService>(*m_store, *m_localProducts);

    m_sales = std::make_unique<SalesService>(SalesServiceDeps{
        .localSales = *m_localSales,
        .localProducts = *m_localProducts,
        .api = m_api.get(),
        .business = m_business.get(),
        .settings = m_settings.get(),
        .network = m_network.get(),
        .inFlight = m_salesInFlight.get(),
        .temporaryCustomers = m_temporaryCustomers.get(),
    });

    if (!m_options.print)
        m_print = std::make_unique<DialogPrintService>();
    PrintService &dialog = m_options.print ? *m_options.print : *m_print;
    PrinterQueue *printers = m_options.printers;
    if (!printers) {
        m_ownPrinters = std::make_unique<CupsPrinterQueue>();
        printers = m_ownPrinters.get();
    }
    // The notices come later in the build; a missing printer is told once they exist.
    m_quickPrint = std::make_unique<QuickPrintService>(*m_settings, *printers, dialog, [this](const QString &text) {
        if (m_notices)
            m_notices->show(text, NoticeCenter::Red);
    });
    m_receipts = std::make_unique<ReceiptService>(*m_business, *m_settings, *m_quickPrint, m_options.documentsFolder);
    m_cashDrawer = std::make_unique<CashDrawer>(*m_settings, *printers);

    m_registers = std::make_unique<LocalCashRegisterService>(*m_store);
    m_registers->init();
    m_shiftReports = std::make_unique<ShiftReportService>(ShiftReportServiceDeps{
        .store = *m_store,
        .registers = *m_registers,
        .counter = *m_settingsStore,
        .settings = m_settings.get(),
        .business = m_business.get(),
        .printer = &m_receipts->printerHelper(),
        .cashier = [auth = m_auth.get()] { return ShiftReportService::cashierName(auth->user()); },
    });

    m_reference = std::make_unique<ReferenceDataService>(*m_api, *m_store, *m_network);
    m_reference->init();

    m_localAccounts = std::make_unique<LocalAccountService>(*m_store);
    m_accounts = std::make_unique<AccountService>(*m_api, *m_localAccounts);
    m_accounts->loadLocalAccounts();

    // The background pass also uploads expenses made offline, so the engine needs them.
    m_expenses = std::make_unique<ExpenseService>(ExpenseServiceDeps{
        .api = *m_api,
        .store = *m_store,
        .business = *m_business,
        .settings = *m_settings,
        .network = *m_network,
    });

    m_sync = std::make_unique<SyncService>(SyncServiceDeps{
        .api = *m_api,
        .localSales = *m_localSales,
        .localProducts = *m_localProducts,
        .registers = *m_registers,
        .network = *m_network,
        .business = *m_business,
        .settings = *m_settings,
        .accounts = *m_accounts,
        .reference = *m_reference,
        .expenses = *m_expenses,
        .salesInFlight = *m_salesInFlight,
        .temporaryCustomers = m_temporaryCustomers.get(),
        .catalogue = m_catalogue.get(),
        .auth = m_auth.get(),
        .readyToUpload = [auth = m_auth.get()] { return auth->readyToUpload(); },
    });
    m_sync->startSyncLoop();

    // Offers the kept taxes at once and starts its own download.
    m_taxes = std::make_unique<TaxService>(*m_api, TaxService::Options{.store = m_store.get()});

    ProcessWindowFacility::Options windowOptions;
    windowOptions.imageBaseUrl = m_settings->apiBaseUrl();
    m_windows = std::make_unique<ProcessWindowFacility>(windowOptions);
    m_secondaryDisplay = std::make_unique<SecondaryDisplayService>(*m_windows);

    m_cart = std::make_unique<CartProvider>(*m_customers, *m_business, *m_secondaryDisplay, *m_store);

    m_notices = std::make_unique<NoticeCenter>();

    ServiceRefs refs;
    refs.storage = m_storage.get();
    refs.api = m_api.get();
    refs.auth = m_auth.get();
    refs.localProducts = m_localProducts.get();
    refs.products = m_products.get();
    refs.localCustomers = m_localCustomers.get();
    refs.customers = m_customers.get();
    refs.localSales = m_localSales.get();
    refs.sales = m_sales.get();
    refs.taxes = m_taxes.get();
    refs.registers = m_registers.get();
    refs.shiftReports = m_shiftReports.get();
    refs.cashDrawer = m_cashDrawer.get();
    refs.receipts = m_receipts.get();
    refs.sync = m_sync.get();
    refs.secondaryDisplay = m_secondaryDisplay.get();
    refs.settings = m_settings.get();
    refs.business = m_business.get();
    refs.cart = m_cart.get();
    refs.accounts = m_accounts.get();
    refs.expenses = m_expenses.get();
    refs.reference = m_reference.get();
    refs.store = m_store.get();
    refs.network = m_network.get();
    refs.notices = m_notices.get();
    refs.purge = m_purge.get();
    m_services = std::make_unique<AppServices>(refs);
}
