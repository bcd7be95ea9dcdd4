/*
 * Tests the selling screen's view model without a window, against real services that are kept
 * offline. Each test stores its products with hold, which also makes the product service read them
 * again, then builds a PosViewModel on those services and reads back its rows, chips and texts.
 * Presses are checked in the cart and the notices. The fixture is made anew before each test and
 * dropped after it, so no product, cart line or notice carries over.
 */
#include "pos/posviewmodel.h"
#include "notices/noticecenter.h"
#include "products/localproductservice.h"
#include "products/productservice.h"
#include "sales/cartprovider.h"
#include "shell/appservices.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "support/coro.h"
#include "support/scriptedserver.h"
#include "support/terminalfixture.h"

#include <QtTest>

using test::TerminalFixture;

// The selling screen's catalogue: search and both filters together, the chips, the card texts
// and stock pill, and what pressing a card does to the cart.
class TestPosViewModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TerminalFixture> m_t;

    // Valid only between init and cleanup, as the fixture owns the services.
    AppServices &services() const { return m_t->services(); }

    // Builds a product with a fixed price of 100 and names derived from the ids, so category 2 is
    // called "Category 2". Without an id the category or brand name stays unset as well.
    static Product product(qint64 id, const QString &name, const QString &sku, double stock,
                           std::optional<qint64> category = {}, std::optional<qint64> brand = {})
    {
        Product p;
        p.id = id;
        p.name = name;
        p.sku = sku;
        p.currentStock = stock;
        p.sellPrice = QStringLiteral("100.0000");
        p.categoryId = category;
        if (category)
            p.categoryName = QStringLiteral("Category %1").arg(*category);
        p.brandId = brand;
        if (brand)
            p.brandName = QStringLiteral("Brand %1").arg(*brand);
        return p;
    }
    // Puts the products where ProductService reads them from while offline.
    void hold(const QList<Product> &products)
    {
        // The order matters: the products are stored first, and the awaited call then makes the
        // service take the new list. A list held later replaces the earlier one.
        services().localProducts()->saveProducts(products);
        test::await(services().products()->getProducts(true));
    }
    void holdShop()
    {
        // The four products overlap on purpose. "abc" is in the name of the first and inside the
        // SKU of the second, category 2 holds products 2 and 3, and brand 8 holds 3 and 4. A
        // category and a brand together therefore give a result that neither gives alone.
        hold({
            product(1, QStringLiteral("Abc Soap"), QStringLiteral("SP-1"), 10, 1, 7),
            product(2, QStringLiteral("Peak Milk"), QStringLiteral("xabc1"), 10, 2, 7),
            product(3, QStringLiteral("Milo Tin"), QStringLiteral("ML-400"), 10, 2, 8),
            product(4, QStringLiteral("Golden Penny"), QStringLiteral("gp-1"), 0, 1, 8),
        });
    }
    // The view model keeps using the fixture's services, so it must go before cleanup drops them.
    // The tests hold it in a local variable, which sees to that.
    std::unique_ptr<PosViewModel> makeViewModel()
    {
        auto vm = std::make_unique<PosViewModel>();
        vm->setServices(&services());
        return vm;
    }
    // Lists the names in row order, so a comparison checks the order of the cards as well as the
    // selection.
    static QStringList names(PosViewModel &vm)
    {
        QStringList out;
        PosProductModel &m = *vm.products();
        for (int i = 0; i < m.rowCount(); ++i)
            out.append(m.data(m.index(i), PosProductModel::NameRole).toString());
        return out;
    }
    static QStringList chipNames(const QVariantList &chips)
    {
        QStringList out;
        for (const QVariant &c : chips)
            out.append(c.toMap().value(QStringLiteral("name")).toString());
        return out;
    }

private slots:
    void init()
    {
        m_t = std::make_unique<TerminalFixture>(TerminalFixture::Options{
            .baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(ScriptedServer::closedPort()),
            .clientId = QStringLiteral("3"),
            .clientSecret = QStringLiteral("secret"),
            .fakeConnectivity = true,
        });
        // Set before start, so the services never see a reachable server. The closed port in the
        // options makes a request fail even if one were tried.
        m_t->connectivity->setReachable(false);
        QVERIFY(m_t->start());
    }
    void cleanup() { m_t.reset(); }

    void stockPillAndPrice_data()
    {
        // The text shows the rounded stock, but the state follows the exact figure. 0.4 reads
        // "Stock: 0" and is still low because it is above 0, and 5.5 reads "Stock: 6" and is no
        // longer low because it is above 5.
        QTest::addColumn<double>("stock");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        QTest::newRow("0 is out") << 0.0 << "OUT OF STOCK" << int(PosProductModel::OutOfStock);
        QTest::newRow("negative is out") << -3.0 << "OUT OF STOCK" << int(PosProductModel::OutOfStock);
        QTest::newRow("0.4 rounds to 0 but is low") << 0.4 << "Stock: 0" << int(PosProductModel::LowStock);
        QTest::newRow("5 is low") << 5.0 << "Stock: 5" << int(PosProductModel::LowStock);
        QTest::newRow("2.5 rounds half up") << 2.5 << "Stock: 3" << int(PosProductModel::LowStock);
        QTest::newRow("5.5 shows 6 in dark") << 5.5 << "Stock: 6" << int(PosProductModel::InStock);
        QTest::newRow("12") << 12.0 << "Stock: 12" << int(PosProductModel::InStock);
    }
    void stockPillAndPrice()
    {
        QFETCH(double, stock);
        QTEST(PosProductModel::stockText(stock), "text");
        QTEST(int(PosProductModel::stockState(stock)), "state");
        // Stock the server does not count: no figure, never out.
        Product untracked = product(1, QStringLiteral("a"), {}, stock);
        // Checked for every row, so even a stock of 0 or -3 gives an empty text and counts as in
        // stock once tracking is off.
        untracked.stockTracked = false;
        QCOMPARE(PosProductModel::stockText(untracked), QString());
        QCOMPARE(int(PosProductModel::stockState(untracked)), int(PosProductModel::InStock));
    }

    // The card shows the selling price as money in the business's format, not the stored text.
    void priceTextAsMoney()
    {
        Product p = product(1, QStringLiteral("a"), {}, 1);
        p.sellPrice = QStringLiteral("2500.0000");
        p.groupPrices.insert(1, 90); // a price group never shows on the card
        QCOMPARE(PosProductModel::priceText(p, MoneyFormat()), QStringLiteral("₦ 2,500.00"));
        p.sellPrice = QStringLiteral("591.2500");
        // The arguments are the symbol, the thousands separator and the decimal separator. The
        // stored 591.2500 thus becomes 591,25 with two decimals.
        QCOMPARE(PosProductModel::priceText(p, MoneyFormat(QStringLiteral("$"), QStringLiteral("."), QStringLiteral(","))),
                 QStringLiteral("$ 591,25"));
        // A product without a price shows zero as money and not an empty text.
        p.sellPrice.reset();
        QCOMPARE(PosProductModel::priceText(p, MoneyFormat()), QStringLiteral("₦ 0.00"));
    }

    void searchAndFilters()
    {
        holdShop();
        auto vm = makeViewModel();
        QVERIFY(vm->hasProducts());
        QCOMPARE(names(*vm).size(), 4);

        // Name and SKU, any case; the query is kept lower-cased.
        vm->setSearchText(QStringLiteral("ABC"));
        QCOMPARE(vm->searchQuery(), QStringLiteral("abc"));
        // "Abc Soap" matches by its name and "Peak Milk" by its SKU, xabc1, where the text stands
        // in the middle.
        QCOMPARE(names(*vm), (QStringList{"Abc Soap", "Peak Milk"}));
        QVERIFY(!vm->noResults());

        // Blanks around the words are trimmed: spaces alone find everything.
        vm->setSearchText(QStringLiteral("  abc "));
        QCOMPARE(vm->searchQuery(), QStringLiteral("abc"));
        QCOMPARE(names(*vm), (QStringList{"Abc Soap", "Peak Milk"}));
        vm->setSearchText(QStringLiteral("   "));
        QCOMPARE(names(*vm).size(), 4);

        vm->setSearchText(QStringLiteral("abcz"));
        QVERIFY(vm->noResults());
        QCOMPARE(vm->noResultsText(), QStringLiteral("No results for \"abcz\""));
        vm->clearSearch();
        QCOMPARE(vm->searchText(), QString());

        // A category, then the brand row and a brand: both apply.
        vm->selectChip(2);
        QCOMPARE(names(*vm), (QStringList{"Peak Milk", "Milo Tin"}));
        // From here on selectChip sets the brand instead of the category, and the category chosen
        // before stays in force.
        vm->setShowBrands(true);
        QCOMPARE(vm->allChipText(), QStringLiteral("All Brands"));
        vm->selectChip(8);
        // Brand 8 also covers "Golden Penny", but that product is in category 1 and the category
        // filter keeps it out.
        QCOMPARE(names(*vm), (QStringList{"Milo Tin"}));
        QCOMPARE(vm->selectedCategoryId(), QVariant(qint64(2)));
        // "All Brands" keeps the category.
        vm->selectChip(QVariant());
        QCOMPARE(names(*vm), (QStringList{"Peak Milk", "Milo Tin"}));
        QVERIFY(vm->selectedBrandId().isNull());
        // Text and both filters at once.
        vm->selectChip(7);
        vm->setSearchText(QStringLiteral("MILK"));
        // Category 2 and brand 7 already leave just "Peak Milk"; the upper-case text has to match
        // it too for the row to stay.
        QCOMPARE(names(*vm), (QStringList{"Peak Milk"}));
    }

    void chipsInFirstOrderWithLastName()
    {
        Product renamed = product(5, QStringLiteral("e"), {}, 1, 2);
        renamed.categoryName = QStringLiteral("Dairy");
        Product nameless = product(6, QStringLiteral("f"), {}, 1, 9);
        nameless.categoryName.reset();
        hold({product(1, QStringLiteral("a"), {}, 1, 3, 7), product(2, QStringLiteral("b"), {}, 1, 2),
              renamed, nameless});
        auto vm = makeViewModel();
        // The categories are met in the order 3, 2, 2, 9. Category 2 keeps its first place but
        // takes the name from the later product, and category 9 gets no chip because it has no
        // name.
        QCOMPARE(chipNames(vm->chips()), (QStringList{"Category 3", "Dairy"}));
        vm->setShowBrands(true);
        QCOMPARE(chipNames(vm->chips()), (QStringList{"Brand 7"}));
    }

    void emptyCatalogue()
    {
        hold({});
        auto vm = makeViewModel();
        QVERIFY(!vm->hasProducts());
        // An empty catalogue is not a failed search, so the message about missing results stays
        // off.
        QVERIFY(!vm->noResults());
        QVERIFY(vm->chips().isEmpty());
    }

    void pressingCards()
    {
        hold({product(1, QStringLiteral("Two Left"), QStringLiteral("t"), 2),
              product(2, QStringLiteral("None Left"), QStringLiteral("n"), 0),
              product(3, QStringLiteral("Half Left"), QStringLiteral("h"), -1)});
        auto vm = makeViewModel();
        CartProvider &cart = *services().cart();

        // The argument is the row in the grid, counted from 0, and not the product's id. Rows 1
        // and 2 have a stock of 0 and -1.
        vm->addToCart(1); // out of stock: nothing at all
        vm->addToCart(2);
        QVERIFY(cart.isEmpty());

        vm->addToCart(0);
        vm->addToCart(0);
        QCOMPARE(cart.items().size(), 1);
        QCOMPARE(cart.items().first().quantity, 2);
        // Also covers the two presses on the out-of-stock cards above, which must not raise a
        // notice either.
        QVERIFY(!services().notices()->isVisible());
        // The stock is 2 and the cart already holds 2, so the third press is refused with a notice
        // and the quantity stays.
        vm->addToCart(0);
        QCOMPARE(cart.items().first().quantity, 2);
        QCOMPARE(services().notices()->text(), QStringLiteral("Only 2.0 items available in stock."));
        QCOMPARE(services().notices()->kind(), NoticeCenter::Red);
    }

    // A new list from the service is searched with the filters already set.
    void followsTheProductService()
    {
        holdShop();
        auto vm = makeViewModel();
        vm->setSearchText(QStringLiteral("milo"));
        QCOMPARE(names(*vm), (QStringList{"Milo Tin"}));
        hold({product(9, QStringLiteral("Milo Refill"), QStringLiteral("mr"), 3)});
        // Retried because the view model may hear of the new list a little later. The search text
        // is not set again; it is the old one that finds the new product.
        QTRY_COMPARE(names(*vm), (QStringList{"Milo Refill"}));
    }

    // Products changed in place (a rename, a new category): the search and the chips follow
    // them on the next list from the service, which is the same catalogue at a later revision.
    void changedProductsAreSearchedAnew()
    {
        holdShop();
        auto vm = makeViewModel();
        vm->setSearchText(QStringLiteral("milo"));
        QCOMPARE(names(*vm), (QStringList{"Milo Tin"}));
        Box &box = services().store()->box(BoxNames::products);
        // The key is the product's place in the stored list, counted from 0, so key 2 replaces the
        // product with id 3. Writing to the box alone does not reach the service, which has to
        // read the list again.
        box.putRecord(2, product(3, QStringLiteral("Bournvita Tin"), QStringLiteral("BV-400"), 10, 2, 8));
        test::await(services().products()->getProducts(true));
        // The search still says "milo", which the renamed product no longer contains in its name
        // or SKU. A match here would mean that the old texts were still being searched.
        QTRY_COMPARE(names(*vm), QStringList());
        vm->setSearchText(QStringLiteral("bourn"));
        QCOMPARE(names(*vm), (QStringList{"Bournvita Tin"}));

        box.putRecord(0, product(1, QStringLiteral("Abc Soap"), QStringLiteral("SP-1"), 10, 5, 7));
        test::await(services().products()->getProducts(true));
        vm->clearSearch();
        // Product 1 moved from category 1 to 5 and comes first, so 5 leads. Category 2 follows
        // from products 2 and 3, and category 1 is last because only product 4 is left in it.
        QTRY_COMPARE(chipNames(vm->chips()), (QStringList{"Category 5", "Category 2", "Category 1"}));
        vm->selectChip(5);
        QCOMPARE(names(*vm), (QStringList{"Abc Soap"}));
    }
};

BRIMTEL_REGISTER_TEST(TestPosViewModel)
#include "tst_posviewmodel.moc"
