/*
 * Runs the dashboard's view model against a complete terminal that talks to a simulated back
 * office, with no window. Before each test a fresh simulator and a logged-in terminal are built,
 * and both are taken down afterwards. A test stores unsynced sales, bends the server or the
 * connectivity, presses "Sync Now" through the view model and then reads the notice, the online
 * state and the pending count. Faults and stored sales must be in place before the press, because
 * the pass meets whatever is there when it runs.
 */
#include "home/dashboardviewmodel.h"
#include "auth/authservice.h"
#include "notices/noticecenter.h"
#include "products/localproductservice.h"
#include "sales/localsalesservice.h"
#include "support/backofficesim.h"
#include "support/coro.h"
#include "support/terminalfixture.h"
#include "sync/syncservice.h"

#include <QSignalSpy>
#include <QtTest>

using test::TerminalFixture;

// The dashboard's synchronisation and connection cards over the real sync engine and the
// simulator: "Sync Now" and the colour of what it reports, the card while a pass runs, and
// the connection card following the connectivity check.
class TestDashboardSync : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackOfficeSim> m_sim;
    // Works against the address of m_sim, so it is created after the simulator and released before
    // it.
    std::unique_ptr<TerminalFixture> m_t;

    // The view model is given the fixture's services, so it must not outlive the fixture. The
    // tests hold it in a local variable, which is gone before cleanup() runs.
    std::unique_ptr<DashboardViewModel> makeViewModel()
    {
        auto vm = std::make_unique<DashboardViewModel>();
        vm->setServices(&m_t->services());
        return vm;
    }
    SyncService &sync() const { return *m_t->services().sync(); }
    NoticeCenter &notices() const { return *m_t->services().notices(); }
    // One line of the first product the start-up pass downloaded, as a finished sale.
    void storeUnsyncedSale(const QString &id)
    {
        // A product from the download is used so that the sale names an id and variation the
        // server knows.
        const QList<Product> products = m_t->services().localProducts()->getProducts().toList();
        QVERIFY(!products.isEmpty());
        SaleItem line;
        line.productId = products.first().id;
        line.variationId = products.first().variationId;
        line.productName = products.first().name;
        line.quantity = 1;
        line.unitPrice = 500;
        // One piece at 500 gives a line of 500, which is also the total of the sale, so the
        // amounts agree when it is uploaded.
        line.lineTotal = 500;
        Sale sale;
        sale.localId = id;
        sale.products = {line};
        sale.finalTotal = 500;
        sale.transactionDate = QDateTime::currentDateTime();
        m_t->services().localSales()->saveSale(sale);
    }
    // Presses "Sync Now" and waits for the notice.
    void pressSyncNow(DashboardViewModel &vm)
    {
        // The serial is read before the press. Comparing it, and not the text, also notices a
        // second notice with the same words as the first. The wait ends after 30 seconds at the
        // latest.
        const int before = notices().serial();
        vm.syncNow();
        QVERIFY(QTest::qWaitFor([&] { return notices().serial() != before; }, 30000));
    }

private slots:
    // The simulator must be running before the terminal is built, because its address goes into
    // the options. The login then leaves the terminal with products, which storeUnsyncedSale()
    // needs.
    void init()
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
        QVERIFY(m_t->loginAndPrepare(BackOfficeSim::admin().username, BackOfficeSim::admin().password));
    }
    void cleanup()
    {
        // The terminal goes first, so that nothing is still talking to the simulator when it is
        // destroyed.
        m_t.reset();
        m_sim.reset();
    }

    void syncNowReportsThePassOnItsColour_data()
    {
        QTest::addColumn<bool>("refuseSales");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        // The name of this row is more than a label: the test compares it to decide whether sales
        // are stored, so renaming it here alone would change what the row tests.
        QTest::newRow("nothing to upload") << false << true << "Sync completed successfully." << int(NoticeCenter::Green);
        // The 2 in the text comes from the two sales that the test stores for every row but the
        // first.
        QTest::newRow("uploaded") << false << true << "Sync completed: 2 sales, 0 registers uploaded." << int(NoticeCenter::Green);
        // The pass itself runs to its end here, yet the notice must be red because sales were
        // refused.
        QTest::newRow("refused: 'failed' in the text") << true << true
                                                       << "Sync partial: 0 sales, 0 registers deployed. Some failed."
                                                       << int(NoticeCenter::Red);
        QTest::newRow("offline") << false << false << "Sync failed: No internet connection." << int(NoticeCenter::Red);
    }
    void syncNowReportsThePassOnItsColour()
    {
        QFETCH(bool, refuseSales);
        QFETCH(bool, online);
        QFETCH(QString, text);
        if (QByteArray(QTest::currentDataTag()) != "nothing to upload") {
            storeUnsyncedSale(QStringLiteral("sale-1"));
            storeUnsyncedSale(QStringLiteral("sale-2"));
        }
        // The 422 is set on the sales upload path only, so the rest of the pass gets through and
        // the result is "partial" and not "failed".
        if (refuseSales)
            m_sim->injectFault(BackOfficeSim::Fault::status(QStringLiteral("/connector/api/sell-sync"), 422,
                                                            R"({"message":"Refused"})"));
        // Going offline comes after the sales are stored, and the sync is left to settle, so that
        // the next notice belongs to the press below.
        if (!online) {
            m_t->connectivity->setReachable(false);
            QVERIFY(m_t->syncIdle());
        }
        auto vm = makeViewModel();
        pressSyncNow(*vm);
        QCOMPARE(notices().text(), text);
        // QTEST compares with the "kind" column of the current row, which is held as an int, hence
        // the cast.
        QTEST(int(notices().kind()), "kind");
    }

    // Every request failing: the pass says it failed and why, and the connection card stops
    // saying online though the server still answers the connectivity check.
    void aFailingServerIsNotOnline()
    {
        storeUnsyncedSale(QStringLiteral("sale-1"));
        // The pattern covers the API paths, so the upload and the downloads alike are answered
        // with 503. The faked connectivity stays reachable throughout.
        m_sim->injectFault(BackOfficeSim::Fault::status(QStringLiteral("/connector/api/*"), 503));
        auto vm = makeViewModel();
        QVERIFY(vm->isOnline());
        QSignalSpy connection(vm.get(), &DashboardViewModel::connectionChanged);
        pressSyncNow(*vm);
        QCOMPARE(notices().text(), QStringLiteral("Sync failed: The server answered with status 503 (Service Unavailable)"));
        QCOMPARE(notices().kind(), NoticeCenter::Red);
        // Nothing has called setReachable(false), so this change can come only from the failed
        // pass.
        QVERIFY(!vm->isOnline());
        QVERIFY(connection.count() >= 1);

        m_sim->clearFaults();
        pressSyncNow(*vm);
        // The sale kept through the failed pass goes up now, which gives the 1 in the text, and
        // the good pass brings the card back online.
        QCOMPARE(notices().text(), QStringLiteral("Sync completed: 1 sales, 0 registers uploaded."));
        QVERIFY(vm->isOnline());
    }

    void theCardFollowsARunningPass()
    {
        storeUnsyncedSale(QStringLiteral("sale-1"));
        auto vm = makeViewModel();
        QCOMPARE(vm->pendingSales(), 1);
        QVERIFY(!vm->isSyncing());
        // The delay of 800 ms holds the pass open long enough for the running state to be seen and
        // for the second press to fall inside it.
        m_sim->injectFault(BackOfficeSim::Fault::delay(QStringLiteral("/connector/api/product"), 800));
        QSignalSpy syncChanged(vm.get(), &DashboardViewModel::syncChanged);
        vm->syncNow();
        QTRY_VERIFY(vm->isSyncing());
        // A second press while the pass runs starts nothing more.
        vm->syncNow();
        QTRY_VERIFY_WITH_TIMEOUT(!vm->isSyncing(), 30000);
        // At least two changes are expected, one when the pass starts and one when it ends; more
        // are allowed.
        QVERIFY(syncChanged.count() >= 2);
        QCOMPARE(vm->pendingSales(), 0); // uploaded
        // Counted at the server, so a second upload caused by the second press would show up here
        // as 2.
        QCOMPARE(m_sim->receiveCount(QStringLiteral("sale-1")), 1);
    }

    void theConnectionCardFollowsTheCheck()
    {
        auto vm = makeViewModel();
        QVERIFY(vm->isOnline());
        QSignalSpy connection(vm.get(), &DashboardViewModel::connectionChanged);
        m_t->connectivity->setReachable(false);
        // There is no wait before this line: the change must arrive during setReachable() itself,
        // and exactly once.
        QCOMPARE(connection.count(), 1);
        QVERIFY(!vm->isOnline());
        m_t->connectivity->setReachable(true);
        QVERIFY(vm->isOnline());
    }
};

BRIMTEL_REGISTER_TEST(TestDashboardSync)
#include "tst_dashboardsync.moc"
