/*
 * Checks the three ways from server JSON to Product: productFromJson reads one object and settles
 * on a variation itself, productFromVariation is told which variation to use, and
 * productsFromServerList turns a whole array into a flat list of sellable lines. Many rows give
 * several possible sources different values, so the expected result shows which source was taken.
 * Absent or null values tend to fall through to the next source, while structural members of the
 * wrong type throw AppError. The last test fixes the exact text written back.
 */
#include "common/apperror.h"
#include "products/productjson.h"

#include <QTest>

// Server product objects: which variation a product stands for, where its price and its
// stock come from, group prices and names.
class TestProductJson : public QObject
{
    Q_OBJECT

    static Json parse(const QByteArray &text) { return Json::parse(text.toStdString()); }
    // A minimal server product with the given extra members.
    static Json product(const QByteArray &extra)
    {
        // The extra members come without braces and follow "type". The comma is added only when
        // there are some, since a trailing comma is not valid JSON. Tests that need another id,
        // name, sku or type write the whole object instead of repeating a key here.
        return parse(R"({"id": 10, "name": "Shirt", "sku": "SH", "type": "single")" + (extra.isEmpty() ? "" : ", " + extra) + "}");
    }

private slots:
    void chosenVariation_data()
    {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<qint64>("variationId"); // -1: none
        QTest::addColumn<QString>("sellPrice");  // "<none>": none
        QTest::addColumn<QString>("variationPrice");

        // The first variation is taken and the second ignored. Its tax-inclusive price fills both
        // the selling price and the variation price.
        QTest::newRow("first of variations")
            << QByteArray(R"("variations": [{"id": 3, "sell_price_inc_tax": "250.0000"}, {"id": 4}])") << qint64(3)
            << "250.0000" << "250.0000";
        // An empty variations list does not end the search. The variation chosen is the nested
        // one, 7, not its enclosing element 99, and the price keeps its comma because prices are
        // held as text.
        QTest::newRow("nested in product_variations, price text kept")
            << QByteArray(R"("variations": [], "product_variations": [{"id": 99, "variations": [{"id": 7, "sell_price_inc_tax": "1,500.00"}]}])")
            << qint64(7) << "1,500.00" << "1,500.00";
        // With an empty inner list the product_variations element itself serves as the variation.
        // Its default price becomes the selling price, but the variation price stays absent
        // because that takes only sell_price_inc_tax.
        QTest::newRow("product_variations element itself")
            << QByteArray(R"("product_variations": [{"id": 8, "variations": [], "default_sell_price": 90}])") << qint64(8)
            << "90" << "<none>";
        // A variation's own id must be a JSON integer, so "5" is passed over. The product's
        // variation_id may be text, and "41" is used.
        QTest::newRow("text variation id falls to product's")
            << QByteArray(R"("variations": [{"id": "5"}], "variation_id": "41", "max_price": 900)") << qint64(41) << "900"
            << "<none>";
        // A price found on the product sets the selling price only, even when the product names a
        // variation.
        QTest::newRow("integer variation_id of the product")
            << QByteArray(R"("variation_id": 42, "sell_price_inc_tax": 120.5)") << qint64(42) << "120.5" << "<none>";
        // Null prices are skipped. The order that follows is max_price, min_price, then
        // unit_price, so 900 is taken.
        QTest::newRow("max before min and unit price")
            << QByteArray(R"("sell_price_inc_tax": null, "default_sell_price": null, "max_price": 900, "min_price": 800, "unit_price": 1)")
            << qint64(-1) << "900" << "<none>";
        QTest::newRow("unit price last") << QByteArray(R"("unit_price": "15")") << qint64(-1) << "15" << "<none>";
        // Both prices of the variation are tried before those of the product, so the default of 70
        // beats the product's tax-inclusive 80.
        QTest::newRow("variation default before product price")
            << QByteArray(R"("variations": [{"id": 1, "sell_price_inc_tax": null, "default_sell_price": "70"}], "sell_price_inc_tax": "80")")
            << qint64(1) << "70" << "<none>";
        QTest::newRow("no price at all") << QByteArray() << qint64(-1) << "<none>" << "<none>";
    }
    void chosenVariation()
    {
        QFETCH(QByteArray, members);
        QFETCH(qint64, variationId);
        QFETCH(QString, sellPrice);
        QFETCH(QString, variationPrice);
        const Product p = productFromJson(product(members));
        QCOMPARE(p.variationId.value_or(-1), variationId);
        QCOMPARE(p.sellPrice.value_or(QStringLiteral("<none>")), sellPrice);
        QCOMPARE(p.variationPrice.value_or(QStringLiteral("<none>")), variationPrice);
        QCOMPARE(p.id, 10);
    }

    void stock_data()
    {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<double>("stock");
        // The locations of the variation are added up, 5 + 2 = 7, and the product's own 100 is
        // left out.
        QTest::newRow("variation locations win")
            << QByteArray(R"("variations": [{"id": 1, "variation_location_details": [{"qty_available": "5.0000"}, {"qty_available": 2}]}],
                           "qty_available": 100)")
            << 7.0;
        // A null quantity adds 0 and does not send the search on: a non-empty list settles the
        // stock at 3.5 despite the 100 beside it.
        QTest::newRow("product locations, null counts 0")
            << QByteArray(R"("variation_location_details": [{"qty_available": "3.5"}, {"qty_available": null}], "qty_available": 100)")
            << 3.5;
        // An empty location list means no information, not zero stock, so the next source is read
        // and "1,200.00" is cleaned to 1200.
        QTest::newRow("empty variation locations fall through")
            << QByteArray(R"("variations": [{"id": 1, "variation_location_details": []}], "qty_available": "1,200.00")") << 1200.0;
        QTest::newRow("current stock") << QByteArray(R"("qty_available": null, "current_stock": "12")") << 12.0;
        QTest::newRow("no source") << QByteArray() << 0.0;
        // Signs must survive the sum: 5 - 2 = 3. Reading the quantities with cleanNum, which drops
        // the minus, would give 7.
        QTest::newRow("oversold location nets off")
            << QByteArray(R"("variation_location_details": [{"qty_available": "5"}, {"qty_available": "-2.0000"}])") << 3.0;
        // A negative total is raised to 0. The sign has to be read first, otherwise "-4" would
        // show as 4 items in stock.
        QTest::newRow("negative text is out of stock") << QByteArray(R"("qty_available": "-4")") << 0.0;
        QTest::newRow("negative number is out of stock") << QByteArray(R"("current_stock": -4)") << 0.0;
    }
    void stock()
    {
        QFETCH(QByteArray, members);
        QFETCH(double, stock);
        QCOMPARE(productFromJson(product(members)).currentStock, stock);
    }

    void groupPrices()
    {
        const Product p = productFromJson(product(R"("variations": [{"id": 1, "group_prices": [
            {"price_group_id": "2", "price_inc_tax": "1,000"}, {"price_group_id": null, "price_inc_tax": "5"},
            {"price_group_id": 3, "price_inc_tax": null}, {"price_group_id": 4, "price_inc_tax": 10},
            {"price_group_id": "4", "price_inc_tax": "12.5"}]}])"));
        // The text id "2" and the price "1,000" are both converted. The entry without a group id
        // is skipped, a null price is kept as 0.0, and of the two entries for group 4 the later
        // one, 12.5, replaces 10.
        QMap<qint64, double> expected{{2, 1000.0}, {3, 0.0}, {4, 12.5}};
        QCOMPARE(p.groupPrices, expected);
        // Group prices are read from the variation; a list on the product itself is ignored.
        QVERIFY(productFromJson(product(R"("group_prices": [{"price_group_id": 2, "price_inc_tax": 1}])")).groupPrices.isEmpty());
    }

    void names_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sku");
        // A variable product joins its own name and the variation's with " - ", and the
        // variation's sub_sku replaces the product's sku.
        QTest::newRow("variable") << QByteArray(R"({"id": 1, "name": "Shirt", "type": "variable", "sku": "S",
                                                  "variations": [{"id": 2, "name": "Large", "sub_sku": "S-L"}]})")
                                  << "Shirt - Large" << "S-L";
        // A single product has a variation too, but that name is not joined on. The null sub_sku
        // leaves the product's sku in place.
        QTest::newRow("single keeps its name") << QByteArray(R"({"id": 1, "name": "Shirt", "type": "single", "sku": "S",
                                                               "variations": [{"id": 2, "name": "DUMMY", "sub_sku": null}]})")
                                               << "Shirt" << "S";
        QTest::newRow("null variation name") << QByteArray(R"({"id": 1, "name": "Shirt", "type": "variable", "sku": "S",
                                                             "variations": [{"id": 2, "name": null}]})")
                                             << "Shirt - null" << "S";
    }
    void names()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, name);
        QFETCH(QString, sku);
        const Product p = productFromJson(parse(json));
        QCOMPARE(p.name, name);
        QCOMPARE(p.sku, sku);
    }

    void otherMembers()
    {
        const Product p = productFromJson(product(R"("image_url": null, "image": "a.png", "currency": "USD",
            "category": {"id": 4, "name": "Shirts"}, "brand": "loose text", "unit": {"short_name": "Pc"})"));
        // A null image_url lets the image member supply the picture.
        QCOMPARE(p.image, std::optional<QString>(QStringLiteral("a.png")));
        QCOMPARE(p.currency, QStringLiteral("USD"));
        QCOMPARE(p.categoryId, std::optional<qint64>(4));
        QCOMPARE(p.categoryName, std::optional<QString>(QStringLiteral("Shirts")));
        QVERIFY(!p.brandId); // not an object: ignored by fromJson
        QCOMPARE(p.unitShortName, std::optional<QString>(QStringLiteral("Pc")));
        // An empty extra adds nothing, so this product has no currency member and gets the
        // default.
        QCOMPARE(productFromJson(product({})).currency, QStringLiteral("NGN"));
    }

    void malformedProducts_data()
    {
        QTest::addColumn<QByteArray>("json");
        // An object in place of the array throws, whereas a null variations member is accepted, as
        // the Bag in serverList shows.
        QTest::newRow("variations not an array") << QByteArray(R"({"id": 1, "name": "A", "sku": "A", "type": "single", "variations": {}})");
        // The product's id must be a JSON integer; refItemFromJson is more lenient and turns "12"
        // into 12.
        QTest::newRow("text id") << QByteArray(R"({"id": "1", "name": "A", "sku": "A", "type": "single"})");
        QTest::newRow("no sku") << QByteArray(R"({"id": 1, "name": "A", "type": "single"})");
        QTest::newRow("locations not an array")
            << QByteArray(R"({"id": 1, "name": "A", "sku": "A", "type": "single", "variation_location_details": "5"})");
        QTest::newRow("group prices not an array")
            << QByteArray(R"({"id": 1, "name": "A", "sku": "A", "type": "single", "variations": [{"group_prices": 3}]})");
        // The name of a single product is not converted from a number, unlike the name of a
        // reference item.
        QTest::newRow("numeric name of single") << QByteArray(R"({"id": 1, "name": 5, "sku": "A", "type": "single"})");
    }
    void malformedProducts()
    {
        QFETCH(QByteArray, json);
        // The rows are all well-formed JSON and only their shape is wrong, so the error has to
        // come from productFromJson and not from parsing.
        QVERIFY_THROWS_EXCEPTION(AppError, productFromJson(parse(json)));
    }

    void fromVariation()
    {
        const Json p = parse(R"({"id": 5, "name": "Shirt", "type": "variable", "sku": "S", "sell_price_inc_tax": "99",
            "image_url": "s.png", "category": null, "brand": {"id": 2, "name": "Acme"}, "unit": {"short_name": "Pc"},
            "variation_location_details": [{"qty_available": "50"}],
            "variations": [
              {"id": 51, "name": "Small", "sub_sku": "S-S", "sell_price_inc_tax": null, "default_sell_price": "80",
               "variation_location_details": [{"qty_available": "4.0000"}],
               "group_prices": [{"price_group_id": 1, "price_inc_tax": "75"}]},
              {"id": 52, "name": "Large", "sub_sku": null}]})");
        const Product small = productFromVariation(p, p["variations"][0]);
        QCOMPARE(small.id, 5);
        QCOMPARE(small.variationId, std::optional<qint64>(51));
        QCOMPARE(small.name, QStringLiteral("Shirt - Small"));
        QCOMPARE(small.sku, QStringLiteral("S-S"));
        // The variation's null price leads to its own default "80" before the product's "99". As
        // in productFromJson, a default price leaves the variation price absent.
        QCOMPARE(small.sellPrice, std::optional<QString>(QStringLiteral("80")));
        QVERIFY(!small.variationPrice);
        // The variation's own location counts, 4, not the product's 50.
        QCOMPARE(small.currentStock, 4.0);
        QCOMPARE(small.groupPrices.value(1), 75.0);
        // A null category is simply absent; the last check of this test shows that a text in its
        // place is an error.
        QVERIFY(!small.categoryId);
        QCOMPARE(small.brandName, std::optional<QString>(QStringLiteral("Acme")));

        // This variation has no price, no locations and a null sub_sku, so all three come from the
        // product: "99", 50 and "S".
        const Product large = productFromVariation(p, p["variations"][1]);
        QCOMPARE(large.sku, QStringLiteral("S"));
        QCOMPARE(large.sellPrice, std::optional<QString>(QStringLiteral("99")));
        QCOMPARE(large.currentStock, 50.0); // the product's own locations

        // Works on a copy so that p stays valid as the source of the variation. Text is refused
        // for the category here, although productFromJson passes over a brand given as text.
        Json textCategory = p;
        textCategory["category"] = "Shirts";
        QVERIFY_THROWS_EXCEPTION(AppError, productFromVariation(textCategory, p["variations"][0]));
    }

    void serverList()
    {
        const Json list = parse(R"([
            {"id": 1, "name": "Shirt", "type": "variable", "sku": "S", "variations": [
                {"id": 11, "name": "S"}, {"id": 12, "name": "M"}, {"id": 13, "name": "L"}]},
            {"id": 2, "name": "Cap", "type": "variable", "sku": "C", "variations": []},
            {"id": 3, "name": "Soap", "type": "single", "sku": "SP", "variations": [{"id": 31, "name": "DUMMY"}]},
            {"id": 4, "name": "Bag", "type": "variable", "sku": "B", "variations": null}])");
        const QList<Product> products = productsFromServerList(list);
        QStringList names;
        QList<qint64> keys;
        for (const Product &p : products) {
            names.append(p.name);
            keys.append(p.lineKey());
        }
        // The three Shirt variations become three lines. Cap is variable with an empty list and
        // yields no line, while Bag, whose list is null, stays as one line under its plain name.
        // Soap is single, so it keeps its name as well.
        QCOMPARE(names, (QStringList{"Shirt - S", "Shirt - M", "Shirt - L", "Soap", "Bag"}));
        // The line key is the variation id where there is one and the product id otherwise, hence
        // 31 for Soap but 4 for Bag. List order follows the server's order.
        QCOMPARE(keys, (QList<qint64>{11, 12, 13, 31, 4}));
        // One element that is no object fails the whole call, so the good product before it is not
        // returned.
        QVERIFY_THROWS_EXCEPTION(AppError, productsFromServerList(parse(R"([{"id": 1, "name": "A", "sku": "A", "type": "single"}, 5])")));
    }

    void written()
    {
        Product p = productFromJson(product(R"("sell_price_inc_tax": "10.00", "qty_available": 3)"));
        // The exact text fixes member order and number form: the stock is a double and prints as
        // 3.0, while the price stays the text "10.00". The absent image is written as null, but
        // the absent variation id, category and brand get no key at all.
        QCOMPARE(QString::fromStdString(toJson(p).dump()),
                 QStringLiteral(R"({"id":10,"name":"Shirt","sku":"SH","type":"single","image":null,)"
                                R"("sell_price_inc_tax":"10.00","current_stock":3.0,"currency":"NGN"})"));
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestProductJson)
#include "tst_productjson.moc"
