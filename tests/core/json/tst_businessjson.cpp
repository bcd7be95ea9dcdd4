/*
 * Checks how server answers about a business, its locations, contacts and small reference records
 * become value types, and how those are written back as JSON. The table-driven slots pair a raw
 * JSON text with the fields expected from it: Qt runs the slot ending in _data first, then the
 * slot of the same name once per row. Several checks feed the output of toJson to the matching
 * reader again, so a reader has to accept the stored shape as well as the server's. Absent members
 * mostly end in a default, while some wrong types throw AppError.
 */
#include "business/businessjson.h"
#include "common/apperror.h"
#include "customers/contactjson.h"
#include "expenses/expensejson.h"
#include "reference/referencejson.h"

#include <QTest>

// Business details (wrapped or not, currency members, locations, carousel) and the small
// reference records.
class TestBusinessJson : public QObject
{
    Q_OBJECT

    static Json parse(const QByteArray &text) { return Json::parse(text.toStdString()); }

private slots:
    void businessShapes_data()
    {
        // QFETCH finds a column by name and needs the same type, so rows must stream their values
        // in this order. That is why the ids are wrapped in qint64(), since a bare 3 would be an
        // int.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("thousands");
        QTest::addColumn<qint64>("locationId");
        QTest::addColumn<qint64>("id"); // -1: none

        // The symbol inside the currency object wins over the "$" beside it. The first location's
        // id, here the text "3", wins over location_id 9.
        QTest::newRow("wrapped with currency object")
            << QByteArray(R"({"business": {"id": 4, "name": "Mama Put", "currency_symbol": "$",
                              "currency": {"symbol": "\u20a6", "code": "NGN", "thousand_separator": ".", "decimal_separator": ","}},
                              "locations": [{"id": "3"}], "location_id": 9})")
            << "Mama Put" << "\u20a6" << "." << qint64(3) << qint64(4);
        // Without a wrapper and a currency object the flat members are read. The text id "12"
        // becomes 12, and with no locations list location_id supplies 9.
        QTest::newRow("flat with business members")
            << QByteArray(R"({"id": "12", "name": "Shop", "currency_symbol": "$", "thousand_separator": " ", "location_id": 9})")
            << "Shop" << "$" << " " << qint64(9) << qint64(12);
        // An empty list offers no id and there is no location_id, so the location becomes 1. The
        // symbol and the separator take their defaults too.
        QTest::newRow("empty locations, no location_id")
            << QByteArray(R"({"name": "Shop", "locations": []})") << "Shop" << "\u20a6" << "," << qint64(1) << qint64(-1);
        // Once the list has a first element, that element decides: its null id gives 1, and
        // location_id 9 is not consulted.
        QTest::newRow("first location without id") << QByteArray(R"({"locations": [{"id": null}], "location_id": 9})")
                                                   << "BRIMTEL" << "\u20a6" << "," << qint64(1) << qint64(-1);
        QTest::newRow("location id text that is no number")
            << QByteArray(R"({"locations": [{"id": "main"}]})") << "BRIMTEL" << "\u20a6" << "," << qint64(1) << qint64(-1);
        QTest::newRow("location element not an object") << QByteArray(R"({"locations": [5]})") << "BRIMTEL" << "\u20a6"
                                                        << "," << qint64(1) << qint64(-1);
        // Text is accepted as the id of a location in the list, but not here: "4" gives the
        // default 1.
        QTest::newRow("location_id as text ignored") << QByteArray(R"({"location_id": "4"})") << "BRIMTEL" << "\u20a6" << ","
                                                     << qint64(1) << qint64(-1);
        // The name comes from inside the wrapper, but the locations list there is passed over. The
        // result is therefore the outer location_id 2 and not 7.
        QTest::newRow("locations read from the outer object")
            << QByteArray(R"({"business": {"name": "Inner", "locations": [{"id": 7}]}, "location_id": 2})") << "Inner"
            << "\u20a6" << "," << qint64(2) << qint64(-1);
    }
    void businessShapes()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, name);
        QFETCH(QString, symbol);
        QFETCH(QString, thousands);
        QFETCH(qint64, locationId);
        QFETCH(qint64, id);
        const BusinessDetails d = businessDetailsFromJson(parse(json));
        QCOMPARE(d.name, name);
        QCOMPARE(d.currencySymbol, symbol);
        QCOMPARE(d.thousandSeparator, thousands);
        QCOMPARE(d.locationId, locationId);
        // An absent id is folded to -1 to fit the qint64 column, so no row can expect a real id of
        // -1.
        QCOMPARE(d.id.value_or(-1), id);
    }

    void storedFormRoundTrip()
    {
        Json answer = parse(R"({"business": {
            "id": 4, "name": "Mama Put", "currency": {"symbol": "GH\u20b5", "code": "GHS", "thousand_separator": " ", "decimal_separator": ","},
            "landmark": "Opposite the market", "telephone": 8012345, "tax_number_1": "TIN-1",
            "pos_settings": "see below"}, "locations": [{"id": 6, "name": "Yaba"}]})");
        // The server sends pos_settings as JSON text.
        answer["business"]["pos_settings"] = parse(R"({"carousel_image_1": "a.jpg", "carousel_image_2": "",
            "carousel_image_3": "c.jpg", "carousel_image_11": "k.jpg", "enable_x": 1})").dump();
        const BusinessDetails d = businessDetailsFromJson(answer);
        // The answer has neither address_line_1 nor mobile, so landmark and telephone fill these
        // two fields. The numeric telephone becomes its digits as text.
        QCOMPARE(d.addressLine1, std::optional<QString>(QStringLiteral("Opposite the market")));
        QCOMPARE(d.mobile, std::optional<QString>(QStringLiteral("8012345")));
        // The empty second image is dropped without leaving a gap, and carousel_image_11 is not
        // taken although its name begins like carousel_image_1.
        QCOMPARE(d.carouselImages, (QStringList{QStringLiteral("a.jpg"), QStringLiteral("c.jpg")}));
        QCOMPARE(d.posSettings.value(QStringLiteral("enable_x")).toLongLong(), 1);

        const Json stored = toJson(d);
        std::vector<std::string> keys;
        for (auto it = stored.begin(); it != stored.end(); ++it)
            keys.push_back(it.key());
        // Keys are compared in the order toJson writes them, so adding, removing or moving a
        // member there means changing this list. The order is not alphabetical, which relies on
        // Json keeping insertion order. The carousel images get no key of their own; their source
        // stays in pos_settings.
        QCOMPARE(keys, (std::vector<std::string>{"name", "currency_symbol", "currency_code", "thousand_separator",
                                                 "decimal_separator", "location_id", "id", "address_line_1", "mobile",
                                                 "tax_number_1", "pos_settings"}));
        // The settings came in as JSON text but are stored as an object, so the reader must
        // understand both forms for the next check to hold.
        QVERIFY(stored["pos_settings"].is_object());
        QCOMPARE(businessDetailsFromJson(Json::parse(stored.dump())), d);
    }

    void posSettingsForms_data()
    {
        QTest::addColumn<QByteArray>("posSettings");
        QTest::addColumn<int>("entries");
        QTest::newRow("object") << QByteArray(R"({"a": 1})") << 1;
        // After the C++ escapes this is a JSON string whose content is again JSON, so it must be
        // decoded a second time to give its two entries.
        QTest::newRow("text") << QByteArray("\"{\\\"a\\\": 1, \\\"b\\\": 2}\"") << 2;
        // A string that fails the second decoding gives an empty map, not an error. Valid JSON
        // that is no object, as in the next row, ends the same way.
        QTest::newRow("text not JSON") << QByteArray("\"{oops\"") << 0;
        QTest::newRow("text of an array") << QByteArray("\"[1]\"") << 0;
        QTest::newRow("number") << QByteArray("5") << 0;
    }
    void posSettingsForms()
    {
        QFETCH(QByteArray, posSettings);
        QFETCH(int, entries);
        // The row's bytes are spliced in as the member's value, so each row must hold one complete
        // JSON value.
        QCOMPARE(businessDetailsFromJson(parse(R"({"pos_settings": )" + posSettings + "}")).posSettings.size(), entries);
    }

    void locations()
    {
        const QList<BusinessLocation> l = businessLocationsFromJson(parse(R"([{"id": 2, "name": "Ikeja"}, {"location_id": 5},
                                                                             {"name": null}])"));
        // The id is taken from id, then from location_id, then set to 1. A missing name and a null
        // name both give the default name.
        QCOMPARE(l.size(), 3);
        QCOMPARE(l[0], (BusinessLocation{2, QStringLiteral("Ikeja")}));
        QCOMPARE(l[1], (BusinessLocation{5, QStringLiteral("Default Location")}));
        QCOMPARE(l[2], (BusinessLocation{1, QStringLiteral("Default Location")}));
        QCOMPARE(businessLocationsFromJson(toJson(l)), l);
        // A text id throws here, whereas businessDetailsFromJson accepts one in its first
        // location.
        QVERIFY_THROWS_EXCEPTION(AppError, businessLocationsFromJson(parse(R"([{"id": "2"}])")));
    }

    void contacts()
    {
        const Contact c = contactFromJson(parse(R"({"id": 7, "name": null, "first_name": "Bola", "credit_limit": "5000.50",
                                                    "total_due": "1,000", "selling_price_group_id": 2})"));
        QCOMPARE(c.name, QStringLiteral("Bola"));
        QCOMPARE(c.type, QStringLiteral("customer"));
        QCOMPARE(c.creditLimit, std::optional<double>(5000.5));
        QVERIFY(!c.totalDue); // parsed without cleaning: "1,000" is not a number
        // Contacts are compared through sameFields after a write and a read; the total due that
        // could not be read is simply absent on both sides.
        QVERIFY(c.sameFields(contactFromJson(toJson(c))));
        QCOMPARE(contactFromJson(parse(R"({"id": 8})")).name, QStringLiteral("Unknown"));
        // Only a missing or null name leads on to other sources. A name of the wrong type throws.
        QVERIFY_THROWS_EXCEPTION(AppError, contactFromJson(parse(R"({"id": 8, "name": 5})")));
        // The whole text is compared, so member order counts. The last three members are written
        // as null when absent, but an unset first name is not written.
        QCOMPARE(QString::fromStdString(toJson(Contact::walkIn()).dump()),
                 QStringLiteral(R"({"id":1,"name":"Walk-in Customer","contact_id":"CO0001","type":"customer",)"
                                R"("selling_price_group_id":null,"credit_limit":null,"total_due":null})"));
    }

    void referenceItems_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("text id, first name only") << QByteArray(R"({"id": "12", "first_name": "Tunde"})") << qint64(12) << "Tunde";
        QTest::newRow("name, no id") << QByteArray(R"({"name": "Wholesale"})") << qint64(0) << "Wholesale";
        // The value 3.0 is a real in JSON, not an integer, so the id falls to 0. The name is more
        // lenient and turns the number 5 into text.
        QTest::newRow("real id") << QByteArray(R"({"id": 3.0, "name": 5})") << qint64(0) << "5";
    }
    void referenceItems()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, id);
        QFETCH(QString, name);
        const RefItem r = refItemFromJson(parse(json));
        QCOMPARE(r.id, id);
        QCOMPARE(r.name, name);
        QCOMPARE(refItemFromJson(toJson(r)), r);
    }

    void taxesAccountsCategories()
    {
        const Tax t = taxFromJson(parse(R"({"id": 1, "name": "VAT", "amount": "7.5"})"));
        QCOMPARE(t.amount, 7.5);
        // An amount that is no number gives 0.0 and raises no error.
        QCOMPARE(taxFromJson(parse(R"({"id": 2, "amount": "n/a"})")).amount, 0.0);

        const PaymentAccount a = paymentAccountFromJson(parse(R"({"id": 3, "name": null, "account_number": 12345, "balance": 10.5})"));
        QCOMPARE(a.name, QStringLiteral("Unnamed Account"));
        QCOMPARE(a.accountNumber, std::optional<QString>(QStringLiteral("12345")));
        // The balance is held as text, so the JSON number 10.5 arrives as "10.5".
        QCOMPARE(a.balance, std::optional<QString>(QStringLiteral("10.5")));
        QCOMPARE(paymentAccountFromJson(toJson(a)), a);

        const ExpenseCategory top = expenseCategoryFromJson(parse(R"({"id": 4, "name": "Fuel"})"));
        QCOMPARE(top.businessId, 0);
        // A category without a parent leaves the key out, unlike a contact, which writes null for
        // its absent price group.
        QVERIFY(!toJson(top).contains("parent_id"));
        const ExpenseCategory sub = expenseCategoryFromJson(parse(R"({"id": 5, "name": "Diesel", "business_id": 1, "parent_id": 4})"));
        QCOMPARE(expenseCategoryFromJson(toJson(sub)), sub);
    }
};

// The .moc file is included after the class because a Q_OBJECT class defined in a .cpp file needs
// its generated code compiled in the same unit, below the definition.
BRIMTEL_REGISTER_GUILESS_TEST(TestBusinessJson)
#include "tst_businessjson.moc"
