/*
 * Checks the rules that price, settle, refund and refuse sales by feeding plain values to free
 * functions and comparing what comes back, with no store or server behind them. Qt Test runs a
 * slot once for each row that its namesake ending in _data adds, so the tables hold the cases and
 * the slots hold the calls. Amounts are written as reals and mostly turned into Money by one
 * helper before they are compared, which keeps floating-point drift out of the verdict. Further
 * helpers build a registered contact, a sold sale and its returns, so that a row names just what
 * makes it different. Slots share no state and may run in any order.
 */
#include "registers/expectedcash.h"
#include "common/moneyformat.h"
#include "sales/cartactions.h"
#include "sales/sale.h"
#include "sales/salereturns.h"
#include "sales/salerules.h"

#include <QtTest>

// Test tables carry their values through Qt's meta-type system, which has to know this type before
// credit_data can add its limit and due columns.
Q_DECLARE_METATYPE(std::optional<double>)
using Quantities = QList<qint64>;

// The rules a sale is taken by, in money: payment status, balance, confirmation, credit and the
// payments and figures kept.
class TestSaleRules : public QObject
{
    Q_OBJECT

    static Money m(double amount) { return Money::fromReal(amount); }
    // Absent and zero are different inputs here: nullopt means that no figure is held, while 0 is
    // a stored figure. The credit rows use both to show that either one means no limit.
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
    // In these rows a walk-in customer may confirm exactly when the status is "paid", whereas
    // payment() expects a registered contact to be able to confirm in each of them.
    void payment_data()
    {
        // QFETCH and QTEST find a column by this name and the rows stream their values in the
        // order the columns are added, so renaming or moving a column means changing both sides.
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("paid");
        // Rows may stream plain literals into this column because Qt Test turns a const char
        // pointer into a QString.
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("remaining");
        QTest::addColumn<double>("change");
        QTest::addColumn<bool>("walkInConfirms");

        // As doubles, 1.1 + 2.2 is slightly more than 3.30. Compared raw, the sale would be a
        // sliver short and "partial"; rounded to money first, both are 3.30 and nothing remains.
        QTest::newRow("exact, drifting reals") << 1.1 + 2.2 << 3.30 << "paid" << 0.0 << 0.0 << true;
        // Change is what was paid beyond the total, 10000 - 9229.69 = 770.31, and remaining stays
        // at 0 rather than going negative.
        QTest::newRow("overpaid") << 9229.69 << 10000.0 << "paid" << 0.0 << 770.31 << true;
        QTest::newRow("a kobo short") << 3.3 << 3.29 << "partial" << 0.01 << 0.0 << false;
        QTest::newRow("nothing paid") << 420.0 << 0.0 << "due" << 420.0 << 0.0 << false;
        // Nothing paid normally means "due", so a total that is already covered has to win over a
        // payment of zero. Otherwise a free sale could never be confirmed for a walk-in.
        QTest::newRow("a zero total is paid") << 0.0 << 0.0 << "paid" << 0.0 << 0.0 << true;
        // The total rounds to 9229.69 before the comparison. Left unrounded it would show change
        // of 0.00125, less than the smallest coin.
        QTest::newRow("sub-kobo total") << 9229.68875 << 9229.69 << "paid" << 0.0 << 0.0 << true;
    }
    void payment()
    {
        QFETCH(double, total);
        QFETCH(double, paid);
        QFETCH(double, remaining);
        QFETCH(double, change);
        // QTEST fetches the expected value itself from the column named in its second argument,
        // which is why status has no QFETCH above.
        QTEST(SaleRules::paymentStatus(m(total), m(paid)), "status");
        const SaleRules::Balance balance = SaleRules::balanceOf(m(total), m(paid));
        QVERIFY(balance.remaining == m(remaining));
        QVERIFY(balance.change == m(change));
        QTEST(SaleRules::canConfirm(m(total), m(paid), Contact::walkIn()), "walkInConfirms");
        // A registered contact can owe the rest, so confirmation does not depend on the amount
        // paid. Whether the debt is acceptable is a separate question, put to checkCredit.
        QVERIFY(SaleRules::canConfirm(m(total), m(paid), registered(std::nullopt, std::nullopt)));
    }

    void theWalkInCustomer()
    {
        QVERIFY(SaleRules::isWalkIn(Contact::walkIn()));
        QVERIFY(!SaleRules::isWalkIn(registered(std::nullopt, std::nullopt)));
    }

    // The balance column is the debt before the sale at hand: the contact's due plus what this
    // terminal's own sales leave unpaid. The unpaid part of the new sale is weighed against the
    // limit but is not part of that balance.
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

        // A walk-in is refused credit for owing, not for being a walk-in: with 0 unpaid the sale
        // passes, and the next row fails on 0.01.
        QTest::newRow("paid in full, walk-in") << true << none << none << 0.0 << 0.0 << int(C::Allowed) << 0.0;
        QTest::newRow("walk-in owing") << true << none << none << 0.01 << 0.0 << int(C::WalkIn) << 0.0;
        QTest::newRow("no limit") << false << none << none << 1e6 << 0.0 << int(C::Allowed) << 0.0;
        // The balance is still reported as 9000 although no limit applies, so callers can show the
        // debt either way.
        QTest::newRow("limit 0 is no limit") << false << std::optional<double>(0) << std::optional<double>(9000)
                                             << 100.0 << 0.0 << int(C::Allowed) << 9000.0;
        // The limit itself may be reached: 12500 + 37500 = 50000 is allowed, and the next row is
        // refused at 50000.01.
        QTest::newRow("up to the limit") << false << std::optional<double>(50000) << std::optional<double>(12500)
                                         << 37500.0 << 0.0 << int(C::Allowed) << 12500.0;
        QTest::newRow("a kobo past") << false << std::optional<double>(50000) << std::optional<double>(12500)
                                     << 37500.01 << 0.0 << int(C::LimitExceeded) << 12500.0;
        // The due of 12500 and this sale's 5400 alone would fit under 50000. With the terminal's
        // own 34347.5 the balance is 46847.5, and 46847.5 + 5400 = 52247.5 goes past the limit.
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
        // The refusal goes through the table as an int, so that the enum needs no meta-type
        // declaration of its own.
        QTEST(int(credit.refusal), "refusal");
        QVERIFY(credit.balance == m(balance));
    }

    // Each sale is a copy of the first with one thing changed, so a wrong sum points to the rule
    // that failed.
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
        // Expected is 34347.5 for the sale with no payment plus 1000 - 400 = 600 for the part-paid
        // one. The paid sale adds 0, and the draft and the other contact's sale are left out.
        QVERIFY(SaleRules::unpaidFor({due, partial, paid, draft, someoneElse}, 42) == m(34947.5));
    }

    // Change leaves the drawer as cash, so it is taken off cash lines and never off the card. What
    // remains is what the shop kept by each method.
    void settledPayments_data()
    {
        QTest::addColumn<QStringList>("methods");
        QTest::addColumn<QList<double>>("tendered");
        QTest::addColumn<double>("total");
        QTest::addColumn<QStringList>("keptMethods");
        QTest::addColumn<QList<double>>("kept");

        // Tendered is 10000 against 9229.69, so 770.31 of change comes off the cash: 7000 - 770.31
        // = 6229.69. The card stays at 3000 although it is the last line.
        QTest::newRow("change off the cash") << QStringList{"cash", "card"} << QList<double>{7000, 3000} << 9229.69
                                             << QStringList{"cash", "card"} << QList<double>{6229.69, 3000};
        QTest::newRow("exact") << QStringList{"cash"} << QList<double>{420} << 420.0 << QStringList{"cash"}
                               << QList<double>{420};
        // Change is 600 - 450 = 150. The last cash line gives its whole 100 and the first gives
        // the other 50, leaving 450. Working from the front would leave 350 and 100 instead.
        QTest::newRow("the last cash line first") << QStringList{"cash", "cash"} << QList<double>{500, 100} << 450.0
                                                  << QStringList{"cash", "cash"} << QList<double>{450, 0.0};
        // Change is 550 - 420 = 130 but the cash line holds just 50. The line is used up and the
        // other 80 is not taken from the card, so the kept amount of 500 stays above the total.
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
                // Amount and method are skipped together, since the loop below pairs the two lists
                // by index.
                expected.append(kept.at(i));
                expectedMethods.append(keptMethods.at(i));
            }
        // A failed QCOMPARE returns from the slot, so the loop cannot read past the end of either
        // list when the sizes differ.
        QCOMPARE(out.size(), expected.size());
        for (int i = 0; i < out.size(); ++i) {
            QCOMPARE(out.at(i).method, expectedMethods.at(i));
            QCOMPARE(out.at(i).amount, expected.at(i));
        }
    }

    // The result must be the same whether the cash figure is what the customer handed over or is
    // already net of change, because paid - total tells the two apart.
    void cashKept_data()
    {
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("kept");
        // Paid exceeds the total by 1858.75, and 20000 - 1858.75 = 18141.25 stays in the drawer.
        QTest::newRow("tendered, change given") << 20000.0 << 20000.0 << 18141.25 << 18141.25;
        // Paid equals the total, so no change is due and the cash passes through untouched. Taking
        // change off a second time would understate the drawer.
        QTest::newRow("already net") << 6229.69 << 9229.69 << 9229.69 << 6229.69;
        // The 130 of change is more than the 50 in cash, so the result stops at 0 instead of
        // falling to -80.
        QTest::newRow("change beyond the cash") << 50.0 << 550.0 << 420.0 << 0.0;
        // A shortfall is not negative change: the cash stays 100 and is not raised towards the
        // total.
        QTest::newRow("part paid") << 100.0 << 100.0 << 420.0 << 100.0;
    }
    void cashKept()
    {
        QFETCH(double, cash);
        QFETCH(double, paid);
        QFETCH(double, total);
        QFETCH(double, kept);
        // The leading colons are needed: inside the class the plain name finds this slot, which
        // hides the free function and takes no arguments.
        QVERIFY(::cashKept(cash, paid, total) == m(kept));
    }

    // Bread x3 (server line 11) and Milk x2 (no server line id, matched by product).
    static Sale soldSale()
    {
        // The ids matter to the return rows: 500 is the default sale of returned(), and "sale-1"
        // is the fallback when a return has no server id.
        Sale sale;
        sale.localId = QStringLiteral("sale-1");
        sale.serverId = 500;
        sale.products = {SaleItem{.productId = 1, .quantity = 3, .unitPrice = 250, .productName = QStringLiteral("Bread"),
                                  .transactionSellLineId = 11},
                         SaleItem{.productId = 2, .quantity = 2, .unitPrice = 99.99, .productName = QStringLiteral("Milk")}};
        return sale;
    }
    // Leaving sellLine out makes the line match by product, as Milk must. The name is filled in
    // because the refusal texts quote it.
    static SaleItem back(qint64 productId, qint64 quantity, std::optional<qint64> sellLine = std::nullopt)
    {
        return SaleItem{.productId = productId, .quantity = quantity, .productName = productId == 1 ? QStringLiteral("Bread") : QStringLiteral("Milk"),
                        .transactionSellLineId = sellLine};
    }
    static SaleReturn returned(QList<SaleItem> lines, std::optional<qint64> saleServerId = 500, QString saleLocalId = {})
    {
        SaleReturn r;
        r.saleServerId = saleServerId;
        r.saleLocalId = std::move(saleLocalId);
        r.lines = std::move(lines);
        return r;
    }

    // Left is worked out from recorded returns and the server's count alone, while refusal also
    // weighs the lines asked for. A refused request therefore leaves the left column unchanged.
    void leftToReturn_data()
    {
        QTest::addColumn<QList<SaleReturn>>("recorded");
        QTest::addColumn<Quantities>("serverReturned");
        QTest::addColumn<Quantities>("left");
        QTest::addColumn<QList<SaleItem>>("asked");
        QTest::addColumn<QString>("refusal");

        QTest::newRow("nothing returned yet") << QList<SaleReturn>{} << Quantities{0, 0} << Quantities{3, 2}
                                              << QList<SaleItem>{back(1, 3, 11), back(2, 2)} << QString();
        // Bread has 3 - 1 - 1 = 1 left and Milk 2 - 2 = 0, so asking for 2 of Bread is refused
        // with the number that could still go back.
        QTest::newRow("two returns add up") << QList<SaleReturn>{returned({back(1, 1, 11)}), returned({back(1, 1, 11), back(2, 2)})}
                                            << Quantities{0, 0} << Quantities{1, 0} << QList<SaleItem>{back(1, 2, 11)}
                                            << QStringLiteral("Only 1 of Bread is left to return.");
        QTest::newRow("a line returned in full") << QList<SaleReturn>{returned({back(2, 2)})} << Quantities{0, 0} << Quantities{3, 0}
                                                 << QList<SaleItem>{back(2, 1)} << QStringLiteral("Milk has been returned in full.");
        // The return names server sale 501, not 500. Its line id 11 matches, yet the sale is
        // compared first and all 3 of Bread stay returnable.
        QTest::newRow("another sale's return does not count")
            << QList<SaleReturn>{returned({back(1, 3, 11)}, 501)} << Quantities{0, 0} << Quantities{3, 2}
            << QList<SaleItem>{back(1, 3, 11)} << QString();
        QTest::newRow("matched by localId without a server id")
            << QList<SaleReturn>{returned({back(1, 1, 11)}, std::nullopt, QStringLiteral("sale-1"))} << Quantities{0, 0}
            << Quantities{2, 2} << QList<SaleItem>{back(1, 2, 11)} << QString();
        // The server's count includes this terminal's returns once it has them: the larger stands.
        QTest::newRow("the server knows more") << QList<SaleReturn>{returned({back(1, 1, 11)})} << Quantities{2, 0}
                                               << Quantities{1, 2} << QList<SaleItem>{back(1, 2, 11)}
                                               << QStringLiteral("Only 1 of Bread is left to return.");
        // Lines of one request draw on the same remainder. The first 2 of 3 would pass and leave
        // 1, so the second 2 is refused; checked separately, 4 of 3 could be returned.
        QTest::newRow("the same line twice in one return")
            << QList<SaleReturn>{} << Quantities{0, 0} << Quantities{3, 2} << QList<SaleItem>{back(1, 2, 11), back(1, 2, 11)}
            << QStringLiteral("Only 1 of Bread is left to return.");
        // Product 1 was sold, but a given line id decides and 99 is not on the sale. There is no
        // falling back to the product once an id is present.
        QTest::newRow("a line of another sale") << QList<SaleReturn>{} << Quantities{0, 0} << Quantities{3, 2}
                                                << QList<SaleItem>{back(1, 1, 99)} << QStringLiteral("Bread is not a line of this sale.");
        QTest::newRow("none of a line") << QList<SaleReturn>{} << Quantities{0, 0} << Quantities{3, 2}
                                        << QList<SaleItem>{back(2, 0)} << QStringLiteral("Choose at least 1 of Milk to return.");
    }
    void leftToReturn()
    {
        QFETCH(QList<SaleReturn>, recorded);
        QFETCH(Quantities, serverReturned);
        QFETCH(QList<SaleItem>, asked);
        Sale sale = soldSale();
        // The server's count travels on the sale's own lines, so it has to be set before either
        // rule is called.
        for (int i = 0; i < sale.products.size(); ++i)
            sale.products[i].quantityReturned = serverReturned.at(i);
        QTEST(ReturnRules::leftPerLine(sale, recorded), "left");
        QTEST(ReturnRules::refusal(sale, recorded, asked), "refusal");
    }

    void refunds()
    {
        // Each line's quantity times its unit price, rounded once per line: 3 x 99.99 = 299.97.
        QVERIFY(ReturnRules::refundOf({SaleItem{.quantity = 3, .unitPrice = 99.99}, SaleItem{.quantity = 1, .unitPrice = 0.1 + 0.2}})
                == m(300.27));
        const QDateTime opened(QDate(2027, 1, 2), QTime(9, 0));
        SaleReturn cash = returned({});
        cash.refundAmount = 24456.25;
        cash.transactionDate = opened.addSecs(600);
        SaleReturn card = cash;
        card.refundMethod = QStringLiteral("card");
        SaleReturn before = cash;
        before.transactionDate = opened.addSecs(-60);
        SaleReturn shouted = cash;
        shouted.refundMethod = QStringLiteral("Cash");
        shouted.refundAmount = 100;
        // Counted are 24456.25 and 100, the second because "Cash" matches whatever its case. The
        // card refund never touched the drawer, and the one dated a minute before opening belongs
        // to an earlier count.
        QVERIFY(ReturnRules::cashRefundsAfter(opened, {cash, card, before, shouted}) == m(24556.25));
    }

    // The drawer of the mended figures: float 1,500, cash kept net of change, a cash refund and a
    // cash expense taken off.
    void expectedCashWithRefundAndExpense()
    {
        ExpectedCash cash;
        cash.opening = m(1500);
        // Cash sales come to 18141.25 + 2500000 + 187737.16 = 2705878.41. With the float of 1500,
        // less 24456.25 refunded and 2500 spent, the drawer should hold 2680422.16.
        cash.cashSales = ::cashKept(20000, 20000, 18141.25) + m(2500000) + m(187737.16);
        cash.cashRefunds = m(24456.25);
        cash.cashExpenses = m(2500);
        QVERIFY(cash.total() == m(2680422.16));
    }

    // The footer's actions: permission first, then the cart's lines, then a quick sale under way.
    void cartActions_data()
    {
        using A = CartActions::Action;
        using V = CartActions::Verdict;
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("hasLines");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("maySell");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QString>("reason");
        const QString noSale = QStringLiteral("You do not have permission to make sales.");
        const QString empty = QStringLiteral("Cart is empty");
        QTest::newRow("direct cash") << int(A::DirectCash) << true << false << true << int(V::None) << QString();
        QTest::newRow("card, empty cart") << int(A::CardOnly) << false << false << true << int(V::EmptyCart) << empty;
        // Both faults apply here, and the missing right is the one reported, which fixes the order
        // of the checks.
        QTest::newRow("multiple pay, no right, empty") << int(A::MultiplePay) << false << false << false << int(V::NoPermission) << noSale;
        // Suspending stays open while busy, unlike the credit sale and draft in the next two rows.
        // Those are refused as Busy with an empty reason, so there is no text to show.
        QTest::newRow("suspend while a draft is stored") << int(A::Suspend) << true << true << true << int(V::None) << QString();
        QTest::newRow("credit while a sale is stored") << int(A::CreditSale) << true << true << true << int(V::Busy) << QString();
        QTest::newRow("draft while a sale is stored") << int(A::Draft) << true << true << true << int(V::Busy) << QString();
        QTest::newRow("draft without its right") << int(A::Draft) << true << false << true << int(V::NoPermission)
                                                 << QStringLiteral("You do not have permission to save drafts.");
        QTest::newRow("quotation without its right") << int(A::Quotation) << true << false << true << int(V::NoPermission)
                                                     << QStringLiteral("You do not have permission to create quotations.");
        QTest::newRow("credit without selling") << int(A::CreditSale) << true << false << false << int(V::NoPermission) << noSale;
    }
    void cartActions()
    {
        QFETCH(int, action);
        QFETCH(bool, hasLines);
        QFETCH(bool, busy);
        QFETCH(bool, maySell);
        // Drafts and quotations have their own rights: given here, refused in their rows above.
        const auto a = CartActions::Action(action);
        // The row's name is an input: a tag containing "its right" withholds both the draft and
        // the quotation right. Renaming such a row, or using those words in another, changes what
        // is tested.
        const bool ownRight = QByteArray(QTest::currentDataTag()).contains("its right") ? false : true;
        const CartActions::State state{.hasLines = hasLines, .busy = busy, .mayDraft = ownRight, .maySell = maySell,
                                       .mayQuote = ownRight};
        const CartActions::Verdict verdict = CartActions::check(a, state);
        QTEST(int(verdict.refusal), "refusal");
        QTEST(verdict.reason, "reason");
    }

    void creditRefusals_data()
    {
        QTest::addColumn<bool>("walkIn");
        QTest::addColumn<double>("limit");
        QTest::addColumn<double>("due");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("ownUnpaid");
        QTest::addColumn<QString>("refusal");
        // Stricter than checkCredit, which lets a walk-in through when nothing is unpaid: choosing
        // a credit sale is refused for a walk-in even at a total of 0.
        QTest::newRow("walk-in, even for nothing") << true << 0.0 << 0.0 << 0.0 << 0.0
            << "Error: Credit sales are not allowed for Walk-in Customer. Please select a registered customer.";
        QTest::newRow("within") << false << 50000.0 << 12500.0 << 34347.50 << 0.0 << "";
        // The message quotes the debt before this sale, 12500 + 34347.50 = 46,847.50, which is
        // below the limit. It is the further 5400 that takes it past.
        QTest::newRow("this terminal's own debt counts") << false << 50000.0 << 12500.0 << 5400.0 << 34347.50
            << "Error: Customer credit limit exceeded! Limit: ₦ 50,000.00, Current Balance: ₦ 46,847.50";
        QTest::newRow("no limit") << false << 0.0 << 900000.0 << 200.0 << 0.0 << "";
    }
    void creditRefusals()
    {
        QFETCH(bool, walkIn);
        QFETCH(double, limit);
        QFETCH(double, due);
        QFETCH(double, total);
        QFETCH(double, ownUnpaid);
        const Contact customer = walkIn ? Contact::walkIn() : registered(limit, due);
        QTEST(CartActions::creditRefusal(customer, m(total), m(ownUnpaid), MoneyFormat(QStringLiteral("₦"), QStringLiteral(","), QStringLiteral("."))),
              "refusal");
    }

    // Each stored figure is rounded from its own value and not worked out again from others
    // already rounded.
    void figuresAreRoundedOnce()
    {
        Sale sale;
        // Rounding the unit price first and multiplying would give 3 x 3076.56 = 9229.68, a kobo
        // below the final total. Rounding the line total itself gives 9229.69 and keeps the two
        // equal.
        sale.products = {SaleItem{.productId = 1, .quantity = 3, .unitPrice = 3076.5629166, .lineTotal = 9229.68875}};
        sale.finalTotal = 9229.68875;
        // The type decides how the discount is treated: as a percentage, 33.333 must keep its
        // third decimal or the discount would change.
        sale.discountType = QStringLiteral("percentage");
        sale.discountAmount = 33.333;
        sale.taxAmount = 621.004;
        // Half a kobo rounds up to 0.01, while the 621.004 of tax above loses its last digit.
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
