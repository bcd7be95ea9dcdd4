#include "records/storedrecords.h"
#include "store/storesetup.h"
#include "support/jsoncompare.h"
#include "support/logcapture.h"
#include "support/syncfixture.h"
#include "sales/saleupload.h"
#include "support/waits.h"

#include <cmath>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using Json = nlohmann::ordered_json;

// A pass meeting a server that fails in every way the simulator can: the pass always ends,
// isSyncing is cleared, nothing stored on the terminal is lost, and the next pass uploads what
// the faulty one could not.
class TestSyncFaults : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackOfficeSim> m_sim;

    static ApiClient::Options shortTimeouts()
    {
        ApiClient::Options options;
        options.connectTimeout = std::chrono::milliseconds(2000);
        options.transferTimeout = std::chrono::milliseconds(700);
        // A server trickling a byte every 200 ms never trips the no-progress time-out.
        options.standard.deadline = std::chrono::milliseconds(1500);
        options.catalogue.deadline = std::chrono::milliseconds(1500);
        return options;
    }

private slots:
    void initTestCase()
    {
        setLogToStderr(false);
        m_sim = std::make_unique<BackOfficeSim>();
        QVERIFY2(m_sim->isRunning(), qPrintable(m_sim->errorString()));
    }

    void faultyServer_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");

        for (const QString &path : {QStringLiteral("/connector/api/sell-sync"), QStringLiteral("/connector/api/cash-register"),
                                   QStringLiteral("/connector/api/expense"), QStringLiteral("/connector/api/product"),
                                   QStringLiteral("/connector/api/*")}) {
            for (const QString &kind : {QStringLiteral("500"), QStringLiteral("malformed"), QStringLiteral("drop"),
                                       QStringLiteral("hang"), QStringLiteral("lost answer"), QStringLiteral("trickle")}) {
                QTest::addRow("%s %s", qPrintable(kind), qPrintable(path)) << kind << path;
            }
        }
    }

    void faultyServer()
    {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        using Fault = BackOfficeSim::Fault;

        m_sim->reset();
        QTemporaryDir dir;
        test::SyncFixture fx(dir.path(), m_sim->baseUrl().toString(), shortTimeouts());
        fx.loginAs(BackOfficeSim::admin());
        fx.downloadCatalogue();
        const int catalogueSize = fx.localProducts->getProducts().size();
        const QList<Product> products = fx.sellable(3);
        QStringList sales;
        for (const Product &p : products)
            sales.append(fx.storeSale({test::SyncFixture::lineOf(p, 1)}).localId);
        fx.registers->openRegister(100);
        fx.registers->closeRegister(std::nullopt, 150, 150);
        fx.connectivity.setReachable(false); // stored now, uploaded by the pass
        test::await(fx.expenses->createExpense(ExpenseDraft{.locationId = 1, .paymentMethod = QStringLiteral("cash"), .amount = 40}));
        fx.connectivity.setReachable(true);

        Fault fault = kind == QLatin1String("500")         ? Fault::status(path, 500)
                      : kind == QLatin1String("malformed") ? Fault::malformed(path)
                      : kind == QLatin1String("drop")      ? Fault::drop(path)
                      : kind == QLatin1String("hang")      ? Fault::hang(path)
                      : kind == QLatin1String("trickle")   ? Fault::trickle(path, 200)
                                                           : Fault::drop(path).afterProcessing();
        m_sim->injectFault(fault);

        QElapsedTimer timer;
        timer.start();
        test::await(fx.sync->syncNow());
        QVERIFY(!fx.sync->isSyncing());
        QVERIFY2(timer.elapsed() < 30000, "the pass ended in time");
        const QString message = fx.sync->lastSyncMessage().value_or(QString());
        QVERIFY2(message.startsWith(QLatin1String("Sync ")) && message != QLatin1String("Syncing..."), qPrintable(message));

        // Nothing stored was lost: every sale, the shift and the expense are still here, and the
        // catalogue is the one held before when its download failed.
        QCOMPARE(fx.localSales->getAllSales().size(), 3);
        QCOMPARE(fx.login.store.box(BoxNames::cashRegisters).length(), 1);
        QCOMPARE(fx.login.store.box(BoxNames::expenses).length(), 1);
        QCOMPARE(fx.localProducts->getProducts().size(), catalogueSize);

        // The next pass, on a healthy server, uploads the rest; nothing reaches the server twice
        // as a record.
        m_sim->clearFaults();
        test::await(fx.sync->syncNow());
        QVERIFY(fx.waitIdle());
        QVERIFY(fx.localSales->getUnsyncedSales().isEmpty());
        QVERIFY(fx.registers->getUnsyncedRegisters().isEmpty());
        QCOMPARE(fx.expenses->unsyncedCount(), 0);
        const Json state = m_sim->state();
        QCOMPARE(state["sales"].size(), 3u);
        QCOMPARE(state["expenses"].size(), 1u);
        for (const QString &id : sales) {
            const Sale stored = *fx.localSales->getSale(id);
            bool found = false;
            for (const Json &s : state["sales"])
                found = found || (s["offline_id"] == id.toStdString() && s["id"] == *stored.serverId);
            QVERIFY2(found, "the local sale carries the id the server recorded");
        }
        // A shift whose answer was lost is sent again and recorded again: the server has no
        // key to tell it apart (see the report); anything else arrives once.
        const bool answerLost = kind == QLatin1String("lost answer") || kind == QLatin1String("trickle");
        if (!(answerLost && (path.endsWith(QLatin1String("cash-register")) || path.endsWith(u'*'))))
            QCOMPARE(state["registers"].size(), 1u);
    }

    // The upload started right after a sale meets a server that trickles its answer: it ends
    // by the request deadline, and the sale waits for the loop.
    void afterSaleUploadEndsAgainstATricklingServer()
    {
        m_sim->reset();
        QTemporaryDir dir;
        test::SyncFixture fx(dir.path(), m_sim->baseUrl().toString(), shortTimeouts());
        fx.loginAs(BackOfficeSim::admin());
        fx.downloadCatalogue();
        const QList<Product> products = fx.sellable(1);
        m_sim->injectFault(BackOfficeSim::Fault::trickle(QStringLiteral("/connector/api/sell-sync"), 200));
        const Sale sale = test::await(fx.sales->createSale(SaleDraft{.items = {test::SyncFixture::lineOf(products[0], 1)}, .finalTotal = 100}));
        QVERIFY(fx.sales->isUploading());
        QVERIFY(QTest::qWaitFor([&] { return !fx.sales->isUploading(); }, 20000));
        QCOMPARE(fx.localSales->getUnsyncedSales().size(), 1);

        m_sim->clearFaults();
        test::await(fx.sync->syncNow());
        QVERIFY(fx.waitIdle());
        QVERIFY(fx.localSales->getUnsyncedSales().isEmpty());
        QCOMPARE(m_sim->receiveCount(sale.localId), 2); // the trickled answer was lost on the way
    }

    // Sales stored as the checkout stores them (no upload started), on the demo shop's products.
    static QStringList storeSales(test::SyncFixture &fx, int count)
    {
        const QList<Product> products = fx.sellable(20, 20);
        QStringList ids;
        for (int i = 0; i < count; ++i)
            ids.append(fx.storeSale({test::SyncFixture::lineOf(products[i % products.size()], 1)}).localId);
        return ids;
    }

    // The server stops accepting the access token in the middle of a pass: the next request is
    // refused once, the token is renewed with the refresh token (once, shared), and every sale
    // goes up in the same pass with the new token. The terminal stays logged in.
    void refusedTokenMidPassIsRenewedOnce()
    {
        m_sim->reset();
        QTemporaryDir dir;
        test::SyncFixture fx(dir.path(), m_sim->baseUrl().toString());
        fx.loginAs(BackOfficeSim::admin());
        fx.downloadCatalogue();
        const QStringList ids = storeSales(fx, 30);
        const int tokenRequests = m_sim->requestCount(QStringLiteral("POST"), QStringLiteral("/oauth/token"));
        m_sim->injectFault(BackOfficeSim::Fault::delay(SaleUpload::kPath, 20));

        QCoro::Task<void> pass = fx.sync->syncNow();
        QVERIFY(QTest::qWaitFor([&] { return m_sim->requestCount(QStringLiteral("POST"), SaleUpload::kPath) >= 5; }, 20000));
        m_sim->expireTokens();
        test::await(std::move(pass));
        QVERIFY(fx.waitIdle());

        QVERIFY(fx.login.auth->isAuthenticated());
        QVERIFY(fx.localSales->getUnsyncedSales().isEmpty());
        QCOMPARE(m_sim->requestCount(QStringLiteral("POST"), QStringLiteral("/oauth/token")), tokenRequests + 1);
        // One sale was refused once on its way and sent again; none is recorded twice.
        QCOMPARE(m_sim->requestCount(QStringLiteral("POST"), SaleUpload::kPath), 31);
        QCOMPARE(m_sim->state()["sales"].size(), 30u);
        QCOMPARE(fx.sync->lastSyncMessage().value_or(QString()), QStringLiteral("Sync completed: 30 sales, 0 registers uploaded."));
    }

    // When the refresh itself is refused the login ends, and the sales not yet uploaded stay in
    // the terminal, pending, for the next login: never lost.
    void refusedRefreshEndsTheLoginKeepingTheSales()
    {
        m_sim->reset();
        QTemporaryDir dir;
        test::SyncFixture fx(dir.path(), m_sim->baseUrl().toString());
        fx.loginAs(BackOfficeSim::admin());
        fx.downloadCatalogue();
        const QStringList ids = storeSales(fx, 10);
        m_sim->injectFault(BackOfficeSim::Fault::delay(SaleUpload::kPath, 60));
        QCoro::Task<void> pass = fx.sync->syncNow();
        QVERIFY(QTest::qWaitFor([&] { return m_sim->requestCount(QStringLiteral("POST"), SaleUpload::kPath) >= 3; }, 20000));
        m_sim->injectFault(BackOfficeSim::Fault::status(QStringLiteral("/oauth/token"), 401, R"({"error":"invalid_request","message":"The refresh token is invalid."})"));
        m_sim->expireTokens();
        test::await(std::move(pass));
        QVERIFY(fx.waitIdle());

        QVERIFY(!fx.login.auth->isAuthenticated());
        const int uploaded = int(m_sim->state()["sales"].size());
        QVERIFY2(uploaded >= 3 && uploaded < 10, qPrintable(QString::number(uploaded)));
        QCOMPARE(fx.localSales->getUnsyncedSales().size(), 10 - uploaded);
        QCOMPARE(m_sim->requestCount(QStringLiteral("POST"), SaleUpload::kPath), uploaded + 1);

        // No pass runs without a login.
        const int before = m_sim->requestCount(QStringLiteral("POST"), SaleUpload::kPath);
        LogCapture log;
        test::await(fx.sync->syncNow());
        QVERIFY(log.contains(QStringLiteral("SyncService: Not logged in. Skipping sync.")));
        QCOMPARE(m_sim->requestCount(QStringLiteral("POST"), SaleUpload::kPath), before);
    }

    // Sales made while the server answers 503: each is tried once at most, then the uploads
    // wait, doubling the wait after each failure; the pass after the server recovers sends the
    // rest, each once.
    void failingServerIsBackedOff()
    {
        m_sim->reset();
        QTemporaryDir dir;
        test::SyncFixture fx(dir.path(), m_sim->baseUrl().toString());
        fx.loginAs(BackOfficeSim::admin());
        fx.downloadCatalogue();
        fx.inFlight.setBackoff(std::chrono::milliseconds(200), std::chrono::milliseconds(60000));
        const QList<Product> products = fx.sellable(20, 20);
        m_sim->injectFault(BackOfficeSim::Fault::status(SaleUpload::kPath, 503));

        QElapsedTimer made;
        made.start();
        for (int i = 0; i < 40; ++i) {
            test::await(fx.sales->createSale(SaleDraft{.items = {test::SyncFixture::lineOf(products[i % 20], 1)}, .finalTotal = 100}));
            QVERIFY(fx.waitIdle());
            test::letTimePass(20); // sales paced over the back-off's steps
        }
        // Failures at about 0, 0.2, 0.6, 1.4 s ... after the first one: a handful, not 40.
        const int tried = m_sim->requestCount(QStringLiteral("POST"), SaleUpload::kPath);
        QVERIFY2(tried >= 2 && tried <= 2 + int(std::log2(double(made.elapsed()) / 200.0 + 1)),
                 qPrintable(QStringLiteral("%1 tries in %2 ms").arg(tried).arg(made.elapsed())));
        QVERIFY(fx.inFlight.isBackingOff());

        // A pass meets the same server: one try, and it says so.
        test::await(fx.sync->syncNow());
        QCOMPARE(m_sim->requestCount(QStringLiteral("POST"), SaleUpload::kPath), tried + 1);
        QVERIFY2(fx.sync->lastSyncMessage().value_or(QString()).startsWith(QLatin1String("Sync failed: The server answered with status 503")),
                 qPrintable(fx.sync->lastSyncMessage().value_or(QString())));
        QVERIFY(!fx.network->isOnline());

        m_sim->clearFaults();
        test::await(fx.sync->syncNow());
        QVERIFY(fx.waitIdle());
        QVERIFY(fx.localSales->getUnsyncedSales().isEmpty());
        QCOMPARE(m_sim->requestCount(QStringLiteral("POST"), SaleUpload::kPath), tried + 1 + 40);
        QCOMPARE(fx.sync->lastSyncMessage().value_or(QString()), QStringLiteral("Sync completed: 40 sales, 0 registers uploaded."));
        QVERIFY(fx.network->isOnline());
        QVERIFY(!fx.inFlight.isBackingOff());
    }

    // The upload after a sale sends that sale only, however many wait from before: those are
    // the loop's.
    void afterASaleOnlyThatSaleIsSent()
    {
        m_sim->reset();
        QTemporaryDir dir;
        test::SyncFixture fx(dir.path(), m_sim->baseUrl().toString());
        fx.loginAs(BackOfficeSim::admin());
        fx.downloadCatalogue();
        const QStringList waiting = storeSales(fx, 5);
        const Sale sale = test::await(fx.sales->createSale(
            SaleDraft{.items = {test::SyncFixture::lineOf(fx.sellable(1)[0], 1)}, .finalTotal = 100}));
        QVERIFY(fx.waitIdle());
        QCOMPARE(m_sim->requestCount(QStringLiteral("POST"), SaleUpload::kPath), 1);
        QCOMPARE(m_sim->receiveCount(sale.localId), 1);
        QVERIFY(fx.localSales->getSale(sale.localId)->isSynced);
        QCOMPARE(fx.localSales->getUnsyncedSales().size(), 5);
    }

    // Every endpoint failing and nothing to upload: the pass failed, with the server's answer,
    // and the connection is not called online; the next pass that works says so again.
    void aPassWithoutAnyAnswerFails()
    {
        m_sim->reset();
        QTemporaryDir dir;
        test::SyncFixture fx(dir.path(), m_sim->baseUrl().toString());
        fx.loginAs(BackOfficeSim::admin());
        fx.downloadCatalogue();
        m_sim->injectFault(BackOfficeSim::Fault::status(QStringLiteral("/connector/api/*"), 500));
        test::await(fx.sync->syncNow());
        QCOMPARE(fx.sync->lastSyncMessage().value_or(QString()),
                 QStringLiteral("Sync failed: The server answered with status 500 (Internal Server Error)"));
        QVERIFY(!fx.network->isOnline());
        m_sim->clearFaults();
        test::await(fx.sync->syncNow());
        QCOMPARE(fx.sync->lastSyncMessage().value_or(QString()), QStringLiteral("Sync completed successfully."));
        QVERIFY(fx.network->isOnline());
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestSyncFaults)
#include "tst_syncfaults.moc"
