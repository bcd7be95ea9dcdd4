// The simulator's OAuth grants, token expiry, bearer checks, permissions, admin key and HTTPS.
#include "simclient.h"
#include "support/backofficesimcerts.h"

using namespace simclient;

// One simulator serves the whole class and is reset before each test. Tests that need other start
// options, or that stop the server, run a simulator of their own and leave the shared one alone.
class TestSimAuth : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<BackOfficeSim> m_sim;

    // This member hides the function of the same name from simclient, so the call inside has to be
    // qualified.
    QString login(const BackOfficeSim::Credentials &who) { return simclient::login(*m_sim, who); }

private slots:
    void initTestCase()
    {
        // Started here and not in a constructor so that a failed start is reported with its
        // reason; QTest then skips the tests that depend on it.
        m_sim = std::make_unique<BackOfficeSim>();
        QVERIFY2(m_sim->isRunning(), qPrintable(m_sim->errorString()));
    }

    // QTest runs this before every data row as well, so settings changed by one row do not reach
    // the next.
    void init() { m_sim->reset(); }

    void passwordGrant_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<int>("status");
        // Compared only when the status is not 200; the rows that succeed leave it empty.
        QTest::addColumn<QString>("error");
        const QString secret = BackOfficeSim::clientSecret();
        QTest::newRow("admin") << "admin" << "admin123" << secret << 200 << "";
        QTest::newRow("cashier") << "cashier" << "cashier123" << secret << 200 << "";
        QTest::newRow("wrong password") << "admin" << "nope" << secret << 400 << "invalid_grant";
        QTest::newRow("unknown user") << "ghost" << "admin123" << secret << 400 << "invalid_grant";
        // The password is sent empty: an account that cannot log in must be refused even when
        // nothing is typed, with the same error as a wrong password.
        QTest::newRow("user without login") << "tunde.waiter" << "" << secret << 400 << "invalid_grant";
        // User and password are right here, so only the client secret can cause the refusal. A bad
        // client is 401, a bad user 400.
        QTest::newRow("wrong client secret") << "admin" << "admin123" << "x" << 401 << "invalid_client";
    }

    void passwordGrant()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, secret);
        QFETCH(int, status);
        QFETCH(QString, error);
        const Answer a = call(m_sim->baseUrl(), "POST", QStringLiteral("/oauth/token"),
                              grantBody(user, password, secret));
        QCOMPARE(a.status, status);
        // Refusals must carry a JSON object too, since both branches below look up members in it.
        QVERIFY(a.json.is_object());
        if (status == 200) {
            QCOMPARE_JSON(a.json["token_type"], "Bearer");
            // The lifetime when no token_ttl has been set; tokensExpire() and
            // shortLivedTokensFromTheCommandLine() change it.
            QCOMPARE_JSON(a.json["expires_in"], 3600);
            QVERIFY(!a.json["access_token"].get<std::string>().empty());
            QVERIFY(!a.json["refresh_token"].get<std::string>().empty());
        } else {
            QCOMPARE_JSON(a.json["error"], error.toStdString());
            QVERIFY(!a.json["message"].get<std::string>().empty());
        }
    }

    void refreshGrantSpendsTheRefreshToken()
    {
        const Answer first = call(m_sim->baseUrl(), "POST", QStringLiteral("/oauth/token"),
                                  grantBody(QStringLiteral("admin"), QStringLiteral("admin123")));
        QCOMPARE(first.status, 200);
        // Kept in a variable because the very same body is sent twice: once to succeed and once to
        // be refused.
        const Json refresh{{"grant_type", "refresh_token"},
                           {"refresh_token", first.json["refresh_token"]},
                           {"client_id", BackOfficeSim::clientId().toStdString()},
                           {"client_secret", BackOfficeSim::clientSecret().toStdString()}};
        const Answer second = call(m_sim->baseUrl(), "POST", QStringLiteral("/oauth/token"), refresh);
        QCOMPARE(second.status, 200);
        // A refresh must hand out a new access token, and the call below shows that the new one
        // really opens the API.
        QVERIFY(second.json["access_token"] != first.json["access_token"]);
        const QString token = QString::fromStdString(second.json["access_token"].get<std::string>());
        QCOMPARE(call(m_sim->baseUrl(), "GET", QStringLiteral("/connector/api/user/loggedin"), {}, token).status, 200);

        // A refresh token works once: a second refresh with it is refused.
        const Answer reused = call(m_sim->baseUrl(), "POST", QStringLiteral("/oauth/token"), refresh);
        // A spent refresh token is answered with 401, unlike the 400 for a wrong password.
        QCOMPARE(reused.status, 401);
        QCOMPARE_JSON(reused.json["message"], "The refresh token is invalid.");
    }

    void tokensExpire()
    {
        // Set before the grant, because the grant's expires_in has to report the new lifetime.
        m_sim->setConfig(Json{{"token_ttl", 45}});
        const Answer grant = call(m_sim->baseUrl(), "POST", QStringLiteral("/oauth/token"),
                                  grantBody(QStringLiteral("cashier"), QStringLiteral("cashier123")));
        QCOMPARE_JSON(grant.json["expires_in"], 45);
        const QString token = QString::fromStdString(grant.json["access_token"].get<std::string>());
        // The token must work first, otherwise the 401 after expireTokens() would prove nothing.
        QCOMPARE(call(m_sim->baseUrl(), "GET", QStringLiteral("/connector/api/tax"), {}, token).status, 200);

        // Ends the lifetime at once, so the test does not have to sit out the 45 seconds.
        m_sim->expireTokens();
        QCOMPARE(call(m_sim->baseUrl(), "GET", QStringLiteral("/connector/api/tax"), {}, token).status, 401);
        // The refresh token outlives the access token.
        const Answer refreshed = call(m_sim->baseUrl(), "POST", QStringLiteral("/oauth/token"),
                                      Json{{"grant_type", "refresh_token"},
                                           {"refresh_token", grant.json["refresh_token"]},
                                           {"client_id", BackOfficeSim::clientId().toStdString()},
                                           {"client_secret", BackOfficeSim::clientSecret().toStdString()}});
        QCOMPARE(refreshed.status, 200);
    }

    void shortLivedTokensFromTheCommandLine()
    {
        // The lifetime is given at start here and not through setConfig(), which takes a separate
        // simulator.
        BackOfficeSim::Options options;
        options.tokenTtl = 1;
        BackOfficeSim sim(options);
        QVERIFY2(sim.isRunning(), qPrintable(sim.errorString()));
        const Answer grant = call(sim.baseUrl(), "POST", QStringLiteral("/oauth/token"),
                                  grantBody(QStringLiteral("admin"), QStringLiteral("admin123")));
        QCOMPARE_JSON(grant.json["expires_in"], 1);
        const QString token = QString::fromStdString(grant.json["access_token"].get<std::string>());
        // Here the token runs out by the clock. The macro repeats the whole request until it
        // answers 401, so a lifetime of 1 second passes soon after it ends and fails only after 5
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(call(sim.baseUrl(), "GET", QStringLiteral("/connector/api/tax"), {}, token).status,
                                  401, 5000);

        // A stopped simulator is a server that is down.
        sim.stop();
        QVERIFY(!sim.isRunning());
        // The error is compared because there is no HTTP status: nothing listens on the port any
        // more.
        QCOMPARE(call(sim.baseUrl(), "GET", QStringLiteral("/connector/api/tax"), {}, token).error,
                 QNetworkReply::ConnectionRefusedError);
    }

    void apiNeedsAValidBearerToken_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("path");
        // The path doubles as the row name, so a failure names the route. Query strings are part
        // of it, which keeps the rows of one verb apart.
        for (const char *path : {"/connector/api/user/loggedin", "/connector/api/business-details",
                                 "/connector/api/business-location", "/connector/api/product?per_page=-1",
                                 "/connector/api/tax", "/connector/api/contactapi?type=customer",
                                 "/connector/api/selling-price-group", "/connector/api/types-of-service",
                                 "/connector/api/user?service_staff=1", "/connector/api/payment-accounts",
                                 "/connector/api/expense-categories", "/connector/api/sell?invoice_no=X"})
            QTest::newRow(path) << QByteArray("GET") << QString::fromLatin1(path);
        for (const char *path : {"/connector/api/sell-sync", "/connector/api/sell-return",
                                 "/connector/api/cash-register", "/connector/api/expense",
                                 "/connector/api/contactapi", "/connector/api/product"})
            QTest::newRow(path) << QByteArray("POST") << QString::fromLatin1(path);
    }

    void apiNeedsAValidBearerToken()
    {
        QFETCH(QByteArray, verb);
        QFETCH(QString, path);
        // A POST sends an empty object, which lacks whatever fields the route wants. The 401 must
        // still come, so the token is checked before the body.
        const Json body = verb == "POST" ? Json::object() : Json();
        // No token is passed, so the request has no Authorization header; the next call sends one
        // with a token that was never issued.
        Answer a = call(m_sim->baseUrl(), verb, path, body);
        QCOMPARE(a.status, 401);
        QCOMPARE_JSON(a.json["message"], "Unauthenticated.");
        a = call(m_sim->baseUrl(), verb, path, body, QStringLiteral("not-a-token"));
        QCOMPARE(a.status, 401);
        // With a token the same route answers (validation errors included), never 401.
        a = call(m_sim->baseUrl(), verb, path, body, login(BackOfficeSim::admin()));
        // Status 0 is ruled out as well, since a request that got no answer would also be "not
        // 401".
        QVERIFY2(a.status != 401 && a.status != 0, a.raw.constData());
    }

    void usersAndPermissions()
    {
        const QString admin = login(BackOfficeSim::admin());
        const QString cashier = login(BackOfficeSim::cashier());
        Answer a = call(m_sim->baseUrl(), "GET", QStringLiteral("/connector/api/user/loggedin"), {}, admin);
        QCOMPARE_JSON(a.json["data"]["username"], "admin");
        QCOMPARE_JSON(a.json["data"]["is_admin"], true);
        // The stored password must not be part of what the API tells about a user.
        QVERIFY(!a.json["data"].contains("password"));
        a = call(m_sim->baseUrl(), "GET", QStringLiteral("/connector/api/user/loggedin"), {}, cashier);
        QCOMPARE_JSON(a.json["data"]["is_admin"], false);
        const Json perms = a.json["data"]["all_permissions"];
        QVERIFY(std::find(perms.begin(), perms.end(), "sell.create") != perms.end());
        // The missing permission is the ground for the 403 below; if the demo cashier were given
        // it, that check would no longer hold.
        QVERIFY(std::find(perms.begin(), perms.end(), "access_sell_return") == perms.end());

        // The server itself refuses a return to a cashier without the permission.
        a = call(m_sim->baseUrl(), "POST", QStringLiteral("/connector/api/sell-return"),
                 Json{{"transaction_id", 1}, {"products", Json::array()}}, cashier);
        // The body has no products, so a 403 and not a validation error shows that the permission
        // is checked first.
        QCOMPARE(a.status, 403);
    }

    void adminApiNeedsTheKey()
    {
        // call() sends no admin key, and the request must be refused for that reason alone.
        const Answer a = call(m_sim->baseUrl(), "GET", QStringLiteral("/__admin/state"));
        QCOMPARE(a.status, 403);
        // Starts as true so that only adminCall() can turn it false. The fault kind sent is one
        // the simulator does not know.
        bool ok = true;
        m_sim->adminCall("POST", QStringLiteral("/__admin/faults"), Json{{"kind", "explode"}, {"path", "/x"}}, &ok);
        QVERIFY(!ok);
    }

    void httpsWithTheTestAuthority()
    {
        // Declared before the simulator, so it is destroyed after it and the certificate files
        // outlast the server that uses them.
        SimCertificates certs;
        QVERIFY2(certs.isValid(), qPrintable(certs.errorString()));
        BackOfficeSim::Options options;
        options.tlsCertificate = certs.serverCertificatePath();
        options.tlsKey = certs.serverKeyPath();
        // Gives the simulator object the authority for its own admin calls, which the last line of
        // this test relies on.
        options.caCertificates = {certs.caCertificate()};
        BackOfficeSim sim(options);
        QVERIFY2(sim.isRunning(), qPrintable(sim.errorString() + sim.serverLog()));
        QCOMPARE(sim.baseUrl().scheme(), QStringLiteral("https"));
        const Json grant = grantBody(QStringLiteral("admin"), QStringLiteral("admin123"));

        // No authority is passed, so the handshake fails before any HTTP is spoken: the status
        // stays 0 and only the error tells why.
        const Answer untrusted = call(sim.baseUrl(), "POST", QStringLiteral("/oauth/token"), grant);
        QCOMPARE(untrusted.status, 0);
        QCOMPARE(untrusted.error, QNetworkReply::SslHandshakeFailedError);

        const Answer trusted = call(sim.baseUrl(), "POST", QStringLiteral("/oauth/token"), grant, {}, 0,
                                    {certs.caCertificate()});
        QCOMPARE(trusted.status, 200);
        const QString token = QString::fromStdString(trusted.json["access_token"].get<std::string>());
        const Answer me = call(sim.baseUrl(), "GET", QStringLiteral("/connector/api/product?per_page=1"), {}, token, 0,
                               {certs.caCertificate()});
        // Addresses inside the JSON must follow the scheme the server runs on, or a client would
        // be sent from HTTPS to plain HTTP for its images.
        QVERIFY2(QString::fromStdString(me.json["data"][0]["image_url"].get<std::string>()).startsWith(QStringLiteral("https://127.0.0.1:")),
                 me.raw.left(300).constData());
        QVERIFY(sim.state().is_object()); // admin calls over HTTPS
    }
};

BRIMTEL_REGISTER_TEST(TestSimAuth)
#include "tst_auth.moc"
