/*
 * Sends one HTTP request at a time and blocks until its answer is in, so a test reads as a plain
 * sequence of calls. Every helper that talks to the simulator goes through call(), which copies
 * status, error, headers and body into an Answer. login() turns demo credentials into a token,
 * stockedProduct() uses that token to pick a product, and saleFor() builds a sale from it. Nothing
 * is kept between calls, so the token and the base address are passed in each time.
 */
#pragma once

// Plain HTTP calls against the back-office simulator, shared by its tests.
#include "support/backofficesim.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTest>

using Json = nlohmann::ordered_json;

// QCOMPARE cannot take JSON values; this compares them and prints both on a mismatch.
#define QCOMPARE_JSON(actual, expected)                                                            \
    do {                                                                                           \
        const Json actual_ = (actual);                                                             \
        const Json expected_ = (expected);                                                         \
        QVERIFY2(actual_ == expected_, qPrintable(QString::fromStdString(                          \
                                           actual_.dump() + " != " + expected_.dump())));         \
    } while (false)

namespace simclient {

// Holds copies only, so it stays valid after the reply and its manager are gone.
struct Answer
{
    int status = 0; // 0: no HTTP answer
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray raw;
    Json json; // discarded when the body is not JSON
    QList<QNetworkReply::RawHeaderPair> headers;

    // Header names match in any case and the first match wins. An absent header gives an empty
    // array, the same as a header with no value.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        return {};
    }
};

// One request, waited for on a local loop (test code).
inline Answer call(const QUrl &base, const QByteArray &verb, const QString &pathAndQuery,
            const Json &body = Json(), const QString &token = {}, int timeoutMs = 0,
            const QList<QSslCertificate> &trusted = {},
            const QList<QPair<QByteArray, QByteArray>> &extraHeaders = {})
{
    // A manager per call means no connection, cookie or cache carries over from one request to the
    // next.
    QNetworkAccessManager manager;
    // A path that starts with a slash keeps the scheme, host and port of base. A full address,
    // such as a paging link handed back by the server, replaces base altogether.
    QNetworkRequest request(base.resolved(QUrl(pathAndQuery)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    // With no token the header is left out altogether, which is how a test asks without logging
    // in.
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // Set last, so an extra header replaces one of the same name set above.
    for (const auto &[name, value] : extraHeaders)
        request.setRawHeader(name, value);
    // With 0 there is no limit. A request that runs into its limit is aborted, which still emits
    // finished and so ends the loop below.
    if (timeoutMs > 0)
        request.setTransferTimeout(timeoutMs);
    // The extra authorities count for this request alone; the default configuration is only
    // copied, not changed.
    if (!trusted.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(trusted);
        request.setSslConfiguration(ssl);
    }
    // A null body sends no bytes, while an empty object sends "{}".
    const QByteArray payload = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    QNetworkReply *reply = manager.sendCustomRequest(request, verb, payload);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Answer a;
    // Without an HTTP answer the attribute is an invalid QVariant, which toInt() turns into 0.
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.error = reply->error();
    a.headers = reply->rawHeaderPairs();
    // An aborted reply can already be closed, and reading a closed device gives only a warning.
    if (reply->isOpen())
        a.raw = reply->readAll();
    // The final false turns parse exceptions off, so an empty or non-JSON body ends up as a
    // discarded value instead of throwing.
    a.json = Json::parse(a.raw.constBegin(), a.raw.constEnd(), nullptr, false);
    delete reply;
    return a;
}

// A GET with extra request headers (conditions, encodings).
inline Answer get(const QUrl &base, const QString &pathAndQuery, const QString &token,
                  const QList<QPair<QByteArray, QByteArray>> &headers = {})
{
    return call(base, "GET", pathAndQuery, Json(), token, 0, {}, headers);
}

// The secret is a parameter so that a test can send a wrong one with an otherwise correct body.
inline Json grantBody(const QString &user, const QString &password,
                   const QString &secret = BackOfficeSim::clientSecret())
{
    return Json{{"grant_type", "password"},
                {"client_id", BackOfficeSim::clientId().toStdString()},
                {"client_secret", secret.toStdString()},
                {"username", user.toStdString()},
                {"password", password.toStdString()}};
}

// A sale as the terminal uploads it, for one product of the demo shop.
inline Json saleFor(const Json &product, const QString &offlineId, int quantity = 2)
{
    // The product needs at least one variation; only the first one is sold.
    const Json &v = product["variations"][0];
    // The price arrives as text and is sent back as a number. Line total, final total and cash
    // payment all use price * quantity, so 3 pieces at 100.0 give 300.0 in each and the sale is
    // fully paid.
    const double price = std::stod(v["sell_price_inc_tax"].get<std::string>());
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

// Quantities are text in the JSON. A location without an entry gives 0, the same as one that is
// sold out.
inline double qtyAt(const Json &variation, int location)
{
    for (const Json &d : variation["variation_location_details"])
        if (d["location_id"] == location)
            return std::stod(d["qty_available"].get<std::string>());
    return 0;
}

// An access token for a demo user, empty when the grant fails.
inline QString login(const BackOfficeSim &sim, const BackOfficeSim::Credentials &who)
{
    const Answer a = call(sim.baseUrl(), "POST", QStringLiteral("/oauth/token"),
                          grantBody(who.username, who.password));
    // An empty token makes later calls go out without an Authorization header, so a failed login
    // shows up as a 401 there.
    if (a.status != 200)
        return {};
    return QString::fromStdString(a.json["access_token"].get<std::string>());
}

// The first demo product of the wanted type with its variation at the top level and at least
// five in stock at location 1.
inline Json stockedProduct(const BackOfficeSim &sim, const QString &token, const char *type)
{
    // per_page=-1 asks for the whole list, so a default page size set by a test cannot hide the
    // product.
    const Answer list = call(sim.baseUrl(), "GET", QStringLiteral("/connector/api/product?per_page=-1"), {}, token);
    for (const Json &p : list.json["data"])
        if (p["type"] == type && p.contains("variations") && !p["variations"].empty()
            && qtyAt(p["variations"][0], 1) >= 5)
            return p;
    // Null when nothing fits. saleFor() indexes its product directly, so it must not be given this
    // value.
    return Json();
}

} // namespace simclient
