/*
 * Drives the tool's setup, login, sync, status and logout commands against a simulated server, and
 * checks printed output, exit codes, the counts from status and what the server recorded. init
 * gives each test a new home and simulator and logs in, so no test depends on another. Where
 * records must be waiting for upload, the test writes them into the boxes itself and closes its
 * store before the tool runs again. The last test starts the tool as a process it can kill in the
 * middle of a pass, then compares the local marks with the server's records.
 */
#include "registers/cashregister.h"
#include "expenses/expense.h"
#include "records/storedrecords.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "support/clirunner.h"
#include "support/backofficesim.h"

#include "common/clock.h"
#include "products/product.h"
#include "sales/sale.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

using Json = nlohmann::ordered_json;

// brimtel-cli's initial-sync, sync and status against the back-office simulator, in a private
// home.
class TestCliSync : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    // Held by pointer, like the home, so that init can replace both for each test function and
    // each data row.
    std::unique_ptr<BackOfficeSim> m_sim;

    using Result = test::CliResult;
    // stdinText carries what the tool reads from standard input; it stays empty for commands that
    // ask for nothing.
    Result cli(const QStringList &args, const QByteArray &stdinText = {})
    {
        return test::runCli(m_home->path(), args, stdinText);
    }

    // Gives a null Json when the command fails, which statusAndSyncAgreeOnTheSession rules out
    // with is_object before it reads a key. The output of a successful run must be JSON as a
    // whole, since parse throws on anything else.
    Json status()
    {
        const Result r = cli({QStringLiteral("status")});
        return r.exitCode == 0 ? Json::parse(r.out.toStdString()) : Json();
    }

    // The folder of the terminal's boxes, as the tool chose it.
    QString boxFolder() const
    {
        // QDir::Hidden lets the search go down into hidden folders such as .local. Without a sales
        // box the result is an empty string, which callers check before they open a store there.
        QDirIterator it(m_home->path(), {QStringLiteral("sales_box.box")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        return it.hasNext() ? QFileInfo(it.next()).absolutePath() : QString();
    }

private slots:
    // The order is fixed: setup needs the address of a running simulator, and login needs the
    // client that setup stored.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        m_sim = std::make_unique<BackOfficeSim>();
        QVERIFY2(m_sim->isRunning(), qPrintable(m_sim->errorString()));
        // The client secret, and the password below, go in through standard input with a newline
        // at the end and so do not appear among the arguments.
        Result r = cli({QStringLiteral("setup"), QStringLiteral("--api-url"), m_sim->baseUrl().toString(), QStringLiteral("--client-id"),
                        BackOfficeSim::clientId()},
                       BackOfficeSim::clientSecret().toUtf8() + "\n");
        QCOMPARE(r.exitCode, 0);
        r = cli({QStringLiteral("login"), QStringLiteral("--username"), BackOfficeSim::admin().username},
                BackOfficeSim::admin().password.toUtf8() + "\n");
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    }

    // Qt Test calls this after a failed test too. Dropping the QTemporaryDir also deletes the
    // files in it.
    void cleanup()
    {
        m_sim.reset();
        m_home.reset();
    }

    void initialSyncPrintsEachStep()
    {
        const Result r = cli({QStringLiteral("initial-sync")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // Without trimmed the final newline would add an empty entry and the lists would differ.
        const QStringList lines = r.out.trimmed().split(u'\n');
        // The whole output is compared in order, so a step that is missing, repeated or out of
        // place fails the test.
        QCOMPARE(lines, (QStringList{QStringLiteral("0.1 Getting your business data..."), QStringLiteral("0.3 Fetching locations and settings..."),
                                     QStringLiteral("0.5 Loading brands and categories..."),
                                     QStringLiteral("0.7 Getting your products for offline sale..."),
                                     QStringLiteral("0.9 Preparing payment accounts..."), QStringLiteral("0.95 Fetching reference data..."),
                                     QStringLiteral("1.0 Finalizing setup..."), QStringLiteral("Initial sync completed successfully")}));
        // Each step once: the log keeps its progress lines off the terminal.
        QVERIFY2(!r.err.contains(QLatin1String("SyncProgress:")), qPrintable(r.err));
        // The products must have outlasted the process that fetched them, as another run of the
        // tool counts them here.
        QVERIFY(status()["products"].get<int>() > 0);
    }

    // Shifts and expenses waiting on the terminal are counted by status and uploaded by sync.
    void syncUploadsWhatStatusCounts()
    {
        QVERIFY(cli({QStringLiteral("status")}).exitCode == 0); // creates the boxes
        const QString folder = boxFolder();
        QVERIFY(!folder.isEmpty());
        {
            // The inner block closes this store before status and sync run, so that the test holds
            // no box open while sync writes its marks.
            RecordStore store(folder);
            StoreSetup(store).init();
            CashRegister shift;
            shift.id = QStringLiteral("shift-1");
            shift.openedAt = QDateTime::currentDateTime().addSecs(-3600);
            shift.closedAt = QDateTime::currentDateTime();
            shift.status = QStringLiteral("closed");
            shift.openingAmount = 100;
            store.box(BoxNames::cashRegisters).putRecord(shift.id, shift);
            Expense expense;
            expense.offlineId = QStringLiteral("exp-1");
            expense.locationId = 1;
            expense.finalTotal = 25;
            expense.transactionDate = QDateTime::currentDateTime();
            // Added without a key, unlike the shift above; the expense carries its own id in
            // offlineId.
            store.box(BoxNames::expenses).addRecord(expense);
        }
        Json s = status();
        QCOMPARE(s["registers_unsynced"].get<int>(), 1);
        QCOMPARE(s["expenses_unsynced"].get<int>(), 1);
        // The waiting shift has the status closed and a closing time, so waiting for upload must
        // not make it count as open.
        QCOMPARE(s["register_open"].get<bool>(), false);

        Result r = cli({QStringLiteral("sync")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // This line counts sales and registers but says nothing of expenses; the upload of the
        // expense is checked through status and the simulator below.
        QCOMPARE(r.out.trimmed(), QStringLiteral("Sync completed: 0 sales, 1 registers uploaded."));
        s = status();
        QCOMPARE(s["registers_unsynced"].get<int>(), 0);
        QCOMPARE(s["expenses_unsynced"].get<int>(), 0);
        // No initial-sync ran in this test, yet the products have to be there after a plain sync.
        QVERIFY(s["products"].get<int>() > 0);
        // Asks the server itself, because the zero from status only shows what the terminal noted
        // down.
        QCOMPARE(m_sim->state()["expenses"].size(), 1u);

        // No server: no pass runs, and the tool says so.
        m_sim->stop();
        r = cli({QStringLiteral("sync")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QLatin1String("no pass ran")), qPrintable(r.err));
    }

    void notLoggedIn()
    {
        // init has logged in, so there is a session to end before the commands are tried without
        // one.
        QCOMPARE(cli({QStringLiteral("logout")}).exitCode, 0);
        for (const QString &command : {QStringLiteral("sync"), QStringLiteral("initial-sync")}) {
            const Result r = cli({command});
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains(QLatin1String("not logged in")), qPrintable(r.err));
        }
    }

    // status and sync agree on whether there is a login, whatever part of the settings file
    // survived.
    void statusAndSyncAgreeOnTheSession_data()
    {
        // The share of the file's bytes that is left after the cut; 1.0 keeps the file whole and
        // serves as the control.
        QTest::addColumn<double>("kept");
        for (double kept : {0.1, 0.3, 0.5, 0.7, 0.9, 0.97, 1.0})
            QTest::addRow("%d%% of the settings file", int(kept * 100)) << kept;
    }

    void statusAndSyncAgreeOnTheSession()
    {
        QFETCH(double, kept);
        // Setup and login in init have written the settings; the first .conf or .ini file found
        // under the home is taken.
        QDirIterator it(m_home->path(), {QStringLiteral("*.conf"), QStringLiteral("*.ini")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QVERIFY(it.hasNext());
        QFile settings(it.next());
        QVERIFY(settings.open(QIODevice::ReadWrite));
        // Cuts at a byte, not at the end of a line, so the last entry may be broken in half: 1001
        // bytes at 0.3 leave 300, as the fraction is dropped.
        QVERIFY(settings.resize(qint64(double(settings.size()) * kept)));
        settings.close();

        const Json s = status();
        // status() returns an object only after exit code 0, so a damaged settings file must not
        // make the command fail.
        QVERIFY(s.is_object());
        const Result r = cli({QStringLiteral("sync")});
        // Judged by the message and not by the exit code, because sync also ends with 1 for other
        // reasons, such as when no pass ran.
        const bool syncLoggedIn = !r.err.contains(QLatin1String("not logged in"));
        QCOMPARE(s["logged_in"].get<bool>(), syncLoggedIn);
        // Without this the test would also pass if both commands reported no login for the whole
        // file.
        if (kept == 1.0)
            QVERIFY(syncLoggedIn);
        if (syncLoggedIn)
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    }

    // brimtel-cli sync killed at random moments of a pass over 200 sales, against a server that
    // answers each sale a little late, until every sale is up: each kill costs at most the one
    // sale that was on its way (the server received it, the mark was not yet written), and no
    // sale is lost or recorded twice.
    void killedPassesResendAtMostOnePerKill()
    {
        QVERIFY(cli({QStringLiteral("initial-sync")}).exitCode == 0);
        const QString folder = boxFolder();
        QVERIFY(!folder.isEmpty());
        QStringList ids;
        {
            RecordStore store(folder);
            StoreSetup(store).init();
            QList<Product> sellable;
            for (const Product &p : store.box(BoxNames::products).values<Product>()) {
                if (p.type == QLatin1String("single") && p.variationId && p.currentStock >= 5 && p.isSellable())
                    sellable.append(p);
            }
            // Sales are dealt out in turn by i % size, so 20 products or more means at most 10 of
            // the 200 sales for each.
            QVERIFY(sellable.size() >= 20);
            std::vector<std::pair<BoxKey, Value>> sales;
            for (int i = 0; i < 200; ++i) {
                const Product &p = sellable[i % sellable.size()];
                Sale sale;
                // This id is the sale's key in the box and the offline_id under which the server's
                // record is looked up at the end.
                sale.localId = newUuidV4();
                sale.transactionDate = QDateTime::currentDateTime();
                SaleItem line;
                line.productId = p.id;
                line.variationId = p.variationId;
                line.quantity = 1;
                line.unitPrice = 100;
                line.lineTotal = 100;
                sale.products = {line};
                // One item at 100, paid with 100 in cash, so line, total and payment agree.
                sale.finalTotal = 100;
                sale.contactId = 1;
                sale.payments = {SalePayment{QStringLiteral("cash"), 100, std::nullopt, std::nullopt, std::nullopt}};
                ids.append(sale.localId);
                sales.emplace_back(BoxKey(sale.localId), Value::record(sale));
            }
            // The list is moved into the box and must not be used afterwards; ids keeps what the
            // later checks need.
            store.box(BoxNames::sales).putAll(std::move(sales));
        }
        // Slows down each answer so that a pass outlasts the short lifetimes below, and a kill can
        // fall between the server's receipt and the local mark.
        m_sim->injectFault(BackOfficeSim::Fault::delay(QStringLiteral("/connector/api/sell-sync"), 40));

        // Counts the receipts beyond the first for each sale: 1, 3 and 0 receipts give 0 + 2 + 0 =
        // 2. A sale the server has not seen counts as 0 receipts, and max keeps its -1 from
        // cancelling a real resend.
        auto resends = [&] {
            const Json receipts = m_sim->state()["sale_receipts"];
            int extra = 0;
            for (const QString &id : ids)
                extra += std::max(0, receipts.value(id.toStdString(), 0) - 1);
            return extra;
        };

        // The fixed seed repeats the same series of lifetimes, though where in the pass each kill
        // lands still depends on the machine.
        QRandomGenerator random(20270102);
        int kills = 0;
        int resent = 0;
        // 40 is only a ceiling; the loop is meant to end by the break once nothing is left
        // unsynced. If it runs out, the counts after it fail.
        for (int run = 0; run < 40; ++run) {
            // Started here and not through cli(), which hands back a finished result and leaves
            // nothing to kill.
            QProcess p;
            // Home and XDG folders must lead to the boxes found by boxFolder, otherwise the
            // process would sync those of another home.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("HOME"), m_home->path());
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->path() + QStringLiteral("/.config"));
            env.insert(QStringLiteral("XDG_DATA_HOME"), m_home->path() + QStringLiteral("/.local/share"));
            env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), m_home->path() + QStringLiteral("/Documents"));
            p.setProcessEnvironment(env);
            // Set up before the start, so that even a very early end is recorded.
            QSignalSpy finished(&p, &QProcess::finished);
            p.start(QStringLiteral(BRIMTEL_BIN_DIR "/brimtel-cli"), {QStringLiteral("sync")});
            QVERIFY(p.waitForStarted());
            // sync gets no input; closing the channel gives it end of file if it reads.
            p.closeWriteChannel();
            // The first dozen runs are killed somewhere in their pass; the last one may finish.
            const int lifetime = kills < 12 ? int(random.bounded(200, 1500)) : 120000;
            // bounded leaves out its upper limit, so the first dozen kills come after 200 to 1499
            // ms. Later runs get two minutes.
            if (finished.wait(lifetime)) {
                QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
                if (status()["sales_unsynced"].get<int>() == 0)
                    break;
                continue;
            }
            p.kill();
            // The process may have ended by itself just before the kill. Its signal is then
            // already counted, and wait alone would look for a second one that never comes.
            QVERIFY(finished.count() > 0 || finished.wait(10000));
            ++kills;
            // resent holds the total at the previous kill, so the difference is what the run just
            // killed sent again: totals of 2 and then 3 make 1. That can be the sale cut off by
            // the kill before.
            const int now = resends();
            QVERIFY2(now - resent <= 1, qPrintable(QStringLiteral("kill %1 cost %2 resends").arg(kills).arg(now - resent)));
            resent = now;
        }
        // With too few interrupted passes the limit on resends would hold without having been put
        // to the test.
        QVERIFY2(kills >= 5, qPrintable(QStringLiteral("only %1 kills").arg(kills)));
        QVERIFY(resent <= kills);

        const Json s = status();
        QCOMPARE(s["sales_unsynced"].get<int>(), 0);
        QCOMPARE(s["sales_synced"].get<int>(), 200);
        const Json state = m_sim->state();
        // Sales sent twice raise the receipts but must not add records, so the server has exactly
        // 200.
        QCOMPARE(state["sales"].size(), 200u);
        RecordStore store(folder);
        StoreSetup(store).init();
        for (const QString &id : ids) {
            const std::optional<Sale> sale = store.box(BoxNames::sales).get<Sale>(id);
            QVERIFY(sale && sale->isSynced);
            bool found = false;
            // Both ids must match in one record: the server's id for this sale has to be the one
            // the terminal kept as serverId. A mark that carries another sale's id fails.
            for (const Json &recorded : state["sales"])
                found = found || (recorded["offline_id"] == id.toStdString() && recorded["id"] == *sale->serverId);
            QVERIFY2(found, qPrintable(id));
        }
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestCliSync)
#include "tst_clisync.moc"
