#pragma once

#include "auth/passwordverifier.h"
#include "net/apiclient.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <memory>

class AccountService;
class AppServices;
class AuthService;
class AuthTokenHolder;
class BusinessService;
class CatalogueDownload;
class CartProvider;
class ConnectivityCheck;
class CustomerService;
class CashDrawer;
class DialogPrintService;
class ExpenseService;
class LocalAccountService;
class LocalCashRegisterService;
class LocalCustomerService;
class LocalDataPurge;
class LocalProductService;
class LocalSalesService;
class NetworkChecker;
class NoticeCenter;
class OfflineLogins;
class ProcessWindowFacility;
class PrintService;
class PrinterQueue;
class QuickPrintService;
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
class ShiftReportService;
class StorageService;
class SyncService;
class TaxService;
class TemporaryCustomers;

// Every long-lived object of the terminal, built once in start-up order and kept until the
// process ends. Members are declared in build order, so they are destroyed the other way
// round: no service outlives what it was built on.
class ServiceGraph
{
public:
    struct Options
    {
        // Where the saved receipts live, and the boxes unless dataFolder says otherwise.
        QString documentsFolder;
        // Where the boxes live; empty: documentsFolder.
        QString dataFolder;
        // The settings file; empty: the terminal's own per-user file.
        QString settingsFile;
        // Seams for tests; none means the real ones (the OS secret store, a probe of the
        // server). What is given here must outlive the graph.
        SecretStore *secrets = nullptr;
        ConnectivityCheck *connectivity = nullptr;
        // The print dialog; none: the system's (a test must not wait for a person).
        PrintService *print = nullptr;
        // The printers reached without a dialog (quick print, the cash drawer); none: CUPS.
        PrinterQueue *printers = nullptr;
        // The server connection's time-outs, deadlines and answer caps, and how long start-up
        // waits for the stored-login check (tests shorten them).
        ApiClient::Options api{};
        std::chrono::milliseconds startupWait{5000};
        // The cost of an offline-login verifier (tests make it cheap).
        VerifierCost verifierCost{};
    };

    explicit ServiceGraph(Options options);
    ~ServiceGraph();
    ServiceGraph(const ServiceGraph &) = delete;
    ServiceGraph &operator=(const ServiceGraph &) = delete;

    // Builds the services in order, awaiting the steps the first screen depends on: the
    // boxes, the settings, the business details, the stored login, the register box, the
    // cached reference lists and the stored payment accounts. A store or settings failure
    // is thrown (start-up then ends); what the services catch themselves is only logged.
    QCoro::Task<void> build();

    // The services as the screens get them; valid once build() has finished.
    AppServices &services() const { return *m_services; }
    RecordStore &store() const { return *m_store; }
    SettingsService &settings() const { return *m_settings; }

private:
    Options m_options;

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
    std::unique_ptr<DialogPrintService> m_print;
    std::unique_ptr<PrinterQueue> m_ownPrinters;
    std::unique_ptr<QuickPrintService> m_quickPrint;
    std::unique_ptr<CashDrawer> m_cashDrawer;
    std::unique_ptr<ReceiptService> m_receipts;
    std::unique_ptr<LocalCashRegisterService> m_registers;
    std::unique_ptr<ShiftReportService> m_shiftReports;
    std::unique_ptr<ReferenceDataService> m_reference;
    std::unique_ptr<LocalAccountService> m_localAccounts;
    std::unique_ptr<AccountService> m_accounts;
    std::unique_ptr<ExpenseService> m_expenses;
    std::unique_ptr<SyncService> m_sync;
    std::unique_ptr<TaxService> m_taxes;
    std::unique_ptr<ProcessWindowFacility> m_windows;
    std::unique_ptr<SecondaryDisplayService> m_secondaryDisplay;
    std::unique_ptr<CartProvider> m_cart;
    std::unique_ptr<NoticeCenter> m_notices;
    std::unique_ptr<AppServices> m_services;
};
