// bench_upload: what a terminal costs a back office that is down. 200 sales are made one after
// another (one every 50 ms, the loop's 60 s scaled to 600 ms as the backoff is) while every
// /connector/api/ request is answered 503, the sync loop running beside; then the server
// recovers and one pass runs. Every request the server received in that time (sales, the
// loop's downloads, connectivity probes) is counted and divided by the number of sales. The
// baseline is the least any terminal can send: one request per sale. Prints
// "RESULT requests_per_offline_sale <value>".
#include "bench/sync/benchsim.h"
#include "auth/authservice.h"
#include "auth/authtokenholder.h"
#include "localdata/localdatapurge.h"
#include "business/businessservice.h"
#include "common/apperror.h"
#include "common/log.h"
#include "expenses/expenseservice.h"
#include "net/apiclient.h"
#include "net/networkchecker.h"
#include "net/serverconnectivitycheck.h"
#include "products/localproductservice.h"
#include "reference/accountservice.h"
#include "reference/localaccountservice.h"
#include "reference/referencedataservice.h"
#include "registers/localcashregisterservice.h"
#include "sales/localsalesservice.h"
#include "sales/salesinflight.h"
#include "sales/salesservice.h"
#include "settings/secretstore.h"
#include "settings/settingsservice.h"
#include "settings/settingsstore.h"
#include "settings/storageservice.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "sync/syncservice.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kSales = 200;
const QByteArray kAdminKey = "bench-upload-admin-key";

class NoSecrets : public SecretStore
{
public:
    QCoro::Task<void> writeSecret(QString, QString) override { co_return; }
    QCoro::Task<std::optional<QString>> readSecret(QString) override { co_return std::nullopt; }
    QCoro::Task<void> deleteSecret(QString) override { co_return; }
};

// Every request the server received, admin calls aside.
QCoro::Task<qint64> requestsReceived(bench::SimProcess &sim)
{
    const Json state = co_await sim.admin("GET", QStringLiteral("/__admin/state"));
    qint64 sum = 0;
    for (const auto &[key, count] : state["request_counts"].items())
        sum += count.get<qint64>();
    co_return sum;
}

QCoro::Task<qint64> requestsOf(bench::SimProcess &sim, QString methodAndPath)
{
    const Json state = co_await sim.admin("GET", QStringLiteral("/__admin/state"));
    co_return state["request_counts"].value(methodAndPath.toStdString(), qint64(0));
}

// The terminal's services as at start-up, with the loop's second shortened to 10 ms.
struct Terminal
{
    QTemporaryDir dir;
    RecordStore store{dir.path() + QStringLiteral("/boxes")};
    SettingsStore settingsStore{dir.path() + QStringLiteral("/settings.ini")};
    NoSecrets secrets;
    AuthTokenHolder holder;
    SalesInFlight inFlight;
    std::unique_ptr<SettingsService> settings;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<StorageService> storage;
    std::unique_ptr<LocalDataPurge> purge;
    std::unique_ptr<BusinessService> business;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<ServerConnectivityCheck> connectivity;
    std::unique_ptr<NetworkChecker> network;
    std::unique_ptr<LocalProductService> localProducts;
    std::unique_ptr<LocalSalesService> localSales;
    std::unique_ptr<SalesService> sales;
    std::unique_ptr<LocalCashRegisterService> registers;
    std::unique_ptr<LocalAccountService> localAccounts;
    std::unique_ptr<AccountService> accounts;
    std::unique_ptr<ReferenceDataService> reference;
    std::unique_ptr<ExpenseService> expenses;
    std::unique_ptr<SyncService> sync;

    explicit Terminal(const QString &baseUrl)
    {
        StoreSetup(store).init();
        settings = std::make_unique<SettingsService>(settingsStore);
        settings->setInstallation(baseUrl, QStringLiteral("3"), QStringLiteral("Xq7RbN2mK9vLp4TzW8cHs1JdF6gYe3AuQ0iOnMt5"));
        api = std::make_unique<ApiClient>(baseUrl, holder.provider());
        storage = std::make_unique<StorageService>(settingsStore, secrets);
        purge = std::make_unique<LocalDataPurge>(store, &inFlight);
        business = std::make_unique<BusinessService>(*api, *storage, *purge);
        auth = std::make_unique<AuthService>(*api, *storage, *settings, *business, *purge);
        holder.set(auth.get());
        connectivity = std::make_unique<ServerConnectivityCheck>(baseUrl);
        network = std::make_unique<NetworkChecker>(*connectivity);
        localProducts = std::make_unique<LocalProductService>(store);
        localSales = std::make_unique<LocalSalesService>(store, *localProducts);
        sales = std::make_unique<SalesService>(SalesServiceDeps{.localSales = *localSales,
                                                                .localProducts = *localProducts,
                                                                .api = api.get(),
                                                                .business = business.get(),
                                                                .settings = settings.get(),
                                                                .network = network.get(),
                                                                .inFlight = &inFlight});
        registers = std::make_unique<LocalCashRegisterService>(store);
        registers->init();
        localAccounts = std::make_unique<LocalAccountService>(store);
        accounts = std::make_unique<AccountService>(*api, *localAccounts);
        reference = std::make_unique<ReferenceDataService>(*api, store, *network);
        expenses = std::make_unique<ExpenseService>(
            ExpenseServiceDeps{.api = *api, .store = store, .business = *business, .settings = *settings, .network = *network});
        sync = std::make_unique<SyncService>(SyncServiceDeps{.api = *api,
                                                             .localSales = *localSales,
                                                             .localProducts = *localProducts,
                                                             .registers = *registers,
                                                             .network = *network,
                                                             .business = *business,
                                                             .settings = *settings,
                                                             .accounts = *accounts,
                                                             .reference = *reference,
                                                             .expenses = *expenses,
                                                             .salesInFlight = inFlight,
                                                             .secondLength = std::chrono::milliseconds(10),
                                                             .finalizeDelay = std::chrono::milliseconds(0),
                                                             .auth = auth.get()});
        // The first wait after a failure, on the same scale as the loop.
        inFlight.setBackoff(std::chrono::milliseconds(20), std::chrono::milliseconds(600));
    }
    ~Terminal() { holder.set(nullptr); }

    bool idle() const { return !sync->isSyncing() && !sales->isUploading() && inFlight.size() == 0; }
};

QCoro::Task<void> waitUntil(std::function<bool()> done)
{
    while (!done())
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
}

} // namespace

// Called by bench_sync's main.
QCoro::Task<int> runUploadBenchmark()
{
    setLogToStderr(false);
    bench::SimProcess sim;
    if (!sim.start({}, kAdminKey, 60000)) {
        std::fprintf(stderr, "bench_upload: the simulator did not start\n");
        co_return 1;
    }
    Terminal terminal(sim.baseUrl);
    co_await terminal.auth->login(QStringLiteral("admin"), QStringLiteral("admin123"));
    co_await terminal.sync->syncNow(); // the catalogue the sales are made from
    QList<Product> sellable;
    for (const Product &p : terminal.localProducts->getProducts()) {
        if (p.type == QLatin1String("single") && p.variationId && p.currentStock >= 20 && p.isSellable())
            sellable.append(p);
    }
    if (sellable.size() < 10) {
        std::fprintf(stderr, "bench_upload: only %lld sellable products\n", static_cast<long long>(sellable.size()));
        co_return 1;
    }

    // Built apart: GCC 12 cannot keep an initializer list alive across co_await.
    Json fault = Json::object();
    fault["kind"] = "status";
    fault["path"] = "/connector/api/*";
    fault["status"] = 503;
    co_await sim.admin("POST", QStringLiteral("/__admin/faults"), fault);
    const qint64 before = co_await requestsReceived(sim);
    const qint64 postsBefore = co_await requestsOf(sim, QStringLiteral("POST /connector/api/sell-sync"));
    terminal.sync->startSyncLoop();
    for (int i = 0; i < kSales; ++i) {
        const Product &p = sellable[i % sellable.size()];
        SaleItem line;
        line.productId = p.id;
        line.variationId = p.variationId;
        line.quantity = 1;
        line.unitPrice = 100;
        line.lineTotal = 100;
        SaleDraft draft;
        draft.items.append(line);
        draft.finalTotal = 100;
        co_await terminal.sales->createSale(std::move(draft));
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    }
    // The server recovers; the pass that follows sends what waited.
    co_await sim.admin("DELETE", QStringLiteral("/__admin/faults"));
    co_await waitUntil([&] { return terminal.idle(); });
    co_await terminal.sync->syncNow();
    co_await waitUntil([&] { return terminal.idle(); });
    const qint64 requests = co_await requestsReceived(sim) - before;
    const qint64 posts = co_await requestsOf(sim, QStringLiteral("POST /connector/api/sell-sync")) - postsBefore;
    const qsizetype left = terminal.localSales->getUnsyncedSales().size();
    if (left != 0) {
        std::fprintf(stderr, "bench_upload: %lld sales were not uploaded\n", static_cast<long long>(left));
        co_return 1;
    }

    std::printf("RESULT requests_per_offline_sale %.3f\n", double(requests) / kSales);
    std::printf("RESULT sell_sync_posts_per_offline_sale %.3f\n", double(posts) / kSales);
    std::printf("RESULT requests_per_offline_sale_baseline %.3f\n", 1.0);
    std::fflush(stdout);
    sim.stop();
    co_return 0;
}
