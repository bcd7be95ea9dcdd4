#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QTextStream>
#include <memory>

class AccountService;
class ApiClient;
class AuthService;
class AuthTokenHolder;
class BusinessService;
class ConnectivityCheck;
class ExpenseService;
class LocalAccountService;
class LocalCashRegisterService;
class LocalDataPurge;
class LocalProductService;
class LocalSalesService;
class NetworkChecker;
class OfflineLogins;
class ReferenceDataService;
class SalesInFlight;
class RecordStore;
class SecretStore;
class SettingsService;
class SettingsStore;
class StorageService;
class SyncService;

// The composition of the terminal's services for the operator tool, in one place: the same
// settings file and boxes as the terminal (same user, same folders), built on first use and
// in the terminal's order. Opening the boxes for writing fails while the terminal itself runs
// (they are locked), which keeps the two from writing at once; commands that only read open
// them read-only, without the lock, so they work beside a running terminal.
class CliContext
{
public:
    CliContext();
    ~CliContext();
    CliContext(const CliContext &) = delete;
    CliContext &operator=(const CliContext &) = delete;

    // Before the first store(): the boxes are opened read-only (see RecordStore::readOnly).
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    QTextStream &out() { return m_out; }
    QTextStream &err() { return m_err; }

    // Reads one line from standard input without echoing it on a terminal. Empty at end of
    // input. The prompt goes to stderr, and only when stdin is a terminal.
    QString readSecret(const QString &prompt);

    SettingsStore &settingsStore();
    SettingsService &settings();
    StorageService &storage();
    // The record store with the ten boxes open (and the held-sales box once purge() is used).
    RecordStore &store();
    LocalDataPurge &purge();
    ApiClient &api();
    // Built with its stored details and locations restored, as at start-up.
    BusinessService &business();
    AuthService &auth();
    // The cashiers who may log in offline; their verifiers in the OS secret store when there is one.
    OfflineLogins &offlineLogins();
    // Restores the stored login as the terminal does at start (asking the server for the user
    // and the business); false when there is none.
    QCoro::Task<bool> restoreLogin();
    // The sync engine with what it works on, composed as in the terminal. The connectivity
    // check probes the configured server.
    SyncService &sync();

private:
    QTextStream m_out;
    bool m_readOnly = false;
    QTextStream m_err;
    std::unique_ptr<SettingsStore> m_settingsStore;
    std::unique_ptr<SettingsService> m_settings;
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<StorageService> m_storage;
    std::unique_ptr<RecordStore> m_store;
    std::unique_ptr<SalesInFlight> m_salesInFlight;
    std::unique_ptr<LocalDataPurge> m_purge;
    std::unique_ptr<AuthTokenHolder> m_holder;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<BusinessService> m_business;
    std::unique_ptr<SecretStore> m_verifierSecrets;
    std::unique_ptr<OfflineLogins> m_offlineLogins;
    std::unique_ptr<AuthService> m_auth;
    std::unique_ptr<LocalProductService> m_localProducts;
    std::unique_ptr<LocalSalesService> m_localSales;
    std::unique_ptr<LocalCashRegisterService> m_registers;
    std::unique_ptr<ConnectivityCheck> m_connectivity;
    std::unique_ptr<NetworkChecker> m_network;
    std::unique_ptr<LocalAccountService> m_localAccounts;
    std::unique_ptr<AccountService> m_accounts;
    std::unique_ptr<ReferenceDataService> m_reference;
    std::unique_ptr<ExpenseService> m_expenses;
    std::unique_ptr<SyncService> m_sync;
};
