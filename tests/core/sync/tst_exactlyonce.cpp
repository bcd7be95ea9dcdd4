#include "common/log.h"
#include "support/jsoncompare.h"
#include "support/syncfixture.h"
#include "support/waits.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using Json = nlohmann::ordered_json;

// The after-sale upload and the sync loop's passes run over the same unsynced sales at the same
// time, hundreds of times over, and logouts come in the middle of uploads; the server must
// receive every sale exactly once. Counted by every arrival of an offline_id at the server,
// not by the sales it recorded.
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
            test::letTimePass(int(random.bounded(4))); // jitter between the steps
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

    // A logout while a pass uploads: one sale is accepted and marked, the next one is on its
    // way. Neither may be set aside as unsynced, or the next login would send both again.
    void logoutDuringAPass()
    {
        BackOfficeSim sim;
        QVERIFY2(sim.isRunning(), qPrintable(sim.errorString()));
        QTemporaryDir dir;
        test::SyncFixture fx(dir.path(), sim.baseUrl().toString());
        fx.loginAs(BackOfficeSim::admin());
        fx.downloadCatalogue();
        const QList<Product> products = fx.sellable(2);
        QCOMPARE(products.size(), 2);
        const Sale first = fx.storeSale({test::SyncFixture::lineOf(products[0], 1)});
        const Sale second = fx.storeSale({test::SyncFixture::lineOf(products[1], 1)});
        QString a = first.localId, b = second.localId;
        if (b < a)
            std::swap(a, b); // the pass sends them in key order

        // The server records each sale at once and answers 600 ms later.
        sim.injectFault(BackOfficeSim::Fault::delay(QStringLiteral("/connector/api/sell-sync"), 600));
        QCoro::Task<void> pass = fx.sync->syncNow();
        // The second arrival means the first answer is in and the second one is awaited.
        QVERIFY(QTest::qWaitFor([&] { return sim.receiveCount(b) == 1; }, 20000));
        QCOMPARE(sim.receiveCount(a), 1);
        fx.login.auth->logout();
        test::await(std::move(pass));
        QVERIFY(fx.waitIdle());
        QCOMPARE(fx.login.purge->heldSalesCount(), 0);
        QVERIFY(fx.localSales->getUnsyncedSales().isEmpty());

        // The next login and its passes send nothing again.
        sim.clearFaults();
        fx.loginAs(BackOfficeSim::admin());
        test::await(fx.sync->syncNow());
        QVERIFY(fx.waitIdle());
        QCOMPARE(sim.receiveCount(a), 1);
        QCOMPARE(sim.receiveCount(b), 1);
        QCOMPARE(sim.state()["sales"].size(), 2u);
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestExactlyOnce)
#include "tst_exactlyonce.moc"
