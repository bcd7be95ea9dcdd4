/*
 * Checks how finished sales are stored on the device, how they lower product stock, and how they
 * are marked once a server has taken them. The sales service writes to its box, signals the change
 * and then has the product service lower the stock, with both services working on one store. The
 * tests save sales built by small helpers, then read the service, the products or the box itself.
 * Day totals depend on a clock that the fixture lets a test move.
 */
#include "products/localproductservice.h"
#include "sales/localsalesservice.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "support/logcapture.h"
#include "support/storefixture.h"

#include <QSignalSpy>
#include <QTest>

using nlohmann::ordered_json;

namespace {
// The variation id decides the name and, as the stock tests show, which entry a sale line lowers.
// Without one, the product id does.
Product product(qint64 id, double stock, std::optional<qint64> variation = std::nullopt)
{
    Product p;
    p.id = id;
    p.name = QStringLiteral("P%1").arg(variation.value_or(id));
    p.sku = p.name;
    p.type = QStringLiteral("single");
    p.sellPrice = QStringLiteral("100");
    p.currentStock = stock;
    p.variationId = variation;
    return p;
}

// The total follows the quantity at 10 a unit, so a line of 3 comes to 30.
SaleItem line(qint64 productId, qint64 quantity, std::optional<qint64> variation = std::nullopt)
{
    SaleItem item;
    item.productId = productId;
    item.quantity = quantity;
    item.unitPrice = 10;
    item.lineTotal = 10.0 * double(quantity);
    item.productName = QStringLiteral("line");
    item.variationId = variation;
    return item;
}

// The total is passed in and not summed from the lines, so a sale without lines can still carry a
// value for the day totals.
Sale sale(const QString &id, QList<SaleItem> items, QDateTime when = QDateTime(QDate(2024, 5, 1), QTime(12, 0)),
          double total = 100)
{
    Sale s;
    s.localId = id;
    s.products = std::move(items);
    s.finalTotal = total;
    s.transactionDate = when;
    return s;
}

// The order of the members matters: both services are given the store, and the sales service also
// takes the product service, so each has to exist before it is used.
struct Fixture
{
    StoreFixture fx;
    QDateTime now = QDateTime(QDate(2024, 5, 2), QTime(0, 0, 30));
    LocalProductService products{fx.store()};
    LocalSalesService sales{fx.store(), products, [this] { return now; }};
};
}

class TestLocalSalesService : public QObject
{
    Q_OBJECT
private slots:
    void saveSaleNotifiesBeforeLoweringStock()
    {
        Fixture f;
        f.products.saveProducts({product(1, 10), product(2, 10, 21)});
        QList<double> stockAtNotice;
        bool storedAtNotice = false;
        // The slot runs inside saveSale, as sender and receiver share a thread. It therefore sees
        // the state at the very moment of the signal.
        connect(&f.sales, &LocalSalesService::changed, this, [&] {
            for (const Product &p : f.products.getProducts())
                stockAtNotice.append(p.currentStock);
            storedAtNotice = f.fx.box(BoxNames::sales).containsKey(QStringLiteral("s1"));
        });
        // Two lines of one variation lower it twice.
        f.sales.saveSale(sale(QStringLiteral("s1"), {line(2, 3, 21), line(1, 1), line(2, 2, 21)}));
        // Both stocks are still 10 although the sale is already in the box: store first, then
        // signal, then lower the stock.
        QCOMPARE(stockAtNotice, (QList<double>{10, 10}));
        QVERIFY(storedAtNotice);
        QList<double> after;
        for (const Product &p : f.products.getProducts())
            after.append(p.currentStock);
        // Product 1 goes from 10 to 9, and variation 21 loses 3 and then 2, which leaves 5.
        QCOMPARE(after, (QList<double>{9, 5}));
    }

    void saleOfAnUnknownProductStands()
    {
        Fixture f;
        f.products.saveProducts({product(1, 10)});
        LogCapture log;
        QSignalSpy spy(&f.sales, &LocalSalesService::changed);
        // The unknown product comes first on purpose. Its failure is logged and the loop goes on,
        // so product 1 still drops from 10 to 8.
        f.sales.saveSale(sale(QStringLiteral("s1"), {line(99, 1), line(1, 2)}));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(f.sales.getAllSales().size(), 1);
        QCOMPARE(log.lines(), QStringList{QStringLiteral("Error updating stock: Product not found in local cache")});
        QCOMPARE(f.products.getProducts().first().currentStock, 8.0);
    }

    void failedStoreWriteNotifiesNothing()
    {
        Fixture f;
        f.products.saveProducts({product(1, 10)});
        // With the box closed the write throws. Neither the signal nor the stock change may happen
        // by then, or the stock would fall for a sale that was not kept.
        f.fx.store().closeBox(BoxNames::sales);
        QSignalSpy spy(&f.sales, &LocalSalesService::changed);
        QVERIFY_THROWS_EXCEPTION(AppError, f.sales.saveSale(sale(QStringLiteral("s1"), {line(1, 1)})));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(f.products.getProducts().first().currentStock, 10.0);
    }

    void listsInKeyOrder()
    {
        Fixture f;
        f.sales.saveSale(sale(QStringLiteral("c"), {}));
        f.sales.saveSale(sale(QStringLiteral("a"), {}));
        Sale synced = sale(QStringLiteral("b"), {});
        synced.isSynced = true;
        f.sales.saveSale(synced);
        QStringList all, unsynced;
        for (const Sale &s : f.sales.getAllSales())
            all.append(s.localId);
        for (const Sale &s : f.sales.getUnsyncedSales())
            unsynced.append(s.localId);
        // Saved as c, a, b but listed by key, so the order of saving is not kept.
        QCOMPARE(all, (QStringList{"a", "b", "c"}));
        QCOMPARE(unsynced, (QStringList{"a", "c"}));
        f.sales.deleteSale(QStringLiteral("a"));
        QCOMPARE(f.sales.getAllSales().size(), 2);
    }

    void markAsSynced_data()
    {
        QTest::addColumn<QByteArray>("sellLines");
        QTest::addColumn<QList<std::optional<qint64>>>("lineIds");
        // The sale's lines: variation 11, variation 12, a product without variation.
        QTest::newRow("no sell lines") << QByteArray() << QList<std::optional<qint64>>{{}, {}, {}};
        QTest::newRow("null sell lines") << QByteArray("null") << QList<std::optional<qint64>>{{}, {}, {}};
        // The answer lists the variations in the opposite order to the sale, so ids have to be
        // matched by variation and not by position.
        QTest::newRow("integer ids") << QByteArray(R"([{"variation_id":12,"id":502},{"variation_id":11,"id":501}])")
                                     << QList<std::optional<qint64>>{501, 502, {}};
        // An id sent as text is converted, "601" to 601. Text that is no number, as in the next
        // row, leaves the id unset without failing the call.
        QTest::newRow("id as text") << QByteArray(R"([{"variation_id":11,"id":"601"}])")
                                    << QList<std::optional<qint64>>{601, {}, {}};
        QTest::newRow("unreadable id") << QByteArray(R"([{"variation_id":11,"id":"n/a"}])")
                                       << QList<std::optional<qint64>>{{}, {}, {}};
        // The variation id gets no such conversion: the text "11" does not match the number 11.
        QTest::newRow("variation as text matches nothing")
            << QByteArray(R"([{"variation_id":"11","id":700}])") << QList<std::optional<qint64>>{{}, {}, {}};
        // Entries that match no line, or are not objects at all, are passed over, and the good one
        // between them still counts.
        QTest::newRow("unmatched lines skipped")
            << QByteArray(R"([{"variation_id":99,"id":1},{"variation_id":12,"id":802},"junk"])")
            << QList<std::optional<qint64>>{{}, 802, {}};
    }
    void markAsSynced()
    {
        QFETCH(QByteArray, sellLines);
        QFETCH(QList<std::optional<qint64>>, lineIds);
        Fixture f;
        f.sales.saveSale(sale(QStringLiteral("s1"), {line(1, 1, 11), line(1, 1, 12), line(3, 1)}));
        QSignalSpy spy(&f.sales, &LocalSalesService::changed);
        std::optional<ordered_json> lines;
        if (!sellLines.isEmpty())
            lines = ordered_json::parse(sellLines.toStdString());
        f.sales.markAsSynced(QStringLiteral("s1"), 4242, lines);
        const Sale stored = *f.fx.box(BoxNames::sales).get<Sale>(QStringLiteral("s1"));
        QVERIFY(stored.isSynced);
        QCOMPARE(stored.serverId, 4242);
        QList<std::optional<qint64>> ids;
        for (const SaleItem &item : stored.products)
            ids.append(item.transactionSellLineId);
        QCOMPARE(ids, lineIds);
        // Marking a sale as synced rewrites the stored record but sends no changed signal.
        QCOMPARE(spy.count(), 0);
    }

    void markAsSyncedUnknownOrMalformed()
    {
        Fixture f;
        f.sales.saveSale(sale(QStringLiteral("s1"), {line(1, 1, 11)}));
        Box &box = f.fx.box(BoxNames::sales);
        // The frame count shows whether anything was written. The length alone would not reveal a
        // record written again under the same key.
        const qint64 frames = box.frameCount();
        f.sales.markAsSynced(QStringLiteral("nope"), 1, ordered_json::array());
        QCOMPARE(box.frameCount(), frames);
        QCOMPARE(box.length(), 1);
        // Sell lines that are not a list: the answer is unusable, the sale stays unsynced.
        QVERIFY_THROWS_EXCEPTION(AppError, f.sales.markAsSynced(QStringLiteral("s1"), 1, ordered_json::object()));
        // The failure comes before the sale is written back, so it is still listed as unsynced.
        QVERIFY(!box.get<Sale>(QStringLiteral("s1"))->isSynced);
    }

    void todaysSalesAcrossMidnight()
    {
        Fixture f; // now: 2024-05-02 00:00:30
        const QDate yesterday(2024, 5, 1), today(2024, 5, 2);
        // One millisecond before midnight: this belongs to yesterday, though it is less than a
        // minute before the fixture's clock.
        f.sales.saveSale(sale(QStringLiteral("a"), {}, QDateTime(yesterday, QTime(23, 59, 59, 999)), 1000));
        Sale draft = sale(QStringLiteral("b"), {}, QDateTime(today, QTime(0, 0, 0)), 20);
        draft.status = QStringLiteral("draft");
        f.sales.saveSale(draft);
        Sale synced = sale(QStringLiteral("c"), {}, QDateTime(today, QTime(0, 0, 10)), 2.5);
        synced.isSynced = true;
        f.sales.saveSale(synced);
        f.sales.saveSale(sale(QStringLiteral("d"), {}, QDateTime(QDate(2024, 5, 3), QTime(0, 0)), 7));
        // 20 + 2.5: midnight itself counts as today, and so do drafts and synced sales. The 1000
        // of yesterday and the 7 of tomorrow stay out.
        QCOMPARE(f.sales.getTodaySalesValue(), 22.5);
        // The clock is read at each call, so moving it is enough to make the first sale the one of
        // the day.
        f.now = QDateTime(yesterday, QTime(23, 59, 59));
        QCOMPARE(f.sales.getTodaySalesValue(), 1000.0);
        f.now = QDateTime(QDate(2024, 6, 1), QTime(12, 0));
        QCOMPARE(f.sales.getTodaySalesValue(), 0.0);
    }

    void quotationsAreStoredQuietly()
    {
        Fixture f;
        QSignalSpy spy(&f.sales, &LocalSalesService::changed);
        Quotation q;
        q.localId = QStringLiteral("q1");
        q.items = {line(1, 2)};
        q.finalTotal = 20;
        q.transactionDate = f.now;
        f.sales.saveQuotation(q);
        QCOMPARE(f.fx.box(BoxNames::quotations).get<Quotation>(QStringLiteral("q1")), q);
        // Unlike a sale, a stored quotation sends no changed signal.
        QCOMPARE(spy.count(), 0);
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestLocalSalesService)
#include "tst_localsalesservice.moc"
