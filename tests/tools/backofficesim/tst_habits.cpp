// The simulator's real-server habits: lists in pages, validators and 304 answers, gzip, stock
// that follows sales at their location, traffic counters, each with its switch.
#include "simclient.h"

#include <QLocale>
#include <QProcess>
#include <QTimeZone>
#include <zlib.h>

using namespace simclient;

namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// Unpacks one complete gzip stream. Data that is damaged or cut short gives an empty array, not
// the part that could be read.
QByteArray gunzip(const QByteArray &data)
{
    // Zeroed so that zlib uses its own memory functions.
    z_stream zs{};
    // 15 is the largest window; adding 16 makes zlib expect a gzip header instead of a zlib one.
    if (inflateInit2(&zs, 15 + 16) != Z_OK)
        return {};
    // zlib's field is not const here, but inflate() only reads its input.
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = static_cast<uInt>(data.size());
    QByteArray out;
    char buffer[65536];
    int rc = Z_OK;
    // Each pass yields at most one buffer: 150000 bytes come out as 65536, 65536 and 18928. The
    // loop ends at the end of the stream or on an error, and input that stops early counts as an
    // error because no progress is possible.
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef *>(buffer);
        zs.avail_out = sizeof buffer;
        rc = inflate(&zs, Z_NO_FLUSH);
        // avail_out is the room left over, so the difference is what this pass wrote.
        out.append(buffer, static_cast<qsizetype>(sizeof buffer - zs.avail_out));
    }
    inflateEnd(&zs);
    return rc == Z_STREAM_END ? out : QByteArray();
}

// Seconds since the epoch for an HTTP date, or -1 when it cannot be read. A missing header
// therefore never counts as later than a valid one.
qint64 httpSeconds(const QByteArray &date)
{
    // HTTP dates use English day and month names, so the C locale is used and not the one of the
    // machine.
    QDateTime t = QLocale::c().toDateTime(QString::fromLatin1(date), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
    // The text was parsed as local time; this keeps the clock reading and declares it UTC. Without
    // it the result would be off by the machine's offset.
    t.setTimeZone(QTimeZone::utc());
    return t.isValid() ? t.toSecsSinceEpoch() : -1;
}

// Appends to a query that is already there: "/a?type=customer" gets "&per_page=5", while "/a" gets
// "?per_page=5".
QString withQuery(const QString &path, const QString &query)
{
    return path + (path.contains(u'?') ? u'&' : u'?') + query;
}

// Keeps the order of the list, so comparing two results also compares their sorting.
std::vector<qint64> idsOf(const Json &list)
{
    std::vector<qint64> ids;
    for (const Json &e : list)
        ids.push_back(e["id"].get<qint64>());
    return ids;
}

} // namespace

// Runs one simulator for all tests, reset before each. Most tests take a first answer, change a
// setting or the stock, and ask again to see what moved.
class TestSimHabits : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<BackOfficeSim> m_sim;

    QString login(const BackOfficeSim::Credentials &who) { return simclient::login(*m_sim, who); }

    // The route takes a list of sales; this sends a list of one. The recorded sale is then at
    // data[0] of the answer, with the ids needed to return or delete it.
    Answer sell(const QString &token, Json sale)
    {
        return call(m_sim->baseUrl(), "POST", QStringLiteral("/connector/api/sell-sync"),
                    Json{{"sells", Json::array({std::move(sale)})}}, token);
    }

private slots:
    void initTestCase()
    {
        // The simulator's own defaults are what these tests check.
        BackOfficeSim::Options own;
        own.defaultPerPage.reset();
        m_sim = std::make_unique<BackOfficeSim>(own);
        QVERIFY2(m_sim->isRunning(), qPrintable(m_sim->errorString()));
    }

    // Several tests count on a clean start, such as the exact number of recorded sales and offline
    // ids that have not been used yet. It runs before each data row too.
    void init() { m_sim->reset(); }

    void pagesCoverTheList_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<bool>("byDefault"); // the page size from default_per_page, not the query
        QTest::newRow("products") << "/connector/api/product" << 7 << false;
        QTest::newRow("products by default") << "/connector/api/product" << 25 << true;
        QTest::newRow("customers, filter kept") << "/connector/api/contactapi?type=customer" << 5 << false;
        QTest::newRow("customers by default") << "/connector/api/contactapi?type=customer" << 5 << true;
        // The test records five sales for this row, so pages of 2 hold 2, 2 and 1.
        QTest::newRow("sales") << "/connector/api/sell" << 2 << false;
    }

    // Fetches the whole list as the reference, then walks the pages by the server's own next links
    // and expects the same ids in the same order.
    void pagesCoverTheList()
    {
        QFETCH(QString, path);
        QFETCH(int, perPage);
        QFETCH(bool, byDefault);
        const QString token = login(BackOfficeSim::admin());
        // No sales are recorded after a reset, so this list needs filling first. Each sale has its
        // own offline id, because a repeated one counts as a resend. The test is for "sell"
        // anywhere in the path, so a selling-price-group row would match as well.
        if (path.contains(u"sell")) {
            const Json product = stockedProduct(*m_sim, token, "single");
            for (int i = 0; i < 5; ++i)
                QCOMPARE(sell(token, saleFor(product, QStringLiteral("page-sale-%1").arg(i), 1)).status, 200);
        }
        if (byDefault)
            m_sim->setConfig(Json{{"default_per_page", perPage}});

        // per_page=-1 is everything, without paging members, whatever the default.
        const Answer all = get(m_sim->baseUrl(), withQuery(path, QStringLiteral("per_page=-1")), token);
        QCOMPARE(all.status, 200);
        QVERIFY(!all.json.contains("meta") && !all.json.contains("links"));
        const std::vector<qint64> expected = idsOf(all.json["data"]);
        // The list must fill more than one page, or following the links would prove nothing.
        QVERIFY(expected.size() > static_cast<size_t>(perPage));
        const qint64 total = static_cast<qint64>(expected.size());
        // Division rounded up: 5 sales in pages of 2 give (5 + 1) / 2 = 3 pages.
        const qint64 lastPage = (total + perPage - 1) / perPage;

        std::vector<qint64> seen;
        // The row for the default sends no per_page at all, so the page size can only come from
        // the setting.
        QString next = byDefault ? path : withQuery(path, QStringLiteral("per_page=%1").arg(perPage));
        for (qint64 page = 1; !next.isEmpty(); ++page) {
            // Stops the walk if the server keeps handing out a next link past the last page.
            QVERIFY(page <= lastPage);
            const Answer a = get(m_sim->baseUrl(), next, token);
            QCOMPARE(a.status, 200);
            const Json &meta = a.json["meta"];
            const Json &links = a.json["links"];
            QCOMPARE_JSON(meta["current_page"], page);
            QCOMPARE_JSON(meta["per_page"], perPage);
            QCOMPARE_JSON(meta["total"], total);
            QCOMPARE_JSON(meta["last_page"], lastPage);
            // Positions count from 1 and the last page may be short: page 3 of 5 sales in pages of
            // 2 runs from 5 to min(5, 6) = 5.
            QCOMPARE_JSON(meta["from"], (page - 1) * perPage + 1);
            QCOMPARE_JSON(meta["to"], std::min(total, page * perPage));
            QCOMPARE(links["prev"].is_null(), page == 1);
            QCOMPARE(links["next"].is_null(), page == lastPage);
            QVERIFY(links["first"].is_string() && links["last"].is_string());
            for (const qint64 id : idsOf(a.json["data"]))
                seen.push_back(id);
            next = links["next"].is_null() ? QString() : QString::fromStdString(links["next"].get<std::string>());
            // If the link lost the filter, the following pages would list other contacts as well.
            if (!next.isEmpty() && path.contains(u"type=customer"))
                QVERIFY2(next.contains(QStringLiteral("type=customer")), qPrintable(next));
        }
        // Equal vectors mean that no entry was skipped, repeated or moved at a page boundary.
        QVERIFY(seen == expected);

        // A page past the end is a normal answer with no entries, and it still reports the true
        // total.
        const Answer beyond = get(m_sim->baseUrl(), withQuery(path, QStringLiteral("per_page=%1&page=%2").arg(perPage).arg(lastPage + 1)), token);
        QVERIFY(beyond.json["data"].empty());
        QCOMPARE_JSON(beyond.json["meta"]["total"], total);
    }

    void notModified_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::newRow("If-None-Match") << "etag";
        QTest::newRow("If-None-Match, one of a list") << "etag list";
        QTest::newRow("If-None-Match, weak form") << "weak etag";
        QTest::newRow("If-Modified-Since") << "date";
    }

    void notModified()
    {
        QFETCH(QString, condition);
        const QString token = login(BackOfficeSim::admin());
        const QString path = QStringLiteral("/connector/api/product");
        // Builds the row's kind of condition from whichever answer it is given, so the same form
        // is tried with old and with new validators.
        auto conditions = [&](const Answer &from) -> Headers {
            const QByteArray etag = from.header("ETag");
            if (condition == u"etag")
                return {{"If-None-Match", etag}};
            if (condition == u"etag list")
                return {{"If-None-Match", "\"other\", " + etag}};
            // The server's tag is a strong one, as checked below by its opening quote, so putting
            // W/ in front gives a well-formed weak tag. If-None-Match has to treat the two as
            // equal.
            if (condition == u"weak etag")
                return {{"If-None-Match", "W/" + etag}};
            return {{"If-Modified-Since", from.header("Last-Modified")}};
        };
        const Answer first = get(m_sim->baseUrl(), path, token);
        QCOMPARE(first.status, 200);
        QVERIFY(first.header("ETag").startsWith('"'));
        QVERIFY(!first.header("Last-Modified").isEmpty());

        // Nothing has changed yet: the answer is 304 with no body, and it repeats the tag.
        const Answer again = get(m_sim->baseUrl(), path, token, conditions(first));
        QCOMPARE(again.status, 304);
        QVERIFY(again.raw.isEmpty());
        QCOMPARE(again.header("ETag"), first.header("ETag"));

        // A sale changes the stock, so the list and both validators change at once, even
        // within the same second.
        const Json product = stockedProduct(*m_sim, token, "single");
        QCOMPARE(sell(token, saleFor(product, QStringLiteral("validators-sale"), 1)).status, 200);
        // The old validators are sent again and must no longer match.
        const Answer changed = get(m_sim->baseUrl(), path, token, conditions(first));
        QCOMPARE(changed.status, 200);
        QVERIFY(changed.header("ETag") != first.header("ETag"));
        // HTTP dates hold whole seconds, so the new one must be strictly later. An equal date
        // would let the If-Modified-Since row get a 304 for a list that has changed.
        QVERIFY(httpSeconds(changed.header("Last-Modified")) > httpSeconds(first.header("Last-Modified")));
        QVERIFY(changed.json != first.json);
        // The new validators must work in their turn, so the list has settled and does not change
        // with every request.
        QCOMPARE(get(m_sim->baseUrl(), path, token, conditions(changed)).status, 304);
    }

    void validatorsFollowTheCatalogue_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("sale") << "sale";
        QTest::newRow("return") << "return";
        QTest::newRow("delete") << "delete";
        QTest::newRow("product created") << "create";
        QTest::newRow("stock set") << "stock";
        QTest::newRow("product patched") << "patch";
    }

    // Makes one change per row and expects both validators of the product list to be out of date
    // afterwards.
    void validatorsFollowTheCatalogue()
    {
        QFETCH(QString, change);
        const QString token = login(BackOfficeSim::admin());
        const Json product = stockedProduct(*m_sim, token, "single");
        const qint64 pid = product["id"].get<qint64>();
        Json tx;
        // A return or a delete needs a sale to act on. It is recorded before the first fetch, so
        // its own effect on the stock is not mistaken for the change under test.
        if (change == u"return" || change == u"delete")
            tx = sell(token, saleFor(product, QStringLiteral("validators-change"), 2)).json["data"][0];
        // A new product lands on page 7, empty until then.
        const QString path = QStringLiteral("/connector/api/product?per_page=50&page=%1").arg(change == u"create" ? 7 : 1);
        const Answer before = get(m_sim->baseUrl(), path, token);

        if (change == u"sale") {
            sell(token, saleFor(product, QStringLiteral("validators-change"), 1));
        } else if (change == u"return") {
            QCOMPARE(call(m_sim->baseUrl(), "POST", QStringLiteral("/connector/api/sell-return"),
                          Json{{"transaction_id", tx["id"]},
                               {"products", Json::array({Json{{"sell_line_id", tx["sell_lines"][0]["id"]},
                                                              {"quantity", 1}, {"unit_price_inc_tax", 1.0}}})}},
                          token).status, 200);
        } else if (change == u"delete") {
            QCOMPARE(call(m_sim->baseUrl(), "DELETE", QStringLiteral("/connector/api/sell/%1").arg(tx["id"].get<qint64>()),
                          {}, token).status, 200);
        } else if (change == u"create") {
            // Lands on the page watched by this row: with 50 to a page, page 7 starts at product 6
            // * 50 + 1 = 301.
            QCOMPARE(call(m_sim->baseUrl(), "POST", QStringLiteral("/connector/api/product"),
                          Json{{"name", "Gift Wrap"}, {"sell_price_inc_tax", 250.0}}, token).status, 201);
        } else if (change == u"stock") {
            m_sim->setStock(pid, std::nullopt, 99);
        } else {
            m_sim->patchProduct(pid, Json{{"name", "Renamed"}});
        }
        // Each validator is tried in a request of its own. When both are sent, If-None-Match takes
        // precedence and a stale date would go unnoticed.
        const Answer after = get(m_sim->baseUrl(), path, token, {{"If-None-Match", before.header("ETag")}});
        QCOMPARE(after.status, 200);
        QVERIFY(after.header("ETag") != before.header("ETag"));
        const Answer later = get(m_sim->baseUrl(), path, token, {{"If-Modified-Since", before.header("Last-Modified")}});
        QCOMPARE(later.status, 200);
    }

    void settingChangeMovesLastModified()
    {
        // The same address answers differently once lists come in pages: not a 304.
        const QString token = login(BackOfficeSim::admin());
        const QString path = QStringLiteral("/connector/api/product");
        const Answer whole = get(m_sim->baseUrl(), path, token);
        // No product changes here, only the way the list is cut. Last-Modified has to move all the
        // same, because the client sends nothing but the date.
        m_sim->setConfig(Json{{"default_per_page", 10}});
        const Answer paged = get(m_sim->baseUrl(), path, token, {{"If-Modified-Since", whole.header("Last-Modified")}});
        QCOMPARE(paged.status, 200);
        // Exactly ten entries show that the answer is the new page and not the whole list again.
        QCOMPARE(paged.json["data"].size(), 10u);
    }

    void validatorsOnEveryList_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("lastModified");
        QTest::newRow("product page") << "/connector/api/product?per_page=10&page=2" << true;
        QTest::newRow("customers") << "/connector/api/contactapi?type=customer" << true;
        QTest::newRow("taxes") << "/connector/api/tax" << true;
        QTest::newRow("price groups") << "/connector/api/selling-price-group" << true;
        QTest::newRow("locations") << "/connector/api/business-location" << true;
        QTest::newRow("sales") << "/connector/api/sell" << false; // recorded sales: ETag only
    }

    void validatorsOnEveryList()
    {
        QFETCH(QString, path);
        QFETCH(bool, lastModified);
        const QString token = login(BackOfficeSim::admin());
        const Answer first = get(m_sim->baseUrl(), path, token);
        QCOMPARE(first.status, 200);
        const QByteArray etag = first.header("ETag");
        QVERIFY(!etag.isEmpty());
        // Checks both directions: the header must be there where the row says so and absent where
        // it does not.
        QCOMPARE(!first.header("Last-Modified").isEmpty(), lastModified);
        QCOMPARE(get(m_sim->baseUrl(), path, token, {{"If-None-Match", etag}}).status, 304);

        // Switched off: no validators, conditions ignored.
        m_sim->setConfig(Json{{"validators", false}});
        // Sends the tag that got a 304 just above, so a 200 now can only come from the setting.
        const Answer plain = get(m_sim->baseUrl(), path, token, {{"If-None-Match", etag}});
        QCOMPARE(plain.status, 200);
        QVERIFY(plain.header("ETag").isEmpty() && plain.header("Last-Modified").isEmpty());
    }

    void gzipDecodesToTheSameJson()
    {
        const QString token = login(BackOfficeSim::admin());
        const QString path = QStringLiteral("/connector/api/product");
        // The reference for all later comparisons: identity asks for the body without compression.
        const Answer plain = get(m_sim->baseUrl(), path, token, {{"Accept-Encoding", "identity"}});
        QVERIFY(plain.header("Content-Encoding").isEmpty());
        QVERIFY(!plain.json.is_discarded());

        // Qt's client asks for gzip by itself and decodes it: the same bytes, far fewer on the wire.
        m_sim->resetCounters();
        // The counters were cleared just before this call, so the count read below belongs to this
        // one request.
        const Answer decoded = get(m_sim->baseUrl(), path, token);
        QCOMPARE(decoded.status, 200);
        QCOMPARE(decoded.raw, plain.raw);
        const qint64 wire = m_sim->counters()["bytes_by_path"]["GET /connector/api/product"].get<qint64>();
        // The count includes the response head, and it must still be under a fifth of the JSON: a
        // body of 100000 bytes has to travel in fewer than 20000.
        QVERIFY2(wire * 5 < plain.raw.size(), qPrintable(QStringLiteral("%1 of %2").arg(wire).arg(plain.raw.size())));

        // Asked for by hand, the client leaves the body as sent: a gzip stream of the same JSON.
        const Answer raw = get(m_sim->baseUrl(), path, token, {{"Accept-Encoding", "gzip"}});
        QCOMPARE(raw.header("Content-Encoding"), QByteArray("gzip"));
        // These two bytes open every gzip stream, so the client did not unpack the body.
        QVERIFY(raw.raw.startsWith("\x1f\x8b"));
        const QByteArray inflated = gunzip(raw.raw);
        // A failed unpacking gives an empty array, which parses to a discarded value and so does
        // not equal the plain JSON.
        QCOMPARE_JSON(Json::parse(inflated.constBegin(), inflated.constEnd(), nullptr, false), plain.json);

        m_sim->setConfig(Json{{"gzip", false}});
        // The client still asks for gzip; the server must answer in plain form and leave the
        // header out.
        const Answer off = get(m_sim->baseUrl(), path, token, {{"Accept-Encoding", "gzip"}});
        QVERIFY(off.header("Content-Encoding").isEmpty());
        QCOMPARE(off.raw, plain.raw);
    }

    void stockFollowsSales_data()
    {
        QTest::addColumn<QString>("afterwards"); // what happens to the sale: "", "return", "delete"
        QTest::addColumn<int>("location");
        QTest::addColumn<bool>("tracked");    // the product's enable_stock
        QTest::addColumn<bool>("following");  // the stock_follows_sales setting
        QTest::addColumn<double>("change");   // at the sale's location, 3 sold
        QTest::newRow("sale at the main store") << "" << 1 << true << true << -3.0;
        QTest::newRow("sale at the branch") << "" << 2 << true << true << -3.0;
        // Three sold and two brought back leave the stock one lower: -3 + 2 = -1.
        QTest::newRow("two of three returned") << "return" << 2 << true << true << -1.0;
        // Deleting the sale puts all three pieces back: -3 + 3 = 0.
        QTest::newRow("sale deleted") << "delete" << 1 << true << true << 0.0;
        // With enable_stock at 0 a sale must not touch the figures, and neither must the return in
        // the next row.
        QTest::newRow("untracked stock") << "" << 1 << false << true << 0.0;
        QTest::newRow("untracked stock returned") << "return" << 1 << false << true << 0.0;
        QTest::newRow("switched off") << "" << 1 << true << false << 0.0;
    }

    // Sells three pieces at one location, then returns two or deletes the sale as the row says,
    // and checks the stock at both locations.
    void stockFollowsSales()
    {
        QFETCH(QString, afterwards);
        QFETCH(int, location);
        QFETCH(bool, tracked);
        QFETCH(bool, following);
        QFETCH(double, change);
        const QString token = login(BackOfficeSim::admin());
        const Json product = stockedProduct(*m_sim, token, "variable");
        const qint64 pid = product["id"].get<qint64>();
        // The first variation is the one saleFor() sells, so the stock is set and read on the same
        // one.
        const qint64 vid = product["variations"][0]["id"].get<qint64>();
        // The two locations start with different figures, so a change booked at the wrong one
        // shows.
        m_sim->setStock(pid, vid, 10, 1);
        m_sim->setStock(pid, vid, 20, 2);
        if (!tracked)
            m_sim->patchProduct(pid, Json{{"enable_stock", 0}});
        m_sim->setConfig(Json{{"stock_follows_sales", following}});

        Json sale = saleFor(product, QStringLiteral("stock-sale"), 3);
        // saleFor() always names location 1, so the row's location has to be put in afterwards.
        sale["location_id"] = location;
        const Answer sold = sell(token, sale);
        QCOMPARE_JSON(sold.json["success"], true);
        const Json tx = sold.json["data"][0];
        if (afterwards == u"return") {
            const Answer back = call(m_sim->baseUrl(), "POST", QStringLiteral("/connector/api/sell-return"),
                                     Json{{"transaction_id", tx["id"]},
                                          {"products", Json::array({Json{{"sell_line_id", tx["sell_lines"][0]["id"]},
                                                                         {"quantity", 2}, {"unit_price_inc_tax", 100.0}}})}},
                                     token);
            QCOMPARE(back.status, 200);
        } else if (afterwards == u"delete") {
            const Answer gone = call(m_sim->baseUrl(), "DELETE",
                                     QStringLiteral("/connector/api/sell/%1").arg(tx["id"].get<qint64>()), {}, token);
            QCOMPARE(gone.status, 200);
            // A deleted sale is not forgotten: it leaves the list of sales and is kept in a list
            // of its own.
            QVERIFY(m_sim->state()["sales"].empty());
            QCOMPARE(m_sim->state()["deleted_sales"].size(), 1u);
        }

        const double start = location == 1 ? 10 : 20;
        // For two of three returned at the branch this is 20 - 1 = 19.
        QCOMPARE(m_sim->stockAt(vid, location), start + change);
        // The other location must keep its starting figure: 20 when the sale was at location 1,
        // otherwise 10.
        QCOMPARE(m_sim->stockAt(vid, location == 1 ? 2 : 1), location == 1 ? 20.0 : 10.0);
        // What terminals download says the same.
        const Answer served = get(m_sim->baseUrl(), QStringLiteral("/connector/api/product/%1").arg(pid), token);
        // A single product is served as a list of one, hence data[0].
        QCOMPARE(qtyAt(served.json["data"][0]["variations"][0], location), start + change);
    }

    void productLevelStockFigures()
    {
        // A data file may carry stock on the product itself too; those figures follow as well.
        const QString token = login(BackOfficeSim::admin());
        const Json product = stockedProduct(*m_sim, token, "single");
        const qint64 pid = product["id"].get<qint64>();
        const qint64 vid = product["variations"][0]["id"].get<qint64>();
        m_sim->setStock(pid, vid, 12, 1);
        // Puts the same stock on the product in three forms: text with four decimals, a plain
        // number, and a list by location. Location 2 gets a figure of its own to show that it
        // stays put.
        m_sim->patchProduct(pid, Json{{"qty_available", "12.0000"}, {"current_stock", 12},
                                      {"variation_location_details",
                                       Json::array({Json{{"location_id", 1}, {"variation_id", vid}, {"qty_available", "12.0000"}},
                                                    Json{{"location_id", 2}, {"variation_id", vid}, {"qty_available", "4.0000"}}})}});
        QCOMPARE_JSON(sell(token, saleFor(product, QStringLiteral("product-level"), 2)).json["success"], true);
        const Json p = get(m_sim->baseUrl(), QStringLiteral("/connector/api/product/%1").arg(pid), token).json["data"][0];
        // Two sold from 12 leave 10. The figure must stay text with four decimals, while
        // current_stock below stays a number.
        QCOMPARE_JSON(p["qty_available"], "10.0000");
        QCOMPARE_JSON(p["current_stock"], 10.0);
        QCOMPARE_JSON(p["variation_location_details"][0]["qty_available"], "10.0000");
        // The sale was at location 1, so the 4 pieces at location 2 are untouched.
        QCOMPARE_JSON(p["variation_location_details"][1]["qty_available"], "4.0000");
        QCOMPARE(qtyAt(p["variations"][0], 1), 10.0);
    }

    void twoTerminalsSellFromOneStock()
    {
        const QString admin = login(BackOfficeSim::admin());
        const QString cashier = login(BackOfficeSim::cashier());
        const Json product = stockedProduct(*m_sim, admin, "variable");
        const qint64 pid = product["id"].get<qint64>();
        const qint64 vid = product["variations"][0]["id"].get<qint64>();
        // Enough for all the sales below, whatever the demo data holds.
        m_sim->setStock(pid, vid, 30, 1);

        QCOMPARE_JSON(sell(admin, saleFor(product, QStringLiteral("till-a-1"), 2)).json["success"], true);
        QCOMPARE_JSON(sell(cashier, saleFor(product, QStringLiteral("till-b-1"), 5)).json["success"], true);
        QCOMPARE_JSON(sell(admin, saleFor(product, QStringLiteral("till-a-2"), 1)).json["success"], true);
        // A resend (the answer was lost) is one sale, not two.
        QCOMPARE_JSON(sell(cashier, saleFor(product, QStringLiteral("till-b-1"), 5)).json["success"], true);

        // 30 - 2 - 5 - 1 = 22. If the resend were booked as a second sale, the stock would be 17.
        QCOMPARE(m_sim->stockAt(vid, 1), 22.0);
        // Both users must be served the same figure, whichever of them made the sale.
        for (const QString &token : {admin, cashier}) {
            const Answer list = get(m_sim->baseUrl(), QStringLiteral("/connector/api/product?per_page=-1"), token);
            for (const Json &p : list.json["data"])
                if (p["id"] == pid)
                    QCOMPARE(qtyAt(p["variations"][0], 1), 22.0);
        }
        // Four uploads were made, but two share the offline id till-b-1 and count as one.
        QCOMPARE(m_sim->state()["sales"].size(), 3u);
    }

    void trafficCounters()
    {
        const QString token = login(BackOfficeSim::admin());
        // Comes after the login, so the token request is not in the counts.
        m_sim->resetCounters();
        // Without compression the size of raw is the number of body bytes sent, which the sums
        // below depend on.
        const Headers plain{{"Accept-Encoding", "identity"}};
        const Answer tax = get(m_sim->baseUrl(), QStringLiteral("/connector/api/tax"), token, plain);
        get(m_sim->baseUrl(), QStringLiteral("/connector/api/tax"), token, plain);
        const Answer one = get(m_sim->baseUrl(), QStringLiteral("/connector/api/product/1"), token, plain);
        m_sim->state(); // the admin API is not counted

        const Json c = m_sim->counters();
        // Json keeps the order of its members and compares it too, so the entries must come in
        // this order although tax was asked for first. The extra parentheses keep the macro from
        // splitting the value at its commas.
        QCOMPARE_JSON(c["requests"], (Json{{"GET /connector/api/product/1", 1}, {"GET /connector/api/tax", 2}}));
        // The tax list was fetched twice with the same answer, so its body counts twice.
        QCOMPARE(c["body_bytes_sent"].get<qint64>(), 2 * tax.raw.size() + one.raw.size());
        const qint64 taxBytes = c["bytes_by_path"]["GET /connector/api/tax"].get<qint64>();
        QVERIFY(taxBytes > 2 * tax.raw.size()); // heads included
        // Only two paths were used, so their bytes must add up to the total with nothing left
        // over.
        QCOMPARE(c["bytes_sent"].get<qint64>(), taxBytes + c["bytes_by_path"]["GET /connector/api/product/1"].get<qint64>());

        m_sim->resetCounters();
        const Json cleared = m_sim->counters();
        QCOMPARE_JSON(cleared["bytes_sent"], 0);
        QVERIFY(cleared["requests"].empty());
    }

    void emptyCatalogueAnswer()
    {
        // A product list of {"data": []}, as a back office that lost its catalogue answers.
        const QString token = login(BackOfficeSim::admin());
        // The fault replaces the answer of the list route for GET only, so the catalogue itself
        // stays as it is.
        m_sim->injectFault(BackOfficeSim::Fault::status(QStringLiteral("/connector/api/product"), 200, R"({"data": []})")
                               .forMethod(QStringLiteral("GET")));
        const Answer a = get(m_sim->baseUrl(), QStringLiteral("/connector/api/product"), token);
        QCOMPARE(a.status, 200);
        QCOMPARE_JSON(a.json, (Json{{"data", Json::array()}}));
        // A single product is still served, so the empty list did not spread to the other product
        // route.
        QCOMPARE(get(m_sim->baseUrl(), QStringLiteral("/connector/api/product/1"), token).status, 200);
    }

    void commandLineSwitches()
    {
        BackOfficeSim::Options options;
        options.defaultPerPage = 50;
        // These switches are passed as raw arguments, each followed by its value, so the
        // simulator's own parsing is under test.
        options.extraArguments = {QStringLiteral("--validators"), QStringLiteral("off"), QStringLiteral("--gzip"),
                                  QStringLiteral("off"), QStringLiteral("--stock-follows-sales"), QStringLiteral("off")};
        BackOfficeSim sim(options);
        QVERIFY2(sim.isRunning(), qPrintable(sim.errorString()));
        // Reads back the settings the running server works with, not the options that were handed
        // over.
        const Json config = sim.state()["config"];
        QCOMPARE_JSON(config["default_per_page"], 50);
        QCOMPARE_JSON(config["validators"], false);
        QCOMPARE_JSON(config["gzip"], false);
        QCOMPARE_JSON(config["stock_follows_sales"], false);

        // Runs the program directly, because this one has to end by itself with an error and never
        // becomes a server.
        QProcess refused;
        refused.start(QStringLiteral(BRIMTEL_BIN_DIR "/brimtel-backoffice-sim"), {QStringLiteral("--gzip"), QStringLiteral("maybe")});
        // The 30 seconds are only an upper limit. The exit code and the error text are read after
        // the process has ended, when both are complete.
        QVERIFY(refused.waitForFinished(30000));
        QCOMPARE(refused.exitCode(), 2);
        QVERIFY(refused.readAllStandardError().contains("--gzip must be on or off"));
    }
};

BRIMTEL_REGISTER_TEST(TestSimHabits)
#include "tst_habits.moc"
