/*
 * Tests a catalogue download from end to end: a scripted HTTP server pages out generated products,
 * CatalogueDownload fetches them, and LocalProductService reads back what landed in the products
 * box. PagedCatalogue builds the answers and can rename, restock or fail part of them, or run a
 * hook as a page is asked for. The expected line keys are worked out separately by lineKeysOf(),
 * which has to follow the same rules as serverProduct(). Most tests run one download to fill the
 * box, change the server or the box, run again, and compare the outcome, the requests made and the
 * writes to the box.
 */
#include "net/apiclient.h"
#include "products/cataloguedownload.h"
#include "products/localproductservice.h"
#include "settings/settingsservice.h"
#include "settings/settingsstore.h"
#include "store/box.h"
#include "store/storesetup.h"
#include "support/coro.h"
#include "support/logcapture.h"
#include "support/scriptedserver.h"
#include "support/storefixture.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <zlib.h>

using Json = nlohmann::ordered_json;

namespace {

const QString kProducts = QStringLiteral("/connector/api/product");

// Product i: single ones, except every fifth, which is variable with three variations, and
// product 13, variable with none (it gives no record). Stock: 18 at location 1, 5 at 2.
Json serverProduct(int i)
{
    // Both locations are in every product that has variations, so a test can tell the selling
    // location's figure (18 or 5) from a sum over the shop (23).
    const Json places = Json::array({Json{{"location_id", 1}, {"qty_available", "18.0000"}},
                                     Json{{"location_id", 2}, {"qty_available", "5.0000"}}});
    if (i == 13)
        return Json{{"id", i}, {"name", "Empty"}, {"sku", "E"}, {"type", "variable"}, {"variations", Json::array()}};
    if (i % 5 == 0) {
        // Product 5 gives variation ids 501, 502 and 503; these ids are the line keys the tests
        // look up.
        Json variations = Json::array();
        for (int v = 1; v <= 3; ++v)
            variations.push_back(Json{{"id", i * 100 + v}, {"name", "V" + std::to_string(v)},
                                      {"sub_sku", "S" + std::to_string(i) + "-" + std::to_string(v)},
                                      {"sell_price_inc_tax", "100.0000"}, {"variation_location_details", places}});
        return Json{{"id", i}, {"name", "Shirt " + std::to_string(i)}, {"sku", "SH" + std::to_string(i)}, {"type", "variable"},
                    {"variations", variations}};
    }
    // A single product also carries its price and stock in a variation, with id i * 100. Product 7
    // is the one with stock tracking off, though its places still list 18 and 5.
    return Json{{"id", i}, {"name", "Item " + std::to_string(i)}, {"sku", "IT" + std::to_string(i)}, {"type", "single"},
                {"enable_stock", i == 7 ? 0 : 1},
                {"variations", Json::array({Json{{"id", i * 100}, {"sell_price_inc_tax", "50.0000"},
                                                  {"variation_location_details", places}}})}};
}

// Line keys of products 1..n as the terminal stores them, in order.
QList<qint64> lineKeysOf(int n)
{
    // Has to change together with serverProduct(). For n = 50 it gives 69 keys: 39 single
    // products, ten variable ones with three keys each, and nothing for product 13. They begin
    // 100, 200, 300, 400, 501, 502, 503, 600.
    QList<qint64> keys;
    for (int i = 1; i <= n; ++i) {
        if (i == 13)
            continue;
        if (i % 5 == 0) {
            for (int v = 1; v <= 3; ++v)
                keys.append(i * 100 + v);
        } else {
            keys.append(i * 100);
        }
    }
    return keys;
}

QList<qint64> lineKeys(const Catalogue &c)
{
    QList<qint64> out;
    for (const Product &p : c)
        out.append(p.lineKey());
    return out;
}

QByteArray gzip(const QByteArray &plain)
{
    z_stream z{};
    // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
    // own format, which is what Content-Encoding: gzip announces.
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound() gives the largest size the output can reach, so one deflate() call with
    // Z_FINISH is enough; the buffer is then cut to the bytes written.
    QByteArray out(int(deflateBound(&z, uLong(plain.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
    z.avail_in = uInt(plain.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(int(z.total_out));
    deflateEnd(&z);
    return out;
}

} // namespace

// A server of `count` products in pages, in the shapes servers page in, with validators when
// asked to. `version` changes the bytes of one page.
struct PagedCatalogue
{
    // Meta sends both meta.last_page and links.next, LinksOnly just links.next, and Unpaged
    // neither: it answers with all products whatever page is asked for.
    enum class Paging { Meta, LinksOnly, Unpaged };
    enum class Validators { None, ETag, LastModified };

    int count = 50;
    Paging paging = Paging::Meta;
    Validators validators = Validators::None;
    bool gzipped = false;
    // Pages count from 1, so 0 in this field and the next means no page at all.
    int changedPage = 0; // a page whose bytes differ from the first pass
    int failOnPage = 0;  // answers 500
    int restocked = 0;   // a product whose stock at location 1 is 7
    // Called before the answer is built, even for a page that fails, so what it changes is in
    // place before the client receives that page.
    std::function<void(int page)> onPage;

    QByteArray page(int page, int perPage) const
    {
        Json data = Json::array();
        // Page 3 at ten per page holds products 21 to 30; the last page stops at count.
        const int first = paging == Paging::Unpaged ? 1 : (page - 1) * perPage + 1;
        const int last = paging == Paging::Unpaged ? count : std::min(count, page * perPage);
        for (int i = first; i <= last; ++i) {
            Json p = serverProduct(i);
            // The first product of the page gets the new name: product 21 (line key 2100) for page
            // 3 at ten per page.
            if (page == changedPage && i == first)
                p["name"] = "Renamed";
            // Only the first variation is restocked, which for a single product is the only one.
            if (i == restocked)
                p["variations"][0]["variation_location_details"][0]["qty_available"] = "7.0000";
            data.push_back(std::move(p));
        }
        // Rounds up: 50 products at ten per page give (50 + 9) / 10 = 5 pages, and 51 would give
        // 6.
        const int lastPage = (count + perPage - 1) / perPage;
        Json body{{"data", data}};
        if (paging == Paging::Meta)
            body["meta"] = Json{{"current_page", page}, {"last_page", lastPage}, {"per_page", perPage}, {"total", count}};
        // The value is the plain word "next" and not an address, so a client can only take it as a
        // sign that more pages follow; on the last page it is null.
        if (paging != Paging::Unpaged)
            body["links"] = Json{{"next", page < lastPage ? Json("next") : Json()}};
        return QByteArray::fromStdString(body.dump());
    }

    ScriptedServer::Reply answer(const ScriptedServer::Request &r) const
    {
        // The order matters: the hook runs first, then a failing page cuts the answer short, then
        // a matching validator gives a 304 without a body, and only a full answer is compressed.
        const int pageNo = r.query.queryItemValue(QStringLiteral("page")).toInt();
        const int perPage = r.query.queryItemValue(QStringLiteral("per_page")).toInt();
        if (onPage)
            onPage(pageNo);
        if (pageNo == failOnPage)
            return ScriptedServer::Reply::json(500, Json{{"message", "down"}});
        const QByteArray body = page(pageNo, perPage);
        // Hashed from the uncompressed body, so the tag changes with any byte of the page and is
        // the same with or without gzip.
        const QByteArray tag = '"' + QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex() + '"';
        // Only changedPage moves this date. A restocked product changes the ETag of its page but
        // not its Last-Modified.
        const QByteArray modified = changedPage == pageNo ? "Sat, 02 Jan 2027 10:00:00 GMT" : "Fri, 01 Jan 2027 10:00:00 GMT";
        ScriptedServer::Reply reply{200, body, "application/json"};
        if (validators == Validators::ETag) {
            reply.headers.append({QByteArray("ETag"), tag});
            if (r.header("If-None-Match") == tag)
                return ScriptedServer::Reply{304, {}, "application/json", {{"ETag", tag}}};
        } else if (validators == Validators::LastModified) {
            reply.headers.append({QByteArray("Last-Modified"), modified});
            if (r.header("If-Modified-Since") == modified)
                return ScriptedServer::Reply{304, {}, "application/json", {{"Last-Modified", modified}}};
        }
        if (gzipped && r.header("Accept-Encoding").contains("gzip")) {
            reply.body = gzip(body);
            reply.headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
        }
        return reply;
    }
};

// Each test gets its own server, store and services from init(). The route handler and the two
// callbacks given to the download read m_catalogue, m_location and m_pending when they are called,
// so a test changes what the next request or run sees by setting these members.
class TestCatalogueDownload : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<StoreFixture> m_store;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<SettingsStore> m_settingsStore;
    std::unique_ptr<SettingsService> m_settings;
    std::unique_ptr<LocalProductService> m_local;
    std::unique_ptr<CatalogueDownload> m_download;
    PagedCatalogue m_catalogue;
    // Quantities sold here that the server has not accepted, by line key: 100 is product 1.
    QHash<qint64, double> m_pending;
    qint64 m_location = 1;

    CatalogueDownload::Result run() { return test::await(m_download->run()); }
    Box &productsBox() { return m_store->box(BoxNames::products); }
    int pageRequests() const { return m_server->count("GET", kProducts); }

private slots:
    void initTestCase() { setLogToStderr(false); }

    // Qt Test calls this before every test function and every data row, so no row sees the
    // catalogue or the validators stored by another.
    void init()
    {
        m_server = std::make_unique<ScriptedServer>();
        QVERIFY(m_server->listen());
        m_store = std::make_unique<StoreFixture>();
        m_api = std::make_unique<ApiClient>(m_server->baseUrl(), TokenProvider());
        m_settingsStore = std::make_unique<SettingsStore>(m_store->path() + QStringLiteral("/settings.ini"));
        m_settings = std::make_unique<SettingsService>(*m_settingsStore);
        // With the default 50 products this makes five pages, the number the request counts below
        // rest on.
        m_settingsStore->setWholeNumber(QStringLiteral("catalogue_page_size"), 10);
        m_local = std::make_unique<LocalProductService>(m_store->store());
        m_catalogue = PagedCatalogue();
        m_pending.clear();
        m_location = 1;
        m_download = std::make_unique<CatalogueDownload>(CatalogueDownloadDeps{
            .api = *m_api, .products = *m_local, .settings = *m_settings,
            .location = [this] { return m_location; }, .pending = [this] { return m_pending; }});
        m_server->on("GET", kProducts, [this](const ScriptedServer::Request &r) { return m_catalogue.answer(r); });
    }

    void cleanup()
    {
        // Reverse order of creation: the download was given references to the API client, the
        // local products and the settings, so it has to go before them.
        m_download.reset();
        m_local.reset();
        m_settings.reset();
        m_settingsStore.reset();
        m_api.reset();
        m_store.reset();
        m_server.reset();
    }

    // Every page, however the server says there are more; every variation.
    void followsEveryPage_data()
    {
        QTest::addColumn<int>("paging");
        QTest::addColumn<int>("requests");
        // 50 products at ten per page take five requests; a server that sends everything at once
        // is asked only once.
        QTest::newRow("meta.last_page") << int(PagedCatalogue::Paging::Meta) << 5;
        QTest::newRow("links.next only") << int(PagedCatalogue::Paging::LinksOnly) << 5;
        QTest::newRow("everything at once") << int(PagedCatalogue::Paging::Unpaged) << 1;
    }

    void followsEveryPage()
    {
        QFETCH(int, paging);
        QFETCH(int, requests);
        m_catalogue.paging = PagedCatalogue::Paging(paging);
        const CatalogueDownload::Result result = run();
        QCOMPARE(int(result.outcome), int(CatalogueDownload::Outcome::Replaced));
        QCOMPARE(lineKeys(m_local->getProducts()), lineKeysOf(50));
        QCOMPARE(result.count, qint64(lineKeysOf(50).size()));
        QCOMPARE(pageRequests(), requests);
        QCOMPARE(m_server->requests().constFirst().query.toString(), QStringLiteral("per_page=10&page=1"));
        // Stock is the selling location's, not the shop's; untracked stock has no limit.
        const Catalogue products = m_local->getProducts();
        // 18 is the stock at location 1 alone; adding up both places would give 23.
        QCOMPARE(products.at(0).currentStock, 18.0);
        QVERIFY(!products.findLineKey(700)->stockTracked);
        // The server lists 18 of product 7, yet a sale of 1000 is allowed because its stock is not
        // tracked.
        QVERIFY(products.findLineKey(700)->hasStockFor(1000));
        // A variation is stored as a record of its own, named after the product and the variation.
        QCOMPARE(products.findLineKey(501)->name, QStringLiteral("Shirt 5 - V1"));
    }

    void stockOfTheOtherBranch()
    {
        m_location = 2;
        run();
        QCOMPARE(m_local->getProducts().at(0).currentStock, 5.0);
    }

    // A page that fails leaves the catalogue held before, whole.
    void failurePartWayKeepsTheOldCatalogue_data()
    {
        QTest::addColumn<int>("failOnPage");
        // The rows fail at the start, in the middle and on the last of the five pages, when
        // everything before it has already arrived.
        QTest::newRow("page 1") << 1;
        QTest::newRow("page 3") << 3;
        QTest::newRow("last page") << 5;
    }

    void failurePartWayKeepsTheOldCatalogue()
    {
        QFETCH(int, failOnPage);
        // The first run stores a smaller catalogue (27 line keys), so a partly applied second one
        // would show in the keys.
        m_catalogue.count = 20;
        run();
        const QList<qint64> before = lineKeys(m_local->getProducts());
        m_catalogue.count = 50;
        m_catalogue.failOnPage = failOnPage;
        // Attached after the first run, so it counts only writes made by the failing one.
        QSignalSpy writes(&productsBox(), &Box::changed);
        LogCapture log;
        const CatalogueDownload::Result result = run();
        QCOMPARE(int(result.outcome), int(CatalogueDownload::Outcome::Failed));
        QVERIFY(!result.failure.isEmpty());
        QCOMPARE(writes.count(), 0);
        QCOMPARE(lineKeys(m_local->getProducts()), before);
        QVERIFY(!QFileInfo::exists(productsBox().generationPath()));
    }

    // A second download of an unchanged catalogue stores nothing: the server's validators say
    // so (304), or the bytes of each page are those already held.
    void unchangedCatalogueCostsNoWrite_data()
    {
        QTest::addColumn<int>("validators");
        QTest::addColumn<QByteArray>("askedWith");
        QTest::newRow("ETag") << int(PagedCatalogue::Validators::ETag) << QByteArray("If-None-Match");
        QTest::newRow("Last-Modified") << int(PagedCatalogue::Validators::LastModified) << QByteArray("If-Modified-Since");
        QTest::newRow("digest") << int(PagedCatalogue::Validators::None) << QByteArray();
    }

    void unchangedCatalogueCostsNoWrite()
    {
        QFETCH(int, validators);
        QFETCH(QByteArray, askedWith);
        m_catalogue.validators = PagedCatalogue::Validators(validators);
        QCOMPARE(int(run().outcome), int(CatalogueDownload::Outcome::Replaced));
        // The box must neither signal a change nor grow: the signal count and the file size are
        // checked separately.
        const qint64 fileSize = QFileInfo(productsBox().dataPath()).size();
        m_server->clearRequests();
        QSignalSpy writes(&productsBox(), &Box::changed);
        const CatalogueDownload::Result again = run();
        QCOMPARE(int(again.outcome), int(CatalogueDownload::Outcome::Unchanged));
        QCOMPARE(again.count, qint64(lineKeysOf(50).size()));
        QCOMPARE(writes.count(), 0);
        QCOMPARE(QFileInfo(productsBox().dataPath()).size(), fileSize);
        // "Unchanged" is found page by page, so all five pages are still asked for.
        QCOMPARE(pageRequests(), 5);
        // The last request is looked at because it shows that the validators are kept for the
        // later pages too, not just for the first.
        if (!askedWith.isEmpty())
            QVERIFY(m_server->requests().constLast().hasHeader(askedWith));

        // A page that changed brings the pages before it again, and the new catalogue is whole.
        m_catalogue.changedPage = 3;
        m_server->clearRequests();
        QCOMPARE(int(run().outcome), int(CatalogueDownload::Outcome::Replaced));
        const Catalogue now = m_local->getProducts();
        QCOMPARE(lineKeys(now), lineKeysOf(50));
        // Product 21 opens page 3, hence line key 2100.
        QCOMPARE(now.findLineKey(2100)->name, QStringLiteral("Renamed"));
        // Five pages, the two before the change again, and with validators the page asked
        // for ahead ("changed since?") while the changed one was read.
        QCOMPARE(pageRequests(), askedWith.isEmpty() ? 7 : 8);
    }

    // A new catalogue of the same items in the same places (other terminals sold) is a
    // revision of the one held: its holders update the changed products only. A renamed item
    // makes a new catalogue.
    void restockIsARevision()
    {
        run();
        const Catalogue before = m_local->getProducts();
        QSignalSpy replaced(m_local.get(), &LocalProductService::catalogueReplaced);
        QSignalSpy revised(m_local.get(), &LocalProductService::catalogueRevised);
        // Changes one stock figure and leaves every line key and name as it was, which is what
        // makes the new catalogue a revision.
        m_catalogue.restocked = 12;
        QCOMPARE(int(run().outcome), int(CatalogueDownload::Outcome::Replaced));
        const Catalogue after = m_local->getProducts();
        const std::optional<std::vector<qsizetype>> changed = after.changedSince(before);
        QVERIFY(changed);
        // Line key 1200 is at position 15: products 1 to 11 come before it, nine of them with one
        // key and products 5 and 10 with three each.
        QCOMPARE(*changed, std::vector<qsizetype>{lineKeysOf(50).indexOf(1200)});
        QCOMPARE(after.findLineKey(1200)->currentStock, 7.0);
        QCOMPARE(before.findLineKey(1200)->currentStock, 7.0); // the same source, read now
        // Waiting for the revision signal first gives a wrong catalogueReplaced time to arrive
        // before it is ruled out.
        QTRY_COMPARE(revised.count(), 1);
        QCOMPARE(replaced.count(), 0);
        // A stock update after it still finds its product (the line-key index stayed).
        m_local->updateProductStock(12, 2, 1200);
        // 7 from the restock less the 2 just sold.
        QCOMPARE(m_local->getProducts().findLineKey(1200)->currentStock, 5.0);

        // Renames product 11, the first on page 2. The line keys stay the same, but changedSince()
        // no longer gives a list of places.
        m_catalogue.changedPage = 2;
        run();
        QVERIFY(!m_local->getProducts().changedSince(after));
        QTRY_COMPARE(replaced.count(), 1);
    }

    // What a cleared or edited box holds is never taken for the catalogue the table describes.
    void clearedBoxIsDownloadedAgain()
    {
        // The server would answer 304 to each page's old ETag, although the box no longer holds
        // those products. The run has to notice the cleared box and fetch the pages in full.
        m_catalogue.validators = PagedCatalogue::Validators::ETag;
        run();
        productsBox().clear();
        QCOMPARE(int(run().outcome), int(CatalogueDownload::Outcome::Replaced));
        QCOMPARE(lineKeys(m_local->getProducts()), lineKeysOf(50));
        // The server's pages are byte for byte the same, so neither ETags nor digests reveal this
        // change; stored stock has to go from 18 to 5 all the same.
        m_location = 2; // another selling location: other stock figures
        QCOMPARE(int(run().outcome), int(CatalogueDownload::Outcome::Replaced));
    }

    // A catalogue emptied or stored by someone else while the pages came (a purge for another
    // business) is not overwritten by this download.
    void replacedMeanwhileIsNotOverwritten()
    {
        // The box is cleared when page 3 is asked for, after two pages have already arrived.
        m_catalogue.onPage = [this](int page) {
            if (page == 3)
                productsBox().clear();
        };
        // Gives the box something to lose, so that the clear really changes it.
        m_local->saveProducts({Product{}});
        const CatalogueDownload::Result result = run();
        QCOMPARE(int(result.outcome), int(CatalogueDownload::Outcome::Failed));
        QVERIFY(m_local->getProducts().isEmpty());
        m_catalogue.onPage = nullptr;
        // The failure does not stick: without the hook the next run stores the catalogue.
        QCOMPARE(int(run().outcome), int(CatalogueDownload::Outcome::Replaced));
    }

    void gzipAnswersAreDecoded()
    {
        m_catalogue.gzipped = true;
        QCOMPARE(int(run().outcome), int(CatalogueDownload::Outcome::Replaced));
        QCOMPARE(lineKeys(m_local->getProducts()), lineKeysOf(50));
        // answer() sends plain JSON to a client that does not ask for gzip, so without this check
        // the test could pass with nothing to decode.
        QVERIFY(m_server->requests().constFirst().header("Accept-Encoding").contains("gzip"));
    }

    // Stored stock is the server's count less this terminal's sales the server has not
    // accepted; sales made or accepted while the pages come are counted once the new
    // catalogue is in.
    void stockLessUnacceptedSales_data()
    {
        QTest::addColumn<double>("pendingBefore");
        QTest::addColumn<double>("pendingDuring");
        QTest::addColumn<double>("stock");
        QTest::newRow("none") << 0.0 << 0.0 << 18.0;
        QTest::newRow("one pending") << 1.0 << 1.0 << 17.0;
        // The figure at the end counts: 18 - 3 = 15, not the 17 that the start of the download
        // would give.
        QTest::newRow("sold while downloading") << 1.0 << 3.0 << 15.0;
        QTest::newRow("accepted while downloading") << 2.0 << 0.0 << 18.0;
        // 18 - 20 would be -2; stored stock stops at 0.
        QTest::newRow("more pending than the server counts") << 20.0 << 20.0 << 0.0;
    }

    void stockLessUnacceptedSales()
    {
        QFETCH(double, pendingBefore);
        QFETCH(double, pendingDuring);
        QFETCH(double, stock);
        if (pendingBefore)
            m_pending[100] = pendingBefore;
        // Product 1 is on page 1, so its stock has already been received when the pending quantity
        // changes at page 3. A download that read the pending sales only once at the start would
        // store the wrong figure.
        m_catalogue.onPage = [&](int page) {
            if (page == 3) {
                m_pending.remove(100);
                if (pendingDuring)
                    m_pending[100] = pendingDuring;
            }
        };
        run();
        QCOMPARE(m_local->getProducts().findLineKey(100)->currentStock, stock);
        // Product 2 has no pending sales and keeps the server's count.
        QCOMPARE(m_local->getProducts().findLineKey(200)->currentStock, 18.0);
    }

    // An empty answer never wipes a held catalogue without the cashier's word.
    void emptyAnswerWaitsForTheCashier()
    {
        run();
        const QList<qint64> held = lineKeys(m_local->getProducts());
        // Replaces the route set up in init(): a successful answer with no products, as opposed to
        // a failed one.
        m_server->onJson("GET", kProducts, 200, Json{{"data", Json::array()}});
        QSignalSpy changes(m_download.get(), &CatalogueDownload::changed);
        QCOMPARE(int(run().outcome), int(CatalogueDownload::Outcome::Held));
        QVERIFY(m_download->emptyCatalogueOffered());
        QCOMPARE(lineKeys(m_local->getProducts()), held);
        // Turning the offer down withdraws it and leaves the products alone.
        m_download->keepHeldCatalogue();
        QVERIFY(!m_download->emptyCatalogueOffered());
        QCOMPARE(lineKeys(m_local->getProducts()), held);

        // The refusal is not remembered: the next empty answer is held and offered again, and only
        // the confirmation empties the box.
        QCOMPARE(int(run().outcome), int(CatalogueDownload::Outcome::Held));
        m_download->confirmEmptyCatalogue();
        QVERIFY(m_local->getProducts().isEmpty());
        QVERIFY(changes.count() >= 3);
    }

    // The loop and the selling screen share one download.
    void callsWhileRunningShareTheDownload()
    {
        // Neither call is awaited before the other is made, and isRunning() is already true at
        // that point. Two separate downloads would make ten requests instead of five.
        auto first = m_download->run();
        auto second = m_download->run();
        QVERIFY(m_download->isRunning());
        const CatalogueDownload::Result a = test::await(std::move(first));
        const CatalogueDownload::Result b = test::await(std::move(second));
        QCOMPARE(int(a.outcome), int(CatalogueDownload::Outcome::Replaced));
        QCOMPARE(int(b.outcome), int(a.outcome));
        QCOMPARE(pageRequests(), 5);
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestCatalogueDownload)
#include "tst_cataloguedownload.moc"
