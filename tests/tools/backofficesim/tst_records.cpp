// What the simulator records from terminals: sales exactly once with line ids, refusals,
// returns, registers, expenses, new customers and products, and a lost answer.
#include "simclient.h"

#include <QRegularExpression>

using namespace simclient;

// Drives one running simulator over HTTP as a terminal would, and checks both what the terminal is
// answered and what state() and receiveCount() show afterwards. The simulator is started once and
// reset before each test function and data row, so the tests can expect exact record counts such
// as one sale. Each test logs in for its own token, takes a product from the catalogue where it
// needs one, posts a record and then reads it back. Arrivals and stored records are counted apart,
// which is how a resend is told from a duplicate.
class TestSimRecords : public QObject
{
    Q_OBJECT

private:
    // Null until initTestCase() has run. The helpers below dereference it unchecked, so they may
    // only be called from test functions.
    std::unique_ptr<BackOfficeSim> m_sim;

    // The simclient:: qualifier is required: inside the class the member name hides the namespace
    // function, and an unqualified call with two arguments would not compile.
    QString login(const BackOfficeSim::Credentials &who) { return simclient::login(*m_sim, who); }
    Json stockedProduct(const QString &token, const char *type)
    {
        return simclient::stockedProduct(*m_sim, token, type);
    }

private slots:
    void initTestCase()
    {
        // The simulator's own defaults are what these tests check.
        BackOfficeSim::Options own;
        // Has to happen before the simulator is constructed from these options on the next line.
        own.defaultPerPage.reset();
        m_sim = std::make_unique<BackOfficeSim>(own);
        // A failure here makes Qt Test skip the test functions, so none of them talks to a
        // simulator that never started.
        QVERIFY2(m_sim->isRunning(), qPrintable(m_sim->errorString()));
    }

    // Qt Test calls this before each test function and again before each data row, so one refused
    // sale cannot add to the receive count of the next.
    void init() { m_sim->reset(); }

    // Posts the same sale twice, then checks it from four sides: the two answers, the simulator's
    // own records, the stock level and the search by invoice number.
    void saleIsRecordedOnceWithLineIds()
    {
        const QString token = login(BackOfficeSim::cashier());
        const Json product = stockedProduct(token, "variable");
        QVERIFY(product.is_object());
        // Read before the sale is posted, because the stock check further down compares against
        // it.
        const double before = qtyAt(product["variations"][0], 1);
        const QString offlineId = QStringLiteral("7f3a9c2e-1b4d-4e8f-9a6b-0c1d2e3f4a5b");
        const Json sale = saleFor(product, offlineId);

        const Answer first = call(m_sim->baseUrl(), "POST", QStringLiteral("/connector/api/sell-sync"),
                                  Json{{"sells", Json::array({sale})}}, token);
        QCOMPARE(first.status, 200);
        QCOMPARE_JSON(first.json["success"], true);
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
        // Equal transaction and line ids let a terminal treat the second answer just like the
        // first, for example when it later returns one of these lines.
        QCOMPARE_JSON(again.json["data"][0]["id"], tx["id"]);
        QCOMPARE_JSON(again.json["data"][0]["sell_lines"][0]["id"], tx["sell_lines"][0]["id"]);
        // Counts arrivals, not stored sales: two posts give 2 here while the list of sales below
        // still holds one entry.
        QCOMPARE(m_sim->receiveCount(offlineId), 2);
        const Json state = m_sim->state();
        QCOMPARE(state["sales"].size(), 1u);
        QCOMPARE_JSON(state["sales"][0]["receive_count"], 2);

        // Stock went down once, at the sale's location.
        const Answer one = call(m_sim->baseUrl(), "GET",
                                QStringLiteral("/connector/api/product/%1").arg(product["id"].get<qint64>()), {}, token);
        // The sale takes 2 units. Had the resend been booked as well, the level would be before -
        // 4.
        QCOMPARE(qtyAt(one.json["data"][0]["variations"][0], 1), before - 2);

        // Looked up by invoice number: the lines carry the server's line ids.
        const QString invoice = offlineId.left(8).toUpper();
        // The invoice number is the first eight characters of the offline id in upper case, here
        // 7F3A9C2E, so a terminal can work it out without having seen an answer.
        const Answer found = call(m_sim->baseUrl(), "GET",
                                  QStringLiteral("/connector/api/sell?invoice_no=%1").arg(invoice), {}, token);
        QCOMPARE(found.status, 200);
        QCOMPARE(found.json["data"].size(), 1u);
        // This answer carries the line id twice, as transaction_sell_lines_id under "products" and
        // as id under "sell_lines". Both must match the id given when the sale was posted.
        QCOMPARE_JSON(found.json["data"][0]["products"][0]["transaction_sell_lines_id"], tx["sell_lines"][0]["id"]);
        // A number here, although the answer to the post gives the same total as text, so a reader
        // has to accept both forms.
        QVERIFY(found.json["data"][0]["final_total"].is_number());
        QCOMPARE_JSON(found.json["data"][0]["sell_lines"][0]["id"], tx["sell_lines"][0]["id"]);
    }

    // Each row spoils one member of an otherwise valid sale line. "message" is only a fragment of
    // the expected refusal text.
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
        // Stored as a JSON integer, not as text. toLongLong() gives 0 for text it cannot read, so
        // a mistyped value in the table would act like the zero row.
        sale["products"][0][member.toStdString()] = value.toLongLong();
        const Answer a = call(m_sim->baseUrl(), "POST", QStringLiteral("/connector/api/sell-sync"),
                              Json{{"sells", Json::array({sale})}}, token);
        // A refused sale still answers 200. Only "success" and "msg" in the body tell it from an
        // accepted one.
        QCOMPARE(a.status, 200);
        QCOMPARE_JSON(a.json["success"], false);
        QVERIFY2(QString::fromStdString(a.json["msg"].get<std::string>()).contains(message), a.raw.constData());
        QVERIFY(a.json["data"].empty());
        QVERIFY(m_sim->state()["sales"].empty());
        // The arrival is counted even though nothing was stored.
        QCOMPARE(m_sim->receiveCount(QStringLiteral("refused-1")), 1);
    }

    // Sells 3 units and gives back 2, which leaves 1. A second return of 2 is therefore too many
    // and must be refused.
    void returnsAreCheckedAgainstTheSale()
    {
        const QString token = login(BackOfficeSim::admin());
        const Json product = stockedProduct(token, "single");
        const Answer sold = call(m_sim->baseUrl(), "POST", QStringLiteral("/connector/api/sell-sync"),
                                 Json{{"sells", Json::array({saleFor(product, QStringLiteral("ret-1"), 3)})}}, token);
        const Json tx = sold.json["data"][0];
        // The line id is taken as Json rather than as a number so that the last call can pass
        // nullptr, which is sent as JSON null.
        auto giveBack = [&](Json lineId, int qty) {
            return call(m_sim->baseUrl(), "POST", QStringLiteral("/connector/api/sell-return"),
                        Json{{"transaction_id", tx["id"]},
                             {"products", Json::array({Json{{"sell_line_id", lineId}, {"quantity", qty},
                                                            {"unit_price_inc_tax", 100.0}}})}},
                        token);
        };
        QCOMPARE_JSON(giveBack(tx["sell_lines"][0]["id"], 2).status, 200);
        QCOMPARE_JSON(giveBack(tx["sell_lines"][0]["id"], 2).status, 422); // only one left
        QCOMPARE(giveBack(nullptr, 1).status, 422);                   // a line without a server id
        const Json returns = m_sim->state()["returns"];
        // Only the accepted return is stored; the two refused ones leave no entry.
        QCOMPARE(returns.size(), 1u);
        QCOMPARE_JSON(returns[0]["transaction_id"], tx["id"]);
    }

    // Posts one record of each kind, some with a resend or a faulty variant, and counts them all
    // at the end. The order matters: the register refers to the sale, so the sale's id has to be
    // known first.
    void recordsRegistersExpensesCustomersAndProducts()
    {
        const QString token = login(BackOfficeSim::admin());
        const QUrl base = m_sim->baseUrl();
        const Answer sold = call(base, "POST", QStringLiteral("/connector/api/sell-sync"),
                                 Json{{"sells", Json::array({saleFor(stockedProduct(token, "single"), QStringLiteral("reg-sale"))})}},
                                 token);
        const Json saleId = sold.json["data"][0]["id"];

        // transaction_ids is a single comma-separated text. With a sale id of 12 it would read
        // "12,999999", one id the simulator knows and one it does not.
        const Answer reg = call(base, "POST", QStringLiteral("/connector/api/cash-register"),
                                Json{{"location_id", 1}, {"created_at", "2024-05-01 08:00:00"},
                                     {"closed_at", "2024-05-01 18:00:00"}, {"initial_amount", 5000.0},
                                     {"closing_amount", 12000.0}, {"status", "close"}, {"total_card_slips", 0},
                                     {"total_cheques", 0}, {"closing_note", "Closed manually via Desktop POS offline sync"},
                                     {"transaction_ids", std::to_string(saleId.get<qint64>()) + ",999999"}},
                                token);
        QCOMPARE(reg.status, 201);
        // Sent as the number 12000.0, returned as text with four decimals.
        QCOMPARE_JSON(reg.json["data"]["closing_amount"], "12000.0000");
        // The refused register must not be stored either, since the count at the end expects
        // exactly one.
        QCOMPARE(call(base, "POST", QStringLiteral("/connector/api/cash-register"),
                      Json{{"location_id", 9}, {"created_at", "x"}}, token).status, 422);

        // The amounts agree: 92.5 before tax plus 7.5 tax is 100.0, paid in full by the one cash
        // entry. That entry is under "payment", while "payments" is sent empty.
        const Json expense{{"offline_id", "exp-1"}, {"location_id", 1}, {"expense_category_id", 1},
                           {"expense_sub_category_id", 6}, {"final_total", 100.0}, {"total_before_tax", 92.5},
                           {"transaction_date", "2024-05-01T09:30:00.000"}, {"tax_id", 1}, {"tax_amount", 7.5},
                           {"type", "expense"}, {"status", "final"}, {"payment_status", "due"},
                           {"payments", Json::array()},
                           {"payment", Json::array({Json{{"method", "cash"}, {"amount", 100.0}, {"note", ""}}})}};
        const Answer spent = call(base, "POST", QStringLiteral("/connector/api/expense"), expense, token);
        QCOMPARE(spent.status, 201);
        // The same offline_id again. The resend also gets 201, and only receive_count below shows
        // that it was the second arrival.
        QCOMPARE(call(base, "POST", QStringLiteral("/connector/api/expense"), expense, token).status, 201);

        const Answer customer = call(base, "POST", QStringLiteral("/connector/api/contactapi"),
                                     Json{{"type", "customer"}, {"first_name", "Ada Lovelace"},
                                          {"mobile", "08030000000"}, {"credit_limit", 20000.0}},
                                     token);
        QCOMPARE(customer.status, 201);
        QCOMPARE_JSON(customer.json["data"]["credit_limit"], "20000.0000");
        // Refused for want of a "mobile", the member that the accepted customer above has besides
        // its credit limit.
        QCOMPARE(call(base, "POST", QStringLiteral("/connector/api/contactapi"),
                      Json{{"type", "customer"}, {"first_name", "No Phone"}}, token).status, 422);

        const Answer product = call(base, "POST", QStringLiteral("/connector/api/product"),
                                    Json{{"name", "Gift Wrap"}, {"type", "single"}, {"default_sell_price", 250.0},
                                         {"sell_price_inc_tax", 250.0}},
                                    token);
        QCOMPARE(product.status, 201);
        QCOMPARE_JSON(product.json["data"]["variations"][0]["sell_price_inc_tax"], "250.0000");

        // Created records show in the lists the terminals download next.
        const Answer customers = call(base, "GET", QStringLiteral("/connector/api/contactapi?type=customer"), {}, token);
        // back() works because new records are appended to the end of the list. For products the
        // request uses per_page=-1 to get the whole list, otherwise the last entry could be that
        // of a page.
        QCOMPARE_JSON(customers.json["data"].back()["id"], customer.json["data"]["id"]);
        const Answer products = call(base, "GET", QStringLiteral("/connector/api/product?per_page=-1"), {}, token);
        QCOMPARE_JSON(products.json["data"].back()["name"], "Gift Wrap");

        const Json state = m_sim->state();
        QCOMPARE(state["registers"].size(), 1u);
        // The known id is kept as an integer, while the unknown one is set aside as the text it
        // arrived as. An unknown id does not cause the register to be refused.
        QCOMPARE_JSON(state["registers"][0]["record"]["transaction_ids"], Json::array({saleId}));
        QCOMPARE_JSON(state["registers"][0]["unknown_transaction_ids"], Json::array({"999999"}));
        QCOMPARE(state["expenses"].size(), 1u);
        QCOMPARE_JSON(state["expenses"][0]["receive_count"], 2);
        QCOMPARE_JSON(state["expenses"][0]["received"]["payment"][0]["method"], "cash");
        QCOMPARE(state["customers"].size(), 1u);
        // Holds only products created by terminals. The catalogue is not included, or the product
        // sold above would make it more than one.
        QCOMPARE(state["products"].size(), 1u);
    }

    void countedFaultAfterProcessing()
    {
        // The server records the sale, then the answer is lost: the resend is the second arrival.
        const QString token = login(BackOfficeSim::admin());
        const Json sale = saleFor(stockedProduct(token, "single"), QStringLiteral("lost-answer-1"));
        // afterProcessing() lets the sale be stored before the 500 goes out, and times(1) lets the
        // resend through. Without the first, the resend would be the only recorded arrival.
        m_sim->injectFault(BackOfficeSim::Fault::status(QStringLiteral("/connector/api/sell-sync"), 500)
                               .afterProcessing().times(1).forMethod(QStringLiteral("POST")));
        const Json body{{"sells", Json::array({sale})}};
        QCOMPARE(call(m_sim->baseUrl(), "POST", QStringLiteral("/connector/api/sell-sync"), body, token).status, 500);
        QVERIFY(m_sim->state()["faults"].empty()); // used up
        const Answer resent = call(m_sim->baseUrl(), "POST", QStringLiteral("/connector/api/sell-sync"), body, token);
        QCOMPARE(resent.status, 200);
        // Two arrivals and one sale: the failed call did its work, and the resend did not repeat
        // it.
        QCOMPARE(m_sim->receiveCount(QStringLiteral("lost-answer-1")), 2);
        QCOMPARE(m_sim->state()["sales"].size(), 1u);
    }
};

BRIMTEL_REGISTER_TEST(TestSimRecords)
#include "tst_records.moc"
