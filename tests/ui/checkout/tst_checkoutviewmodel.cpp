/*
 * Exercises the checkout's view model without a window, over a terminal whose server cannot be
 * reached, so sales stay in the local store. A test fills the cart, calls open() to get a view
 * model with its payment lines, edits the lines by row and awaits _processSale(), which checks the
 * payment and the credit, stores the sale, prints the receipt, empties the cart and goes back.
 * init() makes a new terminal for each test function and data row. View models opened one after
 * another within a test share its cart and its stored sales.
 */
#include "checkout/checkoutviewmodel.h"
#include "notices/noticecenter.h"
#include "sales/localsalesservice.h"
#include "shell/appservices.h"
#include "shell/navigator.h"
#include "support/filesizelimit.h"
#include "support/logcapture.h"
#include "support/scriptedserver.h"
#include "support/terminalfixture.h"
#include "support/waits.h"

#include <QSignalSpy>
#include <QtTest>

using test::TerminalFixture;

// Lets an optional amount be a column type for addColumn and QFETCH. The credit tests need it,
// because a limit that is absent and a limit of 0 are separate cases.
Q_DECLARE_METATYPE(std::optional<double>)

// The checkout's engine over the terminal's real services, offline: how it opens, "Fill
// Remaining", the live balance and confirm button, and the confirmation step by step.
class TestCheckoutViewModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TerminalFixture> m_t;

    // These accessors go through m_t on each call, because init() replaces the terminal for each
    // test. A reference kept from an earlier one would dangle.
    AppServices &services() const { return m_t->services(); }
    CartProvider &cart() const { return *services().cart(); }
    NoticeCenter &notices() const { return *services().notices(); }

    // A cart of one product at `price`.
    void fillCart(double price, int quantity = 1)
    {
        // The product keeps the same id, so adding it again raises the quantity of its line:
        // fillCart(100, 2) gives one line of 2 worth 200.
        Product p;
        p.id = 7;
        p.name = QStringLiteral("Rice 5kg");
        p.sellPrice = QString::number(price, 'f', 2);
        for (int i = 0; i < quantity; ++i)
            cart().addToCart(p);
    }
    void addProduct(qint64 id, const QString &price)
    {
        // The price stays text all the way into the product, so a case gets exactly the digits it
        // names. Different ids make separate cart lines.
        Product p;
        p.id = id;
        p.name = QStringLiteral("Item %1").arg(id);
        p.sellPrice = price;
        cart().addToCart(p);
    }
    // `due` is what she already owed before the sale under test. Her own price group, 3, is set so
    // that processSale() can show that it is not copied into the sale.
    static Contact customer(std::optional<double> limit, std::optional<double> due)
    {
        Contact c;
        c.id = 42;
        c.name = QStringLiteral("Ada Obi");
        c.type = QStringLiteral("customer");
        c.sellingPriceGroupId = 3;
        c.creditLimit = limit;
        c.totalDue = due;
        return c;
    }
    // The cart must be filled before this is called. fillLines() comes last because the opening
    // lines depend on the method, the mode and the cart's total: one line with the total, or two
    // empty ones.
    std::unique_ptr<CheckoutViewModel> open(const QString &method, bool multiple)
    {
        auto vm = std::make_unique<CheckoutViewModel>();
        vm->setInitialMethod(method);
        vm->setMultiplePayments(multiple);
        vm->setServices(&services());
        vm->fillLines();
        return vm;
    }
    QList<Sale> storedSales() const { return services().localSales()->getAllSales(); }

private slots:
    void init()
    {
        // The address has a port that nobody listens on, so a request that did go out would fail
        // instead of reaching a server.
        m_t = std::make_unique<TerminalFixture>(TerminalFixture::Options{
            .baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(ScriptedServer::closedPort()),
            .clientId = QStringLiteral("3"),
            .clientSecret = QStringLiteral("secret"),
            .fakeConnectivity = true,
        });
        // Comes before start(), so the terminal is offline from its first moment and nothing is
        // uploaded in between.
        m_t->connectivity->setReachable(false);
        QVERIFY(m_t->start());
    }
    void cleanup() { m_t.reset(); }

    void directCashOpensWithTheTotal()
    {
        fillCart(420);
        auto vm = open(QStringLiteral("cash"), false);
        QCOMPARE(vm->paymentLines()->rowCount(), 1);
        QCOMPARE(vm->paymentLines()->lines().at(0).method, QStringLiteral("cash"));
        QCOMPARE(vm->paymentLines()->data(vm->paymentLines()->index(0), PaymentLinesModel::AmountTextRole).toString(),
                 QStringLiteral("420.00"));
        // A balance of exactly 0 is labelled as change. "Balance Remaining" is kept for money
        // still owed.
        QCOMPARE(vm->balanceLabel(), QStringLiteral("Change Due"));
        QCOMPARE(vm->balanceText(), QStringLiteral("₦ 0.00"));
        QVERIFY(vm->canConfirm());
        // The last payment line cannot be removed, so there is always one to type in.
        QVERIFY(!vm->canRemoveLines());
        QCOMPARE(vm->orderHeader(), QStringLiteral("Order Items (1)"));
        QCOMPARE(vm->totalText(), QStringLiteral("₦ 420.00"));
    }

    void multiplePayOpensEmptyAndFollowsEveryEdit()
    {
        fillCart(420);
        auto vm = open(QStringLiteral("cash"), true);
        QCOMPARE(vm->paymentLines()->rowCount(), 2);
        // The second line is added by the view model itself, and is a card line next to the cash
        // line asked for.
        QCOMPARE(vm->paymentLines()->lines().at(1).method, QStringLiteral("card"));
        QVERIFY(vm->paymentLines()->data(vm->paymentLines()->index(0), PaymentLinesModel::AmountTextRole).toString().isEmpty());
        QCOMPARE(vm->balanceLabel(), QStringLiteral("Balance Remaining"));
        QCOMPARE(vm->balanceText(), QStringLiteral("₦ 420.00"));
        QVERIFY(vm->balanceOwed());
        QVERIFY(!vm->canConfirm());
        QVERIFY(vm->canRemoveLines());

        // Every keystroke moves the strip and the button, without any other redraw.
        QSignalSpy changed(vm.get(), &CheckoutViewModel::balanceChanged);
        // 420 less 300 leaves 120 owed. The walk-in customer has to pay in full, so confirm stays
        // disabled until the second line brings the 120.
        vm->setAmountText(0, QStringLiteral("300"));
        QCOMPARE(vm->balanceText(), QStringLiteral("₦ 120.00"));
        QVERIFY(!vm->canConfirm());
        vm->setAmountText(1, QStringLiteral("120"));
        QCOMPARE(vm->balanceLabel(), QStringLiteral("Change Due"));
        QVERIFY(vm->canConfirm());
        // Letters are refused with a reason, never read as nothing paid.
        vm->setAmountText(1, QStringLiteral("12x"));
        // The unreadable line adds nothing to the sum, so only the first line's 300 counts. It
        // also blocks confirm by itself, whatever the others add up to.
        QCOMPARE(vm->totalPaid(), 300.0);
        QVERIFY(!vm->canConfirm());
        QCOMPARE(vm->confirmHint(), QStringLiteral("\"12x\" is not an amount."));
        // Three edits, three signals. An edit that is refused as an amount must signal too, or the
        // strip and the button would keep their old state.
        QCOMPARE(changed.count(), 3);
        vm->setAmountText(1, QStringLiteral("20"));
        QVERIFY2(!vm->canConfirm(), "lowering an amount disables confirm at once for the walk-in customer");
        QCOMPARE(vm->confirmHint(), QStringLiteral("Pay the total in full, or choose a registered customer to leave a balance."));

        // A registered customer may pay part now: the credit checks decide at confirmation.
        cart().selectCustomer(customer(std::nullopt, std::nullopt), {});
        // The lines still add up to 320 of 420. Only the customer has changed, and the view model
        // must follow that change in the cart without being opened again.
        QVERIFY(vm->canConfirm());
    }

    void fillRemaining_data()
    {
        // One amount per payment line. The row column names the line whose button is pressed, and
        // expected is the amount that line ends up with.
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<int>("row");
        QTest::addColumn<double>("expected");
        // The line's own amount is left out of the sum: the other lines hold 0, so 420 - 0 = 420,
        // although 500 was typed here.
        QTest::newRow("overpaid single line back to the total") << QList<double>{500} << 0 << 420.0;
        // 420 less the 300 on the other line gives 120.
        QTest::newRow("second line takes the rest") << QList<double>{300, 0} << 1 << 120.0;
        // The first line alone is 80 over the total. The result stops at 0 instead of going
        // negative, and the 10 typed before is replaced.
        QTest::newRow("nothing left gives 0") << QList<double>{500, 10} << 1 << 0.0;
    }
    void fillRemaining()
    {
        QFETCH(QList<double>, amounts);
        QFETCH(int, row);
        fillCart(420);
        auto vm = open(QStringLiteral("cash"), false);
        for (int i = 1; i < amounts.size(); ++i)
            vm->addLine(QStringLiteral("card"));
        for (int i = 0; i < amounts.size(); ++i)
            vm->setAmountText(i, QString::number(amounts[i]));
        QSignalSpy reset(vm->paymentLines(), &PaymentLinesModel::amountReset);
        vm->fillRemaining(row);
        QTEST(vm->paymentLines()->lines().at(row).amount, "expected");
        // A fill must tell the input field to take a new text, and do so once. The signal's second
        // argument, checked below, is that text.
        QCOMPARE(reset.count(), 1);
        QFETCH(double, expected);
        // An amount of 0 is shown as an empty field, not as "0.00".
        QCOMPARE(reset.at(0).at(1).toString(), expected > 0 ? QString::number(expected, 'f', 2) : QString());
    }

    void removeKeepsOneLine()
    {
        fillCart(420);
        auto vm = open(QStringLiteral("card"), false);
        // With a single line this does nothing. Once there are two, removing row 0 moves the bank
        // transfer up into its place.
        vm->removeLine(0);
        QCOMPARE(vm->paymentLines()->rowCount(), 1);
        vm->addLine(QStringLiteral("bank_transfer"));
        QVERIFY(vm->canRemoveLines());
        vm->removeLine(0);
        QCOMPARE(vm->paymentLines()->lines().at(0).method, QStringLiteral("bank_transfer"));
        QVERIFY(!vm->canRemoveLines());
    }

    // _processSale over the cases that matter: who pays how much, with which customer.
    void processSale_data()
    {
        // The limit and due columns are used only for a registered customer. An empty status
        // column belongs to the rows that are refused, where no sale exists to compare.
        QTest::addColumn<bool>("registered");
        QTest::addColumn<std::optional<double>>("limit");
        QTest::addColumn<std::optional<double>>("due");
        QTest::addColumn<QList<double>>("amounts"); // cash, then card
        QTest::addColumn<QString>("notice");         // empty: stored
        QTest::addColumn<QString>("paymentStatus");
        QTest::addColumn<QList<double>>("stored"); // the payments kept, in order
        const std::optional<double> none;
        QTest::newRow("walk-in paying part")
            << false << none << none << QList<double>{100}
            << "Error: Partial or Credit payments are not allowed for Walk-in Customer. Please pay in full or select a registered customer."
            << "" << QList<double>{};
        QTest::newRow("walk-in paying in full") << false << none << none << QList<double>{420} << "" << "paid"
                                                << QList<double>{420};
        // The drawer keeps 420 of the 500 handed over: the cash line says so.
        QTest::newRow("walk-in overpaying, cash net of change") << false << none << none << QList<double>{500} << ""
                                                                << "paid" << QList<double>{420};
        // 420 less the 100 paid adds 320 to the 400 already owed. That makes 720, over the limit
        // of 500.
        QTest::newRow("credit limit exceeded")
            << true << std::optional<double>(500) << std::optional<double>(400) << QList<double>{100}
            << "Error: Customer credit limit exceeded! Limit: ₦ 500.00, Balance: ₦ 400.00" << "" << QList<double>{};
        // The same unpaid 320 on top of 100 makes 420, which the limit of 500 still covers.
        QTest::newRow("within the limit") << true << std::optional<double>(500) << std::optional<double>(100)
                                          << QList<double>{100} << "" << "partial" << QList<double>{100};
        QTest::newRow("no limit, partial") << true << none << none << QList<double>{100} << "" << "partial"
                                           << QList<double>{100};
        // Neither the 9,000 owed nor the 420 left unpaid here is held against a limit of 0.
        // Nothing was paid, so the sale is due and keeps no payment.
        QTest::newRow("limit 0 is no limit") << true << std::optional<double>(0) << std::optional<double>(9000)
                                             << QList<double>{0} << "" << "due" << QList<double>{};
        QTest::newRow("nothing paid, no zero lines") << true << none << none << QList<double>{0, 0} << "" << "due"
                                                     << QList<double>{};
        // 20 in cash and 400 by card make exactly 420, so there is no change to take off the cash
        // line.
        QTest::newRow("two payments in order") << false << none << none << QList<double>{20, 400} << "" << "paid"
                                               << QList<double>{20, 400};
    }
    void processSale()
    {
        QFETCH(bool, registered);
        QFETCH(std::optional<double>, limit);
        QFETCH(std::optional<double>, due);
        QFETCH(QList<double>, amounts);
        QFETCH(QString, notice);
        QFETCH(QString, paymentStatus);

        fillCart(420);
        if (registered)
            cart().selectCustomer(customer(limit, due), {});
        // Set so that the end of the test can show that emptying the cart leaves the agent in
        // place for the next sale.
        cart().setCommissionAgentId(9);
        // Two amounts need the two lines, cash then card, of a multiple payment. A single amount
        // replaces the total that the one cash line opens with.
        auto vm = open(QStringLiteral("cash"), amounts.size() > 1);
        // Without a receipt, the success message is the only notice and the printer stays unused.
        // Both are counted at the end.
        vm->setAutoSaveReceipt(false);
        for (int i = 0; i < amounts.size(); ++i)
            vm->setAmountText(i, QString::number(amounts[i]));
        vm->setNote(0, QStringLiteral("thanks"));
        QSignalSpy noticeSpy(&notices(), &NoticeCenter::noticeRequested);
        QSignalSpy back(services().navigator(), &Navigator::backRequested);

        // Waits until the whole sale has been dealt with, so everything below can be compared
        // directly.
        test::await(vm->_processSale());

        if (!notice.isEmpty()) {
            QCOMPARE(notices().text(), notice);
            QCOMPARE(notices().kind(), NoticeCenter::Red);
            // The credit limit message stays for 5 seconds and the walk-in message for 4. Only the
            // first one contains the word "limit", which is how the two are told apart here.
            QCOMPARE(notices().durationMs(), notice.contains(QStringLiteral("limit")) ? 5000 : 4000);
            // A refused sale must leave nothing behind: no stored sale, a full cart, no step back,
            // and the processing state cleared so that the cashier can correct the payment and
            // confirm again.
            QVERIFY(storedSales().isEmpty());
            QVERIFY(!cart().isEmpty());
            QVERIFY(!vm->isProcessing());
            QCOMPARE(back.count(), 0);
            return;
        }
        const QList<Sale> sales = storedSales();
        QCOMPARE(sales.size(), 1);
        const Sale &sale = sales.first();
        QCOMPARE(sale.status, QStringLiteral("final"));
        QCOMPARE(sale.paymentStatus, paymentStatus);
        QCOMPARE(sale.finalTotal, 420.0);
        // 42 is the customer made by customer(). Without a chosen customer the sale is stored for
        // contact 1.
        QCOMPARE(sale.contactId, registered ? std::optional<qint64>(42) : std::optional<qint64>(1));
        QVERIFY2(!sale.sellingPriceGroupId, "no group chosen for the cart: the sale names none");
        QFETCH(QList<double>, stored);
        QCOMPARE(sale.payments.size(), stored.size());
        for (int i = 0; i < stored.size(); ++i) {
            QCOMPARE(sale.payments[i].amount, stored[i]);
            // In these cases the first payment kept is the cash line, so the position is enough to
            // tell the method.
            QCOMPARE(sale.payments[i].method, i == 0 ? QStringLiteral("cash") : QStringLiteral("card"));
        }
        if (!stored.isEmpty())
            QCOMPARE(sale.payments[0].note, std::optional<QString>(QStringLiteral("thanks")));
        QVERIFY(cart().isEmpty());
        // The agent outlives the cart's contents, customer and all, and is not cleared by a
        // finished sale.
        QCOMPARE(cart().commissionAgentId(), std::optional<qint64>(9));
        QCOMPARE(notices().text(), QStringLiteral("✓ Sale completed successfully!"));
        QCOMPARE(noticeSpy.count(), 1); // the switch is off: no receipt notice
        QCOMPARE(m_t->print.calls.size(), 0);
        QCOMPARE(back.count(), 1);
    }

    // What the cashier meets with money: exact sums, grouped amounts, change, sub-kobo totals.
    void money_data()
    {
        QTest::addColumn<QStringList>("prices");
        QTest::addColumn<double>("percentOff");
        QTest::addColumn<QStringList>("typed"); // cash, then card
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<bool>("confirms");
        QTest::addColumn<double>("total");
        // Change comes off the cash line only. For 7,000 in cash and 3,000 by card against
        // 9,229.92 the change is 770.08, so 6,229.92 is kept as cash and the card line stays at
        // 3,000.
        QTest::addColumn<QList<double>>("stored");

        QTest::newRow("exact money") << QStringList{"1.10", "2.20"} << 0.0 << QStringList{"3.30"} << "Change Due"
                                     << "₦ 0.00" << true << 3.3 << QList<double>{3.3};
        // 3.30 less 3.29 is a single kobo, and even that keeps a walk-in sale from being
        // confirmed.
        QTest::newRow("a kobo short") << QStringList{"1.10", "2.20"} << 0.0 << QStringList{"3.29"}
                                      << "Balance Remaining" << "₦ 0.01" << false << 3.3 << QList<double>{};
        QTest::newRow("grouped thousands") << QStringList{"1500", "500"} << 0.0 << QStringList{"2,000"}
                                           << "Change Due" << "₦ 0.00" << true << 2000.0 << QList<double>{2000};
        // 4.625 % of 9677.50 is 447.584375: 447.58 off, so 9229.92 shown, stored and sent.
        QTest::newRow("change off the cash") << QStringList{"9677.50"} << 4.625 << QStringList{"7,000", "3000"}
                                             << "Change Due" << "₦ 770.08" << true << 9229.92
                                             << QList<double>{6229.92, 3000};
        // With nothing to pay, an empty amount is enough: the sale can be confirmed, counts as
        // paid and has no payments.
        QTest::newRow("all of it off") << QStringList{"591.25"} << 100.0 << QStringList{""} << "Change Due"
                                       << "₦ 0.00" << true << 0.0 << QList<double>{};
    }
    void money()
    {
        QFETCH(QStringList, prices);
        QFETCH(double, percentOff);
        QFETCH(QStringList, typed);
        QFETCH(double, total);
        for (int i = 0; i < prices.size(); ++i)
            addProduct(20 + i, prices.at(i));
        if (percentOff > 0)
            cart().setDiscount(QStringLiteral("percentage"), percentOff);
        auto vm = open(QStringLiteral("cash"), typed.size() > 1);
        vm->setAutoSaveReceipt(false);
        for (int i = 0; i < typed.size(); ++i)
            vm->setAmountText(i, typed.at(i));
        QTEST(vm->balanceLabel(), "label");
        QTEST(vm->balanceText(), "balance");
        QTEST(vm->canConfirm(), "confirms");
        QFETCH(bool, confirms);
        // A row that cannot be confirmed ends here. Its total and stored columns only fill the
        // row.
        if (!confirms)
            return;
        test::await(vm->_processSale());
        // value(0) gives a default sale when none was stored, where first() on an empty list would
        // not be allowed.
        const Sale sale = storedSales().value(0);
        QCOMPARE(sale.finalTotal, total);
        // QCOMPARE lets two doubles differ slightly. Seventeen digits tell any two doubles apart,
        // so a total of 3.3000000000000003 passes the line above but fails here.
        QCOMPARE(QString::number(sale.finalTotal, 'g', 17), QString::number(total, 'g', 17));
        QCOMPARE(sale.paymentStatus, QStringLiteral("paid"));
        QFETCH(QList<double>, stored);
        QCOMPARE(sale.payments.size(), stored.size());
        for (int i = 0; i < stored.size(); ++i)
            QCOMPARE(sale.payments[i].amount, stored[i]);
    }

    // The group the cashier chose goes with the sale, so the server prices it alike.
    void theChosenPriceGroupIsRecorded()
    {
        fillCart(420);
        // This group is chosen on the cart itself. A customer's own group, as in processSale(),
        // does not reach the sale.
        cart().setPriceGroup(3, {});
        auto vm = open(QStringLiteral("cash"), false);
        vm->setAutoSaveReceipt(false);
        test::await(vm->_processSale());
        QCOMPARE(storedSales().value(0).sellingPriceGroupId, std::optional<qint64>(3));
    }

    // Her first credit sale is still on this terminal: the second one counts it.
    void theCreditCheckCountsThisTerminalsSales()
    {
        cart().selectCustomer(customer(50000, 12500), {});
        addProduct(30, QStringLiteral("34347.50"));
        {
            auto vm = open(QStringLiteral("cash"), false);
            vm->setAutoSaveReceipt(false);
            // Clears the total that the line opened with, so the whole 34,347.50 is left owing.
            // With the 12,500 from before that makes 46,847.50, still within the limit of 50,000.
            vm->setAmountText(0, QString());
            test::await(vm->_processSale());
            QCOMPARE(storedSales().size(), 1);
            QCOMPARE(storedSales().first().paymentStatus, QStringLiteral("due"));
        }
        // The first sale emptied the cart, so she is chosen again, with the same 12,500 as before.
        // The 34,347.50 can therefore only come from the sales stored on this terminal.
        cart().selectCustomer(customer(50000, 12500), {});
        addProduct(31, QStringLiteral("5400"));
        auto vm = open(QStringLiteral("cash"), false);
        vm->setAmountText(0, QString());
        test::await(vm->_processSale());
        // The balance named is 12,500 + 34,347.50, without the new sale. Adding its 5,400 would
        // make 52,247.50, which is over the limit.
        QCOMPARE(notices().text(), QStringLiteral("Error: Customer credit limit exceeded! Limit: ₦ 50,000.00, Balance: ₦ 46,847.50"));
        QCOMPARE(storedSales().size(), 1);
    }

    void referencesAndAccountsBecomeThePayment()
    {
        fillCart(420);
        auto vm = open(QStringLiteral("cash"), false);
        vm->setAutoSaveReceipt(false);
        vm->setAmountText(0, QStringLiteral("20"));
        vm->addLine(QStringLiteral("cheque"));
        vm->setAmountText(1, QStringLiteral("200"));
        vm->setReference(1, QStringLiteral("CHQ-001"));
        vm->addLine(QStringLiteral("bank_transfer"));
        // The lines before it hold 20 and 200, so the transfer gets the remaining 200 of the 420.
        vm->fillRemaining(2);
        vm->setReference(2, QStringLiteral("TRX-9"));
        vm->setAccount(2, 5);
        // The reference's label depends on the method of its line, while both kinds of reference
        // end up in the same transactionNo field below.
        QCOMPARE(vm->paymentLines()->data(vm->paymentLines()->index(1), PaymentLinesModel::ReferenceLabelRole).toString(),
                 QStringLiteral("Cheque Number"));
        QCOMPARE(vm->paymentLines()->data(vm->paymentLines()->index(2), PaymentLinesModel::ReferenceLabelRole).toString(),
                 QStringLiteral("Transaction Reference"));
        test::await(vm->_processSale());
        const Sale sale = storedSales().value(0);
        QCOMPARE(sale.payments.size(), 3);
        QCOMPARE(sale.payments[1].transactionNo, std::optional<QString>(QStringLiteral("CHQ-001")));
        QCOMPARE(sale.payments[2].amount, 200.0);
        QCOMPARE(sale.payments[2].transactionNo, std::optional<QString>(QStringLiteral("TRX-9")));
        QCOMPARE(sale.payments[2].accountId, std::optional<qint64>(5));
        // The account belongs to the transfer line alone. The cash payment must not pick it up.
        QVERIFY(!sale.payments[0].accountId);
    }

    void receiptIsPrintedAndItsFailureOnlyLogged()
    {
        fillCart(420);
        {
            auto vm = open(QStringLiteral("cash"), false);
            test::await(vm->_processSale());
            // The receipt switch is not touched in this test, so this also shows that it is on by
            // default.
            QCOMPARE(m_t->print.calls.size(), 1);
            QVERIFY(m_t->print.calls.at(0).jobName.startsWith(QStringLiteral("Receipt_")));
            QVERIFY(cart().isEmpty());
        }
        fillCart(420);
        // Set only after the first sale, so the same steps are seen once with a working printer
        // and once with a failing one.
        m_t->print.failWith = QStringLiteral("no printer");
        LogCapture log;
        auto vm = open(QStringLiteral("cash"), false);
        test::await(vm->_processSale());
        QVERIFY(log.contains(QStringLiteral("Receipt save failed but sale was saved: no printer")));
        // The sale is stored before its receipt is printed, so a printing error cannot lose it.
        // The cashier sees the usual success message, and the error goes to the log.
        QCOMPARE(storedSales().size(), 2);
        QVERIFY(cart().isEmpty());
        QCOMPARE(notices().text(), QStringLiteral("✓ Sale completed successfully!"));
    }

    void aFailedStoreKeepsTheCart()
    {
        fillCart(420);
        auto vm = open(QStringLiteral("cash"), false);
        {
            FileSizeLimit full(1);
            // If the limit could not be set, the store would succeed and the checks below would
            // fail for a misleading reason.
            QVERIFY(full.isSet());
            test::await(vm->_processSale());
        }
        QVERIFY(notices().text().startsWith(QStringLiteral("Error: ")));
        QCOMPARE(notices().kind(), NoticeCenter::Red);
        QVERIFY(storedSales().isEmpty());
        // The cart is emptied only after the sale is stored, so a failed write leaves its one line
        // in place for another try.
        QCOMPARE(cart().items().size(), 1);
        QVERIFY(!vm->isProcessing());
        QVERIFY(vm->canConfirm()); // the cashier may confirm again
    }

    // The screen closed while the receipt was printing: the sale is stored, but neither the
    // cart nor the navigation is touched afterwards.
    void aClosedScreenStopsAfterTheWait()
    {
        fillCart(420);
        // Holds the sale inside the printing step long enough for the view model to be destroyed
        // there.
        m_t->print.delay = std::chrono::milliseconds(100);
        auto vm = open(QStringLiteral("cash"), false);
        QSignalSpy back(services().navigator(), &Navigator::backRequested);
        vm->confirm();
        // confirm() returns at its first wait, with the processing state already set. That state
        // disables the button, so a second press cannot store the sale twice.
        QVERIFY(vm->isProcessing());
        QVERIFY(!vm->canConfirm());
        vm.reset();
        // Longer than the 100 ms print, so whatever would follow it has had its chance to run
        // before the checks.
        test::letFaultsShow(250); // the print ends meanwhile
        QCOMPARE(storedSales().size(), 1);
        QCOMPARE(back.count(), 0);
        // The cart is still full although the sale is stored, because emptying it comes after the
        // receipt and belongs to the view model that is gone.
        QVERIFY(!cart().isEmpty());
    }

    void summaryRowsShowOnlyWhatIsThere()
    {
        fillCart(100, 2);
        auto vm = open(QStringLiteral("cash"), false);
        // The view model is opened before any of the three is set, so the rows must follow later
        // changes to the cart.
        QVERIFY(!vm->showDiscount());
        QVERIFY(!vm->showTax());
        QVERIFY(!vm->showShipping());
        cart().setDiscount(QStringLiteral("percentage"), 10);
        cart().setTax(1, 15);
        cart().setShipping(QStringLiteral("door"), 5);
        QVERIFY(vm->showDiscount());
        // 10 % of the subtotal of 200 is 20. The tax and the shipping below are shown as the
        // amounts they were set to.
        QCOMPARE(vm->discountText(), QStringLiteral("-₦ 20.00"));
        QCOMPARE(vm->taxText(), QStringLiteral("₦ 15.00"));
        QCOMPARE(vm->shippingText(), QStringLiteral("₦ 5.00"));
        QCOMPARE(vm->subtotalText(), QStringLiteral("₦ 200.00"));
        // 200 - 20 + 15 + 5 = 200: here the additions cancel the discount, so the total equals the
        // subtotal.
        QCOMPARE(vm->totalText(), QStringLiteral("₦ 200.00"));
        // The two units are one entry, with the price of one unit and the total of the line kept
        // apart.
        const QVariantMap line = vm->orderLines().at(0).toMap();
        QCOMPARE(line.value(QStringLiteral("quantityText")).toString(), QStringLiteral("2"));
        QCOMPARE(line.value(QStringLiteral("unitPriceText")).toString(), QStringLiteral("₦ 100.00 each"));
        QCOMPARE(line.value(QStringLiteral("lineTotalText")).toString(), QStringLiteral("₦ 200.00"));
    }
};

BRIMTEL_REGISTER_TEST(TestCheckoutViewModel)
#include "tst_checkoutviewmodel.moc"
