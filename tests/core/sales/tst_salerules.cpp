#include "registers/expectedcash.h"
#include "sales/sale.h"
#include "sales/salerules.h"

#include <QtTest>

Q_DECLARE_METATYPE(std::optional<double>)

// The rules a sale is taken by, in money: payment status, balance, confirmation, credit and the
// payments and figures kept.
class TestSaleRules : public QObject
{
    Q_OBJECT

    static Money m(double amount) { return Money::fromReal(amount); }
    static Contact registered(std::optional<double> limit, std::optional<double> due)
    {
        Contact c;
        c.id = 42;
        c.name = QStringLiteral("Ada Obi");
        c.creditLimit = limit;
        c.totalDue = due;
        return c;
    }

private slots:
    void payment_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("remaining");
        QTest::addColumn<double>("change");
        QTest::addColumn<bool>("walkInConfirms");

        QTest::newRow("exact, drifting reals") << 1.1 + 2.2 << 3.30 << "paid" << 0.0 << 0.0 << true;
        QTest::newRow("overpaid") << 9229.69 << 10000.0 << "paid" << 0.0 << 770.31 << true;
        QTest::newRow("a kobo short") << 3.3 << 3.29 << "partial" << 0.01 << 0.0 << false;
        QTest::newRow("nothing paid") << 420.0 << 0.0 << "due" << 420.0 << 0.0 << false;
        QTest::newRow("a zero total is paid") << 0.0 << 0.0 << "paid" << 0.0 << 0.0 << true;
        QTest::newRow("sub-kobo total") << 9229.68875 << 9229.69 << "paid" << 0.0 << 0.0 << true;
    }
    void payment()
    {
        QFETCH(double, total);
        QFETCH(double, paid);
        QFETCH(double, remaining);
        QFETCH(double, change);
        QTEST(SaleRules::paymentStatus(m(total), m(paid)), "status");
        const SaleRules::Balance balance = SaleRules::balanceOf(m(total), m(paid));
        QVERIFY(balance.remaining == m(remaining));
        QVERIFY(balance.change == m(change));
        QTEST(SaleRules::canConfirm(m(total), m(paid), Contact::walkIn()), "walkInConfirms");
        QVERIFY(SaleRules::canConfirm(m(total), m(paid), registered(std::nullopt, std::nullopt)));
    }

    void theWalkInCustomer()
    {
        QVERIFY(SaleRules::isWalkIn(Contact::walkIn()));
        QVERIFY(!SaleRules::isWalkIn(registered(std::nullopt, std::nullopt)));
    }

    void credit_data()
    {
        QTest::addColumn<bool>("walkIn");
        QTest::addColumn<std::optional<double>>("limit");
        QTest::addColumn<std::optional<double>>("due");
        QTest::addColumn<double>("unpaid");
        QTest::addColumn<double>("ownUnpaid");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<double>("balance");
        const std::optional<double> none;
        using C = SaleRules::Credit;

        QTest::newRow("paid in full, walk-in") << true << none << none << 0.0 << 0.0 << int(C::Allowed) << 0.0;
        QTest::newRow("walk-in owing") << true << none << none << 0.01 << 0.0 << int(C::WalkIn) << 0.0;
        QTest::newRow("no limit") << false << none << none << 1e6 << 0.0 << int(C::Allowed) << 0.0;
        QTest::newRow("limit 0 is no limit") << false << std::optional<double>(0) << std::optional<double>(9000)
                                             << 100.0 << 0.0 << int(C::Allowed) << 9000.0;
        QTest::newRow("up to the limit") << false << std::optional<double>(50000) << std::optional<double>(12500)
                                         << 37500.0 << 0.0 << int(C::Allowed) << 12500.0;
        QTest::newRow("a kobo past") << false << std::optional<double>(50000) << std::optional<double>(12500)
                                     << 37500.01 << 0.0 << int(C::LimitExceeded) << 12500.0;
        QTest::newRow("this terminal's own sale counts") << false << std::optional<double>(50000)
                                                         << std::optional<double>(12500) << 5400.0 << 34347.5
                                                         << int(C::LimitExceeded) << 46847.5;
    }
    void credit()
    {
        QFETCH(bool, walkIn);
        QFETCH(std::optional<double>, limit);
        QFETCH(std::optional<double>, due);
        QFETCH(double, unpaid);
        QFETCH(double, ownUnpaid);
        QFETCH(double, balance);
        const Contact who = walkIn ? Contact::walkIn() : registered(limit, due);
        const SaleRules::Credit credit = SaleRules::checkCredit(who, m(unpaid), m(ownUnpaid));
        QTEST(int(credit.refusal), "refusal");
        QVERIFY(credit.balance == m(balance));
    }

    void unpaidOnThisTerminal()
    {
        Sale due;
        due.contactId = 42;
        due.finalTotal = 34347.5;
        Sale partial = due;
        partial.finalTotal = 1000;
        partial.payments = {SalePayment{QStringLiteral("cash"), 400}};
        Sale paid = due;
        paid.payments = {SalePayment{QStringLiteral("card"), 34347.5}};
        Sale draft = due;
        draft.status = QStringLiteral("draft");
        Sale someoneElse = due;
        someoneElse.contactId = 7;
        QVERIFY(SaleRules::unpaidFor({due, partial, paid, draft, someoneElse}, 42) == m(34947.5));
    }

    void settledPayments_data()
    {
        QTest::addColumn<QStringList>("methods");
        QTest::addColumn<QList<double>>("tendered");
        QTest::addColumn<double>("total");
        QTest::addColumn<QStringList>("keptMethods");
        QTest::addColumn<QList<double>>("kept");

        QTest::newRow("change off the cash") << QStringList{"cash", "card"} << QList<double>{7000, 3000} << 9229.69
                                             << QStringList{"cash", "card"} << QList<double>{6229.69, 3000};
        QTest::newRow("exact") << QStringList{"cash"} << QList<double>{420} << 420.0 << QStringList{"cash"}
                               << QList<double>{420};
        QTest::newRow("the last cash line first") << QStringList{"cash", "cash"} << QList<double>{500, 100} << 450.0
                                                  << QStringList{"cash", "cash"} << QList<double>{450, 0.0};
        QTest::newRow("change beyond the cash stays on the card")
            << QStringList{"card", "cash"} << QList<double>{500, 50} << 420.0 << QStringList{"card"}
            << QList<double>{500};
        QTest::newRow("zero lines dropped") << QStringList{"cash", "card"} << QList<double>{0, 0} << 0.0
                                            << QStringList{} << QList<double>{};
        QTest::newRow("rounded to the kobo") << QStringList{"card"} << QList<double>{100.004} << 100.0
                                             << QStringList{"card"} << QList<double>{100};
    }
    void settledPayments()
    {
        QFETCH(QStringList, methods);
        QFETCH(QList<double>, tendered);
        QFETCH(double, total);
        QFETCH(QStringList, keptMethods);
        QFETCH(QList<double>, kept);
        QList<SalePayment> payments;
        for (int i = 0; i < methods.size(); ++i)
            payments.append(SalePayment{methods.at(i), tendered.at(i)});
        const QList<SalePayment> out = SaleRules::settledPayments(payments, m(total));
        // The zero left by a fully used cash line is dropped too.
        QList<double> expected;
        QStringList expectedMethods;
        for (int i = 0; i < kept.size(); ++i)
            if (kept.at(i) != 0) {
                expected.append(kept.at(i));
                expectedMethods.append(keptMethods.at(i));
            }
        QCOMPARE(out.size(), expected.size());
        for (int i = 0; i < out.size(); ++i) {
            QCOMPARE(out.at(i).method, expectedMethods.at(i));
            QCOMPARE(out.at(i).amount, expected.at(i));
        }
    }

    void cashKept_data()
    {
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("kept");
        QTest::newRow("tendered, change given") << 20000.0 << 20000.0 << 18141.25 << 18141.25;
        QTest::newRow("already net") << 6229.69 << 9229.69 << 9229.69 << 6229.69;
        QTest::newRow("change beyond the cash") << 50.0 << 550.0 << 420.0 << 0.0;
        QTest::newRow("part paid") << 100.0 << 100.0 << 420.0 << 100.0;
    }
    void cashKept()
    {
        QFETCH(double, cash);
        QFETCH(double, paid);
        QFETCH(double, total);
        QFETCH(double, kept);
        QVERIFY(::cashKept(cash, paid, total) == m(kept));
    }

    void figuresAreRoundedOnce()
    {
        Sale sale;
        sale.products = {SaleItem{.productId = 1, .quantity = 3, .unitPrice = 3076.5629166, .lineTotal = 9229.68875}};
        sale.finalTotal = 9229.68875;
        sale.discountType = QStringLiteral("percentage");
        sale.discountAmount = 33.333;
        sale.taxAmount = 621.004;
        sale.shippingCharges = 0.005;
        sale.payments = {SalePayment{QStringLiteral("cash"), 9229.68875}};
        SaleRules::roundFigures(sale);
        QCOMPARE(sale.finalTotal, 9229.69);
        QCOMPARE(sale.products.first().unitPrice, 3076.56);
        QCOMPARE(sale.products.first().lineTotal, 9229.69);
        QCOMPARE(sale.discountAmount, 33.333); // a rate, not money
        QCOMPARE(sale.taxAmount, 621.0);
        QCOMPARE(sale.shippingCharges, 0.01);
        QCOMPARE(sale.payments.first().amount, 9229.69);
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestSaleRules)
#include "tst_salerules.moc"
