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

// The terminal's upload and sync half, composed as at start-up (CoreServices) over a
// LoginFixture (boxes and settings in `folder`), with a connectivity check the test switches. The clock is the real
// time unless `fixedNow` is set. The loop runs with 10 ms seconds (a 60 s setting ticks every
// 600 ms) and the initial sync ends without its pause.
struct SyncFixture
{
    // `passesNeedLogin`: passes are skipped without a login, as in the terminal.
    SyncFixture(const QString &folder, const QString &baseUrl, ApiClient::Options options = {}, bool passesNeedLogin = true)
        : login(folder, baseUrl, std::move(options),
                [this, passesNeedLogin](CoreOptions &o, CorePlatform &p) {
                    o.syncSecond = std::chrono::milliseconds(10);
                    o.syncFinalizeDelay = std::chrono::milliseconds(0);
                    o.syncNeedsLogin = passesNeedLogin;
                    o.uploadsWaitForOnlineLogin = false;
                    p.connectivity = &connectivity;
                    p.clock = [this] { return now(); };
                }),
          inFlight(login.inFlight)
    {
        CoreServices &core = login.core;
        network = core.network();
        localProducts = core.localProducts();
        localSales = core.localSales();
        registers = core.registers();
        localAccounts = core.localAccounts();
        accounts = core.accounts();
        reference = core.reference();
        expenses = core.expenses();
        sales = core.sales();
        sync = core.sync();
    }

    // Uploads started without waiting (after a sale, after an expense, by the loop) hold
    // references to the services: they must end before the services go.
    ~SyncFixture() { waitIdle(); }

    // With fixedNow set, time stands still: two sales stored in a row get the same transaction
    // date unless storeSale() is given one.
    QDateTime now() const { return fixedNow.value_or(QDateTime::currentDateTime()); }

    // Idle means that none of the background activities is running at this moment. Work that a
    // timer or a reconnection starts later is not foreseen, so a true result describes only the
    // instant of the call. A new service with background work needs its own condition here, or the
    // destructor will not wait for it.
    bool idle() const
    {
        return !sync->isSyncing() && !sales->isUploading() && !expenses->isSyncingExpenses() && inFlight.size() == 0
            && !login.purge->isBusy() && !login.auth->isCheckingStoredLogin();
    }
    bool waitIdle(int timeoutMs = 30000)
    {
        // qWaitFor keeps processing events while it polls, which lets the pending coroutines and
        // network replies finish; a plain sleep would block them. It returns false when the
        // timeout passes with work still running.
        return QTest::qWaitFor([this] { return idle(); }, timeoutMs);
    }

    void loginAs(const BackOfficeSim::Credentials &who, const QString &clientId = BackOfficeSim::clientId(),
                 const QString &secret = BackOfficeSim::clientSecret())
    {
        // The client id and secret are stored before the login starts, with the base URL the API
        // client already uses. A test of a refused client passes its own values here.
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
            // The variation id is tested for presence because lineOf() copies it into the sale
            // line.
            if (p.type == QLatin1String("single") && p.variationId && p.currentStock >= minStock && p.isSellable())
                out.append(p);
            // Stops as soon as enough products are found. When the catalogue has too few, the list
            // is shorter than count, so callers should check its size before indexing.
            if (out.size() == count)
                break;
        }
        return out;
    }

    // The line total is derived from the price and quantity: 3 pieces at the default price of 100
    // give 300. No discount or tax enters it.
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
        // Lines of 200 and 300 give a final total of 500 and one cash payment of 500, so the sale
        // is fully paid. The total is summed before the lines are moved into the sale. Passing an
        // existing localId lets a test store a sale under a known identity, and a past date in at
        // overrides the clock.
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

    // Before the services, which are built on them and go first.
    FakeConnectivityCheck connectivity;
    std::optional<QDateTime> fixedNow;
    LoginFixture login;
    SalesInFlight &inFlight;
    ServiceRef<NetworkChecker> network;
    ServiceRef<LocalProductService> localProducts;
    ServiceRef<LocalSalesService> localSales;
    ServiceRef<LocalCashRegisterService> registers;
    ServiceRef<LocalAccountService> localAccounts;
    ServiceRef<AccountService> accounts;
    ServiceRef<ReferenceDataService> reference;
    ServiceRef<ExpenseService> expenses;
    ServiceRef<SalesService> sales;
    ServiceRef<SyncService> sync;
};

} // namespace test
