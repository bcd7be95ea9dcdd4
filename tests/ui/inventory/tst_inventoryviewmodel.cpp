/*
 * Checks the inventory view model without any QML, by reading its list model's roles and its
 * empty-view properties directly. Products go in through localProducts()->saveProducts(), and the
 * view model picks them up from the same AppServices. A new offline terminal is built before every
 * test and data row and torn down after it, so no catalogue carries over. View models are locals
 * of the test functions and are therefore gone before cleanup() destroys the services they point
 * to.
 */
#include "inventory/inventoryviewmodel.h"
#include "business/businessjson.h"
#include "notices/noticecenter.h"
#include "products/localproductservice.h"
#include "settings/storageservice.h"
#include "shell/appservices.h"
#include "support/scriptedserver.h"
#include "support/terminalfixture.h"

#include <QSignalSpy>
#include <QtTest>

using test::TerminalFixture;

// The inventory grid's rows: search by name or SKU, price and stock texts, the stock badge,
// the empty views, and the grid following products_box.
class TestInventoryViewModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TerminalFixture> m_t;

    AppServices &services() const { return m_t->services(); }

    // The view model does not own the services; it must be destroyed before m_t, which holds them.
    std::unique_ptr<InventoryViewModel> makeViewModel()
    {
        auto vm = std::make_unique<InventoryViewModel>();
        vm->setServices(&services());
        return vm;
    }
    // The price is text, as Product keeps it, so a row can pass "1250.5" and check the formatting.
    // Stock is a double because fractions are part of what is tested.
    static Product product(qint64 id, const QString &name, const QString &sku, double stock, const char *price = "250")
    {
        Product p;
        p.id = id;
        p.name = name;
        p.sku = sku;
        p.currentStock = stock;
        p.sellPrice = QString::fromLatin1(price);
        return p;
    }
    void storeCatalogue()
    {
        // The order matters: the data rows address products by row number, so row 0 is id 1 and
        // row 3 is id 4. Stocks sit on both sides of the low-stock limit (9, 9.99 and 10), and one
        // SKU is in capitals to test matching in both directions.
        services().localProducts()->saveProducts({
            product(1, QStringLiteral("Peak Milk Tin"), QStringLiteral("pk-milk-400"), 9),
            product(2, QStringLiteral("Golden Penny Semovita"), QStringLiteral("gp-semo-1kg"), 10, "1250.5"),
            product(3, QStringLiteral("Indomie Chicken"), QStringLiteral("ind-chk-70"), 12.7),
            product(4, QStringLiteral("Bournvita"), QStringLiteral("BV-500"), 9.99),
        });
    }
    static QVariant cell(InventoryViewModel &vm, int row, InventoryModel::Role role)
    {
        return vm.products()->data(vm.products()->index(row), role);
    }
    // Reads the rows in model order, so comparing with a list checks the order and the number of
    // matches together.
    static QStringList names(InventoryViewModel &vm)
    {
        QStringList out;
        for (int i = 0; i < vm.products()->rowCount(); ++i)
            out.append(cell(vm, i, InventoryModel::NameRole).toString());
        return out;
    }

private slots:
    void init()
    {
        // The base URL points at a closed port, so a request that did go out would be refused at
        // once and could not change the catalogue under test.
        m_t = std::make_unique<TerminalFixture>(TerminalFixture::Options{
            .baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(ScriptedServer::closedPort()),
            .clientId = QStringLiteral("3"),
            .clientSecret = QStringLiteral("secret"),
            .fakeConnectivity = true,
        });
        // Set before start(), so that the terminal is already offline when it comes up.
        m_t->connectivity->setReachable(false);
        QVERIFY(m_t->start());
    }
    void cleanup()
    {
        m_t.reset();
    }

    void searchMatchesNameOrSkuInAnyCase_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");
        const QStringList all{"Peak Milk Tin", "Golden Penny Semovita", "Indomie Chicken", "Bournvita"};
        QTest::newRow("empty") << "" << all;
        QTest::newRow("part of a name") << "milk" << QStringList{"Peak Milk Tin"};
        QTest::newRow("name in capitals") << "INDOMIE" << QStringList{"Indomie Chicken"};
        // "SEMO-1" is found in "gp-semo-1kg" but not in the name "Golden Penny Semovita", so this
        // row passes through the SKU alone.
        QTest::newRow("lower-case SKU in capitals") << "SEMO-1" << QStringList{"Golden Penny Semovita"};
        QTest::newRow("upper-case SKU in lower case") << "bv-5" << QStringList{"Bournvita"};
        // "en" is in "Penny" and in "Chicken", and in none of the four SKUs; the matches keep
        // catalogue order.
        QTest::newRow("several") << "en" << QStringList{"Golden Penny Semovita", "Indomie Chicken"};
        QTest::newRow("none") << "rice" << QStringList{};
    }
    void searchMatchesNameOrSkuInAnyCase()
    {
        QFETCH(QString, search);
        storeCatalogue();
        auto vm = makeViewModel();
        vm->setSearchText(search);
        QTEST(names(*vm), "shown");
    }

    void cardsShowPriceStockAndBadge_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<bool>("low");
        QTest::newRow("9 in stock: red") << 0 << "₦ 250.00" << "9" << true;
        QTest::newRow("10 in stock: green") << 1 << "₦ 1,250.50" << "10" << false;
        // 12.7 is cut to "12", not rounded to 13.
        QTest::newRow("fraction cut off") << 2 << "₦ 250.00" << "12" << false;
        // The badge is decided on the full figure, 9.99 < 10, while the text is cut to "9".
        // Rounding first would give 10 and turn the badge green.
        QTest::newRow("9.99 shows 9 and is low") << 3 << "₦ 250.00" << "9" << true;
    }
    void cardsShowPriceStockAndBadge()
    {
        QFETCH(int, row);
        storeCatalogue();
        auto vm = makeViewModel();
        QTEST(cell(*vm, row, InventoryModel::PriceTextRole).toString(), "price");
        QTEST(cell(*vm, row, InventoryModel::StockTextRole).toString(), "stock");
        QTEST(cell(*vm, row, InventoryModel::LowStockRole).toBool(), "low");
    }

    void cardTexts()
    {
        // A negative stock is cut towards zero: -2.5 is shown as "-2", where rounding down would
        // give "-3".
        Product withImage = product(1, QStringLiteral("Milo"), QStringLiteral("ml-1"), -2.5);
        withImage.image = QStringLiteral("http://127.0.0.1:1/public/uploads/img/milo.png");
        Product relative = product(2, QStringLiteral("Ovaltine"), QStringLiteral("ov-1"), 0);
        relative.image = QStringLiteral("/public/uploads/img/ovaltine.png");
        Product blank = product(3, QStringLiteral("Sugar"), QString(), 3);
        // A set but empty image, which differs from an optional without a value; it must still
        // give an empty URL and not the bare server address.
        blank.image = QString();
        services().localProducts()->saveProducts({withImage, relative, blank});
        auto vm = makeViewModel();
        QCOMPARE(cell(*vm, 0, InventoryModel::SkuTextRole).toString(), QStringLiteral("SKU: ml-1"));
        QCOMPARE(cell(*vm, 0, InventoryModel::StockTextRole).toString(), QStringLiteral("-2"));
        QCOMPARE(cell(*vm, 0, InventoryModel::ImageUrlRole).toUrl(), QUrl(*withImage.image));
        // A picture named without a server is looked for on the back office.
        QCOMPARE(cell(*vm, 1, InventoryModel::ImageUrlRole).toUrl(),
                 QUrl(services().api()->baseUrl() + QStringLiteral("/public/uploads/img/ovaltine.png")));
        QVERIFY(cell(*vm, 2, InventoryModel::ImageUrlRole).toUrl().isEmpty());
        QCOMPARE(cell(*vm, 2, InventoryModel::SkuTextRole).toString(), QStringLiteral("SKU: "));
    }

    // The view model is made before the business details are stored, so this tests a change of
    // currency under an existing grid.
    void pricesUseTheBusinessCurrency()
    {
        storeCatalogue();
        auto vm = makeViewModel();
        BusinessDetails details;
        details.id = 1;
        details.currencySymbol = QStringLiteral("$");
        services().storage()->saveBusinessData(QString::fromStdString(toJson(details).dump()));
        // Attached before init(), because the signal may be sent while init() runs and the count
        // is checked right after it without waiting.
        QSignalSpy cells(vm->products(), &QAbstractItemModel::dataChanged);
        services().business()->init();
        // A changed symbol alters the text of every card though no product changed, so views must
        // be told to read the cells again.
        QVERIFY(cells.count() >= 1);
        QCOMPARE(cell(*vm, 0, InventoryModel::PriceTextRole).toString(), QStringLiteral("$ 250.00"));
    }

    // Two separate decisions: a search text selects the "No products found" wording, while the
    // button depends on the stored catalogue being empty. Hence "no catalogue, searching" has the
    // search wording and the button as well.
    void emptyViews_data()
    {
        QTest::addColumn<bool>("catalogue");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("syncButton");
        QTest::newRow("no catalogue") << false << "" << true << "No products in inventory" << true;
        QTest::newRow("no catalogue, searching") << false << "milk" << true << "No products found" << true;
        QTest::newRow("no match") << true << "rice" << true << "No products found" << false;
        // emptyText() still follows the search when there are matches; isEmpty() is what says
        // whether the text applies.
        QTest::newRow("matches") << true << "milk" << false << "No products found" << false;
    }
    void emptyViews()
    {
        QFETCH(bool, catalogue);
        QFETCH(QString, search);
        if (catalogue)
            storeCatalogue();
        auto vm = makeViewModel();
        vm->setSearchText(search);
        QTEST(vm->isEmpty(), "empty");
        QTEST(vm->emptyText(), "text");
        QTEST(vm->showSyncButton(), "syncButton");
    }

    void theGridFollowsTheBox()
    {
        auto vm = makeViewModel();
        QVERIFY(vm->isEmpty());
        // Attached while the grid is still empty, so the change from 0 to 4 rows is counted.
        QSignalSpy counts(vm.get(), &InventoryViewModel::countsChanged);
        storeCatalogue();
        QTRY_COMPARE(vm->products()->rowCount(), 4);
        QVERIFY(!vm->isEmpty());
        QVERIFY(counts.count() >= 1);

        // A sale lowers stock: the same cards, refreshed in place (the grid keeps its place).
        QSignalSpy resets(vm->products(), &QAbstractItemModel::modelReset);
        QSignalSpy cells(vm->products(), &QAbstractItemModel::dataChanged);
        // Takes 5 from id 3, which is row 2: 12.7 - 5 = 7.7, shown as "7".
        services().localProducts()->updateProductStock(3, 5, std::nullopt);
        QTRY_VERIFY(cells.count() >= 1); // the drawn cards are told to read again
        QCOMPARE(cell(*vm, 2, InventoryModel::StockTextRole).toString(), QStringLiteral("7"));
        // A model reset would make a view rebuild its cards and could lose the scroll position, so
        // a stock change has to arrive as dataChanged alone.
        QCOMPARE(resets.count(), 0);

        // The search stays applied across a reload.
        vm->setSearchText(QStringLiteral("milk"));
        // Saving replaces the whole catalogue: "Peak Milk Tin" also matches "milk", yet it must be
        // gone from the result.
        services().localProducts()->saveProducts({product(9, QStringLiteral("Dano Milk"), QStringLiteral("dn-1"), 40)});
        QTRY_COMPARE(names(*vm), QStringList{QStringLiteral("Dano Milk")});
    }
};

BRIMTEL_REGISTER_TEST(TestInventoryViewModel)
#include "tst_inventoryviewmodel.moc"
