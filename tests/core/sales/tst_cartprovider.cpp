/*
 * Drives a sales cart through its public calls and checks its lines, prices, totals, parked sales
 * and what reaches the customer display. A fixture wires the cart to a fake customer list, fake
 * business details and a store, while a mirror passes cart changes on to a fake display. The tests
 * change the cart or its sources, then read the cart back, count its changed signals, or look into
 * the box and the recorded snapshots. Calls address a line by one key: the variation id where
 * there is one, otherwise the product id. Steps within a test build on the earlier ones, so their
 * order matters.
 */
#include "common/apperror.h"
#include "display/cartmirror.h"
#include "sales/cartprovider.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "support/coro.h"
#include "support/fakebusinesssource.h"
#include "support/fakecartdisplay.h"
#include "support/fakecustomersource.h"
#include "support/storefixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// The default stock of 100 keeps the stock limit out of tests about something else. With a
// variation, the name comes from the variation id: product 7 with variation 71 is "Item 71", so
// two variations of one product can be told apart.
Product product(qint64 id, const QString &price, double stock = 100, std::optional<qint64> variation = std::nullopt)
{
    Product p;
    p.id = id;
    p.name = QStringLiteral("Item %1").arg(variation.value_or(id));
    p.sku = p.name;
    p.type = QStringLiteral("single");
    p.sellPrice = price;
    p.currentStock = stock;
    p.variationId = variation;
    p.unitShortName = QStringLiteral("pc");
    return p;
}

// Without a group the customer has no price list of their own, so products sell at their plain
// sell price. The contact code follows the id, as in CO5 for id 5.
Contact customer(qint64 id, const QString &name, std::optional<qint64> group = std::nullopt)
{
    return Contact{id, name, QStringLiteral("CO%1").arg(id), QStringLiteral("customer"), group, std::nullopt, std::nullopt};
}

// Members are built in the order they are declared. The sources and the store come before the cart
// that is given them, and the mirror comes last because it takes the cart, the business source and
// the display. Destruction runs the other way, so the mirror goes before the cart it refers to.
struct Fixture
{
    StoreFixture fx;
    FakeCustomerSource customers;
    FakeBusinessSource business;
    FakeCartDisplay display;
    // The cart gets a lambda that reads this member at the time of the call, so a parked sale
    // carries exactly this moment and can be compared with it.
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(9, 30));
    std::unique_ptr<CartProvider> owner;
    // A plain reference to what owner holds, so it has to be declared after owner and is valid as
    // long as owner keeps that object.
    CartProvider &cart;
    CartMirror mirror{cart, business, display};

    // The cart picks its customer from the list at construction.
    explicit Fixture(QList<Contact> list = {})
        : customers(std::move(list)),
          owner(std::make_unique<CartProvider>(customers, business, fx.store(), [this] { return now; },
                                               [] { return QStringLiteral("11111111-2222-4333-8444-555555555555"); })),
          cart(*owner)
    {
    }
};

// Gives the quantities in line order, so one comparison checks the number of lines and their order
// as well as the amounts.
QList<qint64> quantities(const CartProvider &cart)
{
    QList<qint64> out;
    for (const SaleItem &i : cart.items())
        out.append(i.quantity);
    return out;
}

QList<double> prices(const CartProvider &cart)
{
    QList<double> out;
    for (const SaleItem &i : cart.items())
        out.append(i.unitPrice);
    return out;
}
}

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for its
// namesake. Each test builds its own Fixture, so no cart or store state passes from one to the
// next.
class TestCartProvider : public QObject
{
    Q_OBJECT
private slots:
    void stockLimits_data()
    {
        QTest::addColumn<double>("stock");
        QTest::addColumn<int>("adds");
        QTest::addColumn<qint64>("quantity"); // 0: no line
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<bool>("tracked");
        // Below one whole unit nothing can be sold: the first add would need 1 of 0.5. The refusal
        // has its own wording here, without a figure, and no line is created.
        QTest::newRow("half a unit") << 0.5 << 1 << qint64(0) << QStringList{"Item is out of stock."} << true;
        // The server counts no stock of it: whatever figure it holds, there is no limit.
        QTest::newRow("untracked, half a unit") << 0.5 << 3 << qint64(3) << QStringList{} << false;
        QTest::newRow("untracked, two held") << 2.0 << 3 << qint64(3) << QStringList{} << false;
        // The first two adds reach the limit and the third would make 3 of 2.0, so it is refused
        // and the line stays at 2. The message prints the stock with one decimal.
        QTest::newRow("two in stock, three added")
            << 2.0 << 3 << qint64(2) << QStringList{"Only 2.0 items available in stock."} << true;
        // Quantities are whole while stock may be a fraction. One unit fits into 1.5, but a second
        // would make 2.
        QTest::newRow("fraction above one") << 1.5 << 2 << qint64(1) << QStringList{"Only 1.5 items available in stock."} << true;
        // A tracked product with a stock of zero or less is not limited, unlike one with 0.5: all
        // three adds go through.
        QTest::newRow("zero is not checked") << 0.0 << 3 << qint64(3) << QStringList{} << true;
        QTest::newRow("negative is not checked") << -3.0 << 3 << qint64(3) << QStringList{} << true;
        // The limit is inclusive: the third add makes 3 of 3.0 and is still accepted.
        QTest::newRow("exactly enough") << 3.0 << 3 << qint64(3) << QStringList{} << true;
    }
    void stockLimits()
    {
        QFETCH(double, stock);
        QFETCH(int, adds);
        QFETCH(qint64, quantity);
        QFETCH(QStringList, errors);
        QFETCH(bool, tracked);
        Fixture f;
        QSignalSpy spy(&f.cart, &CartProvider::changed);
        QStringList seen;
        Product p = product(1, QStringLiteral("100"), stock);
        p.stockTracked = tracked;
        for (int i = 0; i < adds; ++i)
            f.cart.addToCart(p, [&](const QString &m) { seen.append(m); });
        QCOMPARE(seen, errors);
        // An expected 0 stands for an empty cart, not for a line with quantity zero.
        QCOMPARE(quantities(f.cart), quantity ? QList<qint64>{quantity} : QList<qint64>{});
        // An accepted add gives one signal. For two in stock and three added, that is 3 - 1 = 2.
        QCOMPARE(spy.count(), adds - errors.size()); // refusals change and notify nothing
        f.cart.addToCart(p); // without a callback a refusal is silent
    }

    void linesAndPriceOverrides()
    {
        Fixture f;
        const Product a = product(1, QStringLiteral("100"));
        f.cart.addToCart(a);
        // The first argument is the line key, here the product id because the product has no
        // variation.
        f.cart.updateItemPrice(1, 90);
        QCOMPARE(f.cart.items().first().lineTotal, 90.0);
        // The override stays with its line when + is pressed.
        f.cart.addToCart(a);
        QCOMPARE(f.cart.items().first().unitPrice, 90.0);
        QCOMPARE(f.cart.items().first().lineTotal, 180.0);
        // And when the customer changes: the cashier's price, not the group's.
        f.cart.selectCustomer(Contact::walkIn(), Catalogue(QList<Product>{a}));
        QCOMPARE(f.cart.items().first().unitPrice, 90.0);
        // Removed and added again, the line is priced afresh.
        f.cart.removeFromCart(1);
        f.cart.addToCart(a);
        f.cart.addToCart(a);
        QCOMPARE(f.cart.items().first().unitPrice, 100.0);
        QCOMPARE(f.cart.items().first().lineTotal, 200.0);

        f.cart.addToCart(a);
        f.cart.updateItemPrice(1, 90);
        // From 3 units at 90, one fewer leaves 2 and a total of 2 x 90 = 180. The override has to
        // survive a decrease just as it survives an increase.
        f.cart.decreaseQuantity(1);
        QCOMPARE(f.cart.items().first().quantity, 2);
        QCOMPARE(f.cart.items().first().unitPrice, 90.0);
        QCOMPARE(f.cart.items().first().lineTotal, 180.0);

        // Variations of one product are lines of their own.
        f.cart.addToCart(product(7, QStringLiteral("50"), 10, 71));
        f.cart.addToCart(product(7, QStringLiteral("55"), 10, 72));
        // Product 1 plus the two variations of product 7. Were lines keyed by product id alone, 71
        // and 72 would have merged into one.
        QCOMPARE(f.cart.items().size(), 3);
        QCOMPARE(f.cart.items()[2].variationId, 72);
        QCOMPARE(f.cart.items()[2].productId, 7);
        QCOMPARE(f.cart.items()[2].unitShortName, QStringLiteral("pc"));

        QSignalSpy spy(&f.cart, &CartProvider::changed);
        // An unknown key is ignored without a signal, for a decrease as well as for a price
        // change.
        f.cart.decreaseQuantity(999);
        f.cart.updateItemPrice(999, 1);
        QCOMPARE(spy.count(), 0);
        f.cart.decreaseQuantity(71); // quantity 1: the line goes
        f.cart.removeFromCart(1);
        QCOMPARE(f.cart.items().size(), 1);
        QCOMPARE(f.cart.items().first().variationId, 72);
        f.cart.addToCart(product(7, QStringLiteral("55"), 10, 72)); // the index followed the removals
        QCOMPARE(quantities(f.cart), QList<qint64>{2});
        QCOMPARE(spy.count(), 3);
    }

    void discountedLineTotals_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("expected");
        // 10 % of 100 is 10, which leaves 90.
        QTest::newRow("percentage") << QStringLiteral("percentage") << 90.0;
        // The amount comes off the line once, not off each unit: 100 - 10 = 90, where a discount
        // per unit would give 80.
        QTest::newRow("fixed") << QStringLiteral("fixed") << 90.0;
        // An unknown discount type takes nothing off and raises no error.
        QTest::newRow("other") << QStringLiteral("bogus") << 100.0;
    }
    void discountedLineTotals()
    {
        QFETCH(QString, type);
        QFETCH(double, expected);
        // Only a resumed sale brings lines with a discount: 10 % or 10 off of 2 x 50.
        Fixture f;
        Sale parked;
        SaleItem line;
        line.productId = 3;
        line.quantity = 2;
        line.unitPrice = 40;
        line.lineTotal = 80;
        line.productName = QStringLiteral("x");
        line.discountType = type;
        line.discountAmount = 10;
        parked.products = {line};
        f.cart.resumeSale(parked);
        // The parked line came in with a stored total of 80. Changing the price makes the cart
        // work the total out again from 2 x 50 and the line's discount.
        f.cart.updateItemPrice(3, 50);
        QCOMPARE(f.cart.items().first().lineTotal, expected);
        QCOMPARE(f.cart.subtotal(), 100.0); // line discounts stay out of the subtotal
    }

    void totals_data()
    {
        QTest::addColumn<std::optional<QString>>("type");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("total");
        // The rows share one base: goods 200, tax 15 and shipping 5. Here 10 % of 200 is 20, so
        // the total is 200 - 20 + 15 + 5 = 200.
        QTest::newRow("percentage") << std::optional<QString>("percentage") << 10.0 << 20.0 << 200.0;
        QTest::newRow("fixed") << std::optional<QString>("fixed") << 10.0 << 10.0 << 210.0;
        // A missing type behaves like "fixed": 10 is taken as money, not as 10 % of 200, which
        // would be 20.
        QTest::newRow("no type is an amount") << std::optional<QString>() << 10.0 << 10.0 << 210.0;
        // Never below zero: the goods go for nothing, tax and shipping stay.
        QTest::newRow("fixed above subtotal") << std::optional<QString>("fixed") << 300.0 << 200.0 << 20.0;
        QTest::newRow("all of it") << std::optional<QString>("percentage") << 100.0 << 200.0 << 20.0;
        // 33.33 % of 200 is 66.66, and 200 - 66.66 + 20 = 153.34. The percentage applies to the
        // goods alone, not to tax or shipping.
        QTest::newRow("a third, to the kobo") << std::optional<QString>("percentage") << 33.33 << 66.66 << 153.34;
    }
    void totals()
    {
        QFETCH(std::optional<QString>, type);
        QFETCH(double, amount);
        QFETCH(double, discount);
        QFETCH(double, total);
        Fixture f;
        const Product p = product(1, QStringLiteral("100"));
        f.cart.addToCart(p);
        f.cart.addToCart(p);
        f.cart.setDiscount(type, amount);
        // The second argument is the tax as an amount of money, already worked out. The first is
        // the id of the rate and has no part in the total.
        f.cart.setTax(4, 15);
        f.cart.setShipping(QStringLiteral("to the door"), 5);
        QCOMPARE(f.cart.subtotal(), 200.0);
        QCOMPARE(f.cart.discountTotal(), discount);
        QCOMPARE(f.cart.total(), total);
    }

    // Parked for a customer of the Gold group, recalled, then sold to the walk-in customer:
    // the recall leaves no cart group behind, so choosing the customer reprices.
    void choosingACustomerAfterARecallReprices()
    {
        Contact gold = customer(5, "Gold", 2);
        Fixture f({Contact::walkIn(), gold});
        Product a = product(1, QStringLiteral("100"));
        a.groupPrices = {{2, 80.0}};
        const QList<Product> catalogue{a};
        // The customer is chosen before the product is added, so the line starts at the price of
        // group 2 instead of being repriced later.
        f.cart.selectCustomer(gold, catalogue);
        f.cart.addToCart(a);
        QCOMPARE(prices(f.cart), QList<double>{80});
        // Parking empties the cart and stores the sale. The box was empty before, so the sale is
        // found under key 0.
        test::await(f.cart.suspendSale());
        f.cart.resumeSale(*f.fx.box(BoxNames::suspendedSales).get<Sale>(0));
        QCOMPARE(prices(f.cart), QList<double>{80});
        // The walk-in customer has no group, so the line goes back to the sell price of 100. A
        // group 2 left on the cart by the recall would take precedence and hold it at 80.
        f.cart.selectCustomer(Contact::walkIn(), catalogue);
        QCOMPARE(prices(f.cart), QList<double>{100});
    }

    void repricing()
    {
        Contact gold = customer(5, "Gold", 2);
        Fixture f({Contact::walkIn(), gold});
        Product a = product(1, QStringLiteral("100"));
        a.groupPrices = {{2, 80.0}, {3, 70.0}};
        Product b = product(2, QStringLiteral("30"));
        const Product notListed = product(9, QStringLiteral("10"));
        Product duplicate = a;
        duplicate.sellPrice = QStringLiteral("999");
        duplicate.groupPrices.clear();
        const QList<Product> catalogue{a, b, duplicate}; // the first product of a line key wins
        f.cart.addToCart(a);
        f.cart.addToCart(a);
        f.cart.addToCart(b);
        f.cart.addToCart(notListed);
        // This line keeps its 12 throughout: the price was set by hand, and the product is not in
        // the catalogue that repricing looks into.
        f.cart.updateItemPrice(9, 12);

        QSignalSpy spy(&f.cart, &CartProvider::changed);
        f.cart.selectCustomer(gold, catalogue);
        // Three lines are gone through, yet listeners hear of it once, after a single change of
        // customer.
        QCOMPARE(spy.count(), 1);
        // Product 2 has no price for group 2 and stays at its sell price of 30.
        QCOMPARE(prices(f.cart), (QList<double>{80, 30, 12}));
        QCOMPARE(f.cart.items().first().lineTotal, 160.0);
        f.cart.addToCart(b); // adding prices for the customer's group too
        QCOMPARE(f.cart.items()[1].lineTotal, 60.0);

        f.cart.setPriceGroup(3, catalogue); // the cart's group comes before the customer's
        QCOMPARE(prices(f.cart), (QList<double>{70, 30, 12}));
        f.cart.setPriceGroup(std::nullopt, catalogue);
        QCOMPARE(prices(f.cart), (QList<double>{80, 30, 12}));
        f.cart.selectCustomer(Contact::walkIn(), catalogue);
        QCOMPARE(prices(f.cart), (QList<double>{100, 30, 12}));
        QCOMPARE(f.cart.items().first().lineTotal, 200.0);

        // A changed list is a new list: its prices are used, not those of the last one.
        QList<Product> updated = catalogue;
        // Writing to the copy detaches it from the shared list, so catalogue still holds 100 for
        // the last check below.
        updated[0].sellPrice = QStringLiteral("120");
        f.cart.selectCustomer(Contact::walkIn(), updated);
        QCOMPARE(prices(f.cart), (QList<double>{120, 30, 12}));
        f.cart.selectCustomer(Contact::walkIn(), catalogue);
        QCOMPARE(prices(f.cart), (QList<double>{100, 30, 12}));
    }

    void selectedCustomerFollowsTheList_data()
    {
        QTest::addColumn<QList<Contact>>("fresh");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<std::optional<qint64>>("group");
        // The walk-in customer is recognised by name without regard to case, and with other words
        // after it.
        const Contact walkInNamed = customer(40, "WALK-IN guest");
        // The match is by id, but the new record replaces the old one. That is why the group goes
        // from 2 to 7.
        QTest::newRow("same id, fresh record") << QList<Contact>{customer(3, "A"), customer(5, "Gold v2", 7)} << qint64(5)
                                               << std::optional<qint64>(7);
        QTest::newRow("gone: walk-in by name") << QList<Contact>{customer(3, "A"), walkInNamed} << qint64(40)
                                               << std::optional<qint64>();
        QTest::newRow("gone: id 1") << QList<Contact>{customer(3, "A"), customer(1, "Counter")} << qint64(1)
                                    << std::optional<qint64>();
        // Neither a walk-in name nor id 1 is on this list, so its first entry is taken.
        QTest::newRow("gone: first of list") << QList<Contact>{customer(3, "A"), customer(4, "B")} << qint64(3)
                                             << std::optional<qint64>();
        // With nothing to choose from there is still a selected customer, with id 1 and no group,
        // so callers do not face an absent one.
        QTest::newRow("empty list") << QList<Contact>{} << qint64(1) << std::optional<qint64>();
    }
    void selectedCustomerFollowsTheList()
    {
        QFETCH(QList<Contact>, fresh);
        QFETCH(qint64, expected);
        QFETCH(std::optional<qint64>, group);
        // Gold stands first in the list, yet the walk-in customer with id 1 is picked: being first
        // is the weaker claim.
        Fixture f({customer(5, "Gold", 2), Contact::walkIn()});
        QCOMPARE(f.cart.selectedCustomer().id, 1); // at construction: id 1
        // The cart has no lines yet, so an empty catalogue is enough; there is nothing to reprice.
        f.cart.selectCustomer(customer(5, "Gold", 2), {});
        QSignalSpy spy(&f.cart, &CartProvider::changed);
        f.customers.setCustomers(fresh);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(f.cart.selectedCustomer().id, expected);
        QCOMPARE(f.cart.selectedCustomer().sellingPriceGroupId, group);
    }

    void clearCartKeepsTheCommissionAgent()
    {
        Fixture f({Contact::walkIn(), customer(5, "Gold", 2)});
        f.cart.addToCart(product(1, QStringLiteral("100")));
        f.cart.selectCustomer(customer(5, "Gold", 2), {});
        f.cart.setDiscount(QStringLiteral("fixed"), 5);
        f.cart.setTax(2, 7.5);
        f.cart.setShipping(QStringLiteral("x"), 3);
        f.cart.setPriceGroup(4, {});
        f.cart.setServiceStaff(8);
        f.cart.setTypesOfService(9);
        f.cart.setCommissionAgentId(12);
        // Resets the lines, customer, discount, tax, shipping, cart price group, service staff and
        // type of service in one call. The commission agent is left alone and carries over to the
        // next sale.
        f.cart.clearCart();
        QVERIFY(f.cart.items().isEmpty());
        QCOMPARE(f.cart.selectedCustomer().id, 1);
        QCOMPARE(f.cart.discountType(), std::nullopt);
        QCOMPARE(f.cart.discountAmount(), 0.0);
        QCOMPARE(f.cart.taxRateId(), std::nullopt);
        QCOMPARE(f.cart.taxAmount(), 0.0);
        QCOMPARE(f.cart.shippingDetails(), std::nullopt);
        QCOMPARE(f.cart.shippingCharges(), 0.0);
        QCOMPARE(f.cart.priceGroupId(), std::nullopt);
        QCOMPARE(f.cart.serviceStaffId(), std::nullopt);
        QCOMPARE(f.cart.typesOfServiceId(), std::nullopt);
        QCOMPARE(f.cart.commissionAgentId(), 12);
        QCOMPARE(f.cart.total(), 0.0);
    }

    void suspendAndResumeThroughTheBox()
    {
        const Contact gold = customer(5, "Gold", 2);
        Fixture f({Contact::walkIn(), gold});
        Product a = product(1, QStringLiteral("100"));
        a.groupPrices = {{2, 80.0}};
        f.cart.selectCustomer(gold, {});
        f.cart.addToCart(a);
        f.cart.addToCart(a);
        f.cart.addToCart(product(7, QStringLiteral("50"), 10, 71));
        // A price set by hand that differs from the product's 50. It shows later whether the
        // recall uses stored prices or works them out again.
        f.cart.updateItemPrice(71, 45);
        f.cart.setDiscount(QStringLiteral("percentage"), 10);
        f.cart.setTax(3, 12.5);
        f.cart.setShipping(QStringLiteral("van"), 4);
        f.cart.setServiceStaff(8);
        f.cart.setTypesOfService(9);
        f.cart.setCommissionAgentId(12);
        // Copies are taken now because parking empties the cart; they are what the stored and the
        // resumed sale are compared with.
        const QList<SaleItem> lines = f.cart.items();
        const double total = f.cart.total();

        test::await(f.cart.suspendSale());
        QVERIFY(f.cart.items().isEmpty());
        QCOMPARE(f.cart.commissionAgentId(), 12);

        f.fx.reopen(); // read back from the file, not from memory
        // Fetched after the reopen, so the reads below go to the store as loaded again from disk.
        Box &box = f.fx.box(BoxNames::suspendedSales);
        QCOMPARE(box.keys(), QList<BoxKey>{0});
        const Sale parked = *box.get<Sale>(0);
        // The id comes from the generator handed to the cart, not from the box key.
        QCOMPARE(parked.localId, QStringLiteral("11111111-2222-4333-8444-555555555555"));
        QCOMPARE(parked.products, lines);
        QCOMPARE(parked.finalTotal, total);
        QCOMPARE(parked.transactionDate, f.now);
        QCOMPARE(parked.contactId, 5);
        QCOMPARE(parked.sellingPriceGroupId, 2); // no cart group: the customer's
        QCOMPARE(parked.typesOfServiceId, 9);
        QCOMPARE(parked.resWaiterId, 8);
        QCOMPARE(parked.taxRateId, 3);
        QCOMPARE(parked.discountType, QStringLiteral("percentage"));
        // The agent is not stored with a parked sale, although 12 was set when it was parked.
        QCOMPARE(parked.commissionAgentId, std::nullopt);
        QVERIFY(parked.payments.isEmpty());

        // Differs from the 12 in force at parking, so the check for 13 below shows that a recall
        // leaves the current agent in place.
        f.cart.setCommissionAgentId(13);
        // The name changes while the id stays. The recall therefore has to look the customer up by
        // id in the current list to come back with the new name.
        f.customers.setCustomers({Contact::walkIn(), customer(5, "Gold renamed", 2)});
        // Opened after the list was replaced, since that also sends a snapshot while a window is
        // open. The count below then covers the recall alone.
        f.display.windowOpen = true;
        QSignalSpy spy(&f.cart, &CartProvider::changed);
        f.cart.resumeSale(parked);
        QCOMPARE(spy.count(), 1); // the display never sees the emptied cart in between
        QCOMPARE(f.display.snapshots.size(), size_t(1));
        QCOMPARE(f.display.snapshots.back()["items"].size(), size_t(2));
        QCOMPARE(f.cart.items(), lines); // stored prices, no re-pricing (the 45 stays)
        QCOMPARE(f.cart.total(), total);
        QCOMPARE(f.cart.selectedCustomer().name, QStringLiteral("Gold renamed"));
        // The customer's own group came back with her, not as a cart choice that would outlive her.
        QCOMPARE(f.cart.priceGroupId(), std::nullopt);
        QCOMPARE(f.cart.serviceStaffId(), 8);
        QCOMPARE(f.cart.typesOfServiceId(), 9);
        QCOMPARE(f.cart.shippingDetails(), QStringLiteral("van"));
        QCOMPARE(f.cart.commissionAgentId(), 13);
        f.cart.addToCart(a); // the resumed lines are indexed
        QCOMPARE(quantities(f.cart), (QList<qint64>{3, 1}));

        // A customer no longer listed falls back to the walk-in customer.
        f.customers.setCustomers({Contact::walkIn()});
        f.cart.resumeSale(parked);
        QCOMPARE(f.cart.selectedCustomer().id, 1);
    }

    void suspendingNothingOrFailing()
    {
        Fixture f;
        // Parking an empty cart writes no entry and is not an error.
        test::await(f.cart.suspendSale());
        QCOMPARE(f.fx.box(BoxNames::suspendedSales).length(), 0);

        f.cart.addToCart(product(1, QStringLiteral("100")));
        // Closing the box makes the write fail. The error has to come out through the awaited
        // task, and the cart may be emptied only once the sale is stored, or the goods would be
        // lost.
        f.fx.store().closeBox(BoxNames::suspendedSales);
        QVERIFY_THROWS_EXCEPTION(AppError, test::await(f.cart.suspendSale()));
        QCOMPARE(f.cart.items().size(), 1); // kept for another try
    }

    void mirrorsOnlyWhileAWindowIsHeld()
    {
        Fixture f;
        const Product p = product(1, QStringLiteral("75"));
        f.cart.addToCart(p);
        // With no window open, neither a cart change nor new business details send anything.
        f.business.setDetails(BusinessDetails());
        QVERIFY(f.display.snapshots.empty());

        f.display.windowOpen = true;
        f.cart.addToCart(p);
        QCOMPARE(f.display.snapshots.size(), size_t(1));
        // Comparing the dumped text fixes the order of the keys and the two-decimal strings as
        // well as the values: 2 x 75.00 gives "150.00".
        QCOMPARE(QByteArray::fromStdString(f.display.snapshots.back().dump()),
                 QByteArray(R"({"items":[{"product_name":"Item 1","variation":null,"quantity":2,"unit_price":"75.00",)"
                            R"("subtotal":"150.00"}],"subtotal":"150.00","discount":"0.00","tax":"0.00",)"
                            R"("total":"150.00","balance":"0.00"})"));
        f.business.setDetails(std::nullopt); // passed on, with a snapshot
        QCOMPARE(f.display.snapshots.size(), size_t(2));
        // A new customer list is a change of the cart too, so it sends a third snapshot.
        f.customers.setCustomers({});
        QCOMPARE(f.display.snapshots.size(), size_t(3));

        f.display.windowOpen = false;
        // After the window closes the count stays at 3, though clearing changes the cart.
        f.cart.clearCart();
        QCOMPARE(f.display.snapshots.size(), size_t(3));
    }

    // Opened while the cart has lines, the display shows them at once, not at the next change.
    void launchSendsTheCartAsItIs()
    {
        Fixture f;
        Product p;
        p.id = 7;
        p.name = QStringLiteral("Soap");
        p.sellPrice = QStringLiteral("150.00");
        p.currentStock = 10;
        f.cart.addToCart(p);
        QVERIFY(f.display.snapshots.empty());
        // The test does not set windowOpen itself; the launch has to bring the first snapshot. It
        // must be out by the time the awaited call returns.
        test::await(f.mirror.launchCustomerDisplay());
        QCOMPARE(f.display.snapshots.size(), size_t(1));
        QCOMPARE(f.display.snapshots.back()["items"].size(), size_t(1));
        QCOMPARE(f.display.snapshots.back()["total"].get<std::string>(), std::string("150.00"));
    }

    void currencyAndLaunchMap()
    {
        Fixture f;
        QCOMPARE(f.cart.currency(), QStringLiteral("₦"));
        // No business details have been set yet, so the launch map is filled with the built-in
        // name, currency and separators and an empty image list.
        test::await(f.mirror.launchCustomerDisplay());
        QCOMPARE(QByteArray::fromStdString(f.display.launches.back().dump()),
                 QByteArray(R"({"business_name":"BRIMTEL","currency":"₦","carousel_images":[],"thousand_separator":",","decimal_separator":"."})"));

        BusinessDetails details;
        details.name = QStringLiteral("Ada Stores");
        details.currencySymbol = QStringLiteral("$");
        details.carouselImages = {QStringLiteral("a.png"), QStringLiteral("b.jpg")};
        QSignalSpy spy(&f.cart, &CartProvider::changed);
        f.business.setDetails(details);
        // The cart hands out the currency, so new business details count as a change of the cart
        // and are signalled once.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(f.cart.currency(), QStringLiteral("$"));
        // The map is built at each launch from the details in force then. The separators were not
        // set here and keep their defaults.
        test::await(f.mirror.launchCustomerDisplay());
        QCOMPARE(QByteArray::fromStdString(f.display.launches.back().dump()),
                 QByteArray(R"({"business_name":"Ada Stores","currency":"$","carousel_images":["a.png","b.jpg"],"thousand_separator":",","decimal_separator":"."})"));
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestCartProvider)
#include "tst_cartprovider.moc"
