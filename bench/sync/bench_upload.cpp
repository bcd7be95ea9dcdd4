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
#include "terminal/coreservices.h"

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
    NoSecrets secrets;
    CoreServices core;
    SalesInFlight &inFlight;
    AuthService *auth = nullptr;
    LocalProductService *localProducts = nullptr;
    LocalSalesService *localSales = nullptr;
    SalesService *sales = nullptr;
    SyncService *sync = nullptr;

    explicit Terminal(const QString &baseUrl)
        : core(CoreOptions{.dataFolder = dir.path() + QStringLiteral("/boxes"),
                           .settingsFile = dir.path() + QStringLiteral("/settings.ini"),
                           .apiBaseUrl = baseUrl,
                           .verifierCost = VerifierCost::cheapest(),
                           .syncSecond = std::chrono::milliseconds(10),
                           .syncFinalizeDelay = std::chrono::milliseconds(0),
                           .uploadsWaitForOnlineLogin = false},
               CorePlatform{.secrets = &secrets}),
          inFlight(core.salesInFlight())
    {
        core.store();
        core.settings().setInstallation(baseUrl, QStringLiteral("3"), QStringLiteral("Xq7RbN2mK9vLp4TzW8cHs1JdF6gYe3AuQ0iOnMt5"));
        auth = &core.auth();
        localProducts = &core.localProducts();
        localSales = &core.localSales();
        sales = &core.sales();
        sync = &core.sync();
        // The first wait after a failure, on the same scale as the loop.
        inFlight.setBackoff(std::chrono::milliseconds(20), std::chrono::milliseconds(600));
    }
    ~Terminal() { core.tokenHolder().set(nullptr); }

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
