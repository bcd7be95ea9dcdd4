/*
 * Runs CustomerService against a scripted HTTP server, a fake connectivity check and a real store
 * box. Downloads and creations go to the server when it is reachable; otherwise the stored
 * contacts are shown and a new customer gets a temporary id. The tests compare two views after
 * each step: the list the service offers, which has the walk-in customer in front, and the
 * contacts in the box, which come back in key order.
 */
#include "customers/customerservice.h"
#include "customers/localcustomerservice.h"
#include "net/apiclient.h"
#include "net/networkchecker.h"
#include "store/box.h"
#include "store/storesetup.h"
#include "support/coro.h"
#include "support/fakeconnectivitycheck.h"
#include "support/jsoncompare.h"
#include "support/scriptedserver.h"
#include "support/storefixture.h"

#include <QSignalSpy>
#include <QTest>

using Json = nlohmann::ordered_json;

namespace {

const QString kContacts = QStringLiteral("/connector/api/contactapi");

// Only the id, name and type are set; the other members keep their defaults.
Contact contact(qint64 id, const QString &name)
{
    Contact c;
    c.id = id;
    c.name = name;
    c.type = QStringLiteral("customer");
    return c;
}

// Keeps the order of the list, so comparing the ids checks the order as well as the content.
QList<qint64> ids(const QList<Contact> &list)
{
    QList<qint64> out;
    for (const Contact &c : list)
        out.append(c.id);
    return out;
}

} // namespace

class TestCustomerService : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<StoreFixture> m_store;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<FakeConnectivityCheck> m_check;
    std::unique_ptr<NetworkChecker> m_network;
    std::unique_ptr<LocalCustomerService> m_local;

    // A fixed draw replaces the random source, which makes the temporary id predictable: 234 leads
    // to -1234. The service holds on to the fixture's objects, so it must be gone before cleanup()
    // runs; the tests keep it in a local variable for that.
    std::unique_ptr<CustomerService> service(int draw = 234)
    {
        return std::make_unique<CustomerService>(*m_api, *m_local, *m_network, [draw] { return draw; });
    }

private slots:
    // Runs before every test and every data row, so each one starts with an empty box, no recorded
    // requests and no scripted replies.
    void init()
    {
        m_server = std::make_unique<ScriptedServer>();
        QVERIFY(m_server->listen());
        m_store = std::make_unique<StoreFixture>();
        m_api = std::make_unique<ApiClient>(m_server->baseUrl(), TokenProvider());
        m_check = std::make_unique<FakeConnectivityCheck>();
        m_network = std::make_unique<NetworkChecker>(*m_check);
        m_local = std::make_unique<LocalCustomerService>(m_store->box(BoxNames::customers));
    }

    void cleanup()
    {
        // Users go before what they were built on: the local service before the store that owns
        // its box, the network checker before its check.
        m_local.reset();
        m_network.reset();
        m_check.reset();
        m_api.reset();
        m_store.reset();
        m_server.reset();
    }

    // The walk-in customer comes first whenever no contact has id 1: at start, offline and
    // after a download that lacks it.
    void walkInRule()
    {
        m_local->saveCustomers({contact(5, QStringLiteral("Ade")), contact(7, QStringLiteral("Bisi"))});
        // Built after the save: the stored contacts are listed from the start, without a fetch.
        auto customers = service();
        QCOMPARE(ids(customers->customers()), (QList<qint64>{1, 5, 7}));

        m_check->setReachable(false);
        // The spy starts after construction, so it counts only the signals of the fetch.
        QSignalSpy changes(customers.get(), &CustomerService::changed);
        test::await(customers->fetchCustomers());
        QCOMPARE(ids(customers->customers()), (QList<qint64>{1, 5, 7}));
        QVERIFY(m_server->requests().isEmpty());
        QVERIFY(!customers->isLoading());
        QTRY_COMPARE(changes.count(), 2);

        m_check->setReachable(true);
        // Contact 9 has a first_name but no name, which is enough to be accepted; contact 5 comes
        // with a new name for one already stored.
        m_server->onJson("GET", kContacts, 200,
                         Json{{"data", Json::array({Json{{"id", 9}, {"first_name", "Chika"}}, Json{{"id", 5}, {"name", "Ade O."}}})}});
        test::await(customers->fetchCustomers());
        QCOMPARE(m_server->requests().constLast().query.queryItemValue(QStringLiteral("type")), QStringLiteral("customer"));
        // The list follows the order of the answer, 9 before 5, and not the order of the ids.
        QCOMPARE(ids(customers->customers()), (QList<qint64>{1, 9, 5}));
        // Stored without emptying the box: 7 is no longer listed but stays.
        QCOMPARE(ids(m_local->getCustomers()), (QList<qint64>{1, 5, 7, 9}));
        // Index 1 is contact 5, overwritten by the download under the same id.
        QCOMPARE(m_local->getCustomers()[1].name, QStringLiteral("Ade O."));
    }

    void downloadFailuresShowStoredCustomers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The body is well formed, so it is the status alone that makes this a failure: a download
        // needs 200.
        QTest::newRow("status 201") << 201 << QByteArray(R"({"data":[{"id":3}]})");
        QTest::newRow("server error") << 500 << QByteArray("{}");
        QTest::newRow("data not a list") << 200 << QByteArray(R"({"data":{"id":3}})");
        // One bad contact fails the whole download; contact 3 before it must not be listed or
        // stored.
        QTest::newRow("contact without id") << 200 << QByteArray(R"({"data":[{"id":3},{"name":"x"}]})");
    }

    void downloadFailuresShowStoredCustomers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_local->saveCustomers({contact(5, QStringLiteral("Ade"))});
        auto customers = service();
        m_server->on("GET", kContacts, [=](const ScriptedServer::Request &) { return ScriptedServer::Reply{status, body, "application/json"}; });
        // Saved behind the service's back, after it was built. Contact 6 can only appear in the
        // list if the failed fetch reads the box again.
        m_local->saveCustomers({contact(6, QStringLiteral("Added meanwhile"))});
        test::await(customers->fetchCustomers());
        QCOMPARE(ids(customers->customers()), (QList<qint64>{1, 5, 6}));
        QVERIFY(!customers->isLoading());
    }

    // Offline, a temporary customer with a negative id; its number comes from the random source.
    // (Without TemporaryCustomers its phone and e-mail are not kept: tst_offlinecustomers.)
    void temporaryCustomerOffline()
    {
        auto customers = service(234);
        m_check->setReachable(false);
        const std::optional<Contact> made =
            test::await(customers->createCustomer(QStringLiteral("Dayo"), QStringLiteral("0803"), QStringLiteral("d@x.ng"), 500));
        QVERIFY(made);
        // The draw of 234 ends up in both forms, negative in the id and after TEMP- in the contact
        // id.
        QCOMPARE(made->id, qint64(-1234));
        QCOMPARE(made->contactId, QStringLiteral("TEMP-1234"));
        QCOMPARE(made->name, QStringLiteral("Dayo"));
        QCOMPARE(made->type, QStringLiteral("customer"));
        QCOMPARE(made->creditLimit, std::optional<double>(500)); // kept for its creation on the server
        QVERIFY(!made->sellingPriceGroupId && !made->totalDue);
        QCOMPARE(ids(customers->customers()), (QList<qint64>{1, -1234}));
        // Box keys are text and "-" sorts before "1", so the temporary contact comes first here,
        // while the offered list above puts the walk-in customer first.
        QCOMPARE(ids(m_local->getCustomers()), (QList<qint64>{-1234, 1}));
        QVERIFY(m_server->requests().isEmpty());
        QVERIFY(!customers->isLoading());
    }

    void createOnServer_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<double>("creditLimit");
        QTest::addColumn<QByteArray>("expectedBody");
        QTest::newRow("all members")
            << QStringLiteral("e@x.ng") << 2500.0
            << QByteArray(R"({"type":"customer","first_name":"Efe","mobile":"0805","email":"e@x.ng","credit_limit":2500.0})");
        // An empty e-mail and a missing credit limit are left out of the body altogether, not sent
        // as empty text or null.
        QTest::newRow("no e-mail, no credit limit")
            << QString() << 0.0 << QByteArray(R"({"type":"customer","first_name":"Efe","mobile":"0805"})");
    }

    void createOnServer()
    {
        QFETCH(QString, email);
        QFETCH(double, creditLimit);
        QFETCH(QByteArray, expectedBody);
        auto customers = service();
        m_server->onJson("POST", kContacts, 201, Json{{"data", Json{{"id", 44}, {"name", "Efe"}, {"contact_id", "CO0044"}}}});
        QSignalSpy changes(customers.get(), &CustomerService::changed);
        // The column is a plain double and cannot hold "no limit", so 0.0 stands for it and is
        // turned into nullopt here.
        const std::optional<Contact> made = test::await(customers->createCustomer(
            QStringLiteral("Efe"), QStringLiteral("0805"), email, creditLimit > 0 ? std::optional<double>(creditLimit) : std::nullopt));
        QVERIFY(made);
        QCOMPARE(made->id, qint64(44));
        QCOMPARE_JSON(m_server->requests().constLast().json(), Json::parse(expectedBody.toStdString()));
        QCOMPARE(ids(customers->customers()), (QList<qint64>{1, 44}));
        QCOMPARE(changes.count(), 2); // loading, then done
        QCOMPARE(ids(m_local->getCustomers()), (QList<qint64>{1, 44}));
    }

    void createFailuresYieldNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("refused") << 422 << QByteArray(R"({"errors":{"mobile":["required"]}})");
        // Creation accepts 201, as in createOnServer, but not 202, even with a usable contact in
        // the body.
        QTest::newRow("status 202") << 202 << QByteArray(R"({"data":{"id":3}})");
        QTest::newRow("not an object") << 201 << QByteArray(R"({"data":[{"id":3}]})");
    }

    void createFailuresYieldNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        auto customers = service();
        m_server->on("POST", kContacts, [=](const ScriptedServer::Request &) { return ScriptedServer::Reply{status, body, "application/json"}; });
        // A failed creation comes back as an empty optional; an exception would escape the await
        // and fail the test.
        QVERIFY(!test::await(customers->createCustomer(QStringLiteral("F"), QStringLiteral("1"), QString(), std::nullopt)));
        QVERIFY(!customers->isLoading());
        QCOMPARE(ids(customers->customers()), QList<qint64>{1});
        // The walk-in customer is in the offered list but not in the box: a failed creation stores
        // nothing at all, not even that one.
        QVERIFY(m_local->getCustomers().isEmpty());
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestCustomerService)
#include "tst_customerservice.moc"
