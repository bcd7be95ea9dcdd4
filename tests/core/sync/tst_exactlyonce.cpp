#include "common/log.h"
#include "support/jsoncompare.h"
#include "support/syncfixture.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using Json = nlohmann::ordered_json;

// The after-sale upload and the sync loop's passes run over the same unsynced sales at the same
// time, hundreds of times over; the server must receive every sale exactly once.
class TestExactlyOnce : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setLogToStderr(false); }

    void overlappingUploads()
    {
        BackOfficeSim sim;
        QVERIFY2(sim.isRunning(), qPrintable(sim.errorString()));
        QTemporaryDir dir;
        test::SyncFixture fx(dir.path(), sim.baseUrl().toString());
        fx.loginAs(BackOfficeSim::admin());
        fx.downloadCatalogue();
        const QList<Product> products = fx.sellable(20, 20);
        QCOMPARE(products.size(), 20);

        // Answers a little late, so that uploads stay in flight while others start.
        sim.injectFault(BackOfficeSim::Fault::delay(QStringLiteral("/connector/api/sell-sync"), 3));

        // Sales waiting from before (made offline), then sales made while both paths run.
        fx.connectivity.setReachable(false);
        for (int i = 0; i < 30; ++i)
            test::await(fx.sales->createSale(SaleDraft{.items = {test::SyncFixture::lineOf(products[i % 20], 1)}, .finalTotal = 100}));
        fx.connectivity.setReachable(true);

        QRandomGenerator random(20240501);
        int overlaps = 0;
        std::vector<QCoro::Task<void>> runs;
        for (int round = 0; round < 300; ++round) {
            // Each step starts a pass and an after-sale run without waiting for them.
            runs.push_back(fx.sync->syncNow());
            overlaps += fx.sync->isSyncing() ? 1 : 0; // the after-sale run starts beside a pass
            runs.push_back(fx.sales->syncUnsyncedSales());
            if (round % 3 == 0)
                test::await(fx.sales->createSale(SaleDraft{.items = {test::SyncFixture::lineOf(products[round % 20], 1)}, .finalTotal = 100}));
            if (round % 10 == 0)
                fx.localSales->markAsSynced(QStringLiteral("no-such-sale"), 1); // writes in between
            QTest::qWait(int(random.bounded(4)));
        }
        for (QCoro::Task<void> &run : runs)
            test::await(std::move(run));
        QVERIFY(fx.waitIdle());
        sim.clearFaults();
        test::await(fx.sync->syncNow()); // whatever the runs left
        QVERIFY(fx.waitIdle());
        QVERIFY2(overlaps >= 100, qPrintable(QStringLiteral("only %1 overlaps").arg(overlaps)));

        const QList<Sale> all = fx.localSales->getAllSales();
        QCOMPARE(all.size(), 130);
        const Json state = sim.state();
        QCOMPARE(state["sales"].size(), 130u);
        for (const Sale &sale : all) {
            QVERIFY(sale.isSynced);
            QCOMPARE_JSON(state["sale_receipts"][sale.localId.toStdString()], 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestExactlyOnce)
#include "tst_exactlyonce.moc"
