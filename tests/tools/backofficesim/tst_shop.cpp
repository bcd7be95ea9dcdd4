// The simulator's shop and test controls: faults injected and cleared, business shapes, the demo
// catalogue and its pictures, data files, stock and product changes.
#include "simclient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

using namespace simclient;

// Checks the simulator's controls by changing something through the C++ interface and then looking
// at what a terminal receives over HTTP. Most tests share one simulator built with default options
// and reset before each function and data row, so changed products, faults and settings do not
// reach the next test. The two data file tests build their own simulator instead, because the file
// is given in the options at construction.
class TestSimShop : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<BackOfficeSim> m_sim;

    QString login(const BackOfficeSim::Credentials &who) { return simclient::login(*m_sim, who); }

private slots:
    void initTestCase()
    {
        m_sim = std::make_unique<BackOfficeSim>();
        QVERIFY2(m_sim->isRunning(), qPrintable(m_sim->errorString()));
    }

    void init() { m_sim->reset(); }

    void stockAndProductChanges()
    {
        const QString token = login(BackOfficeSim::admin());
        // Demo product 4 carries its variation only inside "product_variations".
        m_sim->setStock(4, std::nullopt, 7.5);
        // A null in the patch removes the member instead of storing null, which is why image_url
        // is expected to be absent below.
        m_sim->patchProduct(4, Json{{"name", "Renamed"}, {"image_url", nullptr}});
        const Answer one = call(m_sim->baseUrl(), "GET", QStringLiteral("/connector/api/product/4"), {}, token);
        const Json &p = one.json["data"][0];
        QVERIFY(!p.contains("variations"));
        QCOMPARE_JSON(p["name"], "Renamed");
        QVERIFY(!p.contains("image_url"));
        // Product 4 takes the second branch, as it has no "variations". contains() must be asked
        // first: operator[] on a const Json with a missing key is undefined behaviour.
        const Json vars = p.contains("variations") && !p["variations"].empty()
            ? p["variations"] : p["product_variations"][0]["variations"];
        QCOMPARE(qtyAt(vars[0], 1), 7.5);
    }

    // "jsonBody" says whether the answer parses as JSON. A dropped and a hanging call look the
    // same in this table; the error code checked in the test tells the hang apart.
    void faultInjectedAndCleared_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");       // what the faulty call sees (0: no answer)
        QTest::addColumn<bool>("jsonBody");
        QTest::newRow("status") << "status" << 503 << true;
        QTest::newRow("malformed") << "malformed" << 200 << false;
        QTest::newRow("delay") << "delay" << 200 << true;
        QTest::newRow("drop") << "drop" << 0 << false;
        QTest::newRow("hang") << "hang" << 0 << false;
        QTest::newRow("trickle") << "trickle" << 200 << true;   // slowly, but whole
        QTest::newRow("redirect") << "redirect" << 200 << true; // followed by this client
    }

    void faultInjectedAndCleared()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(bool, jsonBody);
        const QString path = QStringLiteral("/connector/api/tax");
        const QString token = login(BackOfficeSim::admin());
        // The last branch takes any kind not named before it, so a new row without its own branch
        // here would silently run as a hang.
        BackOfficeSim::Fault fault = kind == u"status" ? BackOfficeSim::Fault::status(path, 503)
                                   : kind == u"malformed" ? BackOfficeSim::Fault::malformed(path)
                                   : kind == u"delay" ? BackOfficeSim::Fault::delay(path, 300)
                                   : kind == u"drop" ? BackOfficeSim::Fault::drop(path)
                                   : kind == u"trickle" ? BackOfficeSim::Fault::trickle(path, 1)
                                   : kind == u"redirect"
                                       ? BackOfficeSim::Fault::redirect(path, QStringLiteral("{base_url}/connector/api/payment-accounts"))
                                       : BackOfficeSim::Fault::hang(path);
        m_sim->injectFault(fault);
        QCOMPARE(m_sim->state()["faults"].size(), 1u);

        // The second round shows that a fault injected without times() is not used up by the first
        // call.
        for (int i = 0; i < 2; ++i) { // lasts until cleared
            QElapsedTimer clock;
            clock.start();
            // The 2000 ms limit ends the hanging call. It has to stay well above the 300 ms delay
            // and the time a trickled answer takes, or those rows would fail as timeouts.
            const Answer a = call(m_sim->baseUrl(), "GET", path, {}, token, 2000);
            QCOMPARE(a.status, status);
            QCOMPARE(!a.json.is_discarded(), jsonBody);
            if (kind == u"delay")
                QVERIFY(clock.elapsed() >= 300);
            // The client gave up by itself, so the error is a cancelled operation and not a
            // connection closed by the server.
            if (kind == u"hang")
                QCOMPARE(a.error, QNetworkReply::OperationCanceledError);
        }
        // Other paths are untouched.
        QCOMPARE(call(m_sim->baseUrl(), "GET", QStringLiteral("/connector/api/payment-accounts"), {}, token).status, 200);

        m_sim->clearFaults();
        const Answer healed = call(m_sim->baseUrl(), "GET", path, {}, token, 2000);
        QCOMPARE(healed.status, 200);
        // The tax name proves that the path gives its own data again; in the redirect row a status
        // of 200 alone would prove nothing.
        QCOMPARE_JSON(healed.json["data"][0]["name"], "VAT");
    }

    void businessShapesAndSwitch_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::newRow("data") << "data";
        QTest::newRow("wrapped") << "wrapped";
        QTest::newRow("bare") << "bare";
    }

    // Runs the same checks on three layouts: "data" puts the business directly under "data",
    // "wrapped" puts it under "data" and then "business", and "bare" has neither level.
    void businessShapesAndSwitch()
    {
        QFETCH(QString, shape);
        m_sim->setConfig(Json{{"business_shape", shape.toStdString()}});
        m_sim->setBusinessId(42);
        const Answer a = call(m_sim->baseUrl(), "GET", QStringLiteral("/connector/api/business-details"), {},
                              login(BackOfficeSim::admin()));
        // j becomes the level that holds the locations and b the business itself. They differ only
        // for "wrapped", where "locations" sits beside "business"; this is why the locations are
        // read from j below.
        Json j = a.json.contains("data") ? a.json["data"] : a.json;
        const Json b = j.contains("business") ? j["business"] : j;
        QCOMPARE(j.contains("business"), shape == u"wrapped");
        QCOMPARE(a.json.contains("data"), shape != u"bare");
        QCOMPARE_JSON(b["id"], 42);
        QCOMPARE_JSON(b["currency"]["symbol"], "₦");
        QVERIFY(b["pos_settings"].is_string());
        // pos_settings is JSON inside a JSON text, so it needs a second parse.
        const Json pos = Json::parse(b["pos_settings"].get<std::string>());
        QCOMPARE_JSON(pos["carousel_image_1"], "welcome.png");
        QCOMPARE_JSON(j["locations"][0]["id"], 1);
    }

    void demoCatalogueAndPictures()
    {
        const QString token = login(BackOfficeSim::admin());
        const Answer a = call(m_sim->baseUrl(), "GET", QStringLiteral("/connector/api/product?per_page=-1"), {}, token);
        const Json &list = a.json["data"];
        QCOMPARE(list.size(), 300u);
        // Tallies over the whole catalogue. The test needs at least one sold-out variation and one
        // price group id sent as text, so that terminals meet both cases.
        int variable = 0, outOfStock = 0, textGroupIds = 0;
        QString image;
        for (const Json &p : list) {
            if (p["type"] == "variable") {
                ++variable;
                QVERIFY(p["variations"].size() >= 2 && p["variations"].size() <= 4);
            }
            const Json vars = p.contains("variations") && !p["variations"].empty()
                ? p["variations"] : p["product_variations"][0]["variations"];
            for (const Json &v : vars) {
                QVERIFY(v["sell_price_inc_tax"].is_string());
                QVERIFY(v.contains("sub_sku") && v.contains("default_sell_price"));
                // Counts a variation only when both locations are at 0; with 5 at one and 0 at the
                // other it is still in stock.
                outOfStock += qtyAt(v, 1) == 0 && qtyAt(v, 2) == 0 ? 1 : 0;
                for (const Json &g : v["group_prices"])
                    textGroupIds += g["price_group_id"].is_string() ? 1 : 0;
            }
            // Keeps the first picture found. image_url is not assumed to be text, so the type is
            // checked before get().
            if (image.isEmpty() && p["image_url"].is_string())
                image = QString::fromStdString(p["image_url"].get<std::string>());
        }
        QCOMPARE(variable, 40);
        QVERIFY(outOfStock > 0);
        QVERIFY(textGroupIds > 0);
        // Checked first because the next call keeps only the path of this address and asks the
        // simulator's own base URL for it.
        QVERIFY2(image.startsWith(m_sim->baseUrl().toString() + QStringLiteral("/public/")), qPrintable(image));

        // No token is passed: pictures are served without a login.
        const Answer picture = call(m_sim->baseUrl(), "GET", QUrl(image).path());
        QCOMPARE(picture.status, 200);
        QVERIFY(!QImage::fromData(picture.raw, "PNG").isNull());
        QCOMPARE(call(m_sim->baseUrl(), "GET", QStringLiteral("/public/uploads/carousel_images/welcome.png")).status, 200);
        QCOMPARE(call(m_sim->baseUrl(), "GET", QStringLiteral("/public/uploads/img/missing.png")).status, 404);

        // Paging on request.
        const Answer page = call(m_sim->baseUrl(), "GET", QStringLiteral("/connector/api/product?per_page=25&page=2"), {}, token);
        QCOMPARE(page.json["data"].size(), 25u);
        // Page 2 at 25 per page skips ids 1 to 25 and so starts at 26. The total still counts the
        // whole catalogue, not the page.
        QCOMPARE_JSON(page.json["data"][0]["id"], 26);
        QCOMPARE_JSON(page.json["meta"]["total"], 300);
    }

    // Lets the command line program write a small shop to a file and starts a second simulator
    // from it. The counts asked for, 30 products with 6 of them variable, must survive the round
    // trip.
    void dumpedDataLoadsBack()
    {
        QTemporaryDir dir;
        QProcess dump;
        // Has to be set before start(), as the program writes the data to its standard output.
        dump.setStandardOutputFile(dir.filePath(QStringLiteral("shop.json")));
        dump.start(QStringLiteral(BRIMTEL_BIN_DIR "/brimtel-backoffice-sim"),
                   {QStringLiteral("--dump-demo-data"), QStringLiteral("--products"), QStringLiteral("30"),
                    QStringLiteral("--variable-products"), QStringLiteral("6")});
        // Also false if the program could not be started. Waiting for the end matters, since the
        // file is complete only then.
        QVERIFY(dump.waitForFinished(30000));
        QCOMPARE(dump.exitCode(), 0);

        BackOfficeSim::Options options;
        options.dataFile = dir.filePath(QStringLiteral("shop.json"));
        BackOfficeSim sim(options);
        QVERIFY2(sim.isRunning(), qPrintable(sim.errorString()));
        // The login() helper is bound to m_sim, so the token for this separate simulator is
        // requested directly.
        const Answer grant = call(sim.baseUrl(), "POST", QStringLiteral("/oauth/token"),
                                  grantBody(QStringLiteral("admin"), QStringLiteral("admin123")));
        const QString token = QString::fromStdString(grant.json["access_token"].get<std::string>());
        const Answer list = call(sim.baseUrl(), "GET", QStringLiteral("/connector/api/product?per_page=-1"), {}, token);
        QCOMPARE(list.json["data"].size(), 30u);
        int variable = 0;
        for (const Json &p : list.json["data"])
            variable += p["type"] == "variable" ? 1 : 0;
        QCOMPARE(variable, 6);
    }

    void badDataFileIsRefused()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("bad.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"business": {"id": 1}, "products": [{"name": "no id"}]})");
        // Closing flushes QFile's buffer, so the simulator finds the whole text when it opens the
        // file by name.
        file.close();
        BackOfficeSim::Options options;
        options.dataFile = file.fileName();
        BackOfficeSim sim(options);
        // A bad file does not throw from the constructor. The simulator just does not run, and
        // errorString() names the member at fault, here the "id" that the product lacks.
        QVERIFY(!sim.isRunning());
        QVERIFY2(sim.errorString().contains(QStringLiteral("\"id\"")), qPrintable(sim.errorString()));
    }
};

BRIMTEL_REGISTER_TEST(TestSimShop)
#include "tst_shop.moc"
