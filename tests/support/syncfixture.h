#pragma once

#include "expenses/expenseservice.h"
#include "net/networkchecker.h"
#include "products/localproductservice.h"
#include "reference/accountservice.h"
#include "reference/localaccountservice.h"
#include "reference/referencedataservice.h"
#include "registers/localcashregisterservice.h"
#include "sales/localsalesservice.h"
#include "sales/salesinflight.h"
#include "sales/salesservice.h"
#include "store/box.h"
#include "support/backofficesim.h"
#include "support/coro.h"
#include "support/fakeconnectivitycheck.h"
#include "support/loginfixture.h"
#include "sync/syncservice.h"

#include <QTest>
#include <memory>

namespace test {

// The terminal's upload and sync half, composed as at start-up over a LoginFixture (boxes and
// settings in `folder`), with a connectivity check the test switches. The clock is the real
// time unless `fixedNow` is set. The loop runs with 10 ms seconds (a 60 s setting ticks every
// 600 ms) and the initial sync ends without its pause.
struct SyncFixture
{
    // `passesNeedLogin`: passes are skipped without a login, as in the terminal.
    SyncFixture(const QString &folder, const QString &baseUrl, ApiClient::Options options = {}, bool passesNeedLogin = true)
        : login(folder, baseUrl, std::move(options)), inFlight(login.inFlight)
    {
        auto clock = [this] { return now(); };
        network = std::make_unique<NetworkChecker>(connectivity);
        localProducts = std::make_unique<LocalProductService>(login.store);
        localSales = std::make_unique<LocalSalesService>(login.store, *localProducts, clock);
        registers = std::make_unique<LocalCashRegisterService>(login.store, clock);
        registers->init();
        localAccounts = std::make_unique<LocalAccountService>(login.store);
        accounts = std::make_unique<AccountService>(*login.api, *localAccounts);
        accounts->loadLocalAccounts();
        reference = std::make_unique<ReferenceDataService>(*login.api, login.store, *network);
        reference->init();
        expenses = std::make_unique<ExpenseService>(ExpenseServiceDeps{.api = *login.api,
                                                                       .store = login.store,
                                                                       .business = *login.business,
                                                                       .settings = *login.settings,
                                                                       .network = *network,
                                                                       .clock = clock});
        sales = std::make_unique<SalesService>(SalesServiceDeps{.localSales = *localSales,
                                                                .localProducts = *localProducts,
                                                                .clock = clock,
                                                                .api = login.api.get(),
                                                                .business = login.business.get(),
                                                                .settings = login.settings.get(),
                                                                .network = network.get(),
                                                                .inFlight = &inFlight});
        sync = std::make_unique<SyncService>(SyncServiceDeps{.api = *login.api,
                                                             .localSales = *localSales,
                                                             .localProducts = *localProducts,
                                                             .registers = *registers,
                                                             .network = *network,
                                                             .business = *login.business,
                                                             .settings = *login.settings,
                                                             .accounts = *accounts,
                                                             .reference = *reference,
                                                             .expenses = *expenses,
                                                             .salesInFlight = inFlight,
                                                             .secondLength = std::chrono::milliseconds(10),
                                                             .finalizeDelay = std::chrono::milliseconds(0),
                                                             .auth = passesNeedLogin ? login.auth.get() : nullptr});
    }

    // Uploads started without waiting (after a sale, after an expense, by the loop) hold
    // references to the services: they must end before the services go.
    ~SyncFixture() { waitIdle(); }

    QDateTime now() const { return fixedNow.value_or(QDateTime::currentDateTime()); }

    bool idle() const
    {
        return !sync->isSyncing() && !sales->isUploading() && !expenses->isSyncingExpenses() && inFlight.size() == 0
            && !login.purge->isBusy() && !login.auth->isCheckingStoredLogin();
    }
    bool waitIdle(int timeoutMs = 30000)
    {
        return QTest::qWaitFor([this] { return idle(); }, timeoutMs);
    }

    void loginAs(const BackOfficeSim::Credentials &who, const QString &clientId = BackOfficeSim::clientId(),
                 const QString &secret = BackOfficeSim::clientSecret())
    {
        login.settings->setInstallation(login.api->baseUrl(), clientId, secret);
        test::await(login.auth->login(who.username, who.password));
    }

    // The catalogue as the loop downloads it (variations expanded).
    void downloadCatalogue() { test::await(sync->syncNow()); }

    // Products of the downloaded catalogue that a sale can name: single products with their
    // one variation and enough stock at the main store.
    QList<Product> sellable(int count, double minStock = 50) const
    {
        QList<Product> out;
        for (const Product &p : localProducts->getProducts()) {
            if (p.type == QLatin1String("single") && p.variationId && p.currentStock >= minStock && p.isSellable())
                out.append(p);
            if (out.size() == count)
                break;
        }
        return out;
    }

    static SaleItem lineOf(const Product &p, qint64 quantity, double unitPrice = 100)
    {
        SaleItem item;
        item.productId = p.id;
        item.variationId = p.variationId;
        item.quantity = quantity;
        item.unitPrice = unitPrice;
        item.lineTotal = unitPrice * double(quantity);
        item.productName = p.name;
        return item;
    }

    // A sale stored as the checkout stores it, but without starting the after-sale upload.
    Sale storeSale(QList<SaleItem> lines, const QString &localId = newUuidV4(), std::optional<QDateTime> at = std::nullopt)
    {
        Sale sale;
        sale.localId = localId;
        sale.transactionDate = at.value_or(now());
        double total = 0;
        for (const SaleItem &l : lines)
            total += l.lineTotal;
        sale.products = std::move(lines);
        sale.finalTotal = total;
        sale.contactId = 1;
        sale.payments = {SalePayment{QStringLiteral("cash"), total, std::nullopt, std::nullopt, std::nullopt}};
        localSales->saveSale(sale);
        return sale;
    }

    LoginFixture login;
    SalesInFlight &inFlight;
    FakeConnectivityCheck connectivity;
    std::optional<QDateTime> fixedNow;
    std::unique_ptr<NetworkChecker> network;
    std::unique_ptr<LocalProductService> localProducts;
    std::unique_ptr<LocalSalesService> localSales;
    std::unique_ptr<LocalCashRegisterService> registers;
    std::unique_ptr<LocalAccountService> localAccounts;
    std::unique_ptr<AccountService> accounts;
    std::unique_ptr<ReferenceDataService> reference;
    std::unique_ptr<ExpenseService> expenses;
    std::unique_ptr<SalesService> sales;
    std::unique_ptr<SyncService> sync;
};

} // namespace test
