/*
 * Drives a BusinessService against a scripted HTTP server and checks what it fetches, keeps,
 * writes to the settings and purges. init() builds a new folder, server and Parts before each test
 * row and registers a good answer for both endpoints; a test changes an answer by registering the
 * same route again. Parts joins the store, settings, API client and purge, so a test can look past
 * the service at the stored texts and boxes. Fetches are awaited to their end before their results
 * are checked.
 */
#include "localdata/localdatapurge.h"
#include "business/businessjson.h"
#include "business/businessservice.h"
#include "net/apiclient.h"
#include "settings/settingsstore.h"
#include "settings/storageservice.h"
#include "records/storedrecords.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "support/coro.h"
#include "support/loginfixture.h"
#include "support/logcapture.h"
#include "support/scriptedserver.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The location carries only the id 4, which the details must report as locationId; its name "Shop"
// comes from the separate location answer set up in init().
Json businessAnswer(qint64 id, const char *name)
{
    return Json{{"data", Json{{"id", id}, {"name", name}, {"currency", Json{{"symbol", "$"}, {"code", "USD"}}},
                               {"locations", Json::array({Json{{"id", 4}}})}}}};
}

} // namespace

// The business service against a scripted server, without login (no token provider).
class TestBusinessService : public QObject
{
    Q_OBJECT

    struct Parts
    {
        // The empty second argument of api leaves out the token provider. The purge and the
        // service are made in the body, after StoreSetup has run, so they start on a store that is
        // already set up.
        explicit Parts(const QString &folder, const QString &url)
            : store(folder + QStringLiteral("/boxes")), settings(folder + QStringLiteral("/settings.ini")),
              storage(settings, secrets), api(url, {})
        {
            StoreSetup(store).init();
            purge = std::make_unique<LocalDataPurge>(store);
            service = std::make_unique<BusinessService>(api, storage, *purge);
        }
        // The declaration order matters: members are built top down, and storage is given settings
        // and secrets, so both must stay above it. Destruction runs upwards, so the service goes
        // before the purge, API client and storage it was given.
        RecordStore store;
        SettingsStore settings;
        FakeSecretStore secrets;
        StorageService storage;
        ApiClient api;
        std::unique_ptr<LocalDataPurge> purge;
        std::unique_ptr<BusinessService> service;
    };

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<Parts> m_p;

    // Fills one product and one sale, so a purge shows in both boxes. The sale is stored under its
    // own localId.
    void fillBoxes()
    {
        Product p;
        p.id = 1;
        m_p->store.box(BoxNames::products).addRecord(p);
        Sale s;
        s.localId = QStringLiteral("s1");
        s.transactionDate = QDateTime::currentDateTime();
        m_p->store.box(BoxNames::sales).putRecord(s.localId, s);
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_server = std::make_unique<ScriptedServer>();
        // If this check fails, init() returns before m_p is built and Qt Test skips the test
        // function, so no test meets a null m_p.
        QVERIFY(m_server->listen());
        m_server->onJson("GET", "/connector/api/business-details", 200, businessAnswer(1, "First"));
        m_server->onJson("GET", "/connector/api/business-location", 200,
                         Json{{"data", Json::array({Json{{"id", 4}, {"name", "Shop"}}})}});
        // The base URL is asked for only once the server is listening.
        m_p = std::make_unique<Parts>(m_dir->path(), m_server->baseUrl());
    }
    void cleanup()
    {
        // The reverse of the order in init(): the service and client go while the server still
        // exists, and the folder, which QTemporaryDir deletes, goes last, after the store and
        // settings kept in it.
        m_p.reset();
        m_server.reset();
        m_dir.reset();
    }

    void fetchStoresDetailsAndLocations()
    {
        QSignalSpy changed(m_p->service.get(), &BusinessDetailsSource::changed);
        // This single call also brings the locations: nothing here asks for them, yet the list,
        // the stored text and a second signal are checked below.
        test::await(m_p->service->fetchBusinessDetails());
        QCOMPARE(m_p->service->details()->name, QStringLiteral("First"));
        QCOMPARE(m_p->service->details()->currencySymbol, QStringLiteral("$"));
        QCOMPARE(m_p->service->details()->locationId, 4);
        QCOMPARE(m_p->service->locations(), (QList<BusinessLocation>{{4, QStringLiteral("Shop")}}));
        QCOMPARE(*m_p->storage.getLocationsData(), QStringLiteral(R"([{"id":4,"name":"Shop"}])"));
        QCOMPARE(changed.count(), 2); // the locations, then the details

        // A restart restores both from the settings store.
        auto restarted = std::make_unique<BusinessService>(m_p->api, m_p->storage, *m_p->purge);
        restarted->init();
        QCOMPARE(restarted->details(), m_p->service->details());
        QCOMPARE(restarted->locations(), m_p->service->locations());
    }

    void brokenStoredTextsAreLogged()
    {
        // The two texts fail differently: the first is not JSON at all, the second is valid JSON
        // whose id has the wrong type. A failure in the details must not stop init() from trying
        // the locations, as both messages are expected.
        m_p->storage.saveBusinessData(QStringLiteral("{not json"));
        m_p->storage.saveLocationsData(QStringLiteral(R"([{"id": "x"}])"));
        LogCapture log;
        m_p->service->init();
        QVERIFY(!m_p->service->details());
        QVERIFY(m_p->service->locations().isEmpty());
        QVERIFY(log.contains(QStringLiteral("Failed to load stored business details: Invalid JSON")));
        QVERIFY(log.contains(QStringLiteral(R"(Failed to load stored business locations: Expected an integer for "id", found a text)")));
    }

    void failureReachesCallerOnlyWithoutDetails()
    {
        m_server->onJson("GET", "/connector/api/business-details", 500, Json{{"message", "boom"}});
        LogCapture log;
        // With no details held, the error is both logged and passed on to the caller as an
        // AppError.
        QVERIFY_THROWS_EXCEPTION(AppError, test::await(m_p->service->fetchBusinessDetails()));
        QVERIFY(log.contains(QStringLiteral("Failed to fetch business details: The server answered with status 500")));

        m_server->onJson("GET", "/connector/api/business-details", 200, businessAnswer(1, "First"));
        test::await(m_p->service->fetchBusinessDetails());
        m_server->onJson("GET", "/connector/api/business-details", 200, Json::array()); // not an object
        test::await(m_p->service->fetchBusinessDetails()); // swallowed: details are held
        QCOMPARE(m_p->service->details()->name, QStringLiteral("First"));
        // The body is well formed and would change the name to "Accepted", so keeping "First"
        // shows that the status decides.
        m_server->onJson("GET", "/connector/api/business-details", 202, businessAnswer(1, "Accepted"));
        test::await(m_p->service->fetchBusinessDetails());
        QCOMPARE(m_p->service->details()->name, QStringLiteral("First")); // other statuses change nothing
    }

    // Settings nested a few hundred thousand levels deep would exhaust the stack when copied or
    // converted: as an object the answer is refused when read, as JSON text they count as no
    // settings.
    void deeplyNestedSettingsDoNotCrash_data()
    {
        QTest::addColumn<bool>("asText");
        QTest::addColumn<QString>("name"); // the details held afterwards
        QTest::newRow("object") << false << "First";
        QTest::newRow("JSON text") << true << "Deep";
    }
    void deeplyNestedSettingsDoNotCrash()
    {
        QFETCH(bool, asText);
        QFETCH(QString, name);
        // Details named "First" are held before the deep answer arrives, so a refusal is logged
        // and swallowed instead of thrown.
        test::await(m_p->service->fetchBusinessDetails());
        const int depth = 200000;
        // With a depth of 2 this would read {"x":[[]]}. It is put together as bytes, so the test
        // never builds the nested value itself.
        const QByteArray deep = "{\"x\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
        // Only the quotes need escaping to turn the object into a JSON string: {"x":[[]]} becomes
        // "{\"x\":[[]]}". The copy is there because replace() changes the array it is called on.
        const QByteArray settings = asText ? "\"" + QByteArray(deep).replace("\"", "\\\"") + "\"" : deep;
        const QByteArray body = R"({"data":{"id":1,"name":"Deep","pos_settings":)" + settings + "}}";
        m_server->on("GET", "/connector/api/business-details",
                     [&](const ScriptedServer::Request &) { return ScriptedServer::Reply{200, body, "application/json"}; });
        LogCapture log;
        test::await(m_p->service->fetchBusinessDetails());
        QCOMPARE(m_p->service->details()->name, name);
        QVERIFY(m_p->service->details()->posSettings.isEmpty());
        // Only the object form fails the fetch. The text form is accepted without its settings, so
        // the name becomes "Deep" and nothing is logged.
        QCOMPARE(log.contains(QStringLiteral("Failed to fetch business details")), !asText);
    }

    void locationAnswersThatAreNotLists_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("data is an object") << 200 << QByteArray(R"({"data": {"id": 9}})");
        QTest::newRow("answer is an array") << 200 << QByteArray(R"([{"id": 9}])");
        // The body is a proper list here, so the status alone must cause the refusal. In all three
        // rows the id is 9, which would show if it replaced the held 4.
        QTest::newRow("server error") << 500 << QByteArray(R"({"data": [{"id": 9}]})");
    }
    void locationAnswersThatAreNotLists()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        test::await(m_p->service->fetchBusinessLocations());
        m_server->on("GET", "/connector/api/business-location", [&](const ScriptedServer::Request &) {
            return ScriptedServer::Reply{status, body, "application/json"};
        });
        // The call ends without an exception in every row, even for status 500, and neither the
        // list nor its stored text changes.
        test::await(m_p->service->fetchBusinessLocations());
        QCOMPARE(m_p->service->locations(), (QList<BusinessLocation>{{4, QStringLiteral("Shop")}}));
        QCOMPARE(*m_p->storage.getLocationsData(), QStringLiteral(R"([{"id":4,"name":"Shop"}])"));
    }

    void businessCheck_data()
    {
        QTest::addColumn<bool>("detailsHeld");
        QTest::addColumn<qint64>("nextId");
        QTest::addColumn<bool>("purged");
        // With no details held there is no earlier id to compare with 2, so the filled boxes stay.
        QTest::newRow("first fetch never checks") << false << qint64(2) << false;
        QTest::newRow("same business") << true << qint64(1) << false;
        QTest::newRow("another business") << true << qint64(2) << true;
    }
    void businessCheck()
    {
        QFETCH(bool, detailsHeld);
        QFETCH(qint64, nextId);
        QFETCH(bool, purged);
        if (detailsHeld)
            test::await(m_p->service->fetchBusinessDetails());
        // The boxes are filled after the optional first fetch, so only the second fetch can empty
        // them.
        fillBoxes();
        m_server->onJson("GET", "/connector/api/business-details", 200, businessAnswer(nextId, "Next"));
        LogCapture log;
        test::await(m_p->service->fetchBusinessDetails());
        QCOMPARE(log.contains(QStringLiteral("BusinessService: Business ID mismatch detected! Purging local data.")), purged);
        QCOMPARE(m_p->store.box(BoxNames::products).isEmpty(), purged);
        QCOMPARE(m_p->store.box(BoxNames::sales).isEmpty(), purged);
        // A purged sale is not lost: it leaves the sales box but is counted as held by the purge.
        // The product has no such count.
        QCOMPARE(m_p->purge->heldSalesCount(), purged ? 1 : 0);
        // The new details are taken over whether or not a purge took place.
        QCOMPARE(m_p->service->details()->id, std::optional<qint64>(nextId));
    }
};

// Qt Test finds the private slots through the meta-object code in the .moc include below, which
// must follow the complete class because the class is declared in a .cpp file.
BRIMTEL_REGISTER_GUILESS_TEST(TestBusinessService)
#include "tst_businessservice.moc"
