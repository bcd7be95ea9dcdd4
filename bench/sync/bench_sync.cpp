// Runs the sync pass (below) and the catalogue download at a large shop (bench_catalogue.cpp).
// bench_sync: one full sync pass (500 unsynced sales, then 10,000 products of which 2,000 are
// variable, payment accounts and the four reference lists) against the back-office simulator
// on loopback, measured against the same requests made by a plain client (the baseline) in
// the same run. The plain client sends prepared bodies and decodes each JSON answer, as any
// JSON client must, but maps and stores nothing: the difference is the terminal's own work.
// A second baseline reads the answers without decoding them. Each run starts from a freshly
// reset simulator, so all meet the same server work. Prints "RESULT <name> <value> <unit>".
#include "bench/sync/benchsim.h"
#include "bench/sync/cataloguebench.h"

#include "auth/authservice.h"
#include "auth/authtokenholder.h"
#include "localdata/localdatapurge.h"
#include "business/businessservice.h"
#include "common/log.h"
#include "expenses/expenseservice.h"
#include "net/apiclient.h"
#include "net/networkchecker.h"
#include "products/localproductservice.h"
#include "products/productjson.h"
#include "reference/accountservice.h"
#include "reference/localaccountservice.h"
#include "reference/referencedataservice.h"
#include "registers/localcashregisterservice.h"
#include "sales/localsalesservice.h"
#include "sales/salejson.h"
#include "sales/salesinflight.h"
#include "sales/saleupload.h"
#include "settings/secretstore.h"
#include "settings/settingsservice.h"
#include "settings/settingsstore.h"
#include "settings/storageservice.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "support/fakeconnectivitycheck.h"
#include "sync/syncservice.h"
#include "terminal/coreservices.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <malloc.h>
#include <cstdio>

namespace {

// Compares the terminal's sync pass with plain HTTP clients that send the same requests to a
// simulator process. run starts the simulator, builds a Terminal on its address, syncs once to
// obtain products and makes the sales from them. Every round then resets the server and logs in
// before each of three measurements: the decoding client, the client that only reads, and the real
// pass. The reset and the login stay outside the timings. Times are reported as medians over the
// rounds, memory as the highest peak. main runs all this as a coroutine on the Qt event loop.
constexpr int kSales = 500;
constexpr int kRounds = 3;
// Given to the simulator on its command line and sent back by Simulator::reset in the X-Admin-Key
// header, so both uses have to agree.
const QByteArray kAdminKey = "bench-sync-admin-key";

// A secret store that keeps nothing: writes and deletions finish at once, and a read reports no
// value even after a write. It lets StorageService be built without a system keyring.
class NoSecrets : public SecretStore
{
public:
    QCoro::Task<void> writeSecret(QString, QString) override { co_return; }
    QCoro::Task<std::optional<QString>> readSecret(QString) override { co_return std::nullopt; }
    QCoro::Task<void> deleteSecret(QString) override { co_return; }
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    // The three rounds give index 1, the middle value. The list must not be empty.
    return values[values.size() / 2];
}

// The terminal's side, composed as at start-up in a temporary folder.
struct Terminal
{
    QTemporaryDir dir;
    NoSecrets secrets;
    FakeConnectivityCheck connectivity;
    CoreServices core;
    RecordStore &store;
    AuthService *auth = nullptr;
    LocalProductService *localProducts = nullptr;
    LocalSalesService *localSales = nullptr;
    SyncService *sync = nullptr;

    explicit Terminal(const QString &baseUrl)
        : core(CoreOptions{.dataFolder = dir.path() + QStringLiteral("/boxes"),
                           .settingsFile = dir.path() + QStringLiteral("/settings.ini"),
                           .apiBaseUrl = baseUrl,
                           .verifierCost = VerifierCost::cheapest(),
                           .syncFinalizeDelay = std::chrono::milliseconds(0),
                           .syncNeedsLogin = false,
                           .uploadsWaitForOnlineLogin = false},
               CorePlatform{.secrets = &secrets, .connectivity = &connectivity}),
          store(core.store())
    {
        core.settings().setInstallation(baseUrl, QStringLiteral("3"), QStringLiteral("Xq7RbN2mK9vLp4TzW8cHs1JdF6gYe3AuQ0iOnMt5"));
        auth = &core.auth();
        localProducts = &core.localProducts();
        localSales = &core.localSales();
        sync = &core.sync();
    }
    ~Terminal() { core.tokenHolder().set(nullptr); }
};

// The requests of one pass, made with a bare QNetworkAccessManager: the sales as prepared
// bytes, every answer read whole, decoded when `decode` is set, and dropped.
QCoro::Task<void> plainRequests(QNetworkAccessManager &network, QString baseUrl, QByteArray token, QList<QByteArray> bodies,
                                bool decode)
{
    // Reads all the bytes in both modes, so the two baselines differ only in the parsing. Parsing
    // runs with exceptions off: a malformed answer gives a discarded value instead of ending the
    // run.
    auto consume = [decode](QNetworkReply *reply) {
        const QByteArray bytes = reply->readAll();
        if (decode) {
            const Json decoded = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
            Q_UNUSED(decoded);
        }
    };
    auto request = [&](const QString &pathAndQuery) {
        QNetworkRequest r(QUrl(baseUrl + pathAndQuery));
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        r.setRawHeader("Accept", "application/json");
        r.setRawHeader("Authorization", "Bearer " + token);
        return r;
    };
    // The sales go up one at a time, and the next request is sent only after the previous answer
    // has been read.
    for (const QByteArray &body : bodies) {
        std::unique_ptr<QNetworkReply> reply(network.post(request(QStringLiteral("/connector/api/sell-sync")), body));
        co_await qCoro(reply.get()).waitForFinished();
        consume(reply.get());
    }
    for (const QString &path : {QStringLiteral("/connector/api/product?per_page=-1"), QStringLiteral("/connector/api/payment-accounts")}) {
        std::unique_ptr<QNetworkReply> reply(network.get(request(path)));
        co_await qCoro(reply.get()).waitForFinished();
        consume(reply.get());
    }
    std::vector<std::unique_ptr<QNetworkReply>> lists;
    // These four requests are all started before the first is awaited, so they overlap, unlike the
    // requests above. The vector keeps the replies alive until the loop below has read them in
    // turn.
    for (const QString &path : {QStringLiteral("/connector/api/selling-price-group"), QStringLiteral("/connector/api/types-of-service"),
                                QStringLiteral("/connector/api/user?service_staff=1"), QStringLiteral("/connector/api/user?commission_agent=1")})
        lists.emplace_back(network.get(request(path)));
    for (auto &reply : lists) {
        co_await qCoro(reply.get()).waitForFinished();
        consume(reply.get());
    }
}

QCoro::Task<int> run()
{
    setLogToStderr(false);
    bench::SimProcess sim;
    if (!sim.start({QStringLiteral("--products"), QStringLiteral("10000"), QStringLiteral("--variable-products"), QStringLiteral("2000")},
                   kAdminKey, 120000)) {
        std::fprintf(stderr, "bench_sync: the simulator did not start\n");
        co_return 1;
    }
    Terminal terminal(sim.baseUrl);
    co_await terminal.auth->login(QStringLiteral("admin"), QStringLiteral("admin123"));

    // The sales: one line each, of single products that have stock, as the checkout makes them.
    co_await terminal.sync->syncNow();
    QList<Product> sellable;
    for (const Product &p : terminal.localProducts->getProducts()) {
        if (p.type == QLatin1String("single") && p.variationId && p.currentStock >= 5 && p.isSellable())
            sellable.append(p);
    }
    if (sellable.size() < kSales) {
        std::fprintf(stderr, "bench_sync: only %lld sellable products\n", static_cast<long long>(sellable.size()));
        co_return 1;
    }
    QList<Sale> sales;
    for (int i = 0; i < kSales; ++i) {
        const Product &p = sellable[i];
        Sale sale;
        sale.localId = newUuidV4();
        sale.transactionDate = QDateTime::currentDateTime();
        SaleItem line;
        line.productId = p.id;
        line.variationId = p.variationId;
        line.quantity = 1;
        line.unitPrice = 100;
        line.lineTotal = 100;
        line.productName = p.name;
        sale.products = {line};
        sale.finalTotal = 100;
        sale.contactId = 1;
        sale.payments = {SalePayment{QStringLiteral("cash"), 100, std::nullopt, std::nullopt, std::nullopt}};
        sales.append(sale);
    }
    QList<QByteArray> bodies;
    for (const Sale &sale : sales)
        bodies.append(QByteArray::fromStdString(SaleUpload::requestBody(sale, SaleUpload::Path::Background, 1).dump()));

    QNetworkAccessManager plainNetwork;
    QList<double> passMs;
    QList<double> plainMs;
    QList<double> bytesMs;
    double plainPeak = 0;
    double passPeak = 0;
    int syncedInLastPass = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Baselines: a fresh server, the same requests.
        QElapsedTimer timer;
        for (const bool decode : {true, false}) {
            co_await sim.admin("POST", QStringLiteral("/__admin/reset"), Json::object());
            co_await terminal.auth->login(QStringLiteral("admin"), QStringLiteral("admin123"));
            const QByteArray token = terminal.auth->token()->accessToken.toUtf8();
            bench::resetPeakRss();
            timer.start();
            co_await plainRequests(plainNetwork, sim.baseUrl, token, bodies, decode);
            (decode ? plainMs : bytesMs).append(double(timer.nsecsElapsed()) / 1e6);
            if (decode)
                plainPeak = std::max(plainPeak, bench::statusMb("VmHWM:"));
        }

        // The pass: a fresh server, the 500 sales unsynced in sales_box.
        co_await sim.admin("POST", QStringLiteral("/__admin/reset"), Json::object());
        co_await terminal.auth->login(QStringLiteral("admin"), QStringLiteral("admin123"));
        Box &box = terminal.store.box(BoxNames::sales);
        box.clear();
        std::vector<std::pair<BoxKey, Value>> entries;
        for (const Sale &sale : sales)
            entries.emplace_back(BoxKey(sale.localId), Value::record(sale));
        box.putAll(std::move(entries));
        bench::resetPeakRss();
        timer.restart();
        co_await terminal.sync->syncNow();
        passMs.append(double(timer.nsecsElapsed()) / 1e6);
        passPeak = std::max(passPeak, bench::statusMb("VmHWM:"));
        syncedInLastPass = kSales - int(terminal.localSales->getUnsyncedSales().size());
        if (!terminal.sync->lastSyncMessage() || !terminal.sync->lastSyncMessage()->startsWith(QLatin1String("Sync completed: 500 sales"))) {
            std::fprintf(stderr, "bench_sync: unexpected outcome: %s\n", qPrintable(terminal.sync->lastSyncMessage().value_or(QString())));
            co_return 1;
        }
    }

    const double pass = median(passMs);
    const double plain = median(plainMs);
    const double bytesOnly = median(bytesMs);
    bench::result("sync_products_stored", double(terminal.localProducts->getProducts().size()), "count");
    bench::result("sync_sales_uploaded", double(syncedInLastPass), "count");
    bench::result("sync_plain_requests_ms", plain, "ms");
    bench::result("sync_plain_requests_undecoded_ms", bytesOnly, "ms");
    bench::result("sync_pass_ms", pass, "ms");
    bench::result("sync_pass_to_plain_ratio", pass / plain, "ratio");
    bench::result("sync_pass_to_undecoded_ratio", pass / bytesOnly, "ratio");
    // Peak resident size of the whole process while each ran (VmHWM, reset before each run).
    bench::result("sync_plain_peak_rss", plainPeak, "MB");
    bench::result("sync_pass_peak_rss", passPeak, "MB");
    sim.stop();
    co_return 0;
}

} // namespace

QCoro::Task<int> runUploadBenchmark(); // bench_upload.cpp

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int code = 1;
    // Kept in a variable: a coroutine lambda must outlive its frame.
    const QStringList parts = app.arguments().mid(1);
    auto main = [&]() -> QCoro::Task<void> {
        try {
            // Each part alone by name: "pass", "upload" (also --upload-only), "catalogue".
            const bool all = parts.isEmpty();
            auto wanted = [&](const char *part) { return all || parts.contains(QLatin1String(part)); };
            const bool uploadOnly = parts.contains(QStringLiteral("--upload-only"));
            code = 0;
            if (!uploadOnly && wanted("pass"))
                code = co_await run();
            if (code == 0 && (uploadOnly || wanted("upload")))
                code = co_await runUploadBenchmark();
            if (code == 0 && !uploadOnly && wanted("catalogue"))
                code = co_await runCatalogueBench();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "bench_sync: %s\n", qPrintable(errorText(e)));
            code = 1;
        }
        QCoreApplication::exit(code);
    };
    QTimer::singleShot(0, &app, [&] { main(); });
    app.exec();
    return code;
}
