/*
 * Builds the tool's services on first use and hands out the same instance on later calls. Each
 * accessor gets what it needs through the other accessors, so sync() pulls in the boxes, the API
 * client, the business and the login, while a command that only asks for settings opens no box.
 * The API client and the login need each other and meet in a token holder. The read-only choice
 * has to be made before anything reaches store(), which purge(), business(), auth() and sync() all
 * do.
 */
#include "clicontext.h"

#include "auth/authservice.h"
#include "auth/authtokenholder.h"
#include "auth/localdatapurge.h"
#include "auth/offlinelogins.h"
#include "settings/keychainsecretstore.h"
#include "business/businessservice.h"
#include "common/apperror.h"
#include "expenses/expenseservice.h"
#include "net/apiclient.h"
#include "net/networkchecker.h"
#include "net/serverconnectivitycheck.h"
#include "products/localproductservice.h"
#include "reference/accountservice.h"
#include "reference/localaccountservice.h"
#include "reference/referencedataservice.h"
#include "registers/localcashregisterservice.h"
#include "store/box.h"
#include "sales/localsalesservice.h"
#include "sales/salesinflight.h"
#include "settings/secretstore.h"
#include "settings/settingsservice.h"
#include "settings/settingsstore.h"
#include "settings/storageservice.h"
#include "store/recordstore.h"
#include "store/storeplace.h"
#include "store/storesetup.h"
#include "sync/syncservice.h"

#include <QStandardPaths>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// The tool never remembers passwords; it has no use for the OS secret store.
class NoSecretStore : public SecretStore
{
public:
    // With no co_ keyword in its body this is a plain function, so it throws at the call itself
    // and not when the task is awaited.
    QCoro::Task<void> writeSecret(QString, QString) override { throw AppError(QStringLiteral("No secret store in the operator tool.")); }
    QCoro::Task<std::optional<QString>> readSecret(QString) override { co_return std::nullopt; }
    QCoro::Task<void> deleteSecret(QString) override { co_return; }
};

} // namespace

CliContext::CliContext() : m_out(stdout), m_err(stderr) {}

// Members go in reverse order: services, then the client and its token holder, stores last.
CliContext::~CliContext() = default;

// Turns echo off only around the read and puts the saved settings back afterwards. With piped
// input there is no prompt and no terminal setting is touched.
QString CliContext::readSecret(const QString &prompt)
{
    const bool tty = ::isatty(STDIN_FILENO);
    termios saved{};
    if (tty) {
        // Flushed by hand: the prompt has no line end, and the read below would otherwise block
        // with it still in the buffer.
        m_err << prompt << Qt::flush;
        ::tcgetattr(STDIN_FILENO, &saved);
        // Works on a copy, so that the saved settings go back exactly as they were.
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        // The user's Enter was not echoed either, so the line is ended here; later output would
        // otherwise run on after the prompt.
        m_err << Qt::endl;
    }
    // getline drops only the "\n", so input with Windows line ends, "abc\r\n", arrives as "abc\r"
    // and would make a wrong password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

SettingsStore &CliContext::settingsStore()
{
    if (!m_settingsStore)
        m_settingsStore = SettingsStore::openDefault();
    return *m_settingsStore;
}

SettingsService &CliContext::settings()
{
    if (!m_settings)
        m_settings = std::make_unique<SettingsService>(settingsStore());
    return *m_settings;
}

StorageService &CliContext::storage()
{
    if (!m_storage) {
        // Made before the service that is given a reference to it.
        m_secrets = std::make_unique<NoSecretStore>();
        m_storage = std::make_unique<StorageService>(settingsStore(), *m_secrets);
    }
    return *m_storage;
}

// m_store is set only after init() has returned: if that throws, the member stays empty and the
// next call tries again instead of handing out a store that is half set up.
RecordStore &CliContext::store()
{
    if (!m_store) {
        // The terminal's own folder; boxes an older version left in the documents folder move there first.
        const QString folder = StorePlace::defaultFolder();
        // Returns before the move below, so a command that only reads does not relocate boxes.
        if (m_readOnly) {
            auto store = RecordStore::readOnly(folder);
            StoreSetup(*store).init();
            m_store = std::move(store);
            return *m_store;
        }
        StorePlace::moveFromOlderVersion(StorePlace::legacyFolder(), folder);
        // Opened only after the move, so that it finds the moved boxes in the folder.
        auto store = std::make_unique<RecordStore>(folder);
        StoreSetup(*store).init();
        m_store = std::move(store);
    }
    return *m_store;
}

// The record of sales in flight is made together with the purge, and sync() hands the same record
// to the sync engine. It exists only once this has been called.
LocalDataPurge &CliContext::purge()
{
    if (!m_purge) {
        m_salesInFlight = std::make_unique<SalesInFlight>();
        m_purge = std::make_unique<LocalDataPurge>(store(), m_salesInFlight.get());
    }
    return *m_purge;
}

// The client takes its token from the holder's provider, which lets it be built before the login
// service that supplies the token. The base URL is read once, here.
ApiClient &CliContext::api()
{
    if (!m_api) {
        m_holder = std::make_unique<AuthTokenHolder>();
        m_api = std::make_unique<ApiClient>(settings().apiBaseUrl(), m_holder->provider());
    }
    return *m_api;
}

BusinessService &CliContext::business()
{
    if (!m_business) {
        m_business = std::make_unique<BusinessService>(api(), storage(), purge());
        m_business->init();
    }
    return *m_business;
}

// Arguments may be evaluated in any order, which does no harm: each accessor first builds whatever
// it depends on.
AuthService &CliContext::auth()
{
    if (!m_auth) {
        // A command waits for the whole stored-login check: it ends before its answer otherwise.
        m_auth = std::make_unique<AuthService>(api(), storage(), settings(), business(), purge(), systemClock(),
                                               std::chrono::milliseconds(-1), &offlineLogins());
        // The api() call above has already made the holder; from here on it points at this login
        // service.
        m_holder->set(m_auth.get());
    }
    return *m_auth;
}

OfflineLogins &CliContext::offlineLogins()
{
    if (!m_offlineLogins) {
        // The same place as the window's, so a cashier known to one is known to the other.
        m_verifierSecrets = std::make_unique<KeychainSecretStore>();
        m_offlineLogins = std::make_unique<OfflineLogins>(settingsStore(), *m_verifierSecrets, settings());
    }
    return *m_offlineLogins;
}

// Completes only after init() has, so the answer reflects the finished check. auth() opens the
// boxes, so a failure to open them reaches the caller as an exception and not as false.
QCoro::Task<bool> CliContext::restoreLogin()
{
    AuthService &service = auth();
    co_await service.init();
    co_return service.isAuthenticated();
}

// Builds the parts in order of need, as each keeps to members made on the lines before it: sales
// after products, the network checker after its connectivity check. Local accounts, registers and
// reference data are loaded before the engine gets them.
SyncService &CliContext::sync()
{
    if (!m_sync) {
        m_localProducts = std::make_unique<LocalProductService>(store());
        m_localSales = std::make_unique<LocalSalesService>(store(), *m_localProducts);
        m_registers = std::make_unique<LocalCashRegisterService>(store());
        m_registers->init();
        m_connectivity = std::make_unique<ServerConnectivityCheck>(settings().apiBaseUrl());
        m_network = std::make_unique<NetworkChecker>(*m_connectivity);
        m_localAccounts = std::make_unique<LocalAccountService>(store());
        m_accounts = std::make_unique<AccountService>(api(), *m_localAccounts);
        m_accounts->loadLocalAccounts();
        m_reference = std::make_unique<ReferenceDataService>(api(), store(), *m_network);
        m_reference->init();
        m_expenses = std::make_unique<ExpenseService>(
            ExpenseServiceDeps{.api = api(), .store = store(), .business = business(), .settings = settings(), .network = *m_network});
        purge(); // shares its record of the uploads under way
        // Needs the purge() call above, since *m_salesInFlight would otherwise dereference a null
        // pointer.
        m_sync = std::make_unique<SyncService>(SyncServiceDeps{.api = api(),
                                                               .localSales = *m_localSales,
                                                               .localProducts = *m_localProducts,
                                                               .registers = *m_registers,
                                                               .network = *m_network,
                                                               .business = business(),
                                                               .settings = settings(),
                                                               .accounts = *m_accounts,
                                                               .reference = *m_reference,
                                                               .expenses = *m_expenses,
                                                               .salesInFlight = *m_salesInFlight,
                                                               .auth = &auth()});
    }
    return *m_sync;
}
