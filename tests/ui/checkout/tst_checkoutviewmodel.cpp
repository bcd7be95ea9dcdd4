/*
 * Checks CheckoutViewModel without a window, over real terminal services that are kept offline.
 * Each test fills the cart, opens a view model on it, edits payment lines by row, and then reads
 * the balance or runs the confirmation. The cart, sale store, notices and navigator are shared
 * through the fixture's services, so the effects of a confirmation are read there and not from the
 * view model. The order of the confirmation is what many cases pin down: checks, storing the sale,
 * the receipt, then clearing the cart and going back.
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

#include <QSignalSpy>
#include <QtTest>

using test::TerminalFixture;

// QVariant carries the test columns, and this lets it hold an optional amount. It must stand at
// global scope, ahead of the addColumn() and QFETCH uses.
Q_DECLARE_METATYPE(std::optional<double>)

// The checkout's engine over the terminal's real services, offline: how it opens, "Fill
// Remaining", the live balance and confirm button, and the confirmation step by step.
class TestCheckoutViewModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TerminalFixture> m_t;

    // This and the next two accessors go through m_t, so they are valid only between init() and
    // cleanup().
    AppServices &services() const { return m_t->services(); }
    CartProvider &cart() const { return *services().cart(); }
    NoticeCenter &notices() const { return *services().notices(); }

    // A cart of one product at `price`.
    void fillCart(double price, int quantity = 1)
    {
        // Adding the same product again raises its quantity instead of adding a line: price 100
        // with quantity 2 gives one order line of 200.00.
        Product p;
        p.id = 7;
        p.name = QStringLiteral("Rice 5kg");
        p.sellPrice = QString::number(price, 'f', 2);
        for (int i = 0; i < quantity; ++i)
            cart().addToCart(p);
    }
    // An empty limit or due amount means that none is known. The price group is set so that
    // processSale() can show that a checkout sale does not take it over.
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
    // The method and the mode are set before fillLines(), which builds the opening lines from them
    // and from the cart, so the cart has to be filled first. A single payment opens with the
    // total, several open as empty lines.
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
        // The base URL names a port where nothing listens, and the fake connectivity is set to
        // unreachable before start(), so the terminal is offline from its first moment and sales
        // stay local.
        m_t = std::make_unique<TerminalFixture>(TerminalFixture::Options{
            .baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(ScriptedServer::closedPort()),
            .clientId = QStringLiteral("3"),
            .clientSecret = QStringLiteral("secret"),
            .fakeConnectivity = true,
        });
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
        // A balance of exactly zero counts as change, not as an amount still owed, and so allows
        // confirming.
        QCOMPARE(vm->balanceLabel(), QStringLiteral("Change Due"));
        QCOMPARE(vm->balanceText(), QStringLiteral("₦ 0.00"));
        QVERIFY(vm->canConfirm());
        QVERIFY(!vm->canRemoveLines());
        QCOMPARE(vm->orderHeader(), QStringLiteral("Order Items (1)"));
        QCOMPARE(vm->totalText(), QStringLiteral("₦ 420.00"));
    }

    void multiplePayOpensEmptyAndFollowsEveryEdit()
    {
        fillCart(420);
        auto vm = open(QStringLiteral("cash"), true);
        QCOMPARE(vm->paymentLines()->rowCount(), 2);
        QCOMPARE(vm->paymentLines()->lines().at(1).method, QStringLiteral("card"));
        // The field starts empty, not as "0.00", so the cashier types into a blank field.
        QVERIFY(vm->paymentLines()->data(vm->paymentLines()->index(0), PaymentLinesModel::AmountTextRole).toString().isEmpty());
        QCOMPARE(vm->balanceLabel(), QStringLiteral("Balance Remaining"));
        QCOMPARE(vm->balanceText(), QStringLiteral("₦ 420.00"));
        QVERIFY(vm->balanceOwed());
        QVERIFY(!vm->canConfirm());
        QVERIFY(vm->canRemoveLines());

        // Every keystroke moves the strip and the button, without any other redraw.
        QSignalSpy changed(vm.get(), &CheckoutViewModel::balanceChanged);
        vm->setAmountText(0, QStringLiteral("300"));
        QCOMPARE(vm->balanceText(), QStringLiteral("₦ 120.00"));
        QVERIFY(!vm->canConfirm());
        vm->setAmountText(1, QStringLiteral("120"));
        QCOMPARE(vm->balanceLabel(), QStringLiteral("Change Due"));
        QVERIFY(vm->canConfirm());
        // Text that is not a number counts as 0, not as the 12 it starts with: 300 + 0 leaves 120
        // of the 420 owed again.
        vm->setAmountText(1, QStringLiteral("12x"));
        QCOMPARE(vm->totalPaid(), 300.0);
        QVERIFY2(!vm->canConfirm(), "lowering an amount disables confirm at once for the walk-in customer");
        // Three edits, three signals: each call to setAmountText() announces the balance once.
        QCOMPARE(changed.count(), 3);

        // A registered customer may pay part now: the credit checks decide at confirmation.
        cart().selectCustomer(customer(std::nullopt, std::nullopt), {});
        // The lines still pay only 300 of 420; selecting the customer alone makes confirming
        // possible.
        QVERIFY(vm->canConfirm());
    }

    // The filled line gets the total less all other lines, but not below 0: 420 - 0 = 420, 420 -
    // 300 = 120, and 420 - 500 becomes 0. The line's own old amount does not count.
    void fillRemaining_data()
    {
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<int>("row");
        QTest::addColumn<double>("expected");
        QTest::newRow("overpaid single line back to the total") << QList<double>{500} << 0 << 420.0;
        QTest::newRow("second line takes the rest") << QList<double>{300, 0} << 1 << 120.0;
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
        QCOMPARE(reset.count(), 1);
        QFETCH(double, expected);
        // The signal's second argument is the new text for the field. A result of 0 clears the
        // field instead of writing "0.00".
        QCOMPARE(reset.at(0).at(1).toString(), expected > 0 ? QString::number(expected, 'f', 2) : QString());
    }

    void removeKeepsOneLine()
    {
        fillCart(420);
        auto vm = open(QStringLiteral("card"), false);
        // Removing the only line does nothing, so there is always one line to pay with.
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
        QTest::addColumn<bool>("registered");
        QTest::addColumn<std::optional<double>>("limit");
        QTest::addColumn<std::optional<double>>("due");
        QTest::addColumn<QList<double>>("amounts"); // cash, then card
        QTest::addColumn<QString>("notice");         // empty: stored
        QTest::addColumn<QString>("paymentStatus");
        const std::optional<double> none;
        QTest::newRow("walk-in paying part")
            << false << none << none << QList<double>{100}
            << "Error: Partial or Credit payments are not allowed for Walk-in Customer. Please pay in full or select a registered customer."
            << "";
        QTest::newRow("walk-in paying in full") << false << none << none << QList<double>{420} << "" << "paid";
        // The payment keeps the full 500 that was handed over, although the sale's total stays
        // 420.
        QTest::newRow("walk-in overpaying, change not deducted") << false << none << none << QList<double>{500} << "" << "paid";
        // The unpaid part is added to what the customer already owes: 420 - 100 = 320, and 400 +
        // 320 = 720 is above 500.
        QTest::newRow("credit limit exceeded")
            << true << std::optional<double>(500) << std::optional<double>(400) << QList<double>{100}
            << "Error: Customer credit limit exceeded! Limit: ₦500.00, Balance: ₦400.00" << "";
        // Here 100 + 320 = 420 stays below the limit of 500, so the sale is stored as partly paid.
        QTest::newRow("within the limit") << true << std::optional<double>(500) << std::optional<double>(100)
                                          << QList<double>{100} << "" << "partial";
        QTest::newRow("no limit, partial") << true << none << none << QList<double>{100} << "" << "partial";
        // A limit of 0 switches the check off, so even 9000 already owed does not stop the sale.
        QTest::newRow("limit 0 is no limit") << true << std::optional<double>(0) << std::optional<double>(9000)
                                             << QList<double>{0} << "" << "due";
        QTest::newRow("nothing paid, zero lines kept") << true << none << none << QList<double>{0, 0} << "" << "due";
        QTest::newRow("two payments in order") << false << none << none << QList<double>{20, 400} << "" << "paid";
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
        // Set to show that the agent survives the clearing of the cart after the sale.
        cart().setCommissionAgentId(9);
        // Two amounts use the mode that opens with a cash and a card line, so the rows can have at
        // most two amounts without adding lines.
        auto vm = open(QStringLiteral("cash"), amounts.size() > 1);
        vm->setAutoSaveReceipt(false);
        for (int i = 0; i < amounts.size(); ++i)
            vm->setAmountText(i, QString::number(amounts[i]));
        vm->setNote(0, QStringLiteral("thanks"));
        QSignalSpy noticeSpy(&notices(), &NoticeCenter::noticeRequested);
        QSignalSpy back(services().navigator(), &Navigator::backRequested);

        // Awaits the step itself instead of calling confirm(), which returns before the work is
        // done.
        test::await(vm->_processSale());

        // A refusal must leave everything as it was: no sale, a full cart, no navigation, and
        // processing ended so that the cashier can correct the payment. The longer credit limit
        // message stays for 5 seconds, the other for 4.
        if (!notice.isEmpty()) {
            QCOMPARE(notices().text(), notice);
            QCOMPARE(notices().kind(), NoticeCenter::Red);
            QCOMPARE(notices().durationMs(), notice.contains(QStringLiteral("limit")) ? 5000 : 4000);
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
        // Without a selected customer the sale is booked on contact 1.
        QCOMPARE(sale.contactId, registered ? std::optional<qint64>(42) : std::optional<qint64>(1));
        QVERIFY2(!sale.sellingPriceGroupId, "a checkout sale carries no price group");
        // Lines of 0 become payments too, so the sale has as many payments as the screen had
        // lines.
        QCOMPARE(sale.payments.size(), amounts.size());
        for (int i = 0; i < amounts.size(); ++i) {
            QCOMPARE(sale.payments[i].amount, amounts[i]);
            QCOMPARE(sale.payments[i].method, i == 0 ? QStringLiteral("cash") : QStringLiteral("card"));
        }
        QCOMPARE(sale.payments[0].note, std::optional<QString>(QStringLiteral("thanks")));
        QVERIFY(cart().isEmpty());
        QCOMPARE(cart().commissionAgentId(), std::optional<qint64>(9));
        QCOMPARE(notices().text(), QStringLiteral("✓ Sale completed successfully!"));
        QCOMPARE(noticeSpy.count(), 1); // the switch is off: no receipt notice
        QCOMPARE(m_t->print.calls.size(), 0);
        QCOMPARE(back.count(), 1);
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
        // Fills the third line with the rest: 420 - 20 - 200 = 200.
        vm->fillRemaining(2);
        vm->setReference(2, QStringLiteral("TRX-9"));
        vm->setAccount(2, 5);
        QCOMPARE(vm->paymentLines()->data(vm->paymentLines()->index(1), PaymentLinesModel::ReferenceLabelRole).toString(),
                 QStringLiteral("Cheque Number"));
        QCOMPARE(vm->paymentLines()->data(vm->paymentLines()->index(2), PaymentLinesModel::ReferenceLabelRole).toString(),
                 QStringLiteral("Transaction Reference"));
        test::await(vm->_processSale());
        const Sale sale = storedSales().value(0);
        QCOMPARE(sale.payments.size(), 3);
        // A cheque number and a transfer reference are labelled differently on screen but land in
        // the same transactionNo field.
        QCOMPARE(sale.payments[1].transactionNo, std::optional<QString>(QStringLiteral("CHQ-001")));
        QCOMPARE(sale.payments[2].amount, 200.0);
        QCOMPARE(sale.payments[2].transactionNo, std::optional<QString>(QStringLiteral("TRX-9")));
        QCOMPARE(sale.payments[2].accountId, std::optional<qint64>(5));
        QVERIFY(!sale.payments[0].accountId);
    }

    void receiptIsPrintedAndItsFailureOnlyLogged()
    {
        fillCart(420);
        {
            auto vm = open(QStringLiteral("cash"), false);
            test::await(vm->_processSale());
            QCOMPARE(m_t->print.calls.size(), 1);
            QVERIFY(m_t->print.calls.at(0).jobName.startsWith(QStringLiteral("Receipt_")));
            QVERIFY(cart().isEmpty());
        }
        fillCart(420);
        // From here on printing fails, after the first sale has shown the normal case. The second
        // sale must still be stored, clear the cart and give the success notice, because the
        // receipt comes after the sale is saved.
        m_t->print.failWith = QStringLiteral("no printer");
        LogCapture log;
        auto vm = open(QStringLiteral("cash"), false);
        test::await(vm->_processSale());
        QVERIFY(log.contains(QStringLiteral("Receipt save failed but sale was saved: no printer")));
        QCOMPARE(storedSales().size(), 2);
        QVERIFY(cart().isEmpty());
        QCOMPARE(notices().text(), QStringLiteral("✓ Sale completed successfully!"));
    }

    void aFailedStoreKeepsTheCart()
    {
        fillCart(420);
        auto vm = open(QStringLiteral("cash"), false);
        {
            // Makes the write of the sale fail. The limit covers only this block, so the checks
            // below run without it.
            FileSizeLimit full(1);
            QVERIFY(full.isSet());
            test::await(vm->_processSale());
        }
        QVERIFY(notices().text().startsWith(QStringLiteral("Error: ")));
        QCOMPARE(notices().kind(), NoticeCenter::Red);
        QVERIFY(storedSales().isEmpty());
        // The cart is cleared only after the sale is stored, so a failed write loses nothing and
        // the same sale can be tried again.
        QCOMPARE(cart().items().size(), 1);
        QVERIFY(!vm->isProcessing());
        QVERIFY(vm->canConfirm()); // the cashier may confirm again
    }

    // The screen closed while the receipt was printing: the sale is stored, but neither the
    // cart nor the navigation is touched afterwards.
    void aClosedScreenStopsAfterTheWait()
    {
        fillCart(420);
        // The slow printer holds the confirmation at the receipt step long enough for the screen
        // to be closed in the middle of it.
        m_t->print.delay = std::chrono::milliseconds(100);
        auto vm = open(QStringLiteral("cash"), false);
        QSignalSpy back(services().navigator(), &Navigator::backRequested);
        vm->confirm();
        QVERIFY(vm->isProcessing());
        QVERIFY(!vm->canConfirm());
        vm.reset();
        // Outlasts the 100 ms print delay, so any step that still ran after the print would show
        // in the checks below.
        QTest::qWait(250);
        QCOMPARE(storedSales().size(), 1);
        QCOMPARE(back.count(), 0);
        QVERIFY(!cart().isEmpty());
    }

    void summaryRowsShowOnlyWhatIsThere()
    {
        fillCart(100, 2);
        auto vm = open(QStringLiteral("cash"), false);
        QVERIFY(!vm->showDiscount());
        QVERIFY(!vm->showTax());
        QVERIFY(!vm->showShipping());
        // The three extras cancel out: 200 - 20 + 15 + 5 = 200, so the total equals the subtotal.
        // The tax is given as an amount, the discount as a percentage.
        cart().setDiscount(QStringLiteral("percentage"), 10);
        cart().setTax(1, 15);
        cart().setShipping(QStringLiteral("door"), 5);
        QVERIFY(vm->showDiscount());
        QCOMPARE(vm->discountText(), QStringLiteral("-₦ 20.00"));
        QCOMPARE(vm->taxText(), QStringLiteral("₦ 15.00"));
        QCOMPARE(vm->shippingText(), QStringLiteral("₦ 5.00"));
        QCOMPARE(vm->subtotalText(), QStringLiteral("₦ 200.00"));
        QCOMPARE(vm->totalText(), QStringLiteral("₦ 200.00"));
        // Each order line is a map of texts already formatted for display, so the comparisons are
        // on strings and not on numbers.
        const QVariantMap line = vm->orderLines().at(0).toMap();
        QCOMPARE(line.value(QStringLiteral("quantityText")).toString(), QStringLiteral("2"));
        QCOMPARE(line.value(QStringLiteral("unitPriceText")).toString(), QStringLiteral("₦ 100.00 each"));
        QCOMPARE(line.value(QStringLiteral("lineTotalText")).toString(), QStringLiteral("₦ 200.00"));
    }
};

QTEST_MAIN(TestCheckoutViewModel)
#include "tst_checkoutviewmodel.moc"
