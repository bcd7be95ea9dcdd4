/*
 * Checks the JSON text and objects that the record converters produce and accept. Most cases build
 * a record in memory, pass it through toJson and compare members or the whole dumped text, so
 * member order, the real or integer form of a number and the choice between null and an absent
 * member all count. The reading cases go the other way, from literal JSON through saleFromJson,
 * userFromJson or authTokenFromJson, and refused input has to surface as an AppError. Functions
 * ending in _data fill the rows that Qt Test feeds to the function of the same name. sampleSale is
 * the shared starting record, built anew on each call, so a case may change its copy freely.
 */
#include "auth/authjson.h"
#include "common/apperror.h"
#include "customers/contactjson.h"
#include "expenses/expensejson.h"
#include "reference/referencejson.h"
#include "sales/salejson.h"

#include <QTest>

// JSON of the records the terminal sends or keeps as text: sales, quotations, expenses,
// the user and the token.
class TestSaleJson : public QObject
{
    Q_OBJECT

    static Json parse(const char *text) { return Json::parse(text); }

    // The values here are repeated as literals in the expected texts below, so a change to one of
    // them has to be carried into the sale, quotation and round-trip cases. Service type, waiter,
    // discount type and price group stay unset, which lets the cases check how missing values are
    // written.
    static Sale sampleSale()
    {
        Sale s;
        s.localId = QStringLiteral("7d8c2b1e-0000-4000-8000-000000000001");
        // The 120 milliseconds are deliberate input for the date format: the written text has to
        // end in 03:09.120, and the read-back case would notice if the fraction were dropped.
        s.transactionDate = QDateTime(QDate(2024, 5, 1), QTime(14, 3, 9, 120));
        s.finalTotal = 1500;
        s.taxRateId = 3;
        s.taxAmount = 75.5;
        s.contactId = 1;
        s.commissionAgentId = 12;
        SaleItem line;
        line.productId = 40;
        line.quantity = 2;
        line.unitPrice = 750;
        line.lineTotal = 1500;
        line.productName = QStringLiteral("Rice 5kg");
        line.variationId = 401;
        s.products = {line};
        // Note and transaction number are empty optionals, so the written payment must show both
        // as null, while account 2 appears as a number.
        s.payments = {SalePayment{QStringLiteral("cash"), 1500, std::nullopt, std::nullopt, 2}};
        return s;
    }

private slots:
    // Pins the exact member sequence of a sale, not just its content. Unset service type and
    // waiter do not appear in the list at all, whereas an unset price group keeps its place.
    void saleIsWrittenInTheServerOrder()
    {
        const Json j = toJson(sampleSale());
        std::vector<std::string> keys;
        // Walking the object yields the members in the order they were inserted, which holds only
        // while Json is an order-keeping type; one that sorts its keys would put commission_agent
        // first.
        for (auto it = j.begin(); it != j.end(); ++it)
            keys.push_back(it.key());
        const std::vector<std::string> expected{"products", "final_total", "transaction_date", "offline_id", "tax_rate_id",
                                                "tax_amount", "discount_type", "discount_amount", "shipping_charges",
                                                "shipping_details", "contact_id", "selling_price_group_id", "commission_agent",
                                                "is_kitchen_order", "status", "payment_status", "payments"};
        QCOMPARE(keys, expected);
        QVERIFY(j["transaction_date"] == Json("2024-05-01T14:03:09.120"));
        // The total was assigned the whole number 1500 and must still be written as a real,
        // 1500.0, so that the kind of number does not depend on the amount.
        QVERIFY(j["final_total"].is_number_float());
        QVERIFY(j["is_kitchen_order"] == Json(false));
        // Comparing dumped text catches what a member-by-member check would miss: 750 in place of
        // 750.0, a changed order or an extra member such as the product name.
        QCOMPARE(j["products"][0].dump(),
                 std::string(R"({"product_id":40,"quantity":2,"unit_price":750.0,"line_total":1500.0,"item_tax":0.0,)"
                             R"("tax_id":null,"line_discount_type":null,"line_discount_amount":0.0,"variation_id":401,)"
                             R"("unit_short_name":null,"transaction_sell_lines_id":null})"));
        QCOMPARE(j["payments"][0].dump(),
                 std::string(R"({"method":"cash","amount":1500.0,"note":null,"transaction_no":null,"account_id":2})"));
    }

    // Writing and reading are not mirror images. What is read back counts as a sale the server
    // already has, so the invoice number and the local id do not survive the trip, while date,
    // agent and payments do.
    void saleReadBackIsAnUploadedSaleWithoutLocalId()
    {
        Sale original = sampleSale();
        original.invoiceNo = QStringLiteral("INV-9");
        const Sale read = saleFromJson(toJson(original));
        // No member of the written text says so; the reader marks the sale as synced by itself.
        QVERIFY(read.isSynced);
        QVERIFY(!read.invoiceNo);
        QCOMPARE(read.localId, QString()); // written as offline_id, read from localId
        QCOMPARE(read.transactionDate, original.transactionDate);
        QCOMPARE(read.commissionAgentId, std::optional<qint64>(12));
        QCOMPARE(read.products.first().productName, QString()); // the name is never written
        QCOMPARE(read.payments, original.payments);
    }

    // Covers the looser forms the reader accepts: a local id under localId, an agent id given as
    // text, a flag given as 1 and null in place of the payments array.
    void serverSaleReading()
    {
        const Sale s = saleFromJson(parse(R"({
            "id": 91, "localId": "abc", "final_total": 200, "transaction_date": "2024-05-01 10:00:00",
            "commission_agent": "7", "is_kitchen_order": 1, "payments": null,
            "products": [{"product_id": 5, "quantity": 1, "unit_price": 200, "line_total": 200,
                          "productName": "Soap", "transaction_sell_lines_id": 3001}]})"));
        QCOMPARE(s.serverId, std::optional<qint64>(91));
        QCOMPARE(s.localId, QStringLiteral("abc"));
        QCOMPARE(s.commissionAgentId, std::optional<qint64>(7));
        QVERIFY(s.isKitchenOrder);
        QVERIFY(s.payments.isEmpty());
        // The input has neither status nor payment_status, so these two values are the defaults a
        // sale ends up with.
        QCOMPARE(s.status, QStringLiteral("final"));
        QCOMPARE(s.paymentStatus, QStringLiteral("paid"));
        QCOMPARE(s.products.first().productName, QStringLiteral("Soap"));
        QCOMPARE(s.products.first().transactionSellLineId, std::optional<qint64>(3001));
        // An agent that is a name and not a number gives no id instead of an error: "7" above
        // becomes 7, "Ada" becomes nullopt. The same input shows that a date without a time is
        // accepted.
        QCOMPARE(saleFromJson(parse(R"({"products": [], "final_total": 1, "transaction_date": "2024-05-01",
                                        "commission_agent": "Ada"})")).commissionAgentId,
                 std::nullopt);
    }

    // Each row breaks one member of an otherwise readable sale and gives the full message
    // expected, which names the member, the kind wanted and what was found.
    void unreadableSales_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        // Product members without braces and without a quantity. A row wraps them and appends its
        // own, giving for example {"product_id": 5, ..., "quantity": 1.5}, so the quantity is the
        // sole difference.
        const QByteArray line = R"("product_id": 5, "unit_price": 200, "line_total": 200)";
        QTest::newRow("lines under another member")
            << QByteArray(R"({"sell_lines": [], "final_total": 1, "transaction_date": "2024-05-01"})")
            << R"(Expected an array for "products", found nothing)";
        // A real quantity is refused, not rounded to 1 or 2.
        QTest::newRow("quantity 1.5")
            << R"({"products": [{)" + line + R"(, "quantity": 1.5}], "final_total": 1, "transaction_date": "2024-05-01"})"
            << R"(Expected an integer for "quantity", found a real)";
        QTest::newRow("quantity as text")
            << R"({"products": [{)" + line + R"(, "quantity": "1"}], "final_total": 1, "transaction_date": "2024-05-01"})"
            << R"(Expected an integer for "quantity", found a text)";
        QTest::newRow("total as text")
            << QByteArray(R"({"products": [], "final_total": "1", "transaction_date": "2024-05-01"})")
            << R"(Expected a number for "final_total", found a text)";
        // For a date of the right kind but the wrong form, the message quotes the text itself
        // instead of naming its kind.
        QTest::newRow("unreadable date")
            << QByteArray(R"({"products": [], "final_total": 1, "transaction_date": "01/05/2024"})")
            << R"(Expected a date for "transaction_date", found "01/05/2024")";
        // The message carries the bare name "amount" and no path, even though the member sits
        // inside the payments array.
        QTest::newRow("payment without amount")
            << QByteArray(R"({"products": [], "final_total": 1, "transaction_date": "2024-05-01", "payments": [{"method": "card"}]})")
            << R"(Expected a number for "amount", found nothing)";
    }
    void unreadableSales()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        try {
            saleFromJson(Json::parse(json.toStdString()));
            // Reached when the sale was read without an exception. QFAIL records the failure and
            // returns, so the catch below is not involved; an exception of a type other than
            // AppError leaves the function uncaught.
            QFAIL("read");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), error);
        }
    }

    // Two ways of writing a missing value exist side by side. An unset tax rate, agent or waiter
    // is left out, while an unset price group is written as null, and the reader of the text can
    // tell these apart.
    void kitchenOrderAndOptionalIds()
    {
        Sale s = sampleSale();
        s.commissionAgentId.reset();
        s.taxRateId.reset();
        s.typesOfServiceId = 4;
        s.isKitchenOrder = true;
        const Json j = toJson(s);
        // Absent members are tested with contains because j is const, and indexing a const Json
        // with a key it lacks is not allowed.
        QVERIFY(!j.contains("tax_rate_id"));
        QVERIFY(!j.contains("commission_agent"));
        QVERIFY(!j.contains("res_waiter_id"));
        QVERIFY(j["types_of_service_id"] == Json(4));
        QVERIFY(j["is_kitchen_order"] == Json(true));
        QVERIFY(j["contact_id"].is_number_integer());
        QVERIFY(j["selling_price_group_id"].is_null());
    }

    // A quotation differs from a sale in its id member, local_id, which comes first, and in
    // writing an unset tax rate as null instead of leaving it out.
    void quotationForm()
    {
        Quotation q;
        q.localId = QStringLiteral("q1");
        q.transactionDate = QDateTime(QDate(2024, 5, 1), QTime(9, 0));
        q.finalTotal = 10;
        const Json j = toJson(q);
        QCOMPARE(j.begin().key(), std::string("local_id"));
        QVERIFY(j["expiry_date"].is_null());
        QVERIFY(j["tax_rate_id"].is_null());
        QVERIFY(j["status"] == Json("open"));
        // All fifteen members are present although just three fields were filled, so the size is
        // the same for a bare quotation and a full one.
        QCOMPARE(j.size(), size_t(15));
    }

    // Records written member for member, in this order.
    void recordForms_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        Quotation q;
        q.localId = QStringLiteral("q2");
        q.items = {sampleSale().products};
        q.finalTotal = 1500;
        q.transactionDate = QDateTime(QDate(2024, 5, 1), QTime(9, 0));
        q.taxRateId = 3;
        q.taxAmount = 7.5;
        q.discountType = QStringLiteral("fixed");
        q.discountAmount = 1;
        q.shippingCharges = 2;
        q.shippingDetails = QStringLiteral("Pickup");
        q.contactId = 44;
        q.sellingPriceGroupId = 6;
        q.quotationNote = QStringLiteral("30 days");
        q.expiryDate = QDateTime(QDate(2024, 5, 31), QTime(18, 0));
        q.status = QStringLiteral("accepted");
        // Both columns hold finished text, so toJson runs while the rows are being built and
        // recordForms itself has nothing left to do but compare.
        const auto text = [](const Json &j) { return QString::fromStdString(j.dump()); };
        QTest::newRow("quotation") << text(toJson(q)) 
                                << QStringLiteral(R"({"local_id":"q2","items":[{"product_id":40,"quantity":2,"unit_price":750.0,"line_total":1500.0,)"
                           R"("item_tax":0.0,"tax_id":null,"line_discount_type":null,"line_discount_amount":0.0,"variation_id":401,)"
                           R"("unit_short_name":null,"transaction_sell_lines_id":null}],"final_total":1500.0,)"
                           R"("transaction_date":"2024-05-01T09:00:00.000","tax_rate_id":3,"tax_amount":7.5,"discount_type":"fixed",)"
                           R"("discount_amount":1.0,"shipping_charges":2.0,"shipping_details":"Pickup","contact_id":44,)"
                           R"("selling_price_group_id":6,"quotation_note":"30 days","expiry_date":"2024-05-31T18:00:00.000",)"
                           R"("status":"accepted"})");
        QTest::newRow("payment") << text(toJson(SalePayment{QStringLiteral("cheque"), 5.5, QStringLiteral("desk"), QStringLiteral("C-1"), 3})) 
                                << QStringLiteral(R"({"method":"cheque","amount":5.5,"note":"desk","transaction_no":"C-1","account_id":3})");
        QTest::newRow("contact") << text(toJson(Contact{9, QStringLiteral("Chidi"), QStringLiteral("CO0009"), QStringLiteral("both"), 2, 50000.0, 1200.5})) 
                                << QStringLiteral(R"({"id":9,"name":"Chidi","contact_id":"CO0009","type":"both","selling_price_group_id":2,)"
                           R"("credit_limit":50000.0,"total_due":1200.5})");
        // The balance is text and passes through untouched, thousands separator included.
        QTest::newRow("account") << text(toJson(PaymentAccount{3, QStringLiteral("GTBank"), QStringLiteral("0123"), QStringLiteral("current"), QStringLiteral("1,000.00")})) 
                                << QStringLiteral(R"({"id":3,"name":"GTBank","account_number":"0123","account_type":"current","balance":"1,000.00"})");
        QTest::newRow("bare account") << text(toJson(PaymentAccount{4, QStringLiteral("Till"), {}, {}, {}})) 
                                << QStringLiteral(R"({"id":4,"name":"Till","account_number":null,"account_type":null,"balance":null})");
        QTest::newRow("category") << text(toJson(ExpenseCategory{5, QStringLiteral("Fuel"), 1, 2})) 
                                << QStringLiteral(R"({"id":5,"name":"Fuel","business_id":1,"parent_id":2})");
        // A category without a parent drops parent_id, unlike the bare account above, whose
        // missing members are written as null.
        QTest::newRow("top category") << text(toJson(ExpenseCategory{6, QStringLiteral("Rent"), 1, {}})) 
                                << QStringLiteral(R"({"id":6,"name":"Rent","business_id":1})");
    }
    void recordForms()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        QCOMPARE(json, expected);
    }

    // The amount before tax is derived, not stored: 107.5 - 7.5 = 100.0. The payment status is
    // derived as well: "due" without payments, "paid" once a payment of 107.5 covers the total.
    void expenseForm()
    {
        Expense e;
        e.offlineId = QStringLiteral("e1");
        e.locationId = 2;
        e.finalTotal = 107.5;
        e.taxAmount = 7.5;
        e.transactionDate = QDateTime(QDate(2024, 5, 1), QTime(9, 0));
        Json j = toJson(e);
        QCOMPARE(j.dump(), std::string(R"({"offline_id":"e1","location_id":2,"final_total":107.5,"total_before_tax":100.0,)"
                                       R"("transaction_date":"2024-05-01T09:00:00.000","tax_amount":7.5,"type":"expense",)"
                                       R"("status":"final","payment_status":"due","payments":[]})"));
        e.payments = {SalePayment{QStringLiteral("cash"), 107.5, {}, {}, {}}};
        e.categoryId = 3;
        // Set after the first check, which shows that an expense without a server id or category
        // has neither member.
        e.serverId = 44;
        j = toJson(e);
        QVERIFY(j["payment_status"] == Json("paid"));
        QCOMPARE(std::next(j.begin())->get<qint64>(), 44); // "id" right after "offline_id"
        QVERIFY(j["expense_category_id"] == Json(3));
    }

    // The user may come wrapped in a data member or bare, as toJson stores it. Both shapes go
    // through the same reader.
    void users_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QStringList>("permissions");
        QTest::newRow("wrapped") << QByteArray(R"({"data": {"id": 3, "username": "ada", "is_admin": 1,
                                                 "all_permissions": ["sell.create"]}})")
                                 << true << QStringList{QStringLiteral("sell.create")};
        QTest::newRow("stored form") << QByteArray(R"({"id": 3, "username": "ada", "first_name": "Ada", "last_name": null,
                                                     "email": null, "is_admin": false, "all_permissions": []})")
                                     << false << QStringList();
        // A null data member does not count as a wrapper, so id 3 is taken from the outer object.
        // The text "1" does not make an administrator, while the number 1 in the first row does.
        QTest::newRow("null data, admin text") << QByteArray(R"({"data": null, "id": 3, "is_admin": "1"})") << false
                                              << QStringList();
    }
    void users()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, admin);
        QFETCH(QStringList, permissions);
        const User u = userFromJson(Json::parse(json.toStdString()));
        QCOMPARE(u.id, 3);
        QCOMPARE(u.isAdmin, admin);
        QCOMPARE(u.allPermissions, permissions);
        // Whatever shape came in, the stored form has to read back as an equal user.
        QCOMPARE(userFromJson(toJson(u)), u);
    }

    // One entry of the wrong kind refuses the whole user instead of being skipped, and so does a
    // missing id.
    void userWithNumericPermissionIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(AppError, userFromJson(parse(R"({"id": 3, "all_permissions": ["sell.view", 7]})")));
        QVERIFY_THROWS_EXCEPTION(AppError, userFromJson(parse(R"({"data": {"username": "ada"}})")));
    }

    // The second argument is the moment a token counts as obtained when the JSON has no
    // obtained_at of its own, as with a fresh server answer.
    void tokens()
    {
        const QDateTime now(QDate(2024, 5, 1), QTime(10, 0));
        const AuthToken fromServer = authTokenFromJson(
            parse(R"({"token_type": "Bearer", "expires_in": 3600, "access_token": "A"})"), now);
        QCOMPARE(fromServer.obtainedAt, now);
        QVERIFY(!fromServer.refreshToken); // reads, and cannot be refreshed later
        const Json stored = toJson(fromServer);
        QCOMPARE(stored.dump(), std::string(R"({"access_token":"A","token_type":"Bearer","expires_in":3600,)"
                                            R"("refresh_token":null,"obtained_at":"2024-05-01T10:00:00.000"})"));
        // Reading three days later must still give the token from the first moment: the stored
        // obtained_at wins over the time passed in. Otherwise each start would make an old token
        // look fresh.
        QCOMPARE(authTokenFromJson(stored, now.addDays(3)), fromServer);
        QVERIFY_THROWS_EXCEPTION(AppError, authTokenFromJson(parse(R"({"access_token": "A", "token_type": "Bearer",
                                                                       "expires_in": "3600"})")));
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is declared in a .cpp file;
// it has to come after the class.
BRIMTEL_REGISTER_GUILESS_TEST(TestSaleJson)
#include "tst_salejson.moc"
