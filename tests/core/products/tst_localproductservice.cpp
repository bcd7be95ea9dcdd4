#include "products/localproductservice.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "support/filesizelimit.h"
#include "support/logcapture.h"
#include "support/storefixture.h"

#include <QFileInfo>

#include <QSignalSpy>
#include <QTest>

namespace {
Product product(qint64 id, double stock, std::optional<qint64> variation = std::nullopt)
{
    Product p;
    p.id = id;
    p.name = QStringLiteral("P%1").arg(variation.value_or(id));
    p.sku = p.name;
    p.type = variation ? QStringLiteral("variable") : QStringLiteral("single");
    p.sellPrice = QStringLiteral("100");
    p.currentStock = stock;
    p.variationId = variation;
    return p;
}

QList<qint64> ids(const Catalogue &catalogue)
{
    QList<qint64> out;
    for (const Product &p : catalogue)
        out.append(p.id);
    return out;
}

std::optional<std::vector<qsizetype>> changes(std::vector<qsizetype> positions)
{
    return positions;
}

QList<double> stocks(const LocalProductService &service)
{
    QList<double> out;
    for (const Product &p : service.getProducts())
        out.append(p.currentStock);
    return out;
}
}

class TestLocalProductService : public QObject
{
    Q_OBJECT
private slots:
    void saveProductsReplacesTheCatalogue()
    {
        StoreFixture fx;
        LocalProductService service(fx.store());
        service.saveProducts({product(1, 5), product(2, 6), product(3, 7)});
        service.saveProducts({product(9, 1), product(8, 2)});
        QCOMPARE(fx.box(BoxNames::products).keys(), QList<BoxKey>({BoxKey(0), BoxKey(1)}));
        const QList<Product> products = service.getProducts().toList();
        QCOMPARE(products.size(), 2);
        QCOMPARE(products[0].id, 9);
        QCOMPARE(products[1].id, 8);
    }

    void failedDownloadWriteKeepsTheOldCatalogue()
    {
        StoreFixture fx;
        LocalProductService service(fx.store());
        service.saveProducts({product(1, 5), product(2, 6), product(3, 7)});
        QList<Product> fresh;
        for (int i = 0; i < 200; ++i)
            fresh.append(product(100 + i, 1));
        {
            // The disk fills up while the new catalogue is written.
            FileSizeLimit full(QFileInfo(fx.path() + QStringLiteral("/products_box.box")).size() + 100);
            QVERIFY(full.isSet());
            QVERIFY_THROWS_EXCEPTION(AppError, service.saveProducts(fresh));
        }
        QCOMPARE(stocks(service), (QList<double>{5, 6, 7}));
        service.updateProductStock(2, 1, std::nullopt); // the index still finds the old products
        fx.reopen();
        QCOMPARE(stocks(LocalProductService(fx.store())), (QList<double>{5, 5, 7}));
        QVERIFY(!QFileInfo::exists(fx.path() + QStringLiteral("/products_box.boxc")));
    }

    void stockUpdatesFindTheLineKey_data()
    {
        QTest::addColumn<qint64>("productId");
        QTest::addColumn<std::optional<qint64>>("variation");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QList<double>>("expected");
        // Catalogue: a single product 1, then product 7 as three variations 71, 72, 73.
        QTest::newRow("single product") << qint64(1) << std::optional<qint64>() << 2.0 << QList<double>{8, 5, 5, 5};
        QTest::newRow("second variation only") << qint64(7) << std::optional<qint64>(72) << 1.0 << QList<double>{10, 5, 4, 5};
        QTest::newRow("return raises stock") << qint64(7) << std::optional<qint64>(73) << -3.0 << QList<double>{10, 5, 5, 8};
        QTest::newRow("fractional quantity") << qint64(1) << std::optional<qint64>() << 0.5 << QList<double>{9.5, 5, 5, 5};
        // The product id of a variable product is not a line key of any of its records.
        QTest::newRow("product id of variations") << qint64(7) << std::optional<qint64>() << 1.0 << QList<double>{10, 5, 5, 5};
    }
    void stockUpdatesFindTheLineKey()
    {
        QFETCH(qint64, productId);
        QFETCH(std::optional<qint64>, variation);
        QFETCH(double, quantity);
        QFETCH(QList<double>, expected);
        StoreFixture fx;
        LocalProductService service(fx.store());
        service.saveProducts({product(1, 10), product(7, 5, 71), product(7, 5, 72), product(7, 5, 73)});
        service.updateProductStock(productId, quantity, variation);
        QCOMPARE(stocks(service), expected);
    }

    void missingProductIsLoggedNotThrown()
    {
        StoreFixture fx;
        LocalProductService service(fx.store());
        service.saveProducts({product(1, 10)});
        LogCapture log;
        service.updateProductStock(99, 1, std::nullopt);
        QCOMPARE(log.lines(), QStringList{QStringLiteral("Error updating stock: Product not found in local cache")});
        QCOMPARE(stocks(service), QList<double>{10});

        // A store failure is logged the same way.
        log.clear();
        fx.store().closeBox(BoxNames::products);
        service.updateProductStock(1, 1, std::nullopt);
        QCOMPARE(log.lines().size(), 1);
        QVERIFY(log.lines().first().startsWith(QStringLiteral("Error updating stock: ")));
    }

    void batchAppliesInOrderInOneWrite()
    {
        StoreFixture fx;
        LocalProductService service(fx.store());
        service.saveProducts({product(1, 10), product(7, 5, 71), product(7, 5, 72)});
        Box &box = fx.box(BoxNames::products);
        QSignalSpy spy(&box, &Box::changed);
        LogCapture log;
        const qint64 framesBefore = box.frameCount();
        service.updateProductStocks({{7, 1, 72}, {1, 3, std::nullopt}, {7, 1, 72}, {5, 1, std::nullopt}});
        QCOMPARE(stocks(service), (QList<double>{7, 5, 3}));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(box.frameCount() - framesBefore, 2); // one frame per touched product
        QCOMPARE(log.count(QStringLiteral("Product not found in local cache")), 1);
    }

    // A sale of a product whose stock the server does not count leaves its figure alone.
    void untrackedStockIsNotLowered()
    {
        StoreFixture fx;
        Product untracked = product(1, 0);
        untracked.stockTracked = false;
        LocalProductService service(fx.store());
        service.saveProducts({untracked, product(2, 4)});
        service.updateProductStocks({{1, 3, std::nullopt}, {2, 1, std::nullopt}});
        QCOMPARE(stocks(service), (QList<double>{0, 3}));
        QVERIFY(!service.getProducts().at(0).stockTracked);
    }

    void firstProductInKeyOrderWinsAndTheIndexFollowsTheBox()
    {
        StoreFixture fx;
        LocalProductService service(fx.store());
        Box &box = fx.box(BoxNames::products);
        service.saveProducts({product(5, 10), product(5, 20)}); // same line key twice
        service.updateProductStock(5, 1, std::nullopt);
        QCOMPARE(stocks(service), (QList<double>{9, 20}));

        // Changes made to the box behind the service's back are followed.
        box.deleteKey(0);
        service.updateProductStock(5, 1, std::nullopt);
        QCOMPARE(stocks(service), QList<double>{19});

        box.putRecord(0, product(5, 30)); // a lower key takes over again
        service.updateProductStock(5, 1, std::nullopt);
        QCOMPARE(stocks(service), (QList<double>{29, 19}));

        box.putRecord(0, product(6, 30)); // key 0 now holds another line key
        service.updateProductStock(6, 1, std::nullopt);
        service.updateProductStock(5, 1, std::nullopt);
        QCOMPARE(stocks(service), (QList<double>{29, 18}));

        service.saveProducts({product(8, 4)}); // replaced catalogue: old keys are gone
        LogCapture log;
        service.updateProductStock(5, 1, std::nullopt);
        QVERIFY(log.contains(QStringLiteral("Product not found in local cache")));
        service.updateProductStock(8, 1, std::nullopt);
        QCOMPARE(stocks(service), QList<double>{3});

        box.clear();
        service.updateProductStock(8, 1, std::nullopt);
        QCOMPARE(log.count(QStringLiteral("Product not found in local cache")), 2);

        // A large rewrite of the box in one call, moving every line key.
        service.saveProducts({product(1, 1), product(2, 2)});
        service.updateProductStock(2, 1, std::nullopt);
        std::vector<std::pair<BoxKey, Value>> rewrite;
        for (int i = 0; i < 300; ++i)
            rewrite.emplace_back(BoxKey(i), Value::record(product(1000 + i, 50)));
        box.putAll(std::move(rewrite));
        service.updateProductStock(1001, 5, std::nullopt);
        service.updateProductStock(2, 1, std::nullopt);
        QCOMPARE(box.get<Product>(1)->currentStock, 45.0);
        QCOMPARE(log.count(QStringLiteral("Product not found in local cache")), 3);
    }

    // The catalogue is read from the box when asked for: it follows stock changes, compaction,
    // products coming and going and a new catalogue, and tells its holders what moved.
    void theCatalogueReadsTheBoxAsItChanges()
    {
        StoreFixture fx;
        LocalProductService service(fx.store());
        Box &box = fx.box(BoxNames::products);
        service.saveProducts({product(1, 10), product(2, 20), product(3, 30)});
        QSignalSpy replaced(&service, &LocalProductService::catalogueReplaced);
        const Catalogue before = service.getProducts();

        // A sale: the same catalogue at a later revision, naming the places that changed.
        service.updateProductStocks({{3, 1, std::nullopt}, {1, 2, std::nullopt}});
        const Catalogue after = service.getProducts();
        QCOMPARE(before.at(2).currentStock, 29.0);
        QVERIFY(!(after == before));
        QCOMPARE(after.changedSince(before), changes({0, 2}));
        QCOMPARE(after.changedSince(after), changes({}));
        QCOMPARE(after.findLineKey(2)->currentStock, 20.0);
        QVERIFY(!after.findLineKey(4));

        // Compaction moves every frame; the products read the same.
        box.compact();
        QCOMPARE(stocks(service), (QList<double>{8, 20, 29}));
        QCOMPARE(after.at(1).name, QStringLiteral("P2"));

        // A product added: a new catalogue; the old one still reads its own three.
        box.putRecord(3, product(4, 40));
        QTRY_COMPARE(replaced.count(), 1);
        QCOMPARE(ids(after), (QList<qint64>{1, 2, 3}));
        const Catalogue grown = service.getProducts();
        QCOMPARE(ids(grown), (QList<qint64>{1, 2, 3, 4}));
        QVERIFY(!grown.changedSince(after));

        // Keys with a gap: places follow the keys, and line keys find their place.
        box.deleteKey(1);
        const Catalogue gapped = service.getProducts();
        QCOMPARE(ids(gapped), (QList<qint64>{1, 3, 4}));
        QCOMPARE(gapped.findLineKey(4)->currentStock, 40.0);
        service.updateProductStock(4, 1, std::nullopt);
        QCOMPARE(service.getProducts().changedSince(gapped), changes({2}));
        QCOMPARE(gapped.at(2).currentStock, 39.0);

        // A new catalogue under the same keys: the old places name nothing any more.
        service.saveProducts({product(9, 1)});
        QCOMPARE(gapped.at(0).id, 0);
        QVERIFY(!gapped.findLineKey(9));
        QCOMPARE(service.getProducts().toList(), QList<Product>{product(9, 1)});
        QTRY_COMPARE(replaced.count(), 3);

        fx.reopen();
        QCOMPARE(LocalProductService(fx.store()).getProducts().toList(), QList<Product>{product(9, 1)});
    }

    void indexFollowsAReopenedBox()
    {
        StoreFixture fx;
        LocalProductService service(fx.store());
        service.saveProducts({product(1, 10)});
        service.updateProductStock(1, 1, std::nullopt);
        // The box the index was built on goes away; the reopened one is read from its file.
        fx.store().closeBox(BoxNames::products);
        Box &reopened = fx.store().openBox(BoxNames::products, RecordTypeId<Product>::value);
        reopened.putRecord(0, product(2, 50));
        service.updateProductStock(2, 1, std::nullopt);
        QCOMPARE(stocks(service), QList<double>{49});
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestLocalProductService)
#include "tst_localproductservice.moc"
