/*
 * Checks that creating a sale stores it, lowers the stock and then tells listeners, and that a
 * failed store write leaves the stock alone and sends no notice from the sales service. Each test
 * builds a Fixture, which sets up two products, a clock that stands still and, unless told
 * otherwise, one fixed id. draft() supplies the order that createSale() turns into a sale, and the
 * tests then read the box, the product list or the notices. One test reopens the store to see what
 * survives.
 */
#include "common/apperror.h"
#include "products/localproductservice.h"
#include "sales/localsalesservice.h"
#include "sales/salesservice.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "support/coro.h"
#include "support/storefixture.h"
#include "support/waits.h"

#include <QSignalSpy>
#include <QTest>

namespace {
Product product(qint64 id, double stock, std::optional<qint64> variation = std::nullopt)
{
    Product p;
    p.id = id;
    p.name = QStringLiteral("P%1").arg(id);
    p.sku = p.name;
    p.type = QStringLiteral("single");
    p.sellPrice = QStringLiteral("50");
    p.currentStock = stock;
    p.variationId = variation;
    return p;
}

SaleItem line(qint64 productId, qint64 quantity, std::optional<qint64> variation = std::nullopt)
{
    SaleItem item;
    item.productId = productId;
    item.quantity = quantity;
    item.unitPrice = 50;
    item.lineTotal = 50.0 * double(quantity);
    item.productName = QStringLiteral("P%1").arg(productId);
    item.variationId = variation;
    return item;
}

// The amounts agree with each other: lines of 100 and 50, less 5 discount, plus 10 tax and 5
// shipping, give 160. Only 100 of it is paid, hence the partial status.
SaleDraft draft()
{
    SaleDraft d;
    d.items = {line(1, 2), line(2, 1, 21)};
    d.finalTotal = 160;
    d.discountType = QStringLiteral("fixed");
    d.discountAmount = 5;
    d.taxRateId = 3;
    d.taxAmount = 10;
    d.shippingCharges = 5;
    d.shippingDetails = QStringLiteral("van");
    d.contactId = 5;
    d.isKitchenOrder = true;
    d.typesOfServiceId = 6;
    d.resWaiterId = 7;
    d.commissionAgentId = 12;
    d.status = QStringLiteral("final");
    d.paymentStatus = QStringLiteral("partial");
    d.payments = {SalePayment{QStringLiteral("cash"), 100, std::nullopt, std::nullopt, std::nullopt}};
    return d;
}

// The order of the members matters: each service is given references to ones declared above it,
// and members are destroyed from the last to the first, so the store has to stay on top.
struct Fixture
{
    StoreFixture fx;
    // Has a millisecond part, so the restart test also shows that dates are stored that finely.
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(14, 3, 9, 250));
    std::unique_ptr<LocalProductService> products;
    std::unique_ptr<LocalSalesService> localSales;
    std::unique_ptr<SalesService> sales;

    // The default gives every sale the same id, and sales are stored under their id, so a test
    // that creates more than one must pass a real generator.
    explicit Fixture(UuidGenerator ids = [] { return QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"); })
    {
        products = std::make_unique<LocalProductService>(fx.store());
        localSales = std::make_unique<LocalSalesService>(fx.store(), *products);
        // The clock captures this and reads the member now, so the fixture has to stay at the
        // address where it was built.
        sales = std::make_unique<SalesService>(SalesServiceDeps{.localSales = *localSales,
                                                                .localProducts = *products,
                                                                .clock = [this] { return now; },
                                                                .newId = std::move(ids)});
        products->saveProducts({product(1, 10), product(2, 4, 21)});
    }
};
}

class TestSalesService : public QObject
{
    Q_OBJECT
private slots:
    void createStoresLowersStockAndNotifies()
    {
        Fixture f;
        QStringList notices;
        connect(f.localSales.get(), &LocalSalesService::changed, this, [&] { notices.append("local"); });
        connect(f.sales.get(), &SalesService::changed, this, [&] {
            notices.append("sales");
            // By the time the screens hear of it, the stock is lowered.
            QCOMPARE(f.products->getProducts().first().currentStock, 8.0);
        });

        const Sale sale = test::await(f.sales->createSale(draft()));
        // The stored sale is announced first and the finished one last, each exactly once.
        QCOMPARE(notices, (QStringList{"local", "sales"}));
        QCOMPARE(sale.localId, QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
        QCOMPARE(sale.transactionDate, f.now);
        QVERIFY(!sale.isSynced);
        QCOMPARE(sale.serverId, std::nullopt);
        QCOMPARE(sale.commissionAgentId, 12);
        QCOMPARE(sale.sellingPriceGroupId, std::nullopt); // left out, as the checkout does
        QCOMPARE(sale.paymentStatus, QStringLiteral("partial"));
        QCOMPARE(sale.contactId, 5);
        QCOMPARE(sale.resWaiterId, 7);
        QCOMPARE(sale.payments.size(), 1);

        QCOMPARE(f.fx.box(BoxNames::sales).get<Sale>(sale.localId), sale);
        const QList<Product> stock = f.products->getProducts().toList();
        // Two of 10 are sold of the first product and one of 4 of the second.
        QCOMPARE(stock[0].currentStock, 8.0);
        QCOMPARE(stock[1].currentStock, 3.0);

        // The upload pass is not wired to a server yet: the sale simply stays unsynced.
        test::letFaultsShow(20);
        QCOMPARE(f.localSales->getUnsyncedSales().size(), 1);
    }

    void quickSaleKeepsItsPriceGroup()
    {
        Fixture f;
        SaleDraft d = draft();
        d.priceGroupId = 2;
        d.status = QStringLiteral("draft");
        d.paymentStatus = QStringLiteral("due");
        d.payments.clear();
        const Sale sale = test::await(f.sales->createSale(d));
        const Sale stored = *f.fx.box(BoxNames::sales).get<Sale>(sale.localId);
        // The group reaches the stored record, whereas a draft that names none leaves the field
        // empty.
        QCOMPARE(stored.sellingPriceGroupId, 2);
        QCOMPARE(stored.status, QStringLiteral("draft"));
        QVERIFY(stored.payments.isEmpty());
    }

    // The clock stands still, so only the ids can tell the two sales apart; with equal ids the
    // second would replace the first and one sale would remain.
    void salesOfOneMillisecondStayApart()
    {
        Fixture f(systemUuidGenerator());
        const Sale a = test::await(f.sales->createSale(draft()));
        const Sale b = test::await(f.sales->createSale(draft()));
        QCOMPARE(a.transactionDate, b.transactionDate);
        QVERIFY(a.localId != b.localId);
        QCOMPARE(a.localId.size(), 36);
        // Eight digits, a hyphen, four digits and another hyphen come first, so index 14 is the
        // version digit of a UUID.
        QCOMPARE(a.localId.at(14), QChar(u'4')); // version 4
        QCOMPARE(f.localSales->getAllSales().size(), 2);
    }

    void failedStoreWriteReachesTheCaller()
    {
        Fixture f;
        // With its box closed the sale cannot be stored. The silent spy and the stock still at 10,
        // not 8, show that nothing was done halfway.
        f.fx.store().closeBox(BoxNames::sales);
        QSignalSpy spy(f.sales.get(), &SalesService::changed);
        QVERIFY_THROWS_EXCEPTION(AppError, test::await(f.sales->createSale(draft())));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(f.products->getProducts().first().currentStock, 10.0);
    }

    void restartKeepsSaleAndStockButNotTheAgent()
    {
        Fixture f;
        const Sale sale = test::await(f.sales->createSale(draft()));
        QCOMPARE(sale.commissionAgentId, 12);

        f.fx.reopen(); // a fresh RecordStore reads the box files again
        // New services over the reopened store, so the values come from the files and not from
        // objects the first services kept.
        LocalProductService products(f.fx.store());
        LocalSalesService sales(f.fx.store(), products);
        const QList<Sale> all = sales.getAllSales();
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().localId, sale.localId);
        // The agent is set in the returned sale but does not come back from the file.
        QCOMPARE(all.first().commissionAgentId, std::nullopt);
        QCOMPARE(all.first().products, sale.products);
        QCOMPARE(all.first().transactionDate, f.now);
        QCOMPARE(products.getProducts()[0].currentStock, 8.0);
        QCOMPARE(products.getProducts()[1].currentStock, 3.0);
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestSalesService)
#include "tst_salesservice.moc"
