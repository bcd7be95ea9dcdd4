/*
 * Stores sales, shifts and expenses through a terminal fixture, runs a pass or the initial sync
 * over HTTP against a simulated server, then checks three places: the server's recorded state, the
 * terminal's own records, and the log lines with the last message. One simulator serves the whole
 * class and is reset before each test, while the fixture and its data directory are built anew, so
 * no record carries over. Most tests await a pass to its end before they check. The loop test runs
 * on timers instead and waits for the fixture to fall idle between steps.
 */
#include "common/apperror.h"
#include "products/productjson.h"
#include "records/storedrecords.h"
#include "store/storesetup.h"
#include "support/jsoncompare.h"
#include "support/logcapture.h"
#include "support/syncfixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Json = nlohmann::ordered_json;

// Passes of the sync loop against the back-office simulator: what is sent, what the terminal
// keeps, and what the pass says about it.
class TestSyncPass : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackOfficeSim> m_sim;
    // Declared before m_fx, so that even without cleanup() members are destroyed in reverse order
    // and the fixture goes before the directory it works in.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::SyncFixture> m_fx;

    // Valid only between init() and cleanup(); outside a test m_fx is null.
    test::SyncFixture &fx() { return *m_fx; }
    QString lastMessage() { return fx().sync->lastSyncMessage().value_or(QStringLiteral("<none>")); }

    // Finds the server's record by the terminal's own id, the one key both sides share. The first
    // match is returned, so this does not show duplicates; receiveCount() is used for those. With
    // no match the result is a null value, and reading a number out of it throws, which fails the
    // calling test.
    Json receivedSale(const QString &offlineId)
    {
        const Json state = m_sim->state(); // kept: a range over a temporary's member dangles
        for (const Json &s : state["sales"])
            if (s["offline_id"] == offlineId.toStdString())
                return s;
        return Json();
    }

private slots:
    void initTestCase()
    {
        // Log output goes to stderr only when the variable is set to something; unset and empty
        // both keep it quiet.
        setLogToStderr(!qEnvironmentVariableIsEmpty("BRIMTEL_TEST_LOG"));
        m_sim = std::make_unique<BackOfficeSim>();
        QVERIFY2(m_sim->isRunning(), qPrintable(m_sim->errorString()));
    }

    // The login comes last because it needs both the simulator and the fixture. Tests therefore
    // start logged in as admin but without a catalogue: those that need products download it or
    // run a pass first.
    void init()
    {
        m_sim->reset();
        m_dir = std::make_unique<QTemporaryDir>();
        m_fx = std::make_unique<test::SyncFixture>(m_dir->path(), m_sim->baseUrl().toString());
        fx().loginAs(BackOfficeSim::admin());
    }

    // The fixture must go first: destroying a QTemporaryDir deletes the directory, and the stores
    // inside it should be closed by then.
    void cleanup()
    {
        m_fx.reset();
        m_dir.reset();
    }

    // The texts of a pass, with a sale the server refuses counted as failed and sent again by
    // the next pass.
    void completionTexts()
    {
        LogCapture log;
        QSignalSpy changes(fx().sync.get(), &SyncService::changed);
        test::await(fx().sync->syncNow());
        QCOMPARE(lastMessage(), QStringLiteral("Sync completed successfully."));
        QVERIFY(!fx().sync->isSyncing());
        QVERIFY(changes.count() >= 2); // "Syncing..." and the outcome
        // With nothing waiting, the "Found N unsynced sales." line is left out altogether rather
        // than written with a zero.
        QVERIFY(!log.contains(QStringLiteral("unsynced sales")));

        // These products are there because the pass above has already downloaded the catalogue.
        const QList<Product> products = fx().sellable(3);
        QCOMPARE(products.size(), 3);
        QStringList ids;
        for (const Product &p : products)
            ids.append(fx().storeSale({test::SyncFixture::lineOf(p, 1)}).localId);
        fx().registers->openRegister(1000);
        fx().registers->closeRegister(QStringLiteral("end of day"), 1500, 1400);

        // Clearing here ties the log checks below to the second pass alone.
        log.clear();
        test::await(fx().sync->syncNow());
        QCOMPARE(lastMessage(), QStringLiteral("Sync completed: 3 sales, 1 registers uploaded."));
        QVERIFY(log.contains(QStringLiteral("SyncService: Found 3 unsynced sales.")));
        QVERIFY(log.contains(QStringLiteral("SyncService: Sync completed: 3 sales, 1 registers uploaded.")));
        for (const QString &id : ids) {
            const Sale stored = *fx().localSales->getSale(id);
            QVERIFY(stored.isSynced);
            // The id kept on the terminal must be the very one the server recorded for this
            // offline id, not merely some id.
            QCOMPARE(stored.serverId, receivedSale(id)["id"].get<qint64>());
            QVERIFY(log.contains(QStringLiteral("SyncService: Successfully synced sale %1 -> Server ID %2").arg(id).arg(*stored.serverId)));
        }

        // A sale to a temporary offline customer: the server refuses it, every time.
        Sale refused = fx().storeSale({test::SyncFixture::lineOf(products[0], 1)});
        // storeSale() has already saved the sale, and this changes only the returned copy. Without
        // the putRecord() below under the same key, the pass would send the unchanged sale and the
        // server would accept it.
        refused.contactId = -1234;
        fx().login.store.box(BoxNames::sales).putRecord(refused.localId, refused);
        const QString sold = fx().storeSale({test::SyncFixture::lineOf(products[1], 1)}).localId;
        log.clear();
        test::await(fx().sync->syncNow());
        // Only accepted sales are counted, so one accepted and one refused reads "1 sales", and
        // the refusal shows only in "Some failed."
        QCOMPARE(lastMessage(), QStringLiteral("Sync partial: 1 sales, 0 registers deployed. Some failed."));
        QVERIFY(log.contains(QStringLiteral("SyncService: Server rejected sale %1. Message: ").arg(refused.localId)));
        QVERIFY(!fx().localSales->getSale(refused.localId)->isSynced);
        QVERIFY(fx().localSales->getSale(sold)->isSynced);

        test::await(fx().sync->syncNow());
        QCOMPARE(lastMessage(), QStringLiteral("Sync partial: 0 sales, 0 registers deployed. Some failed."));
        // Two passes have run since the refused sale was stored, and each sent it once. The
        // accepted sale was marked synced by the first of them, so the second left it alone.
        QCOMPARE(m_sim->receiveCount(refused.localId), 2);
        QCOMPARE(m_sim->receiveCount(sold), 1);
    }

    // The background path sends the sale's own status and payment status with the plain date
    // text, no invented payment for a credit sale, and keeps the server's line ids.
    void backgroundSaleBody()
    {
        fx().downloadCatalogue();
        const QList<Product> products = fx().sellable(2);
        fx().login.settings->setTerminalLocationId(2);
        // The fixed time carries 120 ms, which must be gone from the transaction_date checked
        // below: 14:03:09.120 is sent as "14:03:09".
        Sale sale = fx().storeSale({test::SyncFixture::lineOf(products[0], 2), test::SyncFixture::lineOf(products[1], 1)},
                                   newUuidV4(), QDateTime(QDate(2024, 5, 1), QTime(14, 3, 9, 120)));
        sale.status = QStringLiteral("final");
        sale.paymentStatus = QStringLiteral("due");
        sale.payments.clear();
        fx().login.store.box(BoxNames::sales).putRecord(sale.localId, sale);

        test::await(fx().sync->syncNow());
        // Held in a local because `sent` is a reference into it.
        const Json recorded = receivedSale(sale.localId);
        const Json &sent = recorded["received"];
        QCOMPARE_JSON(sent["status"], "final");
        QCOMPARE_JSON(sent["payment_status"], "due");
        QCOMPARE_JSON(sent["transaction_date"], "2024-05-01 14:03:09");
        QCOMPARE_JSON(sent["location_id"], 2);
        QCOMPARE_JSON(sent["payments"], Json::array());
        // ordered_json keeps members in the order they arrived, so back() is the value of the
        // body's last key. A plain nlohmann::json would sort the keys and make this check
        // meaningless.
        QCOMPARE_JSON(sent.back(), 2); // location_id comes last

        const Sale stored = *fx().localSales->getSale(sale.localId);
        QCOMPARE(stored.serverId, recorded["id"].get<qint64>());
        const Json lines = recorded["transaction"]["sell_lines"];
        for (int i = 0; i < 2; ++i) {
            QVERIFY(stored.products[i].transactionSellLineId.has_value());
            bool found = false;
            // Both ids must match on the same server line. Comparing the line id alone would let
            // two lines with swapped ids pass.
            for (const Json &l : lines)
                found = found || (l["id"] == *stored.products[i].transactionSellLineId && l["variation_id"] == *stored.products[i].variationId);
            QVERIFY2(found, "each line carries the server's id of its own line");
        }
    }

    // A closed shift goes up with the uploaded sales made strictly inside it; an open one is
    // counted in the log line but neither sent nor counted in the outcome.
    void registerBodyAndLinkedSales()
    {
        fx().downloadCatalogue();
        const Product p = fx().sellable(1).first();
        const QDateTime opened(QDate(2024, 5, 1), QTime(8, 0, 0));
        // The register takes its times from this clock: 08:00 here gives created_at, and the later
        // step of 8 * 3600 s gives closed_at 16:00.
        fx().fixedNow = opened;
        fx().registers->openRegister(5000);
        // This sale and the next mark the lower edge: one falls exactly at the opening, the other
        // 60 s before it. Both are uploaded but must not be linked to the shift.
        const Sale atOpening = fx().storeSale({test::SyncFixture::lineOf(p, 1)}, newUuidV4(), opened);
        const Sale before = fx().storeSale({test::SyncFixture::lineOf(p, 1)}, newUuidV4(), opened.addSecs(-60));
        const Sale inside1 = fx().storeSale({test::SyncFixture::lineOf(p, 1)}, newUuidV4(), opened.addSecs(60));
        const Sale inside2 = fx().storeSale({test::SyncFixture::lineOf(p, 1)}, newUuidV4(), opened.addSecs(3600));
        Sale refused = fx().storeSale({test::SyncFixture::lineOf(p, 1)}, newUuidV4(), opened.addSecs(120));
        refused.contactId = -5000; // never uploaded, so never linked
        fx().login.store.box(BoxNames::sales).putRecord(refused.localId, refused);
        fx().fixedNow = opened.addSecs(8 * 3600);
        fx().registers->closeRegister(std::nullopt, 7000, 6500);
        // The next shift is still open.
        fx().registers->openRegister(100);

        LogCapture log;
        test::await(fx().sync->syncNow());
        QVERIFY(log.contains(QStringLiteral("SyncService: Found 2 unsynced closed registers.")));
        // Five sales were waiting: the one at the opening, the one before it and the two inside go
        // up, and the refused one makes the pass partial. Of the two shifts found, only the closed
        // one counts.
        QCOMPARE(lastMessage(), QStringLiteral("Sync partial: 4 sales, 1 registers deployed. Some failed."));

        const Json registers = m_sim->state()["registers"];
        QCOMPARE(registers.size(), 1u);
        const Json &sent = registers[0]["received"];
        // The links are server ids, which a sale has only after its upload, so the pass has to
        // send the sales before the shift. The refused sale has no such id to link.
        QStringList linked{QString::number(*fx().localSales->getSale(inside1.localId)->serverId),
                           QString::number(*fx().localSales->getSale(inside2.localId)->serverId)};
        // sales_box order is the order of the local ids
        if (inside2.localId < inside1.localId)
            std::swap(linked[0], linked[1]);
        // closing_amount is the 7000 given second to closeRegister(); the 6500 after it has no
        // place in the body. transaction_ids is one comma-separated string, not an array.
        const Json expected{{"location_id", 1},
                            {"created_at", "2024-05-01 08:00:00"},
                            {"closed_at", "2024-05-01 16:00:00"},
                            {"initial_amount", 5000.0},
                            {"closing_amount", 7000.0},
                            {"status", "close"},
                            {"total_card_slips", 0},
                            {"total_cheques", 0},
                            {"closing_note", "Closed manually via Desktop POS offline sync"},
                            {"transaction_ids", linked.join(u',').toStdString()}};
        QCOMPARE_JSON(sent, expected);
        QVERIFY(registers[0]["unknown_transaction_ids"].empty());
        QVERIFY(log.contains(QStringLiteral("with 2 transaction links.")));
        QVERIFY(log.contains(QStringLiteral("SyncService: Pushing register ")));
        Q_UNUSED(atOpening);
        Q_UNUSED(before);

        // Uploaded once: the next pass has only the open shift.
        log.clear();
        test::await(fx().sync->syncNow());
        QVERIFY(log.contains(QStringLiteral("SyncService: Found 1 unsynced closed registers.")));
        QCOMPARE(m_sim->state()["registers"].size(), 1u);
    }

    // The loop's download expands variable products into one record per variation.
    void variableProductsExpanded()
    {
        LogCapture log;
        fx().downloadCatalogue();
        // The expected count comes from the simulator's complete product list, expanded locally,
        // so a page lost or read twice by the download would change the comparison.
        const Json shop = m_sim->adminCall("GET", QStringLiteral("/__admin/shop"));
        const QList<Product> expected = productsFromServerList(shop["products"]);
        const QList<Product> stored = fx().localProducts->getProducts().toList();
        QCOMPARE(stored.size(), expected.size());

        int variableWithSeveral = 0;
        for (const Json &p : shop["products"]) {
            if (p["type"] != "variable" || p["variations"].size() < 2)
                continue;
            ++variableWithSeveral;
            QSet<qint64> variations;
            // A record without a variation id goes in as -1. A product with three variations must
            // give a set of three; if the ids were missing, its records would collapse into one
            // entry and fail the comparison.
            for (const Product &s : stored)
                if (s.id == p["id"].get<qint64>())
                    variations.insert(s.variationId.value_or(-1));
            QCOMPARE(variations.size(), qsizetype(p["variations"].size()));
        }
        // Without this the loop above would pass untested on a shop that has no variable product
        // with several variations.
        QVERIFY(variableWithSeveral > 0);
        // The two figures are counted by separate conditions and need not add up to the total.
        const auto sellable = std::count_if(stored.cbegin(), stored.cend(), [](const Product &p) { return p.isSellable(); });
        const auto out = std::count_if(stored.cbegin(), stored.cend(), [](const Product &p) { return p.currentStock <= 0; });
        QVERIFY(log.contains(QStringLiteral("SyncService: Products synced successfully. Count: %1. Sellable: %2, Out of Stock: %3")
                                 .arg(stored.size()).arg(sellable).arg(out)));
    }

    // Offline, a pass only writes its log line: nothing is sent and nothing changes.
    void offlinePassSkipped()
    {
        fx().downloadCatalogue();
        const QString id = fx().storeSale({test::SyncFixture::lineOf(fx().sellable(1).first(), 1)}).localId;
        const std::optional<QString> before = fx().sync->lastSyncMessage();
        const Json countsBefore = m_sim->state()["request_counts"];
        fx().connectivity.setReachable(false);
        QSignalSpy changes(fx().sync.get(), &SyncService::changed);
        LogCapture log;
        test::await(fx().sync->syncNow());
        // Compares the whole captured log, so any further line from the skipped pass fails the
        // test too.
        QCOMPARE(log.lines(), QStringList{QStringLiteral("SyncService: No internet connection. Skipping sync.")});
        QCOMPARE(changes.count(), 0);
        QCOMPARE(fx().sync->lastSyncMessage(), before);
        QCOMPARE_JSON(m_sim->state()["request_counts"], countsBefore);
        QVERIFY(!fx().localSales->getSale(id)->isSynced);
    }

    // Seven announcements on both channels, in order, then the outcome.
    void initialSyncAnnouncements()
    {
        QSignalSpy messages(fx().sync.get(), &SyncService::progressMessage);
        QSignalSpy values(fx().sync.get(), &SyncService::progressValue);
        LogCapture log;
        test::await(fx().sync->initialSync());
        const QStringList expected{QStringLiteral("Getting your business data..."),  QStringLiteral("Fetching locations and settings..."),
                                   QStringLiteral("Loading brands and categories..."), QStringLiteral("Getting your products for offline sale..."),
                                   QStringLiteral("Preparing payment accounts..."),  QStringLiteral("Fetching reference data..."),
                                   QStringLiteral("Finalizing setup...")};
        const QList<double> expectedValues{0.1, 0.3, 0.5, 0.7, 0.9, 0.95, 1.0};
        QCOMPARE(messages.count(), 7);
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(messages.at(i).at(0).toString(), expected[i]);
            QCOMPARE(values.at(i).at(0).toDouble(), expectedValues[i]);
        }
        QVERIFY(log.contains(QStringLiteral("SyncProgress: Getting your business data... (0.1)")));
        QVERIFY(log.contains(QStringLiteral("SyncProgress: Finalizing setup... (1.0)")));
        QCOMPARE(lastMessage(), QStringLiteral("Initial sync completed successfully"));
        QVERIFY(!fx().sync->isSyncing());
        QVERIFY(fx().localProducts->getProducts().size() > 0);
        QVERIFY(!fx().accounts->accounts().isEmpty());
        QVERIFY(!fx().reference->priceGroups().isEmpty());
    }

    // Two failures that leave different traces: being offline is refused before the service
    // touches its state, while a failure during the preparation is kept as the last message.
    void initialSyncFailures()
    {
        // Offline: refused before anything changes.
        fx().connectivity.setReachable(false);
        QSignalSpy changes(fx().sync.get(), &SyncService::changed);
        try {
            test::await(fx().sync->initialSync());
            QFAIL("expected a failure");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), QStringLiteral("Internet connection required for initial sync."));
        }
        QCOMPARE(changes.count(), 0);
        QVERIFY(!fx().sync->lastSyncMessage());

        // No business details held and none readable: the preparation fails with the reason.
        QTemporaryDir other;
        // Has its own directory and its own connectivity, so the offline state set above does not
        // reach it and the preparation gets past that check.
        test::SyncFixture fresh(other.path(), m_sim->baseUrl().toString()); // never logged in
        QString failure;
        try {
            test::await(fresh.sync->initialSync());
        } catch (const std::exception &e) {
            // errorText() gives the reason as plain text, which must reappear unchanged after the
            // "Initial sync failed: " prefix.
            failure = errorText(e);
        }
        QVERIFY(!failure.isEmpty());
        QCOMPARE(fresh.sync->lastSyncMessage().value_or(QString()), QStringLiteral("Initial sync failed: ") + failure);
        QVERIFY(!fresh.sync->isSyncing());
    }

    // An initial sync asked for while a pass runs returns at once, successfully.
    void initialSyncDuringPass()
    {
        // Holds the first product request for 500 ms, so the pass is still running when the
        // initial sync is asked for.
        m_sim->injectFault(BackOfficeSim::Fault::delay(QStringLiteral("/connector/api/product"), 500).times(1));
        auto pass = fx().sync->syncNow();
        QVERIFY(QTest::qWaitFor([&] { return fx().sync->isSyncing(); }, 5000));
        QSignalSpy messages(fx().sync.get(), &SyncService::progressMessage);
        test::await(fx().sync->initialSync());
        // No announcement means that the second call did no preparation of its own.
        QCOMPARE(messages.count(), 0);
        // The pass must finish before cleanup() destroys the fixture it runs on.
        test::await(std::move(pass));
    }

    // The loop follows the sync_interval setting, clamped to 30..300 s and re-armed when it
    // changes; offline ticks only log; a change of connectivity starts a pass at once.
    void loopFollowsSetting()
    {
        using std::chrono::milliseconds;
        LogCapture log;
        // Zero means that the loop has not been started.
        QCOMPARE(fx().sync->loopInterval(), milliseconds(0));
        fx().sync->startSyncLoop();
        QVERIFY(fx().connectivity.watching);
        // The fixture shortens each second of the setting to 10 ms, so 60 s becomes 600 ms.
        QCOMPARE(fx().sync->loopInterval(), milliseconds(600)); // 60 s by default
        QVERIFY(log.contains(QStringLiteral("SyncService: Starting sync process...")));
        QVERIFY(fx().waitIdle());

        // At 10 ms to the second, 5 is raised to 30 and gives 300 ms, 1000 is lowered to 300 and
        // gives 3000 ms, and 120 is within range and gives 1200 ms. The list ends on 30 so that
        // the offline ticks below come quickly.
        for (const auto &[setting, expected] : {std::pair{qint64(5), 300}, std::pair{qint64(1000), 3000}, std::pair{qint64(120), 1200},
                                                std::pair{qint64(30), 300}}) {
            fx().login.settings->setSyncInterval(setting);
            QCOMPARE(fx().sync->loopInterval(), milliseconds(expected));
        }

        fx().connectivity.setReachable(false);
        // Drops the line that the change to offline wrote itself, so the two awaited next come
        // from timer ticks.
        log.clear();
        QTRY_VERIFY2_WITH_TIMEOUT(log.count(QStringLiteral("SyncService: No internet connection. Skipping sync.")) >= 2, qPrintable(log.lines().join(u'\n')), 5000);
        QCOMPARE(log.count(QStringLiteral("SyncService: Starting sync process...")), 0);

        fx().login.settings->setSyncInterval(300); // ticks every 3 s from now: the next pass comes from the change
        QVERIFY(fx().waitIdle());
        log.clear();
        fx().connectivity.setReachable(true);
        // Checked with no wait in between: the pass has to start within the change itself, not on
        // a later tick.
        QVERIFY(log.contains(QStringLiteral("SyncService: Starting sync process...")));
        QVERIFY(fx().waitIdle());
        // Restarting the loop does not double the subscription to connectivity changes.
        fx().sync->startSyncLoop();
        QVERIFY(fx().waitIdle());
        log.clear();
        fx().connectivity.setReachable(false);
        // A second subscription would write this line twice for one change. The long interval set
        // above keeps a tick from adding a line of its own.
        QCOMPARE(log.count(QStringLiteral("SyncService: No internet connection. Skipping sync.")), 1);
    }

    // An expense stored offline is uploaded by the next pass, without another expense.
    void offlineExpenseUploadedByPass()
    {
        fx().connectivity.setReachable(false);
        const Expense expense = test::await(fx().expenses->createExpense(
            ExpenseDraft{.locationId = 1, .note = QStringLiteral("fuel"), .paymentMethod = QStringLiteral("cash"), .amount = 2500}));
        // Lets any work started by the creation finish before the server is checked. Its empty
        // list then shows that the expense found later came with the pass.
        QVERIFY(fx().waitIdle());
        QVERIFY(m_sim->state()["expenses"].empty());

        fx().connectivity.setReachable(true);
        test::await(fx().sync->syncNow());
        const Json expenses = m_sim->state()["expenses"];
        QCOMPARE(expenses.size(), 1u);
        QCOMPARE_JSON(expenses[0]["offline_id"], expense.offlineId.toStdString());
        QCOMPARE(fx().expenses->unsyncedCount(), 0);
        // Not counted in the pass's text.
        QCOMPARE(lastMessage(), QStringLiteral("Sync completed successfully."));
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestSyncPass)
#include "tst_syncpass.moc"
