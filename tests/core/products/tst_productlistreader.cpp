/*
 * Feeds raw server answers to ProductListReader::read() and checks either the number of products
 * or that an AppError is thrown. Each row of the table pairs an answer with a count; where
 * products are expected, the result must also equal what productsFromServerList() makes of the
 * same list, so the two ways of reading cannot drift apart. Valid JSON that simply carries no list
 * reads as empty, while a list of the wrong shape or broken JSON fails.
 */
#include "common/apperror.h"
#include "products/productjson.h"
#include "products/productlistreader.h"

#include <QTest>

using Json = nlohmann::ordered_json;

namespace {

// A variable product of three variations (one with a member named "data" of its own), a single
// one, and a variable one without variations.
Json productList()
{
    // The inner "data" arrays check that only the outermost "data" is taken for the product list.
    Json variations = Json::array();
    for (int i = 1; i <= 3; ++i)
        variations.push_back(Json{{"id", 70 + i}, {"name", "V" + std::to_string(i)}, {"sell_price_inc_tax", "10.0000"},
                                  {"data", Json::array({1, 2})}});
    return Json::array({Json{{"id", 7}, {"name", "Shirt"}, {"sku", "SH"}, {"type", "variable"}, {"variations", variations}},
                        Json{{"id", 8}, {"name", "Soap"}, {"sku", "SO"}, {"type", "single"}, {"qty_available", "3"},
                             {"variations", Json::array({Json{{"id", 81}, {"sell_price_inc_tax", "90"}}})}},
                        Json{{"id", 9}, {"name", "Empty"}, {"sku", "E"}, {"type", "variable"}, {"variations", Json::array()}}});
}

QByteArray bytes(const Json &j) { return QByteArray::fromStdString(j.dump()); }

} // namespace

// The streaming reader gives exactly what decoding the answer and mapping its list gives.
class TestProductListReader : public QObject
{
    Q_OBJECT

private slots:
    void shapes_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("count"); // -1: the read fails
        const Json list = productList();
        // The ordered JSON type writes keys as given, so "links" comes before the list and "meta"
        // after it, and both must be skipped. The count is 4: three variations of Shirt, one Soap,
        // and nothing for Empty, which has no variations.
        QTest::newRow("object with data, links and meta")
            << bytes(Json{{"links", Json{{"next", nullptr}}}, {"data", list}, {"meta", Json{{"total", 3}}}}) << 4;
        QTest::newRow("bare array") << bytes(list) << 4;
        QTest::newRow("data null") << QByteArray(R"({"data":null})") << 0;
        QTest::newRow("no data") << QByteArray(R"({"message":"ok"})") << 0;
        QTest::newRow("a JSON text") << QByteArray(R"("products")") << 0;
        QTest::newRow("a number") << QByteArray("42") << 0;
        QTest::newRow("data is an object") << QByteArray(R"({"data":{"id":1}})") << -1;
        QTest::newRow("element is a number") << QByteArray(R"({"data":[1]})") << -1;
        QTest::newRow("element is a list") << QByteArray(R"([[{"id":1}]])") << -1;
        QTest::newRow("product without id") << QByteArray(R"({"data":[{"name":"x","sku":"y","type":"single"}]})") << -1;
        // The first 200 bytes end inside the second variation, after a complete first one. The
        // read must throw rather than return the part already read.
        QTest::newRow("cut off") << bytes(Json{{"data", list}}).left(200) << -1;
        QTest::newRow("not JSON") << QByteArray("<html>Sign in to the network</html>") << -1;
    }

    void shapes()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, count);
        if (count < 0) {
            QVERIFY_THROWS_EXCEPTION(AppError, ProductListReader::read(answer));
            return;
        }
        const QList<Product> read = ProductListReader::read(answer);
        QCOMPARE(read.size(), count);
        // The rows that expect products are all built from productList(); those with 0 have
        // nothing to compare beyond the size.
        if (count > 0)
            QCOMPARE(read, productsFromServerList(productList()));
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestProductListReader)
#include "tst_productlistreader.moc"
