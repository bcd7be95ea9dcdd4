/*
 * Builds the terminal's services on first use and wires them together. An accessor looks at its
 * own member and, if that is empty, constructs the service from what other accessors return, so
 * asking for one service pulls in the chain beneath it. Parts of the machine come from the
 * CorePlatform where given, else from objects owned here. Two links are not pulled in: sales() and
 * sync() take m_temporaryCustomers, and sync() takes m_catalogue, as they stand, so those must be
 * built earlier to take part. No accessor takes a lock, so the calls belong on one thread.
 */
#include "terminal/coreservices.h"

#include "auth/authservice.h"
#include "auth/authtokenholder.h"
#include "auth/offlinelogins.h"
#include "business/businessservice.h"
#include "business/uploadlocation.h"
#include "customers/customerservice.h"
#include "customers/localcustomerservice.h"
#include "customers/temporarycustomers.h"
#include "display/cartmirror.h"
#include "display/processwindowfacility.h"
#include "display/secondarydisplayservice.h"
#include "expenses/expenseservice.h"
#include "localdata/localdatapurge.h"
#include "net/networkchecker.h"
#include "net/serverconnectivitycheck.h"
#include "products/cataloguedownload.h"
#include "products/localproductservice.h"
#include "products/productservice.h"
#include "receipts/receiptservice.h"
#include "reference/accountservice.h"
#include "reference/localaccountservice.h"
#include "reference/referencedataservice.h"
#include "reference/taxservice.h"
#include "receipts/printerqueue.h"
#include "receipts/quickprintservice.h"
#include "registers/cashdrawer.h"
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
#include "store/recordstore.h"
#include "store/storeplace.h"
#include "store/storesetup.h"
#include "sync/syncservice.h"

// Only stores the two bundles; no service exists until an accessor runs.
CoreServices::CoreServices(CoreOptions options, CorePlatform platform)
    : m_options(std::move(options)), m_platform(std::move(platform))
{
}

// Defaulted here and not in the header, which only forward-declares the services: a unique_ptr
// needs the complete type to delete its object.
CoreServices::~CoreServices() = default;

// The returned references are dropped, as the calls matter only for the building. settings()
// brings settingsStore() along and api() brings tokenHolder(), so these two need no line of their
// own.
void CoreServices::buildUntilLogin()
{
    store();
    settings();
    api();
    storage();
    salesInFlight();
    purge();
    business();
    offlineLogins();
    auth();
}

void CoreServices::buildAfterLogin()
{
    // The catalogue services ask the connectivity check before downloading, so the check is
    // built first. Building it sends nothing.
    network();
    localProducts();
    catalogue();
    products();
    localCustomers();
    // Has to stay above sales() and sync(), as catalogue() has to stay above sync(): they copy the
    // bare member pointer when they are built, and a null copied then is not replaced from here
    // later.
    temporaryCustomers();
    customers();
    localSales();
    sales();
    quickPrint();
    receipts();
    cashDrawer();
    registers();
    shiftReports();
    reference();
    localAccounts();
    accounts();
    expenses();
    sync();
    taxes();
    secondaryDisplay();
    cart();
    cartMirror();
}

// Each accessor builds its service once, after what the service is built on.

RecordOwners CoreServices::recordOwners()
{
    // Records carry their cashier only where there is a login to take it from.
    return m_options.syncNeedsLogin ? auth().recordOwners() : RecordOwners{};
}

// The store goes into m_store only after StoreSetup has run. If opening or setting up throws, the
// member stays empty and the next call starts over, so no caller is handed a half-prepared store.
RecordStore &CoreServices::store()
{
    // The flag is looked at only while m_store is empty, which is why setReadOnlyStore() changes
    // nothing once the store has been opened.
    if (!m_store && m_options.readOnlyStore) {
        auto store = RecordStore::readOnly(m_options.dataFolder);
        StoreSetup(*store).init();
        m_store = std::move(store);
    }
    // Skipped when the read-only branch has just filled m_store; from here on the store is opened
    // for writing.
    if (!m_store) {
        if (!m_options.legacyDataFolder.isEmpty())
            StorePlace::moveFromOlderVersion(m_options.legacyDataFolder, m_options.dataFolder);
        auto store = std::make_unique<RecordStore>(m_options.dataFolder);
        StoreSetup(*store).init();
        m_store = std::move(store);
    }
    return *m_store;
}

// One object for settings(), storage(), offlineLogins() and shiftReports(), so all four work on
// the same settings file.
SettingsStore &CoreServices::settingsStore()
{
    if (!m_settingsStore)
        m_settingsStore = m_options.settingsFile.isEmpty() ? SettingsStore::openDefault()
                                                           : std::make_unique<SettingsStore>(m_options.settingsFile);
    return *m_settingsStore;
}

SettingsService &CoreServices::settings()
{
    if (!m_settings)
        m_settings = std::make_unique<SettingsService>(settingsStore());
    return *m_settings;
}

AuthTokenHolder &CoreServices::tokenHolder()
{
    // The client asks for tokens through a holder that stays empty until AuthService exists.
    if (!m_tokenHolder)
        m_tokenHolder = std::make_unique<AuthTokenHolder>();
    return *m_tokenHolder;
}

// An address in the options wins over the one in the settings. The token provider is taken from
// the holder and not from auth(), because auth() itself needs this client and the two would call
// each other without end.
ApiClient &CoreServices::api()
{
    // Read once: a changed address takes effect at the next start.
    if (!m_api)
        m_api = std::make_unique<ApiClient>(m_options.apiBaseUrl.isEmpty() ? settings().apiBaseUrl() : m_options.apiBaseUrl,
                                            tokenHolder().provider(), m_options.api);
    return *m_api;
}

// A store given by the platform is used as it is and stays owned by whoever gave it; the keychain
// object is made only when there is none.
SecretStore &CoreServices::secrets()
{
    if (m_platform.secrets)
        return *m_platform.secrets;
    if (!m_ownSecrets)
        m_ownSecrets = std::make_unique<KeychainSecretStore>();
    return *m_ownSecrets;
}

// Falls back to the store of the remembered password, so with neither platform store given both
// kinds of secret go to the one KeychainSecretStore.
SecretStore &CoreServices::verifierSecrets()
{
    if (m_platform.verifierSecrets)
        return *m_platform.verifierSecrets;
    return secrets();
}

StorageService &CoreServices::storage()
{
    if (!m_storage)
        m_storage = std::make_unique<StorageService>(settingsStore(), secrets());
    return *m_storage;
}

SalesInFlight &CoreServices::salesInFlight()
{
    // Shared by both upload paths and the purge, which waits for the uploads under way.
    if (!m_salesInFlight)
        m_salesInFlight = std::make_unique<SalesInFlight>();
    return *m_salesInFlight;
}

LocalDataPurge &CoreServices::purge()
{
    if (!m_purge)
        m_purge = std::make_unique<LocalDataPurge>(store(), &salesInFlight());
    return *m_purge;
}

BusinessService &CoreServices::business()
{
    if (!m_business) {
        m_business = std::make_unique<BusinessService>(api(), storage(), purge());
        // Runs once, straight after construction, so whoever calls business() gets a service that
        // has been through init().
        m_business->init();
    }
    return *m_business;
}

// Runs on loginClock, the clock auth() gets as well, so both judge a login by the same time. A
// fake put into m_platform.clock does not move it.
OfflineLogins &CoreServices::offlineLogins()
{
    if (!m_offlineLogins)
        m_offlineLogins = std::make_unique<OfflineLogins>(settingsStore(), verifierSecrets(), settings(),
                                                          m_platform.loginClock, m_options.verifierCost);
    return *m_offlineLogins;
}

AuthService &CoreServices::auth()
{
    if (!m_auth) {
        m_auth = std::make_unique<AuthService>(api(), storage(), settings(), business(), purge(), m_platform.loginClock,
                                               m_options.startupWait, &offlineLogins());
        // Closes the circle between client and login: api() was built with the holder's provider,
        // and only now does the holder know the service behind it. It gets a bare pointer; m_auth
        // keeps the ownership.
        tokenHolder().set(m_auth.get());
    }
    return *m_auth;
}

ConnectivityCheck &CoreServices::connectivity()
{
    if (m_platform.connectivity)
        return *m_platform.connectivity;
    if (!m_ownConnectivity)
        m_ownConnectivity = std::make_unique<ServerConnectivityCheck>(settings().apiBaseUrl());
    return *m_ownConnectivity;
}

NetworkChecker &CoreServices::network()
{
    // Building it sends nothing.
    if (!m_network)
        m_network = std::make_unique<NetworkChecker>(connectivity());
    return *m_network;
}

LocalProductService &CoreServices::localProducts()
{
    if (!m_localProducts)
        m_localProducts = std::make_unique<LocalProductService>(store());
    return *m_localProducts;
}

// Both lambdas read members when they are called and build nothing. m_settings is filled by then,
// as the settings are passed in here, but m_business can still be null and is handed on as it is.
// Until m_localSales exists the pending quantities are an empty hash. The lambdas capture this, so
// they may run only while this object lives.
CatalogueDownload &CoreServices::catalogue()
{
    // One download for the sync loop and the selling screen. The sales come later: their
    // pending quantities are asked for when a download runs.
    if (!m_catalogue)
        m_catalogue = std::make_unique<CatalogueDownload>(CatalogueDownloadDeps{
            .api = api(),
            .products = localProducts(),
            .settings = settings(),
            .location = [this] { return uploadLocationId(m_settings.get(), m_business.get()); },
            .pending = [this] { return m_localSales ? m_localSales->pendingQuantities() : QHash<qint64, double>(); },
        });
    return *m_catalogue;
}

ProductService &CoreServices::products()
{
    if (!m_products)
        m_products = std::make_unique<ProductService>(api(), localProducts(), network(), catalogue());
    return *m_products;
}

// Hands over the customers box alone, where localProducts() gets the whole store.
LocalCustomerService &CoreServices::localCustomers()
{
    if (!m_localCustomers)
        m_localCustomers = std::make_unique<LocalCustomerService>(store().box(BoxNames::customers));
    return *m_localCustomers;
}

TemporaryCustomers &CoreServices::temporaryCustomers()
{
    if (!m_temporaryCustomers)
        m_temporaryCustomers = std::make_unique<TemporaryCustomers>(store(), localCustomers(), api());
    return *m_temporaryCustomers;
}

// Calls the temporaryCustomers() accessor, so the service has one in every composition. Asking for
// customers() before sales() or sync() is therefore enough to give those the customers added
// offline.
CustomerService &CoreServices::customers()
{
    if (!m_customers)
        m_customers = std::make_unique<CustomerService>(api(), localCustomers(), network(), CustomerService::systemRandom(),
                                                        &temporaryCustomers());
    return *m_customers;
}

LocalSalesService &CoreServices::localSales()
{
    if (!m_localSales)
        m_localSales = std::make_unique<LocalSalesService>(store(), localProducts(), m_platform.clock);
    return *m_localSales;
}

// The member is read once, when the service is built. A tool that asks only for sales() passes
// null, as nothing in that chain builds the temporary customers; one that asks for customers() and
// then sales() passes the real pointer.
SalesService &CoreServices::sales()
{
    // Customers added offline are created first where the composition has them.
    if (!m_sales)
        m_sales = std::make_unique<SalesService>(SalesServiceDeps{
            .localSales = localSales(),
            .localProducts = localProducts(),
            .clock = m_platform.clock,
            .api = &api(),
            .business = &business(),
            .settings = &settings(),
            .network = &network(),
            .inFlight = &salesInFlight(),
            .temporaryCustomers = m_temporaryCustomers.get(),
            .owners = recordOwners(),
        });
    return *m_sales;
}

PrinterQueue &CoreServices::printers()
{
    if (m_platform.printers)
        return *m_platform.printers;
    if (!m_ownPrinters)
        m_ownPrinters = std::make_unique<CupsPrinterQueue>();
    return *m_ownPrinters;
}

// m_platform.print must be set by now, because calling an empty std::function throws
// std::bad_function_call. receipts() and shiftReports() lead here too, so the same holds for them.
QuickPrintService &CoreServices::quickPrint()
{
    // Straight to the chosen receipt printer, the dialog where none is chosen or it is gone.
    if (!m_quickPrint)
        m_quickPrint = std::make_unique<QuickPrintService>(settings(), printers(), m_platform.print(),
                                                           [warn = m_platform.warn](const QString &text) {
                                                               // The callback is optional, and calling an empty one
                                                               // would throw into the printing code; without it the
                                                               // text is dropped here.
                                                               if (warn)
                                                                   warn(text);
                                                           });
    return *m_quickPrint;
}

ReceiptService &CoreServices::receipts()
{
    if (!m_receipts)
        m_receipts = std::make_unique<ReceiptService>(business(), settings(), quickPrint(), m_options.documentsFolder);
    return *m_receipts;
}

// Shares the PrinterQueue with quickPrint() but needs no PrintService, so the drawer can be used
// in a composition that has no print dialog.
CashDrawer &CoreServices::cashDrawer()
{
    if (!m_cashDrawer)
        m_cashDrawer = std::make_unique<CashDrawer>(settings(), printers());
    return *m_cashDrawer;
}

// Takes its printer helper from receipts(), which brings quickPrint() along. The cashier is looked
// up each time the lambda is called, so a change of login after the building is seen; with no
// AuthService built, the name is made from std::nullopt.
ShiftReportService &CoreServices::shiftReports()
{
    if (!m_shiftReports)
        m_shiftReports = std::make_unique<ShiftReportService>(ShiftReportServiceDeps{
            .store = store(),
            .registers = registers(),
            .counter = settingsStore(),
            .settings = &settings(),
            .business = &business(),
            .printer = &receipts().printerHelper(),
            .cashier = [this] { return ShiftReportService::cashierName(m_auth ? m_auth->user() : std::nullopt); },
        });
    return *m_shiftReports;
}

LocalCashRegisterService &CoreServices::registers()
{
    if (!m_registers) {
        m_registers = std::make_unique<LocalCashRegisterService>(store(), m_platform.clock);
        // The owners go in before init(), so init() already runs with them.
        m_registers->setOwners(recordOwners());
        m_registers->init();
    }
    return *m_registers;
}

ReferenceDataService &CoreServices::reference()
{
    if (!m_reference) {
        m_reference = std::make_unique<ReferenceDataService>(api(), store(), network());
        m_reference->init();
    }
    return *m_reference;
}

LocalAccountService &CoreServices::localAccounts()
{
    if (!m_localAccounts)
        m_localAccounts = std::make_unique<LocalAccountService>(store());
    return *m_localAccounts;
}

// The local accounts are loaded once, when the service is built; later calls return it without
// loading again.
AccountService &CoreServices::accounts()
{
    if (!m_accounts) {
        m_accounts = std::make_unique<AccountService>(api(), localAccounts());
        m_accounts->loadLocalAccounts();
    }
    return *m_accounts;
}

ExpenseService &CoreServices::expenses()
{
    if (!m_expenses)
        m_expenses = std::make_unique<ExpenseService>(ExpenseServiceDeps{
            .api = api(),
            .store = store(),
            .business = business(),
            .settings = settings(),
            .network = network(),
            .clock = m_platform.clock,
            .owners = recordOwners(),
        });
    return *m_expenses;
}

SyncService &CoreServices::sync()
{
    // The background pass also uploads closed registers and expenses made offline. The
    // catalogue download and the customers added offline are shared where the composition
    // has them; the engine makes do without otherwise.
    if (!m_sync) {
        // The this-> is needed: the new variable is also called auth and hides the accessor, even
        // within its own initialiser.
        AuthService *auth = m_options.syncNeedsLogin ? &this->auth() : nullptr;
        std::function<QCoro::Task<bool>()> ready;
        // Independent of syncNeedsLogin: with that false and this true, the engine gets a null
        // auth but still asks the AuthService through ready. With both false, ready stays empty
        // and no AuthService is built for the sync. The lambda holds a bare pointer, which relies
        // on m_auth being declared before m_sync and so destroyed after it.
        if (m_options.uploadsWaitForOnlineLogin)
            ready = [auth = &this->auth()] { return auth->readyToUpload(); };
        m_sync = std::make_unique<SyncService>(SyncServiceDeps{
            .api = api(),
            .localSales = localSales(),
            .localProducts = localProducts(),
            .registers = registers(),
            .network = network(),
            .business = business(),
            .settings = settings(),
            .accounts = accounts(),
            .reference = reference(),
            .expenses = expenses(),
            .salesInFlight = salesInFlight(),
            .secondLength = m_options.syncSecond,
            .finalizeDelay = m_options.syncFinalizeDelay,
            .temporaryCustomers = m_temporaryCustomers.get(),
            .catalogue = m_catalogue.get(),
            .auth = auth,
            .readyToUpload = std::move(ready),
            .owners = recordOwners(),
        });
        // m_sync is already set, so a call to sync() made while the loop starts finds this engine
        // and does not build a second one.
        if (m_options.startSyncLoop)
            m_sync->startSyncLoop();
    }
    return *m_sync;
}

TaxService &CoreServices::taxes()
{
    // Offers the kept taxes at once and starts its own download.
    if (!m_taxes)
        m_taxes = std::make_unique<TaxService>(api(), TaxService::Options{.store = &store()});
    return *m_taxes;
}

// The options apply only to the facility made here, which gets the address the settings hold at
// that moment; one given by the platform is used without them.
WindowFacility &CoreServices::windows()
{
    if (m_platform.windows)
        return *m_platform.windows;
    if (!m_ownWindows) {
        ProcessWindowFacility::Options windowOptions;
        windowOptions.imageBaseUrl = settings().apiBaseUrl();
        m_ownWindows = std::make_unique<ProcessWindowFacility>(windowOptions);
    }
    return *m_ownWindows;
}

SecondaryDisplayService &CoreServices::secondaryDisplay()
{
    if (!m_secondaryDisplay)
        m_secondaryDisplay = std::make_unique<SecondaryDisplayService>(windows());
    return *m_secondaryDisplay;
}

CartProvider &CoreServices::cart()
{
    if (!m_cart)
        m_cart = std::make_unique<CartProvider>(customers(), business(), store());
    return *m_cart;
}

// Joins the cart to the customer display, so asking for it reaches windows() and customers() as
// well. Its member is declared last and is therefore destroyed first, before the cart and the
// display it was given.
CartMirror &CoreServices::cartMirror()
{
    if (!m_cartMirror)
        m_cartMirror = std::make_unique<CartMirror>(cart(), business(), secondaryDisplay());
    return *m_cartMirror;
}
