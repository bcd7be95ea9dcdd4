#pragma once

#include "auth/authservice.h"
#include "common/moneyformat.h"
#include "business/businessservice.h"
#include "customers/customerservice.h"
#include "display/cartmirror.h"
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
#include "navigator.h"
#include "notices/noticecenter.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>

class LocalCustomerService;
class LocalDataPurge;
class ReceiptService;
class RecordStore;
class CashDrawer;
class SalesFigures;
class ShiftReportService;
class SalesIndex;
class StorageService;

// The long-lived services as the composition root built them, handed to the window's root
// and from there to every screen's view-model. Nothing here owns a service. A test may leave
// out what it does not need; a view-model given a set without a service it needs stops the
// program with the names (ScreenViewModel::needs), it never runs on quiet defaults.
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

    // The cart as the customer display mirrors it (opens the display window).
    CartMirror *customerDisplay = nullptr;

    // What the screens read besides the services: the boxes (dashboard figures, the cache
    // reset), the sync engine's connectivity view, where notices go, and the purge of local
    // data (the cache reset also discards the sales set aside).
    RecordStore *store = nullptr;
    NetworkChecker *network = nullptr;
    NoticeCenter *notices = nullptr;
    LocalDataPurge *purge = nullptr;
    // The X and Z reports of the shifts.
    ShiftReportService *shiftReports = nullptr;
    // The drawer on the receipt printer.
    CashDrawer *cashDrawer = nullptr;
};

class AppServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the composition root and handed to the window.")

    // The window's root needs these two; everything else reaches QML through view-models.
    Q_PROPERTY(NoticeCenter *notices READ notices CONSTANT)
    Q_PROPERTY(Navigator *navigator READ navigator CONSTANT)
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY authenticationChanged)

public:
    // One flag per service a view-model can ask for (ScreenViewModel::needs).
    enum Service : quint32 {
        Storage = 1u << 0,
        Api = 1u << 1,
        Auth = 1u << 2,
        LocalProducts = 1u << 3,
        Products = 1u << 4,
        LocalCustomers = 1u << 5,
        Customers = 1u << 6,
        LocalSales = 1u << 7,
        Sales = 1u << 8,
        Taxes = 1u << 9,
        Registers = 1u << 10,
        Receipts = 1u << 11,
        Sync = 1u << 12,
        SecondaryDisplay = 1u << 13,
        Settings = 1u << 14,
        Business = 1u << 15,
        Cart = 1u << 16,
        Accounts = 1u << 17,
        Expenses = 1u << 18,
        Reference = 1u << 19,
        Store = 1u << 20,
        Network = 1u << 21,
        Notices = 1u << 22,
        Purge = 1u << 23,
        CustomerDisplay = 1u << 24,
        ShiftReports = 1u << 25,
        Drawer = 1u << 26,
    };
    Q_ENUM(Service)
    Q_DECLARE_FLAGS(Services, Service)

    explicit AppServices(ServiceRefs refs, QObject *parent = nullptr);
    ~AppServices() override;

    // The names of the services of `wanted` that this set was built without.
    QStringList missing(Services wanted) const;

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
    CartMirror *customerDisplay() const { return m_refs.customerDisplay; }
    ShiftReportService *shiftReports() const { return m_refs.shiftReports; }
    CashDrawer *cashDrawer() const { return m_refs.cashDrawer; }
    // Where view-models ask for another screen; the window's root carries the requests out.
    Navigator *navigator() const { return m_navigator.get(); }

    bool isAuthenticated() const;
    // The business's currency symbol, or the default while no business details are held.
    QString currencySymbol() const;
    // How every screen writes an amount: the business's symbol and separators.
    MoneyFormat money() const;

    // The dashboard's figures over sales_box and products_box, built on first use and kept for
    // the life of the process so that opening the dashboard again costs nothing. Needs store.
    SalesFigures *salesFigures();
    // The sales history's and the register closing's view of sales_box, kept the same way.
    SalesIndex *salesIndex();

signals:
    void authenticationChanged();

private:
    ServiceRefs m_refs;
    std::unique_ptr<Navigator> m_navigator;
    std::unique_ptr<SalesFigures> m_figures;
    std::unique_ptr<SalesIndex> m_salesIndex;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AppServices::Services)
