// The back-office simulator as other tests rely on it: token grants and expiry, bearer checks,
// sales recorded exactly once with line ids, faults injected and cleared, HTTPS with a test CA.
#include "support/backofficesim.h"
#include "support/backofficesimcerts.h"

#include <QEventLoop>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using Json = nlohmann::ordered_json;

// QCOMPARE cannot take JSON values; this compares them and prints both on a mismatch.
#define QCOMPARE_JSON(actual, expected)                                                            \
    do {                                                                                           \
        const Json actual_ = (actual);                                                             \
        const Json expected_ = (expected);                                                         \
        QVERIFY2(actual_ == expected_, qPrintable(QString::fromStdString(                          \
                                           actual_.dump() + " != " + expected_.dump())));         \
    } while (false)

namespace {

// What one HTTP exchange left behind, copied out of the reply so that it outlives it. The fields
// are filled even when the exchange fails: a refused connection or a timeout leaves status at 0,
// raw empty and json discarded, and then error tells the cases apart.
struct Answer
{
    int status = 0; // 0: no HTTP answer
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray raw;
    // The parse reports bad input by a discarded value, not by an exception, and an empty body
    // counts as bad input too. Tests therefore ask is_discarded() or is_object() where the answer
    // may not be JSON.
    Json json; // discarded when the body is not JSON
};

// One request, waited for on a local loop (test code).
Answer call(const QUrl &base, const QByteArray &verb, const QString &pathAndQuery,
            const Json &body = Json(), const QString &token = {}, int timeoutMs = 0,
            const QList<QSslCertificate> &trusted = {})
{
    // The manager lives for this call alone, so no kept-alive connection or TLS session carries
    // over to the next one. That matters where a test stops the server, or tries the same HTTPS
    // address first without and then with the test authority.
    QNetworkAccessManager manager;
    QNetworkRequest request(base.resolved(QUrl(pathAndQuery)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    if (timeoutMs > 0)
        request.setTransferTimeout(timeoutMs);
    if (!trusted.isEmpty()) {
        // This works on a copy of the default configuration and hands it to this request alone.
        // Installing it as the default would make later requests trust the test authority as well,
        // and the untrusted case could no longer be tested.
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(trusted);
        request.setSslConfiguration(ssl);
    }
    const QByteArray payload = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    QNetworkReply *reply = manager.sendCustomRequest(request, verb, payload);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Answer a;
    // Without an HTTP answer the attribute is an invalid QVariant, and toInt() turns that into 0.
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.error = reply->error();
    // A reply aborted by the transfer timeout is already closed, and reading a closed device gives
    // nothing but a warning.
    if (reply->isOpen())
        a.raw = reply->readAll();
    a.json = Json::parse(a.raw.constBegin(), a.raw.constEnd(), nullptr, false);
    // The reply is a child of the manager, so it has to go before the manager does at the end of
    // the scope. A plain delete is enough because the loop has returned and no signal of the reply
    // is being handled any more.
    delete reply;
    return a;
}

// Body of a password grant. The secret can be replaced so that a test can present the right user
// with the wrong client; by default it is the one the simulator expects.
Json grantBody(const QString &user, const QString &password,
                   const QString &secret = BackOfficeSim::clientSecret())
{
    return Json{{"grant_type", "password"},
                {"client_id", BackOfficeSim::clientId().toStdString()},
                {"client_secret", secret.toStdString()},
                {"username", user.toStdString()},
                {"password", password.toStdString()}};
}

// A sale as the terminal uploads it, for one product of the demo shop.
Json saleFor(const Json &product, const QString &offlineId, int quantity = 2)
{
    const Json &v = product["variations"][0];
    const double price = std::stod(v["sell_price_inc_tax"].get<std::string>());
    // The inner lists are wrapped in Json::array() because nlohmann's brace syntax guesses between
    // array and object. A list of pairs that start with a string becomes an object, so a
    // one-element array is spelled out to leave no doubt.
    return Json{{"products",
                 Json::array({Json{{"product_id", product["id"]},
                                   {"quantity", quantity},
                                   {"unit_price", price},
                                   {"line_total", price * quantity},
                                   {"item_tax", 0.0},
                                   {"tax_id", nullptr},
                                   {"line_discount_type", nullptr},
                                   {"line_discount_amount", 0.0},
                                   {"variation_id", v["id"]},
                                   {"unit_short_name", nullptr},
                                   {"transaction_sell_lines_id", nullptr}}})},
                {"final_total", price * quantity},
                {"transaction_date", "2024-05-01T14:03:09.120"},
                {"offline_id", offlineId.toStdString()},
                {"contact_id", nullptr},
                {"status", "final"},
                {"payment_status", "paid"},
                {"payments", Json::array({Json{{"method", "cash"}, {"amount", price * quantity}}})},
                {"location_id", 1}};
}

// Stock of one variation at one location. Quantities arrive as text and are converted here. A
// location without an entry counts as 0, so "not stocked there" and "sold out there" look the same
// to callers.
double qtyAt(const Json &variation, int location)
{
    for (const Json &d : variation["variation_location_details"])
        if (d["location_id"] == location)
            return std::stod(d["qty_available"].get<std::string>());
    return 0;
}

} // namespace

// The tests share one simulator, started once and reset before each test function and each data
// row. Tests that need start-up options, such as a token lifetime, a data file or TLS, build their
// own local instance and leave the shared one alone.
class TestBackOfficeSim : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<BackOfficeSim> m_sim;

    // Gets an access token through the real grant route. A refused grant gives an empty string,
    // which call() then sends as no Authorization header, so a failed login shows up in the
    // calling test as a 401.
    QString login(const BackOfficeSim::Credentials &who)
    {
        const Answer a = call(m_sim->baseUrl(), "POST", QStringLiteral("/oauth/token"),
                              grantBody(who.username, who.password));
        if (a.status != 200)
            return {};
        return QString::fromStdString(a.json["access_token"].get<std::string>());
    }

    // The first demo product of the wanted type that has stock at location 1 and one variation.
    Json stockedProduct(const QString &token, const char *type)
    {
        const Answer list = call(m_sim->baseUrl(), "GET", QStringLiteral("/connector/api/product?per_page=-1"), {}, token);
        for (const Json &p : list.json["data"])
            if (p["type"] == type && p.contains("variations") && !p["variations"].empty()
                && qtyAt(p["variations"][0], 1) >= 5)
                return p;
        return Json();
    }

private slots:
    // A failure here makes QtTest skip the test functions, so they can use m_sim without checking
    // that it exists or runs.
    void initTestCase()
    {
        m_sim = std::make_unique<BackOfficeSim>();
        QVERIFY2(m_sim->isRunning(), qPrintable(m_sim->errorString()));
    }

    // Many tests count records absolutely, for example one sale, one return or one active fault.
    // They hold only if nothing is left over from the test or data row before.
    void init() { m_sim->reset(); }

    // A wrong password, an unknown user and a user who has no login get the same 400 and error
    // code, so the answer does not tell which it was. A wrong client secret is a different case
    // with 401, even though the user and password in that row are right.
    void passwordGrant_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        const QString secret = BackOfficeSim::clientSecret();
        QTest::newRow("admin") << "admin" << "admin123" << secret << 200 << "";
        QTest::newRow("cashier") << "cashier" << "cashier123" << secret << 200 << "";
        QTest::newRow("wrong password") << "admin" << "nope" << secret << 400 << "invalid_grant";
        QTest::newRow("unknown user") << "ghost" << "admin123" << secret << 400 << "invalid_grant";
        QTest::newRow("user without login") << "tunde.waiter" << "" << secret << 400 << "invalid_grant";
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
        QVERIFY(a.json.is_object());
        // The rows with status 200 leave the error column empty and are checked for the token
        // fields instead. The lifetime of 3600 seconds is what the shared simulator hands out when
        // no test has configured another.
        if (status == 200) {
            QCOMPARE_JSON(a.json["token_type"], "Bearer");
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
        // The same body is sent twice below. The first use must succeed and the second must fail,
        // so the difference can come only from the token having been spent.
        const Json refresh{{"grant_type", "refresh_token"},
                           {"refresh_token", first.json["refresh_token"]},
                           {"client_id", BackOfficeSim::clientId().toStdString()},
                           {"client_secret", BackOfficeSim::clientSecret().toStdString()}};
        const Answer second = call(m_sim->baseUrl(), "POST", QStringLiteral("/oauth/token"), refresh);
        QCOMPARE(second.status, 200);
        QVERIFY(second.json["access_token"] != first.json["access_token"]);
        // A new token string proves little by itself, so it is used once on a protected route to
        // show that the server accepts it.
        const QString token = QString::fromStdString(second.json["access_token"].get<std::string>());
        QCOMPARE(call(m_sim->baseUrl(), "GET", QStringLiteral("/connector/api/user/loggedin"), {}, token).status, 200);

        // A refresh token works once: a second refresh with it is refused.
        const Answer reused = call(m_sim->baseUrl(), "POST", QStringLiteral("/oauth/token"), refresh);
        // A spent refresh token is refused with 401, unlike the 400 that a wrong password gets on
        // the same route.
        QCOMPARE(reused.status, 401);
        QCOMPARE_JSON(reused.json["message"], "The refresh token is invalid.");
    }

    void tokensExpire()
    {
        // This has to come before the grant, because the lifetime is checked in the grant's own
        // answer: expires_in must be 45 and not 3600.
        m_sim->setConfig(Json{{"token_ttl", 45}});
        const Answer grant = call(m_sim->baseUrl(), "POST", QStringLiteral("/oauth/token"),
                                  grantBody(QStringLiteral("cashier"), QStringLiteral("cashier123")));
        QCOMPARE_JSON(grant.json["expires_in"], 45);
        const QString token = QString::fromStdString(grant.json["access_token"].get<std::string>());
        QCOMPARE(call(m_sim->baseUrl(), "GET", QStringLiteral("/connector/api/tax"), {}, token).status, 200);

        // A token good for 45 seconds would not run out during the test, so it is made to expire
        // at once. The route is called before and after with the same token, which shows that the
        // expiry and nothing else causes the 401.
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
        // The lifetime comes from the start-up options here, not from setConfig(), so this test
        // needs an instance of its own. The token is left to run out by real time.
        BackOfficeSim::Options options;
        options.tokenTtl = 1;
        BackOfficeSim sim(options);
        QVERIFY2(sim.isRunning(), qPrintable(sim.errorString()));
        const Answer grant = call(sim.baseUrl(), "POST", QStringLiteral("/oauth/token"),
                                  grantBody(QStringLiteral("admin"), QStringLiteral("admin123")));
        QCOMPARE_JSON(grant.json["expires_in"], 1);
        const QString token = QString::fromStdString(grant.json["access_token"].get<std::string>());
        // The macro evaluates its first argument again on every try, so each try is a fresh
        // request. It ends as soon as one gets a 401 and fails if that has not happened after 5
        // seconds, which leaves ample room for a lifetime of 1 second.
        QTRY_COMPARE_WITH_TIMEOUT(call(sim.baseUrl(), "GET", QStringLiteral("/connector/api/tax"), {}, token).status,
                                  401, 5000);

        // A stopped simulator is a server that is down.
        sim.stop();
        // baseUrl() is still used after the stop and must keep naming the old address. Nothing
        // listens there any more, hence a refused connection and not a timeout.
        QVERIFY(!sim.isRunning());
        QCOMPARE(call(sim.baseUrl(), "GET", QStringLiteral("/connector/api/tax"), {}, token).error,
                 QNetworkReply::ConnectionRefusedError);
    }

    // The path doubles as the row name, so a route listed for both verbs needs different text in
    // each list. Contacts and products manage this through the query string of their GET form.
    void apiNeedsAValidBearerToken_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("path");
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
        // The POST routes get an empty object, which is valid JSON without any of the required
        // members. That is enough here, since the missing or bad token must be noticed before the
        // content matters.
        const Json body = verb == "POST" ? Json::object() : Json();
        Answer a = call(m_sim->baseUrl(), verb, path, body);
        QCOMPARE(a.status, 401);
        QCOMPARE_JSON(a.json["message"], "Unauthenticated.");
        a = call(m_sim->baseUrl(), verb, path, body, QStringLiteral("not-a-token"));
        QCOMPARE(a.status, 401);
        // With a token the same route answers (validation errors included), never 401.
        a = call(m_sim->baseUrl(), verb, path, body, login(BackOfficeSim::admin()));
        // Status 0 is excluded as well, because a connection that broke would otherwise pass as
        // "not 401".
        QVERIFY2(a.status != 401 && a.status != 0, a.raw.constData());
    }

    void usersAndPermissions()
    {
        const QString admin = login(BackOfficeSim::admin());
        const QString cashier = login(BackOfficeSim::cashier());
        Answer a = call(m_sim->baseUrl(), "GET", QStringLiteral("/connector/api/user/loggedin"), {}, admin);
        QCOMPARE_JSON(a.json["data"]["username"], "admin");
        QCOMPARE_JSON(a.json["data"]["is_admin"], true);
        // The user record sent to terminals must not carry the password.
        QVERIFY(!a.json["data"].contains("password"));
        a = call(m_sim->baseUrl(), "GET", QStringLiteral("/connector/api/user/loggedin"), {}, cashier);
        QCOMPARE_JSON(a.json["data"]["is_admin"], false);
        const Json perms = a.json["data"]["all_permissions"];
        QVERIFY(std::find(perms.begin(), perms.end(), "sell.create") != perms.end());
        QVERIFY(std::find(perms.begin(), perms.end(), "access_sell_return") == perms.end());

        // The server itself refuses a return to a cashier without the permission.
        a = call(m_sim->baseUrl(), "POST", QStringLiteral("/connector/api/sell-return"),
                 Json{{"transaction_id", 1}, {"products", Json::array()}}, cashier);
        // The expected answer is 403, not the 422 that a return gets for bad content. With an
        // empty product list this shows that the permission decides before the content is looked
        // at.
        QCOMPARE(a.status, 403);
    }

    void saleIsRecordedOnceWithLineIds()
    {
        const QString token = login(BackOfficeSim::cashier());
        const Json product = stockedProduct(token, "variable");
        QVERIFY(product.is_object());
        // Read before the upload, as the stock check further down compares against it.
        const double before = qtyAt(product["variations"][0], 1);
        const QString offlineId = QStringLiteral("7f3a9c2e-1b4d-4e8f-9a6b-0c1d2e3f4a5b");
        // The same object is uploaded twice, with the same offline id. That id lets the server see
        // the second upload as a repeat of the first.
        const Json sale = saleFor(product, offlineId);

        const Answer first = call(m_sim->baseUrl(), "POST", QStringLiteral("/connector/api/sell-sync"),
                                  Json{{"sells", Json::array({sale})}}, token);
        QCOMPARE(first.status, 200);
        QCOMPARE_JSON(first.json["success"], true);
        // The first answer is the reference for the rest of the test: the repeat and the lookup by
        // invoice number must both give the ids found here.
        const Json tx = first.json["data"][0];
        QCOMPARE_JSON(tx["offline_id"], offlineId.toStdString());
        QVERIFY(tx["id"].is_number_integer());
        QCOMPARE(tx["sell_lines"].size(), 1u);
        QVERIFY(tx["sell_lines"][0]["id"].is_number_integer());
        QCOMPARE_JSON(tx["sell_lines"][0]["variation_id"], sale["products"][0]["variation_id"]);
        // Money as the server writes it: text with four decimals.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d{4}$"))
                    .match(QString::fromStdString(tx["final_total"].get<std::string>())).hasMatch());

        // Sent again (the answer was lost): counted, answered with the same transaction.
        const Answer again = call(m_sim->baseUrl(), "POST", QStringLiteral("/connector/api/sell-sync"),
                                  Json{{"sells", Json::array({sale})}}, token);
        QCOMPARE_JSON(again.json["data"][0]["id"], tx["id"]);
        QCOMPARE_JSON(again.json["data"][0]["sell_lines"][0]["id"], tx["sell_lines"][0]["id"]);
        // Arrivals and records are counted apart. Two uploads give a receive count of 2, while the
        // list of sales stays at one entry.
        QCOMPARE(m_sim->receiveCount(offlineId), 2);
        const Json state = m_sim->state();
        QCOMPARE(state["sales"].size(), 1u);
        QCOMPARE_JSON(state["sales"][0]["receive_count"], 2);

        // Stock went down once, at the sale's location.
        const Answer one = call(m_sim->baseUrl(), "GET",
                                QStringLiteral("/connector/api/product/%1").arg(product["id"].get<qint64>()), {}, token);
        // saleFor() sells 2 by default at location 1. Had the repeat been booked as well, the
        // stock would be down by 4.
        QCOMPARE(qtyAt(one.json["data"][0]["variations"][0], 1), before - 2);

        // Looked up by invoice number: the lines carry the server's line ids.
        const QString invoice = offlineId.left(8).toUpper();
        const Answer found = call(m_sim->baseUrl(), "GET",
                                  QStringLiteral("/connector/api/sell?invoice_no=%1").arg(invoice), {}, token);
        QCOMPARE(found.status, 200);
        QCOMPARE(found.json["data"].size(), 1u);
        // The lookup has a shape of its own. The line id appears under "transaction_sell_lines_id"
        // in "products" and also as "id" in "sell_lines", and final_total is a number here
        // although the upload's answer gives it as text.
        QCOMPARE_JSON(found.json["data"][0]["products"][0]["transaction_sell_lines_id"], tx["sell_lines"][0]["id"]);
        QVERIFY(found.json["data"][0]["final_total"].is_number());
        QCOMPARE_JSON(found.json["data"][0]["sell_lines"][0]["id"], tx["sell_lines"][0]["id"]);
    }

    // Each row spoils one member of an otherwise good sale line, so the refusal can be traced to
    // that member. The message column holds a part of the expected text, not necessarily all of
    // it.
    void saleRefused_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown product") << "product_id" << "999999" << "Product 999999 not found.";
        QTest::newRow("foreign variation") << "variation_id" << "999999" << "does not belong";
        QTest::newRow("zero quantity") << "quantity" << "0" << "quantity above 0";
    }

    void saleRefused()
    {
        QFETCH(QString, member);
        QFETCH(QString, value);
        QFETCH(QString, message);
        const QString token = login(BackOfficeSim::admin());
        Json sale = saleFor(stockedProduct(token, "single"), QStringLiteral("refused-1"));
        // The member has to be one that saleFor() writes, because this operator[] would quietly
        // add an unknown name. The value goes in as a number, the type that ids and quantities
        // have in a sale.
        sale["products"][0][member.toStdString()] = value.toLongLong();
        const Answer a = call(m_sim->baseUrl(), "POST", QStringLiteral("/connector/api/sell-sync"),
                              Json{{"sells", Json::array({sale})}}, token);
        // A refused sale is still answered with HTTP 200. The refusal is in the body, as success
        // false, a message and an empty data list, so a client that looks at the status alone
        // would take it for a success.
        QCOMPARE(a.status, 200);
        QCOMPARE_JSON(a.json["success"], false);
        QVERIFY2(QString::fromStdString(a.json["msg"].get<std::string>()).contains(message), a.raw.constData());
        QVERIFY(a.json["data"].empty());
        QVERIFY(m_sim->state()["sales"].empty());
        // The arrival is counted even though no sale was recorded, so receiveCount() says what
        // reached the server and not what it accepted.
        QCOMPARE(m_sim->receiveCount(QStringLiteral("refused-1")), 1);
    }

    void returnsAreCheckedAgainstTheSale()
    {
        const QString token = login(BackOfficeSim::admin());
        const Json product = stockedProduct(token, "single");
        const Answer sold = call(m_sim->baseUrl(), "POST", QStringLiteral("/connector/api/sell-sync"),
                                 Json{{"sells", Json::array({saleFor(product, QStringLiteral("ret-1"), 3)})}}, token);
        const Json tx = sold.json["data"][0];
        // Sends a return for one line of the sale above. The line id is passed as JSON so that a
        // test can also send null, and the answer is handed back so that each call can expect a
        // different status.
        auto giveBack = [&](Json lineId, int qty) {
            return call(m_sim->baseUrl(), "POST", QStringLiteral("/connector/api/sell-return"),
                        Json{{"transaction_id", tx["id"]},
                             {"products", Json::array({Json{{"sell_line_id", lineId}, {"quantity", qty},
                                                            {"unit_price_inc_tax", 100.0}}})}},
                        token);
        };
        // Three were sold. Taking back 2 leaves 1, so a second return of 2 would make 4 and is
        // refused. The server has to add up earlier returns for this, since 2 alone would still be
        // within the 3 sold.
        QCOMPARE_JSON(giveBack(tx["sell_lines"][0]["id"], 2).status, 200);
        QCOMPARE_JSON(giveBack(tx["sell_lines"][0]["id"], 2).status, 422); // only one left
        QCOMPARE(giveBack(nullptr, 1).status, 422);                   // a line without a server id
        const Json returns = m_sim->state()["returns"];
        // The two refused returns must leave nothing behind.
        QCOMPARE(returns.size(), 1u);
        QCOMPARE_JSON(returns[0]["transaction_id"], tx["id"]);
    }

    void recordsRegistersExpensesCustomersAndProducts()
    {
        const QString token = login(BackOfficeSim::admin());
        const QUrl base = m_sim->baseUrl();
        // The sale comes first because the register report below has to name a transaction id that
        // the server knows.
        const Answer sold = call(base, "POST", QStringLiteral("/connector/api/sell-sync"),
                                 Json{{"sells", Json::array({saleFor(stockedProduct(token, "single"), QStringLiteral("reg-sale"))})}},
                                 token);
        const Json saleId = sold.json["data"][0]["id"];

        // The transaction ids travel as one comma-separated text, here the real sale id followed
        // by 999999. An id the server does not know does not get the report refused: it is
        // accepted with 201 and the id is noted separately, as the state check at the end shows.
        const Answer reg = call(base, "POST", QStringLiteral("/connector/api/cash-register"),
                                Json{{"location_id", 1}, {"created_at", "2024-05-01 08:00:00"},
                                     {"closed_at", "2024-05-01 18:00:00"}, {"initial_amount", 5000.0},
                                     {"closing_amount", 12000.0}, {"status", "close"}, {"total_card_slips", 0},
                                     {"total_cheques", 0}, {"closing_note", "Closed manually via Desktop POS offline sync"},
                                     {"transaction_ids", std::to_string(saleId.get<qint64>()) + ",999999"}},
                                token);
        QCOMPARE(reg.status, 201);
        QCOMPARE_JSON(reg.json["data"]["closing_amount"], "12000.0000");
        QCOMPARE(call(base, "POST", QStringLiteral("/connector/api/cash-register"),
                      Json{{"location_id", 9}, {"created_at", "x"}}, token).status, 422);

        // The amounts agree with each other: 92.5 before tax and 7.5 tax make the 100.0 total, and
        // the cash payment covers it. The payment is in "payment" while "payments" is empty, and
        // the state check below reads it back from "payment".
        const Json expense{{"offline_id", "exp-1"}, {"location_id", 1}, {"expense_category_id", 1},
                           {"expense_sub_category_id", 6}, {"final_total", 100.0}, {"total_before_tax", 92.5},
                           {"transaction_date", "2024-05-01T09:30:00.000"}, {"tax_id", 1}, {"tax_amount", 7.5},
                           {"type", "expense"}, {"status", "final"}, {"payment_status", "due"},
                           {"payments", Json::array()},
                           {"payment", Json::array({Json{{"method", "cash"}, {"amount", 100.0}, {"note", ""}}})}};
        const Answer spent = call(base, "POST", QStringLiteral("/connector/api/expense"), expense, token);
        QCOMPARE(spent.status, 201);
        // The repeat carries the same offline id and gets 201 again, so the sender cannot tell it
        // from the first. The state shows one expense with a receive count of 2.
        QCOMPARE(call(base, "POST", QStringLiteral("/connector/api/expense"), expense, token).status, 201);

        const Answer customer = call(base, "POST", QStringLiteral("/connector/api/contactapi"),
                                     Json{{"type", "customer"}, {"first_name", "Ada Lovelace"},
                                          {"mobile", "08030000000"}, {"credit_limit", 20000.0}},
                                     token);
        QCOMPARE(customer.status, 201);
        QCOMPARE_JSON(customer.json["data"]["credit_limit"], "20000.0000");
        // A customer without a phone number is refused, and the later count of one customer shows
        // that it was not stored.
        QCOMPARE(call(base, "POST", QStringLiteral("/connector/api/contactapi"),
                      Json{{"type", "customer"}, {"first_name", "No Phone"}}, token).status, 422);

        // The product is sent flat, without variations. The server builds one from the prices, and
        // the answer gives its price as text with four decimals.
        const Answer product = call(base, "POST", QStringLiteral("/connector/api/product"),
                                    Json{{"name", "Gift Wrap"}, {"type", "single"}, {"default_sell_price", 250.0},
                                         {"sell_price_inc_tax", 250.0}},
                                    token);
        QCOMPARE(product.status, 201);
        QCOMPARE_JSON(product.json["data"]["variations"][0]["sell_price_inc_tax"], "250.0000");

        // Created records show in the lists the terminals download next.
        const Answer customers = call(base, "GET", QStringLiteral("/connector/api/contactapi?type=customer"), {}, token);
        // New records go to the end of the list, so back() finds them without searching through
        // the demo data.
        QCOMPARE_JSON(customers.json["data"].back()["id"], customer.json["data"]["id"]);
        const Answer products = call(base, "GET", QStringLiteral("/connector/api/product?per_page=-1"), {}, token);
        QCOMPARE_JSON(products.json["data"].back()["name"], "Gift Wrap");

        const Json state = m_sim->state();
        QCOMPARE(state["registers"].size(), 1u);
        // The types matter in these comparisons, because JSON 999999 and "999999" are not equal.
        // The known id has become a number, while the unknown one stays the text that was sent.
        QCOMPARE_JSON(state["registers"][0]["record"]["transaction_ids"], Json::array({saleId}));
        QCOMPARE_JSON(state["registers"][0]["unknown_transaction_ids"], Json::array({"999999"}));
        QCOMPARE(state["expenses"].size(), 1u);
        QCOMPARE_JSON(state["expenses"][0]["receive_count"], 2);
        QCOMPARE_JSON(state["expenses"][0]["received"]["payment"][0]["method"], "cash");
        QCOMPARE(state["customers"].size(), 1u);
        // The state lists what was created during the test. The 300 products of the demo shop are
        // not counted here.
        QCOMPARE(state["products"].size(), 1u);
    }

    void stockAndProductChanges()
    {
        const QString token = login(BackOfficeSim::admin());
        // Demo product 4 carries its variation only inside "product_variations".
        m_sim->setStock(4, std::nullopt, 7.5);
        // Members are merged into the product: "name" is replaced, and a null removes "image_url"
        // altogether, so the product is checked for its absence and not for a null value.
        m_sim->patchProduct(4, Json{{"name", "Renamed"}, {"image_url", nullptr}});
        const Answer one = call(m_sim->baseUrl(), "GET", QStringLiteral("/connector/api/product/4"), {}, token);
        const Json &p = one.json["data"][0];
        // This pins the shape of the demo product. If it gained a "variations" list, the test
        // would no longer cover stock changes on the nested form.
        QVERIFY(!p.contains("variations"));
        QCOMPARE_JSON(p["name"], "Renamed");
        QVERIFY(!p.contains("image_url"));
        const Json vars = p.contains("variations") && !p["variations"].empty()
            ? p["variations"] : p["product_variations"][0]["variations"];
        QCOMPARE(qtyAt(vars[0], 1), 7.5);
    }

    // The jsonBody column separates cases that the status cannot. A malformed answer comes with
    // 200 like a good one but does not parse, and an injected 503 still has a JSON body.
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
    }

    void faultInjectedAndCleared()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(bool, jsonBody);
        const QString path = QStringLiteral("/connector/api/tax");
        const QString token = login(BackOfficeSim::admin());
        // The last branch stands for "hang", so a new kind in the table needs a branch of its own
        // or it would be run as a hang. The code 503 here must match the status in the table's
        // first row.
        BackOfficeSim::Fault fault = kind == u"status" ? BackOfficeSim::Fault::status(path, 503)
                                   : kind == u"malformed" ? BackOfficeSim::Fault::malformed(path)
                                   : kind == u"delay" ? BackOfficeSim::Fault::delay(path, 300)
                                   : kind == u"drop" ? BackOfficeSim::Fault::drop(path)
                                                     : BackOfficeSim::Fault::hang(path);
        m_sim->injectFault(fault);
        QCOMPARE(m_sim->state()["faults"].size(), 1u);

        for (int i = 0; i < 2; ++i) { // lasts until cleared
            QElapsedTimer clock;
            clock.start();
            // The timeout of 2000 ms is well above the 300 ms delay, so the delayed call still
            // gets its answer. It is also what ends the hanging call, which means the two rounds
            // of that row take about 4 seconds.
            const Answer a = call(m_sim->baseUrl(), "GET", path, {}, token, 2000);
            QCOMPARE(a.status, status);
            QCOMPARE(!a.json.is_discarded(), jsonBody);
            if (kind == u"delay")
                QVERIFY(clock.elapsed() >= 300);
            // A dropped connection has status 0 as well. The cancelled error shows that the client
            // gave up waiting and that the server did not close the connection.
            if (kind == u"hang")
                QCOMPARE(a.error, QNetworkReply::OperationCanceledError);
        }
        // Other paths are untouched.
        QCOMPARE(call(m_sim->baseUrl(), "GET", QStringLiteral("/connector/api/payment-accounts"), {}, token).status, 200);

        m_sim->clearFaults();
        // The same path and token work again, so the earlier failures came from the fault and the
        // simulator has survived it.
        const Answer healed = call(m_sim->baseUrl(), "GET", path, {}, token, 2000);
        QCOMPARE(healed.status, 200);
        QCOMPARE_JSON(healed.json["data"][0]["name"], "VAT");
    }

    void countedFaultAfterProcessing()
    {
        // The server records the sale, then the answer is lost: the resend is the second arrival.
        const QString token = login(BackOfficeSim::admin());
        const Json sale = saleFor(stockedProduct(token, "single"), QStringLiteral("lost-answer-1"));
        // afterProcessing() lets the upload be handled before its answer is replaced by the 500,
        // and times(1) makes the fault go away after one use. The resend therefore gets through
        // without a call to clearFaults().
        m_sim->injectFault(BackOfficeSim::Fault::status(QStringLiteral("/connector/api/sell-sync"), 500)
                               .afterProcessing().times(1).forMethod(QStringLiteral("POST")));
        const Json body{{"sells", Json::array({sale})}};
        QCOMPARE(call(m_sim->baseUrl(), "POST", QStringLiteral("/connector/api/sell-sync"), body, token).status, 500);
        QVERIFY(m_sim->state()["faults"].empty()); // used up
        const Answer resent = call(m_sim->baseUrl(), "POST", QStringLiteral("/connector/api/sell-sync"), body, token);
        QCOMPARE(resent.status, 200);
        // The count of 2 shows that the upload answered with 500 did arrive, and the single sale
        // shows that the resend was recognised by its offline id.
        QCOMPARE(m_sim->receiveCount(QStringLiteral("lost-answer-1")), 2);
        QCOMPARE(m_sim->state()["sales"].size(), 1u);
    }

    void adminApiNeedsTheKey()
    {
        // call() sends no admin key, so the request is turned away. adminCall() is the way in that
        // the simulator class offers.
        const Answer a = call(m_sim->baseUrl(), "GET", QStringLiteral("/__admin/state"));
        QCOMPARE(a.status, 403);
        // Starts as true so that the check below passes only if adminCall() has really written
        // false for the unknown fault kind.
        bool ok = true;
        m_sim->adminCall("POST", QStringLiteral("/__admin/faults"), Json{{"kind", "explode"}, {"path", "/x"}}, &ok);
        QVERIFY(!ok);
    }

    // The three shapes nest the same business differently. With "data" it sits directly under
    // "data", with "wrapped" it is under "data" and then "business", and with "bare" it is the top
    // level itself.
    void businessShapesAndSwitch_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::newRow("data") << "data";
        QTest::newRow("wrapped") << "wrapped";
        QTest::newRow("bare") << "bare";
    }

    void businessShapesAndSwitch()
    {
        QFETCH(QString, shape);
        m_sim->setConfig(Json{{"business_shape", shape.toStdString()}});
        m_sim->setBusinessId(42);
        const Answer a = call(m_sim->baseUrl(), "GET", QStringLiteral("/connector/api/business-details"), {},
                              login(BackOfficeSim::admin()));
        // Two steps undo the nesting: first "data" is taken off if present, then "business". The
        // locations are read from the level in between, because in the wrapped shape they stand
        // beside the business and not inside it.
        Json j = a.json.contains("data") ? a.json["data"] : a.json;
        const Json b = j.contains("business") ? j["business"] : j;
        QCOMPARE(j.contains("business"), shape == u"wrapped");
        QCOMPARE(a.json.contains("data"), shape != u"bare");
        QCOMPARE_JSON(b["id"], 42);
        QCOMPARE_JSON(b["currency"]["symbol"], "₦");
        QVERIFY(b["pos_settings"].is_string());
        // The settings are JSON stored as text inside the JSON answer, so they need a parse of
        // their own before a member can be read.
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
        int variable = 0, outOfStock = 0, textGroupIds = 0;
        QString image;
        for (const Json &p : list) {
            if (p["type"] == "variable") {
                ++variable;
                QVERIFY(p["variations"].size() >= 2 && p["variations"].size() <= 4);
            }
            // Some demo products have their variations only under "product_variations". Both
            // places are searched so that the counts below cover the whole catalogue.
            const Json vars = p.contains("variations") && !p["variations"].empty()
                ? p["variations"] : p["product_variations"][0]["variations"];
            for (const Json &v : vars) {
                QVERIFY(v["sell_price_inc_tax"].is_string());
                QVERIFY(v.contains("sub_sku") && v.contains("default_sell_price"));
                // A variation counts as out of stock when neither location 1 nor location 2 has
                // any. A missing stock entry counts as none, as qtyAt() returns 0 for it.
                outOfStock += qtyAt(v, 1) == 0 && qtyAt(v, 2) == 0 ? 1 : 0;
                // Some price group ids are sent as text and not as numbers. The test insists that
                // the demo data contains such ids, so that terminals tested against it have to
                // cope with them.
                for (const Json &g : v["group_prices"])
                    textGroupIds += g["price_group_id"].is_string() ? 1 : 0;
            }
            // Takes the first product that has a picture. The type check is needed because
            // image_url may hold something other than text, and get<std::string>() would throw on
            // that.
            if (image.isEmpty() && p["image_url"].is_string())
                image = QString::fromStdString(p["image_url"].get<std::string>());
        }
        QCOMPARE(variable, 40);
        QVERIFY(outOfStock > 0);
        QVERIFY(textGroupIds > 0);
        QVERIFY2(image.startsWith(m_sim->baseUrl().toString() + QStringLiteral("/public/")), qPrintable(image));

        // The picture's address is absolute, so it is cut down to its path, which call() resolves
        // against the base again. No token is sent: pictures are served without a login.
        const Answer picture = call(m_sim->baseUrl(), "GET", QUrl(image).path());
        QCOMPARE(picture.status, 200);
        QVERIFY(!QImage::fromData(picture.raw, "PNG").isNull());
        QCOMPARE(call(m_sim->baseUrl(), "GET", QStringLiteral("/public/uploads/carousel_images/welcome.png")).status, 200);
        QCOMPARE(call(m_sim->baseUrl(), "GET", QStringLiteral("/public/uploads/img/missing.png")).status, 404);

        // Paging on request.
        const Answer page = call(m_sim->baseUrl(), "GET", QStringLiteral("/connector/api/product?per_page=25&page=2"), {}, token);
        QCOMPARE(page.json["data"].size(), 25u);
        // With 25 to a page, page 1 holds ids 1 to 25 and page 2 starts at 26. The total still
        // counts the whole catalogue and not the page.
        QCOMPARE_JSON(page.json["data"][0]["id"], 26);
        QCOMPARE_JSON(page.json["meta"]["total"], 300);
    }

    void dumpedDataLoadsBack()
    {
        QTemporaryDir dir;
        QProcess dump;
        // Set before the start, since the output file applies to processes started afterwards. The
        // program writes the demo data to standard output, which makes this file the input for the
        // second half of the test.
        dump.setStandardOutputFile(dir.filePath(QStringLiteral("shop.json")));
        dump.start(QStringLiteral(BRIMTEL_BIN_DIR "/brimtel-backoffice-sim"),
                   {QStringLiteral("--dump-demo-data"), QStringLiteral("--products"), QStringLiteral("30"),
                    QStringLiteral("--variable-products"), QStringLiteral("6")});
        // Also false when the program could not be started, so a missing binary fails here and not
        // later on an empty data file.
        QVERIFY(dump.waitForFinished(30000));
        QCOMPARE(dump.exitCode(), 0);

        BackOfficeSim::Options options;
        options.dataFile = dir.filePath(QStringLiteral("shop.json"));
        // Declared after the temporary directory and so destroyed before it: the simulator is gone
        // by the time its data file is deleted.
        BackOfficeSim sim(options);
        QVERIFY2(sim.isRunning(), qPrintable(sim.errorString()));
        const Answer grant = call(sim.baseUrl(), "POST", QStringLiteral("/oauth/token"),
                                  grantBody(QStringLiteral("admin"), QStringLiteral("admin123")));
        const QString token = QString::fromStdString(grant.json["access_token"].get<std::string>());
        const Answer list = call(sim.baseUrl(), "GET", QStringLiteral("/connector/api/product?per_page=-1"), {}, token);
        QCOMPARE(list.json["data"].size(), 30u);
        int variable = 0;
        for (const Json &p : list.json["data"])
            variable += p["type"] == "variable" ? 1 : 0;
        // The numbers 30 and 6 differ from the 300 and 40 of the built-in demo shop, so matching
        // them proves that the data came from the file.
        QCOMPARE(variable, 6);
    }

    void badDataFileIsRefused()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("bad.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"business": {"id": 1}, "products": [{"name": "no id"}]})");
        // Closing writes out what QFile still holds in its buffer. The simulator opens the file by
        // name and could otherwise find it empty, which would be a different error from the one
        // tested.
        file.close();
        BackOfficeSim::Options options;
        options.dataFile = file.fileName();
        BackOfficeSim sim(options);
        // Bad data does not make the constructor throw. The object exists but is not running, and
        // the error text names the missing member so that the file can be corrected.
        QVERIFY(!sim.isRunning());
        QVERIFY2(sim.errorString().contains(QStringLiteral("\"id\"")), qPrintable(sim.errorString()));
    }

    void httpsWithTheTestAuthority()
    {
        // Declared first so that it outlives the simulator, which is given the paths of its
        // certificate and key files.
        SimCertificates certs;
        QVERIFY2(certs.isValid(), qPrintable(certs.errorString()));
        BackOfficeSim::Options options;
        options.tlsCertificate = certs.serverCertificatePath();
        options.tlsKey = certs.serverKeyPath();
        // This list is for the simulator object's own requests, such as state() at the end of the
        // test. The requests made through call() know nothing of it and have to be given the
        // authority themselves.
        options.caCertificates = {certs.caCertificate()};
        BackOfficeSim sim(options);
        QVERIFY2(sim.isRunning(), qPrintable(sim.errorString() + sim.serverLog()));
        QCOMPARE(sim.baseUrl().scheme(), QStringLiteral("https"));
        const Json grant = grantBody(QStringLiteral("admin"), QStringLiteral("admin123"));

        const Answer untrusted = call(sim.baseUrl(), "POST", QStringLiteral("/oauth/token"), grant);
        // The handshake fails before any HTTP is exchanged, hence status 0. This shows that the
        // success below is owed to the added authority and not to certificate checks being off.
        QCOMPARE(untrusted.status, 0);
        QCOMPARE(untrusted.error, QNetworkReply::SslHandshakeFailedError);

        const Answer trusted = call(sim.baseUrl(), "POST", QStringLiteral("/oauth/token"), grant, {}, 0,
                                    {certs.caCertificate()});
        QCOMPARE(trusted.status, 200);
        const QString token = QString::fromStdString(trusted.json["access_token"].get<std::string>());
        const Answer me = call(sim.baseUrl(), "GET", QStringLiteral("/connector/api/product?per_page=1"), {}, token, 0,
                               {certs.caCertificate()});
        // Picture addresses have to follow the scheme the server runs on. An http address in the
        // product data would send terminals to a port that speaks TLS.
        QVERIFY2(QString::fromStdString(me.json["data"][0]["image_url"].get<std::string>()).startsWith(QStringLiteral("https://127.0.0.1:")),
                 me.raw.left(300).constData());
        QVERIFY(sim.state().is_object()); // admin calls over HTTPS
    }
};

// Provides main() with an application object, which the event loops in call() need. The moc output
// is included after it because the class with Q_OBJECT is declared in this source file and not in
// a header.
QTEST_MAIN(TestBackOfficeSim)
#include "tst_backofficesim.moc"
