/*
 * Runs logins against a fake back office and checks what login, token refresh, logout and a change
 * of business leave in memory, in storage and in the record boxes. The tests share a temporary
 * folder, a listening server and a fixture holding the services; a new fixture on the same folder
 * plays a restart of the terminal. Time passes by setting the fixture's clock offset, not by
 * waiting. Results are read from the server's request list, the stored JSON, the box contents and
 * captured log text, so the exact wording of messages counts.
 */
#include "auth/authjson.h"
#include "common/apperror.h"
#include "net/httperror.h"
#include "support/coro.h"
#include "support/fakebackoffice.h"
#include "support/logcapture.h"
#include "support/loginfixture.h"
#include "support/scriptedserver.h"
#include "records/storedrecords.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using test::LoginFixture;

namespace {

// A synced sale also gets a server id, an unsynced one has none. The amounts agree with each
// other: 1 x 100 gives the line total and the final total.
Sale saleRecord(const QString &localId, bool synced)
{
    Sale s;
    s.localId = localId;
    s.transactionDate = QDateTime(QDate(2024, 5, 1), QTime(10, 0));
    s.finalTotal = 100;
    s.isSynced = synced;
    if (synced)
        s.serverId = 9;
    SaleItem line;
    line.productId = 1;
    line.quantity = 1;
    line.unitPrice = 100;
    line.lineTotal = 100;
    line.productName = QStringLiteral("Soap");
    s.products = {line};
    return s;
}

// The ids come in the order in which the box returns its values. The tests expect synced-1 before
// unsynced-1 although seedLocalData() writes them the other way round, so they rely on the box's
// order and not on the order of writing.
QStringList saleIds(Box &box)
{
    QStringList ids;
    for (const Sale &s : box.values<Sale>())
        ids.append(s.localId);
    return ids;
}

// Turns the outcome of a task into text, so that one QCOMPARE covers success and failure alike.
// The task is taken by value and moved into the await, so the caller must not use it again. An
// empty error text stays distinct from success, which has its own marker.
QString failureText(QCoro::Task<void> task)
{
    try {
        test::await(std::move(task));
    } catch (const std::exception &e) {
        return errorText(e);
    }
    return QStringLiteral("<no failure>");
}

} // namespace

class TestAuthService : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Members are destroyed in reverse order of declaration, so the fixture goes before the server
    // and the server before the folder, as in cleanup().
    std::unique_ptr<FakeBackOffice> m_office;
    std::unique_ptr<LoginFixture> m_t;
    // Set by the server's handler in loginHoldsUploadsUntilTheBusinessIsKnown(). It keeps just the
    // yes or no of the claim, which the test checks once the login is over.
    bool m_claimDuringLogin = false;

    // Serves both as first start and as restart: folder and server stay, so the new fixture finds
    // what the previous one stored. References into the old fixture are dead afterwards, which is
    // why the tests reach boxes and services through m_t each time.
    void start()
    {
        m_t.reset(); // close the boxes first: a restart reopens them
        // The assignment alone would not do: make_unique would build the new fixture while the old
        // one still had the folder open.
        m_t = std::make_unique<LoginFixture>(m_dir->path(), m_office->baseUrl());
        m_t->settings->setInstallation(m_office->baseUrl(), FakeBackOffice::clientId(), FakeBackOffice::clientSecret());
    }
    // A failed login throws out of the await and so ends the test; tests that expect a failure
    // await through failureText() instead.
    void login(const QString &user, const QString &password)
    {
        test::await(m_t->auth->login(user, password));
    }
    // One request to a protected list, as any service would make it.
    void protectedRequest() { test::await(m_t->api->get(QStringLiteral("/connector/api/tax"))); }
    // Gives one record of each kind the purge tests look at: a product, a customer, a sale still
    // to be uploaded and a sale the server already has. Called before the first login it is data
    // of no known business; called after a login it belongs to that user's business.
    void seedLocalData()
    {
        Product soap;
        soap.id = 5;
        soap.name = QStringLiteral("Soap");
        m_t->box(BoxNames::products).addRecord(soap);
        Contact ada;
        ada.id = 4;
        ada.name = QStringLiteral("Ada");
        m_t->box(BoxNames::customers).putRecord(QStringLiteral("4"), ada);
        m_t->box(BoxNames::sales).putRecord(QStringLiteral("unsynced-1"), saleRecord(QStringLiteral("unsynced-1"), false));
        m_t->box(BoxNames::sales).putRecord(QStringLiteral("synced-1"), saleRecord(QStringLiteral("synced-1"), true));
    }

private slots:
    // Qt Test calls this before each test function and each data row, so no row sees the files or
    // requests of another. The server has to listen before start(), which hands its base URL to
    // the fixture.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_office = std::make_unique<FakeBackOffice>();
        m_office->addDefaultAccounts();
        QVERIFY(m_office->listen());
        start();
    }
    // Takes things down in the reverse order of init(). The folder goes last because QTemporaryDir
    // deletes its directory when destroyed, and the fixture keeps its boxes there.
    void cleanup()
    {
        m_t.reset();
        m_office.reset();
        m_dir.reset();
    }

    void loginStoresTokenUserAndBusiness()
    {
        seedLocalData();
        // Attached before the login, since a spy records just the signals emitted after its
        // construction.
        QSignalSpy changed(m_t->auth.get(), &AuthService::changed);
        login(QStringLiteral("cashier"), QStringLiteral("cashier-pw"));

        QVERIFY(m_t->auth->isAuthenticated());
        QCOMPARE(m_t->auth->user()->username, QStringLiteral("cashier"));
        QCOMPARE(m_t->business->details()->id, std::optional<qint64>(1));
        QCOMPARE(m_t->business->locations().size(), 2);
        QVERIFY(changed.count() >= 2); // the user, then the end of the login

        // The token request has to be the first one of the login. Comparing the dumped text checks
        // the order and the types of the fields as well as their values: client_id goes out as the
        // string "7", not as a number.
        const Json sent = m_office->server().requests().first().json();
        QCOMPARE(QString::fromStdString(sent.dump()),
                 QStringLiteral(R"({"grant_type":"password","client_id":"7","client_secret":"%1","username":"cashier","password":"cashier-pw"})")
                     .arg(FakeBackOffice::clientSecret()));
        QVERIFY(!m_office->server().requests().first().hasHeader("Authorization"));

        // Storage is compared with memory, so a login that updated one of the two and not the
        // other would fail here.
        const AuthToken stored = authTokenFromJson(JsonRead::parseText(*m_t->storage->getTokenData()));
        QCOMPARE(stored.accessToken, m_t->auth->token()->accessToken);
        QCOMPARE(userFromJson(JsonRead::parseText(*m_t->storage->getUserData())), *m_t->auth->user());
        QVERIFY(m_t->storage->getBusinessData());

        // The first business the terminal learns adopts what it holds: nothing is purged.
        QCOMPARE(m_t->box(BoxNames::products).length(), 1);
        QCOMPARE(m_t->box(BoxNames::customers).length(), 1);
        QCOMPARE(saleIds(m_t->box(BoxNames::sales)), (QStringList{QStringLiteral("synced-1"), QStringLiteral("unsynced-1")}));
        QVERIFY(m_t->auth->loginKeptLocalData());
    }

    void loginFailures_data()
    {
        QTest::addColumn<int>("status");      // 0: the server is down
        QTest::addColumn<QByteArray>("body"); // the token answer
        QTest::addColumn<QString>("message");
        // The body holds a complete token, yet the login has to fail: for this row the status
        // decides, not the body. In the rows below, an error object gives its message or, without
        // one, the status; a body that is no JSON object gives a text without the "Login failed: "
        // prefix.
        QTest::newRow("201 refused") << 201 << QByteArray(R"({"access_token":"x","token_type":"Bearer","expires_in":60})")
                                     << "Login failed: 201";
        QTest::newRow("error with message") << 400 << QByteArray(R"({"error":"invalid_grant","message":"The user credentials were incorrect."})")
                                            << "Login failed: The user credentials were incorrect.";
        QTest::newRow("error object without message") << 401 << QByteArray(R"({"error":"invalid_client"})")
                                                      << "Login failed: The server answered with status 401 (Unauthorized)";
        QTest::newRow("error as plain text") << 500 << QByteArray("Server Error")
                                             << "Expected a JSON object as the server's error answer, found a text (status 500)";
        QTest::newRow("error as array") << 422 << QByteArray("[]")
                                        << "Expected a JSON object as the server's error answer, found array (status 422)";
        // With the server down the offline login answers, and it knows nobody yet.
        QTest::newRow("server down") << 0 << QByteArray() << OfflineLogins::wrongCredentialsMessage();
    }
    void loginFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // Status 0 is a marker of this table and not an HTTP status. The fixture is rebuilt on a
        // closed port, so the connection itself fails and there is no answer to read.
        if (status == 0) {
            m_t.reset();
            m_t = std::make_unique<LoginFixture>(m_dir->path(), QStringLiteral("http://127.0.0.1:%1").arg(ScriptedServer::closedPort()));
            m_t->settings->setInstallation(m_office->baseUrl(), FakeBackOffice::clientId(), FakeBackOffice::clientSecret());
        } else {
            // The handler refers to this function's status and body, so the login has to finish
            // before the function returns; failureText() awaits it to the end.
            m_office->server().on("POST", "/oauth/token", [&](const ScriptedServer::Request &) {
                return ScriptedServer::Reply{status, body, "application/json"};
            });
        }
        // Comes after the branches because the first of them replaces the fixture; the records go
        // into the boxes of the one in use.
        seedLocalData();
        QCOMPARE(failureText(m_t->auth->login(QStringLiteral("cashier"), QStringLiteral("wrong"))), message);
        QVERIFY(!m_t->auth->isAuthenticated());
        QVERIFY(!m_t->storage->getTokenData());
        QCOMPARE(m_t->box(BoxNames::products).length(), 1); // nothing purged before the token arrived
    }

    void loginWithoutInstalledClientFails()
    {
        // Uses an empty subfolder and skips start(), which would write an installation. The old
        // fixture may still exist while the new one is built, since the two work on different
        // folders.
        m_t = std::make_unique<LoginFixture>(m_dir->path() + QStringLiteral("/uninstalled"), m_office->baseUrl());
        // The message names the fix.
        QCOMPARE(failureText(m_t->auth->login(QStringLiteral("cashier"), QStringLiteral("cashier-pw"))),
                 QStringLiteral("Login failed: this terminal has no OAuth client set up. Set it up with \"Set up this "
                                "terminal\" on this screen, or \"brimtel-cli setup\"."));
        // The missing client is noticed before a password grant reaches the server.
        QCOMPARE(m_office->passwordGrants(), 0);
    }

    // A token counts as expired once 30 s or less of its life remain. Of 3600 s, 31 s are left
    // after 3569 s, so no refresh comes; after 3571 s just 29 s are left and one comes. A token
    // issued for 30 s is due at once, with no time passed.
    void tokenCountsAsExpired30SecondsEarly_data()
    {
        QTest::addColumn<qint64>("expiresIn");
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<int>("refreshes");
        QTest::newRow("31 s before expiry") << qint64(3600) << qint64(3569) << 0;
        QTest::newRow("29 s before expiry") << qint64(3600) << qint64(3571) << 1;
        QTest::newRow("lifetime of 30 s") << qint64(30) << qint64(0) << 1;
    }
    void tokenCountsAsExpired30SecondsEarly()
    {
        QFETCH(qint64, expiresIn);
        QFETCH(qint64, elapsed);
        QFETCH(int, refreshes);
        // Must come before the login, as the token's lifetime is part of the server's answer to
        // it.
        m_office->setExpiresIn(expiresIn);
        login(QStringLiteral("cashier"), QStringLiteral("cashier-pw"));
        const QString first = m_t->auth->token()->accessToken;
        // The login asks for the business details itself, which can already refresh a 30 s token.
        // Counting from here leaves the refreshes caused by protectedRequest().
        const int before = m_office->refreshGrants(); // a 30 s token is refreshed by every request
        m_t->clockOffsetSecs = elapsed;
        protectedRequest();
        QCOMPARE(m_office->refreshGrants() - before, refreshes);
        // The token has to change exactly when a refresh is expected: the left side is true for 0
        // refreshes and false for 1.
        QCOMPARE(m_t->auth->token()->accessToken == first, refreshes == 0);
        QCOMPARE(m_office->server().requests().last().header("Authorization"), ("Bearer " + m_t->auth->token()->accessToken).toUtf8());
    }

    void concurrentRequestsShareOneRefresh()
    {
        login(QStringLiteral("cashier"), QStringLiteral("cashier-pw"));
        m_t->clockOffsetSecs = 3600; // every request now finds the token expired
        LogCapture log;
        // A QCoro task starts running when it is called, so all 20 requests are under way before
        // the first one is awaited below. Awaiting each inside the first loop would run them one
        // after another and test nothing shared.
        std::vector<QCoro::Task<ApiResponse>> requests;
        for (int i = 0; i < 20; ++i)
            requests.push_back(m_t->api->get(QStringLiteral("/connector/api/tax")));
        for (auto &r : requests)
            QCOMPARE(test::await(std::move(r)).status, 200);

        // One refresh serves all 20 callers: those that come while it runs wait for its result and
        // do not start their own. Each request then carries the same new token, which is also the
        // stored one.
        QCOMPARE(m_office->refreshGrants(), 1);
        QCOMPARE(m_office->protectedRequests(), 20);
        QVERIFY(m_t->auth->isAuthenticated());
        QVERIFY(!log.contains(QStringLiteral("Auto-refresh failed")));
        const QString token = m_t->auth->token()->accessToken;
        // The list also holds the login's own requests, sent with the earlier token, so the check
        // is limited to the path asked for here.
        for (const auto &req : m_office->server().requests()) {
            if (req.path == QLatin1String("/connector/api/tax"))
                QCOMPARE(req.header("Authorization"), ("Bearer " + token).toUtf8());
        }
        QCOMPARE(authTokenFromJson(JsonRead::parseText(*m_t->storage->getTokenData())).accessToken, token);
    }

    // Follows a chain: the token is past its time, the refresh is refused, the service logs itself
    // out, and the waiting request still goes out, without a token, and gets 401. Token and user
    // disappear, while the data of the business has to survive.
    void failedRefreshLogsOutAndKeepsLocalData()
    {
        login(QStringLiteral("cashier"), QStringLiteral("cashier-pw"));
        seedLocalData();
        m_t->storage->saveLocationsData(QStringLiteral("[]"));
        m_office->revokeRefreshTokens();
        m_t->clockOffsetSecs = 3600;
        LogCapture log;
        // Attached after the login, so that the count covers the logout and not the signals of the
        // login.
        QSignalSpy changed(m_t->auth.get(), &AuthService::changed);

        try {
            protectedRequest();
            QFAIL("the request went through");
        } catch (const HttpError &e) {
            QCOMPARE(e.status(), 401); // sent without a token after the logout
        }
        QVERIFY(log.contains(QStringLiteral("Auto-refresh failed: The server answered with status 401")));
        QVERIFY(!m_t->auth->isAuthenticated());
        QVERIFY(!m_t->auth->token() && !m_t->auth->user());
        QVERIFY(changed.count() >= 1);
        QVERIFY(!m_t->storage->getTokenData() && !m_t->storage->getUserData());
        // The business's data stays for the next cashier: details, catalogue, customers, sales.
        QVERIFY(m_t->storage->getBusinessData());
        QVERIFY(m_t->storage->getLocationsData());
        QCOMPARE(m_t->box(BoxNames::products).length(), 1);
        QCOMPARE(m_t->box(BoxNames::customers).length(), 1);
        QCOMPARE(m_t->box(BoxNames::sales).length(), 2);
        // Both sales are still in their own box. Setting sales aside belongs to a change of
        // business, which a logout is not.
        QCOMPARE(m_t->purge->heldSalesCount(), 0);
    }

    // A handover: logout and login of the same business keep everything, across a restart
    // too; the next login reaches the dashboard with no download. Another business purges
    // before its first download.
    void handoverKeepsTheBusinessData_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("same process") << false;
        QTest::newRow("restart between") << true;
    }
    void handoverKeepsTheBusinessData()
    {
        QFETCH(bool, restart);
        login(QStringLiteral("cashier"), QStringLiteral("cashier-pw"));
        seedLocalData();
        // Fills two further boxes, so that their length of 0 after the login of business 2 shows a
        // purge and not a box that was empty all along.
        m_t->box(BoxNames::paymentAccounts).addRecord(PaymentAccount{});
        m_t->box(BoxNames::referenceData).put(QStringLiteral("ref_price_groups"), Value(QStringLiteral("[]")));
        m_t->auth->logout();
        if (restart)
            start();
        // Empties the request list, so that the count of product downloads below covers the second
        // login alone.
        m_office->server().clearRequests();

        login(QStringLiteral("admin"), QStringLiteral("admin-pw")); // another cashier, business 1
        QVERIFY(m_t->auth->loginKeptLocalData());
        QCOMPARE(m_t->box(BoxNames::products).length(), 1);
        QCOMPARE(m_t->box(BoxNames::customers).length(), 1);
        QCOMPARE(m_t->box(BoxNames::paymentAccounts).length(), 1);
        QCOMPARE(m_t->box(BoxNames::referenceData).length(), 1);
        QCOMPARE(saleIds(m_t->box(BoxNames::sales)), (QStringList{QStringLiteral("synced-1"), QStringLiteral("unsynced-1")}));
        QCOMPARE(m_office->server().count("GET", QStringLiteral("/connector/api/product")), 0);

        m_t->auth->logout();
        login(QStringLiteral("other"), QStringLiteral("other-pw")); // business 2
        QVERIFY(!m_t->auth->loginKeptLocalData());
        QCOMPARE(m_t->box(BoxNames::products).length(), 0);
        QCOMPARE(m_t->box(BoxNames::customers).length(), 0);
        QCOMPARE(m_t->box(BoxNames::paymentAccounts).length(), 0);
        QCOMPARE(m_t->box(BoxNames::referenceData).length(), 0);
        QVERIFY(m_t->box(BoxNames::sales).isEmpty()); // the synced one dropped, the other set aside
        QCOMPARE(m_t->purge->heldSalesCount(), 1);
    }

    // While a login waits for its business, no sale of the previous one can be claimed for upload.
    void loginHoldsUploadsUntilTheBusinessIsKnown()
    {
        // The handler runs while login() waits for this very answer, when the token is there but
        // the business is not yet known. It replaces the fake's own answer and therefore has to
        // return a business itself, or the login could not complete.
        m_office->server().on("GET", "/connector/api/business-details", [&](const ScriptedServer::Request &) {
            // Asked during the login: the upload paths must be held here.
            m_claimDuringLogin = bool(m_t->inFlight.claim(QStringLiteral("unsynced-1")));
            return ScriptedServer::Reply::json(200, Json{{"data", Json{{"id", 1}, {"name", "Shop"}}}});
        });
        login(QStringLiteral("cashier"), QStringLiteral("cashier-pw"));
        QVERIFY(!m_claimDuringLogin);
        // No sale with this id was stored: claim() goes by the id alone and does not look into the
        // sales box.
        QVERIFY(m_t->inFlight.claim(QStringLiteral("unsynced-1"))); // and released after it
    }

    // An admin is granted every name, even one that is in no list. Another user needs an exact
    // match, upper and lower case included, and with nobody logged in the answer is no.
    void permissions_data()
    {
        QTest::addColumn<QString>("user"); // empty: nobody logged in
        QTest::addColumn<QString>("permission");
        QTest::addColumn<bool>("granted");
        QTest::newRow("admin, unlisted name") << "admin" << "anything.at_all" << true;
        QTest::newRow("listed") << "cashier" << "sell.create" << true;
        QTest::newRow("not listed") << "cashier" << "sell.delete" << false;
        QTest::newRow("case matters") << "cashier" << "Sell.Create" << false;
        QTest::newRow("no user") << "" << "sell.create" << false;
    }
    void permissions()
    {
        QFETCH(QString, user);
        QFETCH(QString, permission);
        QFETCH(bool, granted);
        // The default accounts use their name plus "-pw" as password, so admin logs in with
        // admin-pw. The row with the empty name skips the login and asks a service without a user.
        if (!user.isEmpty())
            login(user, user + QStringLiteral("-pw"));
        QCOMPARE(m_t->auth->hasPermission(permission), granted);
    }

    void initWithStoredLoginWhileServerIsDown_data()
    {
        QTest::addColumn<bool>("businessStored");
        QTest::newRow("business details stored") << true;
        QTest::newRow("no business details") << false;
    }
    // A terminal starts with a stored login and no server. The stored user is enough to go on if
    // business details are stored too; without them init() gives the login up and removes the
    // token.
    void initWithStoredLoginWhileServerIsDown()
    {
        QFETCH(bool, businessStored);
        login(QStringLiteral("cashier"), QStringLiteral("cashier-pw"));
        // Removes the entry under its raw key after the login has written it, which leaves a token
        // and a user but no business.
        if (!businessStored)
            m_t->settingsStore.remove(QStringLiteral("business_details_data"));
        const QString folder = m_dir->path();
        m_t.reset();
        // Does the restart by hand, because start() would connect to the running server. The same
        // folder brings the stored login along.
        m_t = std::make_unique<LoginFixture>(folder, QStringLiteral("http://127.0.0.1:%1").arg(ScriptedServer::closedPort()));

        LogCapture log;
        test::await(m_t->auth->init());
        QVERIFY(log.contains(QStringLiteral("AuthService: Failed to fetch current user: ")));
        QVERIFY(log.contains(QStringLiteral("Failed to fetch business details: ")));
        QCOMPARE(m_t->auth->isAuthenticated(), businessStored);
        // Both fetches fail in both rows. This third message appears just when there are no stored
        // details to fall back on.
        QCOMPARE(log.contains(QStringLiteral("AuthService: Failed to initialize/fetch details: ")), !businessStored);
        if (businessStored) {
            QCOMPARE(m_t->auth->user()->username, QStringLiteral("cashier")); // restored from storage
            QVERIFY(m_t->storage->getTokenData());
        } else {
            QVERIFY(!m_t->storage->getTokenData());
        }
    }

    void brokenStoredLoginLogsOut()
    {
        // The stored token lacks expires_in, so init() fails while parsing and sends no request,
        // as the count of 0 at the end shows. It logs the failure and does not throw, and it
        // removes the broken token, so the next start does not meet it again.
        m_t->storage->saveTokenData(QStringLiteral(R"({"access_token": "a", "token_type": "Bearer"})"));
        LogCapture log;
        test::await(m_t->auth->init());
        QVERIFY(log.contains(QStringLiteral(R"(AuthService: Failed to initialize/fetch details: Expected an integer for "expires_in", found nothing)")));
        QVERIFY(!m_t->auth->isAuthenticated());
        QVERIFY(!m_t->storage->getTokenData());
        QCOMPARE(m_office->server().requests().size(), 0);
    }

    void logoutKeepsRememberMe()
    {
        login(QStringLiteral("cashier"), QStringLiteral("cashier-pw"));
        test::await(m_t->storage->saveRememberMe(true, QStringLiteral("cashier"), QStringLiteral("cashier-pw")));
        m_t->auth->logout();
        QVERIFY(m_t->storage->getRememberMeEnabled());
        QCOMPARE(m_t->storage->getRememberedUsername(), std::optional<QString>(QStringLiteral("cashier")));
        QCOMPARE(test::await(m_t->storage->getRememberedPassword()), std::optional<QString>(QStringLiteral("cashier-pw")));
        QVERIFY(m_t->business->details()); // kept in memory for the next login's business check
    }

    void logoutDuringRefreshStaysLoggedOut()
    {
        login(QStringLiteral("cashier"), QStringLiteral("cashier-pw"));
        m_t->clockOffsetSecs = 3600;
        auto pending = m_t->auth->getValidAccessToken(); // the refresh is now in flight
        m_t->auth->logout();
        // The server would grant this refresh. Its late answer has to be dropped, or it would
        // store a token and bring the session back after the logout. The waiting caller gets an
        // empty result and no exception.
        QCOMPARE(test::await(std::move(pending)), std::nullopt);
        QVERIFY(!m_t->auth->isAuthenticated());
        QVERIFY(!m_t->auth->token());
        QVERIFY(!m_t->storage->getTokenData());
    }

    // Two changes of business in a row. Login to 2 drops synced-1 and holds unsynced-1 for 1. Then
    // unsynced-2 is made for 2; the login to 1 holds it for 2 and puts unsynced-1 back. The sales
    // box thus contains sales of one business at a time, and no unsynced sale is lost.
    void businessChangeKeepsUnsyncedSalesAside()
    {
        login(QStringLiteral("cashier"), QStringLiteral("cashier-pw")); // business 1
        seedLocalData();
        m_t->auth->logout();
        start(); // a restart between the logout and the next login

        LogCapture log;
        login(QStringLiteral("other"), QStringLiteral("other-pw")); // business 2
        QVERIFY(m_t->box(BoxNames::sales).isEmpty()); // nothing of business 1 can be uploaded here
        QCOMPARE(m_t->purge->salesBusinessId(), std::optional<qint64>(2));
        auto held = m_t->purge->heldSales();
        QCOMPARE(held.size(), 1);
        // Each held entry pairs the id of the business the sale was made for with the sale itself.
        QCOMPARE(held.first().first, 1);
        QCOMPARE(held.first().second.localId, QStringLiteral("unsynced-1"));

        // A sale made for business 2, then the user of business 1 logs in again.
        m_t->box(BoxNames::sales).putRecord(QStringLiteral("unsynced-2"), saleRecord(QStringLiteral("unsynced-2"), false));
        m_t->auth->logout();
        login(QStringLiteral("cashier"), QStringLiteral("cashier-pw"));
        QCOMPARE(saleIds(m_t->box(BoxNames::sales)), QStringList{QStringLiteral("unsynced-1")});
        held = m_t->purge->heldSales();
        QCOMPARE(held.size(), 1);
        QCOMPARE(held.first().first, 2);
    }

    void businessCheckWhileLoggedIn()
    {
        login(QStringLiteral("cashier"), QStringLiteral("cashier-pw"));
        seedLocalData();
        LogCapture log;

        test::await(m_t->business->fetchBusinessDetails()); // same business: nothing happens
        QVERIFY(!log.contains(QStringLiteral("mismatch")));
        QCOMPARE(m_t->box(BoxNames::products).length(), 1);

        // Moves the account on the server while the session goes on, so the next fetch answers
        // with business 2. Comparing 1 with 1 above changed nothing; 1 against 2 purges without a
        // new login.
        m_office->moveUser(QStringLiteral("cashier"), 2);
        test::await(m_t->business->fetchBusinessDetails());
        QVERIFY(log.contains(QStringLiteral("BusinessService: Business ID mismatch detected! Purging local data.")));
        QCOMPARE(m_t->business->details()->id, std::optional<qint64>(2));
        QCOMPARE(m_t->box(BoxNames::products).length(), 0);
        QCOMPARE(m_t->box(BoxNames::customers).length(), 0);
        QVERIFY(m_t->box(BoxNames::sales).isEmpty());
        QCOMPARE(m_t->purge->heldSales().size(), 1);
        // The sale is filed under 1, the business it was made for, and not under the business just
        // fetched.
        QCOMPARE(m_t->purge->heldSales().first().first, 1);
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestAuthService)
#include "tst_authservice.moc"
