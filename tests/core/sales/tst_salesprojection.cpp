// The figures kept over sales_box must always equal what reading every sale would give: after
// saves, rewrites, deletions, clear, compaction and a restart.
#include "products/localproductservice.h"
#include "sales/localsalesservice.h"
#include "sales/salesprojection.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "support/logcapture.h"
#include "support/storefixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Local time at nine, so the seven-hour steps in sale() land on both sides of noon and of
// midnight, which the day and shift totals need.
const QDateTime kMorning(QDate(2024, 5, 1), QTime(9, 0));

// Derives every figure from n, so a later call gives the same sale again and tests can rewrite or
// delete by sale(n).localId. Sale 7 has id 0007-sale, total 107, contact 1, two items and 100 in
// cash.
Sale sale(int n, bool synced = false)
{
    Sale s;
    // Leading zeros make text order equal to number order, which the comparison of held() with
    // expected() relies on.
    s.localId = QStringLiteral("%1-sale").arg(n, 4, 10, QLatin1Char('0'));
    s.finalTotal = 100 + n;
    // n % 5 picks 09:00, 16:00, 23:00, 06:00 or 13:00, the last two on the next day, and the n
    // seconds keep the times apart: sale 8 falls on 2 May at 06:00:08.
    s.transactionDate = kMorning.addSecs(qint64(n % 5) * 3600 * 7 + n); // spread over two days
    s.isSynced = synced;
    // Multiples of 3 have no contact, a remainder of 1 gives the shared contact 1, and a remainder
    // of 2 gives a contact of its own, such as 28 for sale 8.
    if (n % 3)
        s.contactId = n % 3 == 1 ? 1 : 20 + n;
    for (int i = 0; i <= n % 2; ++i) {
        SaleItem item;
        item.productId = 1;
        item.quantity = 1;
        item.productName = QStringLiteral("x");
        s.products.append(item);
    }
    // Odd sales pay 60 as CASH and 40 as cash, so 100 counts as cash; even ones pay 60 by card, so
    // only 40 does. The payments need not add up to finalTotal.
    s.payments.append(SalePayment{n % 2 ? QStringLiteral("CASH") : QStringLiteral("card"), 60, {}, {}, {}});
    s.payments.append(SalePayment{QStringLiteral("cash"), 40, {}, {}, {}});
    return s;
}

// Every summary, figured from the decoded sales, as "id total cash contact items synced".
QStringList expected(const Box &box)
{
    // Not sorted here, so the box must give its sales in ascending id order for this list to match
    // held().
    QStringList out;
    for (const Sale &s : box.values<Sale>()) {
        double cash = 0;
        for (const SalePayment &p : s.payments)
            cash += p.method.toLower() == QLatin1String("cash") ? p.amount : 0;
        out.append(QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(s.localId)
                       .arg(s.finalTotal)
                       .arg(cash)
                       .arg(s.contactId ? QString::number(*s.contactId) : QStringLiteral("-"))
                       .arg(s.products.size())
                       .arg(int(s.isSynced))
                       .arg(s.transactionDate.toMSecsSinceEpoch()));
    }
    return out;
}

QStringList held(const SalesProjection &p)
{
    QStringList out;
    for (const SaleSummary &s : p.newestFirst())
        out.append(QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(s.localId)
                       .arg(s.finalTotal)
                       .arg(s.cashTaken)
                       .arg(s.contactId ? QString::number(*s.contactId) : QStringLiteral("-"))
                       .arg(s.itemCount)
                       .arg(int(s.isSynced))
                       .arg(s.transactionMs));
    // newestFirst() orders by time, so the lines are put back in id order; each starts with a
    // unique id, so the fields behind it never decide.
    out.sort();
    return out;
}

// The projection agrees with the decoded sales in every figure it offers.
void verifyAgainstBox(const SalesProjection &p, const Box &box)
{
    // A failed QCOMPARE or QVERIFY returns from this function only; the calling test is marked as
    // failed but runs on.
    QCOMPARE(held(p), expected(box));
    const QList<Sale> all = box.values<Sale>();
    int unsynced = 0;
    double revenue = 0, firstDay = 0, afterNoonSales = 0, afterNoonCash = 0;
    const QDateTime noon(kMorning.date(), QTime(12, 0));
    QList<BoxKey> pending;
    for (const Sale &s : all) {
        revenue += s.finalTotal;
        if (!s.isSynced) {
            ++unsynced;
            // Collected in box order, so unsyncedKeys() has to return its keys in that order too,
            // not by date.
            pending.append(BoxKey(s.localId));
        }
        if (s.transactionDate.date() == kMorning.date())
            firstDay += s.finalTotal;
        if (s.transactionDate > noon) {
            afterNoonSales += s.finalTotal;
            for (const SalePayment &pay : s.payments)
                afterNoonCash += pay.method.toLower() == QLatin1String("cash") ? pay.amount : 0;
        }
    }
    QCOMPARE(p.count(), int(all.size()));
    QCOMPARE(p.unsyncedCount(), unsynced);
    QCOMPARE(p.syncedCount(), int(all.size()) - unsynced);
    QCOMPARE(p.unsyncedKeys(), pending);
    // Sums of doubles can differ in their last digits with the order of adding, so amounts are
    // compared within a small margin.
    QVERIFY(qAbs(p.revenue() - revenue) < 1e-6);
    QVERIFY(qAbs(p.totalOn(kMorning.date()) - firstDay) < 1e-6);
    QVERIFY(qAbs(p.totalsAfter(noon).sales - afterNoonSales) < 1e-6);
    QVERIFY(qAbs(p.totalsAfter(noon).cash - afterNoonCash) < 1e-6);
    // Newest first.
    const QList<SaleSummary> list = p.newestFirst();
    for (qsizetype i = 1; i < list.size(); ++i)
        QVERIFY(list[i - 1].transactionMs >= list[i].transactionMs);
}

} // namespace

// Tests the projection in three ways: kept by the service while the box changes, built over a box
// already filled, and read for day and shift totals.
class TestSalesProjection : public QObject
{
    Q_OBJECT

private slots:
    // The text in step selects a branch in followsEveryChange(). A row without a branch changes
    // nothing and fails the check for a notice.
    void followsEveryChange_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("save") << "save";
        QTest::newRow("mark as synced") << "sync";
        QTest::newRow("rewrite with another date and total") << "rewrite";
        QTest::newRow("delete") << "delete";
        QTest::newRow("clear") << "clear";
        QTest::newRow("compaction") << "compact";
        QTest::newRow("large batches written and deleted") << "batch";
        QTest::newRow("most sales deleted, then one more sold") << "bulk delete";
    }
    void followsEveryChange()
    {
        QFETCH(QString, step);
        LogCapture log; // the sales name products the catalogue does not hold
        StoreFixture fx;
        LocalProductService products(fx.store());
        LocalSalesService sales(fx.store(), products);
        for (int n = 0; n < 20; ++n)
            sales.saveSale(sale(n, n % 4 == 0));
        Box &box = fx.box(BoxNames::sales);
        const SalesProjection &p = sales.projection();
        verifyAgainstBox(p, box);
        // Attached after the first 20 saves, so only notices from the step itself are counted.
        QSignalSpy changed(&p, &SalesProjection::changed);

        if (step == QLatin1String("save")) {
            sales.saveSale(sale(20));
        } else if (step == QLatin1String("sync")) {
            // Both sales start unsynced, so the unsynced count has to fall from 15 to 13.
            sales.markManyAsSynced({SyncMark{sale(1).localId, 9001, std::nullopt}, SyncMark{sale(2).localId, 9002, std::nullopt}});
        } else if (step == QLatin1String("rewrite")) {
            // Sale 3 moves from 2 May with total 103 and 100 in cash to 28 April with 7 and 7, so
            // its old share has to leave the revenue and the totals after noon.
            Sale s = sale(3);
            s.transactionDate = kMorning.addDays(-3);
            s.finalTotal = 7;
            s.payments = {SalePayment{QStringLiteral("Cash"), 7, {}, {}, {}}};
            // Written straight to the box, past the sales service, so the projection has to notice
            // changes in the box itself.
            box.putRecord(s.localId, s);
        } else if (step == QLatin1String("delete")) {
            sales.deleteSale(sale(5).localId);
        } else if (step == QLatin1String("clear")) {
            box.clear();
            // QCOMPARE measures doubles relative to their size, so against 0.0 only an exact zero
            // passes; a rounding remainder in the sum would fail.
            QCOMPARE(p.revenue(), 0.0);
        } else if (step == QLatin1String("compact")) {
            // Each of the 20 sales is rewritten four times. Fewer than 80 obsolete frames
            // afterwards shows that the file was compacted along the way.
            for (int i = 0; i < 80; ++i)
                sales.markAsSynced(sale(i % 20).localId, 100 + i);
            QVERIFY(box.obsoleteFrames() < 80);
        } else if (step == QLatin1String("batch")) {
            // More changes at once than the date order follows one by one.
            std::vector<std::pair<BoxKey, Value>> batch;
            for (int n = 20; n < 120; ++n)
                batch.emplace_back(BoxKey(sale(n).localId), Value::record(sale(n, n % 7 == 0)));
            box.putAll(std::move(batch));
            // Checked between the two batches, because the deletions that follow could cover up a
            // wrong result of the writing.
            verifyAgainstBox(p, box);
            QList<BoxKey> gone;
            // Removes the remainders 0 and 1 of 3 in two runs, so not in key order: 80 of 120
            // sales go, and 2, 5 and so on up to 119 stay.
            for (int n = 0; n < 120; n += 3)
                gone.append(BoxKey(sale(n).localId));
            for (int n = 1; n < 120; n += 3)
                gone.append(BoxKey(sale(n).localId));
            box.deleteAll(gone);
        } else if (step == QLatin1String("bulk delete")) {
            // Enough gone at once that the projection tidies its storage away.
            std::vector<std::pair<BoxKey, Value>> batch;
            for (int n = 20; n < 1520; ++n)
                batch.emplace_back(BoxKey(sale(n).localId), Value::record(sale(n, n % 5 == 0)));
            box.putAll(std::move(batch));
            QList<BoxKey> gone;
            // Keeps the multiples of 6: 1266 of 1520 sales go at once and 254 stay.
            for (int n = 0; n < 1520; ++n) {
                if (n % 6 != 0)
                    gone.append(BoxKey(sale(n).localId));
            }
            box.deleteAll(gone);
            verifyAgainstBox(p, box);
            sales.saveSale(sale(1600));
            // Sale 6 outlived the bulk deletion as a multiple of 6, so this really removes one and
            // shows that single changes are still followed.
            sales.deleteSale(sale(6).localId);
        }
        QVERIFY(changed.count() >= 1);
        verifyAgainstBox(p, box);

        // A restart builds the same figures from the file.
        fx.reopen();
        // New services over the reopened store. The box is fetched from fx again, while p still
        // gives the figures from before the restart for the last comparison.
        LocalProductService products2(fx.store());
        LocalSalesService reopened(fx.store(), products2);
        verifyAgainstBox(reopened.projection(), fx.box(BoxNames::sales));
        QCOMPARE(held(reopened.projection()), held(p));
    }

    void historyFiltersAndSearch_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("all") << int(SaleFilter::All) << "" << QStringList{"0004-sale", "0003-sale", "0002-sale", "0001-sale", "0000-sale"};
        QTest::newRow("synced") << int(SaleFilter::Synced) << "" << QStringList{"0004-sale", "0000-sale"};
        QTest::newRow("unsynced") << int(SaleFilter::Unsynced) << "" << QStringList{"0003-sale", "0002-sale", "0001-sale"};
        QTest::newRow("id in capitals") << int(SaleFilter::All) << "0003-SA" << QStringList{"0003-sale"};
        // Contact 1 (walk-in) for 1 and 4, contact 22 for 2; every id holds a 0.
        QTest::newRow("contact digits") << int(SaleFilter::All) << "22" << QStringList{"0002-sale"};
        // The search finds sale 1 by id and contact, and sale 4 by its contact 1; sale 4 is
        // synced, so the filter drops it.
        QTest::newRow("id or contact") << int(SaleFilter::Unsynced) << "1" << QStringList{"0001-sale"};
        QTest::newRow("nothing") << int(SaleFilter::All) << "zz" << QStringList{};
    }
    void historyFiltersAndSearch()
    {
        QFETCH(int, filter);
        QFETCH(QString, search);
        QFETCH(QStringList, ids);
        StoreFixture fx;
        Box &box = fx.box(BoxNames::sales);
        for (int n = 0; n < 5; ++n) {
            Sale s = sale(n, n % 4 == 0);
            s.transactionDate = kMorning.addSecs(n * 60);
            box.putRecord(s.localId, s);
        }
        // Built after the box was filled, so it has to read the sales already there.
        SalesProjection p(box);
        QStringList got;
        for (const SaleSummary &s : p.newestFirst(SaleFilter(filter), search))
            got.append(s.localId);
        QCOMPARE(got, ids);
        // The counts cover the whole box, whatever filter and search the list was asked for.
        QCOMPARE(p.count(), 5);
        QCOMPARE(p.syncedCount(), 2);
    }

    // The register's figures: sales strictly after the opening time, cash payments in any
    // letter case; the dashboard's day runs from local midnight to the next.
    void shiftAndDayTotals()
    {
        LogCapture log;
        StoreFixture fx;
        LocalProductService products(fx.store());
        QDateTime now = QDateTime(QDate(2024, 5, 2), QTime(10, 0));
        // The clock reads now by reference, so assigning to it later moves the service to another
        // day.
        LocalSalesService sales(fx.store(), products, [&now] { return now; });
        const QDateTime opened(QDate(2024, 5, 2), QTime(9, 0));
        auto make = [](const QString &id, QDateTime when, double total, QList<SalePayment> payments) {
            Sale s;
            s.localId = id;
            s.transactionDate = when;
            s.finalTotal = total;
            s.payments = payments;
            return s;
        };
        sales.saveSale(make(QStringLiteral("a"), opened.addSecs(60), 300, {SalePayment{QStringLiteral("cash"), 300, {}, {}, {}}}));
        sales.saveSale(make(QStringLiteral("b"), opened.addSecs(120), 200, {SalePayment{QStringLiteral("card"), 200, {}, {}, {}}}));
        sales.saveSale(make(QStringLiteral("c"), opened.addSecs(180), 150,
                            {SalePayment{QStringLiteral("Cash"), 100, {}, {}, {}}, SalePayment{QStringLiteral("card"), 50, {}, {}, {}}}));
        sales.saveSale(make(QStringLiteral("d"), opened, 999, {SalePayment{QStringLiteral("cash"), 999, {}, {}, {}}})); // at opening: not after
        sales.saveSale(make(QStringLiteral("e"), QDateTime(QDate(2024, 5, 1), QTime(23, 59, 59)), 5, {}));
        const SalesProjection::Totals shift = sales.projection().totalsAfter(opened);
        // Sales a, b and c count: 300 + 200 + 150 = 650 in sales and 300 + 100 = 400 in cash.
        QCOMPARE(shift.count, 3);
        QCOMPARE(shift.sales, 650.0);
        QCOMPARE(shift.cash, 400.0);
        // The day also holds d, made at the very opening; e belongs to the day before.
        QCOMPARE(sales.getTodaySalesValue(), 650.0 + 999.0);
        now = QDateTime(QDate(2024, 5, 1), QTime(23, 59, 59, 999));
        QCOMPARE(sales.getTodaySalesValue(), 5.0);
        QStringList between;
        for (const Sale &s : sales.getSalesBetween(opened, opened.addSecs(180)))
            between.append(s.localId);
        // Both ends are left out: d at opened, and c at exactly 180 seconds later.
        QCOMPARE(between, (QStringList{"a", "b"}));
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestSalesProjection)
#include "tst_salesprojection.moc"
