/*
 * Drives ProductService against a scripted HTTP server, a temporary local store and a connectivity
 * check that can be switched off. Each test starts with one stored product, id 1, and builds its
 * service from the objects made in init(). A download or a created product is then followed to
 * three places: the value the call yields, the list held by the service and the rows in the local
 * store. The failure tests check that these places keep the stored products, and the signal and
 * log checks cover what the rest of the program gets to see.
 */
#include "net/apiclient.h"
#include "net/networkchecker.h"
#include "products/cataloguedownload.h"
#include "products/localproductservice.h"
#include "products/productservice.h"
#include "support/coro.h"
#include "support/fakeconnectivitycheck.h"
#include "support/jsoncompare.h"
#include "support/logcapture.h"
#include "support/scriptedserver.h"
#include "settings/settingsservice.h"
#include "settings/settingsstore.h"
#include "support/storefixture.h"

#include <QSignalSpy>
#include <QTest>

using Json = nlohmann::ordered_json;

namespace {

const QString kProducts = QStringLiteral("/connector/api/product");

// Makes a product without a variation id, so ids() reports its own id for it.
Product stored(qint64 id, const QString &name)
{
    Product p;
    p.id = id;
    p.name = name;
    p.sku = name;
    p.type = QStringLiteral("single");
    p.sellPrice = QStringLiteral("10");
    p.currentStock = 3;
    return p;
}

// The variation id wins where there is one: Shirt with variations 71 and 72 is listed as 71 and
// 72, not as 7 twice.
QList<qint64> ids(const Catalogue &list)
{
    QList<qint64> out;
    for (const Product &p : list)
        out.append(p.variationId.value_or(p.id));
    return out;
}

// A variable product of two variations and a single one: the selling screen's download keeps
// every variation, as the sync loop's does.
Json twoProducts()
{
    // Large has no location details and Soap has a quantity of "0", so two of the three resulting
    // entries count as out of stock.
    Json variations = Json::array({Json{{"id", 71}, {"name", "Small"}, {"sell_price_inc_tax", "500.0000"},
                                        {"variation_location_details", Json::array({Json{{"qty_available", "4.0000"}}})}},
                                   Json{{"id", 72}, {"name", "Large"}, {"sell_price_inc_tax", "700.0000"}}});
    return Json{{"data", Json::array({Json{{"id", 7}, {"name", "Shirt"}, {"sku", "SH"}, {"type", "variable"}, {"variations", variations}},
                                      Json{{"id", 8}, {"name", "Soap"}, {"sku", "SO"}, {"type", "single"},
                                           {"variations", Json::array({Json{{"id", 81}, {"sell_price_inc_tax", "90"}}})},
                                           {"qty_available", "0"}}})}};
}

} // namespace

class TestProductService : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedServer> m_server;
    // Members are declared in the order init() builds them, so even without cleanup() the later
    // ones, which are built on the earlier, would be destroyed first.
    std::unique_ptr<StoreFixture> m_store;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<FakeConnectivityCheck> m_check;
    std::unique_ptr<NetworkChecker> m_network;
    std::unique_ptr<LocalProductService> m_local;
    std::unique_ptr<SettingsStore> m_settingsStore;
    std::unique_ptr<SettingsService> m_settings;
    std::unique_ptr<CatalogueDownload> m_download;

    // Call this after init() has stored its product: a new service already holds the stored list
    // before any download, as the first check in download() shows.
    std::unique_ptr<ProductService> service()
    {
        return std::make_unique<ProductService>(*m_api, *m_local, *m_network, *m_download);
    }

private slots:
    void initTestCase() { setLogToStderr(false); }

    void init()
    {
        m_server = std::make_unique<ScriptedServer>();
        QVERIFY(m_server->listen());
        m_store = std::make_unique<StoreFixture>();
        m_api = std::make_unique<ApiClient>(m_server->baseUrl(), TokenProvider());
        m_check = std::make_unique<FakeConnectivityCheck>();
        m_network = std::make_unique<NetworkChecker>(*m_check);
        m_local = std::make_unique<LocalProductService>(m_store->store());
        m_local->saveProducts({stored(1, QStringLiteral("Old"))});
        m_settingsStore = std::make_unique<SettingsStore>(m_store->path() + QStringLiteral("/settings.ini"));
        m_settings = std::make_unique<SettingsService>(*m_settingsStore);
        // Location 1 and an empty pending map are the same for all tests, so differences in the
        // results come from the server's answer or the store.
        m_download = std::make_unique<CatalogueDownload>(CatalogueDownloadDeps{
            .api = *m_api, .products = *m_local, .settings = *m_settings,
            .location = [] { return qint64(1); }, .pending = [] { return QHash<qint64, double>(); }});
    }

    void cleanup()
    {
        // The exact reverse of init(), so that no object outlives one it was built from.
        m_download.reset();
        m_settings.reset();
        m_settingsStore.reset();
        m_local.reset();
        m_network.reset();
        m_check.reset();
        m_api.reset();
        m_store.reset();
        m_server.reset();
    }

    void download()
    {
        m_server->onJson("GET", kProducts, 200, twoProducts());
        auto products = service();
        QCOMPARE(ids(products->products()), QList<qint64>{1});
        QSignalSpy changes(products.get(), &ProductService::changed);
        LogCapture log;
        // The call starts working before it is awaited, which is why the loading flags can be
        // checked on the next line.
        auto download = products->getProducts();
        QVERIFY(products->isLoading() && products->isFetching());
        QCOMPARE(changes.count(), 0); // deferred to after the current step
        const QList<Product> got = test::await(std::move(download)).toList();
        QCOMPARE(ids(got), (QList<qint64>{71, 72, 81}));
        // The figure comes from the "4.0000" in the location details of variation 71, turned from
        // text into a number.
        QCOMPARE(got[0].currentStock, 4.0);
        // The last request is for page 1, so no further page was asked for after an answer far
        // smaller than the page size.
        QCOMPARE(m_server->requests().constLast().query.toString(), QStringLiteral("per_page=1000&page=1"));
        QCOMPARE(ids(products->products()), (QList<qint64>{71, 72, 81}));
        QCOMPARE(ids(m_local->getProducts()), (QList<qint64>{71, 72, 81}));
        // The two counts overlap: all 3 entries are sellable, and 72 and 81 among them are out of
        // stock.
        QCOMPARE(log.lines(), QStringList{QStringLiteral(
                                   "[PRODUCT_ACCURACY] Sync Summary: 3 products processed. Sellable: 3, Out of Stock: 2")});
        QVERIFY(!products->isLoading() && !products->isFetching());
        // The signals come through the event loop, so the test waits for the second one instead of
        // reading the count at once.
        QTRY_COMPARE(changes.count(), 2);
    }

    // Offline or on any failure: the stored products.
    void fallsBackToStoredProducts_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("offline") << false << 200 << QByteArray();
        // The body is a well-formed empty list, so it is the status alone that sends this case to
        // the stored products.
        QTest::newRow("status 201") << true << 201 << QByteArray(R"({"data":[]})");
        QTest::newRow("server error") << true << 500 << QByteArray("{}");
        QTest::newRow("not a list") << true << 200 << QByteArray(R"("products")");
        QTest::newRow("malformed product") << true << 200 << QByteArray(R"({"data":[{"name":"no id"}]})");
    }

    void fallsBackToStoredProducts()
    {
        QFETCH(bool, online);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        auto products = service();
        // Saved after the service has loaded product 1, so getting 2 proves that the fallback
        // reads the store again rather than returning the list it held.
        m_local->saveProducts({stored(2, QStringLiteral("Stored meanwhile"))});
        m_check->setReachable(online);
        m_server->on("GET", kProducts, [=](const ScriptedServer::Request &) { return ScriptedServer::Reply{status, body, "application/json"}; });
        QCOMPARE(ids(test::await(products->getProducts())), QList<qint64>{2});
        QCOMPARE(ids(products->products()), QList<qint64>{2});
        QVERIFY(!products->isLoading() && !products->isFetching());
        // A failed download must not overwrite or empty the store.
        QCOMPARE(ids(m_local->getProducts()), QList<qint64>{2});
    }

    // A second call while a download runs yields the held list at once; a forced one joins
    // the download under way instead of starting another.
    void concurrentCalls()
    {
        m_server->onJson("GET", kProducts, 200, twoProducts());
        auto products = service();
        // Kept without awaiting, so that the download is still running when the next two calls are
        // made. Awaiting it here would leave the forced call nothing to join.
        auto first = products->getProducts();
        QVERIFY(products->isFetching());
        QCOMPARE(ids(test::await(products->getProducts())), QList<qint64>{1});
        QCOMPARE(ids(products->products()), QList<qint64>{1}); // yielded, not given away
        auto forced = products->getProducts(true);
        test::await(std::move(first));
        test::await(std::move(forced));
        QCOMPARE(m_server->count("GET", kProducts), 1);
    }

    void create()
    {
        // The product id is 90 and its variation is 91, so the new entry is known by 91 below.
        m_server->onJson("POST", kProducts, 201,
                         Json{{"data", Json{{"id", 90}, {"name", "Pen"}, {"sku", "PEN"}, {"type", "single"},
                                            {"variations", Json::array({Json{{"id", 91}, {"sell_price_inc_tax", "150.5"}}})}}}});
        auto products = service();
        QSignalSpy changes(products.get(), &ProductService::changed);
        const std::optional<Product> made = test::await(products->createProduct(QStringLiteral("Pen"), QString(), 150.5));
        QVERIFY(made);
        // An empty sku is left out of the request altogether, and the one price is sent under both
        // price names.
        QCOMPARE_JSON(m_server->requests().constLast().json(),
                      (Json{{"name", "Pen"}, {"type", "single"}, {"default_sell_price", 150.5}, {"sell_price_inc_tax", 150.5}}));
        // The new product goes in front of the existing ones, in the held list and in the store
        // alike.
        QCOMPARE(ids(products->products()), (QList<qint64>{91, 1}));
        QCOMPARE(ids(m_local->getProducts()), (QList<qint64>{91, 1}));
        QCOMPARE(changes.count(), 1);

        // The server repeats its answer for Pen; only the request matters here, to show that a
        // given sku is sent.
        test::await(products->createProduct(QStringLiteral("Cap"), QStringLiteral("CAP-1"), 10));
        QCOMPARE_JSON(m_server->requests().constLast().json()["sku"], "CAP-1");
    }

    void createRefused()
    {
        auto products = service();
        // Any product in the answer is ignored with status 202: the call yields no value, does not
        // throw and adds nothing to the list.
        m_server->onJson("POST", kProducts, 202, Json{{"data", Json{{"id", 90}, {"name", "Pen"}, {"sku", "P"}, {"type", "single"}}}});
        QVERIFY(!test::await(products->createProduct(QStringLiteral("Pen"), QString(), 1)));
        QCOMPARE(ids(products->products()), QList<qint64>{1});

        // An error status is reported differently from the 202 above: the call throws after
        // logging the failure, so callers have to handle both an empty result and an exception.
        m_server->onJson("POST", kProducts, 422, Json{{"message", "The name has already been taken."}});
        LogCapture log;
        QVERIFY_THROWS_EXCEPTION(std::exception, test::await(products->createProduct(QStringLiteral("Pen"), QString(), 1)));
        QVERIFY(log.contains(QStringLiteral("Failed to create product: ")));
        QCOMPARE(ids(m_local->getProducts()), QList<qint64>{1});
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestProductService)
#include "tst_productservice.moc"
