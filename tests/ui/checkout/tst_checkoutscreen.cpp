/*
 * Works the checkout in the application's window, with a simulated back office behind it, by
 * clicking and typing into items found by name. Each test makes its own AppWindow, starts a
 * logged-in terminal at a chosen window size, fills the cart, shows the window and opens the
 * checkout through the navigator. Results are read at both ends: the text and state of the items
 * on the screen, and the sales in the local store and the simulator. Layout, navigation and upload
 * settle in the event loop, so a wait such as QTRY or showing() comes first and the plain
 * comparisons after it rely on that wait.
 */
#include <QAccessible>
#include "pos/footer/footerviewmodel.h"
#include "products/localproductservice.h"
#include "sales/localsalesservice.h"
#include "support/appwindow.h"
#include "support/jsoncompare.h"

#include <QtTest>

using test::AppWindow;
using test::QmlTestHelper;

// The checkout in the main window over the simulator: its three layouts, the live balance,
// confirming a sale back to the screen below, and what reaches the server.
class TestCheckoutScreen : public QObject
{
    Q_OBJECT

    // A cart of `lines` sellable products of the downloaded catalogue.
    static QList<Product> fillCart(AppWindow &w, int lines)
    {
        // Takes the first products that have a stock of 5 or more and a price above 0, one unit of
        // each. The list is read again on each call. If the catalogue has too few such products,
        // the cart is simply shorter.
        QList<Product> chosen;
        for (const Product &p : w.services().localProducts()->getProducts()) {
            if (p.currentStock >= 5 && p.getPrice() > 0 && chosen.size() < lines) {
                chosen.append(p);
                w.services().cart()->addToCart(p);
            }
        }
        return chosen;
    }
    // Waits for the dashboard first, so that the checkout has a screen below it to go back to. It
    // reports by its return value because QVERIFY can only be used in a function that returns
    // void. With `multiple` false the checkout opens with one cash line holding the total,
    // otherwise with two empty lines.
    static bool openCheckout(AppWindow &w, bool multiple)
    {
        if (!w.showing(QStringLiteral("dashboardScreen")))
            return false;
        w.services().navigator()->navigate(QStringLiteral("checkout"),
                                           {{QStringLiteral("initialMethod"), QStringLiteral("cash")},
                                            {QStringLiteral("multiplePayments"), multiple}});
        return w.showing(QStringLiteral("checkoutScreen"));
    }
    static QObject *screen(AppWindow &w) { return w.qml().find(QStringLiteral("checkoutScreen")); }

private slots:
    // 800 is too narrow for two columns. 1024x500 has room for two columns but not for their
    // height, so they scroll together. 1366x768 has room for both.
    void layoutsByWindowSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("layout");
        QTest::newRow("800x600 stacked") << QSize(800, 600) << "stacked";
        QTest::newRow("1024x500 side by side, one scroll") << QSize(1024, 500) << "scrolling";
        QTest::newRow("1366x768 side by side, filled") << QSize(1366, 768) << "filled";
    }
    void layoutsByWindowSize()
    {
        QFETCH(QSize, size);
        QFETCH(QString, layout);
        AppWindow w;
        QVERIFY(w.startTerminal(AppWindow::LoggedIn, {.windowSize = size}));
        // Six lines and a discount but no tax: the header count, the visible discount row and the
        // hidden tax row below depend on this.
        fillCart(w, 6);
        w.services().cart()->setDiscount(QStringLiteral("fixed"), 150);
        QVERIFY(w.show());
        QVERIFY(openCheckout(w, true));
        // Waits for the payment cards to be created. Exactly one match is required, so a second
        // copy of the panel kept by another layout would fail.
        QTRY_COMPARE(w.qml().findAll(QStringLiteral("paymentCard0")).size(), 1);
        QCOMPARE(screen(w)->property("layoutMode").toString(), layout);

        QQuickItem *summary = w.qml().item(QStringLiteral("orderSummaryPanel"));
        QQuickItem *payment = w.qml().item(QStringLiteral("paymentPanel"));
        // Both panels are mapped to scene coordinates, because their own x and y count from their
        // parents and could not be compared directly.
        const QRectF s = summary->mapRectToScene(summary->boundingRect());
        const QRectF p = payment->mapRectToScene(payment->boundingRect());
        if (layout == QLatin1String("stacked")) {
            QCOMPARE(s.left(), p.left());
            QVERIFY(p.top() >= s.bottom());
        } else {
            QVERIFY(p.left() >= s.right());
            QCOMPARE(qRound(s.top()), qRound(p.top()));
            // The summary takes 45 % of the two panel widths together, with the gap left out:
            // widths of 450 and 550 give 0.45. The tolerance leaves room for whole pixels.
            QVERIFY(qAbs(s.width() / (s.width() + p.width()) - 0.45) < 0.01);
        }
        auto *scroll = w.qml().item(QStringLiteral("checkoutScroll"));
        // Content counts as scrolling when it is more than one pixel taller than the view, so a
        // rounding difference does not matter. Only the filled layout must fit without scrolling.
        const bool outerScrolls = scroll->property("contentHeight").toReal() > scroll->height() + 1;
        QCOMPARE(outerScrolls, layout != QLatin1String("filled"));
        if (layout == QLatin1String("filled"))
            QCOMPARE(summary->height(), payment->height());

        QCOMPARE(w.text(QStringLiteral("orderHeader")), QStringLiteral("Order Items (6)"));
        QVERIFY(w.shown(QStringLiteral("discountRow")));
        QVERIFY(!w.shown(QStringLiteral("taxRow")));
        QCOMPARE(w.text(QStringLiteral("balanceLabel")), QStringLiteral("Balance Remaining"));
        // Both payment lines open empty, so the whole total is still owed and there is nothing to
        // confirm yet.
        QVERIFY(!w.qml().item(QStringLiteral("confirmButton"))->isEnabled());
        QVERIFY(w.shown(QStringLiteral("removePayment0")));
        QVERIFY(w.snap(QStringLiteral("checkout-%1x%2").arg(size.width()).arg(size.height())));
    }

    // With several payment lines at 1280x800, the field taking the keyboard is scrolled into
    // view above the balance strip, down to a bank transfer's reference.
    void theFieldBeingTypedInIsInView()
    {
        AppWindow w;
        QVERIFY(w.startTerminal(AppWindow::LoggedIn, {.windowSize = QSize(1280, 800)}));
        fillCart(w, 2);
        QVERIFY(w.show());
        QVERIFY(openCheckout(w, true));
        // The checkout opens with cash in row 0 and card in row 1. These two clicks add the cheque
        // as row 2 and the bank transfer as row 3, which gives the numbers in the item names
        // below.
        QVERIFY(w.qml().click(QStringLiteral("chip-cheque")));
        QVERIFY(w.qml().click(QStringLiteral("chip-bank_transfer")));
        QTRY_VERIFY(w.qml().item(QStringLiteral("paymentReference3")));
        QQuickItem *strip = w.qml().item(QStringLiteral("balanceStrip"));
        // The order starts at the bottom, jumps to the first card and comes down again, so the
        // list has to scroll in both directions.
        for (const char *name : {"paymentReference3Input", "paymentNote3Input", "paymentAmount0Input", "paymentReference2Input"}) {
            QQuickItem *field = w.qml().item(QString::fromLatin1(name));
            QVERIFY2(field, name);
            // Focus is given as the Tab key would give it. A mouse click would need the field to
            // be in view already, which is what is being tested.
            field->forceActiveFocus(Qt::TabFocusReason);
            // Scrolled into view, clear of the balance strip, once the list has moved.
            const auto inView = [&] {
                // The positions are worked out again on each call, because the card moves while
                // the list scrolls. Being inside the list is not enough: the field must also end
                // above the top of the balance strip. One pixel of slack covers rounding.
                const QRectF box = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
                const QRectF list = w.qml().item(QStringLiteral("paymentCards"))->mapRectToScene(
                    QRectF(0, 0, w.qml().item(QStringLiteral("paymentCards"))->width(), w.qml().item(QStringLiteral("paymentCards"))->height()));
                return box.top() >= list.top() - 1 && box.bottom() <= list.bottom() + 1
                       && box.bottom() <= strip->mapToScene(QPointF(0, 0)).y();
            };
            QTRY_VERIFY2(inView(), name);
        }
        QVERIFY(w.snap(QStringLiteral("checkout-reference-in-view")));
    }

    // Typing an amount moves the strip and the button at once; a bank transfer without
    // accounts says so.
    void stripFollowsTyping()
    {
        AppWindow w;
        QVERIFY(w.startTerminal(AppWindow::LoggedIn, {.windowSize = QSize(1366, 768)}));
        fillCart(w, 2);
        // Taken before the checkout opens, to work out an amount exactly 10 short: for a total of
        // 500 the test types 490.00.
        const double total = w.services().cart()->total();
        QVERIFY(w.show());
        QVERIFY(openCheckout(w, true));
        QTRY_VERIFY(w.qml().item(QStringLiteral("paymentAmount1")));
        QVERIFY(w.qml().typeText(QStringLiteral("paymentAmount0"), QString::number(total - 10, 'f', 2)));
        QTRY_COMPARE(w.text(QStringLiteral("balanceAmount")), QStringLiteral("₦ 10.00"));
        QVERIFY(!w.qml().item(QStringLiteral("confirmButton"))->isEnabled());
        // Disabled is what a screen reader hears too, with the reason that shows under the button.
        QAccessibleInterface *confirm = QAccessible::queryAccessibleInterface(w.qml().item(QStringLiteral("confirmButton")));
        // Qt returns a null interface for an object it cannot describe, so this is checked before
        // the pointer is used.
        QVERIFY(confirm);
        QCOMPARE(confirm->text(QAccessible::Name), QStringLiteral("CONFIRM TRANSACTION"));
        QVERIFY(confirm->state().disabled);
        QVERIFY(w.shown(QStringLiteral("confirmHint")));
        QCOMPARE(confirm->text(QAccessible::Description), w.text(QStringLiteral("confirmHint")));
        // Puts the missing 10.00 on the second line. The balance is then exactly 0, which is
        // labelled as change and not as a remainder.
        QVERIFY(w.qml().click(QStringLiteral("fillRemaining1")));
        QTRY_COMPARE(w.text(QStringLiteral("balanceLabel")), QStringLiteral("Change Due"));
        QCOMPARE(w.qml().find(QStringLiteral("paymentAmount1"))->property("text").toString(), QStringLiteral("10.00"));
        QVERIFY(w.qml().item(QStringLiteral("confirmButton"))->isEnabled());
        // The interface fetched earlier is asked again: it reports the button's present state, not
        // the state at the time of the query.
        QVERIFY(!confirm->state().disabled);
        QCOMPARE(confirm->text(QAccessible::Description), QString());
        QVERIFY(w.qml().click(QStringLiteral("chip-bank_transfer")));
        QTRY_VERIFY(w.qml().item(QStringLiteral("paymentCard2")));
        // Either outcome is accepted, depending on the accounts that the terminal has. What must
        // hold is that the account field and the message replace each other, while the reference
        // is there in both cases.
        const bool accounts = !w.services().accounts()->accounts().isEmpty();
        QCOMPARE(w.shown(QStringLiteral("paymentAccount2")), accounts);
        QCOMPARE(w.shown(QStringLiteral("noAccounts2")), !accounts);
        QVERIFY(w.shown(QStringLiteral("paymentReference2")));
        QVERIFY(w.snap(QStringLiteral("checkout-bank-transfer")));
    }

    // ₦1.10 + ₦2.20 paid with "3.30" confirms; letters are refused with a reason; a grouped
    // amount gives its change, and the cash line keeps what stays in the drawer.
    void exactMoneyAndChange()
    {
        AppWindow w;
        QVERIFY(w.startTerminal(AppWindow::LoggedIn, {.windowSize = QSize(1366, 768)}));
        // These two prices are chosen because 1.10 + 2.20 comes to 3.3000000000000003 in doubles.
        // A plain comparison with 3.30 would leave a tiny balance and keep the button disabled.
        for (const auto &[id, price] : {std::pair{9101, "1.10"}, std::pair{9102, "2.20"}}) {
            Product p;
            p.id = id;
            p.name = QStringLiteral("Kobo %1").arg(id);
            p.sellPrice = QString::fromLatin1(price);
            w.services().cart()->addToCart(p);
        }
        QVERIFY(w.show());
        QVERIFY(openCheckout(w, true));
        QTRY_VERIFY(w.qml().item(QStringLiteral("paymentAmount0")));
        QVERIFY(w.qml().typeText(QStringLiteral("paymentAmount0"), QStringLiteral("3.30")));
        QTRY_COMPARE(w.text(QStringLiteral("balanceLabel")), QStringLiteral("Change Due"));
        QCOMPARE(w.text(QStringLiteral("balanceAmount")), QStringLiteral("₦ 0.00"));
        QVERIFY(w.qml().item(QStringLiteral("confirmButton"))->isEnabled());

        QVERIFY(w.qml().retypeText(QStringLiteral("paymentAmount0"), QStringLiteral("3.3x")));
        QTRY_VERIFY(!w.qml().item(QStringLiteral("confirmButton"))->isEnabled());
        QCOMPARE(w.text(QStringLiteral("confirmHint")), QStringLiteral("\"3.3x\" is not an amount."));

        // 5,000 less 3.30 leaves 4,996.70. The comma must be read as grouping, not refused as the
        // letter was.
        QVERIFY(w.qml().retypeText(QStringLiteral("paymentAmount0"), QStringLiteral("5,000")));
        QTRY_COMPARE(w.text(QStringLiteral("balanceAmount")), QStringLiteral("₦ 4,996.70"));
        QCOMPARE(w.text(QStringLiteral("balanceLabel")), QStringLiteral("Change Due"));
        QVERIFY(w.qml().click(QStringLiteral("confirmButton")));
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        const QList<Sale> sales = w.services().localSales()->getAllSales();
        QCOMPARE(sales.size(), 1);
        QCOMPARE(sales.first().finalTotal, 3.3);
        QCOMPARE(sales.first().payments.size(), 1);
        // The cashier was handed 5,000 and gave back 4,996.70, so the stored payment is 3.30 and
        // equals the sale's total.
        QCOMPARE(sales.first().payments.first().amount, 3.3);
    }

    // Direct cash: confirm stores the sale, prints its receipt, empties the cart and goes back;
    // the server gets it once with its payment, and quick sales arrive as what they are.
    void confirmStoresUploadsAndReturns()
    {
        AppWindow w;
        QVERIFY(w.startTerminal(AppWindow::LoggedIn, {.windowSize = QSize(1366, 768)}));
        fillCart(w, 3);
        // Kept now because confirming empties the cart, and the amount is needed for the
        // comparison with the server at the end.
        const double total = w.services().cart()->total();
        QVERIFY(w.show());
        QVERIFY(openCheckout(w, false));
        // Nothing is typed in this mode: the single cash line already holds the total, so the
        // balance is 0 and the sale can be confirmed at once.
        QTRY_COMPARE(w.text(QStringLiteral("balanceAmount")), QStringLiteral("₦ 0.00"));
        QVERIFY(w.qml().click(QStringLiteral("confirmButton")));
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        QVERIFY(w.services().cart()->isEmpty());
        QCOMPARE(w.notices().text(), QStringLiteral("✓ Sale completed successfully!"));
        QCOMPARE(w.fixture().print.calls.size(), 1);

        const QList<Sale> sales = w.services().localSales()->getAllSales();
        QCOMPARE(sales.size(), 1);
        const Sale sale = sales.first();
        // The upload goes on after the screen has gone back. The sale is fetched again on each
        // try, because `sale` is a copy made before it was synced.
        QTRY_VERIFY_WITH_TIMEOUT(w.services().localSales()->getSale(sale.localId)->isSynced, 15000);
        QCOMPARE(w.sim().receiveCount(sale.localId), 1);

        // Quick sales for a registered customer of the shop: a draft and a credit sale.
        test::await(w.services().customers()->fetchCustomers());
        Contact registered;
        // Passes over contact 1, which sales without a chosen customer use, and anyone with a
        // credit limit, since a limit could refuse the credit sale. The last match is kept, and an
        // id of 0 afterwards means that none was found.
        for (const Contact &c : w.services().customers()->customers())
            if (c.id != 1 && !c.creditLimit.value_or(0))
                registered = c;
        QVERIFY(registered.id != 0);
        // The footer's view model is used directly, over the same services as the window, so its
        // sales take the same cart, store and upload.
        FooterViewModel footer;
        footer.setServices(&w.services());
        fillCart(w, 1);
        footer.saveDraft();
        // The cart must be empty before it is filled again. Otherwise the draft's product could
        // end up in the credit sale, or be cleared with it.
        QTRY_VERIFY(w.services().cart()->isEmpty());
        fillCart(w, 1);
        w.services().cart()->selectCustomer(registered, {});
        footer.creditSale();
        QTRY_VERIFY(w.services().cart()->isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(w.services().localSales()->getUnsyncedSales().isEmpty(), 15000);

        const BackOfficeSim::Json state = w.sim().state();
        QCOMPARE(state["sales"].size(), 3u);
        QStringList seen;
        // The sales are matched to the local ones by their offline id, so the order in which they
        // arrived does not matter.
        for (const BackOfficeSim::Json &s : state["sales"]) {
            const BackOfficeSim::Json &t = s["transaction"];
            const QString offline = QString::fromStdString(s["offline_id"].get<std::string>());
            const Sale local = *w.services().localSales()->getSale(offline);
            if (offline == sale.localId) {
                QCOMPARE_JSON(t["status"], "final");
                QCOMPARE_JSON(t["payment_status"], "paid");
                QCOMPARE(t["payment_lines"].size(), 1u);
                QCOMPARE_JSON(t["payment_lines"][0]["method"], "cash");
                // The server keeps the amount as text, so it is converted before it is compared
                // with the cart's total.
                QCOMPARE(std::stod(t["payment_lines"][0]["amount"].get<std::string>()), total);
                QCOMPARE(t["sell_lines"].size(), 3u);
                seen << QStringLiteral("sale");
            } else {
                // Neither the draft nor the credit sale has been paid: both are due and carry no
                // payment lines. Their status tells them apart and must be the one stored on the
                // terminal.
                QCOMPARE_JSON(t["payment_status"], "due");
                QCOMPARE(t["payment_lines"].size(), 0u);
                QCOMPARE(QString::fromStdString(t["status"].get<std::string>()), local.status);
                seen << local.status;
            }
        }
        // Sorted because the arrival order is open. "final" is the credit sale and "sale" marks
        // the one confirmed in the checkout, so a missing or doubled kind shows up here.
        seen.sort();
        QCOMPARE(seen, (QStringList{"draft", "final", "sale"}));
    }
};

BRIMTEL_REGISTER_TEST(TestCheckoutScreen)
#include "tst_checkoutscreen.moc"
