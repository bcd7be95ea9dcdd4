// The catalogue download at a large shop's size (100,000 products, a fifth of them variable:
// about 140,000 sellable items), against the back-office simulator on loopback:
// - a full pass, against a plain client that asks for the same pages and decodes each answer
//   (nothing mapped, nothing stored), in the same run: catalogue_full_pass_ratio;
// - the longest the main thread's event loop waited during a full pass (a 1 ms timer on the
//   main thread): gui_thread_longest_block_ms;
// - what a full pass adds to the process's peak resident size with a catalogue already held;
// - an unchanged catalogue from a server with validators: bytes received and time;
// - an unchanged catalogue from a server with gzip and no validators: wire bytes against the
//   plain answer's bytes.
#include "bench/sync/cataloguebench.h"

#include "bench/sync/benchsim.h"

#include "common/apperror.h"
#include "common/log.h"
#include "net/apiclient.h"
#include "products/cataloguedownload.h"
#include "products/localproductservice.h"
#include "settings/settingsservice.h"
#include "settings/settingsstore.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

#include <QCoro/QCoroNetworkReply>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <malloc.h>

namespace {

const QByteArray kAdminKey = "bench-catalogue-admin-key";
constexpr int kProducts = 100000;
constexpr int kPerPage = 1000;

// The longest gap between two ticks of a 1 ms timer on this thread, less the millisecond.
class BlockWatch
{
public:
    BlockWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    double stop()
    {
        m_timer.stop();
        return std::max(0.0, double(m_longest) / 1e6 - 1.0);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// An administrator token, and the simulator's traffic counters.
QCoro::Task<QByteArray> adminToken(bench::SimProcess &server)
{
    QNetworkRequest request(QUrl(server.baseUrl + QStringLiteral("/oauth/token")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QByteArray body = R"({"grant_type": "password", "client_id": "3", "client_secret": "Xq7RbN2mK9vLp4TzW8cHs1JdF6gYe3AuQ0iOnMt5",)"
                            R"( "username": "admin", "password": "admin123", "scope": ""})";
    std::unique_ptr<QNetworkReply> reply(server.network.post(request, body));
    co_await qCoro(reply.get()).waitForFinished();
    const QByteArray bytes = reply->readAll();
    const Json answer = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!answer.is_object() || !answer.contains("access_token"))
        throw AppError(QStringLiteral("no token: ") + QString::fromUtf8(bytes));
    co_return QByteArray::fromStdString(answer["access_token"].get<std::string>());
}

QCoro::Task<qint64> bytesSent(bench::SimProcess &server, std::string which)
{
    const Json counters = co_await server.admin("GET", QStringLiteral("/__admin/counters"));
    const auto it = counters.find(which);
    co_return it != counters.end() && it->is_number() ? it->get<qint64>() : 0;
}

// The plain client: the same pages, each answer read whole and decoded, nothing kept.
QCoro::Task<qint64> plainPass(QNetworkAccessManager &network, QString baseUrl, QByteArray token, int pages)
{
    qint64 bytes = 0;
    for (int page = 1; page <= pages; ++page) {
        QNetworkRequest r(QUrl(baseUrl + QStringLiteral("/connector/api/product?per_page=%1&page=%2").arg(kPerPage).arg(page)));
        r.setRawHeader("Accept", "application/json");
        r.setRawHeader("Authorization", "Bearer " + token);
        std::unique_ptr<QNetworkReply> reply(network.get(r));
        co_await qCoro(reply.get()).waitForFinished();
        const QByteArray body = reply->readAll();
        bytes += body.size();
        const Json decoded = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
        Q_UNUSED(decoded);
    }
    co_return bytes;
}

// The terminal's side of the download, as the composition root builds it.
struct Terminal
{
    QTemporaryDir dir;
    RecordStore store{dir.path() + QStringLiteral("/boxes")};
    SettingsStore settingsStore{dir.path() + QStringLiteral("/settings.ini")};
    std::unique_ptr<SettingsService> settings;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<LocalProductService> products;
    std::unique_ptr<CatalogueDownload> download;

    Terminal(const QString &baseUrl, QByteArray token)
    {
        StoreSetup(store).init();
        settings = std::make_unique<SettingsService>(settingsStore);
        api = std::make_unique<ApiClient>(baseUrl, [token]() -> QCoro::Task<std::optional<QString>> {
            co_return QString::fromLatin1(token);
        });
        products = std::make_unique<LocalProductService>(store);
        download = std::make_unique<CatalogueDownload>(CatalogueDownloadDeps{
            .api = *api, .products = *products, .settings = *settings,
            .location = [] { return qint64(1); }, .pending = [] { return QHash<qint64, double>(); }});
    }

    // The next download asks for every page again.
    void forget() { CataloguePages::clear(store.box(BoxNames::cataloguePages)); }
};

QCoro::Task<CatalogueDownload::Result> timed(Terminal &t, double *ms, double *block = nullptr)
{
    BlockWatch watch;
    QElapsedTimer timer;
    watch.start();
    timer.start();
    CatalogueDownload::Result r = co_await t.download->run();
    *ms = double(timer.nsecsElapsed()) / 1e6;
    const double longest = watch.stop();
    if (block)
        *block = std::max(*block, longest);
    if (r.outcome == CatalogueDownload::Outcome::Failed)
        throw AppError(QStringLiteral("the download failed: ") + r.failure);
    co_return r;
}

} // namespace

QCoro::Task<int> runCatalogueBench()
{
    setLogToStderr(false);
    bench::SimProcess server;
    if (!server.start({QStringLiteral("--products"), QString::number(kProducts)}, kAdminKey)) {
        std::fprintf(stderr, "bench_sync: the simulator did not start\n");
        co_return 1;
    }
    const QByteArray token = co_await adminToken(server);
    Terminal terminal(server.baseUrl, token);

    // Full passes, and the plain client, against a server that neither compresses nor
    // validates: both read the same bytes.
    const Json plainServer = Json::parse(R"({"validators": false, "gzip": false})");
    co_await server.admin("POST", QStringLiteral("/__admin/config"), plainServer);
    double fullMs = 0;
    double block = 0;
    co_await timed(terminal, &fullMs, &block);
    // Pages are counted in server products, not in the sellable items they expand to.
    const Json state = co_await server.admin("GET", QStringLiteral("/__admin/state"));
    const auto counted = state.find("product_count");
    const qint64 serverProducts = counted != state.end() && counted->is_number() ? counted->get<qint64>() : kProducts;
    const int serverPages = int((serverProducts + kPerPage - 1) / kPerPage);

    QList<double> passMs{fullMs};
    QList<double> plainMs;
    qint64 plainBytes = 0;
    double addedPeak = 0;
    QNetworkAccessManager plainNetwork;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        plainBytes = co_await plainPass(plainNetwork, server.baseUrl, token, serverPages);
        plainMs.append(double(timer.nsecsElapsed()) / 1e6);

        // With the catalogue held, as every later pass runs.
        terminal.forget();
        bench::resetPeakRss();
        const double before = bench::statusMb("VmRSS:");
        double ms = 0;
        co_await timed(terminal, &ms, &block);
        addedPeak = std::max(addedPeak, bench::statusMb("VmHWM:") - before);
        passMs.append(ms);
    }
    std::sort(passMs.begin(), passMs.end());
    std::sort(plainMs.begin(), plainMs.end());
    const double full = passMs[passMs.size() / 2];
    const double plain = plainMs[plainMs.size() / 2];

    // Unchanged, from a server with validators.
    const Json validating = Json::parse(R"({"validators": true, "gzip": false})");
    co_await server.admin("POST", QStringLiteral("/__admin/config"), validating);
    double ms = 0;
    co_await timed(terminal, &ms); // takes up the validators
    co_await server.admin("POST", QStringLiteral("/__admin/counters/reset"), Json::object());
    const CatalogueDownload::Result unchanged = co_await timed(terminal, &ms);
    const qint64 unchangedBodies = co_await bytesSent(server, "body_bytes_sent");
    const qint64 unchangedWire = co_await bytesSent(server, "bytes_sent");
    if (unchanged.outcome != CatalogueDownload::Outcome::Unchanged)
        throw AppError(QStringLiteral("the second pass was not unchanged"));

    // Unchanged, from a server with gzip and no validators.
    const Json compressing = Json::parse(R"({"validators": false, "gzip": true})");
    co_await server.admin("POST", QStringLiteral("/__admin/config"), compressing);
    co_await server.admin("POST", QStringLiteral("/__admin/counters/reset"), Json::object());
    double gzipMs = 0;
    co_await timed(terminal, &gzipMs);
    const qint64 gzipWire = co_await bytesSent(server, "bytes_sent");

    bench::result("catalogue_products_stored", double(terminal.products->getProducts().size()), "count");
    bench::result("catalogue_pages", double(serverPages), "count");
    bench::result("catalogue_plain_decode_ms", plain, "ms");
    bench::result("catalogue_full_pass_ms", full, "ms");
    bench::result("catalogue_full_pass_ratio", full / plain, "ratio");
    bench::result("gui_thread_longest_block_ms", block, "ms");
    bench::result("catalogue_pass_added_peak_mb", addedPeak, "MB");
    bench::result("catalogue_unchanged_pass_bytes", double(unchangedBodies), "bytes");
    bench::result("catalogue_unchanged_pass_wire_bytes", double(unchangedWire), "bytes");
    bench::result("catalogue_unchanged_pass_ms", ms, "ms");
    bench::result("catalogue_plain_answer_bytes", double(plainBytes), "bytes");
    bench::result("catalogue_unchanged_gzip_wire_bytes", double(gzipWire), "bytes");
    bench::result("catalogue_unchanged_gzip_ratio", double(gzipWire) / double(plainBytes), "ratio");
    bench::result("catalogue_unchanged_gzip_pass_ms", gzipMs, "ms");
    server.stop();
    co_return 0;
}
