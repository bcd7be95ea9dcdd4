/*
 * Runs one CartPanelViewModel over a logged-in terminal and a simulated back office, and checks
 * that what is typed in the panel's dialogs ends up in CartProvider or is refused with a notice.
 * The simulator, the terminal and the view model are built once in initTestCase() and shared by
 * all tests. Between tests init() empties the cart, removes faults, dismisses the notice and
 * restores connectivity, but it does not log in again or reload the lists. Tests that change other
 * state therefore put it back themselves, and the one that logs out stands last.
 */
#include "pos/cartpanelviewmodel.h"
#include "customers/customerservice.h"
#include "notices/noticecenter.h"
#include "products/productservice.h"
#include "reference/referencedataservice.h"
#include "reference/taxservice.h"
#include "sales/cartprovider.h"
#include "shell/appservices.h"
#include "support/backofficesim.h"
#include "support/coro.h"
#include "support/terminalfixture.h"

#include <QSignalSpy>
#include <QtTest>

using test::TerminalFixture;

// The cart panel against the demo shop: the tax dialog's first option and the rate worked out
// once, discount and shipping texts that are not numbers, the price override that stays open,
// the plus of a product no longer held, the reference drop-downs, the customer filter, the
// refusals of a user without the rights, and quick add customer (success, refusal, error).
class TestCartPanelViewModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackOfficeSim> m_sim;
    // Talks to m_sim and owns the services that m_vm points to, so it has to go after m_vm and
    // before m_sim.
    std::unique_ptr<TerminalFixture> m_t;
    std::unique_ptr<CartPanelViewModel> m_vm;

    AppServices &services() const { return m_t->services(); }
    CartProvider &cart() const { return *services().cart(); }
    CartPanelViewModel &vm() const { return *m_vm; }

    // A product built by hand and not held by the product service. The same id gives the same cart
    // line, which the tests use to raise a quantity by adding again.
    static Product priced(qint64 id, double price, double stock = 100)
    {
        Product p;
        p.id = id;
        p.name = QStringLiteral("Item %1").arg(id);
        p.sku = QStringLiteral("it-%1").arg(id);
        // Four decimals, since the sell price is kept as text.
        p.sellPrice = QString::number(price, 'f', 4);
        p.currentStock = stock;
        return p;
    }
    // Option number in the tax dialog, not a list position: option 0 is "No Tax", so the first tax
    // is 1. Gives -1 for an unknown name; subtract 1 to index taxes().
    int taxIndex(const QString &name) const
    {
        const QList<Tax> taxes = services().taxes()->taxes();
        for (int i = 0; i < taxes.size(); ++i)
            if (taxes.at(i).name == name)
                return i + 1;
        return -1;
    }
    // "Custom" comes after the taxes. With two taxes the options are 0 none, 1 and 2 the taxes,
    // and 3 custom.
    int customOption() const { return int(services().taxes()->taxes().size()) + 1; }

private slots:
    void initTestCase()
    {
        m_sim = std::make_unique<BackOfficeSim>();
        QVERIFY(m_sim->isRunning());
        m_t = std::make_unique<TerminalFixture>(TerminalFixture::Options{
            .baseUrl = m_sim->baseUrl().toString(),
            .clientId = BackOfficeSim::clientId(),
            .clientSecret = BackOfficeSim::clientSecret(),
            .fakeConnectivity = true,
        });
        QVERIFY(m_t->start());
        // Has to come before the fetches below, which ask the server as this user.
        QVERIFY(m_t->loginAndPrepare(BackOfficeSim::admin().username, BackOfficeSim::admin().password));
        // Each fetch is awaited, so the lists are complete before the first test. The tests read
        // taxes, customers and products from the services and do not load them again.
        test::await(services().taxes()->fetchTaxes());
        test::await(services().customers()->fetchCustomers());
        test::await(services().products()->getProducts());
        // Several tests look up "VAT" and use its index without checking, so its absence is caught
        // here.
        QVERIFY(taxIndex(QStringLiteral("VAT")) > 0);
        m_vm = std::make_unique<CartPanelViewModel>();
        m_vm->setServices(&services());
    }
    // Runs before every data row too, so a row never starts with the previous row's tax, discount
    // or notice.
    void init()
    {
        cart().clearCart();
        m_sim->clearFaults();
        services().notices()->dismiss();
        m_t->connectivity->setReachable(true);
    }
    // Explicit order, users before what they use: the view model, then the terminal with its
    // services, then the simulator.
    void cleanupTestCase()
    {
        m_vm.reset();
        m_t.reset();
        m_sim.reset();
    }

    void emptyCart()
    {
        QVERIFY(vm().isEmpty());
        QCOMPARE(vm().itemsText(), QStringLiteral("Items: 0"));
        QCOMPARE(vm().totalText(), QStringLiteral("Total: ₦ 0.00"));
    }

    void taxInitialOption_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("taxName"); // "" no id, "?" an id none of the taxes has
        QTest::addColumn<QString>("option");  // "none", "custom" or the tax's name
        QTest::addColumn<QString>("customText");
        QTest::newRow("nothing") << 0.0 << "" << "none" << "";
        // The amount decides first: with 0.0 the dialog opens on "No Tax" even if a tax id is set.
        QTest::newRow("an id but no amount") << 0.0 << "VAT" << "none" << "";
        QTest::newRow("amount without id") << 12.5 << "" << "custom" << "12.50";
        QTest::newRow("a held tax") << 15.0 << "VAT" << "VAT" << "";
        // An amount whose tax has disappeared from the list is still shown, as a custom figure, so
        // the cashier does not lose sight of it.
        QTest::newRow("an id not held") << 9.0 << "?" << "custom" << "9.00";
    }
    void taxInitialOption()
    {
        QFETCH(double, amount);
        QFETCH(QString, taxName);
        QFETCH(QString, option);
        std::optional<qint64> id;
        // Stands for a tax that is no longer in the list; it must not equal the id of a tax the
        // simulator serves.
        if (taxName == QLatin1String("?"))
            id = 987654;
        else if (!taxName.isEmpty())
            id = services().taxes()->taxes().at(taxIndex(taxName) - 1).id;
        // Written straight to the cart, past the dialog, so that the view model has to work out
        // the option from the id and amount alone.
        cart().setTax(id, amount);
        const int expected = option == QLatin1String("none") ? 0
            : option == QLatin1String("custom")              ? customOption()
                                                             : taxIndex(option);
        QCOMPARE(vm().initialTaxOption(), expected);
        QTEST(vm().initialCustomTaxText(), "customText");
    }

    void aRateTaxFollowsTheCart()
    {
        // Added twice on purpose: the two merge into one line of quantity 2, giving a subtotal of
        // 200.
        cart().addToCart(priced(1, 100));
        cart().addToCart(priced(1, 100));
        QCOMPARE(cart().subtotal(), 200.0);
        const QVariantList options = vm().taxOptions();
        QCOMPARE(options.first().toMap().value(QStringLiteral("name")).toString(), QStringLiteral("No Tax"));
        QCOMPARE(options.last().toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Custom"));
        QCOMPARE(options.at(taxIndex(QStringLiteral("VAT"))).toMap().value(QStringLiteral("rateText")).toString(),
                 QStringLiteral("7.5%"));
        vm().applyTax(taxIndex(QStringLiteral("VAT")), QString());
        // 7.5 % of 200. The id is kept with the amount, which is what lets the cart work the tax
        // out again later.
        QCOMPARE(cart().taxAmount(), 15.0);
        QVERIFY(cart().taxRateId().has_value());
        // Worked again on every change, on the amount after the discount.
        cart().addToCart(priced(1, 100));
        // Three items now: 7.5 % of 300. No second applyTax() was needed.
        QCOMPARE(cart().taxAmount(), 22.5);
        cart().setDiscount(QStringLiteral("percentage"), 33.33);
        // 200.01 x 0.075 is 15.00075, rounded to 15.00.
        QCOMPARE(cart().taxAmount(), 15.0); // 7.5 % of 300 - 99.99
        QCOMPARE(vm().taxText(), QStringLiteral("₦ 15.00"));
        // Without the discount the tax returns to 22.5, the figure the refusal below must leave
        // alone.
        cart().setDiscount(std::nullopt, 0);

        // Letters are refused with a message; the tax chosen before stays.
        QVERIFY(!vm().applyTax(customOption(), QStringLiteral("abc")));
        QCOMPARE(services().notices()->text(), QStringLiteral("\"abc\" is not an amount."));
        QCOMPARE(cart().taxAmount(), 22.5);
        QVERIFY(vm().applyTax(customOption(), QStringLiteral("4.25")));
        // A custom amount is a fixed figure: the tax id is dropped, so there is no rate left to
        // apply.
        QVERIFY(!cart().taxRateId());
        QCOMPARE(cart().taxAmount(), 4.25);
        vm().clearTax();
        QCOMPARE(cart().taxAmount(), 0.0);
    }

    // Fixed discount, percentage, shipping: the one amount reader, letters refused with a
    // message and the figure kept as it was.
    void typedAmounts_data()
    {
        // Empty text is accepted and means 0; a refusal is a different result and leaves the old
        // figure standing.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << "" << true << 0.0;
        QTest::newRow("blanks around") << " 12.5 " << true << 12.5;
        QTest::newRow("thousands") << "1,500" << true << 1500.0;
        QTest::newRow("letters") << "ten" << false << 0.0;
        // Many number parsers read "nan" as a valid double, and it would then spread through every
        // total it is added to; hence a row of its own.
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("a sign") << "-3" << false << 0.0;
        QTest::newRow("two marks") << "1.2.3" << false << 0.0;
    }
    void typedAmounts()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(double, value);
        // Gives the cart a subtotal of 5000, so the discounts have something to apply to.
        cart().addToCart(priced(1, 5000));
        for (const QString type : {QStringLiteral("fixed"), QStringLiteral("percentage")}) {
            // A known figure to fall back on: after a refusal the cart must still say fixed 7,
            // also when a percentage was typed.
            cart().setDiscount(QStringLiteral("fixed"), 7);
            // Replaces the notice left by the previous pass, so the red refusal of the fixed pass
            // is not what the percentage pass reads.
            services().notices()->show(QStringLiteral("before"));
            QCOMPARE(vm().applyDiscount(type, text), accepted);
            QCOMPARE(cart().discountType(), std::optional<QString>(accepted ? type : QStringLiteral("fixed")));
            QCOMPARE(cart().discountAmount(), accepted ? value : 7.0);
            if (!accepted)
                QCOMPARE(services().notices()->kind(), NoticeCenter::Red);
        }
        cart().setShipping(QStringLiteral("Van"), 9);
        // The charge and the details are taken or refused together: an accepted text replaces
        // "Van" with empty details, a refused one keeps both "Van" and 9.
        QCOMPARE(vm().applyShipping(text, QString()), accepted);
        QCOMPARE(cart().shippingCharges(), accepted ? value : 9.0);
        QCOMPARE(cart().shippingDetails(), std::optional<QString>(accepted ? QString() : QStringLiteral("Van")));
    }

    void dialogPrefills()
    {
        // The cart has no discount type at this point; the dialog opens on "fixed" and leaves the
        // value blank instead of showing 0.00.
        QCOMPARE(vm().discountType(), QStringLiteral("fixed"));
        QCOMPARE(vm().discountValueText(), QString());
        // A percentage above 100 is taken as typed and comes back unchanged in the dialog.
        vm().applyDiscount(QStringLiteral("percentage"), QStringLiteral("150"));
        QCOMPARE(vm().discountType(), QStringLiteral("percentage"));
        QCOMPARE(vm().discountValueText(), QStringLiteral("150.00"));
        vm().clearDiscount();
        QVERIFY(!cart().discountType());
        vm().applyShipping(QStringLiteral("5"), QStringLiteral("Express"));
        QCOMPARE(vm().shippingChargesText(), QStringLiteral("5.00"));
        QCOMPARE(vm().shippingDetailsText(), QStringLiteral("Express"));
        vm().clearShipping();
        QVERIFY(!cart().shippingDetails());
        // Blank again after clearing, not "0.00", so the cashier can type without deleting
        // anything.
        QCOMPARE(vm().shippingChargesText(), QString());
    }

    void priceOverride()
    {
        cart().addToCart(priced(1, 100));
        QCOMPARE(vm().unitPriceText(1), QStringLiteral("100.00"));
        QVERIFY(!vm().applyPrice(1, QStringLiteral("ninety")));
        QCOMPARE(services().notices()->text(), QStringLiteral("\"ninety\" is not an amount."));
        // The refused text must not touch the line: it keeps the product's own price of 100.
        QCOMPARE(cart().items().first().unitPrice, 100.0);
        QVERIFY(vm().applyPrice(1, QStringLiteral("90")));
        QCOMPARE(cart().items().first().unitPrice, 90.0);
        QCOMPARE(vm().lines().first().toMap().value(QStringLiteral("priceText")).toString(), QStringLiteral("@ ₦ 90.00"));
        // Grouped as the screens show amounts, and kept when + is pressed.
        QVERIFY(vm().applyPrice(1, QStringLiteral("2,499.99")));
        // The product still carries its list price of 100. Merging it into the line raises the
        // quantity but must not bring that price back: 2 x 2,499.99 = 4,999.98.
        cart().addToCart(priced(1, 100));
        QCOMPARE(cart().items().first().unitPrice, 2499.99);
        QCOMPARE(cart().items().first().lineTotal, 4999.98);
    }

    void linesPlusAndMinus()
    {
        const QList<Product> held = services().products()->products().toList();
        QVERIFY(!held.isEmpty());
        // Taken from the service's list, because plus looks the product up there before adding it
        // again.
        cart().addToCart(held.first());
        const qint64 key = held.first().lineKey();
        vm().increase(key);
        QCOMPARE(cart().items().first().quantity, 2);
        vm().decrease(key);
        // From 2 to 1 to 0: a line that reaches zero is removed, not kept with a quantity of 0.
        vm().decrease(key);
        QVERIFY(cart().isEmpty());

        // A line whose product the service no longer holds: plus does nothing, quietly.
        cart().addToCart(priced(99999999, 10));
        // This product has no variation set, and its id serves as the line key.
        vm().increase(99999999);
        QCOMPARE(cart().items().first().quantity, 1);
        QVERIFY(!services().notices()->isVisible());
        // Removing needs only the key, so a line can be taken out even when its product can no
        // longer be found.
        vm().remove(99999999);
        QVERIFY(cart().isEmpty());
    }

    void referenceLists()
    {
        QStringList labels;
        for (const QVariant &l : vm().referenceLists())
            labels.append(l.toMap().value(QStringLiteral("label")).toString());
        // The order is part of the check: the staff list is read by its position, 2, below.
        QCOMPARE(labels, (QStringList{"Price Group", "Service Type", "Service Staff", "Agent"}));

        const QVariantMap staff = vm().referenceLists().at(2).toMap();
        // Entry 0 is a prompt and no choice, so entry n stands for item n - 1 of the reference
        // list.
        QCOMPARE(staff.value(QStringLiteral("entries")).toStringList().first(), QStringLiteral("Select a Service Staff"));
        QCOMPARE(staff.value(QStringLiteral("currentIndex")).toInt(), 0);
        vm().setReference(QStringLiteral("serviceStaff"), 1);
        // Entry 1 selects the first member of staff, and the cart stores the id, not the index.
        QCOMPARE(cart().serviceStaffId(), services().reference()->serviceStaff().first().id);
        QCOMPARE(vm().referenceLists().at(2).toMap().value(QStringLiteral("currentIndex")).toInt(), 1);
        // Choosing the prompt again clears the id.
        vm().setReference(QStringLiteral("serviceStaff"), 0);
        QVERIFY(!cart().serviceStaffId());
        vm().setReference(QStringLiteral("agent"), 1);
        QCOMPARE(cart().commissionAgentId(), services().reference()->commissionAgents().first().id);
        vm().setReference(QStringLiteral("agent"), 0);
    }

    void customerFilterKeepsOrder()
    {
        const QList<Contact> all = services().customers()->customers();
        // No filter is set yet, so every contact is listed.
        QCOMPARE(vm().customers().size(), all.size());
        // The walk-in customer first, under its one name whatever the server calls it.
        QCOMPARE(all.first().id, Contact::walkIn().id);
        QCOMPARE(vm().customers().first().toMap().value(QStringLiteral("name")).toString(), Contact::walkIn().name);
        QCOMPARE(vm().selectedCustomerName(), Contact::walkIn().name);
        // Three letters from inside the fourth name, in capitals: "Ngozi" would give "GOZ". This
        // shows that the filter finds text in the middle of a name and ignores case. The list must
        // hold at least four contacts.
        const QString part = all.at(3).name.mid(1, 3).toUpper();
        vm().setCustomerFilter(part);
        QStringList expected;
        for (const Contact &c : all)
            if (c.name.contains(part, Qt::CaseInsensitive))
                expected.append(c.name);
        QStringList shown;
        for (const QVariant &c : vm().customers())
            shown.append(c.toMap().value(QStringLiteral("name")).toString());
        QCOMPARE(shown, expected);
        // The view model is shared, so a filter left here would shorten the list for later tests.
        vm().setCustomerFilter(QString());

        // Selecting goes by id, so it does not depend on the row order or on the filter.
        vm().selectCustomer(all.at(3).id);
        QCOMPARE(vm().selectedCustomerId(), all.at(3).id);
        QCOMPARE(vm().selectedCustomerName(), all.at(3).name);
        vm().selectCustomer(Contact::walkIn().id);
    }

    void quickAddCustomer()
    {
        // One spy for the whole test: its count must reach 1 with the success and stay there
        // through both failures.
        QSignalSpy added(&vm(), &CartPanelViewModel::customerAdded);
        vm().addCustomer(QStringLiteral("   "), {}, {}, {});
        // addingCustomer() is true while a request is under way, so false here means that the
        // blank name was stopped before anything was sent.
        QVERIFY(!vm().addingCustomer());
        // No phone: the server would refuse it, so the cashier is told at once.
        vm().addCustomer(QStringLiteral("Ngozi Bello"), QStringLiteral("  "), {}, {});
        QVERIFY(!vm().addingCustomer());
        QCOMPARE(services().notices()->text(), QStringLiteral("Please enter the customer's phone number"));

        // A credit limit that is not an amount is refused, not read as none.
        vm().addCustomer(QStringLiteral("Ngozi Bello"), QStringLiteral("0803"), {}, QStringLiteral("abc"));
        QVERIFY(!vm().addingCustomer());
        QCOMPARE(services().notices()->text(), QStringLiteral("\"abc\" is not an amount."));

        // The surrounding blanks are trimmed, as the selected name below shows, and the limit is
        // read with its thousands mark.
        vm().addCustomer(QStringLiteral(" Ngozi Bello "), QStringLiteral(" 0803 "), QString(), QStringLiteral("50,000"));
        QVERIFY(added.wait(10000));
        // The new customer is selected for the current cart without a further step.
        QCOMPARE(cart().selectedCustomer().name, QStringLiteral("Ngozi Bello"));
        QVERIFY(cart().selectedCustomer().id > 1);

        // Refused by the server, or no answer: nothing is selected and the dialog stays.
        for (int status : {422, 500}) {
            // Limited to POST, so reading the contact list from the same address keeps working. A
            // refusal (422) and a server error (500) must end the same way for the cashier.
            m_sim->injectFault(BackOfficeSim::Fault::status(QStringLiteral("/connector/api/contactapi"), status)
                                   .forMethod("POST"));
            vm().addCustomer(QStringLiteral("Refused %1").arg(status), QStringLiteral("0803"), {}, {});
            // Already true when addCustomer() returns; the answer arrives later through the event
            // loop, hence the polling below.
            QVERIFY(vm().addingCustomer());
            QTRY_VERIFY_WITH_TIMEOUT(!vm().addingCustomer(), 10000);
            QCOMPARE(services().notices()->text(), QStringLiteral("The customer could not be added. Check the connection and try again."));
            QCOMPARE(added.size(), 1);
            // The customer added before stays selected; a failed attempt must not fall back to the
            // walk-in customer.
            QCOMPARE(cart().selectedCustomer().name, QStringLiteral("Ngozi Bello"));
            m_sim->clearFaults();
        }
    }

    // Keep this as the last test: Qt Test runs the slots in the order they are declared, and
    // init() does not log in again after the logout here.
    void refusalsWithoutRights()
    {
        // The admin may do both.
        QVERIFY(vm().mayDiscount());
        QVERIFY(vm().mayOverridePrice());
        // A granted right is silent; the notices below come from the refusals themselves.
        QVERIFY(!services().notices()->isVisible());
        services().auth()->logout();
        // mayDiscount() and mayOverridePrice() both answer and tell: a refusal shows its own
        // notice, so the caller needs to add none.
        QVERIFY(!vm().mayDiscount());
        QCOMPARE(services().notices()->text(), QStringLiteral("You do not have permission to apply discounts."));
        QCOMPARE(services().notices()->kind(), NoticeCenter::Red);
        QVERIFY(!vm().mayOverridePrice());
        QCOMPARE(services().notices()->text(), QStringLiteral("Access Denied: Price override not allowed"));
        // Nor a price group, which reprices as an override does.
        vm().setReference(QStringLiteral("priceGroup"), 1);
        QCOMPARE(services().notices()->text(), QStringLiteral("Access Denied: Price group not allowed"));
        // The refusal has to stop the change as well as report it, so the cart must have no price
        // group afterwards.
        QVERIFY(!cart().priceGroupId());
    }
};

BRIMTEL_REGISTER_TEST(TestCartPanelViewModel)
#include "tst_cartpanelviewmodel.moc"
