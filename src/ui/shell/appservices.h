#pragma once

#include "auth/authservice.h"
#include "business/businessservice.h"
#include "customers/customerservice.h"
#include "display/secondarydisplayservice.h"
#include "expenses/expenseservice.h"
#include "net/apiclient.h"
#include "net/networkchecker.h"
#include "products/localproductservice.h"
#include "products/productservice.h"
#include "reference/accountservice.h"
#include "reference/referencedataservice.h"
#include "reference/taxservice.h"
#include "registers/localcashregisterservice.h"
#include "sales/cartprovider.h"
#include "sales/localsalesservice.h"
#include "sales/salesservice.h"
#include "store/box.h" // LocalCashRegisterService needs the whole Box for its inline checks
#include "settings/settingsservice.h"
#include "sync/syncservice.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

class LocalCustomerService;
class LocalDataPurge;
class NoticeCenter;
class ReceiptService;
class RecordStore;
class SalesFigures;
class StorageService;

// The long-lived services as the composition root built them, handed to the window's root
// and from there to every screen's view-model. Nothing here owns a service; a service that a
// test does not need stays null, and the view-models that use it say so.
struct ServiceRefs
{
    // The twenty offered services, in the order they are offered.
    StorageService *storage = nullptr;
    ApiClient *api = nullptr;
    AuthService *auth = nullptr;
    LocalProductService *localProducts = nullptr;
    ProductService *products = nullptr;
    LocalCustomerService *localCustomers = nullptr;
    CustomerService *customers = nullptr;
    LocalSalesService *localSales = nullptr;
    SalesService *sales = nullptr;
    TaxService *taxes = nullptr;
    LocalCashRegisterService *registers = nullptr;
    ReceiptService *receipts = nullptr;
    SyncService *sync = nullptr;
    SecondaryDisplayService *secondaryDisplay = nullptr;
    SettingsService *settings = nullptr;
    BusinessService *business = nullptr;
    CartProvider *cart = nullptr;
    AccountService *accounts = nullptr;
    ExpenseService *expenses = nullptr;
    ReferenceDataService *reference = nullptr;

    // What the screens read besides the services: the boxes (dashboard figures, the cache
    // reset), the sync engine's connectivity view, where notices go, and the purge of local
    // data (the cache reset also discards the sales set aside).
    RecordStore *store = nullptr;
    NetworkChecker *network = nullptr;
    NoticeCenter *notices = nullptr;
    LocalDataPurge *purge = nullptr;
};

class AppServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the composition root and handed to the window.")

    Q_PROPERTY(ApiClient *apiClient READ api CONSTANT)
    Q_PROPERTY(AuthService *authService READ auth CONSTANT)
    Q_PROPERTY(LocalProductService *localProductService READ localProducts CONSTANT)
    Q_PROPERTY(ProductService *productService READ products CONSTANT)
    Q_PROPERTY(CustomerService *customerService READ customers CONSTANT)
    Q_PROPERTY(LocalSalesService *localSalesService READ localSales CONSTANT)
    Q_PROPERTY(SalesService *salesService READ sales CONSTANT)
    Q_PROPERTY(TaxService *taxService READ taxes CONSTANT)
    Q_PROPERTY(LocalCashRegisterService *localCashRegisterService READ registers CONSTANT)
    Q_PROPERTY(SyncService *syncService READ sync CONSTANT)
    Q_PROPERTY(SecondaryDisplayService *secondaryDisplayService READ secondaryDisplay CONSTANT)
    Q_PROPERTY(SettingsService *settingsService READ settings CONSTANT)
    Q_PROPERTY(BusinessService *businessService READ business CONSTANT)
    Q_PROPERTY(CartProvider *cartProvider READ cart CONSTANT)
    Q_PROPERTY(AccountService *accountService READ accounts CONSTANT)
    Q_PROPERTY(ExpenseService *expenseService READ expenses CONSTANT)
    Q_PROPERTY(ReferenceDataService *referenceDataService READ reference CONSTANT)
    Q_PROPERTY(NoticeCenter *notices READ notices CONSTANT)

public:
    explicit AppServices(ServiceRefs refs, QObject *parent = nullptr);
    ~AppServices() override;

    StorageService *storage() const { return m_refs.storage; }
    ApiClient *api() const { return m_refs.api; }
    AuthService *auth() const { return m_refs.auth; }
    LocalProductService *localProducts() const { return m_refs.localProducts; }
    ProductService *products() const { return m_refs.products; }
    LocalCustomerService *localCustomers() const { return m_refs.localCustomers; }
    CustomerService *customers() const { return m_refs.customers; }
    LocalSalesService *localSales() const { return m_refs.localSales; }
    SalesService *sales() const { return m_refs.sales; }
    TaxService *taxes() const { return m_refs.taxes; }
    LocalCashRegisterService *registers() const { return m_refs.registers; }
    ReceiptService *receipts() const { return m_refs.receipts; }
    SyncService *sync() const { return m_refs.sync; }
    SecondaryDisplayService *secondaryDisplay() const { return m_refs.secondaryDisplay; }
    SettingsService *settings() const { return m_refs.settings; }
    BusinessService *business() const { return m_refs.business; }
    CartProvider *cart() const { return m_refs.cart; }
    AccountService *accounts() const { return m_refs.accounts; }
    ExpenseService *expenses() const { return m_refs.expenses; }
    ReferenceDataService *reference() const { return m_refs.reference; }

    RecordStore *store() const { return m_refs.store; }
    NetworkChecker *network() const { return m_refs.network; }
    NoticeCenter *notices() const { return m_refs.notices; }
    LocalDataPurge *purge() const { return m_refs.purge; }

    // The dashboard's figures over sales_box and products_box, built on first use and kept for
    // the life of the process so that opening the dashboard again costs nothing. Needs store.
    SalesFigures *salesFigures();

private:
    ServiceRefs m_refs;
    std::unique_ptr<SalesFigures> m_figures;
};
