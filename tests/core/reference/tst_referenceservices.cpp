/*
 * Runs the services for reference lists, payment accounts and taxes against a scripted local
 * server and a temporary store. Each test scripts the answers, awaits a fetch, and compares what
 * the service holds with what was stored and how often it signalled a change. Later answers are
 * then made to fail, or a second service is built on the same store, to show what survives a bad
 * download or a restart. init() and cleanup() rebuild the server, store and client around each
 * test, so nothing carries over.
 */
#include "net/apiclient.h"
#include "net/networkchecker.h"
#include "reference/accountservice.h"
#include "reference/localaccountservice.h"
#include "reference/referencedataservice.h"
#include "reference/taxservice.h"
#include "store/box.h"
#include "store/storesetup.h"
#include "support/coro.h"
#include "support/fakeconnectivitycheck.h"
#include "support/logcapture.h"
#include "support/scriptedserver.h"
#include "support/storefixture.h"

#include <QSignalSpy>
#include <QTest>

using Json = nlohmann::ordered_json;

namespace {

const QString kPriceGroups = QStringLiteral("/connector/api/selling-price-group");
const QString kTypes = QStringLiteral("/connector/api/types-of-service");
const QString kUsers = QStringLiteral("/connector/api/user");
const QString kAccounts = QStringLiteral("/connector/api/payment-accounts");
const QString kTaxes = QStringLiteral("/connector/api/tax");

// Joins id and name, as in "1:Wholesale", so one comparison checks both along with the order.
QStringList names(const QList<RefItem> &items)
{
    QStringList out;
    for (const RefItem &i : items)
        out.append(QStringLiteral("%1:%2").arg(i.id).arg(i.name));
    return out;
}

} // namespace

// The reference lists, payment accounts and taxes against a scripted server: what is read from
// each answer, what is kept, and what survives a failed download.
class TestReferenceServices : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<StoreFixture> m_store;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<FakeConnectivityCheck> m_check;
    std::unique_ptr<NetworkChecker> m_network;

    // Users answer by query: service staff and commission agents come from one endpoint.
    void serveUsers(const Json &staff, const Json &agents)
    {
        // Captures by value, since the handler answers requests after serveUsers() has returned.
        m_server->on("GET", kUsers, [=](const ScriptedServer::Request &r) {
            if (r.query.queryItemValue(QStringLiteral("service_staff")) == QLatin1String("1"))
                return ScriptedServer::Reply::json(200, staff);
            if (r.query.queryItemValue(QStringLiteral("commission_agent")) == QLatin1String("1"))
                return ScriptedServer::Reply::json(200, agents);
            // A request without either filter fails, so a service that forgot its filter could not
            // pass by accident.
            return ScriptedServer::Reply::json(400, Json{{"message", "no filter"}});
        });
    }

    void serveAllLists()
    {
        // Two of the five items are kept. Id 0, the id "abc" and the empty name are dropped, while
        // the id "12" is accepted as the number 12.
        m_server->onJson("GET", kPriceGroups, 200,
                         Json{{"data", Json::array({Json{{"id", 1}, {"name", "Wholesale"}}, Json{{"id", 0}, {"name", "Zero"}},
                                                    Json{{"id", "abc"}, {"name", "Text id"}}, Json{{"id", 3}, {"name", ""}},
                                                    Json{{"id", "12"}, {"name", "VIP"}}})}});
        // A null "data" counts as an empty list, not as a failed download.
        m_server->onJson("GET", kTypes, 200, Json{{"data", nullptr}});
        // The staff come wrapped in "data" and the agents as a bare array; both forms are
        // accepted. A "name" wins over "first_name", so item 4 is Bola and not B, and without one
        // the first name is used, which gives Ada.
        serveUsers(Json{{"data", Json::array({Json{{"id", 3}, {"first_name", "Ada"}, {"last_name", "Obi"}},
                                             Json{{"id", 4}, {"name", "Bola"}, {"first_name", "B"}}})}},
                   Json::array({Json{{"id", 5}, {"first_name", "Chidi"}}}));
    }

private slots:
    void initTestCase() { setLogToStderr(false); }

    // Qt Test calls this before each test function and each data row, so every case starts with an
    // empty store and no scripted answers.
    void init()
    {
        m_server = std::make_unique<ScriptedServer>();
        QVERIFY(m_server->listen());
        m_store = std::make_unique<StoreFixture>();
        m_api = std::make_unique<ApiClient>(m_server->baseUrl(), TokenProvider());
        m_check = std::make_unique<FakeConnectivityCheck>();
        m_network = std::make_unique<NetworkChecker>(*m_check);
    }

    void cleanup()
    {
        // Destroys the objects in the reverse order of init(), so that each goes before the one it
        // was built from.
        m_network.reset();
        m_check.reset();
        m_api.reset();
        m_store.reset();
        m_server.reset();
    }

    // The four lists at once, one notification, items without an id or a name dropped, and
    // the cache that a later start reads back.
    void referenceLists()
    {
        serveAllLists();
        ReferenceDataService service(*m_api, m_store->store(), *m_network);
        service.init();
        QSignalSpy changes(&service, &ReferenceDataService::changed);
        test::await(service.fetchAll());
        QCOMPARE(changes.count(), 1);
        QCOMPARE(names(service.priceGroups()), (QStringList{QStringLiteral("1:Wholesale"), QStringLiteral("12:VIP")}));
        QVERIFY(service.typesOfService().isEmpty());
        QCOMPARE(names(service.serviceStaff()), (QStringList{QStringLiteral("3:Ada"), QStringLiteral("4:Bola")}));
        QCOMPARE(names(service.commissionAgents()), QStringList{QStringLiteral("5:Chidi")});

        Box &cache = m_store->box(BoxNames::referenceData);
        // An empty list is cached too, as "[]", so it can be told from one that was never fetched.
        QCOMPARE(cache.getValue(ReferenceDataService::kTypesOfServiceKey)->get<QString>(), QStringLiteral("[]"));
        // The cache holds the cleaned list: dropped items are gone and the text id "12" is stored
        // as a number.
        QCOMPARE(cache.getValue(ReferenceDataService::kPriceGroupsKey)->get<QString>(),
                 QStringLiteral(R"([{"id":1,"name":"Wholesale"},{"id":12,"name":"VIP"}])"));

        ReferenceDataService restarted(*m_api, m_store->store(), *m_network);
        // init() fills the lists from the cache alone, as this second service fetches nothing.
        restarted.init();
        QCOMPARE(names(restarted.priceGroups()), names(service.priceGroups()));
        QCOMPARE(names(restarted.serviceStaff()), names(service.serviceStaff()));
    }

    // A failed download keeps the list and its cache; the other lists still arrive.
    void cacheSurvivesFailedDownload_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("server error") << 500 << QByteArray(R"({"message":"boom"})");
        QTest::newRow("data is not a list") << 200 << QByteArray(R"({"data":{"id":1}})");
        // One element that is not an object fails the whole list, although the first is valid. An
        // object with a bad id or name is merely dropped.
        QTest::newRow("element is not an object") << 200 << QByteArray(R"({"data":[{"id":1,"name":"A"},7]})");
        QTest::newRow("broken JSON") << 200 << QByteArray(R"({"data":[)");
    }

    void cacheSurvivesFailedDownload()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        serveAllLists();
        ReferenceDataService service(*m_api, m_store->store(), *m_network);
        service.init();
        test::await(service.fetchAll());
        // Remembers the cached text after a good download, to compare it once the second one has
        // failed.
        const QString cached = m_store->box(BoxNames::referenceData).getValue(ReferenceDataService::kPriceGroupsKey)->get<QString>();

        m_server->on("GET", kPriceGroups, [=](const ScriptedServer::Request &) { return ScriptedServer::Reply{status, body, "application/json"}; });
        // Gives this list new content, so the test can see that it is updated while the price
        // groups fail.
        m_server->onJson("GET", kTypes, 200, Json{{"data", Json::array({Json{{"id", 2}, {"name", "Delivery"}}})}});
        LogCapture log;
        test::await(service.fetchAll());
        QCOMPARE(names(service.priceGroups()), (QStringList{QStringLiteral("1:Wholesale"), QStringLiteral("12:VIP")}));
        QCOMPARE(m_store->box(BoxNames::referenceData).getValue(ReferenceDataService::kPriceGroupsKey)->get<QString>(), cached);
        QCOMPARE(names(service.typesOfService()), QStringList{QStringLiteral("2:Delivery")});
        QCOMPARE(log.count(QStringLiteral("ReferenceDataService: Failed to fetch ref_price_groups: ")), 1);
    }

    void referenceListsOfflineAndBrokenCache()
    {
        // Seeds the cache before the service exists: one entry is not JSON, the other is valid.
        // The broken one must be logged and read as empty without keeping the other from loading.
        m_store->box(BoxNames::referenceData).put(ReferenceDataService::kServiceStaffKey, Value(QStringLiteral("{not json")));
        m_store->box(BoxNames::referenceData).put(ReferenceDataService::kPriceGroupsKey,
                                                  Value(QStringLiteral(R"([{"id":2,"name":"Staff"}])")));
        ReferenceDataService service(*m_api, m_store->store(), *m_network);
        LogCapture log;
        service.init();
        QVERIFY(log.contains(QStringLiteral("ReferenceDataService: Failed to load cache for ref_service_staff: ")));
        QVERIFY(service.serviceStaff().isEmpty());
        QCOMPARE(names(service.priceGroups()), QStringList{QStringLiteral("2:Staff")});

        m_check->setReachable(false);
        QSignalSpy changes(&service, &ReferenceDataService::changed);
        test::await(service.fetchAll());
        QCOMPARE(changes.count(), 0);
        // While offline, the service sends nothing at all instead of trying and failing, and
        // signals no change.
        QVERIFY(m_server->requests().isEmpty());
    }

    void accounts()
    {
        LocalAccountService local(m_store->store());
        AccountService service(*m_api, local);
        // The second account has no name and a numeric account number, so it gets the placeholder
        // name and the number turns into the text "1234".
        m_server->onJson("GET", kAccounts, 200,
                         Json{{"data", Json::array({Json{{"id", 1}, {"name", "Till"}, {"account_number", nullptr}, {"balance", "12.5000"}},
                                                    Json{{"id", 2}, {"account_number", 1234}}})}});
        QSignalSpy changes(&service, &AccountService::changed);
        test::await(service.fetchAccounts());
        // One successful fetch signals twice.
        QCOMPARE(changes.count(), 2);
        QCOMPARE(service.accounts().size(), 2);
        QCOMPARE(service.accounts()[1].name, QStringLiteral("Unnamed Account"));
        QCOMPARE(service.accounts()[1].accountNumber.value_or(QString()), QStringLiteral("1234"));
        // The download is also saved through the local service, in the same order.
        QCOMPARE(local.getAccounts(), service.accounts());

        // A failure reloads the stored accounts (here changed behind the service's back).
        local.saveAccounts({PaymentAccount{9, QStringLiteral("Stored"), std::nullopt, std::nullopt, std::nullopt}});
        // An element without an id makes the whole answer fail, unlike in the reference lists,
        // where it is dropped. The service then falls back to the stored account 9.
        m_server->onJson("GET", kAccounts, 200, Json{{"data", Json::array({Json{{"name", "no id"}}})}});
        LogCapture log;
        test::await(service.fetchAccounts());
        QVERIFY(log.contains(QStringLiteral("Error fetching accounts: ")));
        QCOMPARE(service.accounts().size(), 1);
        QCOMPARE(service.accounts()[0].id, qint64(9));

        AccountService restarted(*m_api, local);
        restarted.loadLocalAccounts();
        QCOMPARE(restarted.accounts(), local.getAccounts());
    }

    // Taxes: downloaded at construction, one download at a time, notifications deferred, and
    // the held taxes kept whatever goes wrong.
    void taxes()
    {
        m_server->onJson("GET", kTaxes, 200,
                         Json{{"data", Json::array({Json{{"id", 1}, {"name", "VAT"}, {"amount", 7.5}},
                                                    Json{{"id", 2}, {"name", "Zero"}, {"amount", "n/a"}}})}});
        TaxService service(*m_api);
        // The download began in the constructor, before this spy was connected. Both signals are
        // still counted below because they are deferred to the event loop.
        QSignalSpy changes(&service, &TaxService::changed);
        QVERIFY(service.isLoading());
        QCOMPARE(changes.count(), 0); // deferred
        // Runs the event loop while waiting, which the download and the deferred signals need, for
        // at most five seconds.
        QVERIFY(QTest::qWaitFor([&] { return !service.isLoading(); }, 5000));
        QCOMPARE(service.taxes().size(), 2);
        QCOMPARE(service.taxes()[0].amount, 7.5);
        // An amount that is not a number reads as 0, and the tax itself is kept.
        QCOMPARE(service.taxes()[1].amount, 0.0);
        QTRY_COMPARE(changes.count(), 2);

        // The 201 answer carries a valid empty list, yet it must not replace the held taxes: a
        // status other than 200 counts as a failure here.
        for (const auto &[status, body] : {std::pair{500, QByteArray("{}")}, std::pair{201, QByteArray(R"({"data":[]})")},
                                           std::pair{200, QByteArray(R"({"data":{"id":1}})")}}) {
            m_server->on("GET", kTaxes, [=](const ScriptedServer::Request &) { return ScriptedServer::Reply{status, body, "application/json"}; });
            test::await(service.fetchTaxes());
            QCOMPARE(service.taxes().size(), 2);
            QVERIFY(!service.isLoading());
        }

        // A second call while one runs returns at once.
        m_server->clearRequests();
        auto first = service.fetchTaxes();
        test::await(service.fetchTaxes());
        // The second call has finished while the first is still loading, so it neither waited nor
        // started a download of its own. The request count below confirms it.
        QVERIFY(service.isLoading());
        test::await(std::move(first));
        QCOMPARE(m_server->count("GET", kTaxes), 1);
    }

    // Kept at each download and read back at the next start, so an offline start offers them;
    // a failed download keeps them, and they go with the catalogue.
    void taxesAreKept()
    {
        m_server->onJson("GET", kTaxes, 200,
                         Json{{"data", Json::array({Json{{"id", 1}, {"name", "VAT"}, {"amount", 7.5}},
                                                    Json{{"id", 4}, {"name", "Levy"}, {"amount", 2.25}}})}});
        StoreSetup(m_store->store()).init();
        const QList<Tax> downloaded{Tax{1, QStringLiteral("VAT"), 7.5}, Tax{4, QStringLiteral("Levy"), 2.25}};
        {
            // With the download at construction turned off, the service starts with what the store
            // holds, which is nothing yet.
            TaxService online(*m_api, TaxService::Options{.fetchAtConstruction = false, .store = &m_store->store()});
            QVERIFY(online.taxes().isEmpty());
            test::await(online.fetchTaxes());
            QCOMPARE(online.taxes(), downloaded);
        }
        m_store->reopen(); // a restart: read back from the file
        StoreSetup(m_store->store()).init();
        // Makes each later download fail, so taxes seen from here on can only come from the store.
        m_server->on("GET", kTaxes, [](const ScriptedServer::Request &) {
            return ScriptedServer::Reply{500, QByteArray("{}"), "application/json"};
        });
        TaxService offline(*m_api, TaxService::Options{.fetchAtConstruction = false, .store = &m_store->store()});
        // Checked before a fetch is attempted: the constructor has already read the stored taxes.
        QCOMPARE(offline.taxes(), downloaded);
        test::await(offline.fetchTaxes());
        QCOMPARE(offline.taxes(), downloaded);

        // Emptying the boxes removes the stored taxes as well, so a service built afterwards
        // starts empty.
        StoreSetup(m_store->store()).clearAllBoxes();
        TaxService cleared(*m_api, TaxService::Options{.fetchAtConstruction = false, .store = &m_store->store()});
        QVERIFY(cleared.taxes().isEmpty());
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestReferenceServices)
#include "tst_referenceservices.moc"
